// Effects that run without a screen: animators, particle effects, the line renderer's points.
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/animator.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace gf {
namespace {

// Builds small objects in a real engine, advances it in fixed steps and compares the resulting
// state with values worked out by hand. The effect tests share the fixture: they set fields and
// triggers first and then call Frames, since clips and particles move on with the engine's time.
// Clip and Pop supply the animation data for both animator tests. The sprite tests stand apart:
// they make their own Engine, run no frames and query the Sprites system directly, reading back
// names, pixels and packed rectangles.
class EffectsTest : public ::testing::Test {
protected:
    // At the default dt fifty frames make one second; the frame counts in the tests are worked out
    // from that, so changing the default shifts their expected values.
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) engine_.Frame(dt);
    }
    // Googletest builds a new fixture object for each test, so nothing created in one test's scene
    // reaches the next.
    Engine engine_{EngineConfig{3, true}};
};

// Sets name and length alone; tracks, looping and the speed parameter keep their defaults until
// the caller fills them in.
AnimClip Clip(const char* name, float length) {
    AnimClip c;
    c.name = name;
    c.length = length;
    return c;
}

// Tracks name the object they move, so the animator needs children called Lid and Badge, the
// latter with an Image for the fill. Linear keys keep expected values easy to compute: at 0.1 s
// the lid's scale is 1.5 and the fill 0.25.
AnimClip Pop() {
    AnimClip c = Clip("pop", 0.4f);
    c.tracks.push_back({"Lid", AnimProperty::LocalScale,
                        {{0.0f, {1, 1, 1, 0}, Ease::Linear}, {0.2f, {2, 2, 2, 0}, Ease::Linear}, {0.4f, {3, 3, 3, 0}}}});
    c.tracks.push_back({"Badge", AnimProperty::FillAmount, {{0.0f, {0, 0, 0, 0}, Ease::Linear}, {0.4f, {1, 0, 0, 0}}}});
    return c;
}

TEST_F(EffectsTest, TriggerPlaysItsClipThenTheAnimatorGoesBackToIdle) {
    GameObject& chest = engine_.scene().CreateObject("Chest");
    GameObject& lid = engine_.scene().CreateObject("Lid", &chest.transform());
    auto& badge = engine_.scene().CreateObject("Badge", &chest.transform()).AddComponent<Image>();
    auto& anim = chest.AddComponent<Animator>();
    AnimClip idle = Clip("idle", 1.0f);
    idle.loop = true;
    // A single key holds a pose. It brings the lid back to 1 after pop has taken it to 3; idle has
    // no Badge track, so the fill keeps pop's last value.
    idle.tracks.push_back({"Lid", AnimProperty::LocalScale, {{0.0f, {1, 1, 1, 0}}}});
    anim.clips = {idle, Pop()};
    anim.idleClip = "idle";
    anim.BindTrigger("open", "pop");
    Frames(1);
    EXPECT_EQ(anim.currentClip(), "idle");

    anim.SetTrigger("open");
    Frames(1);  // taken on this update: clip time 0.02
    EXPECT_EQ(anim.currentClip(), "pop");
    Frames(9);  // 0.2 s in: halfway between keys 1 and 3 on a linear key
    // One frame moves the lid's scale by 0.1 here, so a tolerance of 0.05 still catches a clip
    // that runs one frame early or late.
    EXPECT_NEAR(lid.transform().localScale().x, 2.0f, 0.05f);
    EXPECT_NEAR(badge.fillAmount, 0.5f, 0.05f);
    // 25 frames since the trigger make 0.5 s, past pop's length of 0.4 s.
    Frames(15);
    EXPECT_EQ(anim.currentClip(), "idle");
    EXPECT_FLOAT_EQ(lid.transform().localScale().x, 1.0f);  // idle's pose
    EXPECT_FLOAT_EQ(badge.fillAmount, 1.0f);              // the clip ended on its last key
}

TEST_F(EffectsTest, FloatParameterDrivesClipSpeedAndUnknownNamesAreHarmless) {
    GameObject& o = engine_.scene().CreateObject("Gauge");
    engine_.scene().CreateObject("Lid", &o.transform());
    engine_.scene().CreateObject("Badge", &o.transform()).AddComponent<Image>();
    auto& anim = o.AddComponent<Animator>();
    AnimClip c = Pop();
    c.speedParameter = "rate";
    anim.clips = {c};
    anim.SetFloat("rate", 0.5f);
    // No BindTrigger in this test: a trigger that carries the clip's own name starts it.
    anim.SetTrigger("pop");
    Frames(11);  // 0.22 s at half speed = 0.11 s of clip
    EXPECT_NEAR(anim.clipTime(), 0.11f, 1e-3f);
    // Neither the unknown trigger nor the failed Play may disturb the running clip. At half speed
    // it stands at 0.12 s after the next frame, well short of its 0.4 s end.
    anim.SetTrigger("nothing");
    EXPECT_FALSE(anim.Play("missing"));
    Frames(1);
    EXPECT_EQ(anim.currentClip(), "pop");
}

