/*
 * Samples the launch arc at evenly spaced fractions and hands the points to a particle system.
 * Awake reads the gravity and sizes the buffer, so RenderArc relies on it having run.
 */
#include "driving/launch_arc_render_particles.h"

#include "driving/launch_arc.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace gf {

void LaunchArcRenderParticles::Awake() {
    g = std::fabs(engine().System<PhysicsWorld>().gravity().y);
    bufferResolution = std::max(resolution, 0);
    // One point more than there are segments, since both ends are drawn: 40 segments need 41
    // particles.
    points.assign(static_cast<size_t>(bufferResolution) + 1, Particle{});
}

void LaunchArcRenderParticles::RenderArc() {
    const std::string problem = ArcSettingsProblem(velocity, bufferResolution, g);
    if (!problem.empty()) {
        // Logged once per spell of bad settings; a valid arc clears the flag, so a later problem
        // is logged again.
        if (!warned) Log::Warn("launch arc particles: " + problem + "; no arc is drawn");
        warned = true;
        if (theParticleSystem && theParticleSystem->particleCount() > 0) theParticleSystem->Clear();
        return;
    }
    warned = false;
    const LaunchArc arc = LaunchArc::Make(offsetVector, velocity, angle, g);
    radianAngle = arc.radianAngle;
    const float maxDistance = arc.MaxDistance();
    for (int i = 0; i <= bufferResolution; ++i) {
        Particle& p = points[static_cast<size_t>(i)];
        p.position = arc.Point(static_cast<float>(i) / static_cast<float>(bufferResolution), maxDistance);
        p.startSize = kPointSize;
        p.startColor = Colors::White;
    }
    if (theParticleSystem) theParticleSystem->SetParticles(points, bufferResolution + 1);
}

} // namespace gf
