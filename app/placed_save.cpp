/*
 * Turns a SPORT:POSITION text and a car number into a new save record. The text is split at its
 * first colon, the sport is matched by name and then by number, and position and car are
 * range-checked. The record is built only once these checks have passed, so a refusal returns a
 * reason and no half-filled save.
 */
#include "app/placed_save.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace gf {

namespace {

constexpr int kLevelsPerSport = 11;

bool SameName(const std::string& a, const char* b) {
    const std::string_view bv(b);
    return a.size() == bv.size() && std::equal(a.begin(), a.end(), bv.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The whole text must be a number: from_chars stops at the first character it cannot use, so "9x"
// leaves p short of the end and is refused. A minus sign does parse, so callers check the range.
std::optional<int> Number(const std::string& text) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

} // namespace

std::optional<SaveData> PlacedSave(const std::string& place, int car, std::string* why) {
    auto fail = [why](const std::string& reason) -> std::optional<SaveData> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const size_t colon = place.find(':');
    if (colon == std::string::npos) return fail("'" + place + "' is not SPORT:POSITION");
    const std::string sportText = place.substr(0, colon);
    int sport = -1;
    for (int s = 0; s < kGameModeCount; ++s)
        if (SameName(sportText, kGameModeNames[s])) sport = s;
    if (sport < 0) {
        const auto n = Number(sportText);
        if (n && IsGameMode(*n)) sport = *n;
    }
    if (sport < 0) return fail("no sport '" + sportText + "' (Soccer, BasketBall, Bowling, SwimmingPool, Golf or 0-4)");
    const auto position = Number(place.substr(colon + 1));
    if (!position || *position < 1 || *position > kLevelsPerSport)
        return fail("the position in '" + place + "' must be a level of its sport, 1 to 11");
    if (car < 0 || car >= SaveData::kFirstRunCarCount) return fail("no car " + std::to_string(car));

    SaveData save;
    for (int s = 0; s < sport; ++s) (*save.progress)[static_cast<size_t>(s)] = true;
    save.gameMode = static_cast<GameMode>(sport);
    save.curLvlProgress = *position;
    // Levels count on from sport to sport: "2:9" gives 2 * 11 + 9 = 31.
    save.level = sport * kLevelsPerSport + *position;
    save.car = car;
    (*save.unlockCars)[static_cast<size_t>(car)] = true;
    return save;
}

} // namespace gf
