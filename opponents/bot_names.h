#pragma once
// The opponents' nicknames: seven lists with a random pick over them. content/ fills the lists.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

class Random;

class BotNames {
public:
    static constexpr int LISTCOUNT = 7;
    using Lists = std::array<std::vector<std::string>, LISTCOUNT>;

    // A handful of nicknames per list, for when the shipped lists cannot be read.
    BotNames();
    // An empty list is replaced by its built-in handful, so no list is ever empty.
    explicit BotNames(Lists lists);

    // names0 .. names6.
    const std::vector<std::string>& List(int k) const { return names_[static_cast<size_t>(k)]; }

    // A list first, each with the same chance, then an entry of it.
    std::string ReturnRandomName(Random& random) const;

    static const Lists& BuiltIn();

private:
    Lists names_;
};

// 3 to 22 characters of letters, digits, spaces and - . , ' ’ ! / @, not all of them marks.
bool IsDisplayNickname(std::string_view name);

} // namespace gf
