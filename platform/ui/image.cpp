/*
 * Copies the sprite's size into sizeDelta, which is the rectangle's size when its anchors
 * coincide.
 */
#include "platform/ui/image.h"

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace gf {

void Image::SetNativeSize() {
    if (!sprite) return;
    if (auto* rt = GetComponent<RectTransform>()) rt->sizeDelta = sprite.size();
}

}  // namespace gf
