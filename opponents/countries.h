#pragma once
// The flags the opponents carry, with a random pick over them. content/ draws the pictures.
#include "platform/render/sprite.h"

#include <vector>

namespace gf {

class Random;

class Countries {
public:
    std::vector<Sprite> flags;

    // An empty sprite when there are no flags.
    Sprite ReturnRandomSprite(Random& random) const;
};

} // namespace gf
