#pragma once
// Sprites: pictures in one atlas, looked up by name. Each has its place in the atlas from the start; its
// pixels are painted only when a renderer first draws it (or spreads the rest over later frames), so a
// start-up pays only for what the first screen shows, and a run that draws nothing paints nothing.
//
// Built-in names. Shapes are white on transparent, so an Image's colour tints them; icons are drawn
// in their own colours (tint them white):
//   "white"            plain square
//   "panel"            rounded rectangle, 9-sliced (border 48 px)
//   "panel_small"      rounded rectangle with a smaller radius, 9-sliced (border 24 px)
//   "panel_outline"    rounded rectangle outline, 9-sliced
//   "pill"             fully rounded ends, 9-sliced (buttons)
//   "circle"           filled disc
//   "ring"             ring of width 1/8 of the diameter
//   "soft_circle"      disc with a soft edge (particles, glows, shadows)
//   "gauge_dial"       quarter-circle dial face with tick marks (see below)
//   "gauge_band"       quarter annulus, the band images of a dial (used with Radial90 fills)
//   "needle"           tapered needle pointing up (+y), pivot at its foot: set the RectTransform pivot to (0.5, 0.08)
//   shapes: "arrow_left", "arrow_right", "arrow_up", "check", "cross", "play", "retry", "gear", "car",
//           "glow_rays", "tap_hand", "star_white", "flag_pole", "shadow" (a soft dark blob), "speaker", "note"
//   icons:  "coin", "chest", "chest_open", "star", "lock", "trophy", "gift", "map", "cart",
//           "slash" (a red bar to lay over an icon that is switched off)
//   tiles:  "slot" (a rounded tile with a darker lower lip, tint it) and "slot_lock" (the same, locked)
//   sports: "sport_soccer", "sport_basketball", "sport_bowling", "sport_pool", "sport_golf";
//           "lock_badge" (a dim disc with a padlock, laid over a locked sport's button)
//
// Quarter-circle sprites ("gauge_dial", "gauge_band") have their centre at the bottom-left corner of the
// sprite: the arc runs from straight up to straight right. A needle at rotation 0 points up; rotating it by
// -angle sweeps it clockwise towards the right. An Image with fillMethod Radial90, origin BottomLeft and
// fillClockwise false grows from the right edge upwards, so fill f covers the last f of that sweep.
//
// Flags are defined as data with DefineFlag and drawn into the same atlas.
#include "platform/core/engine.h"
#include "platform/render/color.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace gf {

struct SpriteInfo {
    std::string name;
    glm::ivec2 pixelSize{0};    // size of the picture in atlas pixels
    glm::vec4 uv{0, 0, 1, 1};   // u0, v0, u1, v1 in the atlas (v grows downwards)
    glm::vec4 border{0.0f};     // 9-slice borders in pixels: left, bottom, right, top
    int index = 0;              // order of definition, for a renderer's record of what it holds
    uint32_t generation = 0;    // grows when the picture is drawn anew under the same name

    glm::ivec2 corner() const;  // the top-left texel in the atlas
};

// A handle to a sprite; empty means "no picture" (an Image then draws a plain rectangle).
class Sprite {
public:
    Sprite() = default;
    explicit Sprite(const SpriteInfo* info) : info_(info) {}
    explicit operator bool() const { return info_ != nullptr; }
    bool operator==(const Sprite& o) const { return info_ == o.info_; }
    const SpriteInfo* info() const { return info_; }
    const std::string& name() const;
    glm::vec2 size() const { return info_ ? glm::vec2(info_->pixelSize) : glm::vec2(0.0f); }
    float aspect() const { return info_ && info_->pixelSize.y ? float(info_->pixelSize.x) / float(info_->pixelSize.y) : 1.0f; }

private:
    const SpriteInfo* info_ = nullptr;
};

// A national flag as data: stripes, then an optional canton, then emblems on top.
struct FlagDesc {
    enum class Stripes { Horizontal, Vertical };
    Stripes direction = Stripes::Horizontal;
    std::vector<Color> stripes;        // equal stripes, top to bottom or left to right (at least one)
    std::vector<float> stripeWeights;  // optional relative widths, one per stripe

