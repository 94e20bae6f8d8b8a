#pragma once
// The launch arc drawn as a line: Show with a speed and a launch point, RenderArc with an angle,
// Hide. The line stops at the first collider on the masked layers; two markers sit at the path's end
// and middle. Gravity is read once, when the component is created.
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace gf {

class LineRenderer;

class LaunchArcRender : public Component {
public:
    // Scene settings.
    Transform* lastPosition = nullptr;    // marker at the end of the uncut path
    Transform* middlePosition = nullptr;  // marker at the middle point of the drawn path
    int resolution = 30;                  // segments; the path has resolution + 1 points
    uint32_t layerMask = 0;               // layers whose colliders stop the line

    float Velocity() const { return velocity; }
    float G() const { return g; }
    const glm::vec3& OffsetVector() const { return offsetVector; }
    const std::vector<glm::vec3>& ArcArray() const { return arcArray; }
    LineRenderer* Line() const { return lr.get(); }

    void Show(float launchVelocity, const glm::vec3& offset);
    void RenderArc(float launchAngle);
    void Hide();

    void Awake() override;

private:
    // False (with one log line until the settings change) when nothing can be drawn.
    bool Drawable();

    Ref<LineRenderer> lr;
    glm::vec3 offsetVector{0.0f};
    float velocity = 0.0f;
    float angle = 0.0f;
    float g = 9.81f;
    float radianAngle = 0.0f;
    std::vector<glm::vec3> arcArray;
    bool warned = false;
};

} // namespace gf
