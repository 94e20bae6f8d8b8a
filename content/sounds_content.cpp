/*
 * Turns a JSON description of synthesised sounds, instruments and music into a SoundBank and
 * registers the bank's sounds and tracks with Audio for later rendering. Field readers are handed
 * defaults for single values, while an entry that cannot work at all throws LeftOut, which
 * EachEntry catches so that only that entry is lost. Instruments are read before music, because a
 * track's parts are checked against them. LoadSounds gives the render callbacks their own copies,
 * so the bank need not outlive the call.
 */
#include "content/sounds_content.h"

#include "content/content_reader.h"
#include "platform/audio/audio.h"
#include "platform/storage/asset_folder.h"

#include <memory>
#include <nlohmann/json.hpp>

namespace gf {

namespace {

using content::Entry;
using content::AtLeast;
using content::Between;
using content::Positive;

// A sound or piece of music that cannot be made from what its entry says.
struct LeftOut {
    std::string why;
};

// The current values of a and b serve as the default, so both must be initialised before the call.
void Pair(const Entry& j, const char* key, float& a, float& b, content::Limits limits = {}) {
    const glm::vec2 v = j.Vec2(key, {a, b}, limits);
    a = v.x;
    b = v.y;
}

// Anything but exactly five numbers gives the whole default envelope, never a partly filled one.
// Sustain comes third, before hold.
Envelope ReadEnvelope(const Entry& j) {
    Envelope e;
    const std::vector<float> v = j.Numbers("env", AtLeast(0.0));
    if (v.size() != 5) {
        j.Fault("env", "is not [attack, decay, sustain, hold, release], each at least 0", "using a plain envelope");
        return e;
    }
    e.attack = v[0];
    e.decay = v[1];
    e.sustain = v[2];
    e.hold = v[3];
    e.release = v[4];
    return e;
}

SynthLayer ReadLayer(const Entry& j) {
    SynthLayer l;
    l.wave = j.Choice<Wave>("wave",
                            {{"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square},
                             {"saw", Wave::Saw}, {"noise", Wave::Noise}},
                            Wave::Sine);
    l.freq = j.Number("freq", l.freq, Positive());
    l.freqEnd = j.Number("to", 0.0f, AtLeast(0.0));
    l.sweep = j.Number("sweep", 0.0f, AtLeast(0.0));
    l.gain = j.Number("gain", 1.0f, AtLeast(0.0));
    l.delay = j.Number("delay", 0.0f, AtLeast(0.0));
    l.pulse = j.Number("pulse", l.pulse, Between(0.0, 1.0));
    l.detune = j.Number("detune", 0.0f);
    l.drive = j.Number("drive", 0.0f, AtLeast(0.0));
    Pair(j, "fm", l.fmRatio, l.fmIndex, AtLeast(0.0));
    Pair(j, "tremolo", l.tremoloRate, l.tremoloDepth, AtLeast(0.0));
    Pair(j, "vibrato", l.vibratoRate, l.vibratoDepth);
    if (j.Has("filter")) {
        const Entry f = j.Child("filter");
        l.filter = f.Choice<FilterKind>(
            "type", {{"lowpass", FilterKind::LowPass}, {"highpass", FilterKind::HighPass}, {"bandpass", FilterKind::BandPass}},
            FilterKind::LowPass);
        l.cutoff = f.Number("cutoff", l.cutoff, Positive());
        l.cutoffEnd = f.Number("to", 0.0f, AtLeast(0.0));
        l.resonance = f.Number("q", l.resonance, Positive());
        Pair(f, "lfo", l.lfoRate, l.lfoDepth, AtLeast(0.0));
    }
    // Set even when ReadEnvelope turns the array down: a malformed "env" still counts as an
    // envelope, so ReadPatch does not drop a one-shot sound for it.
    l.hasEnvelope = j.Has("env");
    if (l.hasEnvelope) l.env = ReadEnvelope(j);
    if (j.Has("notes")) {
        // Notes are MIDI numbers, stored as frequencies; in standard tuning 69 is 440 Hz.
        for (const float n : j.Numbers("notes", Between(0.0, 127.0))) l.notes.push_back(MidiToHz(n));
        l.step = j.Number("step", l.step, AtLeast(0.0));  // 0: the notes sound together
    }
    return l;
}

// Serves sounds and instruments alike, so both obey the same limits. Each check throws, and the
// caller stores nothing from a rejected patch.
SynthPatch ReadPatch(const Entry& j) {
    SynthPatch p;
    for (const Entry& layer : j.List("layers")) p.layers.push_back(ReadLayer(layer));
    if (p.layers.empty()) throw LeftOut{"has no layers"};
    p.length = j.Number("length", 0.0f, AtLeast(0.0));
    p.loop = j.Bool("loop", false);
    p.loopFade = j.Number("loopFade", p.loopFade, AtLeast(0.0));
    p.baseFreq = j.Number("base", p.baseFreq, Positive());
    // A length of 0 means none was given, and a loop needs to know where to repeat.
    if (p.loop && p.length <= 0.0f) throw LeftOut{"is a loop without a \"length\""};
    // One bare layer is enough to reject a one-shot patch; a loop may go without an envelope.
    for (const SynthLayer& l : p.layers)
        if (!l.hasEnvelope && !p.loop) throw LeftOut{"has a layer without an \"env\", which a one-shot sound needs"};
    if (PatchLength(p) > 30.0f) throw LeftOut{"lasts longer than 30 s"};
    return p;
}

// An instrument that ReadPatch rejected is missing from the map too, so a track that plays it is
// dropped as well. One bad part loses the whole track, not just the part.
MusicEntry ReadMusic(const Entry& j, const std::map<std::string, SynthPatch>& instruments) {
    MusicEntry e;
    MusicTrack& t = e.track;
    e.gain = j.Number("gain", 1.0f, AtLeast(0.0));
    t.bpm = j.Number("bpm", t.bpm, Between(20.0, 300.0));
    t.stepsPerBar = j.Int("steps", t.stepsPerBar, Between(1, 64));
    if (!j.Require({"chords", "parts"})) throw LeftOut{"cannot be played"};
    t.chords = j.IntRows("chords", 0, Between(0, 127));
    if (t.chords.empty()) throw LeftOut{"has no chords (one per bar)"};
    for (const Entry& pj : j.List("parts")) {
        MusicPart p;
        p.instrument = pj.Text("instrument", "");
        if (!instruments.count(p.instrument))
            throw LeftOut{"plays the instrument \"" + p.instrument + "\", which the file does not have"};
        p.play = pj.Choice<MusicPart::Play>("play",
                                            {{"hit", MusicPart::Play::Hit},
                                             {"root", MusicPart::Play::Root},
                                             {"chord", MusicPart::Play::Chord},
                                             {"arp", MusicPart::Play::Arp},
                                             {"melody", MusicPart::Play::Melody}},
                                            MusicPart::Play::Hit);
        p.pattern = pj.Text("pattern", "");
        p.octave = pj.Int("octave", 0, Between(-4, 4));
        p.gain = pj.Number("gain", 1.0f, AtLeast(0.0));
        p.pan = pj.Number("pan", 0.0f, Between(-1.0, 1.0));
        p.gate = pj.Int("gate", 0, AtLeast(0));
        const glm::ivec2 range = pj.IntPair("bars", {p.fromBar, p.toBar}, AtLeast(-1));
        p.fromBar = range.x;
        p.toBar = range.y;
        // The 3 asks for rows of three numbers, which the loop body indexes without a check.
        for (const std::vector<int>& note : pj.IntRows("melody", 3, Between(0, 4096)))
            p.melody.push_back({note[0], note[1], note[2]});
        t.parts.push_back(std::move(p));
    }
    if (MusicLength(t) > 60.0f) throw LeftOut{"is a loop longer than 60 s"};
    return e;
}

// The catch sits inside the loop, so the entries after a rejected one are still read. Only LeftOut
// is caught here; any other exception leaves the function.
template <class F>
void EachEntry(const Entry& doc, const char* section, F&& read) {
    for (const auto& [name, entry] : doc.Members(section)) {
        try {
            read(name, entry);
        } catch (const LeftOut& e) {
            entry.Problem(e.why + "; left out");
        }
    }
}

} // namespace

std::string SoundsAssetPath() { return AssetFolder::File("sounds.json"); }

SoundBank ParseSoundBank(const nlohmann::json& doc, const std::string& where) {
    SoundBank bank;
    const auto file = content::Source::FromJson(doc, where);
    const Entry root = file->Root();
    EachEntry(root, "sounds", [&](const std::string& name, const Entry& j) {
        SoundBankEntry e;
        e.patch = ReadPatch(j);
        e.gain = j.Number("gain", 1.0f, AtLeast(0.0));
        e.maxVoices = j.Int("voices", e.maxVoices, Between(1, 24));
        e.ducksMusic = j.Bool("duck", false);
        bank.sounds[name] = std::move(e);
    });
    // C++17 evaluates the right side of an assignment first, so a throwing ReadPatch leaves no
    // empty instrument under its name.
    EachEntry(root, "instruments", [&](const std::string& name, const Entry& j) { bank.instruments[name] = ReadPatch(j); });
    EachEntry(root, "music", [&](const std::string& name, const Entry& j) { bank.music[name] = ReadMusic(j, bank.instruments); });
    return bank;
}

SoundBank ReadSoundBank(const std::string& path) {
    std::string text;
    if (!content::ReadText(path, text)) {
        content::Report(path, "", "cannot be opened; the game is silent");
        return {};
    }
    // With false as the third argument the parser reports a syntax error as a discarded value
    // instead of throwing.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        content::Report(path, "", "is not valid JSON; the game is silent");
        return {};
    }
    return ParseSoundBank(doc, path);
}

void LoadSounds(Audio& audio, const SoundBank& bank) {
    if (!audio.hasOutput()) return;
    // Synthesised when first needed or between the first frames: start-up shows the menu without
    // waiting for a dozen seconds of music.
    uint32_t seed = 1;
    // The map runs in name order, so the same bank gives the same seeds on each run; a new name
    // shifts the seeds of those after it.
    for (const auto& [name, e] : bank.sounds) {
        SoundSettings s;
        s.gain = e.gain;
        s.maxVoices = e.maxVoices;
        s.loop = e.patch.loop;
        s.ducksMusic = e.ducksMusic;
        // seed++ runs when the callback is made, not when it renders, so the order of rendering
        // does not change which seed a sound gets.
        audio.DefineLater(name, [patch = e.patch, seed = seed++] {
            std::vector<float> samples = RenderPatch(patch, Audio::kSampleRate, 1.0f, -1.0f, seed);
            Normalize(samples);
            return samples;
        }, 1, s);
    }
    // One copy shared by the track callbacks; it stays alive until the last of them is destroyed.
    auto instruments = std::make_shared<const std::map<std::string, SynthPatch>>(bank.instruments);
    for (const auto& [name, e] : bank.music) {
        SoundSettings s;
        s.gain = e.gain;
        s.maxVoices = 1;
        s.loop = true;
        s.bus = AudioBus::Music;
        audio.DefineLaterPacked(name, [track = e.track, instruments] {
            return RenderMusicPacked(track, *instruments, Audio::kSampleRate);
        }, s);
    }
}

} // namespace gf
