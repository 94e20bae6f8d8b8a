#include "flight/cam_end_trigger.h"

#include "flight/flight_camera.h"
#include "flight/iman.h"
#include "platform/physics/collider.h"

namespace gf {

// The end view sits on the trigger's place, not on the man; opponents' men leave the camera alone.
void CamEndTrigger::OnTriggerEnter(Collider& other) {
    IMan* man = FindMan(other);
    if (!man || man->WhoHit() != kPlayerHitter) return;
    if (FlightCamera* rig = FlightCamera::Instance.get()) rig->CameraOnEnd(focus ? focus : &transform(), orbitRadius);
}

} // namespace gf
