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
};

} // namespace gf
