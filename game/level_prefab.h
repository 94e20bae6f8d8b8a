#pragma once
// The level templates of one sport, in order: entry i is level i + 1.
#include "platform/core/scene.h"

#include <vector>

namespace gf {

struct LevelPrefab {
    std::vector<Template> level;
};

} // namespace gf
