// Sounds made on a worker thread: nothing plays and nothing is reported missing while they are
// made, they are defined at the end of a frame once ready, and music asked for meanwhile starts then.
#include "audio_analysis.h"

#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <thread>

namespace gf {
namespace {

TEST(AudioBackground, SoundsArriveAtAFrameEndAndMusicAskedForMeanwhileStarts) {
    Engine engine;
    Audio& audio = engine.System<Audio>();
    std::vector<float> mix;
    audio.PullInto(std::make_unique<test::CaptureSink>(mix));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    audio.DefineInBackground([released] {
        released.wait();
        PreparedSound tune;
        tune.name = "tune";
        tune.channels = 2;
        tune.settings.loop = true;
        tune.settings.bus = AudioBus::Music;
        for (int i = 0; i < Audio::kSampleRate; ++i) {
            const float v = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
            tune.samples.push_back(v);
            tune.samples.push_back(v);
        }
        PreparedSound beep;
        beep.name = "beep";
        beep.samples.assign(4800, 0.25f);
        return std::vector<PreparedSound>{std::move(tune), std::move(beep)};
    });

    audio.PlayMusic("tune");
    EXPECT_FALSE(audio.PlaySound("beep")) << "a sound still being made plays nothing";
    for (int i = 0; i < 5; ++i) engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(audio.Has("tune"));
    EXPECT_TRUE(audio.preparing());

    release.set_value();
    // The worker is done at some point after the release; its sounds come with the next frame's end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!audio.Has("tune") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.Frame(1.0 / 60.0);
    }
    ASSERT_TRUE(audio.Has("tune"));
    EXPECT_TRUE(audio.Has("beep"));
    EXPECT_FALSE(audio.preparing());
    mix.clear();
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
    float peak = 0.0f;
    for (const float v : mix) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f) << "the music asked for before its sound was there plays once it is";
}

}  // namespace
}  // namespace gf
