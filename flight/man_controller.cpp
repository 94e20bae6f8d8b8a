#include "flight/man_controller.h"

#include "flight/man_motion.h"
#include "flight/man_reports.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/ui/overlay.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace gf {

void ManController::Start_(const glm::vec3& endPoint, Transform& startPoint, float angle) {
    gameObject().SetActive(true);
    transform().SetEulerAngles({90.0f - angle, 0.0f, 0.0f});
    Throw(endPoint, startPoint.position(), angle);
    isCorrection = false;
    Audio& audio = engine().System<Audio>();
    audio.StopVoice(windVoice_);
    windVoice_ = audio.PlayLoop("wind", 0.0f, 1.0f, 0.0f, 0.2f);
}

void ManController::LateUpdate() {
    if (!windVoice_ || !rb_Pelvis) return;
    // Silent below a stroll, full at the speed of a good throw; higher as he goes faster.
    const float speed = glm::length(rb_Pelvis->velocity());
    const float gain = std::clamp((speed - 2.0f) / 22.0f, 0.0f, 1.0f);
    const float pitch = 0.7f + std::clamp(speed / 30.0f, 0.0f, 1.1f);
    engine().System<Audio>().SetVoice(windVoice_, gain * gain, pitch);
}

void ManController::Correction() {
    if (PressOnUi(engine())) return;  // a finger on a panel steers nothing
    const Pointer& pointer = engine().pointer();
    const glm::vec2 pos = pointer.position();
    if (pointer.down()) {
        lastMousePosition = {pos.x, pos.y, 0.0f};
        return;
    }
    if (!pointer.held()) return;
    // Pointer pixels grow downwards; dragging up pushes towards +y.
    const glm::vec2 delta(pos.x - lastMousePosition.x, lastMousePosition.y - pos.y);
    lastMousePosition = {pos.x, pos.y, 0.0f};
    if (!DragMoves(delta) || !rb_Pelvis) return;
    rb_Pelvis->AddForce(DragPush(delta, force), ForceMode::VelocityChange);
}

void ManController::StopFixStackRigidbody() { CancelInvoke("FixStackRigidbody"); }

void ManController::WhoWin() { man_reports::PlayerWin(); }

void ManController::ManSkipping() {
    if (!rb_Pelvis) return;
    const glm::vec3 v = rb_Pelvis->velocity();
    if (waterEffect) {
        waterEffect->transform().SetPosition(rb_Pelvis->position());
        waterEffect->Play();
    }
    const WaterSkip skip = SkipOffWater(v);
    PlayWaterSound(skip.skips);
    if (skip.skips)
        ChangeVelocity(skip.velocity);
    else
        man_reports::CameraOnEnd(rb_Pelvis->transform());
}

void ManController::OnEnable() {
    InvokeRepeating("CheckNullVelocity", kStuckFirstDelay, kStuckRate, [this] { CheckNullVelocity(); });
    Invoke("FixStackRigidbody", kBackstopDelay, [this] { FixStackRigidbody(); });
}

void ManController::OnDisable() {
    CancelInvoke("CheckNullVelocity");
    CancelInvoke("FixStackRigidbody");
    if (windVoice_) engine().System<Audio>().StopVoice(windVoice_, 0.2f);
    windVoice_ = {};
}

void ManController::CheckNullVelocity() {
    if (!rb_Pelvis || !CountStuckSample(counterVelocityInvoke, rb_Pelvis->velocity().z)) return;
    CancelInvoke("CheckNullVelocity");
    man_reports::Lose();
}

void ManController::FixStackRigidbody() {
    // The backstop ends the flight: a stuck report after it would be a second loss, which in a
    // bonus level (whose end sets no guard) would show the lose panel after the continue button.
    CancelInvoke("CheckNullVelocity");
    man_reports::Lose();
}

void ManController::Catapult(float kick) {
    const glm::vec3 up = transform().up();
    for (Rigidbody* body : Bodies())
        if (body) body->AddForce(kick * up, ForceMode::VelocityChange);
}

} // namespace gf
