/*
 * Stores a line's points apart from the number drawn, and keeps the list at least as long as that
 * count whichever setter is used.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>

namespace gf {

// Lowering the count keeps the points beyond it, so going from 5 to 2 and back to 5 brings the old
// ones back.
void LineRenderer::SetPositionCount(int n) {
    count_ = std::max(0, n);
    if (points_.size() < static_cast<size_t>(count_)) points_.resize(static_cast<size_t>(count_), glm::vec3(0.0f));
}

void LineRenderer::SetPosition(int index, const glm::vec3& p) {
    if (index < 0) return;
    if (points_.size() <= static_cast<size_t>(index)) points_.resize(static_cast<size_t>(index) + 1, glm::vec3(0.0f));
    points_[static_cast<size_t>(index)] = p;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= points_.size()) return glm::vec3(0.0f);
    return points_[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<glm::vec3>& points) {
    points_ = points;
    count_ = static_cast<int>(points.size());
}

}  // namespace gf
