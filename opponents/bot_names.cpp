/*
 * Keeps seven lists of opponent nicknames, draws from them at random and checks whether a text can
 * be shown as a nickname. The constructors leave no list empty, which the draw relies on.
 */
#include "opponents/bot_names.h"

#include "platform/core/random.h"

namespace gf {

namespace {
constexpr std::string_view RIGHTQUOTE = "\xE2\x80\x99";  // ’
constexpr std::string_view MARKS = " -.,'!/@";
} // namespace

const BotNames::Lists& BotNames::BuiltIn() {
    static const Lists lists = {{
        {"3D Waffle", "Hightower", "57 Pixels", "Pepper Legs", "Bearded Angler"},
        {"Mammoth 2", "Blinker", "Slug-em-dog", "RawSkills", "VileHero"},
        {"D-Hog-Day", "Pinball Esq", "CommandX", "Third Moon", "Rando Tank"},
        {"360", "Sleepwalker", "Mother Hen", "Hairpin", "Clover Dragon"},
        {"Uluru Walker", "Bad Beret", "Clover Rabbit", "Mantis Queen", "White Dragon"},
        {"HedgeH0g2", "ButterQuest", "Willow Dragon", "Reed Lady", "Street Squirrel"},
        {"Chardonnay", "Candy Cane", "Banana Bread", "Biscuit", "Pecan"},
    }};
    return lists;
}

BotNames::BotNames() : names_(BuiltIn()) {}

BotNames::BotNames(Lists lists) : names_(std::move(lists)) {
    for (size_t k = 0; k < names_.size(); ++k)
        if (names_[k].empty()) names_[k] = BuiltIn()[k];
}

// Entries of short lists come up more often: one in a list of 5 has a chance of 1 in 35, one in a
// list of 50 only 1 in 350.
std::string BotNames::ReturnRandomName(Random& random) const {
    const auto& list = names_[static_cast<size_t>(random.Range(0, LISTCOUNT))];
    return list[static_cast<size_t>(random.Range(0, static_cast<int>(list.size())))];
}

bool IsDisplayNickname(std::string_view name) {
    int chars = 0;
    bool visible = false;
    for (size_t i = 0; i < name.size(); ++chars) {
        // The quote is matched as a whole before the single-byte test, which would refuse its
        // bytes. It takes three bytes but counts once, so "A’s" is five bytes and three
        // characters, just long enough.
        if (name.substr(i, RIGHTQUOTE.size()) == RIGHTQUOTE) {
            i += RIGHTQUOTE.size();
            continue;
        }
        const char c = name[i++];
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && MARKS.find(c) == std::string_view::npos) return false;
        visible = visible || alnum;
    }
    // A name of nothing but spaces and marks would show as blank.
    return visible && chars >= 3 && chars <= 22;
}

} // namespace gf
