#pragma once
// 16-bit stereo kept packed without loss, for the long music loops: each block of frames as mid and
// side channels, predicted from their last two samples, the misses Rice-coded. A music loop takes
// about 40 % of its plain size, and a block unpacks on its own, so a voice unpacks only the block it
// is playing. What comes out is exactly what went in.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gf {

class PackedPcm {
public:
    static constexpr uint32_t kBlockFrames = 4096;

    PackedPcm();
    // `stereo` interleaved, left first.
    explicit PackedPcm(const std::vector<int16_t>& stereo);
    // Or built a block at a time, so that the whole sound is never held plain: `frames` frames
    // (kBlockFrames, fewer only in the last block), interleaved.
    void Append(const int16_t* stereo, uint32_t frames);
    // After the last Append: gives back the room the building left over.
    void Finish() { blocks_.shrink_to_fit(); }

    bool empty() const { return frames_ == 0; }
    // Tells packings apart (copies share it: they hold the same samples).
    uint64_t id() const { return id_; }
    uint32_t frames() const { return frames_; }
    uint32_t blocks() const { return static_cast<uint32_t>(blocks_.size()); }
    size_t bytes() const;
    // The frames of block `block` (kBlockFrames, fewer in the last one), interleaved, into `out`.
    // Allocates nothing: fit for the audio thread.
    void Unpack(uint32_t block, int16_t* out) const;

private:
    // Each block's bits, first bit highest, and two words of padding. Block by block, so that building
    // never holds a growing copy of the whole.
    std::vector<std::vector<uint32_t>> blocks_;
    uint32_t frames_ = 0;
    uint64_t id_ = 0;
};

} // namespace gf
