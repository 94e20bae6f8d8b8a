#pragma once
// The local wall clock as 100 ns ticks since 1 January of year 1.
#include <cstdint>

namespace gf::LocalClock {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
// Ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

int64_t NowTicks();  // local time, with the time-zone offset applied
inline int64_t FromUnixSeconds(int64_t s) { return kUnixEpochTicks + s * kTicksPerSecond; }

} // namespace gf::LocalClock
