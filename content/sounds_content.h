#pragma once
// The game's sounds and music, described in assets/sounds.json and synthesised at start-up.
#include "platform/audio/music.h"
#include "platform/audio/synth.h"

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace gf {

class Audio;

struct SoundBankEntry {
    SynthPatch patch;
    float gain = 1.0f;
    int maxVoices = 4;
    bool ducksMusic = false;
};

struct MusicEntry {
    MusicTrack track;
    float gain = 1.0f;
};

struct SoundBank {
    std::map<std::string, SoundBankEntry> sounds;
    std::map<std::string, SynthPatch> instruments;
    std::map<std::string, MusicEntry> music;
};

std::string SoundsAssetPath();
// Reads the bank; a damaged entry is logged and left out, a missing or broken file gives an empty bank.
SoundBank ReadSoundBank(const std::string& path);
SoundBank ParseSoundBank(const nlohmann::json& doc, const std::string& where);
// Synthesises every sound and track of the bank into `audio`. Without an output it does nothing.
void LoadSounds(Audio& audio, const SoundBank& bank);

} // namespace gf
