/*
 * Streams float stereo samples into a file as 16-bit PCM behind a 44-byte header. Create opens the
 * file and writes a header with a data size of zero, Write appends samples and counts frames, and
 * the destructor returns to the start and writes the header again from that count. The header does
 * not count the samples until the sink is destroyed.
 */
#include "platform/audio/wav_file.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace gf {

namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xff);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xff);
}

} // namespace

std::unique_ptr<WavFileSink> WavFileSink::Create(const std::string& path, int sampleRate, std::string& why) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        why = std::strerror(errno);
        return nullptr;
    }
    auto sink = std::unique_ptr<WavFileSink>(new WavFileSink(f, path, sampleRate));
    sink->WriteHeader();
    return sink;
}

WavFileSink::WavFileSink(std::FILE* file, std::string path, int sampleRate)
    : file_(file), path_(std::move(path)), sampleRate_(sampleRate) {}

WavFileSink::~WavFileSink() {
    if (!file_) return;
    std::fflush(file_);
    // The new header has the same 44 bytes as the first, so it replaces that one and leaves the
    // samples alone.
    if (std::fseek(file_, 0, SEEK_SET) == 0) WriteHeader();
    if (std::fclose(file_) != 0 || failed_) Log::Error("audio: could not finish writing " + path_);
}

void WavFileSink::WriteHeader() {
    // A file too long for the 32-bit sizes keeps its samples; its header then claims the most it can.
    const uint64_t bytes = std::min<uint64_t>(frames_ * 4, 0xFFFFFFFFull - 36);
    uint8_t h[44] = {};
    std::memcpy(h, "RIFF", 4);
    // This size counts what follows it: 36 more header bytes and the data. The cap on the data
    // size keeps the sum within 32 bits. Ten frames give 40 data bytes and 76 here.
    Put32(h + 4, static_cast<uint32_t>(36 + bytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, 2);
    Put32(h + 24, static_cast<uint32_t>(sampleRate_));
    Put32(h + 28, static_cast<uint32_t>(sampleRate_) * 4);
    Put16(h + 32, 4);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, static_cast<uint32_t>(bytes));
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) failed_ = true;
}

void WavFileSink::Write(const float* stereo, int frames) {
    if (!file_ || frames <= 0) return;
    pcm_.resize(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < pcm_.size(); ++i) {
        const float s = std::clamp(stereo[i], -1.0f, 1.0f);
        // Full scale is 32767 both ways: -1.0 becomes -32767, and 0.5 becomes 16383.5, rounded
        // away from zero to 16384.
        pcm_[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
    }
    // WAV samples are little-endian, as are the machines the game runs on.
    if (std::fwrite(pcm_.data(), sizeof(int16_t), pcm_.size(), file_) != pcm_.size()) {
        if (!failed_) Log::Error("audio: writing " + path_ + " failed");
        failed_ = true;
    }
    frames_ += static_cast<uint64_t>(frames);
}

} // namespace gf
