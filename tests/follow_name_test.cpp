/*
 * Exercises the name label that hovers over a car or man, from its settings file to its text and
 * flag. The fixture builds one label and one car in a fresh engine; tests give the label a target,
 * run frames and read back its position. The player's name takes another path, from a save record
 * through PlayerRecord::Instance, which is shared by the whole process and therefore reset by
 * hand. Faulty parts and settings are detected by counting log lines.
 */
#include "content/content_reader.h"
#include "content/name_label_content.h"
#include "game/game_manager.h"
#include "opponents/follow_name.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace gf {
namespace {

// Members initialise in declaration order, so the engine has to stay first: the car and the label
// are both created in it.
struct FollowNameTest : ::testing::Test {
    Engine engine{EngineConfig{.seed = 1}};
    GameObject& car = engine.scene().CreateObject("Car");
    FollowName& label = Shown(BuildNameLabel(engine, "EnemyLabel", NameLabelSettings{}));

    // BuildNameLabel returns an inactive label, and a hidden one does not move, so the fixture
    // switches it on before any test runs.
    static FollowName& Shown(FollowName& l) {
        l.Show(true);
        return l;
    }
    glm::vec3 LabelAt() const { return label.transform().position(); }
};

TEST_F(FollowNameTest, FollowsEachFrameOrIsPlacedOnce) {
    car.transform().SetPosition({4, 0, 10});
    label.SetTarget(car.transform(), true, 0.75f);
    engine.Frame(0.02);
    // The height is the target's y plus 2.5 plus the offset passed to SetTarget: 0 + 2.5 + 0.75 =
    // 3.25.
    EXPECT_EQ(LabelAt(), glm::vec3(4, 3.25f, 10));
    car.transform().SetPosition({4, 0, 30});
    engine.Frame(0.02);
    EXPECT_EQ(LabelAt(), glm::vec3(4, 3.25f, 30));

    // A hidden label does not move.
    label.Show(false);
    car.transform().SetPosition({4, 0, 40});
    engine.Frame(0.02);
    EXPECT_FALSE(label.gameObject().activeSelf());
    EXPECT_EQ(LabelAt(), glm::vec3(4, 3.25f, 30));
    label.Show(true);

    // Without following, it is placed once and stays.
    GameObject& pelvis = engine.scene().CreateObject("Pelvis");
    pelvis.transform().SetPosition({0, 5, 60});
    label.SetTarget(pelvis.transform(), false, 0.0f);
    // No frame has run since SetTarget, so the call itself must have placed the label: 5 + 2.5 + 0
    // = 7.5.
    EXPECT_EQ(LabelAt(), glm::vec3(0, 7.5f, 60));
    pelvis.transform().SetPosition({0, 9, 90});
    engine.Frame(0.02);
    EXPECT_EQ(LabelAt(), glm::vec3(0, 7.5f, 60));

    // A followed man that is destroyed leaves the label where it was.
    label.SetTarget(pelvis.transform(), true, 0.0f);
    engine.Frame(0.02);
    engine.scene().Destroy(pelvis);
    // The first frame carries out the removal; the second makes the label update with its target
    // already gone. The height stays at 9 + 2.5 = 11.5 from the last frame that followed.
    engine.Frame(0.02);
    engine.Frame(0.02);
    EXPECT_EQ(label.Target(), nullptr);
    EXPECT_EQ(LabelAt(), glm::vec3(0, 11.5f, 90));
}

TEST_F(FollowNameTest, LabelFindsItsTextAndFlagAndSetsBoth) {
    ASSERT_NE(label.Name(), nullptr);
    ASSERT_NE(label.Flag(), nullptr);
    // The flag sits on the label's first child, which the player name test relies on to reach it
    // before setup.
    EXPECT_EQ(&label.Flag()->gameObject(), &label.transform().firstChild()->gameObject());
    EXPECT_TRUE(label.Flag()->faceCamera);

    SpriteInfo pecanFlag{"flag_PE", {96, 64}};
    label.NewNameAndFlag("Pecan", Sprite(&pecanFlag));
    EXPECT_EQ(label.Name()->text, "Pecan");
    EXPECT_EQ(label.Flag()->sprite, Sprite(&pecanFlag));

    // A label that was never shown (so never set up) still takes its nickname and flag.
    FollowName& hidden = BuildNameLabel(engine, "HiddenLabel", NameLabelSettings{});
    hidden.NewNameAndFlag("Biscuit", Sprite(&pecanFlag));
    EXPECT_FALSE(hidden.gameObject().activeSelf());
    EXPECT_EQ(hidden.Name()->text, "Biscuit");
    EXPECT_EQ(hidden.Flag()->sprite, Sprite(&pecanFlag));

    // Parts missing from the label object are reported, not dereferenced.
    GameObject& bare = engine.scene().CreateObject("Bare");
    FollowName& broken = bare.AddComponent<FollowName>();
    // Each of the two calls below is expected to log, hence at least two more lines.
    const int linesBefore = Log::LineCount();
    broken.NewNameAndFlag("Hairpin", Sprite(&pecanFlag));
    broken.SetPlayerName();
    EXPECT_GE(Log::LineCount(), linesBefore + 2);
    EXPECT_EQ(broken.Name(), nullptr);
}

TEST_F(FollowNameTest, PlayerNameComesFromTheSaveRecordBeforeSetupAndKeepsTheSceneFlag) {
    // The process id keeps parallel runs apart, and clearing the folder first stops a leftover
    // save from supplying the name.
    const auto dir = std::filesystem::temp_directory_path() / ("gf_follow_name_test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    DataFolder::Set(dir.string());
    GameObject& managers = engine.scene().CreateObject("GameManager");
    managers.SetActive(false);
    GameManager& gm = managers.AddComponent<GameManager>();
    PlayerRecord::Instance = &gm;  // the manager's object stays inactive, so it publishes nothing itself
    gm.SaveData(std::string("Dave"));

    FollowName& player = BuildNameLabel(engine, "PlayerLabel", NameLabelSettings{});
    SpriteInfo sceneFlag{"flag_DE", {96, 64}};
    // The flag is set through the child object because the label has not been set up yet. It has
    // to be in place before SetPlayerName, which must leave it alone.
    player.transform().firstChild()->gameObject().GetComponent<SpriteRenderer>()->sprite = Sprite(&sceneFlag);
    player.SetPlayerName();
    // Nothing called Show here, so SetPlayerName must have activated the label itself.
    EXPECT_TRUE(player.gameObject().activeInHierarchy());
    ASSERT_NE(player.Name(), nullptr);
    EXPECT_EQ(player.Name()->text, "Dave");
    EXPECT_EQ(player.Flag()->sprite, Sprite(&sceneFlag));

    // The pointer outlives this test, so it is cleared before the fixture's engine goes and takes
    // the manager with it.
    PlayerRecord::Instance = nullptr;
    std::filesystem::remove_all(dir);
}

TEST(NameLabelSettings, ShippedFileLoadsAndBadValuesKeepTheirDefaults) {
    const int linesBefore = Log::LineCount();
    const NameLabelSettings shipped = LoadNameLabelSettings(NameLabelAssetPath());
    EXPECT_EQ(Log::LineCount(), linesBefore);
    EXPECT_GT(shipped.fontSize, 0.0f);

    const auto dir = std::filesystem::temp_directory_path() / ("gf_name_label_test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A null text means no file is written at all. In the colour case flagWidth is readable, yet
    // the default is still expected for it.
    const std::pair<const char*, const char*> cases[] = {
        {"missing", nullptr},
        {"damaged", "{\"fontSize\": "},
        {"bad colour", "{\"flagWidth\": 0.6, \"textColor\": \"white\"}"},
        {"bad size", "{\"flagWidth\": -1}"},
        {"bad offset", "{\"flagOffset\": [1]}"},
    };
    for (const auto& [name, text] : cases) {
        const auto path = (dir / (std::string(name) + ".json")).string();
        std::filesystem::remove(path);
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the loader opens it.
        if (text) std::ofstream(path) << text;
        const int before = Log::LineCount();
        const NameLabelSettings s = LoadNameLabelSettings(path);
        EXPECT_GT(Log::LineCount(), before) << name;
        EXPECT_EQ(s.fontSize, NameLabelSettings{}.fontSize) << name;
        EXPECT_EQ(s.flagWidth, NameLabelSettings{}.flagWidth) << name;
        EXPECT_EQ(s.flagOffset, NameLabelSettings{}.flagOffset) << name;
        // A colour that cannot be read shows as magenta, not as a quiet default.
        EXPECT_EQ(s.textColor, std::string(name) == "bad colour" ? content::BadColor() : NameLabelSettings{}.textColor) << name;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace gf
