// The level content in assets/levels: its shape, its growing difficulty, and flights into it with
// the game's launch impulse on the real physics world.
#include "content/aim_tool.h"
#include "content/car_templates.h"
#include "content/level_data.h"
#include "content/level_templates.h"
#include "content/man_templates.h"
#include "flight/man_controller.h"
#include "flight/cam_end_trigger.h"
#include "flight/car_stopper.h"
#include "flight/goal_trigger.h"
#include "flight/iman.h"
#include "flight/mark_trigger.h"
#include "flight/water.h"
#include "opponents/enemy_target.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace gf {
namespace {

const LevelContent& Content() {
    static const LevelContent content = LoadLevelContent(LevelAssetDir());
    return content;
}

constexpr int kSports[] = {0, 1, 3, 4};  // bowling comes with its pins

TEST(LevelData, ElevenSoundLevelsPerSportAndABonus) {
    const LevelContent& c = Content();
    for (int s : kSports) {
        ASSERT_EQ(c.sports[static_cast<size_t>(s)].size(), 11u) << s;
        for (const LevelDesc& l : c.sports[static_cast<size_t>(s)]) {
            EXPECT_EQ(static_cast<int>(l.sport), s);
            EXPECT_EQ(CheckLevel(c, l), std::vector<std::string>{});
        }
    }
    ASSERT_EQ(c.sports[2].size(), 11u);
    for (const LevelDesc& l : c.sports[2]) EXPECT_EQ(CheckLevel(c, l), std::vector<std::string>{});
    EXPECT_FALSE(c.bonus.empty());
    EXPECT_FALSE(c.track.ground.empty());
    EXPECT_FALSE(c.track.centerPlanes.empty());
}

float MarkArea(const LevelDesc& l) {
    float best = 0.0f;
    for (const GoalDesc& g : l.goals)
        for (const MarkDesc& m : g.marks) best = std::max(best, m.size.x * std::max(m.size.y, m.size.z));
    return best;
}

TEST(LevelData, DifficultyGrowsThroughEachSport) {
    for (int s : kSports) {
        SCOPED_TRACE(s);
        const auto& levels = Content().sports[static_cast<size_t>(s)];
        int moving = 0, keepers = 0;
        for (size_t i = 1; i < levels.size(); ++i) {
            const float prev = levels[i - 1].target.position.z - levels[i - 1].barrierZ;
            const float dist = levels[i].target.position.z - levels[i].barrierZ;
            EXPECT_GE(dist, prev - 0.5f) << levels[i].name;
            const glm::vec3& a = levels[i - 1].target.maxRandom;
            const glm::vec3& b = levels[i].target.maxRandom;
            EXPECT_GE(b.x + b.y + b.z, a.x + a.y + a.z) << levels[i].name;
        }
        for (const LevelDesc& l : levels) {
            for (const GoalDesc& g : l.goals) moving += g.isMoving;
            keepers += !l.goalkeepers.empty();
        }
        EXPECT_GT(levels.back().target.position.z - levels.front().target.position.z, 15.0f);
        EXPECT_LT(MarkArea(levels.back()), MarkArea(levels.front()));
        EXPECT_GE(moving, 3);
        if (s != 4) {
            EXPECT_GE(keepers, 3);
        }
        // The first levels teach: nothing moves and nobody guards.
        EXPECT_TRUE(levels.front().goalkeepers.empty());
        EXPECT_FALSE(levels.front().goals.front().isMoving);
    }
    int walls = 0, water = 0;
    for (const LevelDesc& l : Content().sports[4]) walls += !l.walls.empty(), water += !l.water.empty();
    EXPECT_GE(walls, 8);
    EXPECT_GE(water, 3);
    for (const LevelDesc& l : Content().sports[3]) EXPECT_FALSE(l.water.empty()) << l.name;
}

// A thrown man reduced to one body of the men's total mass: what a target sees of him is his tag,
// his root and his IMan; his centre of mass flies as the rag-doll's does.
struct FlyingMan : Component, IMan {
    int wins = 0;
    int skips = 0;
    void WhoWin() override { ++wins; }
    int WhoHit() override { return kPlayerHitter; }
    // The thrown man's rule: off the water when falling fast enough and moving on fast enough.
    void ManSkipping() override {
        Rigidbody* body = GetComponent<Rigidbody>();
        const glm::vec3 v = body->velocity();
        const float vy = v.y / -1.1f, vz = v.z / 1.25f;
        if (vy > 3.0f && vz > 15.0f) {
            body->SetVelocity({v.x, vy, vz});
            ++skips;
        }
    }
};

constexpr float kManMass = 10.6f;
constexpr int kManBodies = 11;
constexpr float kCatapultHeight = 1.9f;
constexpr float kCatapultBehind = 2.6f;

// The game's launch: the same impulse J on each of the eleven bodies.
glm::vec3 LaunchVelocity(const glm::vec3& start, const glm::vec3& end, float angle) {
    const float d = glm::distance(start, end);
    const glm::vec3 u = d > 0.0f ? (end - start) / d : glm::vec3(0.0f);
    const float k = std::sqrt(6.81f * d);
    const float s = std::sin(angle * 3.1415927f / 180.0f);
    const glm::vec3 j{1.5f * k * u.x, 1.5f * k * s, 1.5f * k * u.z};
    return j * (static_cast<float>(kManBodies) / kManMass);
}

struct Flight {
    glm::vec3 aimOffset{0.0f};
    float angleOffset = 0.0f;
    bool steer = false;
    float lane = 0.0f;
    double wait = 0.3;
};

// Places the level, waits, throws the man and reports whether he won within six seconds.
bool Fly(const LevelDesc& level, const Flight& f) {
    Log::SetQuiet(true);
    EngineConfig config;
    config.seed = 5;
    Engine engine(config);
    GameObject& world = engine.scene().CreateObject("World");
    GameObject& planes = BuildTrack(world, Content().track);
    if (level.sport == GameMode::SwimmingPool) planes.SetActive(false);
    Template t{level.name, [&](GameObject& root) { BuildLevel(root, Content(), level); }, true};
    engine.scene().Instantiate(t);
    for (int i = 0; i < static_cast<int>(f.wait * 60); ++i) engine.Frame(1.0 / 60.0);
    EnemyTarget* target = EnemyTarget::Instance.get();
    if (!target) return false;
    const glm::vec3 aim = target->ReturnPerfectPoint();

    GameObject& obj = engine.scene().CreateObject("Man");
    obj.tag = "Man";
    const glm::vec3 start{f.lane, kCatapultHeight, level.barrierZ - kCatapultBehind};
    obj.transform().SetLocalPosition(start);
    // Thrown men fly stretched along their path, so the box lies along z.
    obj.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(0.45f, 0.45f, 1.7f));
    auto& body = obj.AddComponent<Rigidbody>();
    body.SetMass(kManMass);
    body.SetDrag(0.05f);
    body.SetAngularDrag(5.0f);
    auto& man = obj.AddComponent<FlyingMan>();
    body.SetVelocity(LaunchVelocity(start, aim + f.aimOffset, target->angle + f.angleOffset));

