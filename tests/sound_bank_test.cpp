// The synthesised sounds of assets/sounds.json: every sound the game plays is there and sounds, none
// is louder than the gear shift, loops and music repeat without a seam, and a damaged entry costs only
// itself.
#include "audio_analysis.h"

#include "content/sounds_content.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace gf {
namespace {

const SoundBank& Bank() {
    static const SoundBank bank = ReadSoundBank(SoundsAssetPath());
    return bank;
}

std::vector<float> Rendered(const std::string& name) {
    std::vector<float> s = RenderPatch(Bank().sounds.at(name).patch, test::kRate);
    Normalize(s);
    return s;
}

// The loudest 50 ms of a mono sound at its playing gain.
float Loudness(const std::string& name) {
    const std::vector<float> s = Rendered(name);
    const size_t win = test::kRate / 20;
    double best = 0.0;
    for (size_t at = 0; at < s.size(); at += win / 10) {
        double e = 0.0;
        const size_t end = std::min(s.size(), at + win);
        for (size_t i = at; i < end; ++i) e += static_cast<double>(s[i]) * s[i];
        best = std::max(best, std::sqrt(e / static_cast<double>(win)));
    }
    return test::Db(best * Bank().sounds.at(name).gain);
}

TEST(SoundBank, EverySoundTheGamePlaysIsThereAndAudible) {
    const char* const played[] = {
        "engine", "shift_green", "shift_yellow", "shift_red", "perfect", "barrier", "catapult", "wind",
        "hit_mark", "hit_soccerGoal", "hit_wideGoal", "hit_hoop", "hit_hoopRack", "hit_poolBoard", "hit_golfHole",
        "goal", "pin", "skip", "splash", "wall", "win", "lose", "coin", "chest_open", "car_unlock", "wheel_tick",
        "wheel_reward", "tap"};
    for (const char* name : played) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Bank().sounds.count(name));
        const std::vector<float> s = Rendered(name);
        EXPECT_GT(s.size(), static_cast<size_t>(test::kRate / 50));
        EXPECT_LE(s.size(), static_cast<size_t>(test::kRate * 4));
        EXPECT_FLOAT_EQ(test::Peak(s), 1.0f);
    }
    for (const char* track : {"music_menu", "music_match"}) EXPECT_TRUE(Bank().music.count(track)) << track;
}

TEST(SoundBank, NothingIsLouderThanTheGreenShift) {
    const float shift = Loudness("shift_green");
    for (const auto& [name, entry] : Bank().sounds) {
        if (name.rfind("shift_", 0) == 0 || entry.patch.loop) continue;
        EXPECT_LE(Loudness(name), shift) << name;
    }
    // The engine runs under everything: it stays well below the effects.
    EXPECT_LT(Loudness("engine"), shift - 8.0f);
}

TEST(SoundBank, LoopsAndMusicRepeatWithoutASeam) {
    for (const auto& [name, entry] : Bank().sounds) {
        if (!entry.patch.loop) continue;
        SCOPED_TRACE(name);
        const std::vector<float> s = Rendered(name);
        float inside = 0.0f;
        for (size_t i = 1; i < s.size(); ++i) inside = std::max(inside, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), inside);
        EXPECT_EQ(s.size(), static_cast<size_t>(entry.patch.length * test::kRate));
    }
    for (const auto& [name, entry] : Bank().music) {
        SCOPED_TRACE(name);
        const std::vector<float> s = RenderMusic(entry.track, Bank().instruments, test::kRate);
        ASSERT_EQ(s.size(), 2 * static_cast<size_t>(MusicLength(entry.track) * test::kRate));
        EXPECT_GE(MusicLength(entry.track), 12.0f) << "long enough not to nag";
        float inside = 0.0f;
        for (size_t i = 2; i < s.size(); ++i) inside = std::max(inside, std::abs(s[i] - s[i - 2]));
        EXPECT_LE(std::abs(s[0] - s[s.size() - 2]), inside);
        EXPECT_LE(std::abs(s[1] - s[s.size() - 1]), inside);
    }
}

