// The aim tool: the angles it finds make real, unsteered throws pass within a unit of the marker.
#include "content/aim_tool.h"
#include "content/man_templates.h"
#include "flight/ragdoll_man.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace gf {
namespace {

// An opponent-style man: thrown by Throw alone, his root keeps the template's rotation.
struct BareMan : RagdollMan {
    void WhoWin() override {}
    int WhoHit() override { return 1; }
    void ManSkipping() override {}
};

// Returns an empty list when the men's data fails to load, so the size check in the parameterised
// test stops there instead of indexing or looping over nothing. The lambda gives each template
// root its own BareMan.
std::vector<Template> BareMen() {
    const auto data = LoadMenData(DefaultMenDataPath());
    if (!data) return {};
    return MakeManTemplates(*data, [](GameObject& root) -> RagdollMan& { return root.AddComponent<BareMan>(); });
}

struct AimCase { float distance, height, side; };

// The parameter picks the men: true loads the player templates, false builds the bare ones.
class AimTool : public ::testing::TestWithParam<bool> {};

TEST_P(AimTool, FoundAnglesReachTheMarkerOverDistancesAndHeights) {
    const bool players = GetParam();
    const std::vector<Template> men = players ? LoadPlayerManTemplates() : BareMen();
    ASSERT_GE(men.size(), 3u);
    const glm::vec3 start(0.0f, 1.2f, -30.0f);
    std::vector<AimCase> cases;
    // Four distances by four heights make 16 cases straight ahead; the two pushed afterwards add a
    // sideways offset.
    for (float d : {10.0f, 20.0f, 30.0f, 40.0f})
        for (float h : {-1.0f, 0.0f, 1.5f, 4.0f}) cases.push_back({d, h, 0.0f});
    // From the opponents' lanes towards a marker in the middle one.
    cases.push_back({15.0f, 2.0f, 4.0f});
    cases.push_back({35.0f, -0.5f, -4.0f});
    for (const AimCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "distance " << c.distance << ", height " << c.height << ", side " << c.side);
        // The case {15, 2, 4} puts the marker at (4, 3.2, -15).
        const glm::vec3 marker = start + glm::vec3(c.side, c.height, c.distance);
        const AimResult r = FindLaunchAngle(men, start, marker);
        EXPECT_TRUE(r.reached) << "miss " << r.miss << " at " << r.angle;
        EXPECT_GT(r.angle, 0.0f);
        EXPECT_LT(r.angle, 89.0f);
        // One angle is found for the whole list, so each man is thrown again at that same angle
        // and has to pass within the limit on his own.
        for (const Template& man : men) {
            const AimShot shot = SimulateThrow(man, start, marker, r.angle);
            EXPECT_LT(shot.miss, 1.0f) << man.name << " at " << r.angle;
            EXPECT_TRUE(shot.crossed);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PlayersAndOpponents, AimTool, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "PlayersMen" : "OpponentsMen"; });

TEST(AimToolShots, SteeperThrowsPassTheMarkerHigherAndTheSameThrowRepeats) {
    const std::vector<Template> men = LoadPlayerManTemplates();
    ASSERT_FALSE(men.empty());
    const glm::vec3 start(0.0f, 1.0f, 0.0f), marker(0.0f, 2.0f, 25.0f);
    // Lies far below the heights compared here, so the first throw passes and sets the real
    // baseline.
    float last = -1e9f;
    for (float angle : {5.0f, 15.0f, 25.0f, 35.0f, 45.0f}) {
        const AimShot shot = SimulateThrow(men[0], start, marker, angle);
        ASSERT_TRUE(shot.crossed) << angle;
        EXPECT_GT(shot.heightAtMarker, last) << angle;
        last = shot.heightAtMarker;
    }
    const AimShot a = SimulateThrow(men[1], start, marker, 20.0f), b = SimulateThrow(men[1], start, marker, 20.0f);
    // Compared exactly, not within a tolerance: a throw that left state behind for the next one
    // would show up here.
    EXPECT_EQ(a.miss, b.miss);
    EXPECT_EQ(a.closestPoint, b.closestPoint);
}

TEST(AimToolShots, AnUnreachableMarkerIsReportedWithTheBestAngle) {
    const std::vector<Template> men = LoadPlayerManTemplates();
    ASSERT_FALSE(men.empty());
    Log::SetQuiet(true);
    // Far too high for the impulse that distance gives.
    const AimResult r = FindLaunchAngle(men, {0.0f, 1.0f, 0.0f}, {0.0f, 31.0f, 2.0f});
    EXPECT_FALSE(r.reached);
    EXPECT_GT(r.miss, 1.0f);
    // Checked before the empty-list search below, which could log a line of its own and replace
    // this one.
    EXPECT_NE(Log::LastLine().find("no launch angle"), std::string::npos) << Log::LastLine();
    EXPECT_FALSE(FindLaunchAngle(std::vector<Template>{}, {0, 0, 0}, {0, 0, 10}).reached);
    Log::SetQuiet(false);
}

}  // namespace
}  // namespace gf
