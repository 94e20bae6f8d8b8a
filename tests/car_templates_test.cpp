// The 35 player cars as content: every template builds a complete car, looks differ within and
// across tiers, and a damaged car file keeps every car number with a plain look and a log line.
#include "content/car_templates.h"
#include "content/speedometer_content.h"
#include "driving/car_controller.h"
#include "driving/speedometer.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/particle_system.h"

#include "platform/ui/text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace gf {
namespace {

// A signature of a car's look: its parts' shapes, sizes and colours.
std::string Look(const CarDesc& car) {
    // Adds one entry per part, in list order, so reordered parts read as another look. Where a
    // part sits is left out: cars that differ only in placement count as the same.
    std::string s;
    for (const auto& p : car.parts) {
        char buf[160];
        // Two decimals hide tiny differences: sizes 1.001 and 1.004 both print as 1.00.
        std::snprintf(buf, sizeof buf, "%d %.2f %.2f %.2f %.2f %.2f %.2f|", static_cast<int>(p.shape), p.size.x, p.size.y,
                      p.size.z, p.material.color.r, p.material.color.g, p.material.color.b);
        s += buf;
    }
    return s;
}

TEST(CarTemplates, ShippedFileGivesThirtyFiveDistinctCarsInFourTiers) {
    Log::SetQuiet(true);
    const int before = Log::LineCount();
    const CarLibrary lib = LoadCarLibrary(CarsAssetPath());
    EXPECT_EQ(Log::LineCount(), before) << "the shipped file loads cleanly: " << Log::LastLine();
    Log::SetQuiet(false);
    ASSERT_EQ(lib.cars.size(), static_cast<size_t>(kPlayerCarCount));
    std::set<std::string> looks;
    double partsPerTier[4] = {0, 0, 0, 0};
    for (int n = 0; n < kPlayerCarCount; ++n) {
        const CarDesc& car = lib.cars[static_cast<size_t>(n)];
        EXPECT_EQ(car.number, n);
        EXPECT_EQ(car.tier, CarTierName(n)) << n;
        EXPECT_GT(car.motorForce, 0.0f);
        EXPECT_GT(car.offsetY, car.colliderCenter.y);
        looks.insert(Look(car));
        // Sums straight to the tier's average by dividing each car's part count by the tier's
        // size: cars 0 to 26 fill three tiers of nine, and 27 to 34 leave eight for the last.
        partsPerTier[n / kCarsPerTier] += static_cast<double>(car.parts.size()) / (n < 27 ? 9 : 8);
    }
    // The set keeps one copy of equal signatures, so two cars that look alike would make it
    // smaller than the car count.
    EXPECT_EQ(looks.size(), static_cast<size_t>(kPlayerCarCount)) << "every car looks different";
    // The later tiers are grander: more parts on average.
    EXPECT_LT(partsPerTier[0], partsPerTier[1]);
    EXPECT_LT(partsPerTier[1], partsPerTier[2]);
    EXPECT_EQ(CarTierName(8), std::string("RARE"));
    EXPECT_EQ(CarTierName(9), std::string("EPIC"));
    EXPECT_EQ(CarTierName(26), std::string("LEGENDARY"));
    EXPECT_EQ(CarTierName(27), std::string("UNIQUE"));
}

TEST(CarTemplates, EveryTemplateBuildsACompleteCar) {
    Engine engine(EngineConfig{.seed = 2});
    const CarLibrary lib = LoadCarLibrary(CarsAssetPath());
    const auto templates = MakeCarTemplates(lib);
    ASSERT_EQ(templates.size(), static_cast<size_t>(kPlayerCarCount));
    for (int n = 0; n < kPlayerCarCount; ++n) {
        SCOPED_TRACE("car " + std::to_string(n));
        GameObject& root = engine.scene().Instantiate(templates[static_cast<size_t>(n)]);
        EXPECT_EQ(root.tag, "Car");
        auto* car = root.GetComponent<CarController>();
        ASSERT_NE(car, nullptr);
        ASSERT_NE(car->Body(), nullptr);
        EXPECT_TRUE(car->Body()->isKinematic());
        EXPECT_FLOAT_EQ(car->Body()->mass(), lib.cars[static_cast<size_t>(n)].mass);
        EXPECT_NE(root.GetComponent<BoxCollider>(), nullptr);
        // The centre-of-mass marker became the body's centre of mass.
        ASSERT_NE(car->centerOfMass, nullptr);
        EXPECT_LT(glm::distance(car->Body()->centerOfMass(), car->centerOfMass->localPosition()), 1e-4f);
        ASSERT_NE(car->catapultPoint, nullptr);
        EXPECT_TRUE(car->catapultPoint->IsChildOf(root.transform()));
        // Order is front left, front right, rear left, rear right. Below, 0 against 2 therefore
        // compares front with rear, and 0 against 1 left with right.
        const WheelCollider* wheels[] = {car->front_Left_Wheel_Collider.get(), car->front_Right_Wheel_Collider.get(),
                                         car->rear_Left_Wheel_Collider.get(), car->rear_Right_Wheel_Collider.get()};
        const Transform* visuals[] = {car->front_Left_Wheel, car->front_Right_Wheel, car->rear_Left_Wheel, car->rear_Right_Wheel};
        for (int w = 0; w < 4; ++w) {
            ASSERT_NE(wheels[w], nullptr) << w;
            ASSERT_NE(visuals[w], nullptr) << w;
            EXPECT_EQ(wheels[w]->attachedRigidbody(), car->Body());
            EXPECT_GT(visuals[w]->childCount(), 0);  // tyre and rim
        }
        // Front wheels ahead of the rear ones, left ones at −x.
        EXPECT_GT(wheels[0]->transform().localPosition().z, wheels[2]->transform().localPosition().z);
        EXPECT_LT(wheels[0]->transform().localPosition().x, wheels[1]->transform().localPosition().x);
        // A freshly built car must have its effects linked but not playing.
        for (const auto& ps : {car->smokePS, car->wheelTrailPS, car->firePS, car->windPS}) {
            ASSERT_TRUE(ps);
            EXPECT_FALSE(ps->isPlaying());
        }
        EXPECT_FLOAT_EQ(car->motorForce, lib.cars[static_cast<size_t>(n)].motorForce);
        EXPECT_FLOAT_EQ(car->offsetY, lib.cars[static_cast<size_t>(n)].offsetY);
        engine.scene().Destroy(root);
        // Destroy leaves the removal pending; flushing here takes the car out without running a
        // frame, so the next one is built into a scene free of it.
        engine.scene().FlushDestroyed();
    }
}

TEST(CarTemplates, DamagedFileKeepsEveryCarNumberWithAPlainLook) {
    const auto path = std::filesystem::temp_directory_path() / ("gf-cars-" + std::to_string(::getpid()) + ".json");
    std::ifstream in(CarsAssetPath());
    nlohmann::json j = nlohmann::json::parse(in);
    // A reference, so the edits below change j itself and reach the dumped copy; the shipped file
    // is only read.
    auto& cars = j["cars"];
    cars[3]["wheels"]["radius"] = "big";          // unreadable: car 3 keeps its look on plain wheels
    // Relies on the file listing cars by number, so that index 4 holds car 4.
    cars[4] = cars[5];                            // car 5 twice, car 4 missing
    cars[6]["parts"][0]["shape"] = "blob";        // unknown shape
    cars.push_back({{"number", 99}});             // out of range
    // The temporary stream closes at the end of the statement, so the copy is complete before it
    // is loaded.
    std::ofstream(path) << j.dump();

    const CarLibrary good = LoadCarLibrary(CarsAssetPath());
    Log::SetQuiet(true);
    const int before = Log::LineCount();
    const CarLibrary lib = LoadCarLibrary(path.string());
    const int lines = Log::LineCount() - before;
    Log::SetQuiet(false);
    std::filesystem::remove(path);

    // Four edits give five lines, because overwriting car 4 with car 5 is reported both as a
    // duplicate and as a gap.
    EXPECT_EQ(lines, 5) << "one line per fault: 3 unreadable, 4 missing, 5 twice, 6 unknown shape, 99 out of range";
    ASSERT_EQ(lib.cars.size(), static_cast<size_t>(kPlayerCarCount));
    // A car's index must equal its number even where its entry was damaged or missing.
    for (int n : {3, 4, 6}) EXPECT_EQ(lib.cars[static_cast<size_t>(n)].number, n);
    // A bad value costs only itself: car 3 keeps its body, car 6 its other parts.
    EXPECT_EQ(Look(lib.cars[3]), Look(good.cars[3]));
    EXPECT_FLOAT_EQ(lib.cars[3].wheels.radius, CarWheels{}.radius);
    EXPECT_EQ(lib.cars[4].parts.size(), 1u) << "plain look for the missing car";
    EXPECT_EQ(lib.cars[6].parts.size(), good.cars[6].parts.size());
    // The unknown shape becomes a box in place; the part is not dropped, so the parts after it
    // keep their positions.
    EXPECT_EQ(lib.cars[6].parts[0].shape, MeshShape::Box);
    // Neither the duplicate of car 5 nor the damage next to car 7 may change how these two look.
    EXPECT_EQ(Look(lib.cars[5]), Look(good.cars[5]));
    EXPECT_EQ(Look(lib.cars[7]), Look(good.cars[7]));

    Log::SetQuiet(true);
    const CarLibrary none = LoadCarLibrary("/nonexistent/cars.json");
    Log::SetQuiet(false);
    // With no file at all the library still has its full size, so any valid car number can be used
    // as an index.
    ASSERT_EQ(none.cars.size(), static_cast<size_t>(kPlayerCarCount));
    // A plain car still drives: it builds a complete controller.
    Engine engine;
    // 34 is the last valid car number, so this also covers the upper end of the range.
    GameObject& root = engine.scene().Instantiate(MakeCarTemplate(none, 34));
    auto* car = root.GetComponent<CarController>();
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->front_Left_Wheel_Collider);
    EXPECT_GT(car->motorForce, 0.0f);
}

TEST(CarTemplates, GaugeFromAMissingFileKeepsItsBuiltInLook) {
    Engine engine;
    Log::SetQuiet(true);
    // Returns a gauge even though the path cannot be read; the asserts below check that its lines
    // and circle effect exist before it is used.
    Speedometer& gauge = BuildSpeedometer(engine, "/nonexistent/speedometer.json");
    Log::SetQuiet(false);
    ASSERT_TRUE(gauge.greenLine);
    ASSERT_TRUE(gauge.redLine);
    ASSERT_TRUE(gauge.circleEFX);
    // Reset_ writes the gear label, so the check after it also shows that gearTMP was built and
    // linked.
    gauge.Reset_();
    EXPECT_EQ(gauge.gearTMP->text, "0");
}

} // namespace
} // namespace gf
