// Line breaking of the text layout: which pieces of the text end up on which line.
#include "platform/render/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gf {
namespace {

TEST(FontLayout, BreaksLinesAtSpacesAndHardBreaks) {
    FontAtlas font;
    ASSERT_TRUE(font.ok());
    struct Case {
        std::string text;
        std::string widthOf;  // wraps at the width of this line ("" = no wrapping)
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"aa bb cc", "aa bb", {"aa bb", "cc"}},
        {"aa  bb", "aa", {"aa", "bb"}},                   // the doubled space goes with the break
        {" lead word", "lead", {"lead", "word"}},         // a leading space is dropped at the break
        {"one\ntwo three", "two", {"one", "two", "three"}},
        {"toolongword x", "x", {"toolongword", "x"}},     // a word longer than the line stays whole
        {"a b\n\nc", "", {"a b", "", "c"}},
        {"caf\xC3\xA9 \xC3\xA9t\xC3\xA9 x", "caf\xC3\xA9 \xC3\xA9t\xC3\xA9", {"caf\xC3\xA9 \xC3\xA9t\xC3\xA9", "x"}},
    };
    std::vector<GlyphQuad> quads;
    std::vector<float> widths;
    std::vector<int> lineOf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const float maxWidth = c.widthOf.empty() ? 0.0f : font.Measure(c.widthOf, false) + 1e-4f;
        const glm::vec2 block = font.Layout(c.text, false, 1.0f, maxWidth, quads, &widths, &lineOf);
        ASSERT_EQ(widths.size(), c.lines.size());
        size_t glyphs = 0;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_FLOAT_EQ(widths[i], font.Measure(c.lines[i], false)) << "line " << i;
            std::vector<GlyphQuad> alone;
            font.Layout(c.lines[i], false, 1.0f, 0.0f, alone);
            glyphs += alone.size();
        }
        EXPECT_EQ(quads.size(), glyphs);
        ASSERT_EQ(lineOf.size(), quads.size());
        for (size_t i = 1; i < lineOf.size(); ++i) EXPECT_LE(lineOf[i - 1], lineOf[i]);
        EXPECT_NEAR(block.y, font.lineHeight() * static_cast<float>(c.lines.size()), 1e-4f);
    }
}

}  // namespace
}  // namespace gf
