#pragma once
// Scene-wide look: sun, ambient light, fog, sky gradient, blob shadows.
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/render/color.h"

#include <glm/vec3.hpp>

namespace gf {

class RenderSettings : public EngineSystem {
public:
    explicit RenderSettings(Engine&) {}

    // The way sunlight travels (from the sun towards the ground), world space.
    glm::vec3 sunDirection{-0.35f, -1.0f, 0.45f};
    glm::vec3 sunColor{1.0f, 0.97f, 0.9f};
    float sunIntensity = 0.85f;
    // Hemisphere ambient: light from above and from below.
    glm::vec3 ambientSky{0.62f, 0.68f, 0.78f};
    glm::vec3 ambientGround{0.42f, 0.40f, 0.38f};

    bool fog = true;
    Color fogColor = Rgb(0xCFE8FF);
    float fogStart = 60.0f;   // world units from the camera
    float fogEnd = 260.0f;

    // Sky behind everything: top of the screen to the horizon.
    Color skyTop = Rgb(0x5AA9F0);
    Color skyHorizon = Rgb(0xCFE8FF);

    float blobShadowStrength = 0.4f;  // darkness of a blob right under a body, 0..1
    float groundHeight = 0.0f;        // where blobs land when no receiver lies under a body
};

// A sun placed in the scene: when one is active, its forward direction, colour and intensity
// replace the RenderSettings sun.
class DirectionalLight : public Component {
public:
    glm::vec3 color{1.0f, 0.97f, 0.9f};
    float intensity = 0.85f;
};

}  // namespace gf
