// Heap allocations per steady frame on the main thread: a match played by the built-in player,
// headless and in a window, counted while the car drives and while the man flies, beside a bare SDL2
// + OpenGL window that clears and swaps (bench/bare/bare_window.cpp). The allocator is hooked at
// malloc (operator new ends there too); threads of the GL driver and the sound device are not
// counted. bench/steady_allocs.sh runs these and fails when a steady frame of the game allocates.
//
// A frame here is all that happens between two ends of the engine's frame: in a window that is the
// picture, the swap and the window's events too. The frames of the third match count (the first
// one of a new player shows the tutorial panels, and pools fill in the first ones), less the first
// frames of each phase (its first effects and labels are made then) and the frames of a gear
// shift, the throw and the landing. In a window the GL driver, X and SDL allocate on their own in
// every frame, the bare window's too: those are counted apart (driver_allocs_per_frame).
//
// GF_ALLOC_SITES=1 prints where the game's counted allocations came from, each call stack once with
// its count; GF_ALLOC_SITES=driver prints those of the GL driver, X and SDL instead.
#include "app/autoplay.h"
#include "bench/bare/bare_window.h"
#include "content/game_scene.h"
#include "driving/car_controller.h"
#include "driving/player_controller.h"
#include "flight/man_controller.h"
#include "game/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/storage/asset_folder.h"
#include "platform/storage/data_folder.h"
#include "platform/window/game_loop.h"
#include "platform/window/window_host.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <execinfo.h>
#include <filesystem>
#include <memory>

namespace {

// Counting is per thread: only the thread that turns it on is counted.
thread_local bool tCounting = false;
thread_local bool tInHook = false;
thread_local long tCount = 0;

// Where allocations came from, for GF_ALLOC_SITES: each call stack once with its count, in fixed
// storage (nothing allocated to keep it).
constexpr int kSiteDepth = 40, kMaxSites = 512;
struct Site {
    void* frames[kSiteDepth];
    int depth;
    long count;
};
struct SiteTable {
    Site sites[kMaxSites];
    int count = 0;
    void Add(void* const* frames, int depth, long n) {
        for (int i = 0; i < count; ++i) {
            Site& s = sites[i];
            if (s.depth == depth && std::memcmp(s.frames, frames, sizeof(void*) * static_cast<size_t>(depth)) == 0) {
                s.count += n;
                return;
            }
        }
        if (count == kMaxSites) return;
        Site& s = sites[count++];
        std::memcpy(s.frames, frames, sizeof(void*) * static_cast<size_t>(depth));
        s.depth = depth;
        s.count = n;
    }
};
// The frame's sites, kept (added to the counted ones) only when the frame counts.
SiteTable gFrameSites, gSites;
bool gRecordSites = false, gRecordDriverSites = false;

void RecordSite(void* const* frames, int depth) { gFrameSites.Add(frames, depth, 1); }
void EndFrameSites(bool keep) {
    if (keep)
        for (int i = 0; i < gFrameSites.count; ++i)
            gSites.Add(gFrameSites.sites[i].frames, gFrameSites.sites[i].depth, gFrameSites.sites[i].count);
    gFrameSites.count = 0;
}
void StartRecordingSites() {
    const char* v = std::getenv("GF_ALLOC_SITES");
    gRecordDriverSites = v && std::strcmp(v, "driver") == 0;
    gRecordSites = v && !gRecordDriverSites;
    gSites.count = gFrameSites.count = 0;
}

// A window's frame also allocates inside the GL driver, X and SDL, as the bare window's does: an
// allocation is the game's unless the first caller outside the C and C++ runtimes is one of those.
bool DriverLibrary(const char* name) {
    static const char* const kDriver[] = {"dri", "libGL", "glapi", "libX", "libxcb", "SDL2", "LLVM", "epoxy", "libdrm",
                                          "libgbm", "libEGL", "libxshm", "libexpat", "libz"};
    for (const char* d : kDriver)
        if (std::strstr(name, d)) return true;
    return false;
}
bool RuntimeLibrary(const char* name) {
    return std::strstr(name, "libc.so") || std::strstr(name, "libstdc++") || std::strstr(name, "libgcc") ||
           std::strstr(name, "libm.so");
}
thread_local long tDriverCount = 0;

inline void Note() {
    if (!tCounting || tInHook) return;
    tInHook = true;
    void* frames[kSiteDepth];
    const int depth = backtrace(frames, kSiteDepth);
    bool driver = false;
    for (int i = 2; i < depth; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info) || !info.dli_fname) break;
        if (RuntimeLibrary(info.dli_fname)) continue;
        driver = DriverLibrary(info.dli_fname);
        break;
    }
    if (driver) {
        ++tDriverCount;
        if (gRecordDriverSites) RecordSite(frames, depth);
    } else {
        ++tCount;
        if (gRecordSites) RecordSite(frames, depth);
    }
    tInHook = false;
}

}  // namespace

