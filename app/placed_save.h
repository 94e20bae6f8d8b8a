#pragma once
// A new save record placed at a level, for playing any level straight away (--place SPORT:POSITION):
// the sports before it finished, the position within its sport, the overall level number it would
// have on the way there, and the given car unlocked and chosen.
#include "game/save_data.h"

#include <optional>
#include <string>

namespace gf {

// `place` is "Bowling:9" (a sport's name, any case) or "2:9" (its number); positions run 1 to 11.
// Nothing, with the reason in `why`, for anything else.
std::optional<SaveData> PlacedSave(const std::string& place, int car, std::string* why = nullptr);

} // namespace gf