    const float g = 9.81f;
    for (int i = 0; i < 6 * 60 && man.wins == 0; ++i) {
        if (f.steer) {
            // Where he would cross the target's plane, unsteered; a drag frame moves his centre of
            // mass by the pelvis's share of the game's 1.5 per frame.
            const glm::vec3 p = body.position(), v = body.velocity();
            if (v.z > 0.5f && p.z < aim.z) {
                const float tt = (aim.z - p.z) / v.z;
                const glm::vec2 cross{p.x + v.x * tt, p.y + v.y * tt - 0.5f * g * tt * tt};
                const glm::vec2 miss = glm::vec2(aim.x, aim.y) - cross;
                if (glm::length(miss) > 0.25f)
                    body.SetVelocity(v + glm::vec3(glm::normalize(miss) * (1.5f * 1.6f / kManMass), 0.0f));
            }
        }
        engine.Frame(1.0 / 60.0);
    }
    return man.wins > 0;
}

TEST(LevelData, EveryTemplateHasItsBarrierTargetAndTriggers) {
    for (int s : kSports)
        for (const LevelDesc& level : Content().sports[static_cast<size_t>(s)]) {
            SCOPED_TRACE(level.name);
            Log::SetQuiet(true);
            Engine engine;
            Template t{level.name, [&](GameObject& root) { BuildLevel(root, Content(), level); }, true};
            GameObject& root = engine.scene().Instantiate(t);
            std::vector<float> stops;
            for (GameObject* stop : engine.scene().FindWithTag("STOP")) {
                EXPECT_TRUE(stop->GetComponent<BoxCollider>()->isTrigger());
                EXPECT_NEAR(stop->transform().position().z, level.barrierZ, 1e-3f);
                stops.push_back(stop->transform().position().x);
            }
            std::sort(stops.begin(), stops.end());
            EXPECT_EQ(stops, (std::vector<float>{-4.0f, 0.0f, 4.0f}));
            auto* marker = root.GetComponentInChildren<EnemyTarget>();
            ASSERT_NE(marker, nullptr);
            EXPECT_GT(marker->angle, 0.0f);
            EXPECT_GT(marker->maxRandom.x, 0.0f);
            std::vector<MarkTrigger*> marks;
            root.GetComponentsInChildren(marks);
            EXPECT_FALSE(marks.empty());
            EXPECT_NE(root.GetComponentInChildren<CamEndTrigger>(), nullptr);
            EXPECT_NE(root.GetComponentInChildren<CarStopper>(), nullptr);
            if (level.sport == GameMode::Golf && !level.walls.empty()) {
                int onWallLayer = 0;
                engine.scene().ForEachObject([&](GameObject& o) { onWallLayer += o.layer() == kGolfWallLayer; });
                EXPECT_EQ(onWallLayer, static_cast<int>(level.walls.size()));
            }
            if (level.sport == GameMode::SwimmingPool) {
                EXPECT_NE(root.GetComponentInChildren<Water>(), nullptr);
            }
        }
}

