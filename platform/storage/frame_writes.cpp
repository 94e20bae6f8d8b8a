#include "platform/storage/frame_writes.h"

namespace gf {

bool FrameWrites::Write(const std::string& path, std::vector<uint8_t> bytes) {
    if (!engine_.inFrame() || committedFrame_ == engine_.time().frameCount()) {
        waiting_.push_back({path, std::move(bytes)});
        return Commit();
    }
    // The same file changed again, nothing else in between: only its last contents need writing.
    if (!waiting_.empty() && waiting_.back().path == path) {
        waiting_.back().bytes = std::move(bytes);
        return true;
    }
    waiting_.push_back({path, std::move(bytes)});
    return true;
}

bool FrameWrites::Commit() {
    if (waiting_.empty()) return true;
    const int failed = AtomicFile::WriteInOrder(waiting_);
    waiting_.clear();
    return failed == 0;
}

} // namespace gf
