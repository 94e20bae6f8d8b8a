// The SDL2 audio back end: the only audio file that includes SDL.
#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace gf {

namespace {

constexpr int kBufferFrames = 512;  // 10.7 ms at 48 kHz: a tap is heard within one buffer

class SdlAudioDevice : public AudioDevice {
public:
    SdlAudioDevice(SDL_AudioDeviceID device, std::string description) : device_(device), description_(std::move(description)) {}
    ~SdlAudioDevice() override {
        SDL_CloseAudioDevice(device_);  // returns once the callback has finished for good
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::string Describe() const override { return description_; }

private:
    SDL_AudioDeviceID device_;
    std::string description_;
};

// While a sound driver is probed, its library (ALSA with no card, say) prints its own errors straight to
// stderr, in the player's terminal; SDL_GetError says what matters, in one log line of ours.
class QuietStderr {
public:
    QuietStderr() {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
#endif
    }
    ~QuietStderr() {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

void Callback(void* user, Uint8* stream, int bytes) {
    static_cast<Mixer*>(user)->Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

} // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice(Mixer& mixer, std::string& why) {
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = Mixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = Callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the mixer always sees its own format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    std::string description = std::string(driver ? driver : "unknown") + ", " + std::to_string(have.freq) + " Hz, " +
                              std::to_string(have.samples) + "-frame buffers";
    SDL_PauseAudioDevice(device, 0);
    return std::make_unique<SdlAudioDevice>(device, std::move(description));
}

} // namespace gf
