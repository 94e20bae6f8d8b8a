// Lifecycle order, activation, templates, deferred destroy and references.
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <vector>

namespace gf {
namespace {

// Writes one line for each hook the engine calls, so the order of the log is the order of the
// calls. It holds the log by reference, so the vector must outlive the component.
struct Recorder : Component {
    Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Awake() override { log_.push_back(name_ + ".Awake"); }
    void OnEnable() override { log_.push_back(name_ + ".OnEnable"); }
    void Start() override { log_.push_back(name_ + ".Start"); }
    void FixedUpdate() override { log_.push_back(name_ + ".FixedUpdate"); }
    void Update() override { log_.push_back(name_ + ".Update"); }
    void LateUpdate() override { log_.push_back(name_ + ".LateUpdate"); }
    void OnDisable() override { log_.push_back(name_ + ".OnDisable"); }
    void OnDestroy() override { log_.push_back(name_ + ".OnDestroy"); }
    std::vector<std::string>& log_;
    std::string name_;
};

constexpr double kStep = 0.02;  // one frame of exactly one physics step

TEST(Lifecycle, OrderWithinTheFirstFrames) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine engine;
    auto& obj = engine.scene().CreateObject("a");
    obj.AddComponent<Recorder>(log, "a");
    // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the first one.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    log.clear();
    engine.Frame(kStep);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    log.clear();
    engine.Frame(0.001);  // too short for a physics step
    // No FixedUpdate, as 0.001 s does not fill a step of 0.02 s, and no second Start.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
}

TEST(Lifecycle, DeactivationAndReactivation) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine engine;
    auto& parent = engine.scene().CreateObject("p");
    auto& child = engine.scene().CreateObject("c", &parent.transform());
    // Only the child has a recorder, so every line below shows a change of the parent reaching
    // down to it.
    child.AddComponent<Recorder>(log, "c");
    engine.Frame(kStep);
    log.clear();

    parent.SetActive(false);
    // The child's own flag is untouched. It is inactive only through its parent, which is why
    // switching the parent back on is enough to revive it.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    engine.Frame(kStep);
    // OnDisable comes from SetActive itself; the frame after it adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable"}));
    log.clear();

    parent.SetActive(true);
    engine.Frame(kStep);
    // Start and Awake run once in a lifetime.
    EXPECT_EQ(log, (std::vector<std::string>{"c.OnEnable", "c.FixedUpdate", "c.Update", "c.LateUpdate"}));
}

TEST(Lifecycle, DisabledComponentSkipsHooksButIsAwake) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine engine;
    auto& obj = engine.scene().CreateObject("a");
    auto& r = obj.AddComponent<Recorder>(log, "a");
    // Switched off before the first frame, so Awake and OnEnable have already run but Start has
    // not.
    r.SetEnabled(false);
    engine.Frame(kStep);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    log.clear();
    r.SetEnabled(true);
    engine.Frame(kStep);
    // The held-back Start comes in the first frame after enabling, ahead of that frame's other
    // hooks.
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST(Lifecycle, InactiveTemplateInstanceRunsNothingUntilActivated) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine engine;
    int ticks = 0;
    // Sets up a repeating call in Awake, so a count above zero proves that Awake ran and that its
    // timer is being served.
    struct Ticker : Component {
        int* ticks;
        explicit Ticker(int* t) : ticks(t) {}
        void Awake() override {
            InvokeRepeating("Tick", 0.0f, 0.1f, [this] { ++*ticks; });
        }
    };
    // The builder fills the tree under the root it is given. It captures log and ticks by
    // reference, so both must outlive the template's use.
    Template t{"man", [&](GameObject& root) {
                   root.AddComponent<Recorder>(log, "root");
                   auto& arm = root.scene().CreateObject("arm", &root.transform());
                   arm.AddComponent<Recorder>(log, "arm");
                   arm.AddComponent<Ticker>(&ticks);
               },
               false};
    auto& man = engine.scene().Instantiate(t);
    // 0.2 s of game time, enough for a timer of 0.1 s to fire if anything in the tree were awake.
    for (int i = 0; i < 10; ++i) engine.Frame(kStep);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(man.activeSelf());

    man.SetActive(true);
    // Each object gets Awake and OnEnable together, the parent before its child, rather than all
    // the Awakes first.
    EXPECT_EQ(log, (std::vector<std::string>{"root.Awake", "root.OnEnable", "arm.Awake", "arm.OnEnable"}));
    for (int i = 0; i < 10; ++i) engine.Frame(kStep);
    // The timer counts from activation. The test asks only that it fires, not how often.
    EXPECT_GT(ticks, 0);
}

