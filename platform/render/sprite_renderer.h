#pragma once
// A sprite in the world: a flat picture on the object's x/y plane, or turned to face the camera.
#include "platform/core/component.h"
#include "platform/render/color.h"
#include "platform/render/sprite.h"

#include <glm/vec2.hpp>

namespace gf {

class SpriteRenderer : public Component {
public:
    Sprite sprite;
    Color color = Colors::White;
    // World size before the object's scale; y = 0 takes the sprite's aspect from x.
    glm::vec2 size{1.0f, 0.0f};
    glm::vec2 pivot{0.5f, 0.5f};
    // Always turned towards the camera (labels, flags over cars).
    bool faceCamera = true;
    // Drawn over the scene without depth test (labels that must stay readable).
    bool alwaysOnTop = false;
};

}  // namespace gf
