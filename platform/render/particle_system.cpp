/*
 * Runs the life of a particle effect on the CPU: each update ages and moves the live particles,
 * drops the dead ones, then spawns new ones from bursts, elapsed time and distance travelled. Two
 * flags hold the state: playing_ alone means emitting, both together mean the live particles are
 * dying out, and neither means idle. Awake must run before anything spawns, as it decides between
 * canvas and world placement and seeds the generator.
 */
#include "platform/render/particle_system.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

namespace gf {

void ParticleSystem::Awake() {
    overlay_ = GetComponent<RectTransform>() != nullptr;
    // Its own generator: effects must not shift the game's random sequence.
    rng_ = engine().ClockSeed() | 1u;
    if (main.playOnAwake) Play();
}

// An xorshift step, which would stay at zero for ever from a zero state; the low bit set in Awake
// rules that out. The top 24 bits fit a float exactly, so the result is at least 0 and stays below
// 1.
float ParticleSystem::Rand01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return static_cast<float>(rng_ >> 40) / static_cast<float>(1ull << 24);
}

// Room for all the particles before the effect first runs, its settings made: none is made while it plays.
void ParticleSystem::Reserve() {
    if (particles_.capacity() < static_cast<size_t>(std::max(main.maxParticles, 0)))
        particles_.reserve(static_cast<size_t>(main.maxParticles));
}

void ParticleSystem::Start() { Reserve(); }

// While the effect is emitting this does nothing; while it is dying out it restarts the clock and
// the bursts but keeps the live particles.
void ParticleSystem::Play() {
    if (playing_ && !stopping_) return;
    playing_ = true;
    stopping_ = false;
    Reserve();
    time_ = 0.0f;
    emitDebt_ = 0.0f;
    nextBurst_ = 0;
    haveLastPos_ = false;
}

void ParticleSystem::Stop(bool clear) {
    if (!playing_) return;
    stopping_ = true;
    if (clear) Clear();
    if (particles_.empty()) playing_ = stopping_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

glm::vec3 ParticleSystem::EmitterPosition() const {
    if (overlay_)
        if (auto* rt = GetComponent<RectTransform>()) return glm::vec3(rt->canvasPosition(), 0.0f);
    return transform().position();
}

void ParticleSystem::SpawnOne() {
    if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
    glm::vec3 dir(0, 0, 1), offset(0.0f);
    const float u = Rand01() * 2.0f - 1.0f, phi = Rand01() * 6.2831853f;
    const glm::vec3 sphere(std::sqrt(1 - u * u) * std::cos(phi), std::sqrt(1 - u * u) * std::sin(phi), u);
    switch (shape.shape) {
    case EmitShape::Point: dir = sphere; break;
    // The cube root spreads points evenly through the volume: a draw of 0.125 gives half the
    // radius, within which an eighth of the sphere lies.
    case EmitShape::Sphere: dir = sphere; offset = sphere * shape.radius * std::cbrt(Rand01()); break;
    case EmitShape::Hemisphere:
        dir = glm::vec3(sphere.x, sphere.y, std::abs(sphere.z));
        offset = dir * shape.radius * std::cbrt(Rand01());
        break;
    case EmitShape::Cone: {
        const float a = glm::radians(shape.angle) * std::sqrt(Rand01());
        dir = glm::vec3(std::sin(a) * std::cos(phi), std::sin(a) * std::sin(phi), std::cos(a));
        // The square root does the same for a disc: a draw of 0.25 gives half the radius. Sharing
        // phi with the direction makes particles from the rim lean outwards.
        const float r = shape.radius * std::sqrt(Rand01());
        offset = glm::vec3(r * std::cos(phi), r * std::sin(phi), 0.0f);
        break;
    }
    case EmitShape::Circle:
        // In the overlay the circle lies in the screen plane; in the world, in the object's x/z plane.
        dir = overlay_ ? glm::vec3(std::cos(phi), std::sin(phi), 0) : glm::vec3(std::cos(phi), 0, std::sin(phi));
        offset = dir * shape.radius * std::sqrt(Rand01());
        break;
    case EmitShape::Box:
        offset = (glm::vec3(Rand01(), Rand01(), Rand01()) - 0.5f) * shape.boxSize;
        dir = glm::vec3(0, 0, 1);
        break;
    }
    Particle p;
    if (overlay_) {
        const float rot = GetComponent<RectTransform>()->rotation();
        const float c = std::cos(glm::radians(rot)), s = std::sin(glm::radians(rot));
        auto turn = [&](glm::vec3 v) { return glm::vec3(c * v.x - s * v.y, s * v.x + c * v.y, 0.0f); };
        // A cone in the overlay opens upwards on screen.
        if (shape.shape == EmitShape::Cone || shape.shape == EmitShape::Box) dir = glm::vec3(dir.x, dir.z, 0), offset = glm::vec3(offset.x, offset.z, 0);
        dir = turn(dir);
        offset = turn(offset);
    } else {
        const glm::quat r = transform().rotation();
        dir = r * dir;
        offset = r * (offset * transform().lossyScale());
    }
    const glm::vec3 origin = EmitterPosition();
    // In local space only the offset is stored, already turned and scaled by the object, so the
    // emitter's own position is not part of it.
    p.position = main.simulationSpace == SimulationSpace::World || overlay_ ? origin + offset : offset;
    p.velocity = dir * Rand(main.startSpeed);
    const float t = Rand01();
    p.startColor = main.startColor + (main.startColor2 - main.startColor) * t;
    // t picks the entry: with 4 colours, 0.6 gives 2.4 and so index 2.
    if (!main.palette.empty())
        p.startColor = main.palette[std::min(main.palette.size() - 1, static_cast<size_t>(t * static_cast<float>(main.palette.size())))];
    p.startSize = Rand(main.startSize);
    p.rotation = Rand(main.startRotation);
    p.startLifetime = p.remainingLifetime = std::max(0.01f, Rand(main.startLifetime));
    particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) SpawnOne();
    if (!playing_ && !particles_.empty()) playing_ = stopping_ = true;  // dies out on its own
}