TEST(Lifecycle, ActiveTemplateWakesOnlyOnceTheTreeIsComplete) {
    Engine engine;
    // Starts at -1, so an Awake that did not run differs from one that saw no children.
    int childrenSeenInAwake = -1;
    struct Counter : Component {
        int* seen;
        explicit Counter(int* s) : seen(s) {}
        void Awake() override { *seen = transform().childCount(); }
    };
    Template t{"car", [&](GameObject& root) {
                   // Added before the wheels on purpose: on a live object AddComponent calls Awake
                   // at once, which would count 0 children here. Seeing 4 shows that waking waits
                   // until the builder returns.
                   root.AddComponent<Counter>(&childrenSeenInAwake);
                   for (int i = 0; i < 4; ++i) root.scene().CreateObject("wheel", &root.transform());
               }};
    engine.scene().Instantiate(t);
    EXPECT_EQ(childrenSeenInAwake, 4);
}

TEST(Lifecycle, DestroyIsDeferredAndEmptiesReferences) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine engine;
    auto& obj = engine.scene().CreateObject("a");
    auto& child = engine.scene().CreateObject("b", &obj.transform());
    auto& r = obj.AddComponent<Recorder>(log, "a");
    child.AddComponent<Recorder>(log, "b");
    // References to the object, its component and its child, to show that all three empty
    // together.
    Ref<GameObject> objRef(&obj);
    Ref<Recorder> compRef(&r);
    Ref<GameObject> childRef(&child);
    engine.Frame(kStep);
    log.clear();

    engine.scene().Destroy(obj);
    EXPECT_TRUE(objRef);  // still there until the frame ends
    EXPECT_TRUE(obj.destroyed());
    engine.Frame(kStep);  // it still runs this frame
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(childRef);
    // Each phase runs over both objects before the next begins. The teardown follows after
    // LateUpdate, with every OnDisable ahead of the first OnDestroy.
    EXPECT_EQ(log, (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate",
                                             "b.LateUpdate", "a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
    // Destroying the parent took the child along.
    EXPECT_EQ(engine.scene().objectCount(), 0u);
    EXPECT_EQ(engine.activeComponentCount(), 0u);
}

TEST(Lifecycle, DestroyingAComponentKeepsItsObject) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine engine;
    auto& obj = engine.scene().CreateObject("a");
    auto& r = obj.AddComponent<Recorder>(log, "a");
    Ref<Recorder> ref(&r);
    engine.scene().Destroy(r);
    // The lookup hides the component at once, while the Ref empties only when the frame ends.
    EXPECT_EQ(obj.GetComponent<Recorder>(), nullptr);  // looks gone at once
    engine.Frame(kStep);
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.scene().objectCount(), 1u);
}

