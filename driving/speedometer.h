#pragma once
// The gear-shift gauge in the overlay: a needle that creeps towards 90° once per gear, judged against a
// narrow green band and the red band behind it. It times the shifts; it does not show the car's speed.
#include "driving/speedometer_zone.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/color.h"
#include "platform/render/particle_system.h"

#include <functional>
#include <string>

namespace gf {

class Animator;
class Image;
class RectTransform;
class Text;

class Speedometer : public Component {
public:
    // Scene settings.
    Ref<Image> greenLine;  // fill amount: the green band's outer edge (drawn beneath the red band)
    Ref<Image> redLine;    // fill amount: the red band's extent, from the 90° end
    Color yellowColor = Rgb(0xFFD23F);
    Ref<RectTransform> arrowRotate;     // the needle
    Ref<RectTransform> arrowChildRect;  // a point at the needle's tip
    Ref<ParticleSystem> circleEFX;      // the burst at every judged shift
    Ref<Text> milesPerHourTMP;
    Ref<Text> gearTMP;

    static constexpr float MAXANGLE = 90.0f;

    // Told of every judgement, after it is made (the gauge's and the car's reactions).
    std::function<void(SpeedometerZone)> onJudged;

    bool IsPerfect() const { return isPerfect; }
    // 1 with the needle at rest, 0 at the end of the sweep: what the bands are measured against.
    float RemainingSweep() const { return Remaining(); }
    float Angle() const { return angle; }
    int CountPerfect() const { return countPerfect; }
    // For tests and tools that need a needle where they want it.
    void SetAngle(float degrees) { angle = degrees; }

    void Show();
    void Hide();
    void WorkOn(float speed);
    bool AutoNextGear();
    SpeedometerZone ReturnZone();
    void SetRandomZones();
    void NextGear(bool isMax);
    void UpdateGearText(int value, bool isMax);
    void UpdateSpeedText(float speed);
    void UpdateArrow();
    void SetAndPlayCircleEFX(const Color& startColor);
    void Reset_();

    void Awake() override;

private:
    // 1 with the needle at rest, 0 at the end of the sweep.
    float Remaining() const { return angle / -90.0f + 1.0f; }
    float RedFill() const;
    float GreenFill() const;
    void PlayShiftSound(SpeedometerZone zone);

    Ref<RectTransform> circleRect;
    ParticleSystem::MainModule* circleEFXMain = nullptr;  // the burst's main settings, which take the colour
    Ref<Animator> animator;
    std::string milesString = " mph";
    float angle = 0.0f;
    float t = 0.015f;
    bool isPerfect = false;
    int countPerfect = 0;
};

} // namespace gf
