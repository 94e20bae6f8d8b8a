// The opponents' cars on the real levels under Bullet: the shifts, the throw at the barrier, the
// second run; and the car templates from assets/enemy_cars.json.
#include "opponents_rig.h"

#include "content/enemy_car_templates.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/particle_system.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace gf::opponents_test {
namespace {

// Gear changes of both cars as (opponent, seconds since t0).
struct ShiftLog {
    // Indexed by opponent; one entry per gear step, in the order they happened.
    std::vector<double> at[2];
    // The highest gear already logged for each opponent in the current run.
    int last[2] = {0, 0};
    // Has to be called on each frame, because shifts are found by comparing the gear with the last
    // one seen. A jump of two gears between calls gives two entries with the same time.
    void Watch(const OpponentScene* , EnemyCar* car, int n, double since) {
        if (!car) return;
        const int g = car->Gear();
        // Without this a retry, which puts the gear back to 0, would leave last at 3 and the new
        // run's shifts would go unlogged. The old times stay in the list until the caller clears
        // it.
        if (g < last[n]) last[n] = g;  // a new run
        while (last[n] < g) {
            at[n].push_back(since);
            ++last[n];
        }
    }
};

// The first delay is measured from start and the later ones from the shift before, so start and
// the logged times must be on the same clock.
void ExpectThreeShifts(const std::vector<double>& at, double start, const char* what) {
    SCOPED_TRACE(what);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(at.size(), 3u);
    const double slack = 1.5 / 60.0;  // the routine resumes on frames
    double previous = start;
    for (double t : at) {
        EXPECT_GE(t - previous, EnemyCar::MINSHIFTDELAY - slack);
        EXPECT_LE(t - previous, EnemyCar::MAXSHIFTDELAY + slack);
        previous = t;
    }
}

TEST_F(OpponentScene, EveryRunMakesExactlyThreeShiftsAFewSecondsApart) {
    for (uint32_t seed : {3u, 8u}) {
        Boot(2, GameMode::Soccer, seed);
        UseRecordingMen();
        gm->StartGame();
        // Taken right after StartGame, so the cars' common start falls at 3.0 on this clock, the
        // value passed as start below.
        const double t0 = Now();
        ShiftLog log;
        Run(12.0, [&] { for (int n = 0; n < 2; ++n) log.Watch(this, Car(n), n, Now() - t0); });
        for (int n = 0; n < 2; ++n) {
            ExpectThreeShifts(log.at[n], 3.0, "first run");
            EXPECT_EQ(Car(n)->Gear(), 3);
            EXPECT_TRUE(Car(n)->IsThrow());
            EXPECT_EQ(Man(n)->throws.size(), 1u);
            // The bonus fire burns exactly when no shift drew the weak push.
            EXPECT_EQ(Car(n)->firePS->isPlaying(), Car(n)->IsPerfect());
        }
        // A second run shifts three times again, counted from its own start.
        if (GameManager::MatchPlaying) {
            // A retried car drives off at once instead of waiting three seconds, so its first
            // delay counts from the moment of the retry.
            const double r0 = Now() - t0;
            Car(0)->Retry_();
            EXPECT_EQ(Car(0)->Gear(), 0);
            EXPECT_FALSE(Car(0)->firePS->isPlaying());
            // Drops the first run's three times; otherwise the list would hold six and the count
            // check would fail.
            log.at[0].clear();
            Run(6.0, [&] { log.Watch(this, Car(0), 0, Now() - t0); });
            ExpectThreeShifts(log.at[0], r0, "second run");
        }
        engine.reset();
    }
}

TEST_F(OpponentScene, ASecondStopThrowsNothingAndAfterRetryTheNextOneThrowsAgain) {
    Boot(2, GameMode::Soccer, 5);
    UseRecordingMen();
    OpponentsOnly();
    // RunUntil also returns when its time is up, hence the check of the same condition right after
    // it.
    RunUntil([&] { return Car(0)->IsThrow(); }, 15.0);
    ASSERT_TRUE(Car(0)->IsThrow());
    ASSERT_EQ(Man(0)->throws.size(), 1u);
    // The throw goes from the car's catapult point, and the car drives on.
    EXPECT_NEAR(glm::distance(Man(0)->throws[0].start, Car(0)->catapultPoint->position()), 0.0f, 1.0f);
    EXPECT_TRUE(Car(0)->IsStart());
    const float z0 = Car(0)->transform().position().z;
    // Stopping at the barrier concerns the man alone: the car must keep moving along +z after the
    // throw.
    Run(0.3);
    EXPECT_GT(Car(0)->transform().position().z, z0);
    // Another "STOP" right where the car is now.
    GameObject& extra = engine->scene().CreateObject("ExtraStop");
    // The barrier is recognised by its tag, so a bare trigger box with this tag is enough to stand
    // in for one.
    extra.tag = "STOP";
    extra.transform().SetPosition(Car(0)->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
    // Twelve units long in z, so the car is inside from the start and stays in touch with it while
    // it rolls on.
    extra.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(3.0f, 3.0f, 12.0f)).SetIsTrigger(true);
    Run(1.0);
    // The car is already marked as thrown, so the second barrier adds nothing.
    EXPECT_EQ(Man(0)->throws.size(), 1u);
    // Removed before the retry so that the next throw comes from the level's own barrier.
    engine->scene().Destroy(extra);
    ASSERT_TRUE(GameManager::MatchPlaying);
    Car(0)->Retry_();
    EXPECT_EQ(Car(0)->transform().position(), Car(0)->StartPos());
    // The cleared mark is what lets the next barrier throw again.
    EXPECT_FALSE(Car(0)->IsThrow());
    RunUntil([&] { return Car(0)->IsThrow(); }, 15.0);
    // Two throws on one recorder: a retry called on the car itself keeps the man, while the
    // controller's Retry brings a new one.
    EXPECT_EQ(Man(0)->throws.size(), 2u);
}

TEST_F(OpponentScene, AThrowRequestedAfterTheMatchStillMarksTheCarThrown) {
    Boot(2, GameMode::Soccer, 6);
    UseRecordingMen();
    gm->StartGame();
    // Half a second past the common start, so the car is already driving when the match ends.
    Run(3.5);
    gm->Lose();
    RunUntil([&] { return Car(1)->IsThrow(); }, 15.0);
    EXPECT_TRUE(Car(1)->IsThrow());
    // The car rolls on to the barrier and marks itself, but with the match over no throw reaches
    // the man.
    EXPECT_TRUE(Man(1)->throws.empty());
}

// A good player's car takes 8.5-8.9 s from Play to the barrier, a careless one 9-10 s. An opponent
// whose run stayed perfect comes in just after the good player, the others later.
TEST_F(OpponentScene, OpponentsReachTheBarrierJustAfterAGoodPlayer) {
    // Arrival times in seconds from Play, the three seconds before the start included, split by
    // whether the run was still perfect at the barrier.
    std::vector<double> perfect, weak;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        // Seeds 1 to 10 go round levels 2 to 5: seed 1 gives level 3, seed 4 level 2.
        Boot(2 + seed % 4, GameMode::Soccer, seed);
        const double t0 = Now();
        gm->StartGame();
        // -1 stands for not there yet; it also makes sure that just the first frame with the throw
        // is recorded.
        double at[2] = {-1, -1};
        bool perfectAt[2] = {false, false};
        Run(14.0, [&] {
            for (int n = 0; n < 2; ++n)
                if (at[n] < 0 && Car(n)->IsThrow()) {
                    at[n] = Now() - t0;
                    // Read in the same frame as the time, so both describe the moment of the
                    // throw.
                    perfectAt[n] = Car(n)->IsPerfect();
                }
        });
        for (int n = 0; n < 2; ++n) {
            ASSERT_GT(at[n], 0.0) << "seed " << seed << " opponent " << n << " never reached the barrier";
            (perfectAt[n] ? perfect : weak).push_back(at[n]);
        }
        engine.reset();
    }
    // Both groups need at least one entry, since median reads an element of the list.
    ASSERT_FALSE(perfect.empty());
    ASSERT_FALSE(weak.empty());
    for (double t : perfect) {
        EXPECT_GE(t, 8.4);
        EXPECT_LE(t, 9.6);
    }
    for (double t : weak) {
        EXPECT_GE(t, 8.8);
        EXPECT_LE(t, 10.6);
    }
    // Takes a copy, so sorting leaves the caller's list alone. An even count gives the upper of
    // the two middle values: the third of four.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    EXPECT_GT(median(perfect), 8.75);
    EXPECT_LT(median(perfect), median(weak));
}

