/*
 * Loads the shipped flags into the engine's real sprite atlas and checks that the stored pixels
 * are those the painter draws. Each design is painted again at its sprite's size, then compared
 * with the atlas at three points, located through the sprite's uv origin. Designs and sprites are
 * matched by index, so both lists must have the same length and order.
 */
#include "content/countries_content.h"
#include "content/flag_painter.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/sprite.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

TEST(CountriesAtlas, ShippedFlagsLandInTheSpriteAtlasAsPainted) {
    Engine engine{EngineConfig{.seed = 1}};
    Sprites& sprites = engine.System<Sprites>();
    const int linesBefore = Log::LineCount();
    const Countries countries = LoadCountries(sprites);
    EXPECT_EQ(Log::LineCount(), linesBefore);
    const auto designs = LoadFlagDesigns(CountriesAssetPath());
    ASSERT_EQ(countries.flags.size(), designs.size());

    const auto& atlas = sprites.atlasPixels();
    for (size_t i = 0; i < designs.size(); ++i) {
        const Sprite flag = countries.flags[i];
        ASSERT_TRUE(flag);
        EXPECT_TRUE(sprites.Has("flag_" + designs[i].code));
        const glm::ivec2 size = flag.info()->pixelSize;
        const auto painted = PaintFlag(designs[i], size.x, size.y);
        // Adding 0.5 rounds to the nearest pixel, since the cast alone would turn 129.99 into 129.
        const int ox = static_cast<int>(flag.info()->uv.x * Sprites::kAtlasSize + 0.5f);
        const int oy = static_cast<int>(flag.info()->uv.y * Sprites::kAtlasSize + 0.5f);
        for (const glm::ivec2 p : {glm::ivec2(2, 2), size / 2, size - 3}) {
            for (int k = 0; k < 4; ++k) {
                // Rows are kAtlasSize pixels apart in the atlas but only the flag's width apart in
                // the painted picture.
                const size_t a = (static_cast<size_t>(oy + p.y) * Sprites::kAtlasSize + ox + p.x) * 4 + k;
                const size_t b = (static_cast<size_t>(p.y) * size.x + p.x) * 4 + k;
                ASSERT_EQ(atlas[a], painted[b]) << designs[i].code << " at " << p.x << ", " << p.y;
            }
        }
    }
}

} // namespace
} // namespace gf