// With the exact aim point and angle an unsteered man flies into a mark, from every lane and, where
// the goal sweeps, whenever he is thrown.
TEST(LevelFlight, PerfectThrowsScoreInEveryLevel) {
    for (int s : kSports)
        for (const LevelDesc& level : Content().sports[static_cast<size_t>(s)]) {
            const bool sweeps = level.goals.front().isMoving;
            for (float lane : {-4.0f, 0.0f, 4.0f})
                for (double wait : sweeps ? std::vector<double>{0.3, 1.1, 2.4} : std::vector<double>{0.3}) {
                    Flight f;
                    f.lane = lane;
                    f.wait = wait;
                    EXPECT_TRUE(Fly(level, f)) << level.name << " lane " << lane << " thrown at " << wait << " s";
                }
        }
}

// Thrown at the far corners of the spread, some men miss unsteered, and steering brings every one in.
TEST(LevelFlight, SpreadNeedsSteeringAndSteeringIsEnough) {
    for (int s : kSports) {
        int unsteeredMisses = 0;
        for (const LevelDesc& level : Content().sports[static_cast<size_t>(s)]) {
            const glm::vec3 half = level.target.maxRandom * 0.5f;
            for (const auto& [offset, angle] : {std::pair{glm::vec3(half.x, half.y, half.z), 2.5f},
                                                std::pair{glm::vec3(-half.x, -half.y, -half.z), -1.5f}}) {
                Flight f;
                f.aimOffset = offset;
                f.angleOffset = angle;
                unsteeredMisses += !Fly(level, f);
                f.steer = true;
                EXPECT_TRUE(Fly(level, f)) << level.name << " steered from " << offset.x << ", " << offset.y << ", "
                                           << offset.z << " at " << angle;
            }
        }
        EXPECT_GT(unsteeredMisses, 0) << "sport " << s;
    }
}

// The real rag-doll men, launched as the player's launch does, unsteered, at the perfect point and
// with the angle the marker gives for their catapult point (relative to the barrier, in lane 0).
int RealMenScoring(const LevelDesc& level, const glm::vec3& catapultPoint, float lane, double wait,
                   std::string* misses, size_t menCount = 3) {
    static const std::vector<Template> men = LoadPlayerManTemplates();
    int scored = 0;
    for (size_t m = 0; m < std::min(menCount, men.size()); ++m) {
        const Template& manT = men[m];
        Log::SetQuiet(true);
        EngineConfig config;
        config.seed = 5;
        Engine engine(config);
        GameObject& world = engine.scene().CreateObject("World");
        GameObject& planes = BuildTrack(world, Content().track);
        if (level.sport == GameMode::SwimmingPool) planes.SetActive(false);
        Template t{level.name, [&](GameObject& root) { BuildLevel(root, Content(), level); }, true};
        GameObject& root = engine.scene().Instantiate(t);
        for (int i = 0; i < static_cast<int>(wait * 60); ++i) engine.Frame(1.0 / 60.0);
        EnemyTarget* target = EnemyTarget::Instance.get();
        GameObject& catapult = engine.scene().CreateObject("Catapult");
        catapult.transform().SetLocalPosition(catapultPoint + glm::vec3(lane, 0.0f, level.barrierZ));
        ManController* man = engine.scene().Instantiate(manT).GetComponentInChildren<ManController>(true);
        if (!target || !man) return 0;
        if (level.sport == GameMode::Golf) man->golfWallReflect = true;
        man->Start_(target->ReturnPerfectPoint(), catapult.transform(), target->AngleFrom(catapult.transform().position()));
        std::vector<MarkTrigger*> marks;
        root.GetComponentsInChildren(marks);
        bool hit = false;
        for (int i = 0; i < 6 * 60 && !hit; ++i) {
            engine.Frame(1.0 / 60.0);
            for (MarkTrigger* mk : marks) hit = hit || mk->isHit();
        }
        scored += hit;
        if (!hit && misses) *misses += " " + manT.name;
    }
    return scored;
}

