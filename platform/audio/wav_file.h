#pragma once
// A 16-bit stereo PCM WAV file written as the mix arrives; the header's sizes are filled in on close.
#include "platform/audio/audio_output.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace gf {

class WavFileSink : public AudioSink {
public:
    // nullptr with the reason in `why` when the file cannot be created.
    static std::unique_ptr<WavFileSink> Create(const std::string& path, int sampleRate, std::string& why);
    ~WavFileSink() override;
    WavFileSink(const WavFileSink&) = delete;
    WavFileSink& operator=(const WavFileSink&) = delete;

    void Write(const float* stereo, int frames) override;
    uint64_t framesWritten() const { return frames_; }

private:
    WavFileSink(std::FILE* file, std::string path, int sampleRate);
    void WriteHeader();

    std::FILE* file_;
    std::string path_;
    int sampleRate_;
    uint64_t frames_ = 0;
    bool failed_ = false;
    std::vector<int16_t> pcm_;
};

} // namespace gf
