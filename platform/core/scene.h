#pragma once
// The scene: owns every object, instantiates templates and destroys at the end of the frame.
#include "platform/core/game_object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gf {

class Engine;

// A builder that makes an object tree; `active` is the state the instance's root is stored in.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
    bool active = true;
    explicit operator bool() const { return static_cast<bool>(build); }
};

class Scene {
public:
    explicit Scene(Engine& engine) : engine_(engine) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Engine& engine() const { return engine_; }

    // A new empty object, active, under parent (or at the root).
    GameObject& CreateObject(const std::string& name, Transform* parent = nullptr);
    // Builds the template's tree under parent; the root keeps the template's stored active state.
    GameObject& Instantiate(const Template& t, Transform* parent = nullptr);
    GameObject& Instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);

    // Deferred to the end of the frame; the object and its subtree go, with callbacks.
    void Destroy(GameObject& obj);
    void Destroy(Component& c);
    // Removes whatever Destroy marked. The engine calls it at the end of each frame.
    void FlushDestroyed();

    const std::vector<GameObject*>& roots() const { return roots_; }
    GameObject* Find(std::string_view name) const;  // active objects only
    std::vector<GameObject*> FindWithTag(const std::string& tag) const;
    size_t objectCount() const { return objects_.size(); }
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;

    // Destroys everything at once (for shutdown and tests).
    void Clear();

    // Hands each watched transform that moved (or was touched) since the last drain to fn, with
    // its world pose brought up to date, and empties the list.
    template <class F>
    void DrainMovedTransforms(F&& fn) {
        for (size_t i = 0; i < moved_.size(); ++i) {
            Transform* t = moved_[i];
            t->moveQueued_ = false;
            t->localToWorldMatrix();
            fn(*t);
        }
        moved_.clear();
    }

private:
    friend class GameObject;
    friend class Transform;
    void DestroyNow(GameObject& obj);
    void Unlink(GameObject& obj);
    void ForgetMoved(Transform& t) { std::erase(moved_, &t); }

    Engine& engine_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Ref<GameObject>> pendingObjects_;
    std::vector<Ref<Component>> pendingComponents_;
    std::vector<Transform*> moved_;
};

} // namespace gf
