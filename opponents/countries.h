#pragma once
// The flags the opponents carry, read from a data file, with a random pick over them.
#include "opponents/flag_design.h"

#include <string>
#include <vector>

namespace gf {

class Random;

// The class name starts with a Cyrillic capital es (U+0421), as the scene knows it.
class Сountries {
public:
    // Never empty: a missing or damaged file leaves one plain fallback flag, with a log line.
    explicit Сountries(const std::string& path);
    // The shipped flags.
    Сountries();

    std::vector<FlagSprite> flags;

    FlagSprite ReturnRandomSprite(Random& random) const;
    // The flag with this code, or empty.
    FlagSprite Find(const std::string& code) const;

    static std::string DefaultPath();
};

// Reads "#RRGGBB" or "#RRGGBBAA"; false on anything else.
bool ParseHexColor(const std::string& text, Rgba8& out);

} // namespace gf
