#pragma once
// One sector of the reward wheel: the first man to fly into it breaks it into pieces and hands
// its reward to the wheel, which pays only the first sector hit.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

#include <vector>

namespace gf {

class SpinRotator;

class SpinTrigger : public Component {
public:
    Ref<SpinRotator> spinRotator;
    std::vector<Ref<GameObject>> pieceParts;  // shown when the sector breaks
    int reward = 0;                           // coins when 1 or more, a reward chest when 0 or less

    bool IsHit() const { return isHit; }
    // Breaks the sector once and hands its reward to the wheel.
    void Hit();

    void OnTriggerEnter(Collider& other) override;

private:
    bool isHit = false;
};

} // namespace gf
