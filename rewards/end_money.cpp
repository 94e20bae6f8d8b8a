#include "rewards/end_money.h"

#include "flight/wallet.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"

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
}

} // namespace gf