void ParticleSystem::Update() {
    const Time& t = engine().time();
    Advance(main.useUnscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

void ParticleSystem::Advance(float dt) {
    if (dt <= 0.0f) return;
    // Age and move the live particles.
    const float gravity = main.gravityModifier * 9.81f;
    // Clamped so that a long step cannot reverse the motion: drag 2 over 0.6 s would give -0.2.
    const float keep = std::max(0.0f, 1.0f - main.drag * dt);
    for (auto& p : particles_) {
        p.remainingLifetime -= dt;
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.rotation += overLifetime.spin * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.remainingLifetime <= 0.0f; }),
                     particles_.end());

    if (playing_ && !stopping_) {
        const float before = time_;
        time_ += dt;
        if (emission.enabled) {
            // nextBurst_ only moves forward here, so bursts must be listed in order of time; an
            // early one behind a later one waits for it.
            for (; nextBurst_ < emission.bursts.size() && emission.bursts[nextBurst_].time <= time_; ++nextBurst_)
                if (emission.bursts[nextBurst_].time >= before || before == 0.0f)
                    for (int i = 0; i < emission.bursts[nextBurst_].count; ++i) SpawnOne();
            // Fractions carry over between updates: at 10 per second and steps of 0.04 s the debt
            // reaches 1.2 on the third, which spawns one and leaves 0.2.
            emitDebt_ += emission.rateOverTime * dt;
            if (emission.rateOverDistance > 0.0f) {
                const glm::vec3 pos = EmitterPosition();
                // The first update after Play only records the position, so a jump made while idle
                // spawns nothing.
                if (haveLastPos_) emitDebt_ += emission.rateOverDistance * glm::length(pos - lastEmitterPos_);
                lastEmitterPos_ = pos;
                haveLastPos_ = true;
            }
            // The debt is paid even when SpawnOne refuses at maxParticles, so no backlog pours out
            // once there is room.
            for (; emitDebt_ >= 1.0f; emitDebt_ -= 1.0f) SpawnOne();
        }
        if (time_ >= main.duration) {
            if (main.loop) {
                time_ = std::fmod(time_, std::max(main.duration, 1e-3f));
                nextBurst_ = 0;
            } else {
                stopping_ = true;
            }
        }
    }
    if (stopping_ && particles_.empty()) playing_ = stopping_ = false;
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out = particles_;
    return static_cast<int>(out.size());
}

// maxParticles is not applied here; a list that exceeds it just blocks new spawns until enough
// have died.
void ParticleSystem::SetParticles(const std::vector<Particle>& in, int count) {
    const size_t n = count < 0 ? in.size() : std::min(in.size(), static_cast<size_t>(count));
    particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
    for (auto& p : particles_)
        if (p.remainingLifetime <= 0.0f) p.startLifetime = p.remainingLifetime = 1.0f;
}

}  // namespace gf
