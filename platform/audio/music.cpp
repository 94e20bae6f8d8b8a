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

namespace {

// A note as rendered, kept in 16 bits scaled to its own peak: half the memory of floats while the
// track is mixed, its rounding far below hearing.
struct RenderedNote {
    std::vector<int16_t> pcm;
    float unit = 0.0f;  // the value of one step of pcm

    explicit RenderedNote(const std::vector<float>& samples) : pcm(samples.size()) {
        float top = 0.0f;
        for (float s : samples) top = std::max(top, std::abs(s));
        if (top <= 0.0f) return;
        unit = top * kPcm16Unit;
        for (size_t i = 0; i < samples.size(); ++i) pcm[i] = ToPcm16(samples[i] / top);
    }
    size_t size() const { return pcm.size(); }
    float operator[](size_t i) const { return static_cast<float>(pcm[i]) * unit; }
};

// A rendered note at its place in the loop, with its gains.
struct PlacedNote {
    const RenderedNote* samples;
    size_t at;  // first frame, inside the loop
    float left, right, gain;
};

// The notes of the track, each rendered once however often it repeats (the map owns the samples).
struct Score {
    size_t loop = 0;  // frames
    std::map<std::tuple<const SynthPatch*, int, int>, RenderedNote> rendered;
    std::vector<PlacedNote> notes;  // in the order they are summed
};

Score Arrange(const MusicTrack& track, const std::map<std::string, SynthPatch>& instruments, int sampleRate) {
    Score score;
    const float stepSeconds = 60.0f / std::max(track.bpm, 1.0f) / 4.0f;
    score.loop = static_cast<size_t>(MusicLength(track) * static_cast<float>(sampleRate));
    if (score.loop == 0) return score;
    for (const MusicPart& part : track.parts) {
        auto it = instruments.find(part.instrument);
        if (it == instruments.end()) continue;
        const SynthPatch& patch = it->second;
        const float angle = (std::clamp(part.pan, -1.0f, 1.0f) + 1.0f) * std::numbers::pi_v<float> * 0.25f;
        const float left = std::cos(angle) * part.gain, right = std::sin(angle) * part.gain;
        for (const Note& note : PartNotes(part, track)) {
            auto key = std::make_tuple(&patch, note.midi, note.length);
            auto cached = score.rendered.find(key);
            if (cached == score.rendered.end()) {
                const float pitch = note.midi < 0 ? 1.0f : MidiToHz(static_cast<float>(note.midi)) / patch.baseFreq;
                // The note is held for its steps, less the envelope's attack and decay.
                const float held = static_cast<float>(note.length) * stepSeconds;
                float hold = -1.0f;
                if (!patch.layers.empty() && note.midi >= 0) {
                    const Envelope& env = patch.layers.front().env;
                    hold = std::max(0.0f, held - env.attack - env.decay);
                }
                cached = score.rendered.emplace(key, RenderedNote(RenderPatch(patch, sampleRate, pitch, hold, 7u + static_cast<uint32_t>(note.midi + 1)))).first;
            }
            const size_t at = static_cast<size_t>(static_cast<float>(note.step) * stepSeconds * static_cast<float>(sampleRate)) % score.loop;
            score.notes.push_back({&cached->second, at, left, right, note.gain});
        }
    }
    return score;
}

// Frames [from, to) of the loop, interleaved stereo, into `out` (zeroed by the caller). Notes ringing
// past the loop's end wrap round to its start. Each frame gets its notes' samples in the same order as
// RenderMusic adds them, so the pieces join into exactly the loop mixed at once.
void MixPiece(const Score& score, size_t from, size_t to, float* out) {
    const size_t loop = score.loop;
    for (const PlacedNote& note : score.notes) {
        const RenderedNote& samples = *note.samples;
        const size_t end = note.at + samples.size();  // past the loop's end when it wraps
        for (size_t lap = 0; lap * loop < end; ++lap) {
            const size_t lo = std::max(note.at, lap * loop + from), hi = std::min(end, lap * loop + to);
            for (size_t p = lo; p < hi; ++p) {
                const float s = samples[p - note.at];
                float* frame = out + 2 * (p - lap * loop - from);
                frame[0] += s * note.left * note.gain;
                frame[1] += s * note.right * note.gain;
            }
        }
    }
}

constexpr size_t kPieceFrames = 4096;

} // namespace

std::vector<float> RenderMusic(const MusicTrack& track, const std::map<std::string, SynthPatch>& instruments,
                               int sampleRate) {
    const Score score = Arrange(track, instruments, sampleRate);
    std::vector<float> out(2 * score.loop, 0.0f);
    // The whole loop at once, note by note, wrapping round at its end.
    for (const PlacedNote& note : score.notes) {
        size_t at = note.at;
        const RenderedNote& samples = *note.samples;
        for (size_t i = 0; i < samples.size(); ++i) {
            const float s = samples[i];
            out[2 * at] += s * note.left * note.gain;
            out[2 * at + 1] += s * note.right * note.gain;
            if (++at == score.loop) at = 0;
        }
    }
    return out;
}

namespace {

// The loop scaled so that its loudest sample is at full scale, handed over as 16-bit pieces of
// kPieceFrames frames: `take(samples, firstFrame, frames)`. Twice through in pieces: once for the
// loudest sample, once to scale. Mixing is cheap beside the synthesis, which is done once.
template <class Take>
void MixLoop16(const Score& score, Take&& take) {
    std::vector<float> piece(2 * kPieceFrames);
    std::vector<int16_t> pcm(2 * kPieceFrames);
    float top = 0.0f;
    for (size_t from = 0; from < score.loop; from += kPieceFrames) {
        const size_t to = std::min(score.loop, from + kPieceFrames);
        std::fill(piece.begin(), piece.end(), 0.0f);
        MixPiece(score, from, to, piece.data());
        for (size_t i = 0; i < 2 * (to - from); ++i) top = std::max(top, std::abs(piece[i]));
    }
    const float g = top > 1e-9f ? 1.0f / top : 1.0f;
    for (size_t from = 0; from < score.loop; from += kPieceFrames) {
        const size_t to = std::min(score.loop, from + kPieceFrames);
        std::fill(piece.begin(), piece.end(), 0.0f);
        MixPiece(score, from, to, piece.data());
        for (size_t i = 0; i < 2 * (to - from); ++i) pcm[i] = ToPcm16(piece[i] * g);
        take(pcm.data(), from, to - from);
    }
}

} // namespace

std::vector<int16_t> RenderMusic16(const MusicTrack& track, const std::map<std::string, SynthPatch>& instruments,
                                   int sampleRate) {
    const Score score = Arrange(track, instruments, sampleRate);
    std::vector<int16_t> out(2 * score.loop, 0);
    MixLoop16(score, [&out](const int16_t* pcm, size_t from, size_t frames) { std::copy_n(pcm, 2 * frames, out.begin() + static_cast<std::ptrdiff_t>(2 * from)); });
    return out;
}

PackedPcm RenderMusicPacked(const MusicTrack& track, const std::map<std::string, SynthPatch>& instruments,
                            int sampleRate) {
    static_assert(kPieceFrames == PackedPcm::kBlockFrames, "a piece is packed as one block");
    const Score score = Arrange(track, instruments, sampleRate);
    PackedPcm out;
    MixLoop16(score, [&out](const int16_t* pcm, size_t, size_t frames) { out.Append(pcm, static_cast<uint32_t>(frames)); });
    out.Finish();
    return out;
}

} // namespace gf
