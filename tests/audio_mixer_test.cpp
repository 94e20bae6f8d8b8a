// The mixer driven directly: fades without clicks, the limiter under 24 full voices, the command queue
// when it is full or shared between two threads, voice limits, live loops, the switches and pausing.
#include "audio_analysis.h"

#include "platform/audio/limiter.h"
#include "platform/audio/mixer.h"
#include "platform/audio/pcm16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <thread>

namespace gf {
namespace {

using test::Db;
using test::Peak;
using test::Rms;

constexpr float kTwoPi = 6.2831853f;

// Posting and rendering both happen on the test's own thread, so which commands precede which
// block is fixed by the order of the calls. A test adds its sounds, posts with Play or Send, then
// calls Render to let the mixer act on them and to get the samples it measures.
struct MixerRig : ::testing::Test {
    Mixer mixer;
    // Publish is handed the address of an element, so elements must stay where they are. A deque
    // keeps them in place as emplace_back adds more; a vector would move them when it grows.
    std::deque<SoundData> sounds;
    // Incremented before use, so the first voice is 1 and 0 is left for commands that name no
    // voice, such as Gain and Pause.
    uint32_t nextVoice = 0;

    // The id is the sound's index in the deque. Anything else that appends to the deque must
    // number its sounds the same way, as add16 does further down.
    int Add(std::vector<float> samples, bool loop = false, AudioBus bus = AudioBus::Effects, int maxVoices = 32,
            bool ducks = false) {
        SoundData& d = sounds.emplace_back();
        d.samples = std::move(samples);
        d.loop = loop;
        d.bus = bus;
        d.maxVoices = maxVoices;
        d.ducksMusic = ducks;
        const int id = static_cast<int>(sounds.size()) - 1;
        mixer.Publish(id, &d);
        return id;
    }
    static std::vector<float> Constant(float value, float seconds) {
        return std::vector<float>(static_cast<size_t>(seconds * test::kRate), value);
    }
    static std::vector<float> Sine(float hz, float seconds, float level = 1.0f) {
        std::vector<float> s(static_cast<size_t>(seconds * test::kRate));
        for (size_t i = 0; i < s.size(); ++i) s[i] = level * std::sin(kTwoPi * hz * static_cast<float>(i) / test::kRate);
        return s;
    }
    // The returned voice number is what a later Stop or Set must carry to reach this voice. The
    // queue must have room, or the check on Post fails the test.
    uint32_t Play(int sound, float gain = 1.0f, float pitch = 1.0f, float pan = 0.0f) {
        MixerCommand c;
        c.type = MixerCommand::Type::Play;
        c.voice = ++nextVoice;
        c.sound = sound;
        c.gain = gain;
        c.pitch = pitch;
        c.pan = pan;
        EXPECT_TRUE(mixer.Post(c));
        return c.voice;
    }
    // The meaning of flags depends on the type: for Set it is a mask of the fields to change, for
    // Gain it says which MixerGain is meant, and for Pause 1 holds and 0 resumes.
    void Send(MixerCommand::Type type, uint32_t voice = 0, float gain = 1.0f, float pitch = 1.0f, uint8_t flags = 0,
              float fade = 0.0f) {
        MixerCommand c;
        c.type = type;
        c.voice = voice;
        c.gain = gain;
        c.pitch = pitch;
        c.flags = flags;
        c.fade = fade;
        EXPECT_TRUE(mixer.Post(c));
    }
    // The result is interleaved stereo, two floats a frame. 0.05 s is 2400 frames at 48000 a
    // second, rendered as five blocks of 437 and a last one of 215.
    std::vector<float> Render(float seconds) {
        std::vector<float> out(2 * static_cast<size_t>(seconds * test::kRate));
        // Odd sizes, as devices ask: commands must still land between blocks.
        for (size_t at = 0; at < out.size() / 2;) {
            const int n = static_cast<int>(std::min<size_t>(437, out.size() / 2 - at));
            mixer.Render(out.data() + 2 * at, n);
            at += static_cast<size_t>(n);
        }
        return out;
    }
    static float LargestStep(const std::vector<float>& s) {
        float step = 0.0f;
        // Left and right alternate, so the previous sample of the same channel is two back.
        // Comparing direct neighbours would measure the difference between the channels instead.
        for (size_t i = 2; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 2]));
        return step;
    }
};