TEST_F(EffectsTest, ParticleEffectPlaysBurstsStopsAndDiesOut) {
    GameObject& o = engine_.scene().CreateObject("Burst");
    auto& ps = o.AddComponent<ParticleSystem>();
    // Lives of 0.3 s let the first burst last beyond the second at 0.1 s, so both count towards
    // the limit: 30 + 40 is cut to 50.
    ps.main.startLifetime = Range(0.3f);
    ps.main.maxParticles = 50;
    // With no steady rate the counts below come from the bursts alone.
    ps.emission.rateOverTime = 0;
    ps.emission.bursts = {{0.0f, 30}, {0.1f, 40}};
    ps.main.SetStartColor(Rgb(0xFF8800));
    EXPECT_FALSE(ps.isPlaying());
    ps.Play();
    Frames(1);
    EXPECT_EQ(ps.particleCount(), 30);
    EXPECT_EQ(ps.particles()[0].startColor, Rgb(0xFF8800));
    // Six frames are 0.12 s: the second burst is out and nothing has died yet.
    Frames(5);
    EXPECT_EQ(ps.particleCount(), 50);  // the second burst capped at maxParticles
    ps.Stop();
    EXPECT_TRUE(ps.isPlaying());  // live particles still show
    EXPECT_FALSE(ps.isEmitting());
    // 0.4 s is longer than a particle's life, so the last ones are gone.
    Frames(20);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());

    // A list set by hand replaces the live particles; dead ones get a second of life.
    std::vector<Particle> list(3);
    list[1].remainingLifetime = 0.0f;
    // The count argument decides how many entries are taken: the third is left out.
    ps.SetParticles(list, 2);
    ASSERT_EQ(ps.particleCount(), 2);
    EXPECT_FLOAT_EQ(ps.particles()[1].remainingLifetime, 1.0f);
    std::vector<Particle> back;
    EXPECT_EQ(ps.GetParticles(back), 2);
    ps.Play();
    // With true the live particles go at once, without a frame in between; the plain Stop above
    // let them live out their time.
    ps.Stop(true);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(EffectsTest, LoopingEmitterKeepsARateOverTime) {
    GameObject& o = engine_.scene().CreateObject("Smoke");
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.main.loop = true;
    // Two seconds span four rounds of 0.5 s, so an emitter that failed to loop would stop at about
    // 10 particles.
    ps.main.duration = 0.5f;
    // Nothing dies during the test, so the count is simply rate times time: 20 x 2 = 40.
    ps.main.startLifetime = Range(10.0f);
    ps.emission.rateOverTime = 20;
    ps.Play();
    Frames(100);  // 2 s
    EXPECT_NEAR(ps.particleCount(), 40, 1);
    EXPECT_TRUE(ps.isEmitting());
}

