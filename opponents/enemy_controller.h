#pragma once
// The two computer opponents: from level 2 on, a car in each lane the player does not use, a man
// for each car, an aim point and a nickname with a flag for each. It reveals the cars one after
// another, starts them together, throws each man at the barrier and runs an opponent again for
// the second bowling throw.
#include "flight/opponent_reports.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"

#include <glm/vec3.hpp>
#include <memory>
#include <vector>

namespace gf {

class BotNames;
class EnemyCar;
class EnemyMan;
class FollowName;
class Countries;

class EnemyController : public Component, public OpponentReports {
public:
    static inline EnemyController* Instance = nullptr;

    // Scene settings.
    std::vector<Template> enemyCarPrefabs;  // 0 .. 26 the common group, 27 on the rare one
    std::vector<Template> enemyManPrefabs;
    std::shared_ptr<const BotNames> botNamesData;
    std::shared_ptr<const Countries> countriesData;

    std::vector<glm::vec3> targetPos;  // per opponent: the aim of a throw that is not perfect
    std::vector<Ref<EnemyCar>> enemyCars;
    std::vector<Ref<EnemyMan>> enemyMans;
    std::vector<Ref<FollowName>> botNames;  // the scene's labels, reused for every level
    const int enemyCount = 2;

    static constexpr int COMMONCARS = 27;      // templates of the common group
    static constexpr int RARECHANCE = 85;      // a draw of r in [0, 100) at or above this picks a rare car
    static constexpr float REVEALDELAY = 0.25f;
    static constexpr float STARTDELAY = 2.5f;
    static constexpr float ANGLEBELOW = 1.5f;
    static constexpr float ANGLEABOVE = 2.5f;

    void Awake() override;
    void OnDestroy() override;

    // Replaces the opponents for the level just placed, from level 2 on.
    virtual void CreateNewEnemy();
    // Reveals the opponents' cars one after another and starts them together.
    virtual void StartCar();
    // Throws opponent n's man from the catapult point, exactly at the target or with a spread.
    void ManThrow(int numberEnemy, const glm::vec3& catapultPoint, bool isPerfect) override;
    // Runs opponent n again with a new man and a new aim point (the second bowling throw).
    void Retry(int numberEnemy) override;

    // The car template for a draw r in [0, 100): a common one below RARECHANCE, else a rare one;
    // every template of the group equally likely. -1 when there is none to pick.
    int CarTemplateIndex(int r);

private:
    void CreateNewCars();
    void CreateNewMans();
    void CreateNewMan(int numberEnemy);
    void SetTargetAndNames();
    void FollowCar(int numberEnemy);
    Routine StartDelay();
    FollowName* Label(int numberEnemy) const;

    RoutineId starting_{};
};

} // namespace gf
