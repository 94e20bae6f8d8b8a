// The bowling and bonus level content: the asset files, and the pins and wheels they build, on the
// real physics worlds and through the real game manager.
#include "content/bowling_content.h"
#include "content/content_reader.h"
#include "flight/pin.h"
#include "flight/pins_trigger.h"
#include "flight/spin_rotator.h"
#include "flight/spin_trigger.h"
#include "platform/physics2d/rigidbody2d.h"
#include "platform/physics2d/wheel_joint2d.h"
#include "target_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace gf {
namespace {

using testing::TargetRig;

// Loads the shipped bowling and bonus assets once per process, shares them by const reference and
// checks them at two depths. Tests on the plain data look at order, spread and variety, and feed
// damaged files to the loaders. The others pass a level's description to BuildPins or
// BuildSpinWheel inside a TargetRig, run simulated time, and read the outcome from the checker's
// list, the sector triggers and the panels the UI recorded. Built must exist before the target
// does, since it supplies the field and the level object to build on.
const BowlingContent& Bowling() {
    static const BowlingContent c = LoadBowlingContent(BowlingAssetPath());
    return c;
}
const BonusContent& Bonus() {
    static const BonusContent c = LoadBonusContent(BonusAssetPath());
    return c;
}

TEST(BowlingContent, ElevenSoundLevelsThatGrowHarder) {
    const auto& levels = Bowling().levels;
    ASSERT_EQ(levels.size(), 11u);
    size_t lastCount = 0;
    float lastZ = 0.0f;
    for (const PinSetDesc& set : levels) {
        EXPECT_TRUE(CheckPins(Bowling().pin, set).empty()) << set.level;
        EXPECT_GE(set.spots.size(), 3u) << set.level;
        // Equal distances pass. Because lastZ starts at 0, the first rack may not have a negative
        // z.
        EXPECT_GE(set.origin.z, lastZ) << set.level << " stands nearer than the level before";
        lastZ = set.origin.z;
        // This is a running maximum, not the previous rack's count, so a rack may have fewer pins
        // than the one before. What is demanded further down is that no rack has more pins than
        // the last one.
        lastCount = std::max(lastCount, set.spots.size());
    }
    EXPECT_EQ(levels.front().level, "Bowling #1");
    EXPECT_EQ(levels.back().level, "Bowling #11");
    // With 3 pins in the first rack, the last needs at least 13.
    EXPECT_LT(levels.front().spots.size() * 4, levels.back().spots.size());
    EXPECT_EQ(lastCount, levels.back().spots.size());
    // The racks spread wider across the lanes.
    auto width = [](const PinSetDesc& s) {
        // Both iterators are dereferenced, so a set passed in here needs at least one spot.
        auto [lo, hi] = std::minmax_element(s.spots.begin(), s.spots.end(),
                                            [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
        return hi->x - lo->x;
    };
    // The racks run deeper, yet every pin stays near the line of a throw at the rack.
    auto depth = [](const PinSetDesc& s) {
        // A spot's y is its distance down the lane: it is added along world z, not height.
        auto [lo, hi] = std::minmax_element(s.spots.begin(), s.spots.end(),
                                            [](const glm::vec2& a, const glm::vec2& b) { return a.y < b.y; });
        return hi->y - lo->y;
    };
    // The second level is the yardstick: if its rack is 1 unit deep, the last must be deeper than
    // 2.5.
    EXPECT_GT(depth(levels.back()), 2.5f * depth(levels[1]));
    for (const PinSetDesc& set : levels) EXPECT_LE(width(set), 4.0f) << set.level;
}

TEST(BonusContent, AtLeastThreeDifferentWheelsEachWithCoinsAndAChest) {
    const auto& wheels = Bonus().wheels;
    ASSERT_GE(wheels.size(), 3u);
    std::set<size_t> layouts;
    std::set<std::vector<float>> patterns;
    for (const WheelDesc& w : wheels) {
        EXPECT_TRUE(CheckWheel(w).empty()) << w.level;
        const bool coins = std::any_of(w.sectors.begin(), w.sectors.end(), [](const SectorDesc& s) { return s.reward >= 1; });
        // A reward below 1 stands for the chest. Coins start at 1, so each sector falls on exactly
        // one side.
        const bool chest = std::any_of(w.sectors.begin(), w.sectors.end(), [](const SectorDesc& s) { return s.reward < 1; });
        EXPECT_TRUE(coins && chest) << w.level;
        layouts.insert(w.sectors.size());
        std::vector<float> p;
        // Flattens the steps into one list that the set can compare: {30, 2} and {-60, 1} become
        // 30, 2, -60, 1. Wheels with the same steps in the same order collapse into one entry.
        for (const auto& step : w.pattern) p.insert(p.end(), {step.Speed, step.Duration});
        patterns.insert(p);
    }
    // Wheels beyond the third may repeat a sector count, while a repeated pattern already fails
    // the next check.
    EXPECT_GE(layouts.size(), 3u) << "sector layouts differ";
    EXPECT_EQ(patterns.size(), wheels.size()) << "every wheel turns its own way";
}

TEST(BowlingContent, DamagedFilesAreLoggedAndCostOnlyWhatIsDamaged) {
    const std::string dir = ::testing::TempDir();
    // Quiet mode still records LastLine, which the checks below read. It is a global switch, hence
    // the reset at the end.
    Log::SetQuiet(true);
    EXPECT_TRUE(LoadBowlingContent(dir + "/no-such-bowling.json").levels.empty());
    EXPECT_NE(Log::LastLine().find("no-such-bowling.json"), std::string::npos) << Log::LastLine();
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the loader opens it.
        std::ofstream(dir + "/bowling-bad.json") << R"({"levels": [
            {"name": "A", "pins": {"origin": [0, 0, 120], "spots": [[0, 0], [1, 0]]}},
            {"name": "B", "pins": {"origin": [0, 0], "spots": [[0, 0]]}},
            {"name": "C", "pins": {"spots": [[0, 0], [0.1, 0]]}}]})";
        const BowlingContent c = LoadBowlingContent(dir + "/bowling-bad.json");
        ASSERT_EQ(c.levels.size(), 3u) << "a broken origin costs only itself";
        EXPECT_EQ(c.levels[0].level, "A");
        // B's origin has two numbers instead of three, so the default origin takes its place and
        // the level keeps its pin.
        EXPECT_EQ(c.levels[1].origin, PinSetDesc{}.origin);
        // C's pins are 0.1 apart, closer than a pin is wide. The message counts pins from 1, and C
        // stays in the list of three although it was reported.
        EXPECT_NE(Log::LastLine().find("C: pins 1 and 2 stand in each other"), std::string::npos) << Log::LastLine();
    }
    {
        std::ofstream(dir + "/bonus-bad.json") << R"({"bonus": [
            {"name": "W", "wheel": {"sectors": [{"reward": 5, "color": "#12345"}], "pattern": []}},
            {"name": "V", "wheel": {"sectors": [{"reward": 5}, {"reward": 0}], "pattern": []}}]})";
        const BonusContent c = LoadBonusContent(dir + "/bonus-bad.json");
        ASSERT_EQ(c.wheels.size(), 2u) << "a bad colour costs only itself";
        // "#12345" has five digits and cannot be read as a colour. The sector gets the marker
        // colour and keeps its place.
        EXPECT_EQ(c.wheels[0].sectors[0].color, content::BadColor());
        // Both wheels have an empty pattern and both are kept; the last line logged is about V,
        // the later one.
        EXPECT_NE(Log::LastLine().find("V: the rotation pattern has no steps"), std::string::npos) << Log::LastLine();
    }
    std::ofstream(dir + "/bonus-garbage.json") << "{ not json";
    EXPECT_TRUE(LoadBonusContent(dir + "/bonus-garbage.json").wheels.empty());
    Log::SetQuiet(false);
}

