#pragma once
// What the gauge shows around a shift, so that the timing reads at a glance and every judgement is
// felt: a wide marker over the green band that glows while the needle is in it (the needle turns
// green too), and for each judged shift a reaction: green flashes the dial and calls out PERFECT!,
// red shakes the gauge. The car adds its own (boost trail, puff of smoke, shudder).
#include "driving/speedometer_zone.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/color.h"

#include <glm/vec2.hpp>

namespace gf {

class Animator;
class Image;
class RectTransform;
class Speedometer;

class ShiftFeedback : public Component {
public:
    // Scene settings.
    Ref<Image> greenMarker;   // a wide radial wedge over the green band (fillStart = red, fill = green)
    Ref<Image> needle;        // tinted while the needle is in the green band
    Ref<Image> flash;         // the dial's flash on a green shift
    Ref<Animator> callout;    // plays "perfect" on a green shift (the PERFECT! label)
    Color needleColor = Colors::White;
    Color needleInGreen = Rgb(0x5BFF8A);
    float markerAlpha = 0.35f;   // at rest
    float markerGlow = 0.85f;    // while the needle is in the green band
    float shakePixels = 14.0f;   // the gauge's shudder on a red shift, canvas units

    // The last judgement and whether the needle is in the green band now (for tests).
    bool needleInGreenBand() const { return inGreen_; }

    void Awake() override;
    void LateUpdate() override;

    void Judged(SpeedometerZone zone);

private:
    Ref<Speedometer> gauge_;
    Ref<RectTransform> rect_;
    bool inGreen_ = false;
    float flashLeft_ = 0.0f, shakeLeft_ = 0.0f;
    glm::vec2 restPosition_{0.0f};
    bool haveRest_ = false;
};

} // namespace gf
