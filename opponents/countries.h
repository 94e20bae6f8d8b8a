#pragma once
// The flags the opponents carry, with a random pick over them. content/ draws the pictures.
#include "platform/render/sprite.h"

#include <vector>

namespace gf {

class Random;

// The class name starts with a Cyrillic capital es (U+0421), as the scene knows it.
class Сountries {
public:
    std::vector<Sprite> flags;

    // An empty sprite when there are no flags.
    Sprite ReturnRandomSprite(Random& random) const;
};

} // namespace gf