TEST(Transform, HierarchyAndEulerAngles) {
    Engine engine;
    auto& parent = engine.scene().CreateObject("p");
    auto& child = engine.scene().CreateObject("c", &parent.transform());
    parent.transform().SetLocalPosition({1, 2, 3});
    parent.transform().SetLocalEulerAngles({0, 90, 0});
    child.transform().SetLocalPosition({0, 0, 1});
    // A quarter turn about y takes +z to +x.
    const glm::vec3 p = child.transform().position();
    // The child's offset (0, 0, 1) turns into (1, 0, 0), and adding the parent's (1, 2, 3) gives
    // (2, 2, 3).
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);
    EXPECT_EQ(&child.transform().root(), &parent.transform());
    EXPECT_EQ(parent.transform().firstChild(), &child.transform());
    // The same turn backwards: world +x is the parent's local +z.
    const glm::vec3 local = parent.transform().InverseTransformDirection({1, 0, 0});
    EXPECT_NEAR(local.z, 1.0f, 1e-5f);

    // z, then x, then y: forward of (30, 45, 60) depends on x and y only.
    const glm::vec3 e{30, 45, 60};
    // A round trip through the quaternion, which holds only if both functions use the same order
    // of axes.
    const glm::vec3 back = QuatToEuler(EulerToQuat(e));
    EXPECT_NEAR(back.x, 30, 1e-3);
    EXPECT_NEAR(back.y, 45, 1e-3);
    EXPECT_NEAR(back.z, 60, 1e-3);
    child.transform().SetParent(nullptr);
    EXPECT_NEAR(child.transform().position().x, 2.0f, 1e-5f);  // world pose kept
    EXPECT_NEAR(child.transform().eulerAngles().y, 90.0f, 1e-3f);
    // The turn kept from the parent is about y, so the up direction is unchanged.
    EXPECT_NEAR(child.transform().up().y, 1.0f, 1e-5f);
}

// The cached world pose of a deep child follows every change above it, each read after the change.
TEST(Transform, TheCachedWorldPoseFollowsEveryChangeAbove) {
    Engine engine;
    gf::Scene& scene = engine.scene();
    auto& a = scene.CreateObject("a");
    auto& b = scene.CreateObject("b", &a.transform());
    auto& c = scene.CreateObject("c", &b.transform());
    auto& other = scene.CreateObject("other");
    Transform& t = c.transform();
    t.SetLocalPosition({0, 0, 1});
    // Works out the world matrix from the local values alone, multiplying translation, rotation
    // and scale of each level from c up to the root. It uses no cached pose, so a stale one cannot
    // hide in the expected value.
    auto expected = [&] {
        glm::mat4 m(1.0f);
        for (const Transform* x = &t; x; x = x->parent())
            m = glm::translate(glm::mat4(1.0f), x->localPosition()) * glm::mat4_cast(x->localRotation()) *
                glm::scale(glm::mat4(1.0f), x->localScale()) * m;
        return m;
    };
    // The changes build on each other and are not undone, so their order matters: b moves under
    // other and is later freed from it, and the last change touches an object that is no longer an
    // ancestor.
    const std::function<void()> changes[] = {
        [&] { a.transform().SetLocalPosition({1, 2, 3}); },
        [&] { b.transform().SetLocalEulerAngles({0, 90, 0}); },
        [&] { a.transform().SetLocalScale({2, 2, 2}); },
        [&] { b.transform().Rotate({30, 0, 0}); },
        [&] { t.SetPosition({5, 5, 5}); },
        [&] { other.transform().SetLocalPosition({-4, 0, 0}); b.transform().SetParent(&other.transform(), false); },
        [&] { other.transform().SetLocalEulerAngles({0, 0, 45}); },
        [&] { b.transform().SetParent(nullptr); },
        [&] { a.transform().SetLocalPosition({9, 9, 9}); },  // no longer above c
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE("change " + std::to_string(i));
        t.localToWorldMatrix();  // cached before the change
        changes[i]();
        // Computed after the change, from the new local values.
        const glm::mat4 m = expected();
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) EXPECT_NEAR(t.localToWorldMatrix()[col][row], m[col][row], 1e-4f);
        // There and back through the same pose, so the inverse must have been refreshed too. The
        // tolerance is wider because rounding adds up over both trips.
        const glm::vec3 inv = t.InverseTransformPoint(t.TransformPoint({1, 2, 3}));
        EXPECT_NEAR(glm::length(inv - glm::vec3(1, 2, 3)), 0.0f, 1e-3f);
        // Column 3 of the matrix holds the translation, which is the world position.
        EXPECT_NEAR(glm::length(t.position() - glm::vec3(m[3])), 0.0f, 1e-4f);
    }
}

} // namespace
} // namespace gf
