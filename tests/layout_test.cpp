// Every panel of the real scene at phone and desktop window shapes: each button, field and label of a
// panel inside the screen and clear of every other, alone and together with what is shown beside it
// (assets/screens.json lists those sets). Panels added to the scene later are walked the same way. The
// content of a scroll view must fit the screen's width and keep its own pieces apart; it scrolls out at
// the top and bottom and under the panel's fixed parts.
#include "game_run_rig.h"

#include "platform/render/font.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/screen_box.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace gf {
namespace {

using testing::GameRunRig;
using testing::SavedAt;

// Texts the labels and the field hold at their longest in play.
const std::map<std::string, std::string>& LongestTexts() {
    static const std::map<std::string, std::string> texts{
        {"LevelLabel", "LEVEL 999"},
        {"CoinLabel", "9999999"},
        {"RewardSpinLabel", "REWARD\n+1000 COINS"},
        {"EnemyWon", "Street Squirrel Racer WON"},
        {"EndMoneyLabel", "+9999"},
        {"Speed", "188 mph"},
        {"Gear", "MAX"},
    };
    return texts;
}
constexpr const char* kLongestName = "WWWWWWWWWWWWWWWW";  // the field's 16 widest characters

struct Piece {
    std::string name;
    GameObject* obj;
    ScreenBox box;
    bool scrolled = false;  // inside a scroll view: it moves under the panel's fixed parts and out of the screen
};

bool InScrollView(const GameObject& o) {
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<ScrollRect>()) return true;
    return false;
}

bool IsAncestor(const GameObject* a, const GameObject* b) {
    for (const Transform* t = b->transform().parent(); t; t = t->parent())
        if (&t->gameObject() == a) return true;
    return false;
}

std::string Describe(const Piece& p) {
    std::ostringstream s;
    s << p.name << " [" << p.box.min.x << "," << p.box.min.y << " - " << p.box.max.x << "," << p.box.max.y << "]";
    return s.str();
}

class LayoutProbe {
public:
    explicit LayoutProbe(GameRunRig& rig) : rig_(rig) {}

    // Shows `root` and everything under it, as the game shows it over a match, and fills labels with
    // their longest texts.
    void Show(GameObject& root) {
        Walk(root, [&](GameObject& o) {
            if (!o.activeSelf()) {
                o.SetActive(true);
                shown_.push_back(&o);
            }
            if (auto* t = o.GetComponent<Text>()) {
                auto it = LongestTexts().find(o.name);
                if (it != LongestTexts().end()) {
                    texts_.push_back({t, t->text});
                    t->text = it->second;
                }
            }
            if (auto* f = o.GetComponent<InputField>()) {
                fields_.push_back({f, f->text()});
                f->SetText(kLongestName);
            }
        });
    }
    void Restore() {
        for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) (*it)->SetActive(false);
        for (auto& [t, s] : texts_) t->text = s;
        for (auto& [f, s] : fields_) f->SetText(s);
        shown_.clear();
        texts_.clear();
        fields_.clear();
    }
    void Collect(GameObject& root, std::vector<Piece>& out) {
        FontAtlas& font = rig_.engine->System<Fonts>().atlas;
        Walk(root, [&](GameObject& o) {
            ScreenBox box;
            if (auto* f = o.GetComponent<InputField>()) {
                if (auto* rt = o.GetComponent<RectTransform>()) out.push_back({o.name, &o, RectOnScreen(*rt), InScrollView(o)});
                box = FieldTextOnScreen(*f, font);
                if (!box.empty()) out.push_back({o.name + " (text)", &o, box, InScrollView(o)});
            } else if (o.GetComponent<Button>()) {
                if (auto* rt = o.GetComponent<RectTransform>()) out.push_back({o.name, &o, RectOnScreen(*rt), InScrollView(o)});
            } else if (auto* t = o.GetComponent<Text>(); t && t->GetComponent<RectTransform>()) {
                box = TextOnScreen(*t, font);
                if (!box.empty()) out.push_back({o.name, &o, box, InScrollView(o)});
            }
        });
    }