// A constant buffer is the harshest case: without a fade, its start, its stop and its end are each one
// full-height step.
TEST_F(MixerRig, StartsStopsAndEndsRampInsteadOfStepping) {
    const int dc = Add(Constant(0.8f, 0.2f));
    // The ramp's largest move is about 0.0033 a frame, so the bound leaves threefold room and
    // still catches a jump straight to or from the constant.
    const float kBound = 0.01f;  // a 5 ms ramp of 0.8 moves at most 0.8 / 240 per frame

    struct Case {
        const char* what;
        bool stopEarly;
    };
    for (const Case c : {Case{"start and natural end", false}, Case{"start and stop", true}}) {
        SCOPED_TRACE(c.what);
        const uint32_t v = Play(dc);
        // Only a quarter of the 0.2 s sound has played here, so a Stop sent now lands in the
        // middle of it. The 0.3 s rendered next outlasts the sound in either case.
        std::vector<float> out = Render(0.05f);
        if (c.stopEarly) Send(MixerCommand::Type::Stop, v);
        const std::vector<float> rest = Render(0.3f);
        // Joined into one buffer so that a step on the seam between the two renders is measured
        // too.
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_GT(Peak(out), 0.5f) << "the sound played";
        EXPECT_LT(LargestStep(out), kBound);
        EXPECT_EQ(out[out.size() - 1], 0.0f) << "and ended in silence";
    }
}

TEST_F(MixerRig, TwentyFourVoicesAtFullGainNeverReachFullScale) {
    const int dc = Add(Constant(1.0f, 0.5f));
    const int tone = Add(Sine(220.0f, 0.5f));
    // Every third voice goes hard left, the other sixteen hard right. The right side thus gets
    // eight constants and eight tones that start together and add up in phase, far more than full
    // scale before limiting.
    for (int i = 0; i < Mixer::kLiveVoices; ++i) Play(i % 2 ? dc : tone, 1.0f, 1.0f, i % 3 == 0 ? -1.0f : 1.0f);
    // Shorter than the 0.5 s sounds, so no voice has ended by itself when they are counted.
    const std::vector<float> out = Render(0.4f);
    EXPECT_EQ(mixer.voicesPlaying(), Mixer::kLiveVoices);
    EXPECT_LT(Peak(out), 1.0f);
    EXPECT_GT(Peak(out), 0.8f) << "limited, not silenced";
}

// A tone that jumps from quiet to four times too loud: held under the ceiling, its gain brought down
// over the look-ahead rather than in one sample at the first peak (which would crackle).
TEST(Limiter, HoldsASuddenlyLoudToneUnderTheCeilingWithAGradualGain) {
    Limiter limiter(0.89f, 0.08f, test::kRate);
    std::vector<float> in, out;
    for (int i = 0; i < test::kRate / 2; ++i) {
        // The second half is twelve times louder. Bringing 3.6 down to 0.89 needs a gain of about
        // 0.25.
        const float level = i < test::kRate / 4 ? 0.3f : 3.6f;
        float l = level * std::sin(kTwoPi * 220.0f * static_cast<float>(i) / test::kRate), r = l;
        // Recorded before Process, which takes both samples by reference and replaces them with
        // its output.
        in.push_back(l);
        limiter.Process(l, r);
        out.push_back(l);
    }
    // The output lags the input by this many samples, so out[i] belongs to in[i - delay]. Starting
    // the loop at delay also keeps that unsigned index from wrapping below zero.
    const size_t delay = Limiter::kLookAhead - 1;
    float peak = 0.0f, largestGainStep = 0.0f, lastGain = -1.0f;
    for (size_t i = delay; i < out.size(); ++i) {
        peak = std::max(peak, std::abs(out[i]));
        const float x = in[i - delay];
        // Near a zero crossing the quotient of two tiny numbers says little about the gain.
        // Resetting lastGain to -1 also keeps the gains on the two sides of the gap from being
        // compared as if they were neighbours.
        if (std::abs(x) < 0.2f) {
            lastGain = -1.0f;
            continue;
        }
        const float gain = out[i] / x;
        if (lastGain >= 0.0f) largestGainStep = std::max(largestGainStep, std::abs(gain - lastGain));
        lastGain = gain;
    }
    EXPECT_LE(peak, 0.89f + 1e-4f);
    EXPECT_GT(peak, 0.85f) << "limited, not silenced";
    EXPECT_LT(largestGainStep, 0.02f) << "from 1 to a quarter takes the whole look-ahead";
}

