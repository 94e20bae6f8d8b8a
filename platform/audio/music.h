#pragma once
// Music rendered at start-up: parts on a step grid (drums, a bass line, chords, arpeggios, a melody)
// over one chord per bar, played by synthesised instruments into one stereo loop without a seam.
#include "platform/audio/packed_pcm.h"
#include "platform/audio/pcm16.h"
#include "platform/audio/synth.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gf {

struct MusicPart {
    enum class Play { Hit, Root, Chord, Arp, Melody };
    std::string instrument;  // a patch of the instrument set handed to RenderMusic
    Play play = Play::Hit;   // Hit: the patch as it is; Root, Chord, Arp: from the bar's chord
    // One character per step, repeated every bar: 'x' a note, 'X' an accented one, anything else a rest.
    std::string pattern;
    int octave = 0;          // added to the notes, in octaves
    float gain = 1.0f;
    float pan = 0.0f;        // -1 left .. 1 right
    int gate = 0;            // steps a note is held; 0: until the part's next note
    int fromBar = 0, toBar = -1;  // the bars it plays in, [from, to); -1: to the end
    // Melody notes: the step from the loop's start, the MIDI note, the length in steps.
    std::vector<std::array<int, 3>> melody;
};

struct MusicTrack {
    float bpm = 100.0f;
    int stepsPerBar = 16;
    std::vector<std::vector<int>> chords;  // MIDI notes, one chord per bar; the loop has that many bars
    std::vector<MusicPart> parts;
};

float MidiToHz(float note);
// Seconds of one pass of the loop.
float MusicLength(const MusicTrack& track);
// Interleaved stereo, exactly one loop long; notes ringing past the end sound on at its start.
// Parts naming an instrument that is not in the set are skipped.
std::vector<float> RenderMusic(const MusicTrack& track, const std::map<std::string, SynthPatch>& instruments,
                               int sampleRate);
// The same loop scaled so that its loudest sample is at full scale, as 16-bit samples. Mixed a piece
// at a time: the whole loop is never held as floats.
std::vector<int16_t> RenderMusic16(const MusicTrack& track, const std::map<std::string, SynthPatch>& instruments,
                                   int sampleRate);
// The same samples packed without loss, a piece at a time: the loop is never held plain.
PackedPcm RenderMusicPacked(const MusicTrack& track, const std::map<std::string, SynthPatch>& instruments,
                            int sampleRate);

} // namespace gf
