#pragma once
// Where the mix goes. A device pulls the mixer from its own audio thread; a sink is handed the mix as
// the game clock advances (a headless run's WAV file). Each back end lives in a file of its own.
#include <memory>
#include <string>

namespace gf {

class Mixer;

// An open output device that calls Mixer::Render from its audio thread until it is destroyed.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::string Describe() const = 0;
};

// The platform's audio device (SDL on the desktop), 48 kHz float stereo in buffers of at most 512
// frames; nullptr with the reason in `why` when there is none or it will not open.
std::unique_ptr<AudioDevice> OpenAudioDevice(Mixer& mixer, std::string& why);

// Receives the mix in order, on the game thread.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void Write(const float* stereo, int frames) = 0;
};

} // namespace gf
