#include "platform/audio/packed_pcm.h"

#include <algorithm>
#include <atomic>
#include <bit>

namespace gf {

namespace {

constexpr int kKBits = 5;       // the Rice parameter of a channel of a block
constexpr int kMaxK = 20;
constexpr uint32_t kEscape = 32;  // a quotient this large is written plainly instead
constexpr int kPlainBits = 21;    // wide enough for any folded miss of mid or side

uint32_t Fold(int32_t v) { return v >= 0 ? static_cast<uint32_t>(v) << 1 : (static_cast<uint32_t>(-(v + 1)) << 1) | 1u; }
int32_t Unfold(uint32_t u) { return (u & 1u) ? -static_cast<int32_t>(u >> 1) - 1 : static_cast<int32_t>(u >> 1); }

int32_t Predict(const int32_t* c, uint32_t i) {
    if (i == 0) return 0;
    if (i == 1) return c[0];
    return 2 * c[i - 1] - c[i - 2];
}

// Whole runs of bits at a time through a 64-bit accumulator: packing a music loop bit by bit took
// most of a frame.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint32_t>& words) : words_(words) {}
    void Put(uint32_t value, int n) {  // n <= 32, value < 2^n
        if (n == 0) return;
        pending_ = (pending_ << n) | value;
        count_ += n;
        if (count_ >= 32) {
            count_ -= 32;
            words_.push_back(static_cast<uint32_t>(pending_ >> count_));
        }
    }
    void PutOnes(uint32_t n) {
        for (; n >= 32; n -= 32) Put(0xFFFFFFFFu, 32);
        Put((1u << n) - 1u, static_cast<int>(n));
    }
    void PutBit(uint32_t bit) { Put(bit, 1); }
    // The last bits, in a word of their own.
    void Flush() {
        if (count_ > 0) words_.push_back(static_cast<uint32_t>(pending_ << (32 - count_)));
        count_ = 0;
    }

private:
    std::vector<uint32_t>& words_;
    uint64_t pending_ = 0;  // the low count_ bits are still to be written
    int count_ = 0;
};

class BitReader {
public:
    BitReader(const uint32_t* words, uint64_t at) : words_(words), at_(at) {}
    // The next 32 bits, first bit highest (the stream is padded, so this never reads past its end).
    uint32_t Peek() const {
        const uint64_t w = at_ >> 5;
        const unsigned off = static_cast<unsigned>(at_ & 31);
        const uint64_t both = (static_cast<uint64_t>(words_[w]) << 32) | words_[w + 1];
        return static_cast<uint32_t>((both << off) >> 32);
    }
    uint32_t Take(int n) {  // n <= 32
        if (n == 0) return 0;
        const uint32_t v = Peek() >> (32 - n);
        at_ += static_cast<uint64_t>(n);
        return v;
    }
    void Skip(uint32_t n) { at_ += n; }

private:
    const uint32_t* words_;
    uint64_t at_;
};

// Bits of the channel's misses at Rice parameter k.
uint64_t Cost(const std::vector<uint32_t>& folded, int k) {
    uint64_t bits = 0;
    for (uint32_t u : folded) {
        const uint32_t q = u >> k;
        bits += q < kEscape ? q + 1 + static_cast<uint32_t>(k) : kEscape + kPlainBits;
    }
    return bits;
}

} // namespace

PackedPcm::PackedPcm() {
    static std::atomic<uint64_t> packings{0};
    id_ = ++packings;
}

PackedPcm::PackedPcm(const std::vector<int16_t>& stereo) : PackedPcm() {
    const auto frames = static_cast<uint32_t>(stereo.size() / 2);
    for (uint32_t first = 0; first < frames; first += kBlockFrames)
        Append(stereo.data() + 2 * static_cast<size_t>(first), std::min(kBlockFrames, frames - first));
    Finish();
}

void PackedPcm::Append(const int16_t* stereo, uint32_t n) {
    if (n == 0) return;
    std::vector<uint32_t> bits;
    // Room for the worst case, every miss written plainly, so that the words never move while written.
    bits.reserve(2 * (static_cast<size_t>(n) * (kEscape + kPlainBits) + kKBits) / 32 + 4);
    BitWriter out(bits);
    frames_ += n;
    std::vector<int32_t> channel(n);
    std::vector<uint32_t> folded(n);
    for (int ch = 0; ch < 2; ++ch) {
        for (uint32_t i = 0; i < n; ++i) {
            const int32_t l = stereo[2 * i], r = stereo[2 * i + 1];
            channel[i] = ch == 0 ? (l + r) >> 1 : l - r;  // mid, side
        }
        uint64_t sum = 0;
        for (uint32_t i = 0; i < n; ++i) {
            folded[i] = Fold(channel[i] - Predict(channel.data(), i));
            sum += folded[i];
        }
        // The best parameter is near the log of the mean miss; the neighbours are tried too.
        const int guess = std::clamp(static_cast<int>(std::bit_width(sum / n)) - 1, 0, kMaxK);
        int best = guess;
        for (int k = std::max(0, guess - 2); k <= std::min(kMaxK, guess + 2); ++k)
            if (Cost(folded, k) < Cost(folded, best)) best = k;
        out.Put(static_cast<uint32_t>(best), kKBits);
        for (uint32_t u : folded) {
            const uint32_t q = u >> best;
            if (q < kEscape) {
                out.PutOnes(q);
                out.PutBit(0);
                out.Put(u & ((1u << best) - 1u), best);
            } else {
                out.PutOnes(kEscape);
                out.Put(u, kPlainBits);
            }
        }
    }
    out.Flush();
    // Padding, so that a reader may always look one word ahead.
    bits.push_back(0);
    bits.push_back(0);
    blocks_.emplace_back(bits.begin(), bits.end());
}

size_t PackedPcm::bytes() const {
    size_t total = 0;
    for (const auto& b : blocks_) total += b.size() * sizeof(uint32_t);
    return total;
}

void PackedPcm::Unpack(uint32_t block, int16_t* out) const {
    if (block >= blocks_.size()) return;
    const uint32_t first = block * kBlockFrames;
    const uint32_t n = std::min(kBlockFrames, frames_ - first);
    BitReader in(blocks_[block].data(), 0);
    // Mid into the left slots and side into the right ones, then the pairs turned back into left and right.
    for (int ch = 0; ch < 2; ++ch) {
        const int k = static_cast<int>(in.Take(kKBits));
        int32_t prev2 = 0, prev1 = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t ones = static_cast<uint32_t>(std::countl_one(in.Peek()));
            uint32_t u = 0;
            if (ones < kEscape) {
                in.Skip(ones + 1);
                u = (ones << k) | in.Take(k);
            } else {
                in.Skip(kEscape);
                u = in.Take(kPlainBits);
            }
            const int32_t predicted = i == 0 ? 0 : i == 1 ? prev1 : 2 * prev1 - prev2;
            const int32_t v = predicted + Unfold(u);
            prev2 = prev1;
            prev1 = v;
            out[2 * i + static_cast<uint32_t>(ch)] = static_cast<int16_t>(ch == 0 ? v : 0);
            if (ch == 1) {
                const int32_t mid = out[2 * i], side = v;
                const int32_t sum = 2 * mid + (side & 1);
                out[2 * i] = static_cast<int16_t>((sum + side) >> 1);
                out[2 * i + 1] = static_cast<int16_t>((sum - side) >> 1);
            }
        }
    }
}

} // namespace gf
