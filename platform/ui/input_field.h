#pragma once
// A one-line text input. A click on it gives it focus (the host then turns text input on); typing edits
// its text at the caret; Enter, a click elsewhere or losing focus ends the edit and fires onEndEdit once
// with the text. The field draws its own background (the Image on its object, if any), text, placeholder
// and blinking caret.
#include "platform/core/component.h"
#include "platform/render/color.h"
#include "platform/ui/text.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

class InputField : public Component {
public:
    bool interactable = true;
    std::string placeholder = "Enter name...";
    int characterLimit = 0;  // in characters (code points); 0 = no limit
    float fontSize = 48.0f;
    bool bold = false;
    Color textColor = Rgb(0x333344);
    Color placeholderColor = Rgb(0x333344, 0.45f);
    Color caretColor = Rgb(0x333344);
    TextAlign alignment = TextAlign::Center;
    float padding = 24.0f;  // canvas units left and right of the text
    // A text wider than the field is drawn smaller, down to this fraction of fontSize, so that a
    // long name shows whole (the caret follows); past that it shows shortened with an ellipsis.
    float minFontScale = 0.5f;

    struct EndEditEvent {
        void AddListener(std::function<void(const std::string&)> fn) { handlers.push_back(std::move(fn)); }
        void RemoveAllListeners() { handlers.clear(); }
        void Invoke(const std::string& s) const;
        std::vector<std::function<void(const std::string&)>> handlers;
    };
    EndEditEvent onEndEdit;
    EndEditEvent onValueChanged;

    const std::string& text() const { return text_; }
    // Sets the text and puts the caret at its end; fires no event. A name longer than the character
    // limit (saved by another build) is kept whole: the limit holds what is typed.
    void SetText(const std::string& s);
    bool isFocused() const { return focused_; }
    // Caret position in code points from the start.
    int caretPosition() const { return caret_; }

    // Editing, normally driven by the overlay from the host's events.
    void Focus();
    void EndEdit();  // fires onEndEdit when it was focused
    void InsertText(const std::string& utf8);
    void Backspace();
    void Delete();
    void MoveCaret(int delta);
    void CaretHome();
    void CaretEnd();

    void OnDisable() override;

private:
    std::string text_;
    int caret_ = 0;
    bool focused_ = false;
};

// UTF-8 helpers shared by the text code.
int Utf8Length(const std::string& s);
// Byte offset of code point `index` (clamped to the end).
size_t Utf8Offset(const std::string& s, int index);
// Decodes one code point at byte i and advances i; malformed bytes give U+FFFD.
uint32_t Utf8Next(std::string_view s, size_t& i);

}  // namespace gf
