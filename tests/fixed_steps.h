#pragma once
// Frames of exactly one physics step each, for tests that step the physics by hand.
#include "platform/core/engine.h"

namespace gf {

inline void Steps(Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.Frame(0.02);
}

} // namespace gf
