/*
 * Loads the level files on first use and hangs the match flow on two scene objects. BuildWorld and
 * AddLevelFlow can fetch the content in either order, since whichever comes first fills the shared
 * copy.
 */
#include "content/level_flow_content.h"

#include "content/bowling_content.h"
#include "content/level_templates.h"
#include "content/practice_content.h"
#include "content/screens_content.h"
#include "game/ui.h"
#include "game/world.h"
#include "game/zone_manager.h"
#include "platform/core/game_object.h"

#include <memory>

namespace gf {

namespace {

// The level files are read once per run and shared, read-only, by World's track and every template.
std::shared_ptr<const LevelContent> Content() {
    static std::string dir;
    static std::shared_ptr<const LevelContent> content;
    // A changed level folder triggers a fresh load; templates built earlier keep the old content
    // alive through their own shared pointers.
    if (!content || dir != LevelAssetDir()) {
        dir = LevelAssetDir();
        content = std::make_shared<const LevelContent>(LoadLevelContent(dir));
    }
    return content;
}

} // namespace

void BuildWorld(GameObject& world) {
    auto& w = world.AddComponent<World>();
    w.centerPlanes = &BuildTrack(world, Content()->track);
}

void AddLevelFlow(GameObject& managers) {
    auto& zone = managers.AddComponent<ZoneManager>();
    LevelTemplates templates = MakeLevelTemplates(Content());
    zone.levelPrefabs = std::move(templates.levelPrefabs);
    zone.bonusPrefabs = std::move(templates.bonusPrefabs);
    // The pins and wheels go into the zone manager's own lists, so the two moves above have to
    // come first; moving afterwards would overwrite them.
    AddBowlingPins(zone.levelPrefabs[static_cast<size_t>(GameMode::Bowling)].level,
                   std::make_shared<const BowlingContent>(LoadBowlingContent(BowlingAssetPath())));
    AddBonusWheels(zone.bonusPrefabs, std::make_shared<const BonusContent>(LoadBonusContent(BonusAssetPath())));
    AddPracticeRange(managers);
    auto& ui = managers.AddComponent<UI>();
    zone.loadingPanel = BuildScreens(ui, ScreensAssetPath());
}

} // namespace gf
