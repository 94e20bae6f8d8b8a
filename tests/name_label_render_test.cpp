// A name label in a real frame: the nickname and its flag float above the car they follow.
#include "content/countries_content.h"
#include "content/name_label_content.h"
#include "opponents/follow_name.h"

#include "platform/camera/main_camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/ui/overlay.h"
#include "platform/window/gl_context.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace gf {
namespace {

// The context, the overlay, the render and the read-back share this size, so a pixel index maps
// straight to a screen position.
constexpr int W = 540, H = 960;

// Add sums the coordinates and Finish turns them into a mean, so call Finish once, after the last
// Add. Pixels (10, 4) and (20, 6) give the centre (15, 5); with no pixels it stays (0, 0).
struct Blob {
    int count = 0;
    double x = 0, y = 0;
    void Add(int px, int py) { ++count; x += px; y += py; }
    void Finish() { if (count) { x /= count; y /= count; } }
};

TEST(NameLabelRender, NicknameAndFlagFloatAboveTheCarTheyFollow) {
    std::string why;
    auto gl = OffscreenGl::Create(W, H, &why);
    // A machine without OpenGL skips the test instead of failing it.
    if (!gl) GTEST_SKIP() << "no OpenGL here: " << why;
    gl->Bind();
    Engine engine{EngineConfig{.seed = 1, .headless = true}};
    Renderer renderer(engine);
    ASSERT_TRUE(renderer.Init());
    engine.System<Overlay>().screenSize = {W, H};

    CameraState& cam = engine.System<MainCamera>().state;
    cam.position = {0.0f, 3.0f, -9.0f};
    cam.rotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0.0f, 1.5f, 0.0f) - cam.position), {0, 1, 0});
    cam.fieldOfView = 50.0f;

    GameObject& car = engine.scene().CreateObject("Car");
    car.transform().SetLocalScale({2.0f, 1.0f, 4.0f});
    car.AddComponent<MeshRenderer>(MeshShape::Box, Rgb(0x808080));

    const Countries countries = LoadCountries(engine.System<Sprites>());
    Sprite france;
    for (const Sprite& f : countries.flags)
        if (f.info()->name == "flag_FR") france = f;
    ASSERT_TRUE(france);

    FollowName& label = BuildNameLabel(engine, "EnemyLabel", LoadNameLabelSettings(NameLabelAssetPath()));
    label.NewNameAndFlag("Pepper Legs", france);
    label.Show(true);
    // The car moves only after it becomes the target, so the label has to pick up the new position
    // during the frame.
    label.SetTarget(car.transform(), true, 0.0f);
    car.transform().SetPosition({0.0f, 0.0f, 1.0f});

    engine.Frame(1.0 / 30.0);
    gl->Bind();
    renderer.Render(W, H);
    const std::vector<uint8_t> px = renderer.ReadPixels(W, H);
    // Saved before the checks, so the picture is there even when they fail.
    if (const char* dir = std::getenv("GF_RENDER_DUMP"))
        WritePng((std::filesystem::path(dir) / "name_label.png").string(), W, H, px);

    // Each channel may be off by up to 39, which leaves room for blending and filtering: green
    // 0x55 (85) accepts 46 to 124.
    auto near = [](const uint8_t* p, int r, int g, int b) {
        return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
    };
    Blob blue, red;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Four bytes a pixel, row by row: x = 2, y = 1 starts at byte (540 + 2) * 4 = 2168.
            const uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * 4];
            if (near(p, 0x00, 0x55, 0xA4)) blue.Add(x, y);
            else if (near(p, 0xEF, 0x41, 0x35)) red.Add(x, y);
        }
    blue.Finish();
    red.Finish();
    // The flag's blue and red thirds show side by side, hoist on the left, in the middle of the
    // frame and above the car, which the camera looks at from behind.
    EXPECT_GT(blue.count, 100);
    // The minimum counts also make sure the centres compared below come from real pixels and not
    // from an empty blob.
    EXPECT_GT(red.count, 100);
    EXPECT_LT(blue.x, red.x);
    EXPECT_NEAR(blue.y, red.y, 6.0);
    EXPECT_NEAR((blue.x + red.x) / 2.0, W / 2.0, 20.0);
    // Rows count downwards from the top, so a smaller y is higher in the frame.
    EXPECT_LT(blue.y, H / 2.0);

    // The white nickname sits just under the flag.
    int textPixels = 0;
    // The flag has a white third of its own, so the scan starts below its centre: for blue.y = 300
    // it covers rows 325 to 419.
    for (int y = static_cast<int>(blue.y) + 25; y < std::min(H, static_cast<int>(blue.y) + 120); ++y)
        for (int x = 0; x < W; ++x)
            if (near(&px[(static_cast<size_t>(y) * W + x) * 4], 0xFF, 0xFF, 0xFF)) ++textPixels;
    EXPECT_GT(textPixels, 300);
}

} // namespace
} // namespace gf
