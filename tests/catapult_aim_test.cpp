// Every car's catapult point, in every level and lane: the level's angle corrected for that start
// brings the rag-doll men to the marker unsteered, as the level's own angle does from the point it
// was solved for.
#include "content/aim_tool.h"
#include "content/car_templates.h"
#include "content/level_data.h"
#include "content/man_templates.h"
#include "flight/launch_model.h"
#include "opponents/enemy_target.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

const LevelContent& Levels() {
    static const LevelContent content = LoadLevelContent(LevelAssetDir());
    return content;
}

const std::vector<glm::vec3>& Points() {
    static const std::vector<glm::vec3> points =
        DistinctCatapultPoints(LoadCarLibrary(CarsAssetPath()), Levels().barrier.stopSize.z);
    return points;
}

// The correction's flight is the men's own: their mass, their drag.
TEST(CatapultAim, TheModelFliesAsTheMenAreBuilt) {
    const auto men = LoadMenData(DefaultMenDataPath());
    ASSERT_TRUE(men.has_value());
    float mass = 0.0f;
    for (const ManBodySpec& b : men->bodies) mass += b.mass;
    const LaunchModel model;
    EXPECT_NEAR(model.gain, static_cast<float>(men->bodies.size()) / mass, 1e-4f);
    EXPECT_NEAR(model.drag, men->linearDrag, 1e-6f);

    // The cars' catapult points really differ, from the lowest car to the tallest.
    ASSERT_GE(Points().size(), 10u);
    EXPECT_GT(Points().back().y - Points().front().y, 1.4f);
}

TEST(CatapultAim, TheMarkerCorrectsItsAngleForTheStart) {
    Engine engine;
    GameObject& obj = engine.scene().CreateObject("EnemyTarget");
    obj.transform().SetPosition({0.0f, 2.0f, 130.0f});
    auto& target = obj.AddComponent<EnemyTarget>();
    target.angle = 21.0f;
    target.anglePoint = {0.0f, 1.9f, 97.4f};
    EXPECT_EQ(target.AngleFrom(target.anglePoint), 21.0f);
    // From higher up the throw must be flatter; from lower down, steeper.
    EXPECT_LT(target.AngleFrom({0.0f, 2.9f, 97.4f}), 20.0f);
    EXPECT_GT(target.AngleFrom({0.0f, 1.3f, 97.4f}), 21.5f);
    for (int i = 0; i < 200; ++i) {
        const float a = target.ReturnRandomAngle({0.0f, 2.9f, 97.4f});
        EXPECT_GE(a, target.AngleFrom({0.0f, 2.9f, 97.4f}) - EnemyTarget::ANGLEBELOW);
        EXPECT_LE(a, target.AngleFrom({0.0f, 2.9f, 97.4f}) + EnemyTarget::ANGLEABOVE);
    }
}

class CatapultAimPerSport : public ::testing::TestWithParam<int> {};

// In an empty world, one man: the pool's skipping levels, which need their water, are thrown in
// their own levels by the level tests.
TEST_P(CatapultAimPerSport, EveryCatapultPointReachesTheMarker) {
    static const std::vector<Template> men = LoadPlayerManTemplates();
    ASSERT_FALSE(men.empty());
    Log::SetQuiet(true);
    const LaunchModel model;
    for (const LevelDesc& level : Levels().sports[static_cast<size_t>(GetParam())]) {
        if (level.sport == GameMode::SwimmingPool && level.target.angle < 12.0f) continue;
        const glm::vec3 barrier{0.0f, 0.0f, level.barrierZ};
        const glm::vec3 reference = barrier + level.target.from;
        for (const glm::vec3& p : Points())
            for (float lane : Levels().barrier.lanes) {
                const glm::vec3 from = barrier + p + glm::vec3(lane, 0.0f, 0.0f);
                const float angle = CorrectedAngle(model, level.target.angle, reference, from, level.target.position);
                const AimShot shot = SimulateThrow(men.front(), from, level.target.position, angle);
                EXPECT_LT(shot.miss, 0.5f) << level.name << " from (" << from.x << ", " << p.y << ", " << p.z
                                           << ") at " << angle << " degrees";
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Sports, CatapultAimPerSport, ::testing::Values(0, 1, 2, 3, 4));

} // namespace
} // namespace gf
