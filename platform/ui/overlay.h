#pragma once
// The overlay service: knows the window size, routes the pointer to buttons and input fields each
// frame (before any physics step), and takes the host's keyboard and text input.
#include "platform/core/engine.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace gf {

class Canvas;
class InputField;
class RectTransform;

class Overlay : public EngineSystem {
public:
    explicit Overlay(Engine& engine) : engine_(engine) {}
    int order() const override { return -100; }
    void BeforeFrame() override;

    // Window size in pixels; the host keeps it current. Headless runs keep the default.
    glm::ivec2 screenSize{540, 960};
    // Edges of the window kept free of controls (a phone's notch, rounded corners, a browser's bars),
    // in window pixels: left, top, right, bottom. The host sets them where the platform says.
    glm::vec4 safeInsets{0.0f};
    // Whether a panel that covers the play view is shown (CoverPanel).
    bool CoverShown() const { return coverPanels_ > 0; }

    // Host side: keyboard and text between frames (handled at once).
    enum class Key { Backspace, Delete, Left, Right, Home, End, Enter, Escape };
    void TextInput(const std::string& utf8);
    // True when the key was used (an Escape that only ended an edit must not quit the game).
    bool KeyDown(Key key);
    // Whether a field has focus: the host turns the platform's text input on only then.
    bool wantsTextInput() const;
    InputField* focusedField() const;

    // The press in progress clicks nothing when it is released (a scroll view took it for a drag).
    void CancelPress();

    // Whether the pointer is over a click-catching overlay graphic now.
    bool PointerOverUi() const { return pointerOverUi_; }
    // Whether the press held now (or just made or released) went down on a click-catching overlay
    // graphic: it belongs to the panel there, not to the game behind it.
    bool PressOnUi() const { return pressOnUi_; }

    // The active canvases, lowest sortingOrder first.
    std::vector<Canvas*> Canvases() const;
    // The same into `out`, whose storage is kept from frame to frame.
    void Canvases(std::vector<Canvas*>& out) const;
    // Topmost click-catching rectangle under a window-pixel position, or nullptr.
    RectTransform* Raycast(glm::vec2 pixels) const;

private:
    mutable std::vector<Canvas*> raycastCanvases_;
    friend class CoverPanel;
    Engine& engine_;
    Ref<Component> pressedButton_;
    Ref<InputField> focused_;
    bool pointerOverUi_ = false;
    bool pressOnUi_ = false;
    int coverPanels_ = 0;
};

// For the game's own pointer input: a press that went down on a panel is not the game's.
inline bool PressOnUi(Engine& engine) {
    const Overlay* overlay = engine.FindSystem<Overlay>();
    return overlay && overlay->PressOnUi();
}

}  // namespace gf
