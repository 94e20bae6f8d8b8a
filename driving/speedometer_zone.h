#pragma once
// The judgement of a gear shift; the numbers index the car's push table.

namespace gf {

enum class SpeedometerZone : int { Yellow = 0, Green = 1, Red = 2 };

} // namespace gf
