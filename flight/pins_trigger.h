#pragma once
// The pin checker of a bowling level: polls its pins on a timer, keeps the fallen ones in the order
// it found them, and once none stands names the side whose man felled the last pin a man touched.
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <vector>

namespace gf {

class Pin;

class PinsTrigger : public Component {
public:
    static constexpr float kFirstCheck = 5.0f;  // seconds of game time after the level is placed
    static constexpr float kCheckRate = 0.5f;

    std::vector<Ref<Pin>> pins;  // pins still standing, as far as the checker knows

    // One poll of every standing pin, and the announcement once none is left.
    void CheckPins();

    void Start() override;
    void OnDestroy() override;

private:
    // Walks the fallen pins from the last found to the first and announces the first man's side it meets.
    void Announce() const;

    std::vector<Ref<Pin>> removePins;  // found fallen in the current check
    std::vector<Ref<Pin>> endedPins;   // fallen, in the order found
    bool announced = false;
};

} // namespace gf
