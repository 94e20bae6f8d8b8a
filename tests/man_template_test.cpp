// The player's man templates: eleven jointed bodies in their fixed order, tagged colliders, stored
// inactive; and the rag-doll table's checks.
#include "man_test_scene.h"

#include "content/content_reader.h"
#include "flight/iman.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"

#include <fstream>
#include <numeric>
#include <sstream>

namespace gf {
namespace {

using man_test::ManScene;

// Gives these tests a suite name of their own; the scene and helpers come from ManScene unchanged,
// and each test gets a fresh one.
class ManTemplate : public ManScene {};

// Builds one man per look and walks his bodies by index, so parents[i], kManBodyNames[i] and
// bodies[i] must all describe the same body. The entry -1 marks the pelvis, which hangs on
// nothing. For example, parents[4] is 3, so the second calf must be joined to the second thigh.
TEST_F(ManTemplate, ElevenJointedBodiesInTheFixedOrderTaggedMan) {
    // Which body each hangs on: thighs on the pelvis, calves on thighs, spine on the pelvis, arms
    // and head on the spine.
    const int parents[RagdollMan::kBodyCount] = {-1, 0, 1, 0, 3, 0, 5, 6, 5, 8, 5};
    // Lives outside the loop: the first look fills it and each later look must match it exactly,
    // with no tolerance.
    std::vector<float> firstMasses;
    for (size_t look = 0; look < templates.size(); ++look) {
        SCOPED_TRACE(templates[look].name);
        EXPECT_FALSE(templates[look].active);
        ManController& man = NewMan(look);
        EXPECT_FALSE(man.gameObject().activeSelf());
        const auto bodies = man.Bodies();
        std::vector<float> masses;
        for (size_t i = 0; i < bodies.size(); ++i) {
            SCOPED_TRACE(kManBodyNames[i]);
            ASSERT_NE(bodies[i], nullptr);
            GameObject& obj = bodies[i]->gameObject();
            EXPECT_EQ(obj.name, kManBodyNames[i]);
            EXPECT_EQ(obj.transform().parent(), &man.transform());  // placing the root carries them
            EXPECT_EQ(obj.tag, "Man");
            const auto colliders = obj.GetComponents<Collider>();
            ASSERT_FALSE(colliders.empty());
            for (Collider* c : colliders) {
                EXPECT_EQ(c->tag(), "Man");
                EXPECT_FALSE(c->isTrigger());
                // The cast takes the address of the man's IMan part, the same pointer type that
                // FindMan is compared with.
                EXPECT_EQ(FindMan(*c), static_cast<IMan*>(&man));  // any collider leads to the man
            }
            EXPECT_GT(bodies[i]->drag(), 0.0f);
            EXPECT_GT(bodies[i]->angularDrag(), 0.0f);
            // Stored before the root's early continue, so masses[i] stays the mass of bodies[i];
            // the comparisons by index further down depend on that.
            masses.push_back(bodies[i]->mass());

            const auto joints = obj.GetComponents<Joint>();
            if (parents[i] < 0) {
                EXPECT_TRUE(joints.empty());
                // Leaving here also keeps -1 from being cast to size_t and used as an index.
                continue;
            }
            ASSERT_EQ(joints.size(), 1u);
            EXPECT_EQ(joints[0]->connectedBody.get(), bodies[static_cast<size_t>(parents[i])]);
            if (auto* hinge = dynamic_cast<HingeJoint*>(joints[0])) {
                EXPECT_TRUE(hinge->useLimits);
                EXPECT_LT(hinge->limits.min, hinge->limits.max);
                // The limit is on the width of the range, not on its ends: 0 to 120 is 120 wide
                // and passes.
                EXPECT_LE(hinge->limits.max - hinge->limits.min, 150.0f);
            } else {
                auto* ball = dynamic_cast<CharacterJoint*>(joints[0]);
                ASSERT_NE(ball, nullptr);
                EXPECT_LT(ball->lowTwistLimit, ball->highTwistLimit);
                EXPECT_GT(ball->swing1Limit, 0.0f);
                EXPECT_LE(ball->swing1Limit, 90.0f);
                EXPECT_GT(ball->swing2Limit, 0.0f);
                EXPECT_LE(ball->swing2Limit, 90.0f);
            }
        }
        // Knees and elbows bend one way only; shoulders, hips, waist and neck are ball joints.
        for (size_t i : {2u, 4u, 7u, 9u}) EXPECT_NE(bodies[i]->GetComponent<HingeJoint>(), nullptr) << i;
        // Together with the four hinge indices these six cover bodies 1 to 10; body 0 is the root
        // and was checked above to have no joint.
        for (size_t i : {1u, 3u, 5u, 6u, 8u, 10u}) EXPECT_NE(bodies[i]->GetComponent<CharacterJoint>(), nullptr) << i;

        const float total = std::accumulate(masses.begin(), masses.end(), 0.0f);
        EXPECT_GT(total, 6.0f);
        EXPECT_LT(total, 16.0f);
        // The trunk outweighs a limb; the launch impulse moves light bodies more.
        EXPECT_GT(masses[0], masses[7]);
        EXPECT_GT(masses[5], masses[7]);
        // Every man takes the same launch the same way.
        if (firstMasses.empty())
            firstMasses = masses;
        else
            EXPECT_EQ(masses, firstMasses);
        EXPECT_TRUE(man.waterEffect);
    }
}

// NewMan never calls Start_, so the man stays inactive while 35 seconds pass, which is 1750 frames
// of 0.02. The counter must stay at zero and the match started in SetUp must still be running,
// with no loss shown.
TEST_F(ManTemplate, AnInactiveManRunsNoStuckTestOrBackstop) {
    ManController& man = NewMan();
    Frames(35.0);
    EXPECT_EQ(man.counterVelocityInvoke, 0);
    EXPECT_EQ(ui->loses, 0);
    EXPECT_TRUE(GameManager::MatchPlaying);
}

// Returns the raw text so that the cases can edit it before parsing. A file that cannot be opened
// gives an empty string instead of an error, so the caller has to check that the text parses.
std::string ReadAsset() {
    std::ifstream in(DefaultMenDataPath());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each case damages one spot in a fresh copy of the good text, so faults cannot add up between
// cases. The result, the number of faults and the last log line are then checked together.
TEST(MenData, ABadValueCostsOnlyItselfAndABrokenBodyTableNoManAtAll) {
    const std::string good = ReadAsset();
    ASSERT_TRUE(ParseMenData(good).has_value());

    struct Case {
        // The from text must appear in men.json exactly as written, spacing included; says only
        // has to be part of the logged line.
        std::string from, to, says;
        bool built;  // a man can still be built
    };
    // The first seven faults fall back to a usable value and still give a man. The last two break
    // the fixed body order and give none: body 9 is the one with parent 8, so changing that to 9
    // would hang it on itself.
    const std::vector<Case> cases = {
        {"\"mass\": 1.6", "\"mass\": 0", "\"mass\" = 0 must be above 0; using 1", true},
        {"\"#E8B48A\"", "\"E8B48A\"", "\"colors\".skin = \"E8B48A\" is not a colour (#rrggbb or #rrggbbaa); drawn magenta", true},
        {"\"#E8B48A\"", "\"#E8B4\"", "drawn magenta", true},
        {"\"limits\": [0, 120]", "\"limits\": [120, 0]", "low end above its high end", true},
        {"\"type\": \"hinge\"", "\"type\": \"spring\"", "is none of character, hinge; using character", true},
        {"\"shape\": \"sphere\"", "\"shape\": \"cone\"", "is none of box, capsule, sphere; using sphere", true},
        {"\"role\": \"skin\"", "\"role\": \"hat\"", "\"role\" = \"hat\" is no colour of every look; drawn magenta", true},
        {"\"name\": \"L_Calf\"", "\"name\": \"LeftCalf\"", "where \"L_Calf\" belongs; no man can be built", false},
        {"\"parent\": 8", "\"parent\": 9", "an earlier one; no man can be built", false},
    };
    Log::SetQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = good;
        // Finds the first match only. The check below must come before the replace, which throws
        // when given npos.
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        // The count keeps running across parses, so it is read beforehand and the difference
        // compared: one bad value must report exactly one fault, with no further ones following
        // from it.
        const int faults = content::FaultCount();
        EXPECT_EQ(ParseMenData(text, "men.json").has_value(), c.built);
        EXPECT_EQ(content::FaultCount(), faults + 1);
        EXPECT_NE(Log::LastLine().find(c.says), std::string::npos) << Log::LastLine();
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix; the file name in it is the second argument given to ParseMenData.
        EXPECT_EQ(Log::LastLine().rfind("content: men.json: ", 0), 0u) << Log::LastLine();
    }
    // A bad colour shows: the body wears magenta.
    std::string text = good;
    // The 9 is the length of the quoted colour: seven characters and two quotation marks.
    text.replace(text.find("\"#D9342B\""), 9, "\"red\"");
    const auto men = ParseMenData(text, "men.json");
    ASSERT_TRUE(men);
    EXPECT_EQ(men->looks[0].ColourOf("shirt"), content::BadColor());
    EXPECT_FALSE(ParseMenData("{ not json", "men.json").has_value());
    // Well-formed JSON is not enough: with empty lists there is still no result.
    EXPECT_FALSE(ParseMenData("{\"bodies\": [], \"looks\": []}", "men.json").has_value());
    EXPECT_FALSE(LoadMenData("/nonexistent/men.json").has_value());
    EXPECT_NE(Log::LastLine().find("cannot be opened"), std::string::npos);
    Log::SetQuiet(false);
}

}  // namespace
}  // namespace gf
