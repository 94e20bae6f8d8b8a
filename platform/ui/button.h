#pragma once
// A clickable rectangle. A click is a press and a release on the same button; it goes to the topmost
// click-catching graphic under the pointer, and to the button on it (or above it in the hierarchy) when
// that button is interactable. A non-interactable button on top swallows the click.
#include "platform/core/component.h"
#include "platform/render/color.h"

#include <functional>
#include <vector>

namespace gf {

class Button : public Component {
public:
    bool interactable = true;
    // Tints applied to the Image on the same object.
    Color normalTint = Colors::White;
    Color pressedTint = Color(0.82f, 0.82f, 0.82f, 1.0f);
    Color disabledTint = Color(0.6f, 0.6f, 0.6f, 0.6f);
    // Shrinks a little while held, as phone games do.
    float pressedScale = 0.95f;

    struct ClickEvent {
        void AddListener(std::function<void()> fn) { handlers.push_back(std::move(fn)); }
        void RemoveAllListeners() { handlers.clear(); }
        void Invoke() const;
        std::vector<std::function<void()>> handlers;
    };
    ClickEvent onClick;

    bool pressed() const { return pressed_; }
    // The tint the renderer multiplies into the Image's colour right now.
    Color CurrentTint() const { return !interactable ? disabledTint : (pressed_ ? pressedTint : normalTint); }
    float CurrentScale() const { return interactable && pressed_ ? pressedScale : 1.0f; }

private:
    friend class Overlay;
    bool pressed_ = false;
};

}  // namespace gf
