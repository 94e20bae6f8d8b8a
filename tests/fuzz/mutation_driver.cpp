// Runs a fuzz target without libFuzzer: seeds from the folders given, then a seeded loop of
// mutations (bit flips, interesting bytes and integers, inserts, cuts, repeats and splices), with a
// few mutants kept as seeds so that changes stack. The same seed gives the same run.
//
//   gf_fuzz_save [--iterations N] [--seconds S] [--seed N] SEED_FOLDER...
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kMaxInput = 1 << 16;

class Mutator {
public:
    explicit Mutator(uint32_t seed) : rng_(seed) {}

    Bytes Mutate(const Bytes& from, const std::vector<Bytes>& pool) {
        Bytes b = from;
        const int steps = 1 + Below(4);
        for (int i = 0; i < steps; ++i) Step(b, pool);
        if (b.size() > kMaxInput) b.resize(kMaxInput);
        return b;
    }
    size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

private:
    void Step(Bytes& b, const std::vector<Bytes>& pool) {
        static const int32_t kInts[] = {0, 1, -1, 2, 5, 11, 12, 35, 127, 128, 255, 256, 0x7fff, 0x8000, 0xffff,
                                        0x7fffffff, static_cast<int32_t>(0x80000000), -2, 1 << 20};
        static const uint8_t kBytes[] = {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 15, 0x7f, 0x80, 0xff};
        switch (Below(b.empty() ? 2 : 9)) {
        case 0:  // insert a few bytes
        case 1: {
            const size_t at = Below(b.size() + 1), n = 1 + Below(8);
            for (size_t k = 0; k < n; ++k) b.insert(b.begin() + static_cast<long>(at), static_cast<uint8_t>(Below(256)));
            break;
        }
        case 2: b[Below(b.size())] ^= static_cast<uint8_t>(1u << Below(8)); break;
        case 3: b[Below(b.size())] = kBytes[Below(std::size(kBytes))]; break;
        case 4: {  // an interesting little-endian int32
            if (b.size() < 4) break;
            const int32_t v = kInts[Below(std::size(kInts))];
            std::memcpy(&b[Below(b.size() - 3)], &v, 4);
            break;
        }
        case 5: {  // cut a stretch
            const size_t at = Below(b.size()), n = std::min(b.size() - at, 1 + Below(16));
            b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
            break;
        }
        case 6: {  // repeat a stretch
            const size_t at = Below(b.size()), n = std::min(b.size() - at, 1 + Below(32));
            const Bytes chunk(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
            b.insert(b.begin() + static_cast<long>(Below(b.size() + 1)), chunk.begin(), chunk.end());
            break;
        }
        case 7: {  // splice with another input
            const Bytes& other = pool[Below(pool.size())];
            if (other.empty()) break;
            const size_t cut = Below(b.size()), from = Below(other.size());
            b.resize(cut);
            b.insert(b.end(), other.begin() + static_cast<long>(from), other.end());
            break;
        }
        default:  // a random byte
            b[Below(b.size())] = static_cast<uint8_t>(Below(256));
        }
    }
    std::mt19937 rng_;
};

Bytes ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

} // namespace

int main(int argc, char** argv) {
    long iterations = 20000;
    double seconds = 0.0;
    uint32_t seed = 1;
    std::vector<Bytes> pool;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--iterations" && i + 1 < argc) iterations = std::atol(argv[++i]);
        else if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::filesystem::is_directory(a))
            for (const auto& e : std::filesystem::directory_iterator(a)) pool.push_back(ReadFile(e.path()));
        else {
            std::fprintf(stderr, "usage: %s [--iterations N] [--seconds S] [--seed N] SEED_FOLDER...\n", argv[0]);
            return 2;
        }
    }
    if (pool.empty()) {
        std::fprintf(stderr, "no seeds\n");
        return 2;
    }
    // A time limit (a run by hand) replaces the count.
    if (seconds > 0.0) iterations = -1;
    for (const Bytes& s : pool) LLVMFuzzerTestOneInput(s.data(), s.size());
    Mutator m(seed);
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    for (; iterations < 0 || done < iterations; ++done) {
        if (iterations < 0 && (done & 255) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
        Bytes input = m.Mutate(pool[m.Below(pool.size())], pool);
        LLVMFuzzerTestOneInput(input.data(), input.size());
        // Keep a few mutants, so that later ones can stack changes.
        if (pool.size() < 256 && m.Below(64) == 0) pool.push_back(std::move(input));
    }
    std::printf("%ld inputs, none failed\n", done);
    return 0;
}
