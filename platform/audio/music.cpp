#include "platform/audio/music.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace gf {

namespace {


struct Note {
    int step;    // from the loop's start
    int midi;    // -1: the instrument's own pitch
    int length;  // steps
    float gain;
};

bool IsHit(char c) { return c == 'x' || c == 'X'; }

// The steps of one bar of the pattern that carry a note, with the steps to the part's next note.
std::vector<Note> PatternNotes(const MusicPart& part, int bar, int steps, const std::vector<int>& chord) {
    std::vector<Note> out;
    if (part.pattern.empty() || chord.empty()) return out;
    std::vector<int> hits;
    for (int s = 0; s < steps; ++s)
        if (IsHit(part.pattern[static_cast<size_t>(s) % part.pattern.size()])) hits.push_back(s);
    const int shift = 12 * part.octave;
    for (size_t k = 0; k < hits.size(); ++k) {
        const int s = hits[k];
        const int next = k + 1 < hits.size() ? hits[k + 1] : steps;
        const int length = part.gate > 0 ? part.gate : next - s;
        const float gain = part.pattern[static_cast<size_t>(s) % part.pattern.size()] == 'X' ? 1.0f : 0.75f;
        const int at = bar * steps + s;
        switch (part.play) {
        case MusicPart::Play::Hit: out.push_back({at, -1, length, gain}); break;
        case MusicPart::Play::Root: out.push_back({at, chord.front() + shift, length, gain}); break;
        case MusicPart::Play::Arp: out.push_back({at, chord[k % chord.size()] + shift, length, gain}); break;
        case MusicPart::Play::Chord:
            for (int n : chord) out.push_back({at, n + shift, length, gain / std::sqrt(static_cast<float>(chord.size()))});
            break;
        case MusicPart::Play::Melody: break;
        }
    }
    return out;
}

std::vector<Note> PartNotes(const MusicPart& part, const MusicTrack& track) {
    const int bars = static_cast<int>(track.chords.size());
    const int to = part.toBar < 0 ? bars : std::min(part.toBar, bars);
    std::vector<Note> notes;
    if (part.play == MusicPart::Play::Melody) {
        for (const auto& m : part.melody) {
            const int bar = m[0] / std::max(1, track.stepsPerBar);
            if (bar >= part.fromBar && bar < to) notes.push_back({m[0], m[1] + 12 * part.octave, std::max(1, m[2]), 1.0f});
        }
        return notes;
    }
    for (int bar = std::max(0, part.fromBar); bar < to; ++bar) {
        auto barNotes = PatternNotes(part, bar, track.stepsPerBar, track.chords[static_cast<size_t>(bar)]);
        notes.insert(notes.end(), barNotes.begin(), barNotes.end());
    }
    return notes;
}

} // namespace

float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

float MusicLength(const MusicTrack& track) {
    const float step = 60.0f / std::max(track.bpm, 1.0f) / 4.0f;
    return step * static_cast<float>(track.stepsPerBar) * static_cast<float>(track.chords.size());
}

std::vector<float> RenderMusic(const MusicTrack& track, const std::map<std::string, SynthPatch>& instruments,
                               int sampleRate) {
    const float stepSeconds = 60.0f / std::max(track.bpm, 1.0f) / 4.0f;
    const auto loop = static_cast<size_t>(MusicLength(track) * static_cast<float>(sampleRate));
    std::vector<float> out(2 * loop, 0.0f);
    if (loop == 0) return out;
    // Repeated notes are rendered once.
    std::map<std::tuple<const SynthPatch*, int, int>, std::vector<float>> rendered;
    for (const MusicPart& part : track.parts) {
        auto it = instruments.find(part.instrument);
        if (it == instruments.end()) continue;
        const SynthPatch& patch = it->second;
        const float angle = (std::clamp(part.pan, -1.0f, 1.0f) + 1.0f) * std::numbers::pi_v<float> * 0.25f;
        const float left = std::cos(angle) * part.gain, right = std::sin(angle) * part.gain;
        for (const Note& note : PartNotes(part, track)) {
            auto key = std::make_tuple(&patch, note.midi, note.length);
            auto cached = rendered.find(key);
            if (cached == rendered.end()) {
                const float pitch = note.midi < 0 ? 1.0f : MidiToHz(static_cast<float>(note.midi)) / patch.baseFreq;
                // The note is held for its steps, less the envelope's attack and decay.
                const float held = static_cast<float>(note.length) * stepSeconds;
                float hold = -1.0f;
                if (!patch.layers.empty() && note.midi >= 0) {
                    const Envelope& env = patch.layers.front().env;
                    hold = std::max(0.0f, held - env.attack - env.decay);
                }
                cached = rendered.emplace(key, RenderPatch(patch, sampleRate, pitch, hold, 7u + static_cast<uint32_t>(note.midi + 1))).first;
            }
            const std::vector<float>& samples = cached->second;
            size_t at = static_cast<size_t>(static_cast<float>(note.step) * stepSeconds * static_cast<float>(sampleRate)) % loop;
            for (float s : samples) {
                out[2 * at] += s * left * note.gain;
                out[2 * at + 1] += s * right * note.gain;
                if (++at == loop) at = 0;
            }
        }
    }
    return out;
}

} // namespace gf