// ---- built

struct Built {
    // The field is one unit thick and centred half a unit below zero, so its top lies at y = 0.
    // Along z it reaches from 70 to 230. The rig is held by reference and must outlive this
    // object.
    explicit Built(TargetRig& r) : rig(r) {
        GameObject& field = rig.scene().CreateObject("Field");
        field.transform().SetLocalPosition({0, -0.5f, 150});
        field.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(120, 1, 160));
        level = &rig.scene().CreateObject("Level");
    }
    TargetRig& rig;
    GameObject* level;
};

TEST(BowlingContent, EveryRackStandsUntilAManComesAndTheCheckerListsEveryPin) {
    for (const PinSetDesc& set : Bowling().levels) {
        SCOPED_TRACE(set.level);
        TargetRig rig("gf-bowling-stand");
        Built b(rig);
        GameObject& pins = BuildPins(*b.level, Bowling().pin, set);
        auto* checker = pins.GetComponent<PinsTrigger>();
        ASSERT_NE(checker, nullptr);
        std::vector<Pin*> all;
        pins.GetComponentsInChildren(all);
        EXPECT_EQ(all.size(), set.spots.size());
        EXPECT_EQ(checker->pins.size(), set.spots.size());
        // Together with the equal sizes above, this shows that the checker watches the very pins
        // that were built.
        for (Pin* p : all)
            EXPECT_NE(std::find(checker->pins.begin(), checker->pins.end(), Ref<Pin>(p)), checker->pins.end());
        // Eight seconds goes past the checker's first look at 5 s, which drops fallen pins from
        // its list. Stopping earlier would leave the list full whatever the pins did.
        rig.RunUntil(8.0);
        EXPECT_EQ(checker->pins.size(), set.spots.size()) << "a pin fell by itself";
        EXPECT_TRUE(rig.ui->shown.empty());
    }
}