TEST_F(MixerRig, AFullQueueDropsTheNewestCommandsAndCountsThem) {
    const int tone = Add(Sine(440.0f, 1.0f));
    const size_t extra = 50;
    size_t accepted = 0;
    // Nothing renders during this loop, so the queue is not drained: it takes exactly kQueueSize
    // commands and refuses the last 50.
    for (size_t i = 0; i < Mixer::kQueueSize + extra; ++i) {
        MixerCommand c;
        c.type = MixerCommand::Type::Set;  // nobody to set: harmless
        c.voice = 999999;
        accepted += mixer.Post(c) ? 1 : 0;
    }
    EXPECT_EQ(accepted, Mixer::kQueueSize);
    EXPECT_EQ(mixer.droppedCommands(), extra);
    // Once the audio side has caught up, commands are taken again.
    Render(0.01f);
    Play(tone);
    Render(0.02f);
    EXPECT_EQ(mixer.voicesPlaying(), 1);
    // The count is a running total: catching up does not reset it, and the accepted Play does not
    // add to it.
    EXPECT_EQ(mixer.droppedCommands(), extra);
}

TEST(SpscQueue, TwoThreadsPassEveryAcceptedItemInOrder) {
    // Far smaller than the number of items, so the producer can run into a full queue. The items
    // are their own sequence numbers, which makes loss, reordering and repeats visible afterwards.
    SpscQueue<uint32_t, 64> queue;
    constexpr uint32_t kItems = 200000;
    std::vector<uint32_t> received;
    received.reserve(kItems);
    std::atomic<bool> done{false};
    std::thread consumer([&] {
        uint32_t v = 0;
        // The order of the two tests matters. Once done reads true, the acquire makes every
        // earlier push visible, so an empty queue is then really finished. Asking for the size
        // first could miss items pushed between the two tests.
        while (!done.load(std::memory_order_acquire) || queue.SizeApprox() > 0)
            while (queue.TryPop(v)) received.push_back(v);
    });
    uint32_t dropped = 0;
    for (uint32_t i = 0; i < kItems; ++i)
        if (!queue.TryPush(i)) ++dropped;  // never waits for the consumer
    done.store(true, std::memory_order_release);
    // Until the join only the consumer touches received; after it this thread may read the vector
    // without a lock.
    consumer.join();
    EXPECT_EQ(received.size() + dropped, kItems);
    // Sorted order still allows equal neighbours, and in a sorted list a repeat can only be a
    // neighbour, so the next check completes this one.
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
    EXPECT_TRUE(std::adjacent_find(received.begin(), received.end()) == received.end()) << "nothing twice";
}

TEST_F(MixerRig, RepeatsOfASoundAndAllVoicesStayWithinTheirLimits) {
    const int pin = Add(Sine(700.0f, 1.0f, 0.1f), false, AudioBus::Effects, 4);
    const int other = Add(Sine(300.0f, 1.0f, 0.1f));
    for (int i = 0; i < 10; ++i) Play(pin);
    Render(0.02f);  // the oldest fade out within 5 ms
    EXPECT_EQ(mixer.voicesPlaying(), 4);
    // Four voices and thirty more exceed the mixer's 24, while thirty stay below this sound's own
    // limit of 32. It is therefore the overall limit that is tested here.
    for (int i = 0; i < 30; ++i) Play(other);
    Render(0.02f);
    EXPECT_EQ(mixer.voicesPlaying(), Mixer::kLiveVoices);
}

