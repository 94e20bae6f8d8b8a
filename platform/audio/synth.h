#pragma once
// Sound synthesis at start-up: layers of oscillators or noise, each with an envelope, a pitch sweep, a
// swept filter, phase modulation, drive and tremolo, summed into one mono buffer for the mixer.
// Everything is deterministic: the same patch always gives the same samples.
#include <cstdint>
#include <vector>

namespace gf {

enum class Wave : uint8_t { Sine, Triangle, Square, Saw, Noise };
enum class FilterKind : uint8_t { None, LowPass, HighPass, BandPass };

// Silence to the peak in `attack`, down to `sustain` in `decay`, held for `hold`, to silence in `release`.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.2f;
    float sustain = 0.0f;
    float hold = 0.0f;
    float release = 0.05f;

    float Duration(float holdTime) const { return attack + decay + holdTime + release; }
    float At(float t, float holdTime) const;
};

struct SynthLayer {
    Wave wave = Wave::Sine;
    float freq = 440.0f;       // Hz at the start
    float freqEnd = 0.0f;      // Hz at the end of the sweep; 0: no sweep
    float sweep = 0.0f;        // seconds the sweep takes; 0: the layer's whole length
    float gain = 1.0f;
    float delay = 0.0f;        // seconds after the sound starts
    float pulse = 0.5f;        // square waves: the share of a cycle spent high
    float detune = 0.0f;       // cents: a second oscillator this far up thickens the tone
    float fmRatio = 0.0f;      // phase modulation by a sine at freq × ratio...
    float fmIndex = 0.0f;      // ...this deep at the envelope's peak (bells, chimes)
    float drive = 0.0f;        // tanh saturation; 0 is clean
    float tremoloRate = 0.0f, tremoloDepth = 0.0f;  // Hz, 0..1
    float vibratoRate = 0.0f, vibratoDepth = 0.0f;  // Hz, semitones
    FilterKind filter = FilterKind::None;
    float cutoff = 1000.0f;    // Hz
    float cutoffEnd = 0.0f;    // Hz at the layer's end; 0: fixed
    float resonance = 0.707f;  // Q
    float lfoRate = 0.0f, lfoDepth = 0.0f;  // the cutoff wanders by ± depth octaves at this rate (wind)
    bool hasEnvelope = true;   // false: full level for the whole sound (loops)
    Envelope env;
    // When set, the layer sounds once per note, `step` seconds apart, at the note's frequency.
    std::vector<float> notes;
    float step = 0.1f;
};

struct SynthPatch {
    std::vector<SynthLayer> layers;
    float length = 0.0f;     // seconds; 0: until the last layer has ended
    bool loop = false;       // the end is crossfaded into the start, so it repeats without a seam
    float loopFade = 0.05f;  // seconds of that crossfade
    float baseFreq = 440.0f; // a music note at f plays every layer at freq × f / baseFreq
};

// Seconds the patch lasts when `hold` (seconds; < 0: each envelope's own) replaces the envelopes' hold.
float PatchLength(const SynthPatch& patch, float hold = -1.0f);
// The patch as mono samples. `pitch` scales every frequency and cutoff.
std::vector<float> RenderPatch(const SynthPatch& patch, int sampleRate, float pitch = 1.0f, float hold = -1.0f,
                               uint32_t seed = 1);
// Scales the samples so that the loudest is at `peak`; silence stays silence.
void Normalize(std::vector<float>& samples, float peak = 1.0f);

} // namespace gf