// A ball as heavy as a thrown man flown level at the rack's middle at waist height, as a man comes in.
int PinsLeftByOneBall(const PinSetDesc& set, std::vector<std::string>* shown = nullptr) {
    TargetRig rig("gf-bowling-ball");
    Built b(rig);
    GameObject& pins = BuildPins(*b.level, Bowling().pin, set);
    // z becomes the front row's distance, starting from a value larger than any real spot, and x
    // the mean across the rack. Spots at x = -1, 0 and 4 give an aim of 1.
    float x = 0.0f, z = 1e9f;
    for (const glm::vec2& s : set.spots) z = std::min(z, s.y);
    for (const glm::vec2& s : set.spots) x += s.x / static_cast<float>(set.spots.size());
    // Six units at 18 units per second bring the man to the front row after about a third of a
    // second, long before the first check.
    GameObject& man = rig.Man(kPlayerHitter, set.origin + glm::vec3(x, 1.0f, z - 6.0f), {0, 0, 18}, 10.6f);
    man.GetComponent<SphereCollider>()->SetRadius(0.45f);
    // Without gravity he stays at waist height instead of dropping towards the floor on the way.
    man.GetComponent<Rigidbody>()->SetUseGravity(false);
    rig.RunUntil(9.0);
    // Copied out now because the rig, and the UI with it, is destroyed on return.
    if (shown) *shown = rig.ui->shown;
    return static_cast<int>(pins.GetComponent<PinsTrigger>()->pins.size());
}

TEST(BowlingContent, OneStraightThrowClearsTheEarlyRacks) {
    for (size_t i = 0; i < 3; ++i) {
        std::vector<std::string> shown;
        EXPECT_EQ(PinsLeftByOneBall(Bowling().levels[i], &shown), 0) << Bowling().levels[i].level;
        // Comparing the whole list also rejects a second announcement or an additional lose panel.
        EXPECT_EQ(shown, std::vector<std::string>{"win"}) << Bowling().levels[i].level;
    }
}

