#pragma once
// Game time: the frame clock, scaled and unscaled time, the fixed physics step.
#include <cstdint>

namespace gf {

class Time {
public:
    static constexpr int64_t kTicksPerSecond = 1'000'000'000;  // nanosecond ticks
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr int64_t kFixedStepTicks = kTicksPerSecond / 50;

    // Read by components.
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float time() const { return static_cast<float>(static_cast<double>(timeTicks_) / kTicksPerSecond); }
    float unscaledTime() const { return static_cast<float>(realtime_); }
    float realtimeSinceStartup() const { return static_cast<float>(realtime_); }
    double timeDouble() const { return static_cast<double>(timeTicks_) / kTicksPerSecond; }
    double realtimeDouble() const { return realtime_; }
    // The clock of purely decorative motion (a breathing camera, a parked car idling, a looping
    // flourish): real time slowed by `ambience`, so such motion eases to a halt where it is and goes
    // on from there. The same as the unscaled clock while `ambience` is 1.
    float ambientTime() const { return static_cast<float>(ambientTime_); }
    float ambientDeltaTime() const { return ambientDeltaTime_; }
    float fixedDeltaTime() const { return kFixedDeltaTime; }
    int64_t frameCount() const { return frameCount_; }
    int64_t physicsStepCount() const { return stepCount_; }
    // Fraction of a step between the last physics step and the frame being drawn.
    float interpolationAlpha() const { return alpha_; }
    // Time of the last physics step, in game seconds.
    double fixedTime() const { return static_cast<double>(fixedTicks_) / kTicksPerSecond; }

    float timeScale = 1.0f;
    int targetFrameRate = 30;
    int vSyncCount = 0;
    // A frame never advances game time by more than this, so a stall cannot make physics jump.
    float maximumDeltaTime = 1.0f / 3.0f;
    // How lively decorative motion is, from 1 (always, but in a window left untouched for a long
    // while) to 0 (at rest). Set by the window host before a frame.
    float ambience = 1.0f;

    // Called by the engine at the start of a frame with the real time that passed;
    // returns the number of physics steps this frame must run.
    int BeginFrame(double realSeconds);
    // Called by the engine after each physics step.
    void StepDone() { ++stepCount_; fixedTicks_ += kFixedStepTicks; }
    // The engine calls this once all steps of the frame have run.
    void FinishSteps();

private:
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double realtime_ = 0.0;
    double ambientTime_ = 0.0;
    float ambientDeltaTime_ = 0.0f;
    int64_t timeTicks_ = 0;
    int64_t fixedTicks_ = 0;
    int64_t frameCount_ = 0;
    int64_t stepCount_ = 0;
    float alpha_ = 0.0f;
};

} // namespace gf