TEST_F(EffectsTest, LinePositionsFollowTheCount) {
    auto& lr = engine_.scene().CreateObject("Line").AddComponent<LineRenderer>();
    lr.SetPositions({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(lr.positionCount(), 3);
    lr.SetPositionCount(2);
    EXPECT_EQ(lr.positionCount(), 2);
    lr.SetPosition(4, {5, 5, 5});  // grows the list, not the count
    EXPECT_EQ(lr.positionCount(), 2);
    EXPECT_EQ(lr.GetPosition(4), glm::vec3(5, 5, 5));
    // A negative index reads as the zero vector.
    EXPECT_EQ(lr.GetPosition(-1), glm::vec3(0.0f));
}

TEST(SpritesTest, BuiltInsAndFlagsAreInTheAtlas) {
    Engine engine;
    Sprites& s = engine.System<Sprites>();
    for (const char* name : {"white", "panel", "pill", "circle", "soft_circle", "gauge_dial", "gauge_band", "needle",
                             "coin", "chest", "star", "lock", "play", "retry", "tap_hand"})
        EXPECT_TRUE(s.Has(name)) << name;
    EXPECT_FALSE(s.Get("no_such_sprite"));
    EXPECT_GT(s.Get("panel").info()->border.x, 0.0f);

    FlagDesc f;
    f.direction = FlagDesc::Stripes::Vertical;
    f.stripes = {Rgb(0x0055A4), Colors::White, Rgb(0xEF4135)};
    const uint64_t before = s.version();
    const Sprite flag = s.DefineFlag("flag_fr", f);
    ASSERT_TRUE(flag);
    EXPECT_GT(s.version(), before);
    EXPECT_EQ(flag.size(), glm::vec2(96, 64));
    // The left third is blue: sample the atlas at the flag's left middle.
    const SpriteInfo* i = flag.info();
    // The stripes are 96 / 3 = 32 pixels wide, so 10 pixels in from the left edge is well inside
    // the first one; 32 is half the flag's height.
    const int x = static_cast<int>(i->uv.x * Sprites::kAtlasSize) + 10, y = static_cast<int>(i->uv.y * Sprites::kAtlasSize) + 32;
    // Pixels lie row by row, four bytes each, in the order red, green, blue, alpha.
    const uint8_t* px = &s.atlasPixels()[(static_cast<size_t>(y) * Sprites::kAtlasSize + static_cast<size_t>(x)) * 4];
    EXPECT_EQ(px[0], 0x00);
    EXPECT_EQ(px[2], 0xA4);
    EXPECT_EQ(px[3], 255);
}

// Every picture keeps a gap of two pixels to its neighbours inside the atlas; short pictures defined
// after a tall one fill the rows beside it instead of adding rows below it; a full atlas refuses a
// picture and leaves the ones already placed alone.
TEST(SpritesTest, PicturesPackBesideTallOnesWithoutTouchingAndAFullAtlasRefusesMore) {
    Engine engine;
    Sprites& s = engine.System<Sprites>();
    const auto solid = [](int w, int h) { return std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255); };
    const Sprite tall = s.DefineImage("test_tall", 64, 512, solid(64, 512));
    ASSERT_TRUE(tall);
    const int tallBottom = static_cast<int>(tall.info()->uv.w * Sprites::kAtlasSize + 0.5f);
    // With gaps of two pixels seven rows fit beside the tall picture (7 x 64 + 6 x 2 = 460 of
    // 512), so sixty need nine columns.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(s.DefineImage("test_small_" + std::to_string(i), 64, 64, solid(64, 64)));
    EXPECT_LE(s.usedHeight(), tallBottom) << "small pictures went below the tall one";

    // Then mixed sizes until the atlas is full.
    const glm::ivec2 sizes[] = {{300, 40}, {96, 200}, {128, 128}, {2048, 30}, {17, 9}, {700, 333}};
    int refused = 0;
    // The loop ends at the first refusal, so refused is 1 if the atlas filled up and 0 if 400
    // pictures all went in.
    for (int i = 0; i < 400 && refused == 0; ++i) {
        const glm::ivec2 size = sizes[static_cast<size_t>(i) % std::size(sizes)];
        if (!s.DefineImage("test_fill_" + std::to_string(i), size.x, size.y, solid(size.x, size.y))) ++refused;
    }
    EXPECT_EQ(refused, 1) << "the atlas never filled";
    EXPECT_LE(s.usedHeight(), Sprites::kAtlasSize);

    struct Box {
        glm::ivec2 lo, hi;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < s.count(); ++i) {
        const SpriteInfo& info = s.ByIndex(i);
        // Adding 0.5 before the cast rounds to the nearest pixel; a uv that lands at 65.9999 would
        // otherwise become 65.
        const glm::ivec2 lo(static_cast<int>(info.uv.x * Sprites::kAtlasSize + 0.5f), static_cast<int>(info.uv.y * Sprites::kAtlasSize + 0.5f));
        boxes.push_back({lo, lo + info.pixelSize});
        ASSERT_GE(lo.x, 0);
        ASSERT_GE(lo.y, 0);
        ASSERT_LE(lo.x + info.pixelSize.x, Sprites::kAtlasSize) << info.name;
        ASSERT_LE(lo.y + info.pixelSize.y, Sprites::kAtlasSize) << info.name;
    }
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b) {
            // hi is the first pixel past the picture. One axis with enough room is sufficient: a
            // box ending at 66 passes with a neighbour starting at 68 and fails with one at 67.
            const bool apart = boxes[a].hi.x + 2 <= boxes[b].lo.x || boxes[b].hi.x + 2 <= boxes[a].lo.x ||
                               boxes[a].hi.y + 2 <= boxes[b].lo.y || boxes[b].hi.y + 2 <= boxes[a].lo.y;
            ASSERT_TRUE(apart) << s.ByIndex(static_cast<int>(a)).name << " touches " << s.ByIndex(static_cast<int>(b)).name;
        }
}

}  // namespace
}  // namespace gf
