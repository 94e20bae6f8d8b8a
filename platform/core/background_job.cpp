#include "platform/core/background_job.h"

#include <clocale>
#include <locale.h>
#include <system_error>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gf {

BackgroundJob::BackgroundJob(std::function<void()> work) : work_(std::move(work)) {
    const auto run = [this] {
        lines_.Hold();
        // Numbers read and written in the C locale, as on the main thread: the window system may set
        // the user's locale for a moment while the window opens.
        const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (c) uselocale(c);
        try {
            work_();
        } catch (...) {
            error_ = std::current_exception();
        }
        if (c) {
            uselocale(LC_GLOBAL_LOCALE);
            freelocale(c);
        }
    };
    try {
        thread_ = std::thread(run);
    } catch (const std::system_error&) {
        // No thread to be had: the same work, only not overlapped.
        try {
            work_();
        } catch (...) {
            error_ = std::current_exception();
        }
    }
}

BackgroundJob::~BackgroundJob() {
    if (thread_.joinable()) thread_.join();
}

void BackgroundJob::Finish() {
    if (finished_) return;
    finished_ = true;
    if (thread_.joinable()) thread_.join();
    lines_.Release();
    if (error_) std::rethrow_exception(error_);
}

void ReleaseUnusedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace gf
