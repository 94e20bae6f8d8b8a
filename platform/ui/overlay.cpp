/*
 * Finds what lies under the pointer and turns presses into focus changes and button clicks.
 * BeforeFrame casts at most one ray through the canvases in drawing order, then handles a press
 * before a release, holding the pressed button and the focused field in references between frames.
 * Text and keys arrive outside that path and go straight to the focused field. Click handlers run
 * inside BeforeFrame, so the scene may change under it.
 */
#include "platform/ui/overlay.h"

#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <functional>

namespace gf {

namespace {

bool CatchesClicks(const GameObject& obj) {
    for (const auto& c : obj.components()) {
        if (!c->enabled() || c->destroyed()) continue;
        // A graphic that ignores clicks does not settle it: a button on the same object still
        // catches them.
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (dynamic_cast<const Button*>(c.get()) || dynamic_cast<const InputField*>(c.get())) return true;
    }
    return false;
}

// Depth first in drawing order; inactive subtrees are skipped.
template <class F>
void Walk(Transform& t, F&& fn) {
    GameObject& obj = t.gameObject();
    if (!obj.activeSelf() || obj.destroyed()) return;
    fn(obj);
    for (Transform* child : t.children()) Walk(*child, fn);
}

}  // namespace

namespace {
void FindCanvases(Transform& t, bool coverShown, std::vector<Canvas*>& out) {
    GameObject& obj = t.gameObject();
    if (!obj.activeSelf() || obj.destroyed()) return;
    // A disabled canvas does not end the search, so canvases below it are still found.
    if (auto* c = obj.GetComponent<Canvas>(); c && c->enabled()) {
        if (!(c->hud && coverShown)) out.push_back(c);
        return;  // a canvas inside a canvas draws as part of it
    }
    for (Transform* child : t.children()) FindCanvases(*child, coverShown, out);
}
}  // namespace

void Overlay::Canvases(std::vector<Canvas*>& out) const {
    out.clear();
    const bool coverShown = CoverShown();
    for (GameObject* root : engine_.scene().roots()) FindCanvases(root->transform(), coverShown, out);
    // Stable by sortingOrder, in place: a handful of canvases, and a sort's buffer would be an allocation.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j) std::swap(out[j], out[j - 1]);
}

std::vector<Canvas*> Overlay::Canvases() const {
    std::vector<Canvas*> out;
    Canvases(out);
    return out;
}

RectTransform* Overlay::Raycast(glm::vec2 pixels) const {
    RectTransform* hit = nullptr;
    // The buffer is shared between calls and refilled here, so its pointers are meant for this
    // cast alone.
    Canvases(raycastCanvases_);
    for (Canvas* canvas : raycastCanvases_) {
        const glm::vec2 p = canvas->ScreenToCanvas(pixels);
        Walk(canvas->transform(), [&](GameObject& obj) {
            auto* rt = obj.GetComponent<RectTransform>();
            // A canvas object is no target itself, but its children are still walked.
            if (!rt || obj.GetComponent<Canvas>() || !CatchesClicks(obj)) return;
            if (rt->Contains(p)) hit = rt;  // later in drawing order is on top
        });
    }
    return hit;
}

void Overlay::BeforeFrame() {
    Pointer& pointer = engine_.pointer();
    // Without a press in progress nothing is cast, so pointerOverUi_ is false while the pointer
    // merely hovers.
    RectTransform* hit = (pointer.down() || pointer.up() || pointer.held()) ? Raycast(pointer.position()) : nullptr;
    pointerOverUi_ = hit != nullptr;
    // Set at the press and kept through the hold and the release frame, even if the pointer slides
    // off; cleared on the first frame after.
    if (pointer.down()) pressOnUi_ = hit != nullptr;
    else if (!pointer.held() && !pointer.up()) pressOnUi_ = false;
    Button* hitButton = hit ? hit->GetComponentInParent<Button>() : nullptr;
    if (hitButton && !hitButton->isActiveAndEnabled()) hitButton = nullptr;

    if (pointer.down()) {
        InputField* field = hit ? hit->GetComponentInParent<InputField>() : nullptr;
        if (field && (!field->interactable || !field->isActiveAndEnabled())) field = nullptr;
        // The old field ends its edit before the new one takes focus, so its onEndEdit comes
        // first.
        if (InputField* old = focused_.get(); old && old != field) old->EndEdit();
        focused_.Reset(field);
        if (field && !field->isFocused()) field->Focus();
        // A press whose release was not seen would otherwise leave its button drawn as pressed.
        if (Button* b = static_cast<Button*>(pressedButton_.get())) b->pressed_ = false;
        pressedButton_.Reset(static_cast<Component*>(nullptr));
        if (hitButton && hitButton->interactable) {
            hitButton->pressed_ = true;
            pressedButton_.Reset(static_cast<Component*>(hitButton));
        }
    }
    // Not an else: a quick tap can go down and up within one frame and still clicks.
    if (pointer.up()) {
        Button* pressed = static_cast<Button*>(pressedButton_.get());
        // Forgotten before the click handlers run, which may destroy the button or cancel the
        // press.
        pressedButton_.Reset(static_cast<Component*>(nullptr));
        if (pressed) {
            pressed->pressed_ = false;
            // The pointer may have slid off, or the button been disabled, since the press.
            if (pressed == hitButton && pressed->interactable && pressed->isActiveAndEnabled()) {
                if (Audio* audio = engine_.FindSystem<Audio>()) audio->PlaySound("tap");
                pressed->onClick.Invoke();
            }
        }
    }
    // A field that went away (hidden panel) has ended its edit in OnDisable.
    if (InputField* f = focused_.get(); f && !f->isFocused()) focused_.Reset(static_cast<InputField*>(nullptr));
}

void Overlay::CancelPress() {
    // pressOnUi_ stays as it is, so the press still belongs to the panel and not to the game.
    if (Button* b = static_cast<Button*>(pressedButton_.get())) b->pressed_ = false;
    pressedButton_.Reset(static_cast<Component*>(nullptr));
}

InputField* Overlay::focusedField() const {
    InputField* f = focused_.get();
    return f && f->isFocused() && f->isActiveAndEnabled() ? f : nullptr;
}

bool Overlay::wantsTextInput() const { return focusedField() != nullptr; }

void Overlay::TextInput(const std::string& utf8) {
    if (InputField* f = focusedField()) f->InsertText(utf8);
}

bool Overlay::KeyDown(Key key) {
    InputField* f = focusedField();
    if (!f) return false;
    switch (key) {
    case Key::Backspace: f->Backspace(); break;
    case Key::Delete: f->Delete(); break;
    case Key::Left: f->MoveCaret(-1); break;
    case Key::Right: f->MoveCaret(1); break;
    case Key::Home: f->CaretHome(); break;
    case Key::End: f->CaretEnd(); break;
    case Key::Enter:
    case Key::Escape:
        // Escape keeps the typed text, just as Enter does.
        f->EndEdit();
        focused_.Reset(static_cast<InputField*>(nullptr));
        break;
    }
    return true;
}

}  // namespace gf
