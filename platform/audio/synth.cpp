/*
 * Turns a patch into mono samples by adding up its layers. RenderPatch sizes a zeroed buffer from
 * PatchLength, then RenderLayer adds each layer, or each of its notes, into it; for a looping
 * patch CloseLoop finally folds an extra tail over the start. Within a layer each sample runs from
 * the oscillator through filter, drive and tremolo to the envelope level and gain. Phases, noise
 * state and filter memory last for one RenderLayer call, so soundings share only the buffer.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gf {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Smooths the jump of a saw or square edge (PolyBLEP), so high notes do not alias harshly.
float Blep(float t, float dt) {
    // Just after the edge the correction runs from -1 up to 0 over one sample step; just before
    // it, from 0 up to 1. Subtracted from a saw, both sides meet at 0 in the middle of the jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

class Noise {
public:
    // A xorshift state of zero would stay zero for good, so a zero seed is replaced.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) * (2.0f / 4294967296.0f) - 1.0f;
    }

private:
    uint32_t state_;
};

// The oscillator's value at `phase` (cycles, 0..1) stepping by `dt` cycles a sample.
float Oscillate(Wave wave, float phase, float dt, float pulse, Noise& noise) {
    switch (wave) {
    case Wave::Sine: return std::sin(static_cast<float>(kTwoPi) * phase);
    case Wave::Triangle: return 4.0f * std::abs(phase - 0.5f) - 1.0f;
    case Wave::Saw: return 2.0f * phase - 1.0f - Blep(phase, dt);
    case Wave::Square: {
        float v = phase < pulse ? 1.0f : -1.0f;
        v += Blep(phase, dt);
        // The falling edge sits at `pulse`, so the phase is shifted to put that edge at 0, where
        // Blep expects it: phase 0.25 with pulse 0.5 gives -0.25, wrapped to 0.75.
        float down = phase - pulse;
        if (down < 0.0f) down += 1.0f;
        v -= Blep(down, dt);
        return v;
    }
    case Wave::Noise: return noise.Next();
    }
    return 0.0f;
}

// A state-variable filter in its trapezoidal form: stable under fast cutoff sweeps.
class Filter {
public:
    void Tune(float cutoff, float q, int rate) {
        // The upper limit stays below half the sample rate, where the tangent below would blow up.
        // Retuning leaves ic1_ and ic2_ alone, so a sweep carries on from the filter's present
        // state.
        const float fc = std::clamp(cutoff, 10.0f, 0.45f * static_cast<float>(rate));
        const float g = std::tan(std::numbers::pi_v<float> * fc / static_cast<float>(rate));
        k_ = 1.0f / std::max(q, 0.1f);
        a1_ = 1.0f / (1.0f + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    float Run(float x, FilterKind kind) {
        const float v3 = x - ic2_;
        const float v1 = a1_ * ic1_ + a2_ * v3;
        const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        // The two integrator states carry over to the next sample, so Run must be called once per
        // sample, in order, and after a first Tune.
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        switch (kind) {
        case FilterKind::LowPass: return v2;
        case FilterKind::BandPass: return v1;
        case FilterKind::HighPass: return x - k_ * v1 - v2;
        case FilterKind::None: break;
        }
        return x;
    }

private:
    float k_ = 1.0f, a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f, ic1_ = 0.0f, ic2_ = 0.0f;
};

// Eases from a to b as x runs 0..1: fast at first, the way struck things die away.
float DieAway(float a, float b, float x) {
    // Halfway from 1 to 0, r is 0.5 and the level is already down to 0.125.
    const float r = 1.0f - std::clamp(x, 0.0f, 1.0f);
    return b + (a - b) * r * r * r;
}

// Moves by equal ratios in equal times, so pitch glides evenly to the ear: 400 to 100 passes 200
// halfway. An end of 0 means no sweep and returns the start value.
float Sweep(float from, float to, float x) {
    if (to <= 0.0f || from <= 0.0f) return from;
    return from * std::pow(to / from, std::clamp(x, 0.0f, 1.0f));
}

float LayerHold(const SynthLayer& layer, float hold) { return hold >= 0.0f ? hold : layer.env.hold; }

// Seconds one sounding of the layer lasts (a looping patch's layers last as long as the patch).
float LayerDuration(const SynthLayer& layer, float hold) {
    return layer.hasEnvelope ? layer.env.Duration(LayerHold(layer, hold)) : 0.0f;
}

void RenderLayer(const SynthLayer& layer, float freq, float startSeconds, float duration, float hold, int rate,
                 uint32_t seed, std::vector<float>& out) {
    const auto start = static_cast<size_t>(std::max(0.0f, startSeconds) * static_cast<float>(rate));
    // Leaving here also keeps a negative duration, from an endless layer delayed past the buffer,
    // out of the conversion below.
    if (start >= out.size()) return;
    const size_t count = std::min(out.size() - start, static_cast<size_t>(duration * static_cast<float>(rate)) + 1);
    const float dt = 1.0f / static_cast<float>(rate);
    const float sweepTime = layer.sweep > 0.0f ? layer.sweep : duration;
    const float holdTime = LayerHold(layer, hold);
    // Sweep end and cutoffs follow the note, keeping the timbre: a 440 Hz layer played at 880
    // doubles a 1000 Hz cutoff to 2000.
    const float pitchScale = layer.freq > 0.0f ? freq / layer.freq : 1.0f;
    const float cutoffEnd = layer.cutoffEnd > 0.0f ? layer.cutoffEnd * pitchScale : 0.0f;
    const float detuneRatio = std::pow(2.0f, layer.detune / 1200.0f);
    Noise noise(seed);
    Filter filter;
    // Doubles, wrapped every sample, so rounding does not build up into drift; the second
    // oscillator starts a quarter cycle away from the first.
    double phase = 0.0, phase2 = 0.25, fmPhase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) * dt;
        const float x = duration > 0.0f ? t / duration : 0.0f;
        float f = Sweep(freq, layer.freqEnd * pitchScale, t / std::max(sweepTime, dt));
        if (layer.vibratoDepth > 0.0f)
            f *= std::pow(2.0f, layer.vibratoDepth / 12.0f * std::sin(static_cast<float>(kTwoPi) * layer.vibratoRate * t));
        const float level = layer.hasEnvelope ? layer.env.At(t, holdTime) : 1.0f;
        const float step = f * dt;
        float fm = 0.0f;
        if (layer.fmRatio > 0.0f && layer.fmIndex > 0.0f) {
            // The index is in radians and the phase in cycles, hence the division. Scaling by the
            // level makes the tone purer as the note fades.
            fm = layer.fmIndex * level * std::sin(static_cast<float>(kTwoPi * fmPhase)) / static_cast<float>(kTwoPi);
            fmPhase += static_cast<double>(step * layer.fmRatio);
            fmPhase -= std::floor(fmPhase);
        }
        float p = static_cast<float>(phase) + fm;
        p -= std::floor(p);
        float v = Oscillate(layer.wave, p, step, layer.pulse, noise);
        if (layer.detune != 0.0f && layer.wave != Wave::Noise) {
            float p2 = static_cast<float>(phase2) + fm;
            p2 -= std::floor(p2);
            v = 0.5f * (v + Oscillate(layer.wave, p2, step * detuneRatio, layer.pulse, noise));
            phase2 += static_cast<double>(step * detuneRatio);
            phase2 -= std::floor(phase2);
        }
        phase += static_cast<double>(step);
        phase -= std::floor(phase);
        if (layer.filter != FilterKind::None) {
            // Tuning takes a tangent and powers, so it is done every 16th sample; i = 0 is among
            // them, so the filter is tuned before its first Run.
            if (i % 16 == 0) {
                float c = Sweep(layer.cutoff * pitchScale, cutoffEnd, x);
                if (layer.lfoDepth > 0.0f)
                    c *= std::pow(2.0f, layer.lfoDepth * std::sin(static_cast<float>(kTwoPi) * layer.lfoRate * t));
                filter.Tune(c, layer.resonance, rate);
            }
            v = filter.Run(v, layer.filter);
        }
        // Dividing by the curve's value at 1 keeps full scale at full scale while quieter samples
        // rise: with drive 1, 0.5 becomes about 0.79.
        if (layer.drive > 0.0f) v = std::tanh(v * (1.0f + layer.drive)) / std::tanh(1.0f + layer.drive);
        if (layer.tremoloDepth > 0.0f)
            v *= 1.0f - layer.tremoloDepth * (0.5f + 0.5f * std::sin(static_cast<float>(kTwoPi) * layer.tremoloRate * t));
        out[start + i] += v * level * layer.gain;
    }
}

// The tail past the loop's end folds over its start with an equal-power crossfade.
void CloseLoop(std::vector<float>& samples, size_t loopFrames) {
    if (samples.size() <= loopFrames) {
        samples.resize(loopFrames, 0.0f);
        return;
    }
    // No longer than the loop, so the writes never reach the tail still to be read.
    const size_t fade = std::min(samples.size() - loopFrames, loopFrames);
    for (size_t i = 0; i < fade; ++i) {
        const float w = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade);
        const float in = std::sin(w * std::numbers::pi_v<float> * 0.5f), out = std::cos(w * std::numbers::pi_v<float> * 0.5f);
        // The first samples are almost wholly the tail, which continues the loop's last sample; by
        // the end of the fade the start's own sound has taken over.
        samples[i] = samples[i] * in + samples[loopFrames + i] * out;
    }
    samples.resize(loopFrames);
}

} // namespace

float Envelope::At(float t, float holdTime) const {
    // Each stage takes its own length off t before the next is tested. The strict comparisons skip
    // stages of zero length, so none divides by zero.
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    t -= attack;
    if (t < decay) return DieAway(1.0f, sustain, t / decay);
    t -= decay;
    if (t < holdTime) return sustain;
    t -= holdTime;
    if (t < release) return DieAway(sustain, 0.0f, t / release);
    return 0.0f;
}

float PatchLength(const SynthPatch& patch, float hold) {
    if (patch.length > 0.0f) return patch.length;
    float end = 0.0f;
    for (const SynthLayer& layer : patch.layers) {
        // Five notes 0.1 s apart put the last start 0.4 s after the first.
        const float repeats = layer.notes.empty() ? 0.0f : static_cast<float>(layer.notes.size() - 1) * layer.step;
        end = std::max(end, layer.delay + repeats + LayerDuration(layer, hold));
    }
    return end;
}

std::vector<float> RenderPatch(const SynthPatch& patch, int sampleRate, float pitch, float hold, uint32_t seed) {
    const float length = PatchLength(patch, hold);
    const float fadeSeconds = patch.loop ? std::min(patch.loopFade, length * 0.5f) : 0.0f;
    const auto loopFrames = static_cast<size_t>(length * static_cast<float>(sampleRate));
    std::vector<float> out(loopFrames + static_cast<size_t>(fadeSeconds * static_cast<float>(sampleRate)), 0.0f);
    // Counts the crossfade tail too, so layers without an envelope sound on through it and
    // CloseLoop has something to fold.
    const float total = static_cast<float>(out.size()) / static_cast<float>(sampleRate);
    uint32_t layerSeed = seed;
    for (const SynthLayer& layer : patch.layers) {
        // A new seed per layer, with the note's index added below, keeps noise layers and notes
        // from repeating one another; unsigned overflow simply wraps.
        layerSeed = layerSeed * 1664525u + 1013904223u;
        const float duration = layer.hasEnvelope ? LayerDuration(layer, hold) : total - layer.delay;
        if (layer.notes.empty()) {
            RenderLayer(layer, layer.freq * pitch, layer.delay, duration, hold, sampleRate, layerSeed, out);
            continue;
        }
        for (size_t n = 0; n < layer.notes.size(); ++n)
            RenderLayer(layer, layer.notes[n] * pitch, layer.delay + static_cast<float>(n) * layer.step, duration, hold,
                        sampleRate, layerSeed + static_cast<uint32_t>(n), out);
    }
    if (patch.loop) CloseLoop(out, loopFrames);
    return out;
}

void Normalize(std::vector<float>& samples, float peak) {
    float top = 0.0f;
    for (float s : samples) top = std::max(top, std::abs(s));
    // Near silence is left alone rather than divided by almost zero.
    if (top <= 1e-9f) return;
    const float g = peak / top;
    for (float& s : samples) s *= g;
}

} // namespace gf
