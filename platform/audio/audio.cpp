/*
 * Turns the game's sound calls into commands for a mixer and keeps the table of sounds those
 * commands refer to. A name maps to an id that indexes the published sample data, and a sound
 * defined for later holds its id with no data until it is first needed or its turn comes at the
 * end of a frame. Playing makes the sound if necessary, picks a voice number and posts a command;
 * without an output the command is dropped. The mix reaches the listener through a device, or is
 * pulled here into a sink in step with the engine's clock. Switch states are kept as fields, so
 * they can be sent again when an output appears.
 */
#include "platform/audio/audio.h"

#include "platform/audio/pcm16.h"
#include "platform/audio/wav_file.h"
#include "platform/camera/main_camera.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gf {

namespace {
// The most frames rendered in one go. The buffer holds two floats per frame, so it needs 2 * 1024
// = 2048 of them.
constexpr int kPullChunk = 1024;
}

Audio::Audio(Engine& engine) : engine_(engine), mixer_(std::make_unique<Mixer>()) {}

Audio::~Audio() {
    device_.reset();
    sink_.reset();
}

bool Audio::OpenDevice() {
    if (device_) return true;
    std::string why;
    device_ = OpenAudioDevice(*mixer_, why);
    if (!device_) {
        Log::Warn("audio: no sound device (" + why + "); the game plays on silently");
        return false;
    }
    Log::Info("audio: " + device_->Describe());
    // Commands posted before there was an output were dropped, so the mixer has not yet heard the
    // stored switches.
    SendSwitches();
    return true;
}

bool Audio::WriteWav(const std::string& path) {
    std::string why;
    auto sink = WavFileSink::Create(path, kSampleRate, why);
    if (!sink) {
        Log::Error("audio: cannot write " + path + " (" + why + ")");
        return false;
    }
    PullInto(std::move(sink));
    return true;
}

void Audio::PullInto(std::unique_ptr<AudioSink> sink) {
    sink_ = std::move(sink);
    pull_.assign(2 * kPullChunk, 0.0f);
    // The file starts now: what the clock has already passed is not owed.
    pulledFrames_ = static_cast<uint64_t>(std::llround(engine_.time().realtimeDouble() * kSampleRate));
    SendSwitches();
}

void Audio::SendSwitches() {
    SetSoundOn(soundOn_);
    SetMusicOn(musicOn_);
    SetMasterGain(masterGain_);
}

void Audio::EndOfFrame() {
    // The first frame is drawn without waiting for any sound; then one sound a frame, the music first
    // when a track waits for it.
    if (!toMake_.empty() && engine_.time().frameCount() >= 2) {
        auto waiting = musicWaits_ ? ids_.find(musicName_) : ids_.end();
        const int id = waiting != ids_.end() && toMake_.count(waiting->second) ? waiting->second : toMake_.begin()->first;
        Make(id);
    }
    if (!sink_) return;
    // The total is worked out from the clock each time instead of adding up frame lengths, so
    // rounding errors cannot accumulate. If 2500 frames are owed, the loop writes 1024, 1024 and
    // 452.
    const auto due = static_cast<uint64_t>(std::llround(engine_.time().realtimeDouble() * kSampleRate));
    while (pulledFrames_ < due) {
        const int n = static_cast<int>(std::min<uint64_t>(due - pulledFrames_, kPullChunk));
        mixer_->Render(pull_.data(), n);
        sink_->Write(pull_.data(), n);
        pulledFrames_ += static_cast<uint64_t>(n);
    }
}

SoundId Audio::Define(const std::string& name, const std::vector<float>& samples, int channels, const SoundSettings& settings) {
    return Define16(name, ToPcm16(samples), channels, settings);
}

SoundId Audio::Define16(const std::string& name, std::vector<int16_t> samples, int channels, const SoundSettings& settings) {
    if (channels != 1 && channels != 2) {
        Log::Error("audio: sound '" + name + "' has " + std::to_string(channels) + " channels; only 1 or 2 play");
        return {};
    }
    auto data = std::make_unique<SoundData>();
    data->pcm16 = std::move(samples);
    data->channels = channels;
    return Install(name, std::move(data), settings);
}

SoundId Audio::DefinePacked(const std::string& name, PackedPcm samples, const SoundSettings& settings) {
    auto data = std::make_unique<SoundData>();
    data->packed = std::move(samples);
    data->channels = 2;
    return Install(name, std::move(data), settings);
}

