#pragma once
// The practice range: a sport already reached, its current level placed without opponents, coins or
// progress, the man standing at the barrier. Holding a finger swings the angle gauge while the
// launch arc shows the throw at that angle; letting go throws him, and he is steered as in a match.
// A scored mark shows a short label; then the level is set up again for the next throw. The match
// reports go to the range while it is open, so nothing of the game's progress moves.
#include "driving/game_mode.h"
#include "flight/man_motion.h"
#include "flight/match_reports.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace gf {

class Anglemeter;
class CarController;
class GameObject;
class LaunchArcRender;
class LaunchArcRenderParticles;
class ManController;
class MapPanel;
class PlayerController;
class Text;
class VirtualCamera;
class ZoneManager;

class PracticeRange : public Component, public MatchReports {
public:
    // The layer the placed level's goal and pins move to, so the arc stops at them.
    static constexpr int kTargetLayer = 14;
    static constexpr uint32_t kArcMask = (1u << kTargetLayer) | kGolfWallMask;

    // Scene settings.
    Ref<ZoneManager> zoneManager;
    Ref<PlayerController> playerController;
    Ref<MapPanel> mapPanel;
    Ref<Anglemeter> anglemeter;
    Ref<LaunchArcRender> launchArc;
    Ref<LaunchArcRenderParticles> arcDots;  // the whole uncut path, faintly
    Ref<GameObject> panel;                  // title, hint, back button and gauge
    Ref<Text> titleTMP;
    Ref<Text> scoreTMP;                     // "GOAL!" and the like; its object is shown and hidden
    std::vector<Ref<GameObject>> makeWay;   // screens hidden while the range is open
    // A view from behind and beside the car while aiming, so the arc shows its curve.
    Ref<VirtualCamera> aimCamera;
    glm::vec3 aimCameraOffset{7.0f, 6.0f, -9.0f};  // from the launch point
    float aimCameraLookAhead = 0.5f;                 // share of the way to the target it looks at
    float scoreSeconds = 1.8f;              // the label stays this long before the next throw
    float missSeconds = 0.6f;

    enum class Phase { Closed, Placing, Ready, Aiming, Flying, Ended };
    struct ThrowReport {
        GameMode sport;
        int level;
        int number;
        float angle;
        bool scored;
    };
    std::function<void(const ThrowReport&)> onThrowEnded;

    Phase phase() const { return phase_; }
    bool IsOpen() const { return phase_ != Phase::Closed; }
    // Placing, or a throw not yet over.
    bool Busy() const { return phase_ == Phase::Placing || phase_ == Phase::Flying || phase_ == Phase::Ended; }
    GameMode sport() const { return sport_; }
    int level() const { return level_; }
    int throws() const { return throws_; }
    int scores() const { return scores_; }
    // The throw the gauge's angle gives: the launch point, and the man's speed and climb at that angle.
    struct Aim {
        glm::vec3 start{0.0f};
        glm::vec3 end{0.0f};
        float speed = 0.0f;
        float elevation = 0.0f;  // degrees above the horizontal of the man's launch velocity
    };
    Aim AimAt(float gaugeAngle) const;

    // The level a sport is practised on: the one placed, if it is of that sport; the saved position
    // for the sport in progress; the last level of a finished one.
    static int CurrentLevel(GameMode sport);
    // Soccer, and every sport whose predecessor is finished in the save.
    static bool Reached(GameMode sport);
    static const char* ScoreLabel(GameMode sport);
    static const char* SportTitle(GameMode sport);

    // From the map's practice buttons; the map has checked that the sport is reached.
    void Open(GameMode sport);
    void OnClickBackButton();

    void PlayerWin() override;
    void Lose() override;
    void EnemyWin(int) override {}

    void Update() override;
    void OnDestroy() override;

private:
    Routine SetUp(float delay);
    void Arrange();
    void MarkTargets();
    void PlaceCarAtBarrier(CarController& car);
    void StandMan(ManController& man, const glm::vec3& at);
    void ShowArc(float gaugeAngle);
    void HideArc();
    void AimCameraOn(bool on);
    void Throw();
    void EndThrow(bool scored);
    void Close();
    Routine Leave();
    ManController* Man() const;
    CarController* Car() const;

    Phase phase_ = Phase::Closed;
    GameMode sport_ = GameMode::Soccer;
    int level_ = 0;
    int throws_ = 0;
    int scores_ = 0;
    float thrownAngle_ = 0.0f;
    GameMode returnMode_ = GameMode::Soccer;  // the match's level, placed again on the way out
    int returnLevel_ = 0;
    Ref<MatchReports> matchReports_;          // whoever took the reports before the range opened
    Ref<GameObject> placed_;                  // the practice level whose targets are marked
};

} // namespace gf
