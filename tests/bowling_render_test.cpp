// The pins and the bonus wheel as the renderer draws them (Xvfb or Mesa's surfaceless EGL).
#include "content/bowling_content.h"
#include "flight/spin_trigger.h"
#include "platform/camera/main_camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/ui/overlay.h"
#include "platform/window/gl_context.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>

namespace gf {
namespace {

// Draws a pin rack and a bonus wheel offscreen and judges the picture by counting pixels of a
// colour and meshes drawn. The fixture makes the GL context, the renderer, a ground and an empty
// level; a test then builds its target on that level, aims with Look and calls Draw. Draw replaces
// the stored pixels and the renderer's stats, so both describe the latest picture.
constexpr int kFrameW = 540, kFrameH = 960;

class TargetsDrawn : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        gl_ = OffscreenGl::Create(kFrameW, kFrameH, &why);
        // Skipping in SetUp also keeps the test body from running, so the tests can use gl_ and
        // renderer_ without checking them.
        if (!gl_) GTEST_SKIP() << "no OpenGL here: " << why;
        // The renderer creates its GL resources in Init, which needs a current context.
        gl_->Bind();
        renderer_ = std::make_unique<Renderer>(engine_);
        ASSERT_TRUE(renderer_->Init());
        engine_.System<Overlay>().screenSize = {kFrameW, kFrameH};
        GameObject& ground = engine_.scene().CreateObject("Ground");
        ground.transform().SetLocalPosition({0, -0.5f, 130});
        ground.transform().SetLocalScale({60, 1, 80});
        ground.AddComponent<MeshRenderer>(MeshShape::Box, Rgb(0x7fd957)).receivesBlobShadow = true;
        ground.AddComponent<BoxCollider>();
        level_ = &engine_.scene().CreateObject("Level");
    }
    void Look(const glm::vec3& from, const glm::vec3& at, float fov = 50.0f) {
        CameraState& c = engine_.System<MainCamera>().state;
        c.position = from;
        // Left-handed, so the camera looks along +z at rest. The two points must differ, and the
        // view must not be straight up or down, or the direction has no usable result.
        c.rotation = glm::quatLookAtLH(glm::normalize(at - from), glm::vec3(0, 1, 0));
        c.fieldOfView = fov;
    }
    void Draw(const char* dumpName) {
        // Advances the engine by one step first, so changes made since the last picture are taken
        // in before rendering.
        engine_.Frame(1.0 / 30.0);
        gl_->Bind();
        renderer_->Render(kFrameW, kFrameH);
        pixels_ = renderer_->ReadPixels(kFrameW, kFrameH);
        if (const char* dir = std::getenv("GF_RENDER_DUMP"))
            WritePng((std::filesystem::path(dir) / (std::string(dumpName) + ".png")).string(), kFrameW, kFrameH, pixels_);
    }
    // Pixels within `tolerance` of the colour, lit or shaded alike by a common factor.
    int CountLike(Color c, float tolerance = 0.12f) const {
        int n = 0;
        // Normalising compares hue rather than brightness: (0.8, 0.2, 0.2) and its shaded half
        // (0.4, 0.1, 0.1) point almost the same way. The small offset keeps black from being
        // divided by a zero length.
        const glm::vec3 want = glm::normalize(glm::vec3(c) + 0.02f);
        for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
            const glm::vec3 got(pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f);
            // Very dark pixels carry too little hue to judge. A grey of 0.1 has length 0.17 and is
            // passed over.
            if (glm::length(got) < 0.25f) continue;
            n += glm::distance(glm::normalize(got + 0.02f), want) < tolerance;
        }
        return n;
    }
    // Members are destroyed in reverse order, so the renderer goes while its context and engine
    // still exist.
    Engine engine_{EngineConfig{1, true}};
    std::unique_ptr<OffscreenGl> gl_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<uint8_t> pixels_;
    GameObject* level_ = nullptr;
};

TEST_F(TargetsDrawn, ARackOfPinsShowsItsRedStripes) {
    const BowlingContent c = LoadBowlingContent(BowlingAssetPath());
    ASSERT_GE(c.levels.size(), 10u);
    BuildPins(*level_, c.pin, c.levels[9]);
    const glm::vec3 rack = c.levels[9].origin + glm::vec3(0, 0.8f, 2.0f);
    Look(rack + glm::vec3(0, 3.0f, -9.0f), rack);
    Draw("pins");
    EXPECT_GT(CountLike(c.pin.stripe), 150) << "the stripes";
    // More than five meshes a pin: a rack of 20 must exceed 100.
    EXPECT_GT(renderer_->stats().meshes, 5 * static_cast<int>(c.levels[9].spots.size()));
}

TEST_F(TargetsDrawn, TheWheelShowsItsSectorsAndABrokenSectorItsPieces) {
    const BonusContent c = LoadBonusContent(BonusAssetPath());
    ASSERT_FALSE(c.wheels.empty());
    const WheelDesc& w = c.wheels[0];
    GameObject& wheel = BuildSpinWheel(*level_, w);
    Look(w.position + glm::vec3(0, 1.0f, -14.0f), w.position);
    Draw("wheel");
    for (const SectorDesc& s : w.sectors) EXPECT_GT(CountLike(s.color, 0.08f), 2000) << s.reward;
    std::vector<SpinTrigger*> sectors;
    wheel.GetComponentsInChildren(sectors);
    ASSERT_FALSE(sectors.empty());
    // Taken before the next Draw overwrites the stats.
    const int before = renderer_->stats().meshes;
    sectors[0]->Hit();
    Draw("wheel-broken");
    // The whole sector's mesh disappears and its pieces appear. With 3 by 4 pieces the count rises
    // by 11.
    EXPECT_EQ(renderer_->stats().meshes, before - 1 + w.pieces.x * w.pieces.y);
}

} // namespace
} // namespace gf
