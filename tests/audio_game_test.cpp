// The game's sound as a player hears it: each shift judgement within 30 ms of the tap and told apart
// by its spectrum, the menu's switches stored and heard at once, the WAV of a headless match with its
// loud moments at the shifts, the throw and the end, silence when switched off, and a window that
// plays on without a sound device.
#include "audio_analysis.h"
#include "driving_track.h"
#include "game_binary.h"

#include "content/game_scene.h"
#include "content/player_content.h"
#include "content/sounds_content.h"
#include "driving/player_controller.h"
#include "game/game_manager.h"
#include "game/ui.h"
#include "opponents/enemy_target.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/canvas.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <unistd.h>

namespace gf {
namespace {

namespace fs = std::filesystem;
using test::Db;
using test::kRate;

// The process id keeps test programs running side by side apart. Loops ask for the same name
// again, so whatever is left under it is removed first and the caller gets an empty folder.
fs::path TempDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("gf-audio-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The player's car on a long track with the real gauge, its sounds captured; the engine is made
// silent, so that only the shifts are heard.
struct ShiftSounds : ::testing::Test {
    // The data folder is switched before the scene is built, so what the game stores goes to the
    // temporary folder and not to the player's own. The previous path is kept for the destructor
    // to put back.
    ShiftSounds() {
        folder = TempDir("shift");
        previousFolder = DataFolder::Path();
        DataFolder::Set(folder.string());
        Audio& audio = engine.System<Audio>();
        audio.PullInto(std::make_unique<test::CaptureSink>(mix));
        SoundBank bank = ReadSoundBank(SoundsAssetPath());
        // Without tracks in the bank, no music can hide a shift or be taken for one when the onset
        // is searched.
        bank.music.clear();
        LoadSounds(audio, bank);
        SoundSettings loop;
        loop.loop = true;
        // 4800 zeros are 0.1 s of silence, looped. This definition has to follow LoadSounds, so
        // that it is the one in force if the bank brings its own engine sound.
        audio.Define("engine", std::vector<float>(4800, 0.0f), 1, loop);
        BuildCameraRig(engine);
        test::AddGround(engine);
        test::AddStop(engine, 400.0f);
        GameObject& target = engine.scene().CreateObject("Target");
        target.transform().SetPosition({0.0f, 1.0f, 450.0f});
        target.AddComponent<EnemyTarget>().angle = 30.0f;
        player = &BuildPlayerController(engine);
        gm = &engine.scene().CreateObject("GameManager").AddComponent<GameManager>();
        gm->playerController = player;
        // The training flags are cleared after one frame has run, so a value set during that frame
        // cannot switch training back on.
        Frames(1);
        gm->firstTraining = gm->secondTraining = false;
    }
    ~ShiftSounds() override {
        // MatchPlaying is static, so it would otherwise stay true for the tests that run after
        // this one.
        GameManager::MatchPlaying = false;
        DataFolder::Set(previousFolder);
        fs::remove_all(folder);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
    }
    CarController* car() const { return player->carController.get(); }

    fs::path folder;
    std::string previousFolder;
    // Declared before the engine and so destroyed after it: the capture sink handed to the engine
    // holds a reference to this vector.
    std::vector<float> mix;
    Engine engine{EngineConfig{.seed = 8}};
    PlayerController* player = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(ShiftSounds, EachJudgementSoundsWithin30msOfTheTapAndHasItsOwnSpectrum) {
    GameManager::MatchPlaying = true;
    player->Start_(false);
    while (!car()->IsStart()) Frames(1);
    Frames(30);
    Speedometer& gauge = *car()->Speedometer();
    struct Case {
        SpeedometerZone zone;
        const char* name;
        int band;  // where most of its energy lies: 0 below 300 Hz, 1 up to 1500 Hz, 2 above
    };
    for (const Case c : {Case{SpeedometerZone::Yellow, "yellow thud", 0}, Case{SpeedometerZone::Red, "red buzz", 1},
                         Case{SpeedometerZone::Green, "green chime", 2}}) {
        SCOPED_TRACE(c.name);
        // Read again for each case, because the shift before may have changed the zones along with
        // the gear.
        const float red = gauge.redLine->fillAmount, green = gauge.greenLine->fillAmount;
        const float r = c.zone == SpeedometerZone::Yellow ? 0.95f : c.zone == SpeedometerZone::Red ? red - 0.04f : 0.5f * (red + green);
        // The angle runs against the share: a share of 0 is 90 degrees and 1 is 0 degrees, so
        // yellow's 0.95 puts the needle at 4.5. Red is aimed 0.04 below the red line's end, green
        // halfway between the ends of the two lines.
        gauge.SetAngle(90.0f * (1.0f - r));
        const int perfectBefore = gauge.CountPerfect(), gearBefore = car()->Gear();
        // Samples are interleaved stereo, so half their number is the frame index. It is taken
        // before the press, so the delay measured includes the engine frame that handles the tap:
        // 800 audio frames, or 16.7 ms of the 30 allowed.
        const size_t tap = mix.size() / 2;
        engine.pointer().Press({270.0f, 700.0f});
        Frames(1);
        engine.pointer().Release({270.0f, 700.0f});
        // Together with the press frame this records 25 engine frames, or 20000 audio frames. An
        // onset within 30 ms, 1440 audio frames, still leaves the 8192 that BandShares reads.
        Frames(24);
        ASSERT_EQ(car()->Gear(), gearBefore + 1) << "the tap shifted";
        EXPECT_EQ(gauge.CountPerfect() - perfectBefore, c.zone == SpeedometerZone::Green ? 1 : 0);

        const size_t onset = test::Onset(mix, tap, -40.0f);
        ASSERT_NE(onset, SIZE_MAX) << "no sound after the tap";
        EXPECT_LE(static_cast<double>(onset - tap) / kRate, 0.030);
        // Measured from the onset, not the tap, so the silence before the sound takes up none of
        // the window.
        const auto bands = test::BandShares(mix, onset);
        // More than 0.6 of the energy in one band means it outweighs the other two together.
        EXPECT_GT(bands[static_cast<size_t>(c.band)], 0.6) << bands[0] << " " << bands[1] << " " << bands[2];
        Frames(6);  // past the tap lock
    }
}

// The whole game scene with its screens, the mix captured; taps land on the menu's switches.
struct MenuSwitches : ::testing::Test {
    void SetUp() override {
        folder = TempDir("switches");
        previousFolder = DataFolder::Path();
        DataFolder::Set(folder.string());
        Log::SetQuiet(true);
    }
    // The engine goes first, while the data folder still points at the temporary one, so anything
    // written on its way out lands there. Only then is the path put back and the folder removed.
    void TearDown() override {
        engine.reset();
        Log::SetQuiet(false);
        DataFolder::Set(previousFolder);
        fs::remove_all(folder);
    }
    // Stands for launching the game: the old engine is destroyed before a new one is built, while
    // the data folder stays, so a second call finds the preferences the first session stored.
    // Pointers into the old scene are invalid afterwards, which is why ui is looked up again.
    void Start() {
        mix.clear();
        engine.reset();
        engine.emplace(EngineConfig{.seed = 4});
        Audio& audio = engine->System<Audio>();
        audio.PullInto(std::make_unique<test::CaptureSink>(mix));
        BuildGameScene(*engine);
        Run(0.5);
        engine->scene().ForEachObject([&](GameObject& o) {
            if (o.name == "GameManager") ui = o.GetComponent<UI>();
        });
        ASSERT_NE(ui, nullptr);
    }
    void Run(double seconds) {
        // The frame count is cut to a whole number: 0.5 s gives 15 frames and 0.3 s gives 9.
        for (int i = 0; i < static_cast<int>(seconds * 30.0); ++i) engine->Frame(1.0 / 30.0);
    }
    // Returns null when no object has the name, and the last one visited when several do. The walk
    // has to reach inactive objects too, since SoundOff is looked up while it is switched off.
    GameObject* Find(const std::string& name) {
        GameObject* found = nullptr;
        engine->scene().ForEachObject([&](GameObject& o) { if (o.name == name) found = &o; });
        return found;
    }
    void Tap(const std::string& name) {
        GameObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        auto* rt = o->GetComponent<RectTransform>();
        // The middle of the rectangle: a minimum of (-50, -20) with size (100, 40) gives (0, 0).
        // The third component of 1 lets the matrix apply its translation; the result is then
        // turned from canvas units into screen pixels for the pointer.
        const glm::vec3 c = rt->LocalToCanvas() * glm::vec3(rt->rectMin() + rt->rectSize() * 0.5f, 1.0f);
        const glm::vec2 px = rt->canvas()->CanvasToScreen({c.x, c.y});
        engine->pointer().Press(px);
        // Press and release each get a frame of their own, so the UI sees the pointer go down and
        // then up.
        engine->Frame(1.0 / 30.0);
        engine->pointer().Release(px);
        engine->Frame(1.0 / 30.0);
    }
    // The level of the mix over the next `seconds`, with a shift sounding at their start.
    float LevelWithAShift(double seconds) {
        // Marks the end of what is already recorded, so louder sounds from earlier in the session
        // do not count.
        const size_t from = mix.size() / 2;
        engine->System<Audio>().PlaySound("shift_green");
        Run(seconds);
        return Db(test::Peak(mix, from));
    }
    // The default of -1 tells a key that was never stored from a switch stored as 0.
    int Stored(const char* key) { return engine->System<PreferenceStore>().prefs().GetInt(key, -1); }

    fs::path folder;
    std::string previousFolder;
    std::vector<float> mix;
    // Optional, so that Start can end one session and begin another within a single test.
    std::optional<Engine> engine;
    UI* ui = nullptr;
};

TEST_F(MenuSwitches, TapsSwitchSoundAndMusicAtOnceAndTheChoiceIsKept) {
    Start();
    EXPECT_GT(LevelWithAShift(0.3), -20.0f) << "sound and music on at first";
    EXPECT_FALSE(Find("SoundOff")->activeSelf());

    // Both switches are needed for silence, since the level is taken from the whole mix and the
    // music alone could keep it up.
    Tap("SoundToggle");
    Tap("MusicToggle");
    EXPECT_EQ(Stored(UI::kSoundKey), 0);
    EXPECT_EQ(Stored(UI::kMusicKey), 0);
    EXPECT_TRUE(Find("SoundOff")->activeSelf());
    EXPECT_TRUE(Find("MusicOff")->activeSelf());
    // -60 dB is a peak of 0.001 of full scale; the -20 dB expected with sound on is a peak of 0.1.
    EXPECT_LT(LevelWithAShift(0.3), -60.0f);

    // A new session starts as the player left it.
    Start();
    EXPECT_TRUE(Find("SoundOff")->activeSelf());
    EXPECT_LT(LevelWithAShift(0.3), -60.0f);
    Tap("SoundToggle");
    EXPECT_EQ(Stored(UI::kSoundKey), 1);
    EXPECT_FALSE(Find("SoundOff")->activeSelf());
    // Music is still off in this session, so the level comes from the sound effects alone, which
    // shows that the two switches work separately.
    EXPECT_GT(LevelWithAShift(0.3), -20.0f);
}

// The loudest 10 ms within [t - 5 ms, t + 35 ms], against the level just before, in dB.
float Rise(const std::vector<float>& mix, double t) {
    // Turns seconds into a frame index, so 1.5 s becomes 72000. Negative times are clamped to 0
    // before the cast, as they would not fit an unsigned index.
    const auto at = [](double s) { return static_cast<size_t>(std::max(0.0, s) * kRate); };
    double loudest = 0.0;
    // Windows of 480 frames move on by 48, so a short burst is caught wherever it falls.
    for (size_t f = at(t - 0.005); f < at(t + 0.035); f += kRate / 1000)
        loudest = std::max(loudest, test::Rms(mix, f, f + kRate / 100));
    // The level before the event is taken from 250 to 30 ms ahead of it, which keeps its own start
    // out of the comparison. Total silence does not break the subtraction, because Db bottoms out
    // at -240.
    return Db(loudest) - Db(test::Rms(mix, at(t - 0.25), at(t - 0.03)));
}

// Sounds synthesised when needed: none before the first frame, one a frame after it with a waiting
// track first, a sound played before its turn made at once, each made once, and the track asked for
// at the start heard once it is made.
TEST(SoundsMadeLater, TheFirstFrameWaitsForNoneAndEverySoundIsMadeOnceWhenItIsNeeded) {
    Engine engine(EngineConfig{.seed = 1});
    Audio& audio = engine.System<Audio>();
    std::vector<float> mix;
    audio.PullInto(std::make_unique<test::CaptureSink>(mix));
    std::map<std::string, int> made;
    auto maker = [&made](std::string name, size_t samples) {
        // The count goes up on each call of the returned function, so a sound made twice would
        // show as 2 in the map.
        return [&made, name, samples] {
            ++made[name];
            return std::vector<float>(samples, 0.25f);
        };
    };
    SoundSettings music;
    music.loop = true;
    music.bus = AudioBus::Music;
    audio.DefineLater("click", maker("click", 4800), 1, {});
    audio.DefineLater("chime", maker("chime", 4800), 1, {});
    // 96000 samples in two channels are one second of stereo.
    audio.DefineLater("track", maker("track", 2 * 48000), 2, music);
    audio.PlayMusic("track");
    engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(made.empty()) << "the first frame waited for a sound";
    EXPECT_EQ(audio.soundsToMake(), 3u);

    audio.PlaySound("chime");
    // No frame runs between playing and this check, so the sound must have been made inside
    // PlaySound itself.
    EXPECT_EQ(made["chime"], 1) << "a sound played before its turn is made when it is played";
    engine.Frame(1.0 / 60.0);
    // The track was defined after the click, so being made first here comes from the music waiting
    // for it and not from the order of definition.
    EXPECT_EQ(made["track"], 1) << "the waiting track comes first";
    // Uses count because made["click"] would insert an entry of 0 if the click had not been made.
    EXPECT_EQ(made.count("click"), 0u);
    // Asking again for the track already playing must not add a second voice; the voice count
    // below checks that.
    audio.PlayMusic("track");
    for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60.0);
    EXPECT_EQ(audio.soundsToMake(), 0u);
    EXPECT_EQ(made, (std::map<std::string, int>{{"chime", 1}, {"click", 1}, {"track", 1}}));
    // The chime lasts 0.1 s and 11 frames, about 0.18 s, have passed since it was played, so its
    // voice has ended. The click was made but not played.
    EXPECT_EQ(audio.voicesPlaying(), 1) << "the track plays on alone, started once";
    EXPECT_GT(test::Peak(mix, mix.size() / 2 - 4800), 0.05) << "the track is not heard";
}

TEST(AudioOut, AHeadlessMatchIsLoudAtItsShiftsItsThrowAndItsEnd) {
    const fs::path dir = TempDir("match");
    const std::string wav = (dir / "match.wav").string();
    const BotRun run = RunBot((dir / "data").string(), "--matches 1 --seed 5 --audio-out " + wav);
    ASSERT_EQ(run.code, 0) << run.out;
    ASSERT_EQ(run.lines.size(), 1u) << run.out;
    const nlohmann::json& clock = run.lines[0].at("clock");
    int rate = 0;
    const std::vector<float> mix = test::ReadWav(wav, &rate);
    // The rate stays 0 when ReadWav rejects the file, so this also stops the test on a missing or
    // malformed WAV.
    ASSERT_EQ(rate, kRate);
    std::vector<std::pair<std::string, double>> events;
    for (const auto& t : clock.at("shifts")) events.emplace_back("shift", t.get<double>());
    ASSERT_EQ(events.size(), 3u);
    events.emplace_back("throw", clock.at("throw").get<double>());
    events.emplace_back("end", clock.at("end").get<double>());
    // The extra second leaves room for the windows Rise reads after the last event.
    ASSERT_GT(static_cast<double>(mix.size() / 2) / kRate, events.back().second + 1.0) << "the WAV covers the match";
    // 6 dB is about twice the amplitude of the moment before.
    for (const auto& [what, t] : events) EXPECT_GT(Rise(mix, t), 6.0f) << what << " at " << t << " s";
    EXPECT_LT(test::Peak(mix), 1.0f);
    fs::remove_all(dir);
}

TEST(AudioOut, SwitchedOffOrMutedTheWavIsSilent) {
    struct Case {
        const char* what;
        bool storedOff;
        const char* flags;
    };
    // Two separate ways to silence: switches stored by an earlier session, and a flag for this run
    // only.
    for (const Case c : {Case{"stored switches off", true, ""}, Case{"--mute", false, " --mute"}}) {
        SCOPED_TRACE(c.what);
        const fs::path dir = TempDir("silent");
        fs::create_directories(dir / "data");
        if (c.storedOff) {
            // The data folder must already exist here, as the file is written before the bot has
            // run.
            Preferences prefs((dir / "data" / "prefs.json").string());
            prefs.SetInt(UI::kSoundKey, 0);
            prefs.SetInt(UI::kMusicKey, 0);
        }
        const std::string wav = (dir / "quiet.wav").string();
        const BotRun run = RunBot((dir / "data").string(), "--matches 1 --seed 5 --seconds 12 --audio-out " + wav + c.flags);
        ASSERT_EQ(run.code, 0) << run.out;
        const std::vector<float> mix = test::ReadWav(wav);
        // Asks for at least 11 of the 12 seconds. An unreadable WAV comes back empty and its peak
        // of 0 would pass as silence, so the length is checked first.
        ASSERT_GE(mix.size(), static_cast<size_t>(2 * 11 * kRate));
        EXPECT_LT(Db(test::Peak(mix)), -60.0f);
        if (c.storedOff) {
            // The run must leave the stored choice alone; -1 would mean the key is gone.
            EXPECT_EQ(Preferences((dir / "data" / "prefs.json").string()).GetInt(UI::kSoundKey, -1), 0);
        }
        fs::remove_all(dir);
    }
}

TEST(AudioDevice, TheWindowPlaysOnWithADummyDeviceOrNoneAtAll) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    struct Case {
        const char* driver;
        const char* logged;
    };
    // ALSA refusing a device prints its own lines to stderr; none of them reach the terminal.
    for (const Case c : {Case{"dummy", "audio: dummy"}, Case{"nosuchdriver", "audio: no sound device"},
                         Case{"alsa AUDIODEV=gf_no_such_device", "audio: no sound device"}}) {
        SCOPED_TRACE(c.driver);
        const fs::path dir = TempDir("device");
        // The driver text is appended to the variable's assignment, which lets the third case
        // carry a second one, AUDIODEV, naming a device that does not exist.
        const GameRun r = RunGame("--screenshot " + (dir / "shot.png").string() + " --at 0.5 --width 270 --height 480 --data-dir " +
                                      (dir / "data").string(),
                                  true, std::string("SDL_AUDIODRIVER=") + c.driver);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find(c.logged), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
        // The picture is taken at 0.5 s, so its presence shows that the window kept running after
        // the sound device was opened or refused.
        EXPECT_TRUE(fs::exists(dir / "shot.png"));
        fs::remove_all(dir);
    }
}

} // namespace
} // namespace gf
