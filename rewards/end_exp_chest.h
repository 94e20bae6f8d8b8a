#pragma once
// The end-of-match chest-progress bar: every match fills it by a random share; full, it opens a chest.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace gf {

class Image;

class EndExpChest : public Component {
public:
    static constexpr float kWinShareMin = 0.21f, kWinShareMax = 0.31f;
    static constexpr float kLoseShareMin = 0.025f, kLoseShareMax = 0.06f;
    static constexpr float kChestDelay = 0.65f;

    Ref<Image> frontImage;
    const float speed = 0.005f;
    float maxFillAmount = 0.0f;

    void Calculate(bool isWin);
    void Show();
    void Hide();
    void Update() override;
};

} // namespace gf
