// The frame every host runs: the engine's frame on the host's clock or on a virtual one, the picture
// into the host's window, the pacing to the target frame rate, and the frames' times.
#include "platform/core/engine.h"
#include "platform/window/game_loop.h"
#include "platform/window/gl_context.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace gf {
namespace {

constexpr glm::ivec2 kSize{64, 96};

class GameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        gl_ = OffscreenGl::Create(kSize.x, kSize.y, &why);
        if (!gl_) GTEST_SKIP() << "no OpenGL here: " << why;
    }
    std::unique_ptr<GameLoop> Loop(Engine& engine, GameLoop::Options options) {
        auto loop = std::make_unique<GameLoop>(engine, options);
        loop->bindWindow = [this] {
            ++pictures_;
            gl_->Bind();
        };
        gl_->Bind();
        EXPECT_TRUE(loop->Init());
        return loop;
    }
    std::unique_ptr<OffscreenGl> gl_;
    int pictures_ = 0;
};

TEST_F(GameLoopTest, RealClockFramesArePacedToTheTargetRateWithoutRacingAfterAStall) {
    Engine engine;
    engine.time().targetFrameRate = 30;
    auto loop = Loop(engine, {});
    loop->Frame(10.0, kSize);
    EXPECT_EQ(engine.time().timeDouble(), 0.0);  // the first frame has no time before it
    EXPECT_NEAR(loop->SecondsUntilDue(10.0), 1.0 / 30, 1e-9);
    EXPECT_GT(loop->SecondsUntilDue(10.03), 0.0);
    EXPECT_LE(loop->SecondsUntilDue(10.034), 0.0);
    loop->Frame(10.034, kSize);
    EXPECT_NEAR(engine.time().timeDouble(), 0.034, 1e-6);
    // Due from when it was due, not from when it ran: the rate holds on a jittery host.
    EXPECT_NEAR(loop->SecondsUntilDue(10.034), 2.0 / 30 - 0.034, 1e-9);
    // A host that stalled runs the next frame at once and paces from there.
    loop->Frame(12.0, kSize);
    EXPECT_NEAR(loop->SecondsUntilDue(12.0), 0.0, 1e-9);
    loop->Frame(12.0, kSize);
    EXPECT_NEAR(loop->SecondsUntilDue(12.0), 1.0 / 30, 1e-9);
    EXPECT_EQ(pictures_, 4);
}

TEST_F(GameLoopTest, VirtualClockAdvancesWholeFramesAndFastFramesDrawOnePicture) {
    Engine engine;
    engine.time().targetFrameRate = 60;
    auto loop = Loop(engine, {.virtualClock = true});
    for (const double host : {0.0, 5.0, 5.001}) loop->Frame(host, kSize);
    EXPECT_NEAR(engine.time().timeDouble(), 3.0 / 60, 1e-9);
    const int64_t frames = engine.time().frameCount();
    loop->FastFrames(6.0, kSize, 0.002);
    EXPECT_GE(engine.time().frameCount(), frames + 1);
    EXPECT_NEAR(engine.time().timeDouble(), static_cast<double>(engine.time().frameCount()) / 60, 1e-5);
    EXPECT_EQ(pictures_, 4);
}

TEST_F(GameLoopTest, FramesWithoutAPictureRunTheEngineAndPaceExactlyAsDrawnOnes) {
    Engine drawn, spared;
    drawn.time().targetFrameRate = spared.time().targetFrameRate = 30;
    auto a = Loop(drawn, {});
    auto b = Loop(spared, {});
    const double hostTimes[] = {3.0, 3.034, 3.066, 3.101, 5.0, 5.02};
    for (size_t i = 0; i < std::size(hostTimes); ++i) {
        a->Frame(hostTimes[i], kSize);
        b->Frame(hostTimes[i], kSize, i % 2 == 0);
        EXPECT_EQ(spared.time().frameCount(), drawn.time().frameCount());
        EXPECT_EQ(spared.time().timeDouble(), drawn.time().timeDouble());
        EXPECT_EQ(b->SecondsUntilDue(hostTimes[i]), a->SecondsUntilDue(hostTimes[i]));
    }
    EXPECT_EQ(pictures_, 6 + 3);  // every frame of the one, every other frame of the other
}

TEST_F(GameLoopTest, FrameStatsTimeFrameToFrameUnpacedAndByTargetRate) {
    Engine engine;
    engine.time().targetFrameRate = 60;
    auto loop = Loop(engine, {.frameStats = true});
    loop->Frame(1.0, kSize);
    EXPECT_LE(loop->SecondsUntilDue(1.0), 0.0);  // measured frames run back to back
    loop->Frame(1.02, kSize);
    loop->Frame(1.05, kSize);
    engine.time().targetFrameRate = 30;
    loop->Frame(1.06, kSize);
    loop->Frame(1.16, kSize);
    const auto j = nlohmann::json::parse(loop->FrameStatsJson()).at("frame_stats");
    EXPECT_EQ(j.at("fps60").at("frames"), 3);  // 20, 30 and 10 ms
    EXPECT_NEAR(j.at("fps60").at("median_ms").get<double>(), 20.0, 0.01);
    EXPECT_NEAR(j.at("fps60").at("mean_ms").get<double>(), 20.0, 0.01);
    EXPECT_EQ(j.at("fps30").at("frames"), 1);
    EXPECT_NEAR(j.at("fps30").at("median_ms").get<double>(), 100.0, 0.01);
}

}  // namespace
}  // namespace gf