TEST_F(MixerRig, ALoopFollowsItsLiveGainAndPitch) {
    const int loop = Add(Sine(1000.0f, 0.1f), true);  // 100 whole cycles: a seamless loop
    const uint32_t v = Play(loop, 1.0f);
    auto crossings = [](const std::vector<float>& s) {
        int n = 0;
        // Counts sign changes on the left channel, two for each cycle: about 1000 in half a second
        // at 1000 Hz, and about 2000 at double pitch.
        for (size_t i = 2; i < s.size(); i += 2) n += (s[i - 2] < 0.0f) != (s[i] < 0.0f);
        return n;
    };
    // Thrown away, like the short render after the Set, so that fades and gain changes stay out of
    // the measured halves.
    Render(0.02f);
    const std::vector<float> before = Render(0.5f);
    Send(MixerCommand::Type::Set, v, 0.5f, 2.0f, MixerCommand::kSetGain | MixerCommand::kSetPitch);
    Render(0.02f);
    const std::vector<float> after = Render(0.5f);
    EXPECT_NEAR(Rms(after, 0, after.size() / 2) / Rms(before, 0, before.size() / 2), 0.5, 0.02);
    EXPECT_NEAR(static_cast<double>(crossings(after)) / crossings(before), 2.0, 0.02);
    EXPECT_EQ(mixer.voicesPlaying(), 1) << "a loop plays on until stopped";
}

TEST_F(MixerRig, SwitchesSilenceTheirBusAtOnceAndJinglesDuckTheMusic) {
    // Long enough to outlast the 2.6 s this test renders, so the effect falls silent through its
    // switch and not by ending.
    const int effect = Add(Sine(500.0f, 3.0f, 0.5f));
    const int music = Add(Sine(200.0f, 0.5f, 0.5f), true, AudioBus::Music);
    // The jingle is half a second of pure zeros: it adds nothing to the mix, and any change in
    // level while it plays comes from ducking the music.
    const int jingle = Add(std::vector<float>(test::kRate / 2, 0.0f), false, AudioBus::Effects, 1, true);
    Play(effect);
    Play(music);
    const float both = Db(Rms(Render(0.2f), 4800, 9600));

    Send(MixerCommand::Type::Gain, 0, 0.0f, 1.0f, static_cast<uint8_t>(MixerGain::Effects));
    const std::vector<float> musicOnly = Render(0.2f);
    Send(MixerCommand::Type::Gain, 0, 0.0f, 1.0f, static_cast<uint8_t>(MixerGain::Music));
    const std::vector<float> none = Render(0.2f);
    EXPECT_LT(Db(Rms(musicOnly, 960, 9600)), both - 1.0f);
    EXPECT_LT(Db(Peak(none, 480)), -60.0f) << "silent 10 ms after both switches went off";

    Send(MixerCommand::Type::Gain, 0, 1.0f, 1.0f, static_cast<uint8_t>(MixerGain::Music));
    const float full = Db(Rms(Render(0.2f), 4800, 9600));
    Play(jingle);
    // Measured from 0.2 to 0.3 s into the jingle, once the ducking has settled. The jingle ends
    // 0.2 s into the next render, whose last half second shows the music back at its level.
    const float ducked = Db(Rms(Render(0.3f), 9600, 14400));
    const float back = Db(Rms(Render(1.5f), 48000, 72000));
    EXPECT_NEAR(ducked, full + Db(Mixer::kDuckLevel), 0.5f);
    EXPECT_NEAR(back, full, 0.2f);
}

