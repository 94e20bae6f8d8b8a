/*
 * Turns the system clock into local ticks, using the zone offset that applies at that moment,
 * daylight saving included.
 */
#include "platform/core/local_clock.h"

#include <chrono>
#include <ctime>

namespace gf::LocalClock {

int64_t NowTicks() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto since = duration_cast<nanoseconds>(now.time_since_epoch()).count();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // An offset of one hour east adds 3600 * 10,000,000 ticks.
    return kUnixEpochTicks + since / 100 + static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

} // namespace gf::LocalClock
