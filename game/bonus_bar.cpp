#include "game/bonus_bar.h"

#include "platform/ui/image.h"

namespace gf {

// Slots with an index below the count are lit, so 3 lights slots 0 to 2; unchanged images are left
// alone.
void BonusBar::UpdateBar(int curBonusCounter) {
    for (size_t a = 0; a < slotImages.size(); ++a) {
        Image* slot = slotImages[a].get();
        const bool lit = static_cast<int>(a) < curBonusCounter;
        if (slot && slot->enabled() != lit) slot->SetEnabled(lit);
    }
}

} // namespace gf
