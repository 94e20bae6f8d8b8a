#pragma once
// Builds the gear-shift gauge in its own overlay canvas from assets/speedometer.json: dial, the two
// band images (green beneath red, both filling from the 90° end), needle with its tip, the burst,
// the speed and gear labels and the "perfect" animation.
#include <string>

namespace gf {

class Engine;
class Speedometer;

std::string SpeedometerAssetPath();
// A missing or damaged file logs one line and builds the gauge with its built-in look.
Speedometer& BuildSpeedometer(Engine& engine, const std::string& path);
Speedometer& BuildSpeedometer(Engine& engine);

// Band pictures: quarter annuli matching the "gauge_dial" sprite. The green one is solid with a
// dark rim, the red one hatched, so that the two differ in brightness and pattern, not only in hue.
inline constexpr const char* kGreenBandSprite = "gauge_band_green";
inline constexpr const char* kRedBandSprite = "gauge_band_red";

} // namespace gf
