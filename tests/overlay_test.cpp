// The overlay: canvas scaling, clicks on buttons, the text input field; mouse and touch into the pointer.
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/overlay.h"
#include "platform/ui/rect_transform.h"
#include "platform/window/window_host.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        overlay().screenSize = {540, 960};
        canvas_ = &engine_.scene().CreateObject("Canvas");
        canvas_->AddComponent<Canvas>();
    }
    Overlay& overlay() { return engine_.System<Overlay>(); }

    // A rectangle centred at a canvas point (reference units, origin at the canvas centre).
    GameObject& Rect(const char* name, glm::vec2 centre, glm::vec2 size, Transform* parent = nullptr) {
        GameObject& o = engine_.scene().CreateObject(name, parent ? parent : &canvas_->transform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchoredPosition = centre;
        rt.sizeDelta = size;
        return o;
    }
    Button& MakeButton(const char* name, glm::vec2 centre, glm::vec2 size, int& clicks) {
        GameObject& o = Rect(name, centre, size);
        o.AddComponent<Image>();
        auto& b = o.AddComponent<Button>();
        b.onClick.AddListener([&clicks] { ++clicks; });
        return b;
    }
    // Window pixels of a canvas point (540 × 960 is half the reference size).
    static glm::vec2 Px(glm::vec2 c) { return {270.0f + c.x / 2, 480.0f - c.y / 2}; }
    void Tap(glm::vec2 canvasPoint) {
        engine_.pointer().Press(Px(canvasPoint));
        engine_.Frame(1.0 / 30);
        engine_.pointer().Release(Px(canvasPoint));
        engine_.Frame(1.0 / 30);
    }

    Engine engine_{EngineConfig{1, true}};
    GameObject* canvas_ = nullptr;
};

TEST_F(OverlayTest, CanvasScalesFromTheReferenceResolution) {
    auto* c = canvas_->GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(c->scaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(c->size().x, 1080.0f);
    EXPECT_FLOAT_EQ(c->size().y, 1920.0f);
    const glm::vec2 p = c->ScreenToCanvas({0, 960});
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    // A wider or a taller window: the whole reference rectangle still fits, the spare room goes to
    // the other side.
    overlay().screenSize = {1080, 960};
    EXPECT_FLOAT_EQ(c->scaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(c->size().x, 2160.0f);
    overlay().screenSize = {540, 1260};
    EXPECT_FLOAT_EQ(c->scaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(c->size().y, 2520.0f);
    // Matched instead: the blend of width and height.
    c->expand = false;
    overlay().screenSize = {1080, 960};
    EXPECT_NEAR(c->scaleFactor(), std::sqrt(1.0f * 0.5f), 1e-5f);
}

TEST_F(OverlayTest, ClickGoesOnlyToTheTopmostInteractableButton) {
    int under = 0, over = 0, beside = 0;
    MakeButton("Under", {0, 0}, {400, 200}, under);
    Button& top = MakeButton("Over", {0, 0}, {200, 100}, over);
    MakeButton("Beside", {0, 500}, {200, 100}, beside);

    Tap({0, 0});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    Tap({150, 0});  // only the lower one is there
    EXPECT_EQ(under, 1);
    EXPECT_EQ(over, 1);

    // A non-interactable button on top swallows the click.
    top.interactable = false;
    Tap({0, 0});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 1);
    // Gone from the hierarchy: the click reaches the one below.
    top.gameObject().SetActive(false);
    Tap({0, 0});
    EXPECT_EQ(under, 2);
    EXPECT_EQ(beside, 0);
}

TEST_F(OverlayTest, PressOnOneButtonAndReleaseOnAnotherClicksNeither) {
    int a = 0, b = 0;
    MakeButton("A", {-300, 0}, {200, 200}, a);
    MakeButton("B", {300, 0}, {200, 200}, b);
    engine_.pointer().Press(Px({-300, 0}));
    engine_.Frame(1.0 / 30);
    engine_.pointer().Move(Px({300, 0}));
    engine_.pointer().Release(Px({300, 0}));
    engine_.Frame(1.0 / 30);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(OverlayTest, ClicksOnARotatedButtonFollowItsShape) {
    int n = 0;
    Button& b = MakeButton("Bar", {0, 0}, {600, 60}, n);
    b.GetComponent<RectTransform>()->SetRotation(90.0f);  // now tall and thin
    Tap({250, 0});
    EXPECT_EQ(n, 0);
    Tap({0, 250});
    EXPECT_EQ(n, 1);
}

TEST_F(OverlayTest, InputFieldTakesUtf8TextAndEndsTheEditOnce) {
    GameObject& o = Rect("Name", {0, 0}, {600, 120});
    o.AddComponent<Image>();
    auto& field = o.AddComponent<InputField>();
    field.characterLimit = 12;
    std::vector<std::string> ended;
    field.onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });

    EXPECT_FALSE(overlay().wantsTextInput());
    Tap({0, 0});
    ASSERT_TRUE(field.isFocused());
    EXPECT_TRUE(overlay().wantsTextInput());

    overlay().TextInput("Zoë");
    overlay().TextInput(" 车");
    overlay().TextInput("\xF0\x9F");  // a cut sequence is dropped
    overlay().KeyDown(Overlay::Key::Left);
    overlay().KeyDown(Overlay::Key::Backspace);  // removes the space before 车
    EXPECT_EQ(field.text(), "Zoë车");
    EXPECT_TRUE(overlay().KeyDown(Overlay::Key::Enter));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "Zoë车");
    EXPECT_FALSE(overlay().wantsTextInput());
    // Keys with no field focused are the game's, and end nothing twice.
    EXPECT_FALSE(overlay().KeyDown(Overlay::Key::Enter));
    EXPECT_EQ(ended.size(), 1u);

    // A click elsewhere ends the edit too.
    Tap({0, 0});
    overlay().TextInput("!");
    Tap({0, 700});
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1], "Zoë车!");
    EXPECT_FALSE(field.isFocused());
}

