#pragma once
// Particle effects drawn as camera-facing sprites. Simulated in Update on scaled time (or unscaled).
// An effect on an overlay object (one with a RectTransform under a Canvas) lives in canvas units
// (reference pixels, y up) and is drawn in the overlay, in hierarchy order.
#include "platform/core/component.h"
#include "platform/render/color.h"
#include "platform/render/sprite.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace gf {

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    Color startColor = Colors::White;
    float startSize = 1.0f;
    float rotation = 0.0f;           // degrees about the view axis
    float startLifetime = 1.0f;
    float remainingLifetime = 1.0f;  // <= 0: dead
};

// A value drawn uniformly in [min, max] (equal ends: a constant).
struct Range {
    float min = 0.0f, max = 0.0f;
    Range() = default;
    Range(float v) : min(v), max(v) {}  // NOLINT: a constant reads naturally
    Range(float a, float b) : min(a), max(b) {}
};

class ParticleSystem : public Component {
public:
    enum class SimulationSpace { Local, World };
    enum class EmitShape { Point, Sphere, Hemisphere, Cone, Circle, Box };

    struct MainModule {
        float duration = 1.0f;
        bool loop = false;
        bool playOnAwake = false;
        Range startLifetime{1.0f};
        Range startSpeed{5.0f};
        Range startSize{0.5f};
        Range startRotation{0.0f};
        Color startColor = Colors::White;
        Color startColor2 = Colors::White;  // colours are drawn between the two; equal means constant
        float gravityModifier = 0.0f;       // times 9.81 downwards
        float drag = 0.0f;                  // fraction of speed lost per second
        int maxParticles = 1000;
        SimulationSpace simulationSpace = SimulationSpace::World;
        bool useUnscaledTime = false;
        // A constant colour for new particles (both ends of the colour range).
        // When given, each particle takes one of these colours instead (confetti).
        std::vector<Color> palette;
        void SetStartColor(const Color& c) { startColor = startColor2 = c; }
    };
    struct Burst {
        float time = 0.0f;
        int count = 10;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;      // particles per second while playing
        float rateOverDistance = 0.0f;   // particles per world unit the emitter moves
        std::vector<Burst> bursts;
    };
    struct ShapeModule {
        EmitShape shape = EmitShape::Cone;
        float radius = 0.25f;
        float angle = 25.0f;             // cone half-angle, degrees; the cone opens along local +z
        glm::vec3 boxSize{1.0f};
    };
    struct OverLifetime {
        Color endColor = Colors::White;  // colour multiplier reached at the end of life (alpha fades)
        float endSize = 1.0f;            // size multiplier reached at the end of life
        float spin = 0.0f;               // degrees per second
    };
    struct RendererModule {
        Sprite sprite;                   // empty: a soft round dot
        bool additive = false;           // glow (fire, sparks) instead of plain blending
        // Stretched along its velocity (speed lines, wind).
        bool stretch = false;
        float lengthScale = 2.0f;
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    OverLifetime overLifetime;
    RendererModule renderer;

    void Play();
    // Stops emitting; live particles die out unless clear is set.
    void Stop(bool clear = false);
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && !stopping_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }

    // The live particles, copied into `out` (which is resized); returns their number.
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles by the first `count` of `in` (all of them when count < 0).
    // Particles with remainingLifetime <= 0 get one of a second so they show.
    void SetParticles(const std::vector<Particle>& in, int count = -1);
    // Read by the renderer; positions are world space, or canvas units for overlay effects.
    const std::vector<Particle>& particles() const { return particles_; }
    // Whether this effect lives in the overlay (decided when it wakes up).
    bool inOverlay() const { return overlay_; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Advance(float dt);
    void SpawnOne();
    float Rand01();
    float Rand(const Range& r) { return r.min + (r.max - r.min) * Rand01(); }
    glm::vec3 EmitterPosition() const;

    void Reserve();
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool stopping_ = false;
    bool overlay_ = false;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    size_t nextBurst_ = 0;
    glm::vec3 lastEmitterPos_{0.0f};
    bool haveLastPos_ = false;
    uint64_t rng_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace gf
