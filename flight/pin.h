#pragma once
// One bowling pin: remembers the last man that touched it while it stood, and tells by its tilt
// whether it has fallen. Once fallen it stays fallen.
#include "platform/core/component.h"

#include <string>

namespace gf {

class Pin : public Component {
public:
    int whoHitMe = 0;  // hitter code of the last man that touched the pin while it stood; 0 = none yet

    bool IsHit() const { return isHit; }
    // Sets the fallen flag when the pin tilts past the threshold about its local x or z axis.
    void CheckPinFall();

    void OnCollisionEnter(const Collision& collision) override;

private:
    const std::string manTag = "Man";
    bool knocked = false;  // its knock has sounded: once per pin
    float maxRotateNormalize = 0.1f;  // on |q.x| and |q.z| of the normalised local rotation
    bool isHit = false;
};

} // namespace gf