// ---- templates

const CarLibrary& Looks() {
    // Loaded on the first call and kept, so the template tests share one library.
    static const CarLibrary lib = LoadCarLibrary(CarsAssetPath());
    return lib;
}

TEST(EnemyCarTemplates, ShippedFileGivesTwentySevenCommonCarsAndARareGroupOfCompleteDynamicCars) {
    Log::SetQuiet(true);
    const EnemyCarLibrary lib = LoadEnemyCarLibrary(EnemyCarsAssetPath(), Looks());
    // 27 common cars and at least one rare one.
    ASSERT_GE(lib.cars.size(), 28u);
    EXPECT_EQ(lib.commonCount, 27);
    Engine engine;
    const std::vector<Template> templates = MakeEnemyCarTemplates(lib);
    std::set<std::string> names;
    for (size_t i = 0; i < templates.size(); ++i) {
        SCOPED_TRACE(templates[i].name);
        // Templates and descriptions share their order, so index i means the same car in both
        // lists.
        names.insert(lib.cars[i].name);
        GameObject& car = engine.scene().Instantiate(templates[i]);
        EXPECT_EQ(car.tag, "Car");
        EnemyCar* enemy = car.GetComponent<EnemyCar>();
        ASSERT_NE(enemy, nullptr);
        ASSERT_NE(enemy->Body(), nullptr);
        EXPECT_FALSE(enemy->Body()->isKinematic());  // it starts driving without being switched
        EXPECT_GT(enemy->motorForce, 0.0f);
        EXPECT_GT(enemy->offsetY, 0.0f);
        EXPECT_NE(enemy->catapultPoint, nullptr);
        EXPECT_NE(enemy->centerOfMass, nullptr);
        EXPECT_TRUE(enemy->front_Left_Wheel_Collider && enemy->front_Right_Wheel_Collider &&
                    enemy->rear_Left_Wheel_Collider && enemy->rear_Right_Wheel_Collider);
        EXPECT_TRUE(enemy->front_Left_Wheel && enemy->front_Right_Wheel && enemy->rear_Left_Wheel && enemy->rear_Right_Wheel);
        EXPECT_NE(enemy->firePS.get(), nullptr);
        const std::array<float, 5> table{90.0f, 300.0f, 250.0f, 250.0f, 250.0f};
        EXPECT_EQ(enemy->GearVelocity(), table);
        EXPECT_EQ(enemy->GearMax(), 3);
        engine.scene().Destroy(car);
        // Destroy takes effect with a frame, so one is run before the next car appears at the same
        // place.
        engine.Frame(0.02);
    }
    EXPECT_EQ(names.size(), lib.cars.size());  // every car has a name of its own
    Log::SetQuiet(false);
}