    // A rectangle in the top-left corner (stars-and-stripes style).
    bool canton = false;
    Color cantonColor = Colors::White;
    glm::vec2 cantonSize{0.4f, 0.5f};  // fraction of width, height

    struct Emblem {
        enum class Kind { Circle, Ring, Cross, NordicCross, Saltire, Star, Triangle, Crescent, Diamond, Square };
        Kind kind = Kind::Circle;
        Color color = Colors::White;
        glm::vec2 center{0.5f, 0.5f};  // fraction of width, height from the top left
        float size = 0.3f;              // fraction of the flag height (a cross: its bar thickness)
    };
    std::vector<Emblem> emblems;
};

class Sprites : public EngineSystem {
public:
    explicit Sprites(Engine& engine);
    ~Sprites() override;

    // The sprite of that name; an empty sprite and one log line when there is none.
    Sprite Get(const std::string& name);
    bool Has(const std::string& name) const;
    std::vector<std::string> Names() const;

    // Draws a flag under `name` (replacing an earlier one of that name) and returns it. 96 × 64 pixels.
    Sprite DefineFlag(const std::string& name, const FlagDesc& flag);
    // A picture given as RGBA rows (top row first), e.g. drawn by content code.
    Sprite DefineImage(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba,
                       glm::vec4 border = glm::vec4(0.0f));
    // The same, painted only when first needed: `paint` returns the RGBA rows (width × height × 4).
    using ImagePainter = std::function<std::vector<uint8_t>()>;
    Sprite DefineLazyImage(const std::string& name, int width, int height, ImagePainter paint,
                           glm::vec4 border = glm::vec4(0.0f));

    // For the renderer. The atlas is kAtlasSize pixels wide, and uv are in units of kAtlasSize both
    // ways; only the top usedHeight() rows hold pictures. count() sprites have been defined, ByIndex
    // gives each, Paint writes one's pixels (RGBA8, its own rows only) into `rgba`, and version()
    // grows with every definition.
    static constexpr int kAtlasSize = 2048;
    int usedHeight() const { return usedHeight_; }
    int count() const { return static_cast<int>(infos_.size()); }
    const SpriteInfo& ByIndex(int index) const { return infos_[static_cast<size_t>(index)]; }
    void Paint(const SpriteInfo& info, std::vector<uint8_t>& rgba) const;
    // Calls `f` with `info` and each sprite beside it in the atlas: filtering at a small quad's edge
    // takes a trace of the texels just past the gap, so whoever puts a picture in place puts these too.
    template <typename F>
    void ForEachNeighbour(const SpriteInfo& info, F&& f) const {
        constexpr int kReach = 4;
        const glm::ivec2 lo = info.corner() - kReach, hi = info.corner() + info.pixelSize + kReach;
        for (const SpriteInfo& n : infos_) {
            const glm::ivec2 nlo = n.corner(), nhi = nlo + n.pixelSize;
            if (nlo.x < hi.x && nhi.x > lo.x && nlo.y < hi.y && nhi.y > lo.y) f(n);
        }
    }
    uint64_t version() const { return version_; }

    // The whole atlas as one picture (kAtlasSize × kAtlasSize, RGBA8), every sprite painted: made
    // on request for tests and tools, and kept until the next request.
    const std::vector<uint8_t>& atlasPixels();

private:
    struct Source {
        std::function<void(std::vector<uint8_t>&, int, int)> paint;  // into rows of the sprite's width
        std::vector<uint8_t> pixels;                                // or the picture as given
    };
    void DrawBuiltIns();
    SpriteInfo* Allocate(const std::string& name, int w, int h);

    std::deque<SpriteInfo> infos_;
    std::vector<Source> sources_;  // by index
    std::unordered_map<std::string, SpriteInfo*> byName_;
    std::vector<uint8_t> composite_;
    // The packing's free outline: from x, w pixels wide, the atlas is free from row y down.
    struct Segment {
        int x, y, w;
    };
    static constexpr int kGap = 2;  // keeps linear filtering from bleeding between sprites
    bool Place(int w, int h, glm::ivec2& at);
    std::vector<Segment> skyline_{{0, 0, kAtlasSize}};
    int usedHeight_ = 0;
    uint64_t version_ = 1;
};

}  // namespace gf
