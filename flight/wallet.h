#pragma once
// The player's coins, for the pieces that pay them. The game manager, above them, fills it in.
#include "platform/core/ref.h"

namespace gf {

class Wallet {
public:
    // The game manager of the scene; empty while there is none.
    static inline Ref<Wallet> Instance;

    virtual ~Wallet() = default;
    // Adds coins, shows the balance, saves it and counts it into the total collected.
    virtual void PlusCoin(int value) = 0;
};

} // namespace gf
