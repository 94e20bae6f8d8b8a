/*
 * Calculate sets where the bar starts and how far it may grow, Update moves it there a small step
 * per frame, and Show reveals it. Calculate has to run before Show, because it decides whether
 * Show fires the completion animation.
 */
#include "game/map_progress.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/animator.h"
#include "platform/ui/image.h"

namespace gf {

namespace {

void SetIcon(const Ref<Image>& image, const std::vector<Sprite>& maps, int index) {
    if (!image) return;
    if (index < 0 || index >= static_cast<int>(maps.size())) {
        Log::Warn("sport progress bar: no icon for sport " + std::to_string(index) + "; that end stays as it was");
        return;
    }
    image->sprite = maps[static_cast<size_t>(index)];
}

} // namespace

void MapProgress::Calculate(int progress, int maxLvl, bool passed, int gameMode) {
    SetSprites(gameMode);
    isComplete = passed;
    if (passed) {
        maxFillAmount = 1.0f;  // grows from where it stands to full
        return;
    }
    // With progress 3 of 5 levels the bar starts at 0.2 and grows to 0.4.
    if (frontImage) frontImage->SetFillAmount(static_cast<float>(progress - 2) / static_cast<float>(maxLvl));
    maxFillAmount = static_cast<float>(progress - 1) / static_cast<float>(maxLvl);
}

void MapProgress::Show() {
    if (gameObject().activeSelf()) return;
    gameObject().SetActive(true);
    if (!isComplete) return;
    if (auto* animator = GetComponent<Animator>()) animator->SetTrigger("complete");
    // Cleared once fired, so a later Show does not repeat the animation.
    isComplete = false;
}

void MapProgress::Hide() {
    if (gameObject().activeSelf()) gameObject().SetActive(false);
}

void MapProgress::SetSprites(int gameMode) {
    SetIcon(leftRightImages[0], maps, gameMode);
    SetIcon(leftRightImages[1], maps, gameMode + 1);
}

void MapProgress::Update() {
    Image* bar = frontImage.get();
    // The bar only grows here: a target below the present fill leaves it alone.
    if (bar && bar->fillAmount < maxFillAmount) bar->SetFillAmount(bar->fillAmount + speed);
}

} // namespace gf