TEST(BonusContent, EveryWheelTurnsByItsPatternAndPaysTheSectorAManFliesInto) {
    for (const WheelDesc& w : Bonus().wheels) {
        SCOPED_TRACE(w.level);
        TargetRig rig("gf-bonus-wheel");
        Built b(rig);
        GameObject& wheelObject = BuildSpinWheel(*b.level, w);
        auto* rotator = wheelObject.GetComponent<SpinRotator>();
        ASSERT_NE(rotator, nullptr);
        // The turning body sits on the wheel object's first child, while the rotator and the joint
        // are on the wheel object itself.
        auto* body = wheelObject.transform().firstChild()->gameObject().GetComponent<Rigidbody2D>();
        ASSERT_NE(body, nullptr);
        std::vector<SpinTrigger*> sectors;
        wheelObject.GetComponentsInChildren(sectors);
        ASSERT_EQ(sectors.size(), w.sectors.size());
        for (SpinTrigger* s : sectors) {
            EXPECT_EQ(s->spinRotator.get(), rotator);
            // The pieces exist from the start, a full grid for each sector: 3 by 2 pieces make 6
            // parts.
            EXPECT_EQ(s->pieceParts.size(), static_cast<size_t>(w.pieces.x * w.pieces.y));
        }
        rig.Run(0.5);
        // The motor must still be in the first step here, so that step has to outlast the half
        // second just run.
        EXPECT_EQ(wheelObject.GetComponent<WheelJoint2D>()->motor().motorSpeed, w.pattern[0].Speed);
        if (w.pattern[0].Speed != 0.0f) {
            // The absolute value accepts either direction of turning. A pattern that begins with a
            // pause is exempt.
            EXPECT_GT(std::abs(body->rotation()), 5.0f) << "the wheel turns";
        }
        // Fly a man straight at the sector that hangs over the hub just now.
        const SpinTrigger* aimed = *std::max_element(sectors.begin(), sectors.end(), [](auto* a, auto* c) {
            return a->transform().position().y < c->transform().position().y;
        });
        const glm::vec3 at = aimed->transform().position();
        // Five units at 25 units per second take 0.2 s, well within the half second run below.
        GameObject& man = rig.Man(kPlayerHitter, {at.x, at.y, at.z - 5.0f}, {0, 0, 25});
        man.GetComponent<Rigidbody>()->SetUseGravity(false);
        // Coin is static and carries over from wheel to wheel, so the payout is measured as a
        // difference.
        const int before = GameManager::Coin;
        rig.Run(0.5);
        ASSERT_TRUE(rotator->FirstHit());
        EXPECT_FALSE(body->simulated()) << "frozen";
        const int paid = GameManager::Coin - before;
        // The wheel goes on turning during the flight, so a neighbour of the aimed sector may be
        // struck. The test therefore fixes no amount, but requires the text to agree with the
        // coins really paid.
        const std::string text = rig.ui->rewardSpinTMP->text;
        if (paid > 0)
            EXPECT_EQ(text, "REWARD\n+" + std::to_string(paid) + " COINS");
        else
            EXPECT_EQ(text, "REWARD\nCHEST");
        const int hits = static_cast<int>(std::count_if(sectors.begin(), sectors.end(), [](auto* s) { return s->IsHit(); }));
        EXPECT_GE(hits, 1);
    }
}

TEST(LevelTargets, EachTemplateGetsTheTargetOfItsNameOnTopOfWhatItBuilt) {
    TargetRig rig("gf-level-targets");
    auto bowling = std::make_shared<const BowlingContent>(Bowling());
    auto bonus = std::make_shared<const BonusContent>(Bonus());
    auto base = [](GameObject& root) { root.scene().CreateObject("Barrier", &root.transform()); };
    // The first name has pins in the content and the second has none, which covers both outcomes
    // in one call.
    std::vector<Template> levels{{"Bowling #4", base, true}, {"Bowling #99", base, true}};
    std::vector<Template> wheels{{"Bonus #2", base, true}};
    AddBowlingPins(levels, bowling);
    EXPECT_NE(Log::LastLine().find("Bowling #99"), std::string::npos) << Log::LastLine();
    AddBonusWheels(wheels, bonus);
    bowling.reset();  // the templates keep what they need
    bonus.reset();

    // The content pointers above are already released, so building now works only if the
    // template's function holds its own share.
    GameObject& four = rig.scene().Instantiate(levels[0]);
    EXPECT_NE(four.transform().Find("Barrier"), nullptr);
    auto* checker = four.GetComponentInChildren<PinsTrigger>();
    ASSERT_NE(checker, nullptr);
    // Names count from 1 and the list from 0, so "Bowling #4" is entry 3.
    EXPECT_EQ(checker->pins.size(), Bowling().levels[3].spots.size());
    // A bowling level without pins would have nothing to decide it: it is left out, for the zone
    // manager to place one that has them.
    EXPECT_FALSE(levels[1]);
    GameObject& wheel = rig.scene().Instantiate(wheels[0]);
    auto* rotator = wheel.GetComponentInChildren<SpinRotator>();
    ASSERT_NE(rotator, nullptr);
    std::vector<SpinTrigger*> sectors;
    wheel.GetComponentsInChildren(sectors);
    EXPECT_EQ(sectors.size(), Bonus().wheels[1].sectors.size());
}

} // namespace
} // namespace gf
