#pragma once
// Handles the game keeps for sounds and voices; an empty one plays or changes nothing.
#include <cstdint>

namespace gf {

struct SoundId {
    int value = -1;
    explicit operator bool() const { return value >= 0; }
};

struct VoiceId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
};

} // namespace gf
