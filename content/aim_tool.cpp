#include "content/aim_tool.h"

#include "flight/man_controller.h"
#include "flight/ragdoll_man.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <string>

namespace gf {

namespace {

constexpr double kStep = 0.02;          // one frame of exactly one physics step
constexpr float kPastMarker = 3.0f;     // keep following this far beyond the marker's distance
constexpr float kFallDepth = 30.0f;     // a pelvis this far below both points has fallen short

std::string Describe(const glm::vec3& v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

float SegmentDistance(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p, glm::vec3& closest) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    closest = a + t * ab;
    return glm::length(p - closest);
}

// The signed quantity the search drives to zero: above the marker is positive. A man who never gets
// to the marker's distance was thrown too low, since a steeper throw flies longer.
float HeightError(const AimShot& shot) { return shot.crossed ? shot.heightAtMarker : -1.0e6f; }

}  // namespace

AimShot SimulateThrow(const Template& man, const glm::vec3& catapultPoint, const glm::vec3& marker, float angle,
                      const AimSettings& settings) {
    AimShot shot;
    shot.angle = angle;
    shot.miss = glm::length(marker - catapultPoint);
    shot.closestPoint = catapultPoint;

    EngineConfig config;
    config.seed = 1;
    config.headless = true;
    Engine engine(config);
    engine.System<PhysicsWorld>().SetGravity(settings.gravity);
    GameObject& start = engine.scene().CreateObject("CatapultPoint");
    start.transform().SetPosition(catapultPoint);
    GameObject& root = engine.scene().Instantiate(man);
    RagdollMan* ragdoll = root.GetComponent<RagdollMan>();
    if (!ragdoll || !ragdoll->rb_Pelvis) {
        Log::Error("aim: the man template '" + man.name + "' has no rag-doll with a pelvis; that throw is not tried");
        return shot;
    }
    if (auto* player = dynamic_cast<ManController*>(ragdoll))
        player->Start_(marker, start.transform(), angle);
    else
        ragdoll->Throw(marker, catapultPoint, angle);
    // Nobody must hear of this throw: the controller's timers stop with it.
    ragdoll->SetEnabled(false);

    // Progress is measured along the throw's horizontal direction.
    glm::vec3 flat = marker - catapultPoint;
    flat.y = 0.0f;
    const float markerDistance = glm::length(flat);
    const bool overhead = markerDistance < 0.01f;
    const glm::vec3 dir = overhead ? glm::vec3(0.0f) : flat / markerDistance;
    const float floorY = std::min(catapultPoint.y, marker.y) - kFallDepth;
    float highest = catapultPoint.y;

    glm::vec3 prev = catapultPoint;
    float prevProgress = 0.0f;
    const int steps = static_cast<int>(std::ceil(settings.maxFlightTime / kStep));
    for (int i = 1; i <= steps; ++i) {
        engine.Frame(kStep);
        const glm::vec3 p = ragdoll->rb_Pelvis->position();
        glm::vec3 closest;
        const float d = SegmentDistance(prev, p, marker, closest);
        if (d < shot.miss) {
            shot.miss = d;
            shot.closestPoint = closest;
        }
        highest = std::max(highest, p.y);
        const float progress = glm::dot(p - catapultPoint, dir);
        if (!overhead && !shot.crossed && prevProgress < markerDistance && progress >= markerDistance) {
            const float t = (markerDistance - prevProgress) / (progress - prevProgress);
            shot.crossed = true;
            shot.heightAtMarker = prev.y + t * (p.y - prev.y) - marker.y;
        }
        shot.flightTime = static_cast<float>(i * kStep);
        prev = p;
        prevProgress = progress;
        if (progress > markerDistance + kPastMarker || p.y < floorY) break;
        if (overhead && p.y < highest - kPastMarker) break;  // on his way down again
    }
    if (overhead) {
        shot.crossed = true;
        shot.heightAtMarker = highest - marker.y;
    }
    return shot;
}

AimResult FindLaunchAngle(const std::vector<Template>& men, const glm::vec3& catapultPoint, const glm::vec3& marker,
                          const AimSettings& settings) {
    AimResult result;
    result.angle = settings.minAngle;
    if (men.empty()) {
        Log::Error("aim: no man templates to throw; the lowest angle is kept");
        return result;
    }
    // The last trial's worst miss, so the chosen angle need not be thrown again.
    float triedAngle = 0.0f, triedMiss = 0.0f;
    auto meanError = [&](float angle) {
        double sum = 0.0;
        triedAngle = angle;
        triedMiss = 0.0f;
        for (const Template& man : men) {
            const AimShot shot = SimulateThrow(man, catapultPoint, marker, angle, settings);
            sum += HeightError(shot);
            triedMiss = std::max(triedMiss, shot.miss);
        }
        return sum / static_cast<double>(men.size());
    };

    // The height error rises with the angle (a steeper throw flies as fast forwards but longer), so
    // the angle is bracketed and closed in on by false position, halving the weight of an end that
    // stays put (Illinois); a bracket end that never reached the marker is split in the middle.
    float lo = settings.minAngle, hi = settings.maxAngle;
    double flo = meanError(lo), fhi = meanError(hi);
    float angle;
    if (flo >= 0.0) {
        angle = lo;  // even the flattest throw passes above
    } else if (fhi < 0.0) {
        angle = hi;  // even the steepest throw falls short or below
    } else {
        angle = std::fabs(flo) < std::fabs(fhi) ? lo : hi;
        int side = 0;
        for (int i = 0; i < settings.maxIterations && hi - lo > settings.angleTolerance; ++i) {
            float mid = 0.5f * (lo + hi);
            if (flo > -1.0e5 && fhi < 1.0e5) mid = static_cast<float>(lo - flo * (hi - lo) / (fhi - flo));
            const float margin = 0.01f * (hi - lo);
            mid = std::clamp(mid, lo + margin, hi - margin);
            const double f = meanError(mid);
            angle = mid;
            if (std::fabs(f) <= settings.heightTolerance) break;
            if (f < 0.0) {
                lo = mid, flo = f;
                if (side < 0) fhi *= 0.5;
                side = -1;
            } else {
                hi = mid, fhi = f;
                if (side > 0) flo *= 0.5;
                side = 1;
            }
        }
    }

    result.angle = angle;
    if (angle != triedAngle) meanError(angle);
    result.miss = triedMiss;
    result.reached = result.miss <= settings.tolerance;
    if (!result.reached)
        Log::Warn("aim: no launch angle from " + Describe(catapultPoint) + " reaches the marker at " +
                  Describe(marker) + "; the best, " + std::to_string(angle) + " degrees, misses by " +
                  std::to_string(result.miss));
    return result;
}

AimResult FindLaunchAngle(const Template& man, const glm::vec3& catapultPoint, const glm::vec3& marker,
                          const AimSettings& settings) {
    return FindLaunchAngle(std::vector<Template>{man}, catapultPoint, marker, settings);
}

} // namespace gf
