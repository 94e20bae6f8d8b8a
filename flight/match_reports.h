#pragma once
// Where the match pieces report what decides a match. The game manager, above them, fills it in
// and publishes itself here when it is created.
#include "platform/core/ref.h"

namespace gf {

class MatchReports {
public:
    // The game manager of the scene; empty while there is none.
    static inline Ref<MatchReports> Instance;

    virtual ~MatchReports() = default;
    virtual void PlayerWin() = 0;
    virtual void Lose() = 0;
    // Opponent numberEnemy has won, so the player has lost.
    virtual void EnemyWin(int numberEnemy) = 0;
};

} // namespace gf
