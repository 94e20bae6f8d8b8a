#pragma once
// A polyline drawn as a flat ribbon that faces the camera (trajectory previews, ropes).
#include "platform/core/component.h"
#include "platform/render/color.h"

#include <glm/vec3.hpp>
#include <vector>

namespace gf {

class LineRenderer : public Component {
public:
    // Only the first positionCount() points are drawn.
    int positionCount() const { return count_; }
    void SetPositionCount(int n);
    void SetPosition(int index, const glm::vec3& p);
    glm::vec3 GetPosition(int index) const;
    // Sets the count to the array's size as well.
    void SetPositions(const std::vector<glm::vec3>& points);
    const std::vector<glm::vec3>& positions() const { return points_; }

    float startWidth = 0.2f;
    float endWidth = 0.2f;
    Color startColor = Colors::White;
    Color endColor = Colors::White;
    // Points in world space; otherwise in the object's local space.
    bool useWorldSpace = true;
    bool unlit = true;
    // A dashed line: dashes of this world length with equal gaps (0: solid).
    float dashLength = 0.0f;

private:
    std::vector<glm::vec3> points_;
    int count_ = 0;
};

}  // namespace gf
