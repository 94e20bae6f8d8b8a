#include "content/level_flow_content.h"

#include "content/screens_content.h"
#include "game/ui.h"
#include "game/world.h"
#include "game/zone_manager.h"
#include "platform/core/game_object.h"

namespace gf {

void BuildWorld(GameObject& world) {
    auto& w = world.AddComponent<World>();
    w.centerPlanes = &world.scene().CreateObject("CenterPlanes", &world.transform());
}

void AddLevelFlow(GameObject& managers) {
    auto& zone = managers.AddComponent<ZoneManager>();
    auto& ui = managers.AddComponent<UI>();
    zone.loadingPanel = BuildScreens(ui, ScreensAssetPath());
}

} // namespace gf
