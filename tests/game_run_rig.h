#pragma once
// The whole game in this process, as the headless binary runs it: the real scene built from assets/,
// a save in a data folder of its own, frames on the virtual clock fed by an input script. Helpers
// find overlay nodes by name and where they are on the screen.
#include "app/headless_run.h"
#include "content/game_scene.h"
#include "data_folder_rig.h"
#include "overlay_finger.h"
#include "game/game_manager.h"
#include "game/save_manager.h"
#include "game/ui.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/overlay.h"
#include "platform/ui/rect_transform.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace gf::testing {

struct GameRunRig : EngineOnSave {
    InputScript script;
    std::optional<HeadlessRun> run;  // a member of the rig, so it goes before the engine

    // `saved` is written first, as a game closed earlier would have left it; none means a first run.
    GameRunRig(const std::string& name, std::optional<SaveData> saved, uint32_t seed = 7, glm::ivec2 screen = {540, 960}) {
        Start(name, saved, seed);
        engine->System<Overlay>().screenSize = screen;
        BuildGameScene(*engine);
        run.emplace(*engine, &script);
    }

    // The script's events from here on (game times, as the binary's --input takes them).
    void Script(const std::string& text) {
        if (!script.Parse(text)) std::fprintf(stderr, "bad test script:\n%s", text.c_str());
    }
    // Runs frames until the script's clock reaches `seconds` (game time, or real time while it stands still).
    void RunUntil(double seconds) {
        int guard = 0;
        while (run->scriptTime() < seconds - 1e-9 && ++guard < 200000) run->Frame();
    }
    // Runs until `done` holds or the script's clock passes `limit`; whether it held.
    template <class F>
    bool RunUntil(F done, double limit) {
        int guard = 0;
        while (!done()) {
            if (run->scriptTime() >= limit || ++guard >= 200000) return false;
            run->Frame();
        }
        return true;
    }

    GameManager& gm() const { return *GameManager::Instance; }
    UI& ui() const { return *GameManager::Instance->GetUI(); }
    double gameTime() const { return engine->time().timeDouble(); }

    GameObject* Find(const std::string& name) {
        GameObject* found = nullptr;
        engine->scene().ForEachObject([&](GameObject& o) { if (!found && o.name == name) found = &o; });
        return found;
    }
    // The centre of an overlay node in window pixels (origin top left), as a script taps it.
    glm::vec2 ScreenCentre(const std::string& name) {
        GameObject* obj = Find(name);
        auto* rt = obj ? obj->GetComponent<RectTransform>() : nullptr;
        Canvas* canvas = rt ? rt->canvas() : nullptr;
        if (!canvas) return {-1.0f, -1.0f};
        return NodeCentre(*rt);
    }
    // Whether the node of that name is shown now.
    bool Showing(const std::string& name) {
        GameObject* obj = Find(name);
        return obj && obj->activeInHierarchy();
    }
    std::string At(const std::string& name) {
        const glm::vec2 p = ScreenCentre(name);
        return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
    }
};

inline SaveData SavedAt(int level) {
    SaveData d;
    d.level = level;
    d.curLvlProgress = level;
    return d;
}

} // namespace gf::testing
