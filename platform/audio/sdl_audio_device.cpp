// The SDL2 audio back end: the only audio file that includes SDL.
#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"

#include <SDL.h>

#include <string>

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

void Callback(void* user, Uint8* stream, int bytes) {
    static_cast<Mixer*>(user)->Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

} // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice(Mixer& mixer, std::string& why) {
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