TEST_F(OverlayTest, InputFieldKeepsToItsCharacterLimit) {
    auto& field = Rect("Name", {0, 0}, {600, 120}).AddComponent<InputField>();
    field.characterLimit = 4;
    Tap({0, 0});
    overlay().TextInput("äöüßxyz");
    EXPECT_EQ(field.text(), "äöüß");
    EXPECT_EQ(field.caretPosition(), 4);
}

}  // namespace
}  // namespace gf


namespace gf {
namespace {

TEST(PointerFeedTest, TouchCountsOnceAndOnlyTheFirstFingerDrives) {
    Pointer pointer;
    PointerFeed feed(pointer);
    // A touch with the mouse event a platform makes up from it.
    feed.FingerDown(7, {100, 200});
    feed.MouseDown({100, 200}, true);
    pointer.BeginFrame();
    EXPECT_TRUE(pointer.down());
    EXPECT_EQ(pointer.position(), glm::vec2(100, 200));
    // A second finger neither presses nor moves the pointer; the first one does.
    feed.FingerDown(8, {400, 400});
    feed.FingerMove(8, {410, 410});
    feed.FingerMove(7, {120, 220});
    pointer.BeginFrame();
    EXPECT_FALSE(pointer.down());
    EXPECT_TRUE(pointer.held());
    EXPECT_EQ(pointer.position(), glm::vec2(120, 220));
    feed.FingerUp(8, {410, 410});
    feed.MouseUp({120, 220}, true);
    pointer.BeginFrame();
    EXPECT_TRUE(pointer.held());
    feed.FingerUp(7, {120, 220});
    pointer.BeginFrame();
    EXPECT_TRUE(pointer.up());
    EXPECT_FALSE(pointer.held());
    // The real mouse drives it as the primary button.
    feed.MouseMove({5, 6}, false);
    feed.MouseDown({5, 6}, false);
    pointer.BeginFrame();
    EXPECT_TRUE(pointer.down());
    feed.MouseUp({7, 8}, false);
    pointer.BeginFrame();
    EXPECT_TRUE(pointer.up());
    EXPECT_EQ(pointer.position(), glm::vec2(7, 8));
    // While a finger drives, a mouse that the platform did not mark as the touch's own is ignored too.
    feed.FingerDown(3, {50, 60});
    feed.MouseDown({50, 60}, false);
    feed.MouseUp({50, 60}, false);
    pointer.BeginFrame();
    EXPECT_TRUE(pointer.down());
    EXPECT_TRUE(pointer.held());
    // A finger the system takes away lets go where it last was.
    feed.FingerMove(3, {55, 66});
    feed.FingerCancel(3);
    pointer.BeginFrame();
    EXPECT_TRUE(pointer.up());
    EXPECT_EQ(pointer.position(), glm::vec2(55, 66));
}

}  // namespace
}  // namespace gf