// Music is kept as 16-bit samples mixed a piece at a time (plain, or packed as the game keeps it): it
// must be the float mix, scaled to full scale and rounded, sample for sample. The fixture's loop is two seconds, not a whole number of
// pieces, and its notes ring on up to two loops past its end.
TEST(SoundBank, MusicIn16BitsIsTheWholeMixScaledAndRounded) {
    const nlohmann::json doc = nlohmann::json::parse(R"({
      "instruments": {
        "pad": {"layers": [{"wave": "triangle", "env": [0.01, 0.1, 0.6, 0, 2.5]}]},
        "pluck": {"layers": [{"wave": "saw", "env": [0.002, 0.2, 0, 0, 0.1]}]}
      },
      "music": {
        "song": {"bpm": 240, "chords": [[60, 64, 67], [62, 65, 69]], "parts": [
          {"instrument": "pad", "play": "chord", "pattern": "x.......x.......", "pan": -0.4},
          {"instrument": "pluck", "play": "arp", "pattern": "x.x.x.x.x.x.x.xX", "octave": 1, "pan": 0.6}
        ]}
      }})");
    const SoundBank bank = ParseSoundBank(doc, "test");
    ASSERT_EQ(bank.music.size(), 1u);
    const MusicTrack& track = bank.music.at("song").track;
    std::vector<float> whole = RenderMusic(track, bank.instruments, test::kRate);
    Normalize(whole);
    const std::vector<int16_t> kept = RenderMusic16(track, bank.instruments, test::kRate);
    ASSERT_EQ(kept.size(), whole.size());
    ASSERT_EQ(kept.size(), 2u * 2 * test::kRate);
    EXPECT_TRUE(kept == ToPcm16(whole));
    int16_t top = 0;
    for (int16_t s : kept) top = std::max<int16_t>(top, static_cast<int16_t>(std::abs(s)));
    EXPECT_EQ(top, 32767);

    // Packed as the game keeps it, a piece at a time: the very same samples.
    const PackedPcm packed = RenderMusicPacked(track, bank.instruments, test::kRate);
    ASSERT_EQ(packed.frames(), kept.size() / 2);
    std::vector<int16_t> unpacked, block(2 * PackedPcm::kBlockFrames);
    for (uint32_t b = 0; b < packed.blocks(); ++b) {
        packed.Unpack(b, block.data());
        const size_t frames = std::min<size_t>(PackedPcm::kBlockFrames, packed.frames() - b * PackedPcm::kBlockFrames);
        unpacked.insert(unpacked.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * frames));
    }
    EXPECT_TRUE(unpacked == kept);
}

TEST(SoundBank, TheSameDescriptionAlwaysGivesTheSameSamples) {
    EXPECT_EQ(Rendered("splash"), Rendered("splash"));  // noise included
}

TEST(SoundBank, ABadValueOrEntryCostsOnlyItselfWithOneLogLine) {
    const nlohmann::json doc = nlohmann::json::parse(R"({
      "sounds": {
        "good": {"layers": [{"wave": "sine", "freq": 440, "env": [0.01, 0.1, 0, 0, 0.05]}]},
        "noEnvelope": {"layers": [{"wave": "sine", "freq": 440}]},
        "badWave": {"layers": [{"wave": "kazoo", "env": [0.01, 0.1, 0, 0, 0.05]}]},
        "badEnvelope": {"layers": [{"wave": "sine", "env": [0.01, 0.1]}]}
      },
      "instruments": {"keys": {"layers": [{"wave": "triangle", "env": [0.01, 0.1, 0.5, 0, 0.1]}]}},
      "music": {
        "song": {"bpm": 100, "chords": [[60, 64, 67]], "parts": [{"instrument": "keys", "play": "chord", "pattern": "x"}]},
        "unknownInstrument": {"bpm": 100, "chords": [[60]], "parts": [{"instrument": "tuba", "pattern": "x"}]}
      }})");
    Log::SetQuiet(true);
    const int before = Log::LineCount();
    const SoundBank bank = ParseSoundBank(doc, "test");
    Log::SetQuiet(false);
    EXPECT_EQ(Log::LineCount() - before, 4);
    // A bad value costs only itself (a sine for the unknown wave, a plain envelope); an entry that
    // cannot be made at all is left out.
    EXPECT_EQ(bank.sounds.size(), 3u);
    EXPECT_TRUE(bank.sounds.count("good"));
    EXPECT_FALSE(bank.sounds.count("noEnvelope"));
    EXPECT_EQ(bank.sounds.at("badWave").patch.layers[0].wave, Wave::Sine);
    EXPECT_EQ(bank.music.size(), 1u);
    EXPECT_TRUE(bank.music.count("song"));
}

TEST(SoundBank, AMissingFileLeavesTheGameSilentNotBroken) {
    Log::SetQuiet(true);
    const SoundBank bank = ReadSoundBank("/nonexistent/sounds.json");
    Log::SetQuiet(false);
    EXPECT_TRUE(bank.sounds.empty());
    EXPECT_NE(Log::LastLine().find("cannot be opened"), std::string::npos);
}

} // namespace
} // namespace gf
