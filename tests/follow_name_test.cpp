#include "opponents/follow_name.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

struct FollowNameTest : ::testing::Test {
    Engine engine{EngineConfig{.seed = 1}};
    GameObject& car = engine.scene().CreateObject("Car");
    GameObject& labelObject = engine.scene().CreateObject("Label");
    FollowName& label = labelObject.AddComponent<FollowName>();

    glm::vec3 LabelAt() const { return labelObject.transform().position(); }
};

TEST_F(FollowNameTest, FollowsEachFrameOrIsPlacedOnce) {
    car.transform().SetPosition({4, 0, 10});
    label.SetTarget(car.transform(), true, 0.75f);
    engine.Frame(0.02);
    EXPECT_EQ(LabelAt(), glm::vec3(4, 3.25f, 10));
    car.transform().SetPosition({4, 0, 30});
    engine.Frame(0.02);
    EXPECT_EQ(LabelAt(), glm::vec3(4, 3.25f, 30));

    // A hidden label does not move.
    label.Show(false);
    car.transform().SetPosition({4, 0, 40});
    engine.Frame(0.02);
    EXPECT_FALSE(labelObject.activeSelf());
    EXPECT_EQ(LabelAt(), glm::vec3(4, 3.25f, 30));
    label.Show(true);

    // Without following, it is placed once and stays.
    GameObject& pelvis = engine.scene().CreateObject("Pelvis");
    pelvis.transform().SetPosition({0, 5, 60});
    label.SetTarget(pelvis.transform(), false, 0.0f);
    EXPECT_EQ(LabelAt(), glm::vec3(0, 7.5f, 60));
    pelvis.transform().SetPosition({0, 9, 90});
    engine.Frame(0.02);
    EXPECT_EQ(LabelAt(), glm::vec3(0, 7.5f, 60));

    // A followed man that is destroyed leaves the label where it was.
    label.SetTarget(pelvis.transform(), true, 0.0f);
    engine.Frame(0.02);
    engine.scene().Destroy(pelvis);
    engine.Frame(0.02);
    engine.Frame(0.02);
    EXPECT_EQ(label.Target(), nullptr);
    EXPECT_EQ(LabelAt(), glm::vec3(0, 11.5f, 90));
}

TEST_F(FollowNameTest, PlayerNameWorksBeforeSetupAndNewNameSetsTheFlag) {
    GameObject& hidden = engine.scene().CreateObject("PlayerLabel");
    hidden.SetActive(false);  // never woken
    FollowName& player = hidden.AddComponent<FollowName>();
    auto sceneFlag = std::make_shared<FlagDesign>();
    player.flag = sceneFlag;
    player.SetPlayerName("Dave");
    EXPECT_EQ(player.Name(), "Dave");
    EXPECT_TRUE(hidden.activeInHierarchy());
    EXPECT_EQ(player.Flag(), sceneFlag);

    auto flag = std::make_shared<FlagDesign>();
    label.NewNameAndFlag("Pecan", flag);
    EXPECT_EQ(label.Name(), "Pecan");
    EXPECT_EQ(label.Flag(), flag);
}

} // namespace
} // namespace gf
