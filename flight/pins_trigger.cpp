#include "flight/pins_trigger.h"

#include "flight/iman.h"
#include "flight/match_reports.h"
#include "flight/pin.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"

#include <algorithm>

namespace gf {

namespace {
constexpr const char* kTimer = "CheckPins";
}

void PinsTrigger::Start() {
    InvokeRepeating(kTimer, kFirstCheck, kCheckRate, [this] { CheckPins(); });
}

void PinsTrigger::OnDestroy() { CancelInvoke(kTimer); }

void PinsTrigger::CheckPins() {
    if (announced) return;
    for (const Ref<Pin>& pin : pins) {
        if (!pin) continue;
        pin->CheckPinFall();
        if (pin->IsHit()) {
            removePins.push_back(pin);
            endedPins.push_back(pin);
        }
    }
    // A found pin is never tested again; a pin whose object is gone can never fall, so it goes too.
    if (std::any_of(pins.begin(), pins.end(), [](const Ref<Pin>& pin) { return !pin; }))
        Log::Warn("pins: a pin of the checker was destroyed; it is no longer waited for");
    std::erase_if(pins, [this](const Ref<Pin>& pin) {
        return !pin || std::find(removePins.begin(), removePins.end(), pin) != removePins.end();
    });
    removePins.clear();
    if (!pins.empty()) return;

    announced = true;
    CancelInvoke(kTimer);
    engine().System<Audio>().PlaySound("goal");  // every pin down: bowling's goal
    Announce();
}

void PinsTrigger::Announce() const {
    MatchReports* reports = MatchReports::Instance.get();
    if (!reports) {
        Log::Error("pins: every pin is down but there is no game manager to tell; the result is dropped");
        return;
    }
    for (auto it = endedPins.rbegin(); it != endedPins.rend(); ++it) {
        if (!*it) continue;
        switch ((*it)->whoHitMe) {
        case 1: reports->EnemyWin(0); return;
        case 2: reports->EnemyWin(1); return;
        case kPlayerHitter: reports->PlayerWin(); return;
        default: break;  // fell without a man's touch: the pin found before it decides
        }
    }
    reports->PlayerWin();
}

} // namespace gf
