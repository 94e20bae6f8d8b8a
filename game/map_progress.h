#pragma once
// The sport progress bar shown after a win in an unfinished sport: a bar that grows by one level's
// share between the icons of the sport and the next, and plays "complete" when the sport is done.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/sprite.h"

#include <array>
#include <vector>

namespace gf {

class Image;

class MapProgress : public Component {
public:
    // Scene settings.
    Ref<Image> frontImage;                   // the bar, by its fill amount
    std::array<Ref<Image>, 2> leftRightImages;  // icons of the sport (left) and the next one (right)
    std::vector<Sprite> maps;                // the sport icons by GameMode; at least five

    float maxFillAmount = 0.0f;
    const float speed = 0.001f;  // fill added per frame
    bool isComplete = false;

    virtual void Calculate(int progress, int maxLvl, bool passed, int gameMode);  // prepares the bar
    virtual void Show();
    virtual void Hide();
    void SetSprites(int gameMode);

    void Update() override;
};

} // namespace gf
