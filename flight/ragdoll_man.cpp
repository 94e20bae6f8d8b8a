/*
 * Launches, bounces and voices a man made of up to eleven bodies. Bodies() gives the fixed order
 * that the launch and the velocity changes loop over, and missing bodies are skipped there. With
 * golfWallReflect set, each Update casts a ray along the pelvis's flight and a hit leads through
 * ReflectFromWall to ChangeVelocity and the wall sound.
 */
#include "flight/ragdoll_man.h"

#include "flight/man_motion.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <glm/geometric.hpp>

namespace gf {

std::array<Rigidbody*, RagdollMan::kBodyCount> RagdollMan::Bodies() const {
    return {rb_Pelvis.get(),     rb_L_Thigh.get(),   rb_L_Calf.get(),     rb_R_Thigh.get(),
            rb_R_Calf.get(),     rb_Spine.get(),     rb_L_UpperArm.get(), rb_L_Forearm.get(),
            rb_R_UpperArm.get(), rb_R_Forearm.get(), rb_Head.get()};
}

void RagdollMan::SetBodies(const std::array<Rigidbody*, kBodyCount>& b) {
    // This list must match the order in Bodies(), pelvis at 0 to head at 10, or a body would land
    // in another limb's field.
    Ref<Rigidbody>* fields[kBodyCount] = {&rb_Pelvis,     &rb_L_Thigh,   &rb_L_Calf,     &rb_R_Thigh,
                                          &rb_R_Calf,     &rb_Spine,     &rb_L_UpperArm, &rb_L_Forearm,
                                          &rb_R_UpperArm, &rb_R_Forearm, &rb_Head};
    for (int i = 0; i < kBodyCount; ++i) fields[i]->Reset(b[static_cast<size_t>(i)]);
}

void RagdollMan::Throw(const glm::vec3& end, const glm::vec3& startPoint, float angle) {
    gameObject().SetActive(true);
    transform().SetPosition(startPoint);
    const glm::vec3 impulse = LaunchImpulse(end, startPoint, angle);
    // Each body moves by the same impulse over its own mass.
    for (Rigidbody* body : Bodies())
        if (body) body->AddForce(impulse, ForceMode::Impulse);
}

// Adds up the momentum of all present bodies and divides it by their total mass: eleven bodies
// weighing 22 together give 11 / 22, half the impulse. With no mass at all the result is zero,
// which also avoids the division.
glm::vec3 RagdollMan::LaunchVelocity(const glm::vec3& end, const glm::vec3& startPoint, float angle) const {
    float mass = 0.0f;
    int count = 0;
    for (Rigidbody* body : Bodies())
        if (body) {
            mass += body->mass();
            ++count;
        }
    if (mass <= 0.0f) return glm::vec3(0.0f);
    return LaunchImpulse(end, startPoint, angle) * (static_cast<float>(count) / mass);
}

void RagdollMan::ReflectFromWall(const glm::vec3& normal) {
    // Without a head there is neither bounce nor sound. The gap below limits only the sound; the
    // velocity changes on every call.
    if (!rb_Head) return;
    ChangeVelocity(WallBounceVelocity(rb_Head->velocity(), normal));
    PlayManSound("wall", lastWallSound_, 0.15f);
}

void RagdollMan::PlayManSound(const char* name, double& lastPlayed, float gap) {
    const double now = engine().time().timeDouble();
    // A negative lastPlayed means not played yet. With a gap of 0.15 and a sound at 2.00, a call
    // at 2.10 is dropped without moving lastPlayed, so one at 2.20 sounds.
    if (lastPlayed >= 0.0 && now - lastPlayed < gap) return;
    lastPlayed = now;
    Audio& audio = engine().System<Audio>();
    const glm::vec3 at = rb_Pelvis ? rb_Pelvis->position() : transform().position();
    audio.PlaySound(name, SoundGain(), audio.Vary(0.05f), audio.PanAt(at));
}

void RagdollMan::Update() {
    if (golfWallReflect) RaycastWall();
}

void RagdollMan::RaycastWall() {
    if (!rb_Pelvis) return;
    const glm::vec3 v = rb_Pelvis->velocity();
    const float speed = glm::length(v);
    if (speed <= 0.0f) return;  // a man at rest looks nowhere
    RaycastHit hit;
    // Dividing by the speed makes the direction a unit vector, hence the rest check above.
    if (engine().System<PhysicsWorld>().Raycast(rb_Pelvis->position(), v / speed, hit, kWallRayLength,
                                                kGolfWallMask))
        ReflectFromWall(hit.normal);
}

void RagdollMan::ChangeVelocity(const glm::vec3& newVelocity) {
    for (Rigidbody* body : Bodies())
        if (body) body->SetVelocity(newVelocity);
}

} // namespace gf
