// The work done before the first frame on a second thread: its log lines, its errors, its number
// format, and what it leaves for the renderer (glyphs and pictures worked out ahead), which must come
// out exactly as drawing them on the spot would.
#include "platform/core/background_job.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/font.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace gf {
namespace {

TEST(BackgroundJob, LinesComeAfterTheCallersInOrderAndErrorsReachFinish) {
    Log::SetQuiet(true);
    const int before = Log::LineCount();
    std::atomic<bool> wrote{false};
    {
        BackgroundJob job([&] {
            Log::Info("job line 1");
            Log::Warn("job line 2");
            wrote = true;
        });
        while (!wrote) std::this_thread::yield();
        // Held while the job runs, even though it has written them already.
        Log::Info("caller line");
        EXPECT_EQ(Log::LastLine(), "caller line");
        EXPECT_EQ(Log::LineCount(), before + 1);
        job.Finish();
        EXPECT_EQ(Log::LastLine(), "job line 2");
        EXPECT_EQ(Log::LineCount(), before + 3);
        job.Finish();  // once only
        EXPECT_EQ(Log::LineCount(), before + 3);
    }
    BackgroundJob failing([] {
        Log::Info("before the fault");
        throw std::runtime_error("bad content");
    });
    EXPECT_THROW(failing.Finish(), std::runtime_error);
    EXPECT_EQ(Log::LastLine(), "before the fault");

    // Jobs inside a job: the inner one's lines join the outer one's, in order.
    {
        BackgroundJob outer([] {
            Log::Info("outer 1");
            BackgroundJob inner([] { Log::Info("inner"); });
            inner.Finish();
            Log::Info("outer 2");
        });
        outer.Finish();
    }
    EXPECT_EQ(Log::LastLine(), "outer 2");
    Log::SetQuiet(false);
}

TEST(BackgroundJob, ReadsNumbersInTheCLocaleWhateverTheProcessLocale) {
    // The window system may switch the process to the user's locale while the job reads content.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    if (!comma || std::strtod("1.5", nullptr) == 1.5) {
        std::setlocale(LC_ALL, old.c_str());
        GTEST_SKIP() << "no locale with a decimal comma here";
    }
    double read = 0.0;
    char written[32] = {};
    BackgroundJob job([&] {
        read = std::strtod("1.5", nullptr);
        std::snprintf(written, sizeof written, "%.2f", 0.25);
    });
    job.Finish();
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(read, 1.5);
    EXPECT_STREQ(written, "0.25");
}

void ExpectSameGlyph(const Glyph& a, const Glyph& b) {
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.advance, b.advance);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.uv, b.uv);
}

TEST(FontPrepare, PreparedGlyphsLandAsTheyWouldHaveWithoutIt) {
    FontAtlas drawn, prepared;
    ASSERT_TRUE(drawn.ok() && prepared.ok());
    // Some asked for later in another order, some never, one not in the font, a space, both weights.
    prepared.Prepare("PLAY Level 12 \xE2\x82\xAC\xE4\xB8\x80 caf\xC3\xA9 Zq", false);
    prepared.Prepare("SHOP", true);
    const std::string shown[] = {"Level 1", "PLAY", "caf\xC3\xA9", "\xE4\xB8\x80", "xyz"};
    const std::string shownBold[] = {"MAP", "SHOP"};
    for (FontAtlas* f : {&drawn, &prepared}) {
        for (const std::string& s : shown) f->Measure(s, false);
        for (const std::string& s : shownBold) f->Measure(s, true);
    }
    EXPECT_EQ(drawn.pixels(), prepared.pixels());
    EXPECT_EQ(drawn.version(), prepared.version());
    for (const uint32_t cp : {uint32_t('L'), uint32_t(' '), uint32_t('y'), 0x4E00u}) {
        SCOPED_TRACE(cp);
        ExpectSameGlyph(drawn.Get(cp, false), prepared.Get(cp, false));
    }
    ExpectSameGlyph(drawn.Get('H', true), prepared.Get('H', true));
    // Prepared after it is already in the atlas: nothing changes.
    prepared.Prepare("PLAY", false);
    prepared.Measure("PLAY", false);
    EXPECT_EQ(drawn.pixels(), prepared.pixels());
}

TEST(SpritesAhead, HandsOverWhatPaintingThenWouldGiveAndOnlyWhileCurrent) {
    Engine engine{EngineConfig{1, true}};
    Sprites& sprites = engine.System<Sprites>();
    const std::vector<uint8_t> red(16 * 16 * 4, 200), blue(16 * 16 * 4, 90);
    const Sprite badge = sprites.DefineImage("test_badge", 16, 16, red);
    const Sprite play = sprites.Get("play");
    SpritesAhead ahead(engine);
    ahead.Paint(sprites, {play.info(), badge.info()});
    // The two, and at least one neighbour the renderer sends along with each.
    EXPECT_GT(ahead.count(), 2u);

    std::vector<uint8_t> got, expected;
    ASSERT_TRUE(ahead.Take(*play.info(), got));
    sprites.Paint(*play.info(), expected);
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(ahead.Take(*play.info(), got)) << "handed over once";

    // Drawn anew under its name after being painted ahead: the old pixels are not handed over.
    sprites.DefineImage("test_badge", 16, 16, blue);
    EXPECT_FALSE(ahead.Take(*badge.info(), got));

    // Painted again once redrawn, with the new pixels.
    ahead.Paint(sprites, {badge.info()});
    ASSERT_TRUE(ahead.Take(*badge.info(), got));
    EXPECT_EQ(got, blue);
}

}  // namespace
}  // namespace gf
