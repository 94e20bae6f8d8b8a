/*
 * Decodes UTF-8 and edits one line of text with it. The caret counts code points while the string
 * is stored as bytes, so an edit first turns caret positions into byte offsets with Utf8Offset.
 * Text from outside goes through CleanUtf8, and the typing methods act only while the field is
 * focused. Changes made by typing fire onValueChanged; ending the edit fires onEndEdit.
 */
#include "platform/ui/input_field.h"

#include <algorithm>

namespace gf {

// Needs i < s.size() and moves i forward by at least one byte, so loops over it end. E2 82 AC
// builds up 0x2, then 0x82, then 0x20AC.
uint32_t Utf8Next(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) { ++i; return c; }
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    else { ++i; return 0xFFFD; }
    if (i + static_cast<size_t>(extra) >= s.size()) {  // cut short at the end
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<size_t>(k));
        // The offending byte is not consumed: it may start the next character.
        if ((b & 0xC0) != 0x80) { i += static_cast<size_t>(k); return 0xFFFD; }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

int Utf8Length(const std::string& s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); ++n) Utf8Next(s, i);
    return n;
}

size_t Utf8Offset(const std::string& s, int index) {
    size_t i = 0;
    for (int n = 0; n < index && i < s.size(); ++n) Utf8Next(s, i);
    return i;
}

namespace {
// Keeps whole, valid code points only: a cut or broken sequence from the platform is dropped.
std::string CleanUtf8(const std::string& in, int maxChars) {
    std::string out;
    int n = 0;
    for (size_t i = 0; i < in.size() && (maxChars < 0 || n < maxChars);) {
        const size_t start = i;
        const uint32_t cp = Utf8Next(in, i);
        // U+FFFD spelled out in the input is a real character and stays; one that stands for a
        // decoding error goes.
        if (cp == 0xFFFD && in.compare(start, 3, "\xEF\xBF\xBD") != 0) continue;
        if (cp < 0x20 || cp == 0x7F) continue;  // no control characters in a name
        out.append(in, start, i - start);
        ++n;
    }
    return out;
}
}  // namespace

void InputField::EndEditEvent::Invoke(const std::string& s) const {
    // A handler may change the list while it runs.
    const auto copy = handlers;
    for (const auto& h : copy)
        if (h) h(s);
}

void InputField::SetText(const std::string& s) {
    text_ = CleanUtf8(s, -1);
    caret_ = Utf8Length(text_);
}

void InputField::Focus() {
    if (!interactable) return;
    focused_ = true;
    caret_ = Utf8Length(text_);
}

void InputField::EndEdit() {
    if (!focused_) return;
    // Cleared before the handlers run: one that hides the field comes back through OnDisable and
    // must not fire the event twice.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::InsertText(const std::string& utf8) {
    if (!focused_) return;
    const int room = characterLimit > 0 ? characterLimit - Utf8Length(text_) : -1;
    if (room == 0) return;
    const std::string add = CleanUtf8(utf8, room);
    if (add.empty()) return;
    text_.insert(Utf8Offset(text_, caret_), add);
    caret_ += Utf8Length(add);
    onValueChanged.Invoke(text_);
}

void InputField::Backspace() {
    if (!focused_ || caret_ == 0) return;
    // In "aé" with the caret at 2 this is the range from byte 1 to 3, so both bytes of é go.
    const size_t a = Utf8Offset(text_, caret_ - 1), b = Utf8Offset(text_, caret_);
    text_.erase(a, b - a);
    --caret_;
    onValueChanged.Invoke(text_);
}

void InputField::Delete() {
    if (!focused_ || caret_ >= Utf8Length(text_)) return;
    const size_t a = Utf8Offset(text_, caret_), b = Utf8Offset(text_, caret_ + 1);
    text_.erase(a, b - a);
    onValueChanged.Invoke(text_);
}

void InputField::MoveCaret(int delta) { caret_ = std::clamp(caret_ + delta, 0, Utf8Length(text_)); }
void InputField::CaretHome() { caret_ = 0; }
void InputField::CaretEnd() { caret_ = Utf8Length(text_); }

void InputField::OnDisable() { EndEdit(); }

}  // namespace gf
