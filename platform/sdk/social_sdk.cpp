/*
 * Stores the callbacks given to Init, then runs the first from BeforeFrame and the second on each
 * visibility report.
 */
#include "platform/sdk/social_sdk.h"

#include "platform/core/log.h"

namespace gf {

void SocialSdk::Init(std::function<void()> onInitialized, std::function<void(bool shown)> onHideGame) {
    initialized_ = true;
    pendingInit_ = std::move(onInitialized);
    onHideGame_ = std::move(onHideGame);
}

void SocialSdk::ActivateApp() {
    ++activations_;
    Log::Info("social: app activated");
}

void SocialSdk::NotifyGameVisibility(bool shown) {
    if (onHideGame_) onHideGame_(shown);
}

void SocialSdk::BeforeFrame() {
    if (!pendingInit_) return;
    // Emptied before the call, so a callback that calls Init again keeps its new pending one.
    auto done = std::move(pendingInit_);
    pendingInit_ = nullptr;
    done();
}

} // namespace gf
