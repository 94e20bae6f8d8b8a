#pragma once
// The sport progress bar shown after a win in an unfinished sport.
#include "platform/core/component.h"

namespace gf {

class MapProgress : public Component {
public:
    virtual void Calculate(int progress, int maxLvl, bool passed, int gameMode) = 0;  // prepares the bar
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

} // namespace gf
