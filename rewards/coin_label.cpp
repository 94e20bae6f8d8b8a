/*
 * Rewrites a label with the account's coin balance only when the number differs; without an
 * account the old text stays.
 */
#include "rewards/coin_label.h"

#include "platform/ui/text.h"
#include "rewards/player_account.h"

#include <string>

namespace gf {

void CoinLabel::Refresh() {
    const PlayerAccount* account = PlayerAccount::Instance.get();
    if (!text || !account) return;
    std::string shown = std::to_string(account->Coins());
    if (text->text != shown) text->SetText(std::move(shown));
}

} // namespace gf
