// Music kept packed: every sample comes back exactly, whatever the signal, and a packed loop played by
// the mixer (across its blocks, its end and live pitch changes) gives the very samples its plain form does.
#include "platform/audio/mixer.h"
#include "platform/audio/packed_pcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace gf {
namespace {

// Interleaved stereo of `frames` frames, each channel given by `sample(frame, channel)`.
std::vector<int16_t> Stereo(uint32_t frames, const std::function<int(uint32_t, int)>& sample) {
    std::vector<int16_t> out(2 * static_cast<size_t>(frames));
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) out[2 * i + static_cast<uint32_t>(c)] = static_cast<int16_t>(std::clamp(sample(i, c), -32768, 32767));
    return out;
}

uint32_t Noise(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

std::vector<int16_t> Unpacked(const PackedPcm& p) {
    std::vector<int16_t> out(2 * static_cast<size_t>(p.frames()));
    std::vector<int16_t> block(2 * PackedPcm::kBlockFrames);
    for (uint32_t b = 0; b < p.blocks(); ++b) {
        p.Unpack(b, block.data());
        const uint32_t first = b * PackedPcm::kBlockFrames, n = std::min(PackedPcm::kBlockFrames, p.frames() - first);
        std::copy_n(block.begin(), 2 * n, out.begin() + 2 * static_cast<std::ptrdiff_t>(first));
    }
    return out;
}

std::vector<int16_t> Music(uint32_t frames) {
    // Two tones a side, a decaying click every beat: smooth, as synthesised music is.
    return Stereo(frames, [](uint32_t i, int c) {
        const float t = static_cast<float>(i) / 48000.0f;
        const float beat = std::fmod(t, 0.25f);
        const float v = 0.3f * std::sin(6.2832f * (c ? 220.0f : 330.0f) * t) + 0.2f * std::sin(6.2832f * 554.0f * t) +
                        0.3f * std::exp(-beat * 60.0f) * std::sin(6.2832f * 90.0f * beat);
        return static_cast<int>(std::lround(v * 32767.0f));
    });
}

TEST(PackedPcm, EverySampleComesBackExactly) {
    const uint32_t odd = 2 * PackedPcm::kBlockFrames + 123;  // a short last block
    struct Case {
        const char* what;
        std::vector<int16_t> pcm;
    };
    uint32_t seed = 7;
    const Case cases[] = {
        {"silence", Stereo(odd, [](uint32_t, int) { return 0; })},
        {"one frame", Stereo(1, [](uint32_t, int c) { return c ? -32768 : 32767; })},
        // The largest steps there are: both extremes in turn, the channels opposite (side at its widest).
        {"extremes", Stereo(odd, [](uint32_t i, int c) { return ((i + static_cast<uint32_t>(c)) & 1u) ? 32767 : -32768; })},
        {"full-scale noise", Stereo(odd, [&seed](uint32_t, int) { return static_cast<int>(Noise(seed) & 0xFFFFu) - 32768; })},
        {"quiet with a full-scale click", Stereo(odd, [](uint32_t i, int c) { return i == 5000 ? (c ? -32768 : 32767) : static_cast<int>(i % 7) - 3; })},
        {"music", Music(odd)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackedPcm packed(c.pcm);
        ASSERT_EQ(packed.frames(), c.pcm.size() / 2);
        EXPECT_EQ(Unpacked(packed), c.pcm);
    }
    const std::vector<int16_t> music = Music(20 * PackedPcm::kBlockFrames);
    EXPECT_LT(PackedPcm(music).bytes(), music.size() * sizeof(int16_t) / 2) << "music packs to less than half";
}

// The mixer, once with the loop as plain 16-bit samples and once packed, the same commands to both.
TEST(PackedPcm, APackedLoopPlaysExactlyAsItsPlainSamples) {
    const std::vector<int16_t> pcm = Music(3 * PackedPcm::kBlockFrames + 517);  // it ends inside a block
    Mixer plain, packed;
    SoundData a, b;
    a.pcm16 = pcm;
    b.packed = PackedPcm(pcm);
    for (SoundData* d : {&a, &b}) {
        d->channels = 2;
        d->loop = true;
        d->bus = AudioBus::Music;
    }
    plain.Publish(0, &a);
    packed.Publish(0, &b);
    auto send = [&](MixerCommand c) {
        ASSERT_TRUE(plain.Post(c));
        ASSERT_TRUE(packed.Post(c));
    };
    MixerCommand play;
    play.voice = 1;
    play.sound = 0;
    play.gain = 0.8f;
    send(play);
    std::vector<float> x(2 * 1000), y(2 * 1000);
    // Three laps and more, in odd pieces; the pitch moves now and then, up to the fastest there is.
    const float pitches[] = {1.0f, 1.37f, 0.61f, 8.0f, 0.05f, 2.5f};
    for (int round = 0; round < 60; ++round) {
        if (round % 10 == 9) {
            MixerCommand set;
            set.type = MixerCommand::Type::Set;
            set.flags = MixerCommand::kSetPitch;
            set.voice = 1;
            set.pitch = pitches[static_cast<size_t>(round / 10) % std::size(pitches)];
            send(set);
        }
        const int n = 300 + 97 * (round % 7);
        plain.Render(x.data(), n);
        packed.Render(y.data(), n);
        for (int i = 0; i < 2 * n; ++i) ASSERT_EQ(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)]) << "round " << round << ", sample " << i;
    }
    EXPECT_EQ(packed.voicesPlaying(), 1);
}

} // namespace
} // namespace gf
