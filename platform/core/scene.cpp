/*
 * Builds object trees, keeps them alive and takes them down in a fixed order. The objects live in
 * objects_, while roots_ and the parent links hold plain pointers that must be kept in step with
 * it. Destroy only marks and queues; FlushDestroyed later runs the callbacks and frees the memory.
 * Both ways of removing a component take it off the engine and the scheduler before it is freed.
 */
#include "platform/core/scene.h"

#include "platform/core/engine.h"

#include <algorithm>

namespace gf {

Scene::~Scene() { Clear(); }

GameObject& Scene::CreateObject(const std::string& name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, name));
    GameObject& obj = *objects_.back();
    if (parent) {
        obj.transform_.parent_ = parent;
        parent->children_.push_back(&obj.transform_);
    } else {
        roots_.push_back(&obj);
    }
    obj.wasActive_ = obj.activeInHierarchy();
    return obj;
}

GameObject& Scene::Instantiate(const Template& t, Transform* parent) {
    GameObject& root = CreateObject(t.name, parent);
    // Built inactive, so no component wakes before the whole tree exists.
    root.activeSelf_ = false;
    root.wasActive_ = false;
    if (t.build) t.build(root);
    root.activeSelf_ = t.active;
    root.RefreshActivation();
    return root;
}

GameObject& Scene::Instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    GameObject& root = CreateObject(t.name, parent);
    root.activeSelf_ = false;
    root.wasActive_ = false;
    if (t.build) t.build(root);
    // Placed in world space before activation, so a component that wakes in RefreshActivation
    // already sees the final pose.
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    root.activeSelf_ = t.active;
    root.RefreshActivation();
    return root;
}

void Scene::Destroy(GameObject& obj) {
    if (obj.pendingDestroy_) return;
    obj.pendingDestroy_ = true;
    // Queued as a weak reference: if the object goes earlier with its parent, the entry reads as
    // empty and the flush skips it.
    pendingObjects_.emplace_back(&obj);
}

void Scene::Destroy(Component& c) {
    if (c.pendingDestroy_) return;
    c.pendingDestroy_ = true;
    pendingComponents_.emplace_back(&c);
}

void Scene::FlushDestroyed() {
    // Handlers may destroy more: loop until nothing is pending.
    while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
        // The batch is moved out first, since callbacks may queue more while it is being walked.
        auto comps = std::move(pendingComponents_);
        pendingComponents_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            GameObject& owner = c->gameObject();
            if (c->callbacksEnabled_) {
                c->callbacksEnabled_ = false;
                engine_.Unregister(*c);
                c->OnDisable();
            }
            engine_.scheduler().StopOwnedBy(c);
            if (c->awoken_) c->OnDestroy();
            // The token dies after OnDestroy, so references still work inside that handler, and
            // before the owner drops the component.
            c->token_->alive = false;
            owner.RemoveComponent(c);
        }
        auto objs = std::move(pendingObjects_);
        pendingObjects_.clear();
        for (auto& ref : objs)
            if (GameObject* o = ref.get()) DestroyNow(*o);
    }
}

namespace {
void CollectSubtree(GameObject& obj, std::vector<GameObject*>& out) {
    out.push_back(&obj);
    for (auto* child : obj.transform().children()) CollectSubtree(child->gameObject(), out);
}
} // namespace

// Works in two passes: the whole subtree is disabled and its routines and timers stopped before
// the first OnDestroy runs.
void Scene::DestroyNow(GameObject& obj) {
    std::vector<GameObject*> subtree;
    CollectSubtree(obj, subtree);
    for (auto* o : subtree) {
        o->pendingDestroy_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->callbacksEnabled_) {
                c->callbacksEnabled_ = false;
                engine_.Unregister(*c);
                c->OnDisable();
            }
            engine_.scheduler().StopOwnedBy(c);
        }
    }
    for (auto* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            // A dead token means OnDestroy has had its turn, so it is not called again.
            if (c->awoken_ && c->token_->alive) c->OnDestroy();
            c->token_->alive = false;
        }
        o->token_->alive = false;
        engine_.NotifyDestroyed(*o);
    }
    // Only the top of the subtree is unlinked; the links inside it go away with the objects.
    Unlink(obj);
    // Free children before parents; nothing refers to them any more.
    std::vector<GameObject*> doomed(subtree.rbegin(), subtree.rend());
    std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& p) {
        return std::find(doomed.begin(), doomed.end(), p.get()) != doomed.end();
    });
}

// Leaves the object in neither list, so the caller must link it again, as SetParent does, or free
// it.
void Scene::Unlink(GameObject& obj) {
    Transform& t = obj.transform_;
    if (t.parent_) {
        auto& siblings = t.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
        t.parent_ = nullptr;
    } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &obj), roots_.end());
    }
}

// With duplicate names the one created first wins, because objects_ stays in creation order.
GameObject* Scene::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name == name && o->activeInHierarchy() && !o->pendingDestroy_) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->tag == tag && o->activeInHierarchy() && !o->pendingDestroy_) out.push_back(o.get());
    return out;
}

// Visits inactive and pending objects too; fn must not create or free objects, as that changes the
// vector being walked.
void Scene::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    for (auto& o : objects_) fn(*o);
}

void Scene::Clear() {
    FlushDestroyed();
    // DestroyNow unlinks each root from roots_, which is what brings this loop to its end.
    while (!roots_.empty()) {
        GameObject* r = roots_.back();
        DestroyNow(*r);
    }
    objects_.clear();
}

} // namespace gf
