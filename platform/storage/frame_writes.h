#pragma once
// The files the game replaces during a frame reach the disk together at its end: each file once
// however often it changed, still whole, flushed and renamed in the order the changes were made,
// before the next frame starts. A crash loses at most the frame it hit.
#include "platform/core/engine.h"
#include "platform/storage/atomic_file.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace gf {

class FrameWrites : public EngineSystem {
public:
    explicit FrameWrites(Engine& engine) : engine_(engine) {
        // Made during a frame, it may miss that frame's end: its writes go at once until then.
        if (engine.inFrame()) committedFrame_ = engine.time().frameCount();
    }
    ~FrameWrites() override { Commit(); }
    // After every other system's end of frame, which may still change a file.
    int order() const override { return INT_MAX; }

    // Replaces `path` whole with `bytes`: at once outside a frame, otherwise at this frame's end,
    // after the files changed before it. Changes to one file with no other file changed between
    // them are one write. Returns false only for a write made at once that failed.
    bool Write(const std::string& path, std::vector<uint8_t> bytes);
    // Writes everything waiting now; false when a write failed (logged, that file keeps its old contents).
    bool Commit();

    void EndOfFrame() override {
        Commit();
        committedFrame_ = engine_.time().frameCount();
    }

private:
    Engine& engine_;
    std::vector<AtomicFile::Replacement> waiting_;
    int64_t committedFrame_ = -1;  // the frame whose writes are done: a later change in it is written at once
};

} // namespace gf
