#pragma once
// What targets and triggers know of a thrown man, the player's or an opponent's.
#include <string>

namespace gf {

class Collider;

class IMan {
public:
    virtual ~IMan() = default;
    // The man's side has won the match.
    virtual void WhoWin() = 0;
    // The hitter code: 9 for the player's man, n + 1 for opponent n's; never 0.
    virtual int WhoHit() = 0;
    // The man has entered water: he skips off it or his flight ends.
    virtual void ManSkipping() = 0;
};

// Hitter code of the player's man.
constexpr int kPlayerHitter = 9;

// How the event trace names the man of a hitter code: "player", "enemy0", "enemy1".
std::string TraceName(int hitterCode);

// The man a collider belongs to: the IMan on the collider's root object, or nullptr.
IMan* FindMan(const Collider& collider);

} // namespace gf
