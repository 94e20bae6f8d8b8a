#include "rewards/end_money.h"

#include "flight/wallet.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"

#include <algorithm>

namespace gf {

void EndMoney::Calculate(bool isWin) {
    gameObject().SetActive(true);
    const int reward = isWin ? engine().random().Range(kWinMin, kWinMax) : engine().random().Range(kLoseMin, kLoseMax);
    curValue = 0;
    if (coinTMP) coinTMP->SetText(plusSymbol + "0");
    // Paid before the count starts, so closing the panel early loses nothing.
    if (Wallet* wallet = Wallet::Instance.get()) wallet->PlusCoin(reward);
    maxvalue = reward;
}

void EndMoney::Hide() { gameObject().SetActive(false); }

void EndMoney::Update() {
    if (curValue >= maxvalue) return;
    ++curValue;
    if (coinTMP) coinTMP->SetText(plusSymbol + std::to_string(curValue));
    // A tick every other coin, rising as the count goes up: a quick patter rather than a buzz.
    if (curValue % 2 == 1 || curValue == maxvalue) {
        Audio& audio = engine().System<Audio>();
        const float rise = std::min(static_cast<float>(curValue) / 60.0f, 0.5f);
        audio.PlaySound("coin", 1.0f, (1.0f + rise) * audio.Vary(0.02f));
    }
}

} // namespace gf
