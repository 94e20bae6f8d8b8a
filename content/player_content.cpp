/*
 * Builds the gauge and the name label first, then instantiates a template whose setup function
 * puts both into a new player controller, along with its car and man templates. The returned
 * reference depends on that setup having run inside Instantiate, since the component is fetched at
 * once and dereferenced without a check.
 */
#include "content/player_content.h"

#include "content/car_templates.h"
#include "content/man_templates.h"
#include "content/name_label_content.h"
#include "content/speedometer_content.h"
#include "driving/player_controller.h"
#include "driving/speedometer.h"
#include "opponents/follow_name.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/screen_labels.h"

namespace gf {

PlayerController& BuildPlayerController(Engine& engine) {
    Speedometer& gauge = BuildSpeedometer(engine);
    FollowName& label = BuildNameLabel(engine, "PlayerName", LoadNameLabelSettings(NameLabelAssetPath()));
    // The player's own label is placed first when labels crowd.
    if (auto* onScreen = label.GetComponent<ScreenLabel>()) onScreen->priority = 1;
    Template player{"PlayerController", [&](GameObject& root) {
        auto& controller = root.AddComponent<PlayerController>();
        controller.speedometer = &gauge;
        controller.followName = &label;
        controller.prefabCars = MakeCarTemplates(LoadCarLibrary(CarsAssetPath()));
        controller.prefabMans = LoadPlayerManTemplates();
        // An empty list is reported but does not stop the build; the controller is still returned
        // with its gauge, label and cars.
        if (controller.prefabMans.empty()) Log::Error("content: the player has no man templates; launches are skipped");
    }, true};
    return *engine.scene().Instantiate(player).GetComponent<PlayerController>();
}

} // namespace gf
