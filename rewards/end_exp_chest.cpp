/*
 * Calculate sets a target above the current fill and Update climbs to it by a fixed step per call;
 * once the bar is full, it empties and the chest panel is asked for.
 */
#include "rewards/end_exp_chest.h"

#include "flight/reward_panels.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/animator.h"
#include "platform/ui/image.h"

#include <algorithm>

namespace gf {

void EndExpChest::Calculate(bool isWin) {
    Show();
    const float share = isWin ? engine().random().Range(kWinShareMin, kWinShareMax)
                              : engine().random().Range(kLoseShareMin, kLoseShareMax);
    const float fill = frontImage ? frontImage->fillAmount : 0.0f;
    // A fill of 0.9 with a share of 0.25 gives 1, so the surplus is not carried into the next bar.
    maxFillAmount = std::min(fill + share, 1.0f);
}

void EndExpChest::Show() {
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

void EndExpChest::Hide() { gameObject().SetActive(false); }

void EndExpChest::Update() {
    Image* bar = frontImage.get();
    if (!bar || bar->fillAmount >= maxFillAmount) return;
    bar->SetFillAmount(bar->fillAmount + speed);
    if (bar->fillAmount < 1.0f) return;
    // The target drops with the bar, so the next update returns early; left at 1, the bar would
    // start filling again at once.
    maxFillAmount = 0.0f;
    bar->SetFillAmount(0.0f);
    if (auto* animator = GetComponent<Animator>()) animator->SetTrigger("start");
    if (RewardPanels* panels = RewardPanels::Instance.get()) panels->ShowChestPanel(kChestDelay, false);
}

} // namespace gf