namespace {

// The C library's own functions, found once at the first allocation. dlsym may allocate while it
// looks them up: those few bytes come from a small buffer of ours, which free() then leaves alone.
using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
using MemalignFn = void* (*)(size_t, size_t);
using PosixMemalignFn = int (*)(void**, size_t, size_t);
using FreeFn = void (*)(void*);
MallocFn gMalloc = nullptr;
CallocFn gCalloc = nullptr;
ReallocFn gRealloc = nullptr;
MemalignFn gMemalign = nullptr;
MemalignFn gAlignedAlloc = nullptr;
PosixMemalignFn gPosixMemalign = nullptr;
FreeFn gFree = nullptr;
bool gResolving = false;
alignas(64) char gBootstrap[8192];
size_t gBootstrapUsed = 0;

void* Bootstrap(size_t n) {
    n = (n + 63) & ~size_t{63};
    if (gBootstrapUsed + n > sizeof gBootstrap) return nullptr;
    void* p = gBootstrap + gBootstrapUsed;
    gBootstrapUsed += n;
    return p;
}
bool FromBootstrap(const void* p) { return p >= gBootstrap && p < gBootstrap + sizeof gBootstrap; }

bool Resolve() {
    if (gMalloc) return true;
    if (gResolving) return false;
    gResolving = true;
    gCalloc = reinterpret_cast<CallocFn>(dlsym(RTLD_NEXT, "calloc"));
    gRealloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
    gMemalign = reinterpret_cast<MemalignFn>(dlsym(RTLD_NEXT, "memalign"));
    gAlignedAlloc = reinterpret_cast<MemalignFn>(dlsym(RTLD_NEXT, "aligned_alloc"));
    gPosixMemalign = reinterpret_cast<PosixMemalignFn>(dlsym(RTLD_NEXT, "posix_memalign"));
    gFree = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
    gMalloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
    gResolving = false;
    return gMalloc != nullptr;
}

}  // namespace