TEST(EnemyCarTemplates, DamagedOrShortFilesStillGiveBothGroups) {
    Log::SetQuiet(true);
    // The process id keeps test runs going on side by side from writing to the same file.
    const auto path = std::filesystem::temp_directory_path() / ("gf-enemy-cars-" + std::to_string(::getpid()) + ".json");
    struct Case {
        const char* text;
        size_t common;  // cars read from the file into the common group
    };
    // In the second text B has an unusable look and C a negative mass, so just A is read; the
    // other two texts give no car at all.
    const Case cases[] = {
        {"{ not json", 0},
        {R"({"common": [{"name": "A", "look": 1, "mass": 1200, "motorForce": 800},
                        {"name": "B", "look": 99, "mass": 1200, "motorForce": 800},
                        {"name": "C", "look": 2, "mass": -5, "motorForce": 800}]})", 1},
        {R"({"common": "nope", "rare": []})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the load; opening it again replaces the previous case's text.
        std::ofstream(path) << c.text;
        const EnemyCarLibrary lib = LoadEnemyCarLibrary(path.string(), Looks());
        ASSERT_GE(lib.cars.size(), 28u);
        // The group is filled up to 27 however few cars the file supplied, because the index split
        // between common and rare depends on it.
        EXPECT_EQ(lib.commonCount, 27);
        if (c.common) {
            EXPECT_EQ(lib.cars[0].name, "A");
        }
        // Covers the cars that fill the gaps as well as the one read from the file.
        for (const EnemyCarDesc& car : lib.cars) {
            EXPECT_GT(car.mass, 0.0f);
            EXPECT_GT(car.motorForce, 0.0f);
        }
    }
    // No file at all.
    const EnemyCarLibrary none = LoadEnemyCarLibrary((path.string() + ".missing"), Looks());
    EXPECT_GE(none.cars.size(), 28u);
    std::filesystem::remove(path);
    Log::SetQuiet(false);
}

} // namespace
} // namespace gf::opponents_test
