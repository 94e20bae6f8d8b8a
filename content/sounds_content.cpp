#include "content/sounds_content.h"

#include "platform/audio/audio.h"
#include "platform/core/log.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace gf {

namespace {

using nlohmann::json;

Wave ReadWave(const std::string& name) {
    static const std::pair<const char*, Wave> waves[] = {
        {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square}, {"saw", Wave::Saw}, {"noise", Wave::Noise}};
    for (const auto& [n, w] : waves)
        if (name == n) return w;
    throw std::runtime_error("unknown wave '" + name + "'");
}

FilterKind ReadFilterKind(const std::string& name) {
    if (name == "lowpass") return FilterKind::LowPass;
    if (name == "highpass") return FilterKind::HighPass;
    if (name == "bandpass") return FilterKind::BandPass;
    throw std::runtime_error("unknown filter '" + name + "'");
}

// [a, b] pairs such as "fm": [ratio, index].
void Pair(const json& j, const char* key, float& a, float& b) {
    if (!j.contains(key)) return;
    const json& v = j.at(key);
    if (!v.is_array() || v.size() != 2) throw std::runtime_error(std::string("'") + key + "' is not [a, b]");
    a = v[0].get<float>();
    b = v[1].get<float>();
}

Envelope ReadEnvelope(const json& v) {
    if (!v.is_array() || v.size() != 5) throw std::runtime_error("'env' is not [attack, decay, sustain, hold, release]");
    Envelope e;
    e.attack = v[0].get<float>();
    e.decay = v[1].get<float>();
    e.sustain = v[2].get<float>();
    e.hold = v[3].get<float>();
    e.release = v[4].get<float>();
    if (e.attack < 0 || e.decay < 0 || e.hold < 0 || e.release < 0) throw std::runtime_error("an envelope time is negative");
    return e;
}

SynthLayer ReadLayer(const json& j) {
    SynthLayer l;
    l.wave = ReadWave(j.value("wave", "sine"));
    l.freq = j.value("freq", l.freq);
    l.freqEnd = j.value("to", 0.0f);
    l.sweep = j.value("sweep", 0.0f);
    l.gain = j.value("gain", 1.0f);
    l.delay = j.value("delay", 0.0f);
    l.pulse = j.value("pulse", l.pulse);
    l.detune = j.value("detune", 0.0f);
    l.drive = j.value("drive", 0.0f);
    Pair(j, "fm", l.fmRatio, l.fmIndex);
    Pair(j, "tremolo", l.tremoloRate, l.tremoloDepth);
    Pair(j, "vibrato", l.vibratoRate, l.vibratoDepth);
    if (j.contains("filter")) {
        const json& f = j.at("filter");
        l.filter = ReadFilterKind(f.value("type", "lowpass"));
        l.cutoff = f.value("cutoff", l.cutoff);
        l.cutoffEnd = f.value("to", 0.0f);
        l.resonance = f.value("q", l.resonance);
        Pair(f, "lfo", l.lfoRate, l.lfoDepth);
    }
    l.hasEnvelope = j.contains("env");
    if (l.hasEnvelope) l.env = ReadEnvelope(j.at("env"));
    if (j.contains("notes")) {
        for (const json& n : j.at("notes")) l.notes.push_back(MidiToHz(n.get<float>()));
        l.step = j.value("step", l.step);
    }
    if (l.freq <= 0.0f && l.wave != Wave::Noise) throw std::runtime_error("a layer's frequency must be above 0");
    return l;
}

SynthPatch ReadPatch(const json& j) {
    SynthPatch p;
    for (const json& layer : j.at("layers")) p.layers.push_back(ReadLayer(layer));
    if (p.layers.empty()) throw std::runtime_error("no layers");
    p.length = j.value("length", 0.0f);
    p.loop = j.value("loop", false);
    p.loopFade = j.value("loopFade", p.loopFade);
    p.baseFreq = j.value("base", p.baseFreq);
    if (p.loop && p.length <= 0.0f) throw std::runtime_error("a loop needs a 'length'");
    for (const SynthLayer& l : p.layers)
        if (!l.hasEnvelope && !p.loop) throw std::runtime_error("a layer of a one-shot sound needs an 'env'");
    if (PatchLength(p) > 30.0f) throw std::runtime_error("longer than 30 s");
    return p;
}

MusicPart::Play ReadPlay(const std::string& name) {
    static const std::pair<const char*, MusicPart::Play> plays[] = {{"hit", MusicPart::Play::Hit},
                                                                    {"root", MusicPart::Play::Root},
                                                                    {"chord", MusicPart::Play::Chord},
                                                                    {"arp", MusicPart::Play::Arp},
                                                                    {"melody", MusicPart::Play::Melody}};
    for (const auto& [n, p] : plays)
        if (name == n) return p;
    throw std::runtime_error("unknown way to play '" + name + "'");
}

MusicEntry ReadMusic(const json& j, const std::map<std::string, SynthPatch>& instruments) {
    MusicEntry e;
    MusicTrack& t = e.track;
    e.gain = j.value("gain", 1.0f);
    t.bpm = j.value("bpm", t.bpm);
    t.stepsPerBar = j.value("steps", t.stepsPerBar);
    if (t.bpm < 20.0f || t.bpm > 300.0f || t.stepsPerBar < 1) throw std::runtime_error("tempo or steps out of range");
    for (const json& chord : j.at("chords")) t.chords.push_back(chord.get<std::vector<int>>());
    if (t.chords.empty()) throw std::runtime_error("no chords (one per bar)");
    for (const json& pj : j.at("parts")) {
        MusicPart p;
        p.instrument = pj.at("instrument").get<std::string>();
        if (!instruments.count(p.instrument)) throw std::runtime_error("no instrument '" + p.instrument + "'");
        p.play = ReadPlay(pj.value("play", "hit"));
        p.pattern = pj.value("pattern", "");
        p.octave = pj.value("octave", 0);
        p.gain = pj.value("gain", 1.0f);
        p.pan = pj.value("pan", 0.0f);
        p.gate = pj.value("gate", 0);
        if (pj.contains("bars")) {
            const auto bars = pj.at("bars").get<std::vector<int>>();
            if (bars.size() != 2) throw std::runtime_error("'bars' is not [from, to]");
            p.fromBar = bars[0];
            p.toBar = bars[1];
        }
        if (pj.contains("melody"))
            for (const json& n : pj.at("melody")) p.melody.push_back(n.get<std::array<int, 3>>());
        t.parts.push_back(std::move(p));
    }
    if (MusicLength(t) > 60.0f) throw std::runtime_error("a loop longer than 60 s");
    return e;
}

template <class F>
void EachEntry(const json& doc, const char* section, const std::string& where, F&& read) {
    if (!doc.contains(section)) return;
    for (const auto& [name, entry] : doc.at(section).items()) {
        try {
            read(name, entry);
        } catch (const std::exception& e) {
            Log::Error("sounds: " + where + ": " + section + " '" + name + "': " + e.what() + "; left out");
        }
    }
}

} // namespace

