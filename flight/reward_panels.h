#pragma once
// The screens a reward shows on: the chest panel and the bonus wheel's reward label. The screens
// (UI), above the pieces that pay, fill it in.
#include "platform/core/ref.h"

#include <string>

namespace gf {

class RewardPanels {
public:
    // The screens of the scene's game manager; empty while there are none.
    static inline Ref<RewardPanels> Instance;

    virtual ~RewardPanels() = default;
    virtual void ShowChestPanel(float delay, bool fromShop) = 0;
    virtual void UpdateRewardSpin(const std::string& text) = 0;
};

} // namespace gf
