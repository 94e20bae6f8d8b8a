#pragma once
// The launch-angle gauge in the overlay: while held it swings an arrow between 0° and a top that
// depends on the sport, fills a line with the angle and shows it in whole degrees. It runs on unscaled
// time, so it keeps swinging while the game's time stands still. Whoever drives it reads Angle().
#include "driving/game_mode.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <string>

namespace gf {

class Image;
class RectTransform;
class Text;

class Anglemeter : public Component {
public:
    // Scene settings.
    float speedArrow = 60.0f;  // base swing speed, degrees per second
    Ref<Text> angleTMP;
    Ref<Image> frontLine;       // filled to angle / 90
    Ref<Image> frontLimitLine;  // filled to limit / 90: the range the arrow cannot reach
    Ref<RectTransform> arrowRotate;

    static constexpr float MAXANGLE = 90.0f;

    float Angle() const { return angle; }
    bool IsStart() const { return isStart; }
    float CurAngle() const { return curAngle; }
    float SpeedDifference() const { return speedDiffirence; }

    // Shows the gauge with the limit of the sport of the level in play.
    void Show();
    void Hide();
    void Start_();
    void Stop_();
    // One frame of swing; does nothing unless started.
    void Hold();
    void SetLimitAngle(float limit);
    void PingPongAngle();
    void UpdateArrow();
    void UpdateLine();
    void UpdateAngleText();
    void Reset_();

private:
    bool isStart = false;
    float angle = 0.0f;
    float curAngle = MAXANGLE;
    float t = 0.0f;
    float speedDiffirence = 60.0f;
};

// The part of 90° a sport keeps the arrow out of: its top is 90 minus this.
float AnglemeterLimit(GameMode mode);
// The label text: the angle rounded to whole degrees, then "°".
std::string AngleLabel(float angle);
// A triangle wave rising from 0 to top and back, at one unit of t per degree.
float PingPong(float t, float top);

} // namespace gf
