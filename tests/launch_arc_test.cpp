// The launch arc: the path's range and peak, the line's cut at an obstacle on the masked layers, its
// markers, the particle row, and the settings that cannot be drawn.
#include "driving/launch_arc.h"
#include "driving/launch_arc_render.h"
#include "driving/launch_arc_render_particles.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace gf {
namespace {

// Wall() takes this as a layer number, while layerMask needs it as a bit: 1u << 14.
constexpr int kObstacleLayer = 14;

// The expected numbers follow from v² sin(2θ) / g = 100 / 9.81 ≈ 10.19 for the range and v² sin²θ
// / (2g) = 50 / 19.62 ≈ 2.55 for the peak. Gravity is passed to Make as a positive magnitude.
TEST(LaunchArcPath, FortyFiveDegreesAtTenGoesFurthestAndPeaksHalfway) {
    const LaunchArc arc = LaunchArc::Make({1.0f, 2.0f, 3.0f}, 10.0f, 45.0f, 9.81f);
    const float range = arc.MaxDistance();
    EXPECT_NEAR(range, 10.19f, 0.005f);
    const glm::vec3 peak = arc.Point(0.5f, range);
    EXPECT_NEAR(peak.y - 2.0f, 2.55f, 0.005f);
    EXPECT_NEAR(peak.z - 3.0f, range * 0.5f, 1e-4f);
    const glm::vec3 end = arc.Point(1.0f, range);
    EXPECT_NEAR(end.y, 2.0f, 1e-4f);  // back at the launch height
    EXPECT_FLOAT_EQ(end.x, 1.0f);     // in the launch point's vertical plane
    // 44° and 46° are the tight cases: sin 88° ≈ 0.9994 shortens the range by only about 6 mm.
    for (float other : {30.0f, 44.0f, 46.0f, 60.0f})
        EXPECT_LT(LaunchArc::Make({}, 10.0f, other, 9.81f).MaxDistance(), range) << other;
    // At 0° the range is zero, so each t must give exactly the launch point; a NaN from dividing
    // by that range would fail the comparison.
    const LaunchArc flat = LaunchArc::Make({1.0f, 2.0f, 3.0f}, 10.0f, 0.0f, 9.81f);
    for (float t : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(flat.Point(t, flat.MaxDistance()), glm::vec3(1.0f, 2.0f, 3.0f));
}

// The pointers stay null until a test calls Build, which takes gravity and resolution so that one
// test can try bad values. The objects belong to the engine's scene.
struct ArcScene : ::testing::Test {
    Engine engine{EngineConfig{.seed = 3}};
    LaunchArcRender* arc = nullptr;
    Transform* last = nullptr;
    Transform* middle = nullptr;

    void Build(float gravity = -9.81f, int resolution = 30) {
        engine.System<PhysicsWorld>().SetGravity({0.0f, gravity, 0.0f});
        GameObject& obj = engine.scene().CreateObject("Arc");
        // Inactive until the mask, resolution and markers are set, so the arc first becomes active
        // fully configured.
        obj.SetActive(false);
        obj.AddComponent<LineRenderer>();
        arc = &obj.AddComponent<LaunchArcRender>();
        arc->resolution = resolution;
        arc->layerMask = 1u << kObstacleLayer;
        last = &engine.scene().CreateObject("Last").transform();
        middle = &engine.scene().CreateObject("Middle").transform();
        arc->lastPosition = last;
        arc->middlePosition = middle;
        obj.SetActive(true);
    }
    // A thin wall across the path between points 5 and 6 of a 45° throw at 10 from the origin.
    void Wall(int layer) {
        GameObject& wall = engine.scene().CreateObject("Wall");
        wall.SetLayer(layer);
        // With 30 segments the points lie about 0.34 apart in z, so point 5 is at 1.70 and point 6
        // at 2.04, either side of 1.87. The path is about 1.4 to 1.6 high there, within the wall's
        // height.
        wall.transform().SetPosition({0.0f, 2.0f, 1.87f});
        wall.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(2.0f, 4.0f, 0.1f));
        // These tests run no frame between placing the wall and drawing the arc, so the collider
        // is synced by hand.
        engine.System<PhysicsWorld>().Sync();
    }
    const std::vector<glm::vec3>& Points() const { return arc->ArcArray(); }
};

TEST_F(ArcScene, AWallOnAMaskedLayerCutsTheLineAfterTheFirstPointPastIt) {
    Build();
    Wall(kObstacleLayer);
    arc->Show(10.0f, glm::vec3(0.0f));
    // 30 segments need 31 points, and the count is already set by Show, before any angle is given.
    EXPECT_EQ(arc->Line()->positionCount(), 31);
    arc->RenderArc(45.0f);
    ASSERT_EQ(Points().size(), 31u);
    EXPECT_LT(Points()[5].z, 1.87f);
    EXPECT_GT(Points()[6].z, 1.87f);
    EXPECT_NE(Points()[6], Points()[5]);
    // A cut keeps the array at its full length: the points after the cut all repeat point 6.
    for (size_t i = 7; i < Points().size(); ++i) EXPECT_EQ(Points()[i], Points()[6]) << i;
    EXPECT_EQ(middle->position(), Points()[6]);  // min(30 / 2, 6)
    EXPECT_NEAR(last->position().z, 10.19f, 0.005f);  // the uncut end
    EXPECT_NEAR(last->position().y, 0.0f, 1e-4f);
    EXPECT_EQ(arc->Line()->positions(), Points());
}

TEST_F(ArcScene, AWallOnAnotherLayerDoesNotCutIt) {
    Build();
    Wall(3);
    arc->Show(10.0f, glm::vec3(0.0f));
    arc->RenderArc(45.0f);
    EXPECT_NEAR(Points().back().z, 10.19f, 0.005f);
    // Without a cut the middle marker takes point 30 / 2 = 15, which is t = 0.5, the peak.
    EXPECT_EQ(middle->position(), Points()[15]);
    EXPECT_NEAR(middle->position().y, 2.55f, 0.005f);
}

TEST_F(ArcScene, HideDrawsNothingAndSendsTheMarkersHome) {
    Build();
    // Launched from a height of 1, so markers sent back to the launch point instead of the origin
    // would fail below.
    arc->Show(10.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    arc->RenderArc(30.0f);
    ASSERT_GT(arc->Line()->positionCount(), 0);
    arc->Hide();
    EXPECT_EQ(arc->Line()->positionCount(), 0);
    EXPECT_EQ(last->position(), glm::vec3(0.0f));
    EXPECT_EQ(middle->position(), glm::vec3(0.0f));
}

TEST_F(ArcScene, SettingsThatCannotBeDrawnDrawNothingAndSayWhyOnce) {
    struct Case {
        const char* name;
        float velocity;
        int resolution;
        float gravity;
    };
    // The negative speed needs its own case: squared, -4 would still give a believable range of
    // about 1.63.
    for (const Case& c : {Case{"no speed", 0.0f, 30, -9.81f}, Case{"backwards", -4.0f, 30, -9.81f},
                          Case{"no segments", 10.0f, 0, -9.81f}, Case{"no gravity", 10.0f, 30, 0.0f}}) {
        SCOPED_TRACE(c.name);
        Build(c.gravity, c.resolution);
        Log::SetQuiet(true);
        // Counted after Build, so the single line allowed covers Show and all five RenderArc calls
        // together.
        const int before = Log::LineCount();
        arc->Show(c.velocity, glm::vec3(0.0f));
        for (int i = 0; i < 5; ++i) arc->RenderArc(45.0f);
        EXPECT_EQ(Log::LineCount() - before, 1) << Log::LastLine();
        EXPECT_EQ(arc->Line()->positionCount(), 0);
        for (const glm::vec3& p : arc->Line()->positions()) EXPECT_TRUE(std::isfinite(p.y) && std::isfinite(p.z));
        // Good settings draw again.
        engine.System<PhysicsWorld>().SetGravity({0.0f, -9.81f, 0.0f});
        arc->resolution = 30;
        if (c.gravity != 0.0f) {
            arc->Show(10.0f, glm::vec3(0.0f));
            arc->RenderArc(45.0f);
            EXPECT_EQ(arc->Line()->positionCount(), 31);
        }
        // The next pass builds another arc, so this one is destroyed and a frame run first.
        engine.scene().Destroy(arc->gameObject());
        engine.Frame(1.0 / 30.0);
    }
}

// Unlike ArcScene this is ready once constructed, and the dots are redrawn by engine frames rather
// than by direct calls.
struct DotsScene : ::testing::Test {
    Engine engine{EngineConfig{.seed = 3}};
    ParticleSystem* fx = nullptr;
    LaunchArcRenderParticles* dots = nullptr;

    DotsScene() {
        GameObject& obj = engine.scene().CreateObject("Dots");
        obj.SetActive(false);
        fx = &obj.AddComponent<ParticleSystem>();
        dots = &obj.AddComponent<LaunchArcRenderParticles>();
        dots->theParticleSystem = fx;
        dots->offsetVector = {0.0f, 1.0f, 0.0f};
        dots->velocity = 10.0f;
        dots->angle = 45.0f;
        obj.SetActive(true);
    }
};

TEST_F(DotsScene, RedrawsARowOfWhiteDotsAlongThePathEveryFrame) {
    engine.Frame(1.0 / 30.0);
    // 40 segments by the component's own default, as the fixture sets no resolution.
    ASSERT_EQ(fx->particleCount(), 41);
    // The path starts at offsetVector, since the object itself stays at the origin.
    const LaunchArc path = LaunchArc::Make({0.0f, 1.0f, 0.0f}, 10.0f, 45.0f, 9.81f);
    for (int i = 0; i <= 40; ++i) {
        const Particle& p = fx->particles()[static_cast<size_t>(i)];
        const glm::vec3 want = path.Point(static_cast<float>(i) / 40.0f, path.MaxDistance());
        EXPECT_NEAR(glm::length(p.position - want), 0.0f, 1e-4f) << i;
        EXPECT_EQ(p.startSize, 0.75f);
        EXPECT_EQ(p.startColor, Colors::White);
    }
    dots->angle = 30.0f;
    engine.Frame(1.0 / 30.0);
    // The offset is purely vertical, so a path from the origin has the same end in z, about 8.83.
    EXPECT_NEAR(fx->particles().back().position.z, LaunchArc::Make({}, 10.0f, 30.0f, 9.81f).MaxDistance(), 1e-3f);
}

TEST_F(DotsScene, NoSpeedDrawsNoDotsAndSaysSoOnce) {
    Log::SetQuiet(true);
    // This frame draws a full row at a valid speed, so the zero count at the end shows that old
    // dots are cleared too.
    engine.Frame(1.0 / 30.0);
    dots->velocity = 0.0f;
    const int before = Log::LineCount();
    for (int i = 0; i < 5; ++i) engine.Frame(1.0 / 30.0);
    EXPECT_EQ(Log::LineCount() - before, 1);
    EXPECT_EQ(fx->particleCount(), 0);
}

} // namespace
} // namespace gf
