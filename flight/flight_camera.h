#pragma once
// The camera switch a flight asks for: the end view over a transform. The camera rig, above the
// flight code, fills it in.
#include "platform/core/ref.h"

namespace gf {

class Transform;

class FlightCamera {
public:
    // The camera rig of the scene; empty while there is none.
    static inline Ref<FlightCamera> Instance;

    virtual ~FlightCamera() = default;
    virtual void CameraOnEnd(Transform* target) = 0;
    // The end view circling at this distance, for a target too big for the usual orbit (0: the usual).
    virtual void CameraOnEnd(Transform* target, float orbitRadius) {
        (void)orbitRadius;
        CameraOnEnd(target);
    }
};

} // namespace gf