// Both immediate and delayed definitions end here. A known name keeps its id, so ids already
// handed out play the new samples; a new name gets the next index, which is why ids_ and byId_
// must grow together.
SoundId Audio::Install(const std::string& name, std::unique_ptr<SoundData> data, const SoundSettings& settings) {
    auto it = ids_.find(name);
    const int id = it != ids_.end() ? it->second : static_cast<int>(byId_.size());
    if (id >= Mixer::kMaxSounds) {
        Log::Error("audio: no room for sound '" + name + "'");
        return {};
    }
    // A direct definition cancels a maker still queued under this id, which would otherwise
    // replace these samples later.
    toMake_.erase(id);
    data->gain = std::max(0.0f, settings.gain);
    data->loop = settings.loop;
    data->bus = settings.bus;
    data->ducksMusic = settings.ducksMusic;
    data->maxVoices = std::max(1, settings.maxVoices);
    // The plain pointer is taken before the move empties data; sounds_ then owns the samples for
    // as long as the mixer may read them.
    const SoundData* published = data.get();
    sounds_.push_back(std::move(data));
    if (it == ids_.end()) {
        ids_.emplace(name, id);
        byId_.push_back(published);
    } else {
        byId_[static_cast<size_t>(id)] = published;
    }
    mixer_->Publish(id, published);
    return SoundId{id};
}

SoundId Audio::DefineLater(const std::string& name, std::function<std::vector<float>()> make, int channels,
                           const SoundSettings& settings) {
    return DefineLater16(name, [make = std::move(make)] { return make ? ToPcm16(make()) : std::vector<int16_t>{}; },
                         channels, settings);
}

SoundId Audio::DefineLater16(const std::string& name, std::function<std::vector<int16_t>()> make, int channels,
                             const SoundSettings& settings) {
    return Later(name, SoundToMake{name, std::move(make), {}, channels, settings});
}

SoundId Audio::DefineLaterPacked(const std::string& name, std::function<PackedPcm()> make, const SoundSettings& settings) {
    return Later(name, SoundToMake{name, {}, std::move(make), 2, settings});
}

// Reserves the id at once, so callers can hold it before any samples exist. Redefining a sound
// that is already made leaves the old samples in place until the new maker runs, and a second
// maker for the same id replaces the first.
SoundId Audio::Later(const std::string& name, SoundToMake m) {
    auto it = ids_.find(name);
    const int id = it != ids_.end() ? it->second : static_cast<int>(byId_.size());
    if (id >= Mixer::kMaxSounds) {
        Log::Error("audio: no room for sound '" + name + "'");
        return {};
    }
    if (it == ids_.end()) {
        ids_.emplace(name, id);
        byId_.push_back(nullptr);
    }
    toMake_[id] = std::move(m);
    return SoundId{id};
}

void Audio::Make(int id) {
    // Taking the entry out of the map first keeps m alive: Install erases this id from toMake_
    // while still using the name it was passed by reference. It also makes the nested Make call in
    // Start do nothing.
    auto node = toMake_.extract(id);
    if (node.empty()) return;
    SoundToMake& m = node.mapped();
    if (m.makePacked) DefinePacked(m.name, m.makePacked(), m.settings);
    else Define16(m.name, m.make ? m.make() : std::vector<int16_t>{}, m.channels, m.settings);
    if (musicWaits_ && musicName_ == m.name) {
        musicWaits_ = false;
        music_ = Start(SoundId{id}, 1.0f, 1.0f, 0.0f, kMusicFade);
        if (!music_) musicName_.clear();
    }
}

SoundId Audio::Find(std::string_view name) {
    if (!hasOutput()) return {};
    auto it = ids_.find(std::string(name));
    if (it != ids_.end()) return SoundId{it->second};
    // The insertion succeeds only the first time, so a missing name asked for every frame is
    // logged once.
    if (warned_.insert(std::string(name)).second) Log::Warn("audio: no sound named '" + std::string(name) + "'");
    return {};
}

float Audio::Duration(SoundId id) {
    if (!id || id.value >= static_cast<int>(byId_.size())) return 0.0f;
    Make(id.value);
    const SoundData* data = byId_[static_cast<size_t>(id.value)];
    if (!data) return 0.0f;
    return static_cast<float>(data->frames()) / kSampleRate;
}

void Audio::Post(const MixerCommand& c) {
    if (hasOutput()) mixer_->Post(c);
}

// The sound is made before the Play command is posted, so its samples are published by the time
// the mixer reads the command. The voice number is chosen on this side, so the caller has a handle
// without waiting for the audio thread.
VoiceId Audio::Start(SoundId id, float gain, float pitch, float pan, float fade) {
    if (!id || !hasOutput()) return {};
    Make(id.value);
    if (++nextVoice_ == 0) ++nextVoice_;  // 0 is no voice
    MixerCommand c;
    c.type = MixerCommand::Type::Play;
    c.voice = nextVoice_;
    c.sound = id.value;
    c.gain = gain;
    c.pitch = pitch;
    c.pan = pan;
    c.fade = fade;
    Post(c);
    return VoiceId{nextVoice_};
}

VoiceId Audio::PlaySound(SoundId id, float gain, float pitch, float pan) { return Start(id, gain, pitch, pan, Mixer::kMinFade); }

VoiceId Audio::PlaySound(std::string_view name, float gain, float pitch, float pan) {
    if (!hasOutput()) return {};
    return PlaySound(Find(name), gain, pitch, pan);
}

