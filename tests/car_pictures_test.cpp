// The shop's car pictures: rendered from the real car templates on first use, then cached.
// Runs under Xvfb (xvfb-run -a); skipped where no OpenGL context can be made.
#include "content/car_pictures.h"
#include "content/car_templates.h"
#include "platform/core/engine.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

int OpaqueCount(const std::vector<uint8_t>& rgba) {
    int n = 0;
    for (size_t i = 3; i < rgba.size(); i += 4) n += rgba[i] > 0 ? 1 : 0;
    return n;
}

TEST(CarPictures, RenderedFromTheCarOnFirstUseThenCached) {
    Engine game(EngineConfig{.seed = 3});
    CarPictures pictures(game, MakeCarTemplates(LoadCarLibrary(CarsAssetPath())));
    EXPECT_EQ(pictures.renderedCount(), 0);  // nothing at start-up
    EXPECT_FALSE(pictures.IsCached(0));

    const Sprite first = pictures.Get(0);
    if (!first && pictures.renderedCount() == 0) GTEST_SKIP() << "no OpenGL here";
    ASSERT_TRUE(first);
    EXPECT_EQ(first.name(), "car_picture_0");
    EXPECT_EQ(first.size(), glm::vec2(CarPictures::kWidth, CarPictures::kHeight));
    EXPECT_EQ(pictures.Get(0), first);
    EXPECT_EQ(pictures.renderedCount(), 1);

    const auto small = pictures.Render(0);
    const auto grand = pictures.Render(30);
    const int total = CarPictures::kWidth * CarPictures::kHeight;
    // The car fills a good part of the frame; the studio sky is keyed out around it.
    for (const auto* px : {&small, &grand}) {
        EXPECT_GT(OpaqueCount(*px), total / 8);
        EXPECT_LT(OpaqueCount(*px), total * 3 / 4);
        EXPECT_EQ((*px)[3], 0);  // top-left corner
    }
    EXPECT_NE(small, grand);
    EXPECT_FALSE(pictures.Get(35));
    EXPECT_FALSE(pictures.Get(-1));
}

} // namespace
} // namespace gf
