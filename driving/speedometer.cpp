/*
 * Runs the gauge's needle and judges each shift by where the needle stands. WorkOn moves the
 * needle, ReturnZone compares Remaining() with the fills of the red and green lines, and NextGear
 * throws the needle back for the next gear. The fills are therefore the zone limits themselves,
 * not just their picture. Reset_ clears the count of green shifts and draws new zones.
 */
#include "driving/speedometer.h"

#include "driving/training_panels.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gf {

void Speedometer::Awake() {
    animator = GetComponent<Animator>();
}

void Speedometer::Show() { gameObject().SetActive(true); }
void Speedometer::Hide() { gameObject().SetActive(false); }

float Speedometer::RedFill() const { return redLine ? redLine->fillAmount : 0.0f; }
float Speedometer::GreenFill() const { return greenLine ? greenLine->fillAmount : 0.0f; }

void Speedometer::WorkOn(float speed) {
    // The step is a share of what is left to MAXANGLE, so the needle moves fast after a shift and
    // slows towards the top.
    angle += (MAXANGLE - angle) * t;  // tied to the physics step, not to frame time
    UpdateArrow();
    UpdateSpeedText(speed);
}

bool Speedometer::AutoNextGear() {
    const float r = Remaining();
    // With a red fill of 0.30 the limit is 0.20. The first tutorial, if due, opens below 0.35,
    // just ahead of the red zone, and the result turns true below 0.20.
    const float limit = RedFill() - 0.1f;
    TrainingPanels* training = TrainingPanels::Instance.get();
    if (r < limit + 0.15f && training && training->FirstTrainingDue()) training->ShowFirstTraining(true);
    return r < limit;
}

// Each judgement has its own sound; green shifts in a row ring a step higher each time.
void Speedometer::PlayShiftSound(SpeedometerZone zone) {
    // Indexed by the zone's enum value, so the order here has to follow SpeedometerZone.
    static const char* const kSounds[] = {"shift_yellow", "shift_green", "shift_red"};
    // The first green plays at pitch 1, the second two semitones up (about 1.12), the third and
    // later ones four up (about 1.26).
    const float pitch = zone == SpeedometerZone::Green ? std::pow(2.0f, 2.0f * static_cast<float>(std::clamp(countPerfect - 1, 0, 2)) / 12.0f) : 1.0f;
    engine().System<Audio>().PlaySound(kSounds[static_cast<int>(zone)], 1.0f, pitch);
}

SpeedometerZone Speedometer::ReturnZone() {
    const float r = Remaining();
    SpeedometerZone zone = SpeedometerZone::Yellow;
    // Red is tested first, which leaves green only the strip between the two fills: with 0.30 and
    // 0.36, 0.25 is red, 0.33 green and 0.40 yellow.
    if (RedFill() > r) {
        SetAndPlayCircleEFX(redLine ? redLine->color : yellowColor);
        zone = SpeedometerZone::Red;
    } else if (r < GreenFill()) {
        SetAndPlayCircleEFX(greenLine->color);
        ++countPerfect;
        if (animator) animator->SetTrigger("perfect");
        zone = SpeedometerZone::Green;
    } else {
        SetAndPlayCircleEFX(yellowColor);
    }
    if (countPerfect > 2) isPerfect = true;
    // Called after the count and isPerfect are updated, so a listener reads the new values.
    if (onJudged) onJudged(zone);
    PlayShiftSound(zone);
    return zone;
}

void Speedometer::SetRandomZones() {
    auto& random = engine().random();
    const float red = random.Range(0.225f, 0.425f);
    if (redLine) redLine->SetFillAmount(red);
    // The green band is 0.04 to 0.085 wide: a red fill of 0.30 puts the green one between 0.34 and
    // 0.385.
    const float green = random.Range(red + 0.04f, red + 0.04f + 0.045f);
    if (greenLine) greenLine->SetFillAmount(green);
}

void Speedometer::NextGear(bool isMax) {
    angle = engine().random().Range(0.0f, 15.0f);
    // An empty green line leaves no green band in the last gear.
    if (isMax && greenLine) greenLine->SetFillAmount(0.0f);
}

void Speedometer::UpdateGearText(int value, bool isMax) {
    if (gearTMP) gearTMP->SetText(isMax ? std::string("MAX") : std::to_string(value));
}

void Speedometer::UpdateSpeedText(float speed) {
    if (!milesPerHourTMP) return;
    char digits[32];
    // "0" format: no decimals, halves away from zero; -0.4 must not print "-0".
    const double rounded = std::round(static_cast<double>(speed));
    std::snprintf(digits, sizeof digits, "%.0f", rounded == 0.0 ? 0.0 : rounded);
    milesPerHourTMP->SetText(digits + milesString);
}

void Speedometer::UpdateArrow() {
    if (arrowRotate) arrowRotate->transform().SetLocalEulerAngles({0.0f, 0.0f, -angle});
}

void Speedometer::SetAndPlayCircleEFX(const Color& startColor) {
    if (!circleEFX) return;
    // Looked up on first use; circleEFXMain is set in the same block, so it is ready whenever
    // circleRect is.
    if (!circleRect) {
        circleEFXMain = &circleEFX->main;
        circleRect = circleEFX->GetComponent<RectTransform>();
    }
    if (circleRect && arrowChildRect) circleRect->SetCanvasPosition(arrowChildRect->canvasPosition());
    circleEFXMain->SetStartColor(startColor);
    circleEFX->Play();
}

void Speedometer::Reset_() {
    Hide();
    isPerfect = false;
    countPerfect = 0;
    angle = 0.0f;
    UpdateArrow();
    UpdateGearText(0, false);
    UpdateSpeedText(0.0f);
    // Also gives the green band back after the last gear emptied it.
    SetRandomZones();
}

} // namespace gf
