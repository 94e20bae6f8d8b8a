/*
 * Takes a snapshot of the finished sports whenever the panel is enabled and sets the unlocked
 * colours and the practice buttons from it. The click handlers judge by that same snapshot, not by
 * the save. A sport click hands over to the zone manager and closes the panel; a practice click
 * hands over to the practice range.
 */
#include "game/map_panel.h"

#include "game/game_manager.h"
#include "game/practice_range.h"
#include "game/shown.h"
#include "game/ui.h"
#include "game/zone_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"

namespace gf {

namespace {

} // namespace

bool MapPanel::CanChoose(int sportMode) const {
    if (sportMode == 0) return true;
    // Sport n hangs on entry n - 1: sport 3 is open once unlockSports[2] is set. The range test
    // comes first, so a bad number never indexes.
    return sportMode > 0 && sportMode < kSports && unlockSports[static_cast<size_t>(sportMode - 1)];
}

void MapPanel::OnEnable() {
    SetShown(bonusActiveWarning, false);
    // Cleared first, so a missing manager or a shorter saved list leaves sports locked.
    unlockSports.fill(false);
    if (GameManager* gm = GameManager::Instance) {
        const SaveData save = gm->GetSaveData();
        if (save.progress)
            for (size_t i = 0; i < unlockSports.size() && i < save.progress->size(); ++i) unlockSports[i] = (*save.progress)[i];
    }
    // Buttons of sports still locked keep the scene's colours; nothing is recoloured back.
    for (size_t i = 0; i < kLockable; ++i) {
        // Finishing sport i opens sport i + 1, whose button and lock are entry i.
        if (!unlockSports[i]) continue;
        if (buttonImage[i]) buttonImage[i]->color = unlockColors[0];
        if (lockImage[i]) lockImage[i]->color = unlockColors[1];
    }
    for (int sport = 0; sport < kSports; ++sport) SetShown(practiceButtons[static_cast<size_t>(sport)], CanChoose(sport));
    UpdateSelect(static_cast<int>(GameManager::gameMode));
    // Comes after UpdateSelect, so the view centres on the marker's new place.
    if (ScrollRect* view = scroll.get(); view && selectedRect) view->CenterOn(selectedRect->canvasPosition().y);
}

void MapPanel::UpdateSelect(int sportMode) {
    if (sportMode < 0 || sportMode >= kSports) {
        Log::Warn("map: no sport " + std::to_string(sportMode) + " to mark; the marker stays where it is");
        return;
    }
    if (selectedRect) selectedRect->anchoredPosition = selectePositions[static_cast<size_t>(sportMode)];
}

void MapPanel::OnClickMapButton() { gameObject().SetActive(true); }

bool MapPanel::BonusFirst() {
    if (!zoneManager || !zoneManager->BonusLvl()) return false;
    SetShown(bonusActiveWarning, true);
    return true;
}

void MapPanel::OnClickSportButton(int sportMode) {
    // The bonus check runs first, so its warning shows even for a locked sport.
    if (BonusFirst() || !CanChoose(sportMode) || !zoneManager) return;
    zoneManager->LoadCustomZone(sportMode);
    OnClickBackButton();
}

void MapPanel::OnClickBackButton() {
    gameObject().SetActive(false);
    if (GameManager* gm = GameManager::Instance)
        if (UI* ui = gm->GetUI()) SetShown(ui->mainMenu, true);
}

void MapPanel::OnClickPracticeButton(int sportMode) {
    if (BonusFirst() || !CanChoose(sportMode) || !practiceRange) return;
    practiceRange->Open(static_cast<GameMode>(sportMode));
}

} // namespace gf
