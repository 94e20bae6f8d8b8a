#pragma once
// Shows or hides a screen object, touching its active state only when it changes.
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace gf {

inline void SetShown(const Ref<GameObject>& obj, bool shown) {
    if (obj && obj->activeSelf() != shown) obj->SetActive(shown);
}

} // namespace gf