std::vector<double> ThrowTimes(const LevelDesc& level) {
    return level.goals.front().isMoving ? std::vector<double>{0.3, 1.1, 2.4} : std::vector<double>{0.3};
}

class RealMen : public ::testing::TestWithParam<int> {};

// From the catapult point the level's angle was solved for, and from the lowest and the highest of
// all cars', in every lane, the men score.
TEST_P(RealMen, ScoreUnsteeredWithThePerfectThrow) {
    static const std::vector<glm::vec3> points =
        DistinctCatapultPoints(LoadCarLibrary(CarsAssetPath()), Content().barrier.stopSize.z);
    ASSERT_GE(points.size(), 2u);
    for (const LevelDesc& level : Content().sports[static_cast<size_t>(GetParam())])
        for (const glm::vec3& from : {level.target.from, points.front(), points.back()})
            for (float lane : {-4.0f, 0.0f, 4.0f})
                for (double wait : ThrowTimes(level)) {
                    // All three men from the point the angle was solved for, one from the others.
                    const size_t men = from == level.target.from ? 3 : 1;
                    std::string misses;
                    EXPECT_EQ(RealMenScoring(level, from, lane, wait, &misses, men), static_cast<int>(men))
                        << level.name << " from (" << from.y << ", " << from.z << ") lane " << lane << " thrown at "
                        << wait << " s:" << misses;
                }
}

// The pool's skipping levels meet the water on the way: every car's catapult point, one man.
TEST(LevelFlight, SkippingThrowsScoreFromEveryCatapultPoint) {
    static const std::vector<glm::vec3> points =
        DistinctCatapultPoints(LoadCarLibrary(CarsAssetPath()), Content().barrier.stopSize.z);
    for (const LevelDesc& level : Content().sports[static_cast<size_t>(GameMode::SwimmingPool)]) {
        if (level.target.angle >= 12.0f) continue;  // thrown straight at the board
        for (const glm::vec3& from : points)
            for (double wait : ThrowTimes(level)) {
                std::string misses;
                EXPECT_EQ(RealMenScoring(level, from, 0.0f, wait, &misses, 1), 1)
                    << level.name << " from (" << from.y << ", " << from.z << ") thrown at " << wait << " s:" << misses;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Sports, RealMen, ::testing::Values(0, 1, 3, 4));

// The stored angles agree with the aim tool's search with the real men. The pool's skipping levels
// are thrown flatter than a straight flight at the board would need, so that the man meets the water.
TEST(LevelFlight, AnglesAgreeWithTheAimTool) {
    const std::vector<Template> men = LoadPlayerManTemplates();
    ASSERT_FALSE(men.empty());
    for (int s : kSports)
        for (const LevelDesc& level : Content().sports[static_cast<size_t>(s)]) {
            const glm::vec3 start{0.0f, kCatapultHeight, level.barrierZ - kCatapultBehind};
            const AimResult aim = FindLaunchAngle(men, start, level.target.position);
            ASSERT_TRUE(aim.reached) << level.name;
            if (level.sport == GameMode::SwimmingPool && !level.water.empty() && level.target.angle < 12.0f) {
                EXPECT_LT(level.target.angle, aim.angle - 5.0f) << level.name;
            } else {
                EXPECT_NEAR(level.target.angle, aim.angle, 0.5f) << level.name;
            }
        }
}

} // namespace
} // namespace gf
