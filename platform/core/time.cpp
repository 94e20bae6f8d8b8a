/*
 * Advances the clocks once per frame and works out how many physics steps are owed. Game time is
 * counted in whole ticks, so comparing it with the step clock gathers no rounding error. StepDone
 * must follow each step, before FinishSteps turns the remainder into the drawing fraction.
 */
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

namespace gf {

int Time::BeginFrame(double realSeconds) {
    realSeconds = std::max(0.0, realSeconds);
    ++frameCount_;
    realtime_ += realSeconds;
    unscaledDeltaTime_ = static_cast<float>(realSeconds);
    const double ambient = realSeconds * std::clamp(static_cast<double>(ambience), 0.0, 1.0);
    ambientTime_ += ambient;
    ambientDeltaTime_ = static_cast<float>(ambient);
    const double capped = std::min(realSeconds, static_cast<double>(maximumDeltaTime));
    const double scale = std::max(0.0f, timeScale);
    const auto advance = static_cast<int64_t>(std::llround(capped * scale * kTicksPerSecond));
    timeTicks_ += advance;
    deltaTime_ = static_cast<float>(static_cast<double>(advance) / kTicksPerSecond);
    // Whole physics steps that fit between the last step and the new game time.
    const int64_t behind = timeTicks_ - fixedTicks_;
    // At 50 ms behind with 20 ms steps this gives 2; the 10 ms left make alpha 0.5.
    return behind >= kFixedStepTicks ? static_cast<int>(behind / kFixedStepTicks) : 0;
}

void Time::FinishSteps() {
    const int64_t behind = timeTicks_ - fixedTicks_;
    alpha_ = std::clamp(static_cast<float>(static_cast<double>(behind) / kFixedStepTicks), 0.0f, 1.0f);
}

} // namespace gf
