// A bowling match through the real game manager: the first failed throw gives a second one with the
// pins as they lie, the second failure loses, and an opponent's last pin ends the match at once.
#include "content/bowling_content.h"
#include "flight/pin.h"
#include "flight/pins_trigger.h"
#include "target_rig.h"

#include <gtest/gtest.h>

#include <map>

namespace gf {
namespace {

using testing::TargetRig;

// Two racks on the lane, one left and one right of the middle, placed the way the level places them.
struct BowlingMatch {
    explicit BowlingMatch(const char* name) : rig(name) {
        rig.Floor();
        GameObject& level = rig.scene().CreateObject("Bowling");
        PinSetDesc set;
        set.level = "two racks";
        set.origin = {0, 0, 0};
        set.spots = {{-3.0f, 0.0f}, {-3.0f, 0.9f}, {3.0f, 0.0f}, {3.0f, 0.9f}};
        pins = &BuildPins(level, PinKitDesc{}, set);
        rig.gm->SetGameMode(GameMode::Bowling);
    }
    // A thrown man flying level at waist height down the lane at x.
    void Throw(int hitter, float x) {
        GameObject& man = rig.Man(hitter, {x, 1.0f, -6.0f}, {0, 0, 18}, 10.6f);
        man.GetComponent<Rigidbody>()->SetUseGravity(false);
    }
    std::map<std::string, int> Codes() const {
        std::map<std::string, int> out;
        std::vector<Pin*> all;
        pins->GetComponentsInChildren(all);
        for (Pin* p : all) out[p->gameObject().name] = p->IsHit() ? p->whoHitMe : -1;  // -1: standing
        return out;
    }
    size_t Standing() const { return pins->GetComponent<PinsTrigger>()->pins.size(); }
    TargetRig rig;
    GameObject* pins = nullptr;
};

TEST(BowlingMatch, AFailedFirstThrowGivesASecondOneWithThePinsAsTheyLie) {
    BowlingMatch m("gf-bowling-second");
    m.Throw(kPlayerHitter, -3.0f);
    m.rig.RunUntil(6.0);
    ASSERT_EQ(m.Standing(), 2u) << "the left rack is down";
    const auto afterFirst = m.Codes();
    EXPECT_EQ(afterFirst.at("Pin1"), kPlayerHitter);
    EXPECT_EQ(afterFirst.at("Pin3"), -1);
    // The man comes to rest: a second throw, no lose panel, the match goes on and nothing is put back.
    m.rig.gm->Lose();
    EXPECT_TRUE(m.rig.ui->shown.empty());
    EXPECT_TRUE(GameManager::MatchPlaying);
    m.rig.Run(1.0);
    EXPECT_EQ(m.Codes(), afterFirst);
    m.Throw(kPlayerHitter, 3.0f);
    m.rig.Run(2.0);
    EXPECT_EQ(m.Standing(), 0u);
    EXPECT_EQ(m.rig.ui->shown, std::vector<std::string>{"win"});
}

TEST(BowlingMatch, TheSecondFailedThrowLoses) {
    BowlingMatch m("gf-bowling-lose");
    m.Throw(kPlayerHitter, -3.0f);
    m.rig.RunUntil(6.0);
    m.rig.gm->Lose();
    m.Throw(kPlayerHitter, -3.0f);  // into the pins already down
    m.rig.Run(3.0);
    EXPECT_EQ(m.Standing(), 2u);
    m.rig.gm->Lose();
    EXPECT_EQ(m.rig.ui->shown, std::vector<std::string>{"lose"});
    EXPECT_FALSE(GameManager::MatchPlaying);
}

TEST(BowlingMatch, AnOpponentFellingTheLastPinsWinsAtOnceThoughASecondThrowWasLeft) {
    BowlingMatch m("gf-bowling-enemy");
    m.Throw(kPlayerHitter, -3.0f);
    m.Throw(1, 3.0f);  // opponent 0 on the right rack, which comes later in the checker's list
    m.rig.RunUntil(6.0);
    EXPECT_EQ(m.Standing(), 0u);
    EXPECT_EQ(m.rig.ui->shown, (std::vector<std::string>{"lose", "enemy won 0"}));
    // The player's man coming to rest afterwards changes nothing.
    m.rig.gm->Lose();
    EXPECT_EQ(m.rig.ui->Count("lose"), 1);
}

} // namespace
} // namespace gf
