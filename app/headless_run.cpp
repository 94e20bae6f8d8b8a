/*
 * Steps the engine through fixed virtual frames: script events that are due reach the pointer
 * first, so the frame that follows already sees them.
 */
#include "app/headless_run.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/social_sdk.h"
#include "platform/window/game_loop.h"

namespace gf {

HeadlessRun::HeadlessRun(Engine& engine, InputScript* script) : engine_(engine), script_(script) {
    onVisibility_ = [&engine](bool shown) {
        Log::Info(shown ? "input script: game shown" : "input script: game hidden");
        engine.System<SocialSdk>().NotifyGameVisibility(shown);
    };
}

double HeadlessRun::FrameSeconds() const { return VirtualFrameSeconds(engine_.time()); }

void HeadlessRun::Frame() {
    const double frame = FrameSeconds();
    if (script_) script_->Feed(clock_.now(), engine_.pointer(), &onVisibility_);
    // Has to be read before the engine's frame, since the script clock is given the game time from
    // both sides.
    const double before = engine_.time().timeDouble();
    engine_.Frame(frame);
    clock_.Advance(before, engine_.time().timeDouble(), frame);
}

} // namespace gf
