#pragma once
// The social-network layer, kept on the device: initialising always succeeds, and the
// game-hidden callback comes from the window host when the game loses or regains the screen.
#include "platform/core/engine.h"

#include <functional>

namespace gf {

class SocialSdk : public EngineSystem {
public:
    explicit SocialSdk(Engine&) {}

    bool IsInitialized() const { return initialized_; }
    // `onInitialized` runs at the start of the next frame, as an SDK answers later;
    // `onHideGame(shown)` runs whenever the host reports the game hidden (false) or shown (true).
    void Init(std::function<void()> onInitialized, std::function<void(bool shown)> onHideGame);
    void ActivateApp();
    // Called by the window host.
    void NotifyGameVisibility(bool shown);

    int activations() const { return activations_; }
    void BeforeFrame() override;

private:
    bool initialized_ = false;
    std::function<void()> pendingInit_;
    std::function<void(bool)> onHideGame_;
    int activations_ = 0;
};

} // namespace gf
