#pragma once
// The real-time mixer: a fixed set of voices playing sample buffers with gain, pitch and pan into an
// effects bus and a music bus, the music ducking under jingles, master gain and a look-ahead limiter.
//
// Render() runs on the audio thread (or on the game thread in a headless run); it never allocates,
// locks or waits. The game side reaches it only through Post(), a bounded lock-free queue, and the
// sound table, whose entries are published once and never change. No SDL here: any back end that
// can pull float stereo frames (an SDL device, a WAV file, the browser's Web Audio) drives Render().
#include "platform/audio/limiter.h"
#include "platform/audio/packed_pcm.h"
#include "platform/audio/spsc_queue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace gf {

enum class AudioBus : uint8_t { Effects, Music };

// A sound as the mixer plays it: interleaved samples at the mixer's rate.
struct SoundData {
    std::vector<float> samples;
    std::vector<int16_t> pcm16;        // or, where `samples` is empty, 16-bit ones (32767 is full scale)
    PackedPcm packed;                  // or, where both are empty, 16-bit stereo packed without loss
    int channels = 1;                  // 1 or 2
    float gain = 1.0f;                 // every voice of it is scaled by this
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
    bool ducksMusic = false;           // the music dips while it plays (jingles)
    int maxVoices = 4;                 // one more start fades out the oldest voice of this sound
    size_t sampleCount() const { return samples.empty() ? pcm16.size() : samples.size(); }
    uint32_t frames() const {
        if (!packed.empty()) return packed.frames();
        return channels > 0 ? static_cast<uint32_t>(sampleCount() / static_cast<size_t>(channels)) : 0;
    }
};

// The gains a BusGain command sets.
enum class MixerGain : uint8_t { Master, Effects, Music };

struct MixerCommand {
    enum class Type : uint8_t { Play, Set, Stop, Gain, Pause };
    // Which fields a Set command changes.
    static constexpr uint8_t kSetGain = 1, kSetPitch = 2, kSetPan = 4;

    Type type = Type::Play;
    uint8_t flags = 0;       // Set: kSet*; Pause: 1 pauses, 0 resumes; Gain: a MixerGain
    uint32_t voice = 0;      // the game's handle of the voice (never 0)
    int32_t sound = -1;      // Play: index into the sound table
    float gain = 1.0f;       // Play, Set, Gain
    float pitch = 1.0f;      // playback rate: 2 is an octave up
    float pan = 0.0f;        // -1 left .. 1 right
    float fade = 0.0f;       // seconds of the fade in (Play), fade out (Stop) or ramp (Gain); at least 5 ms
};

class Mixer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kVoices = 32;        // slots, counting voices that are fading out
    static constexpr int kLiveVoices = 24;    // heard at once; one more makes the oldest one-shot fade out
    static constexpr int kMaxSounds = 512;
    static constexpr float kMinFade = 0.005f;  // every start and stop ramps for at least this long
    static constexpr size_t kQueueSize = 1024;
    static constexpr int kBlock = 256;         // frames mixed at a time; commands apply between blocks
    static constexpr float kDuckLevel = 0.45f;
    static constexpr float kLimit = 0.89f;     // the limiter holds peaks to about -1 dBFS

    Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Game side. A sound is published once, before any Play names it, and must outlive the mixer.
    void Publish(int id, const SoundData* sound);
    // False when the queue is full: the command is dropped and counted, never waited for.
    bool Post(const MixerCommand& command);
    uint64_t droppedCommands() const { return dropped_.load(std::memory_order_relaxed); }
    // As of the last block mixed.
    int voicesPlaying() const { return playing_.load(std::memory_order_relaxed); }

    // Audio side: `frames` interleaved stereo frames into `stereo`.
    void Render(float* stereo, int frames);

private:
    struct Voice {
        uint32_t id = 0;  // 0: a free slot
        int32_t sound = -1;
        const SoundData* data = nullptr;
        uint64_t pos = 0;         // frame position, 32.32 fixed point
        float step = 1.0f;        // frames per output frame
        float targetStep = 1.0f;
        float gain = 1.0f, pan = 0.0f;
        float gainL = 0.0f, gainR = 0.0f;  // as last applied
        float fade = 0.0f;        // the start and stop ramp, 0..1
        float fadeDelta = 0.0f;   // per frame
        bool stopping = false;
        uint64_t order = 0;       // start order, for choosing whom to silence
    };
    struct Ramp {
        float value = 1.0f, target = 1.0f, perFrame = 0.0f;
        void Set(float to, float seconds);
        // Moves on by n frames; `from` gets the value at the block's start.
        float Advance(int n, float& from);
    };

    void Apply(const MixerCommand& c);
    void Start(const MixerCommand& c);
    Voice* Find(uint32_t id);
    Voice* FreeSlot();
    void Release(Voice& v, float seconds);
    void MixVoice(Voice& v, float* bus, int n);
    template <typename Samples>
    void MixVoice(Voice& v, Samples s, float* bus, int n);
    // Block `block` of a packed sound, unpacked (kept until the least recently used slot is needed).
    const int16_t* Unpacked(const PackedPcm& pcm, uint32_t block);
    void RenderBlock(float* out, int n);

    SpscQueue<MixerCommand, kQueueSize> queue_;
    std::array<std::atomic<const SoundData*>, kMaxSounds> sounds_{};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<int> playing_{0};

    // Audio thread only.
    std::array<Voice, kVoices> voices_{};
    uint64_t startCounter_ = 0;
    Ramp master_, effects_, music_, duck_, pause_;
    bool paused_ = false;
    Limiter limiter_{kLimit, 0.08f, kSampleRate};
    std::array<float, 2 * kBlock> fxBus_{};
    std::array<float, 2 * kBlock> musicBus_{};
    // Packed sounds' blocks as the voices play them: a voice reads from up to three at a time, and two
    // music tracks sound together while they crossfade.
    struct UnpackedBlock {
        uint64_t pcm = 0;  // PackedPcm::id(); 0: empty
        uint32_t block = 0;
        uint64_t used = 0;
        std::array<int16_t, 2 * PackedPcm::kBlockFrames> samples{};
    };
    std::array<UnpackedBlock, 6> unpacked_{};
    uint64_t unpackCounter_ = 0;
};

} // namespace gf
