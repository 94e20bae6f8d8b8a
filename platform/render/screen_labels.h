#pragma once
// Name labels that hang over things in the world but read as part of the screen: each frame they are
// placed where their object shows, then kept inside the safe area, clear of the overlay's labels and
// controls and of each other (pushed up or down, then sideways), at a size that shrinks with distance
// between a least and a largest. The renderer draws them where they were placed; a first child with a
// SpriteRenderer (a flag) goes with its label.
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/ui/screen_box.h"

#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace gf {

class SpriteRenderer;
class Text;

class ScreenLabel : public Component {
public:
    // Placed first when labels compete (the player's own over the opponents').
    int priority = 0;
    // Size of one em on screen, in reference pixels of a 1080 × 1920 screen (scaled with the window).
    float minEm = 26.0f;
    float maxEm = 48.0f;
    // Widest label, as a fraction of the screen's width; a longer name shows shortened.
    float maxWidth = 0.45f;

    // The frame's placement, written by ScreenLabels.
    bool visible = false;
    ScreenBox box;            // window pixels, text and flag
    glm::vec2 centre{0.0f};   // where the label's own point lands, window pixels
    float pixelsPerUnit = 0;  // window pixels per world unit of the label
    std::string shown;        // the text as drawn (shortened when too long)

    Text* text() const;
    SpriteRenderer* flag() const;

    void OnEnable() override;
    void OnDisable() override;
};

class ScreenLabels : public EngineSystem {
public:
    explicit ScreenLabels(Engine& engine) : engine_(engine) {}
    int order() const override { return 850; }  // after the camera brain has set the view
    void AfterLateUpdate() override;

    // Places every shown label for the current view and window; AfterLateUpdate calls it while placing is on.
    void Place();
    // Off where nothing will ever draw the labels (a headless run that takes no screenshot): the
    // placement walks the whole overlay every frame and only the renderer reads it.
    bool placing = true;
    const std::vector<ScreenLabel*>& labels() const { return labels_; }
    // What the labels kept clear of in the last placement (the overlay's visible pieces).
    const std::vector<ScreenBox>& keepOut() const { return keepOut_; }

private:
    friend class ScreenLabel;
    void GatherKeepOut(Transform& t, const ScreenBox& screen);
    bool Free(const ScreenBox& b, size_t placedCount) const;
    void PlaceOne(ScreenLabel& label, const ScreenBox& safe, size_t placedCount);

    Engine& engine_;
    std::vector<ScreenLabel*> labels_;
    std::vector<ScreenLabel*> order_;
    std::vector<ScreenBox> keepOut_;
};

}  // namespace gf
