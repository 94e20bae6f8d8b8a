#pragma once
// Position, rotation and scale of a scene object, local to its parent.
// Euler angles are degrees applied z, then x, then y (rotation = Ry * Rx * Rz).
#include <atomic>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string_view>
#include <vector>

namespace gf {

class GameObject;
struct LifeToken;

glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);  // each angle in [0, 360)

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }
    // A transform lives exactly as long as its object, so Ref<Transform> works.
    const std::shared_ptr<LifeToken>& lifeToken() const;

    Transform(Transform&&) = delete;
    ~Transform();

    // Local pose.
    const glm::vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p);
    const glm::quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& r);
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s);

    glm::vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
    void SetLocalEulerAngles(const glm::vec3& deg) { SetLocalRotation(EulerToQuat(deg)); }

    // The pose relative to the parent, scale included.
    glm::mat4 localMatrix() const;

    // World pose, worked out again only after this transform or one above it changed.
    const glm::mat4& localToWorldMatrix() const;
    const glm::mat4& worldToLocalMatrix() const;
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(const glm::vec3& deg) { SetRotation(EulerToQuat(deg)); }
    glm::vec3 lossyScale() const;
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) { SetPosition(p); SetRotation(r); }

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }

    void Translate(const glm::vec3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(const glm::vec3& localEulerDeg) { SetLocalRotation(localRotation_ * EulerToQuat(localEulerDeg)); }
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

    // Set by physics on a body's object after each step: the world pose one step earlier,
    // so the drawn pose can be blended between the last two steps.
    struct StepHistory {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool valid = false;
    };
    StepHistory previousStep;
    // The world matrix to draw with: localToWorldMatrix(), with physics bodies blended by alpha
    // (0 = previous step, 1 = last step).
    glm::mat4 DrawMatrix(float alpha) const;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    Transform* firstChild() const { return children_.empty() ? nullptr : children_.front(); }
    // Depth-first search of the descendants by object name; nullptr when none matches.
    Transform* Find(std::string_view name) const;
    bool IsChildOf(const Transform& other) const;
    // Re-parent; keeps the world pose when worldPositionStays is set.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }

    // Watched transforms (those of the physics' colliders) go on their scene's list of moved
    // transforms when their world pose may have changed, or when Touch() says their object did;
    // the watcher drains the list (Scene::DrainMovedTransforms) instead of polling every one.
    // Goes up whenever this transform's world pose may have changed (its own pose, a parent's, or
    // its place in the hierarchy): an unchanged count means an unchanged world pose.
    uint32_t changeCount() const { return changes_; }

    // Goes up whenever any transform's scale or parent changes: while it stands still, no
    // lossyScale() anywhere has changed.
    static uint64_t scaleChanges() { return scaleChanges_.load(std::memory_order_relaxed); }

    void Watch() { ++watchers_; }
    void Unwatch() { if (watchers_ > 0) --watchers_; }
    void Touch();

private:
    friend class GameObject;
    friend class Scene;
    // The cached world pose of this transform and everything below it is stale.
    void Invalidate();

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    // Each part of the world pose is worked out on first use. A part is cached only where the same
    // part is cached above, so a transform with nothing cached has nothing cached below it either,
    // and invalidating stops there.
    enum : uint8_t { kMatrix = 1, kInverse = 2, kRotation = 4, kScale = 8 };
    mutable glm::mat4 world_{1.0f};
    mutable glm::mat4 worldInverse_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 worldScale_{1.0f};
    mutable uint8_t cached_ = 0;
    bool moveQueued_ = false;
    uint32_t changes_ = 0;
    int watchers_ = 0;
    static inline std::atomic<uint64_t> scaleChanges_{0};
};

// Equal within 1e-5 in every entry: a pose that has not moved.
bool NearlyEqual(const glm::mat4& a, const glm::mat4& b);

// Equal within 1e-5 in every entry: a pose that has not moved.
bool NearlyEqual(const glm::mat4& a, const glm::mat4& b);

} // namespace gf
