#pragma once
// The three lanes' x-positions, shuffled for each level with opponents: entry 0 is the player's
// lane, entries 1 and 2 the opponents'. The game manager, above the opponents, fills it in.
#include "platform/core/ref.h"

#include <array>

namespace gf {

class Lanes {
public:
    // The game manager of the scene; empty while there is none.
    static inline Ref<Lanes> Instance;

    virtual ~Lanes() = default;
    virtual void NewRandomPositions() = 0;
    virtual const std::array<float, 3>& RandomPositions() const = 0;
};

} // namespace gf