TEST_F(MixerRig, PausingFadesOutAndHoldsEveryVoiceWhereItWas) {
    const int tone = Add(Sine(440.0f, 0.3f, 0.5f));
    Play(tone);
    Render(0.1f);
    Send(MixerCommand::Type::Pause, 0, 1.0f, 1.0f, 1);
    // Only about 0.2 s of the tone is left, so a voice that kept advancing would have ended within
    // this second.
    const std::vector<float> pausing = Render(1.0f);
    EXPECT_LT(LargestStep(pausing), 0.03f);  // the tone's own slope is 0.02
    EXPECT_EQ(Peak(pausing, 480), 0.0f);
    EXPECT_EQ(mixer.voicesPlaying(), 1) << "held, not ended";
    Send(MixerCommand::Type::Pause, 0, 1.0f, 1.0f, 0);
    const std::vector<float> resumed = Render(0.3f);
    EXPECT_GT(Peak(resumed), 0.3f);
    EXPECT_EQ(mixer.voicesPlaying(), 0) << "the rest of the sound played after the pause, then it ended";
}

// Sounds are kept as 16-bit samples: played off the sample grid, each one, mono and stereo, must sound
// as its float form does, on the right channels, and end on the same frame. The float form is heard on
// the left, the 16-bit one on the right (a stereo one with its channels swapped, so that a mix-up shows).
TEST_F(MixerRig, A16BitSoundPlaysAsItsFloatFormDoes) {
    const std::vector<float> tone = Sine(440.0f, 0.1f, 0.6f), other = Sine(1300.0f, 0.1f, 0.3f);
    std::vector<float> stereo, swapped;
    for (size_t i = 0; i < tone.size(); ++i) {
        stereo.insert(stereo.end(), {tone[i], other[i]});
        swapped.insert(swapped.end(), {other[i], tone[i]});
    }
    // Fills pcm16 and leaves the float samples empty, which Add cannot do.
    auto add16 = [this](const std::vector<float>& samples, int channels) {
        SoundData& d = sounds.emplace_back();
        d.pcm16 = ToPcm16(samples);
        d.channels = channels;
        const int id = static_cast<int>(sounds.size()) - 1;
        mixer.Publish(id, &d);
        return id;
    };
    struct Case {
        const char* what;
        int asFloat, as16;
    };
    const int mono = Add(tone);
    const int mono16 = add16(tone, 1);
    const int wide = Add(stereo);
    // Must come before the next add16, which would make another sound the last one in the deque.
    sounds.back().channels = 2;
    const int wide16 = add16(swapped, 2);
    for (const Case c : {Case{"mono", mono, mono16}, Case{"stereo", wide, wide16}}) {
        SCOPED_TRACE(c.what);
        // A pitch of 0.77 makes the read position fall between samples, so interpolation is
        // compared as well.
        Play(c.asFloat, 1.0f, 0.77f, -1.0f);
        Play(c.as16, 1.0f, 0.77f, 1.0f);
        const std::vector<float> out = Render(0.2f);
        float apart = 0.0f;
        size_t lastLeft = 0, lastRight = 0;
        // Both last positions are stored as the index of the frame's left sample, so they compare
        // directly, and the tolerance of 2 is one frame.
        for (size_t i = 0; i + 1 < out.size(); i += 2) {
            apart = std::max(apart, std::abs(out[i] - out[i + 1]));
            if (out[i] != 0.0f) lastLeft = i;
            if (out[i + 1] != 0.0f) lastRight = i;
        }
        EXPECT_GT(Peak(out), 0.5f);
        EXPECT_LT(apart, 2e-4f) << "as close as 16-bit rounding allows";
        EXPECT_NEAR(static_cast<double>(lastLeft), static_cast<double>(lastRight), 2.0) << "ending together";
        // 0.1 s at pitch 0.77 lasts about 6234 frames, or index 12467 in the interleaved buffer;
        // 95 percent of that is about 11844.
        EXPECT_GT(lastLeft, static_cast<size_t>(2 * 0.1f / 0.77f * test::kRate * 0.95f)) << "played to its end";
        EXPECT_EQ(mixer.voicesPlaying(), 0);
    }
}

} // namespace
} // namespace gf
