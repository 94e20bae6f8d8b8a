#include "flight/enemy_man.h"

#include "flight/man_motion.h"
#include "flight/match_reports.h"
#include "flight/opponent_reports.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"

namespace gf {

void EnemyMan::Throw(const glm::vec3& end, const glm::vec3& startPoint, float angle) {
    RagdollMan::Throw(end, startPoint, angle);
}

void EnemyMan::WhoWin() {
    if (MatchReports* reports = MatchReports::Instance.get())
        reports->EnemyWin(numberEnemy);
    else
        Log::Warn("enemy man: a win with no game manager in the scene; the win is dropped");
}

void EnemyMan::ManSkipping() {
    if (!rb_Pelvis) return;
    const WaterSkip skip = SkipOffWater(rb_Pelvis->velocity());
    PlayWaterSound(skip.skips);
    if (skip.skips) ChangeVelocity(skip.velocity);
}

void EnemyMan::Start() {
    // The templates are stored inactive, so this runs with the first frame after the launch.
    InvokeRepeating("CheckNullVelocity", kStuckFirstDelay, kStuckRate, [this] { CheckNullVelocity(); });
}

void EnemyMan::CheckNullVelocity() {
    if (!rb_Pelvis || !CountStuckSample(counterVelocityInvoke, rb_Pelvis->velocity().z)) return;
    CancelInvoke("CheckNullVelocity");
    if (!secondTryBowling) return;  // at rest: the opponent is out of this match, nothing more
    secondTryBowling = false;       // used up even when the match is over and nothing is retried
    if (OpponentReports* opponents = OpponentReports::Instance.get())
        opponents->Retry(numberEnemy);
    else
        Log::Warn("enemy man: a second throw with no enemy controller in the scene; the opponent throws no more");
}

} // namespace gf
