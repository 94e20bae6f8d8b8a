#pragma once
// The opponents' nicknames: seven lists read from a data file, with a random pick over them.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

class Random;

class BotNames {
public:
    static constexpr int LISTCOUNT = 7;

    // Never leaves a list empty: a missing or damaged file (or list) falls back to a few
    // built-in nicknames, with a log line.
    explicit BotNames(const std::string& path);
    // The shipped lists.
    BotNames();

    // names0 .. names6.
    const std::vector<std::string>& List(int k) const { return names_[static_cast<size_t>(k)]; }

    // A list first, each with the same chance, then an entry of it.
    std::string ReturnRandomName(Random& random) const;

    static std::string DefaultPath();

private:
    std::array<std::vector<std::string>, LISTCOUNT> names_;
};

// 3 to 22 characters of letters, digits, spaces and - . , ' ’ ! / @.
bool IsDisplayNickname(std::string_view name);

} // namespace gf
