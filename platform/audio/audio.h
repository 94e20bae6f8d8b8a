#pragma once
// The game's sound: sounds and music by name, voices to start, steer and stop, and the switches for
// sound, music and pausing. Game code sees only this; the mixer runs on the audio thread behind a
// lock-free queue, and no call here ever waits for it.
//
// Without an output (most tests, headless runs without --audio-out) nothing is synthesised and every
// call returns at once.
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_types.h"
#include "platform/audio/mixer.h"
#include "platform/core/engine.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gf {

struct SoundSettings {
    float gain = 1.0f;       // scales every voice of the sound
    int maxVoices = 4;       // one more start fades out the oldest
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
    bool ducksMusic = false; // the music dips a little while it plays
};

class Audio : public EngineSystem {
public:
    static constexpr int kSampleRate = Mixer::kSampleRate;
    static constexpr float kMusicFade = 0.8f;  // seconds of a change of track

    explicit Audio(Engine& engine);
    ~Audio() override;

    // ---- output
    // The platform's audio device; false with one log line when there is none (the game plays on silently).
    bool OpenDevice();
    // Headless: the mix of the run, in step with the engine's unscaled clock, into a WAV file.
    bool WriteWav(const std::string& path);
    // Headless: the mix, in step with the engine's unscaled clock, handed to `sink` each frame.
    void PullInto(std::unique_ptr<AudioSink> sink);
    bool hasOutput() const { return device_ || sink_; }

    // ---- sounds
    // Mono or interleaved stereo samples at kSampleRate. A name defined again gets the new samples.
    // Every sound is kept as 16-bit samples (32767 is full scale); floats are rounded to them.
    SoundId Define(const std::string& name, const std::vector<float>& samples, int channels, const SoundSettings& settings);
    SoundId Define16(const std::string& name, std::vector<int16_t> samples, int channels, const SoundSettings& settings);
    // A sound made only when it is needed: when it is first played, or before that between frames (from
    // the second frame on, one sound a frame), so that start-up does not wait for all of them. A track
    // asked for by PlayMusic before it is made starts, with its fade, in the frame that makes it.
    SoundId DefineLater(const std::string& name, std::function<std::vector<float>()> make, int channels,
                        const SoundSettings& settings);
    SoundId DefineLater16(const std::string& name, std::function<std::vector<int16_t>()> make, int channels,
                          const SoundSettings& settings);
    // A stereo loop kept packed without loss and unpacked as it plays (music), made when needed as
    // DefineLater's sounds are.
    SoundId DefinePacked(const std::string& name, PackedPcm samples, const SoundSettings& settings);
    SoundId DefineLaterPacked(const std::string& name, std::function<PackedPcm()> make, const SoundSettings& settings);
    // Sounds still to be made.
    size_t soundsToMake() const { return toMake_.size(); }
    // The sound of that name; an empty id when there is no output, or (with one log line) no such sound.
    SoundId Find(std::string_view name);
    bool Has(std::string_view name) const { return ids_.count(std::string(name)) > 0; }
    // Seconds the sound lasts (a sound still to be made is made now); 0 for an empty id.
    float Duration(SoundId id);

    // ---- voices
    VoiceId PlaySound(SoundId id, float gain = 1.0f, float pitch = 1.0f, float pan = 0.0f);
    VoiceId PlaySound(std::string_view name, float gain = 1.0f, float pitch = 1.0f, float pan = 0.0f);
    // A voice that fades in over `fadeIn` seconds; sounds defined with loop repeat until stopped.
    VoiceId PlayLoop(SoundId id, float gain = 1.0f, float pitch = 1.0f, float pan = 0.0f, float fadeIn = Mixer::kMinFade);
    VoiceId PlayLoop(std::string_view name, float gain = 1.0f, float pitch = 1.0f, float pan = 0.0f,
                     float fadeIn = Mixer::kMinFade);
    // Live gain and pitch of a playing voice; a voice that has ended ignores it.
    void SetVoice(VoiceId voice, float gain, float pitch);
    void SetVoicePan(VoiceId voice, float pan);
    void StopVoice(VoiceId voice, float fadeSeconds = Mixer::kMinFade);

    // The pan of a sound at this world position, as the live camera sees it: -1 far left .. 1 far right.
    float PanAt(const glm::vec3& world) const;
    // How far the live camera is from this world position (0 without a camera).
    float CameraDistance(const glm::vec3& world) const;
    // A factor in [1 - spread, 1 + spread] from the sound's own generator, for pitches that should
    // not repeat exactly (pins, coins); it leaves the game's random numbers alone.
    float Vary(float spread);

    // ---- music
    // Crossfades to the track; asking for the track already playing changes nothing.
    void PlayMusic(std::string_view name);
    void StopMusic();

    // ---- switches (each takes effect within one audio buffer)
    void SetSoundOn(bool on);
    void SetMusicOn(bool on);
    // The level of the whole mix, 0..1 (1 unless a platform asks for less).
    void SetMasterGain(float gain);
    bool soundOn() const { return soundOn_; }
    bool musicOn() const { return musicOn_; }
    // While the game is hidden the mix fades out and every voice stands still.
    void SetPaused(bool paused);
    // The command line asked for silence: the switches start off, the stored settings stay as they are.
    bool startMuted = false;

    uint64_t droppedCommands() const { return mixer_->droppedCommands(); }
    int voicesPlaying() const { return mixer_->voicesPlaying(); }

    void EndOfFrame() override;

private:
    struct SoundToMake {
        std::string name;
        std::function<std::vector<int16_t>()> make;
        std::function<PackedPcm()> makePacked;  // instead of `make`
        int channels = 1;
        SoundSettings settings;
    };
    SoundId Install(const std::string& name, std::unique_ptr<SoundData> data, const SoundSettings& settings);
    SoundId Later(const std::string& name, SoundToMake m);
    // Makes the sound if it is still to be made.
    void Make(int id);
    void Post(const MixerCommand& c);
    VoiceId Start(SoundId id, float gain, float pitch, float pan, float fade);
    void SetGain(MixerGain which, float value);
    // A new output hears the switches as they stand.
    void SendSwitches();

    Engine& engine_;
    // Sounds live as long as the mixer that may still be reading them; a redefined one is kept too.
    std::deque<std::unique_ptr<SoundData>> sounds_;
    std::unordered_map<std::string, int> ids_;
    std::vector<const SoundData*> byId_;
    std::set<std::string, std::less<>> warned_;
    std::map<int, SoundToMake> toMake_;  // by id: made in the order they were defined
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<AudioSink> sink_;
    std::unique_ptr<AudioDevice> device_;  // closed first: it stops the audio thread
    std::vector<float> pull_;
    uint64_t pulledFrames_ = 0;
    uint32_t nextVoice_ = 0;
    uint32_t varySeed_ = 0x2545F491u;
    VoiceId music_;
    std::string musicName_;
    bool musicWaits_ = false;  // musicName_ is still to be made
    bool soundOn_ = true, musicOn_ = true;
    float masterGain_ = 1.0f;
};

} // namespace gf