private:
    template <class F>
    void Walk(GameObject& o, F&& f) {
        f(o);
        for (Transform* c : o.transform().children()) Walk(c->gameObject(), f);
    }
    GameRunRig& rig_;
    std::vector<GameObject*> shown_;
    std::vector<std::pair<Text*, std::string>> texts_;
    std::vector<std::pair<InputField*, std::string>> fields_;
};

void Check(const std::string& what, const std::vector<Piece>& pieces, glm::ivec2 screen) {
    const ScreenBox full{{0.0f, 0.0f}, glm::vec2(screen)};
    for (const Piece& p : pieces) {
        // What scrolls up and down need only fit the screen's width.
        const ScreenBox within = p.scrolled ? ScreenBox{{0.0f, p.box.min.y}, {full.max.x, p.box.max.y}} : full;
        EXPECT_TRUE(p.box.Inside(within, 1.0f)) << what << ": " << Describe(p) << " leaves the screen";
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece& a = pieces[i];
            const Piece& b = pieces[j];
            if (a.obj == b.obj || IsAncestor(a.obj, b.obj) || IsAncestor(b.obj, a.obj)) continue;
            if (a.scrolled != b.scrolled) continue;  // scrolled content passes under the fixed parts
            EXPECT_FALSE(a.box.Overlaps(b.box, 1.0f)) << what << ": " << Describe(a) << " overlaps " << Describe(b);
        }
}

class Layouts : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(Layouts, EveryPanelAndEverySetShownTogetherKeepsItsControlsOnScreenAndApart) {
    const glm::ivec2 screen = GetParam();
    GameRunRig rig("gf-layout", SavedAt(2), 7, screen);
    rig.RunUntil(0.3);
    LayoutProbe probe(rig);

    // Each panel: every child of every canvas, on its own.
    std::vector<GameObject*> panels;
    rig.engine->scene().ForEachObject([&](GameObject& o) {
        if (!o.GetComponent<Canvas>()) return;
        for (Transform* c : o.transform().children()) panels.push_back(&c->gameObject());
    });
    ASSERT_GE(panels.size(), 10u);
    for (GameObject* panel : panels) {
        probe.Show(*panel);
        std::vector<Piece> pieces;
        probe.Collect(*panel, pieces);
        Check(panel->name, pieces, screen);
        probe.Restore();
    }

    std::ifstream in(std::string(GF_SOURCE_DIR) + "/assets/screens.json");
    const nlohmann::json doc = nlohmann::json::parse(in);
    ASSERT_TRUE(doc.contains("shownTogether"));
    for (const auto& entry : doc.at("shownTogether")) {
        const std::string set = entry.at("name").get<std::string>();
        const auto& names = entry.at("nodes");
        std::vector<Piece> pieces;
        std::vector<GameObject*> roots;
        for (const auto& n : names) {
            GameObject* obj = rig.Find(n.get<std::string>());
            ASSERT_NE(obj, nullptr) << set << " names " << n;
            probe.Show(*obj);
            roots.push_back(obj);
        }
        for (GameObject* obj : roots) probe.Collect(*obj, pieces);
        Check(set, pieces, screen);
        probe.Restore();
    }
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, Layouts,
                         // Phones and desktops, and the narrowest (9:21) and widest (21:9) shapes played.
                         ::testing::Values(glm::ivec2{540, 960}, glm::ivec2{720, 1560}, glm::ivec2{1280, 720},
                                           glm::ivec2{1920, 1080}, glm::ivec2{456, 1064}, glm::ivec2{2520, 1080}),
                         [](const auto& shape) { return std::to_string(shape.param.x) + "x" + std::to_string(shape.param.y); });

} // namespace
} // namespace gf
