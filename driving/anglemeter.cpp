/*
 * Swings an angle back and forth by folding a running clock into a triangle wave, then copies it
 * to the arrow, the fill line and the label. Show takes the limit from the sport in play, and that
 * limit sets both the top of the swing and its speed. Start_ rewinds the clock, and each Hold call
 * advances it by one frame until Stop_.
 */
#include "driving/anglemeter.h"

#include "driving/match_state.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <cmath>

namespace gf {

float AnglemeterLimit(GameMode mode) {
    switch (mode) {
    case GameMode::Soccer: return 45.0f;
    case GameMode::BasketBall: return 15.0f;
    case GameMode::Bowling: return 55.0f;
    case GameMode::SwimmingPool: return 75.0f;
    case GameMode::Golf: return 30.0f;
    }
    return 0.0f;
}

std::string AngleLabel(float angle) {
    // Halves round away from zero, as the label format does.
    return std::to_string(static_cast<long>(std::lround(angle))) + "\u00B0";
}

float PingPong(float t, float top) {
    if (top <= 0.0f) return 0.0f;
    // Folds t into one full swing of 2 * top: with top 45, t = 50 gives 45 - |50 - 45| = 40,
    // already on the way down.
    const float m = std::fmod(t, 2.0f * top);
    return top - std::fabs(m - top);
}

void Anglemeter::Show() {
    gameObject().SetActive(true);
    SetLimitAngle(AnglemeterLimit(MatchState::gameMode));
}

void Anglemeter::Hide() { gameObject().SetActive(false); }

void Anglemeter::Start_() {
    angle = 0.0f;
    isStart = true;
    t = 0.0f;
}

void Anglemeter::Stop_() { isStart = false; }

void Anglemeter::Hold() {
    if (!isStart) return;
    PingPongAngle();
    UpdateArrow();
    UpdateLine();
    UpdateAngleText();
}

// A larger limit lowers the top and also slows the swing: with limit 45 and speedArrow 60 the top
// is 45° and the speed 60 - 0.5 * 60 * 0.5 = 45 degrees per second.
void Anglemeter::SetLimitAngle(float limit) {
    curAngle = MAXANGLE - limit;
    if (frontLimitLine) frontLimitLine->SetFillAmount(limit / MAXANGLE);
    speedDiffirence = speedArrow + limit / MAXANGLE * speedArrow * -0.5f;
}

void Anglemeter::PingPongAngle() {
    t += engine().time().unscaledDeltaTime() * speedDiffirence;
    angle = PingPong(t, curAngle);
}

void Anglemeter::UpdateArrow() {
    if (arrowRotate) arrowRotate->SetRotation(angle);
}

void Anglemeter::UpdateLine() {
    if (frontLine) frontLine->SetFillAmount(angle / MAXANGLE);
}

void Anglemeter::UpdateAngleText() {
    if (angleTMP) angleTMP->SetText(AngleLabel(angle));
}

void Anglemeter::Reset_() {
    angle = 0.0f;
    t = 0.0f;
    UpdateArrow();
    UpdateLine();
    UpdateAngleText();
    Hide();
}

} // namespace gf
