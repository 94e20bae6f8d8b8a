/*
 * Stores each object's local pose and works out its world pose on demand. Setters change local
 * values and Invalidate clears the cached world values of the transform and its descendants;
 * getters refill them through the parent chain. A watched transform whose cache is cleared is
 * queued once in the scene until it is drained. SetParent relinks a transform while keeping
 * parent_, children_ and the scene's roots in step.
 */
#include "platform/core/transform.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace gf {

glm::quat EulerToQuat(const glm::vec3& deg) {
    const glm::vec3 r = glm::radians(deg);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Applied to a vector, this turns about z first, then x, then y; QuatToEuler relies on the
    // same order.
    return qy * qx * qz;
}

namespace {
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0.0f) a += 360.0f;
    // A tiny negative angle left by rounding would otherwise read as almost 360 instead of 0.
    if (a >= 360.0f - 1e-4f) a = 0.0f;
    return a;
}
} // namespace

glm::vec3 QuatToEuler(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; R = Ry * Rx * Rz, so R(1,2) = -sin x.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    // Past 0.9999, about 89.2 degrees of x, the terms used here shrink towards zero and y and z
    // can no longer be told apart.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Transform::~Transform() {
    // Otherwise the scene's list would keep a pointer to a freed transform.
    if (moveQueued_) owner_.scene().ForgetMoved(*this);
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    ++changes_;
    Invalidate();
}

void Transform::SetLocalRotation(const glm::quat& r) {
    localRotation_ = r;
    ++changes_;
    Invalidate();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    scaleChanges_.fetch_add(1, std::memory_order_relaxed);
    ++changes_;
    Invalidate();
}

void Transform::Invalidate() {
    // An empty cache means the descendants' caches are empty too, since filling a child's fills
    // its parent's, so the walk can stop. DrainMovedTransforms reads the matrix again, which lets
    // the next move get past this test.
    if (cached_ == 0) return;
    cached_ = 0;
    ++changes_;
    Touch();
    for (auto* c : children_) c->Invalidate();
}

void Transform::Touch() {
    if (watchers_ > 0 && !moveQueued_) {
        moveQueued_ = true;
        owner_.scene().moved_.push_back(this);
    }
}

glm::mat4 Transform::localMatrix() const {
    return glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
           glm::scale(glm::mat4(1.0f), localScale_);
}

bool NearlyEqual(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > 1e-5f) return false;
    return true;
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (!(cached_ & kMatrix)) {
        const glm::mat4 local = localMatrix();
        // Goes through the parent's cached getter, which keeps the rule that Invalidate's early
        // return depends on.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        cached_ |= kMatrix;
    }
    return world_;
}

glm::mat4 Transform::DrawMatrix(float alpha) const {
    const glm::mat4 scale = glm::scale(glm::mat4(1.0f), localScale_);
    // The blended pose is already in world space, so no parent matrix is applied; alpha 0 gives
    // the previous step and 1 the current pose. Without a stored step the parent's draw matrix is
    // used, so a child follows an interpolated parent smoothly.
    if (previousStep.valid) {
        const glm::vec3 p = glm::mix(previousStep.position, position(), alpha);
        const glm::quat r = glm::slerp(previousStep.rotation, rotation(), alpha);
        return glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(r) * scale;
    }
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) * scale;
    return parent_ ? parent_->DrawMatrix(alpha) * local : local;
}

const glm::mat4& Transform::worldToLocalMatrix() const {
    if (!(cached_ & kInverse)) {
        worldInverse_ = glm::inverse(localToWorldMatrix());
        cached_ |= kInverse;
    }
    return worldInverse_;
}

glm::vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(const glm::vec3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

glm::quat Transform::rotation() const {
    if (!(cached_ & kRotation)) {
        worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
        cached_ |= kRotation;
    }
    return worldRotation_;
}

void Transform::SetRotation(const glm::quat& r) {
    // Takes the parent's turn out, so that parent rotation times local rotation gives r again.
    SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * r) : glm::normalize(r));
}

glm::vec3 Transform::lossyScale() const {
    if (!(cached_ & kScale)) {
        // Multiplied axis by axis, so skew from a rotated child under an unevenly scaled parent is
        // not represented.
        worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
        cached_ |= kScale;
    }
    return worldScale_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

const std::shared_ptr<LifeToken>& Transform::lifeToken() const { return owner_.lifeToken(); }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 dir = target - position();
    // A target at the transform's own position gives no direction, so the rotation is kept.
    if (glm::dot(dir, dir) < 1e-12f) return;
    const glm::vec3 f = glm::normalize(dir);
    glm::vec3 r = glm::cross(worldUp, f);
    // Looking along worldUp makes the cross product vanish, so the z axis stands in for it.
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(glm::vec3(0, 0, 1), f);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    // The columns are the images of x, y and z, so local +z ends up pointing at the target.
    SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Searches depth first, without the transform itself, and includes inactive objects.
Transform* Transform::Find(std::string_view name) const {
    for (auto* c : children_) {
        if (c->gameObject().name == name) return c;
        if (auto* hit = c->Find(name)) return hit;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf also counts the transform itself, so making it its own parent is refused as well.
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    // The world pose must be read while the old parent is still linked.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    Scene& scene = owner_.scene();
    // Must come before parent_ changes, because Unlink uses the old value to choose which list to
    // remove from.
    scene.Unlink(owner_);
    parent_ = newParent;
    scaleChanges_.fetch_add(1, std::memory_order_relaxed);
    if (newParent) newParent->children_.push_back(this);
    else scene.roots_.push_back(&owner_);
    ++changes_;
    Invalidate();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        const glm::vec3 ps = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        // World scale 6 under a parent scale of -2 gives 6 / 2 * -1 = -3, and -2 * -3 is 6 again.
        // The lower bound avoids dividing by zero; a parent scale of 0 gives 0.
        SetLocalScale(ws / glm::max(glm::abs(ps), glm::vec3(1e-6f)) * glm::sign(ps));
    }
    // The new parent's active state may differ from the old one's.
    owner_.RefreshActivation();
}

} // namespace gf