VoiceId Audio::PlayLoop(SoundId id, float gain, float pitch, float pan, float fadeIn) {
    return Start(id, gain, pitch, pan, fadeIn);
}

VoiceId Audio::PlayLoop(std::string_view name, float gain, float pitch, float pan, float fadeIn) {
    if (!hasOutput()) return {};
    return PlayLoop(Find(name), gain, pitch, pan, fadeIn);
}

void Audio::SetVoice(VoiceId voice, float gain, float pitch) {
    if (!voice) return;
    MixerCommand c;
    c.type = MixerCommand::Type::Set;
    // The flags name the fields that count; pan is left out, so the voice keeps the pan it has.
    c.flags = MixerCommand::kSetGain | MixerCommand::kSetPitch;
    c.voice = voice.value;
    c.gain = gain;
    c.pitch = pitch;
    Post(c);
}

void Audio::SetVoicePan(VoiceId voice, float pan) {
    if (!voice) return;
    MixerCommand c;
    c.type = MixerCommand::Type::Set;
    c.flags = MixerCommand::kSetPan;
    c.voice = voice.value;
    c.pan = pan;
    Post(c);
}

void Audio::StopVoice(VoiceId voice, float fadeSeconds) {
    if (!voice) return;
    MixerCommand c;
    c.type = MixerCommand::Type::Stop;
    c.voice = voice.value;
    c.fade = fadeSeconds;
    Post(c);
}

// Projects the direction to the sound onto the camera's right axis. A sound directly to the right
// gives 0.8, one 45 degrees to the right about 0.57, and one straight ahead or behind 0.
float Audio::PanAt(const glm::vec3& world) const {
    const MainCamera* camera = engine_.FindSystem<MainCamera>();
    if (!camera) return 0.0f;
    const glm::vec3 to = world - camera->state.position;
    const float distance = glm::length(to);
    // A sound at the camera has no direction, and dividing by a distance near zero would give a
    // meaningless pan.
    if (distance < 1e-3f) return 0.0f;
    // The world is left-handed, as the renderer draws it: the camera's +x is screen right.
    const glm::vec3 right = camera->state.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    return std::clamp(glm::dot(to / distance, right) * 0.8f, -0.8f, 0.8f);
}

float Audio::CameraDistance(const glm::vec3& world) const {
    const MainCamera* camera = engine_.FindSystem<MainCamera>();
    return camera ? glm::length(world - camera->state.position) : 0.0f;
}

float Audio::Vary(float spread) {
    varySeed_ = varySeed_ * 1664525u + 1013904223u;
    // The top 24 bits become a fraction in [0, 1), which a float holds exactly. With spread 0.1, a
    // fraction of 0.75 gives 1 + 0.1 * 0.5 = 1.05.
    const float unit = static_cast<float>(varySeed_ >> 8) / static_cast<float>(1u << 24);
    return 1.0f + spread * (2.0f * unit - 1.0f);
}

void Audio::PlayMusic(std::string_view name) {
    if (!hasOutput() || ((music_ || musicWaits_) && musicName_ == name)) return;
    // The old track fades out before the new name is looked up, so an unknown name ends in
    // silence.
    StopMusic();
    // A track still to be made starts once it is, a frame or so later, rather than holding up this one.
    if (auto it = ids_.find(std::string(name)); it != ids_.end() && toMake_.count(it->second)) {
        musicName_ = std::string(name);
        musicWaits_ = true;
        return;
    }
    music_ = PlayLoop(name, 1.0f, 1.0f, 0.0f, kMusicFade);
    musicName_ = music_ ? std::string(name) : std::string();
}

void Audio::StopMusic() {
    // Clearing this keeps Make from starting a track that is no longer wanted; the sound itself
    // stays queued and is still made.
    musicWaits_ = false;
    StopVoice(music_, kMusicFade);
    music_ = {};
    musicName_.clear();
}

void Audio::SetGain(MixerGain which, float value) {
    MixerCommand c;
    c.type = MixerCommand::Type::Gain;
    c.flags = static_cast<uint8_t>(which);
    c.gain = value;
    c.fade = Mixer::kMinFade;
    Post(c);
}

// The state is stored even when the command is dropped, because SendSwitches reads it for the next
// output.
void Audio::SetSoundOn(bool on) {
    soundOn_ = on;
    SetGain(MixerGain::Effects, on ? 1.0f : 0.0f);
}

void Audio::SetMusicOn(bool on) {
    musicOn_ = on;
    SetGain(MixerGain::Music, on ? 1.0f : 0.0f);
}

void Audio::SetMasterGain(float gain) {
    masterGain_ = std::clamp(gain, 0.0f, 1.0f);
    SetGain(MixerGain::Master, masterGain_);
}

void Audio::SetPaused(bool paused) {
    MixerCommand c;
    c.type = MixerCommand::Type::Pause;
    c.flags = paused ? 1 : 0;
    Post(c);
}

} // namespace gf
