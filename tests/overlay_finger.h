#pragma once
// Finding the game's objects by name and touching overlay nodes as a finger on the window would:
// shared by the rigs that boot the real screens.
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

#include <string>

namespace gf::testing {

// The last object of that name in the scene, or nullptr.
inline GameObject* FindLastNamed(Engine& engine, const std::string& name) {
    GameObject* found = nullptr;
    engine.scene().ForEachObject([&](GameObject& o) { if (o.name == name) found = &o; });
    return found;
}

// Whether the last object of that name is shown now, its parents too.
inline bool ShownNamed(Engine& engine, const std::string& name) {
    GameObject* o = FindLastNamed(engine, name);
    return o && o->activeInHierarchy();
}

// The middle of an overlay node in window pixels (origin top left), where a finger touches it;
// the node's canvas must be there.
inline glm::vec2 NodeCentre(const RectTransform& rt) {
    const glm::vec2 mid = rt.rectMin() + rt.rectSize() * 0.5f;
    const glm::vec3 c = rt.LocalToCanvas() * glm::vec3(mid, 1.0f);
    return rt.canvas()->CanvasToScreen({c.x, c.y});
}

// A finger put down at `px` for one frame of `frame` seconds and lifted the next.
inline void TapAt(Engine& engine, glm::vec2 px, double frame) {
    engine.pointer().Press(px);
    engine.Frame(frame);
    engine.pointer().Release(px);
    engine.Frame(frame);
}

} // namespace gf::testing
