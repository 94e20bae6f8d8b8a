/*
 * Assembles the enemy controller and connects it to the managers. Labels, nicknames and flags are
 * prepared first, then a template builder adds the controller and fills it with them and with the
 * car and man templates. Once the instance exists, the zone manager gets a callback that creates
 * opponents and the screens get one that reads a label's text and flag.
 */
#include "content/enemy_controller_content.h"

#include "content/bot_names_content.h"
#include "content/countries_content.h"
#include "content/enemy_car_templates.h"
#include "content/man_templates.h"
#include "content/name_label_content.h"
#include "flight/enemy_man.h"
#include "game/ui.h"
#include "game/zone_manager.h"
#include "opponents/enemy_controller.h"
#include "opponents/follow_name.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"

#include <memory>
#include <string>

namespace gf {

EnemyController& BuildEnemyController(Engine& engine, GameObject& managers) {
    const NameLabelSettings look = LoadNameLabelSettings(NameLabelAssetPath());
    std::vector<FollowName*> labels;
    for (int n = 0; n < 2; ++n) labels.push_back(&BuildNameLabel(engine, "EnemyName" + std::to_string(n), look));
    auto botNames = std::make_shared<const BotNames>(LoadBotNames(BotNamesAssetPath()));
    auto countries = std::make_shared<const Countries>(LoadCountries(engine.System<Sprites>()));

    // The builder captures locals by reference, so it must run before this function returns, as
    // the Instantiate call below makes it do.
    Template controllerTemplate{"EnemyController", [&](GameObject& root) {
        auto& controller = root.AddComponent<EnemyController>();
        // The player's designs are loaded first, since the opponents' file is read against them.
        controller.enemyCarPrefabs = MakeEnemyCarTemplates(LoadEnemyCarLibrary(EnemyCarsAssetPath(), LoadCarLibrary(CarsAssetPath())));
        if (auto men = LoadMenData(DefaultMenDataPath()))
            controller.enemyManPrefabs = MakeManTemplates(*men, [](GameObject& man) -> RagdollMan& { return man.AddComponent<EnemyMan>(); });
        if (controller.enemyManPrefabs.empty()) Log::Error("content: the opponents have no man templates; they throw nothing");
        controller.botNamesData = botNames;
        controller.countriesData = countries;
        for (FollowName* label : labels) controller.botNames.push_back(label);
    }, true};
    EnemyController& controller = *engine.scene().Instantiate(controllerTemplate).GetComponent<EnemyController>();

    // The callbacks are stored in other components, so they hold a Ref and test it before use
    // instead of keeping the plain reference.
    Ref<EnemyController> live = &controller;
    if (auto* zone = managers.GetComponent<ZoneManager>())
        zone->createNewEnemy = [live] { if (live) live->CreateNewEnemy(); };
    else
        Log::Warn("content: no zone manager; the opponents are never created");
    if (auto* ui = managers.GetComponent<UI>()) {
        ui->enemyLabel = [live](int numberEnemy, std::string& name, Sprite& flag) {
            // An early return leaves name and flag as the caller set them. With two labels the
            // valid numbers are 0 and 1.
            if (!live || numberEnemy < 0 || static_cast<size_t>(numberEnemy) >= live->botNames.size()) return;
            FollowName* label = live->botNames[static_cast<size_t>(numberEnemy)].get();
            if (!label) return;
            if (Text* text = label->Name()) name = text->text;
            if (SpriteRenderer* picture = label->Flag()) flag = picture->sprite;
        };
    }
    return controller;
}

} // namespace gf