std::string SoundsAssetPath() { return std::string(GF_ASSET_DIR) + "/sounds.json"; }

SoundBank ParseSoundBank(const json& doc, const std::string& where) {
    SoundBank bank;
    if (!doc.is_object()) {
        Log::Error("sounds: " + where + " is not a JSON object; the game is silent");
        return bank;
    }
    EachEntry(doc, "sounds", where, [&](const std::string& name, const json& j) {
        SoundBankEntry e;
        e.patch = ReadPatch(j);
        e.gain = j.value("gain", 1.0f);
        e.maxVoices = j.value("voices", e.maxVoices);
        e.ducksMusic = j.value("duck", false);
        bank.sounds[name] = std::move(e);
    });
    EachEntry(doc, "instruments", where, [&](const std::string& name, const json& j) { bank.instruments[name] = ReadPatch(j); });
    EachEntry(doc, "music", where, [&](const std::string& name, const json& j) { bank.music[name] = ReadMusic(j, bank.instruments); });
    return bank;
}

SoundBank ReadSoundBank(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Error("sounds: cannot open " + path + "; the game is silent");
        return {};
    }
    const json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        Log::Error("sounds: " + path + " is not valid JSON; the game is silent");
        return {};
    }
    return ParseSoundBank(doc, path);
}

void LoadSounds(Audio& audio, const SoundBank& bank) {
    if (!audio.hasOutput()) return;
    uint32_t seed = 1;
    for (const auto& [name, e] : bank.sounds) {
        std::vector<float> samples = RenderPatch(e.patch, Audio::kSampleRate, 1.0f, -1.0f, seed++);
        Normalize(samples);
        SoundSettings s;
        s.gain = e.gain;
        s.maxVoices = e.maxVoices;
        s.loop = e.patch.loop;
        s.ducksMusic = e.ducksMusic;
        audio.Define(name, std::move(samples), 1, s);
    }
    for (const auto& [name, e] : bank.music) {
        std::vector<float> samples = RenderMusic(e.track, bank.instruments, Audio::kSampleRate);
        Normalize(samples);
        SoundSettings s;
        s.gain = e.gain;
        s.maxVoices = 1;
        s.loop = true;
        s.bus = AudioBus::Music;
        audio.Define(name, std::move(samples), 2, s);
    }
}

} // namespace gf
