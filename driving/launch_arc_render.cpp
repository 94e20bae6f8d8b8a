/*
 * Samples a launch path into evenly spaced points, cuts it at the first obstacle and hands it to
 * the line renderer. Show stores speed and launch point and sizes the line; each RenderArc then
 * recomputes the points for a new angle.
 */
#include "driving/launch_arc_render.h"

#include "driving/launch_arc.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/render/line_renderer.h"

#include <algorithm>
#include <cmath>

namespace gf {

void LaunchArcRender::Awake() {
    lr = GetComponent<LineRenderer>();
    // The arc formulas take gravity as a positive size, whereas the world's y component points
    // down as a negative number.
    g = std::fabs(engine().System<PhysicsWorld>().gravity().y);
    Hide();
}

bool LaunchArcRender::Drawable() {
    const std::string problem = ArcSettingsProblem(velocity, resolution, g);
    if (problem.empty()) {
        // Good settings re-arm the warning, so a later problem is logged again, but not on every
        // frame.
        warned = false;
        return true;
    }
    if (!warned) Log::Warn("launch arc: " + problem + "; no arc is drawn");
    warned = true;
    return false;
}

void LaunchArcRender::Show(float launchVelocity, const glm::vec3& offset) {
    velocity = launchVelocity;
    offsetVector = offset;
    if (!lr) return;
    lr->SetPositionCount(Drawable() ? resolution + 1 : 0);
}

void LaunchArcRender::RenderArc(float launchAngle) {
    angle = launchAngle;
    if (!Drawable()) {
        Hide();
        return;
    }
    const LaunchArc arc = LaunchArc::Make(offsetVector, velocity, angle, g);
    radianAngle = arc.radianAngle;
    const float maxDistance = arc.MaxDistance();
    std::vector<glm::vec3> points(static_cast<size_t>(resolution) + 1);
    for (int i = 0; i <= resolution; ++i)
        points[static_cast<size_t>(i)] = arc.Point(static_cast<float>(i) / static_cast<float>(resolution), maxDistance);
    // Each point looks back at the one before: the first that sees something in between ends the line,
    // and every later point repeats it.
    RaycastHit hit;
    const int cut = engine().System<PhysicsWorld>().FirstBlockedSegment(points, hit, layerMask);
    // The points keep their count and the tail collapses: with cut 5, points 6 onward all equal
    // point 5. Point 0 has none before it, so a cut of 0 or less means a clear path.
    if (cut > 0) std::fill(points.begin() + cut + 1, points.end(), points[static_cast<size_t>(cut)]);
    // Computed afresh because the last entry of points may have been overwritten by the cut.
    if (lastPosition) lastPosition->SetPosition(arc.Point(1.0f, maxDistance));
    // Taken after the cut: with 30 segments it is point 15, or the stopping point if the line
    // ended earlier.
    if (middlePosition) middlePosition->SetPosition(points[static_cast<size_t>(resolution / 2)]);
    arcArray = std::move(points);
    if (lr) lr->SetPositions(arcArray);
}

void LaunchArcRender::Hide() {
    if (lr) lr->SetPositionCount(0);
    if (lastPosition) lastPosition->SetPosition(glm::vec3(0.0f));
    if (middlePosition) middlePosition->SetPosition(glm::vec3(0.0f));
}

} // namespace gf
