#pragma once
// One piece of work on its own thread, overlapping what the caller does meanwhile (start-up: the
// content is read while the window and its GL context open). The caller must not touch what the job
// uses until Finish, which waits for it, writes out its log lines and passes on what it threw. Where
// no thread can be started, the work runs at once on the caller's thread.
#include "platform/core/log.h"

#include <exception>
#include <functional>
#include <thread>

namespace gf {

class BackgroundJob {
public:
    explicit BackgroundJob(std::function<void()> work);
    ~BackgroundJob();  // waits for the work; what it threw is lost (call Finish to see it)
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;
    void Finish();

private:
    std::function<void()> work_;
    std::thread thread_;
    std::exception_ptr error_;
    Log::HeldLines lines_;
    bool finished_ = false;
};

// Hands back to the system the memory the allocator holds free: a finished job's thread leaves its
// own pool of it behind, which no other thread takes from. Takes a moment; for a quiet one, after start-up.
void ReleaseUnusedMemory();

}  // namespace gf
