#pragma once
// What the opponents' side reads of the player's saved progress. The game manager, above it,
// fills it in.
#include "platform/core/ref.h"

#include <string>

namespace gf {

class PlayerRecord {
public:
    // The game manager of the scene; empty while there is none.
    static inline Ref<PlayerRecord> Instance;

    virtual ~PlayerRecord() = default;
    virtual int Level() const = 0;                // the saved level
    virtual std::string PlayerName() const = 0;   // the saved nickname, empty when the record has none
};

} // namespace gf