extern "C" {
void* malloc(size_t n) noexcept {
    if (!Resolve()) return Bootstrap(n);
    Note();
    return gMalloc(n);
}
void* calloc(size_t a, size_t b) noexcept {
    if (!Resolve()) return Bootstrap(a * b);  // zeroed: the buffer is static and never reused
    Note();
    return gCalloc(a, b);
}
void* realloc(void* p, size_t n) noexcept {
    if (!Resolve()) return nullptr;
    Note();
    if (FromBootstrap(p)) {
        void* q = gMalloc(n);
        if (q) std::memcpy(q, p, std::min(n, sizeof gBootstrap - static_cast<size_t>(static_cast<char*>(p) - gBootstrap)));
        return q;
    }
    return gRealloc(p, n);
}
void free(void* p) noexcept {
    if (!p || FromBootstrap(p)) return;
    if (Resolve()) gFree(p);
}
void* memalign(size_t a, size_t n) noexcept {
    if (!Resolve()) return nullptr;
    Note();
    return gMemalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) noexcept {
    if (!Resolve()) return nullptr;
    Note();
    return gAlignedAlloc(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) noexcept {
    if (!Resolve()) return ENOMEM;
    Note();
    return gPosixMemalign(out, a, n);
}
}

namespace {

using namespace gf;

void PrintSites(const char* what) {
    if ((!gRecordSites && !gRecordDriverSites) || gSites.count == 0) return;
    Site* const sites = gSites.sites;
    std::sort(sites, sites + gSites.count, [](const Site& a, const Site& b) { return a.count > b.count; });
    std::fprintf(stderr, "== allocations %sin %s (%d call stacks%s)\n", gRecordDriverSites ? "of the driver, X and SDL " : "",
                 what, gSites.count, gSites.count == kMaxSites ? ", the first ones only" : "");
    for (int i = 0; i < gSites.count; ++i) {
        std::fprintf(stderr, "-- %ld allocations\n", sites[i].count);
        backtrace_symbols_fd(sites[i].frames + 2, sites[i].depth - 2, 2);
    }
    gSites.count = 0;
}

enum class Stage { Before, Driving, Flight };

// The match whose frames count (from 0): the first one of a new player shows the tutorial panels, and
// the engine's pools fill while the first ones are played.
constexpr int kCountedMatch = 2;

struct FrameStats {
    long frames = 0, allocations = 0, framesAllocating = 0;
    long driverAllocations = 0;  // inside the GL driver, X and SDL
};
struct Counts {
    FrameStats driving, flight;
};

// Watches the match from the end of each frame and counts what the main thread allocated since the
// last one.
class AllocationWatch : public EngineSystem {
public:
    explicit AllocationWatch(Engine& engine) : engine_(engine) {}
    int order() const override { return 2000; }  // after the built-in player

    void EndOfFrame() override {
        const long allocated = tCount, driverAllocated = tDriverCount;
        tCount = tDriverCount = 0;
        tCounting = true;
        Stage stage = Stage::Before;
        int gear = 0;
        GameManager* gm = GameManager::Instance;
        PlayerController* player = gm ? gm->playerController.get() : nullptr;
        CarController* car = player ? player->carController.get() : nullptr;
        ManController* man = player ? player->manController.get() : nullptr;
        const bool counted = bot && bot->matchesPlayed() >= kCountedMatch;
        if (!counted) {  // not yet
        } else if (GameManager::MatchPlaying && car && car->IsStart() && !car->IsWall()) stage = Stage::Driving;
        else if (GameManager::MatchPlaying && car && car->IsWall() && man && man->gameObject().activeInHierarchy())
            stage = Stage::Flight;
        if (car) gear = car->Gear();
        // What was allocated belongs to the frame that just ended: it counts when that frame and the
        // few before it were steady (same phase, same gear) and the phase is past its first frames.
        if (stage != lastStage_) framesInStage_ = 0;
        if (gear != lastGear_ || stage != lastStage_) calm_ = 0;
        else ++calm_;
        ++framesInStage_;
        lastGear_ = gear;
        lastStage_ = stage;
        if (stage != Stage::Before && framesInStage_ > kWarmupFrames && calm_ > kCalmFrames) {
            Stats& s = stage == Stage::Driving ? driving : flight;
            ++s.frames;
            s.allocations += allocated;
            s.driverAllocations += driverAllocated;
            if (allocated > 0) ++s.framesAllocating;
            EndFrameSites(true);
        } else {
            EndFrameSites(false);  // sites of frames that do not count are forgotten
        }
        if (stage == Stage::Before && flight.frames > 0) done = true;
        if (out) *out = {driving, flight};
        if (done || engine_.time().timeDouble() > 120.0) {
            tCounting = false;
            engine_.quitRequested = true;
        }
    }

    using Stats = FrameStats;
    Stats driving, flight;
    bool done = false;
    Counts* out = nullptr;
    const Autoplay* bot = nullptr;

private:
    static constexpr int kWarmupFrames = 30;  // half a second at 60 frames per second
    static constexpr int kCalmFrames = 3;     // after a shift
    Engine& engine_;
    Stage lastStage_ = Stage::Before;
    int lastGear_ = 0, framesInStage_ = 0, calm_ = 0;
};

// A data folder of its own for each run, so the match played is the first one of a new player.
struct FreshDataFolder {
    std::filesystem::path path;
    FreshDataFolder() {
        path = std::filesystem::temp_directory_path() / ("gf-alloc-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(path);
        DataFolder::Set(path.string());
        DataFolder::Ensure();
    }
    ~FreshDataFolder() { std::filesystem::remove_all(path); }
};


void Report(benchmark::State& state, const Counts& w) {
    const auto perFrame = [](const AllocationWatch::Stats& s, long n) {
        return s.frames > 0 ? static_cast<double>(n) / static_cast<double>(s.frames) : -1.0;
    };
    state.counters["driving_frames"] = static_cast<double>(w.driving.frames);
    state.counters["driving_allocs_per_frame"] = perFrame(w.driving, w.driving.allocations);
    state.counters["driving_driver_allocs_per_frame"] = perFrame(w.driving, w.driving.driverAllocations);
    state.counters["driving_frames_allocating"] = static_cast<double>(w.driving.framesAllocating);
    state.counters["flight_frames"] = static_cast<double>(w.flight.frames);
    state.counters["flight_allocs_per_frame"] = perFrame(w.flight, w.flight.allocations);
    state.counters["flight_driver_allocs_per_frame"] = perFrame(w.flight, w.flight.driverAllocations);
    state.counters["flight_frames_allocating"] = static_cast<double>(w.flight.framesAllocating);
    if (w.driving.frames == 0 || w.flight.frames == 0) state.SkipWithError("the match never reached both phases");
}

bool FindAssets(benchmark::State& state) {
    std::string why;
    if (AssetFolder::Find("", &why)) return true;
    state.SkipWithError(("no assets: " + why).c_str());
    return false;
}

// The same matches headless and in a window: seed 3, the built-in player, the watch on.
std::unique_ptr<Engine> NewEngine(bool headless) {
    EngineConfig config;
    config.seed = 3;
    config.headless = headless;
    return std::make_unique<Engine>(config);
}
AllocationWatch& StartMatches(Engine& engine) {
    BuildGameScene(engine);
    auto& watch = engine.System<AllocationWatch>();
    watch.bot = &StartAutoplay(engine, {.matches = kCountedMatch + 1, .miss = 0.0, .seed = 3, .shop = false, .out = stderr});
    return watch;
}

void BM_SteadyFrameAllocsHeadless(benchmark::State& state) {
    StartRecordingSites();
    if (!FindAssets(state)) return;
    for (auto _ : state) {
        FreshDataFolder folder;
        auto owned = NewEngine(true);
        Engine& engine = *owned;
        AllocationWatch& watch = StartMatches(engine);
        while (!engine.quitRequested) engine.Frame(VirtualFrameSeconds(engine.time()));
        tCounting = false;
        Report(state, {watch.driving, watch.flight});
        PrintSites("headless frames");
    }
}
BENCHMARK(BM_SteadyFrameAllocsHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SteadyFrameAllocsWindow(benchmark::State& state) {
    StartRecordingSites();
    if (!FindAssets(state)) return;
    for (auto _ : state) {
        FreshDataFolder folder;
        auto engine = NewEngine(false);
        WindowHost host;
        WindowConfig wc;
        wc.virtualClock = true;  // the same match as headless, whatever the frame rate here
        wc.hidden = true;
        if (!host.Open(wc)) {
            state.SkipWithError("no window here (needs a display: xvfb-run)");
            return;
        }
        // The host owns the engine and ends it: the watch leaves its counts here as each frame ends.
        Counts counts;
        StartMatches(*engine).out = &counts;
        host.Run(std::move(engine));
        tCounting = false;
        Report(state, counts);
        PrintSites("window frames");
    }
}
BENCHMARK(BM_SteadyFrameAllocsWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// The bare window's frame: events, a clear, a swap.
void BM_SteadyFrameAllocsBareWindow(benchmark::State& state) {
    StartRecordingSites();
    for (auto _ : state) {
        gf::bench::BareWindow bare;
        if (!bare.Open(540, 960)) {
            state.SkipWithError("no window here (needs a display: xvfb-run)");
            return;
        }
        for (int i = 0; i < 60; ++i) bare.Frame();
        long frames = 0, allocations = 0, allocating = 0;
        for (int i = 0; i < 300; ++i) {
            tCount = tDriverCount = 0;
            tCounting = true;
            bare.Frame();
            tCounting = false;
            EndFrameSites(true);
            ++frames;
            allocations += tCount + tDriverCount;
            if (tCount + tDriverCount > 0) ++allocating;
        }
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
        state.counters["frames_allocating"] = static_cast<double>(allocating);
        PrintSites("bare window frames");
    }
}
BENCHMARK(BM_SteadyFrameAllocsBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
