// The mixer's cost: one 512-frame buffer (10.7 ms at 48 kHz, what the audio device asks for) with 24
// voices sounding, live pitch and gain changes included, and the heap allocations made while mixing,
// counted by replacing operator new for this program. The budget is 2 % of the buffer: 0.21 ms.
#include "content/sounds_content.h"
#include "platform/audio/mixer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <new>

namespace {

std::atomic<uint64_t> gAllocations{0};

} // namespace

// Plain malloc and free underneath; GCC cannot see that these pairs match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kBufferFrames = 512;
constexpr double kBufferSeconds = static_cast<double>(kBufferFrames) / gf::Mixer::kSampleRate;

// The game's own sounds: loops, one-shots made to loop so that none ends during the run, and the music.
std::deque<gf::SoundData>& Sounds() {
    static std::deque<gf::SoundData> sounds = [] {
        std::deque<gf::SoundData> out;
        const gf::SoundBank bank = gf::ReadSoundBank(gf::SoundsAssetPath());
        for (const auto& [name, entry] : bank.sounds) {
            gf::SoundData& d = out.emplace_back();
            // Kept as the game keeps them: 16-bit.
            d.pcm16 = gf::ToPcm16(gf::RenderPatch(entry.patch, gf::Mixer::kSampleRate));
            d.loop = true;
            d.maxVoices = 32;
        }
        for (const auto& [name, entry] : bank.music) {
            gf::SoundData& d = out.emplace_back();
            d.pcm16 = gf::RenderMusic16(entry.track, bank.instruments, gf::Mixer::kSampleRate);
            d.channels = 2;
            d.loop = true;
            d.bus = gf::AudioBus::Music;
        }
        return out;
    }();
    return sounds;
}

void BM_MixerBuffer24Voices(benchmark::State& state) {
    auto mixer = std::make_unique<gf::Mixer>();
    auto& sounds = Sounds();
    for (size_t i = 0; i < sounds.size(); ++i) mixer->Publish(static_cast<int>(i), &sounds[i]);
    const int voices = static_cast<int>(state.range(0));
    for (int v = 0; v < voices; ++v) {
        gf::MixerCommand c;
        c.type = gf::MixerCommand::Type::Play;
        c.voice = static_cast<uint32_t>(v + 1);
        c.sound = static_cast<int32_t>(static_cast<size_t>(v) % sounds.size());
        c.pitch = 0.8f + 0.03f * static_cast<float>(v);  // off the sample grid: interpolating
        c.pan = -1.0f + 2.0f * static_cast<float>(v) / static_cast<float>(voices);
        mixer->Post(c);
    }
    std::vector<float> out(2 * kBufferFrames);
    mixer->Render(out.data(), kBufferFrames);
    uint64_t allocations = 0, buffers = 0;
    float pitch = 1.0f;
    for (auto _ : state) {
        // Per buffer, as in a match: the engine's and the wind's live pitch and gain.
        pitch = pitch > 1.9f ? 0.7f : pitch + 0.01f;
        for (uint32_t v = 1; v <= 2; ++v) {
            gf::MixerCommand c;
            c.type = gf::MixerCommand::Type::Set;
            c.flags = gf::MixerCommand::kSetGain | gf::MixerCommand::kSetPitch;
            c.voice = v;
            c.gain = 0.8f;
            c.pitch = pitch;
            mixer->Post(c);
        }
        const uint64_t before = gAllocations.load(std::memory_order_relaxed);
        mixer->Render(out.data(), kBufferFrames);
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        ++buffers;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = static_cast<double>(mixer->voicesPlaying());
    state.counters["allocs_per_buffer"] = static_cast<double>(allocations) / static_cast<double>(buffers);
    state.counters["buffer_ms"] = kBufferSeconds * 1000.0;
    state.SetItemsProcessed(state.iterations() * kBufferFrames);
}
BENCHMARK(BM_MixerBuffer24Voices)->Arg(24)->Unit(benchmark::kMicrosecond);

} // namespace
