/*
 * Shows the cars one page at a time and sells random cars and chests. Each page change runs
 * LoadButtons, which fills the slots from the account's unlock flags, collects the locked slots,
 * places the selection marker and ends in CheckPage, which sets the arrows, title, page indicator
 * and random-car button. The click handlers rely on that state: a slot's car number and the list
 * of locked slots are valid for the page loaded last. Purchases go through the account, which
 * holds the balance and the unlocked cars.
 */
#include "rewards/shop.h"

#include "driving/player_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "rewards/achievements.h"
#include "rewards/chest.h"
#include "rewards/player_account.h"

namespace gf {

namespace {

void ShowPart(GameObject* obj, bool shown) {
    if (obj && obj->activeSelf() != shown) obj->SetActive(shown);
}

void SetInteractable(const std::vector<Ref<Button>>& buttons, size_t which, bool value) {
    if (which < buttons.size() && buttons[which]) buttons[which]->interactable = value;
}

} // namespace

// ---- a slot

void ShopSlot::SetSlot(bool unlock, int car, Color color, Sprite icon, Sprite carSprite) {
    // An earlier page may have hidden this slot because it had no car for it.
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
    isUnlock = unlock;
    carNumber = car;
    if (buttonImage) {
        buttonImage->sprite = icon;
        buttonImage->color = color;
    }
    if (slotImage) {
        slotImage->sprite = carSprite;
        slotImage->SetEnabled(unlock);
    }
}

void ShopSlot::Hide() { gameObject().SetActive(false); }

glm::vec2 ShopSlot::ReturnAnchoredPosition() const {
    const Image* background = buttonImage.get();
    const auto* rect = background ? background->GetComponent<RectTransform>() : GetComponent<RectTransform>();
    return rect ? rect->anchoredPosition : glm::vec2(0.0f);
}

// ---- opening and pages

void Shop::OnEnable() { Open(); }

void Shop::Open() {
    page = 0;
    const PlayerAccount* account = PlayerAccount::Instance.get();
    lastSelected = account ? account->ChosenCar() : 0;
    // The first indicator is taken to be the lit one, and CheckPage dims only that one before
    // lighting the current page. Whoever leaves another page therefore has to dim its indicator
    // before the shop opens again.
    previousPage = pageImages.empty() ? Ref<Image>() : pageImages[0];
    LoadButtons();
}

Color Shop::PageColor() const {
    return page >= 0 && page < static_cast<int>(rarityColor.size()) ? rarityColor[static_cast<size_t>(page)] : Colors::White;
}

Sprite Shop::CarSprite(int carNumber) const { return carSprites ? carSprites(carNumber) : Sprite(); }

void Shop::LoadButtons() {
    const PlayerAccount* account = PlayerAccount::Instance.get();
    const std::vector<bool> unlocked = account ? account->UnlockedCars() : std::vector<bool>{};
    const Color tint = PageColor();
    pageOffset = page * PageSize();
    lockSlotNumbers.clear();
    bool chosenHere = false;
    for (int s = 0; s < PageSize(); ++s) {
        ShopSlot* slot = shopSlots[static_cast<size_t>(s)].get();
        if (!slot) continue;
        const int car = pageOffset + s;
        // Without an account the flags are empty, so every slot is hidden and no random car is
        // offered.
        if (car < static_cast<int>(unlocked.size())) {
            if (unlocked[static_cast<size_t>(car)]) {
                slot->SetSlot(true, car, tint, shopIcon, CarSprite(car));
            } else {
                // A locked car shows no picture, so none is made for it.
                slot->SetSlot(false, car, Colors::White, shopIconLock, Sprite());
                lockSlotNumbers.push_back(s);
            }
        } else {
            slot->Hide();
        }
        // With nine slots, chosen car 12 is marked on page 1 at slot 3; on the other pages the
        // marker is hidden.
        if (car == lastSelected) {
            UpdateSelectPosition(s);
            chosenHere = true;
        }
    }
    if (selectRect) ShowPart(&selectRect->gameObject(), chosenHere);
    CheckPage();
}

// The cases set only what can differ on arrival, since pages change by one step or restart at 0.
// Page 1 leaves the right arrow alone because pages 0 and 2 both enable it, and page 2 leaves the
// left one alone because page 1 enabled it. A jump to an arbitrary page would need every case to
// set both arrows and the achievements panel.
void Shop::CheckPage() {
    switch (page) {
    case 0:
        SetInteractable(arrowButtons, 0, false);
        SetInteractable(arrowButtons, 1, true);
        if (achievements) achievements->Hide();
        break;
    case 1:
        SetInteractable(arrowButtons, 0, true);
        break;
    case 2:
        SetInteractable(arrowButtons, 1, true);
        if (achievements) achievements->Hide();
        break;
    default:
        SetInteractable(arrowButtons, 1, false);
        if (achievements) achievements->Show();
        break;
    }
    // Dimming comes before lighting: when the same page is loaded again, both calls hit one image
    // and it must end up white.
    TintPreviousPage(pageDeactive);
    if (page < static_cast<int>(pageImages.size())) previousPage = pageImages[static_cast<size_t>(page)];
    TintPreviousPage(Colors::White);
    if (titleTMP && page < static_cast<int>(titleNames.size())) titleTMP->SetText(titleNames[static_cast<size_t>(page)]);
    if (titleImage) titleImage->color = PageColor();
    CheckRandomButton();
}

void Shop::CheckRandomButton() {
    // There are three prices for four pages, so the last page never offers a random car; the other
    // pages stop once no locked slot is left.
    const bool offered = page < static_cast<int>(randomCost.size()) && !lockSlotNumbers.empty();
    if (randomButton) ShowPart(randomButton.get(), offered);
    if (offered && randomCostTMP) randomCostTMP->SetText(std::to_string(randomCost[static_cast<size_t>(page)]));
}

void Shop::TintPreviousPage(Color color) {
    if (previousPage) previousPage->color = color;
}

void Shop::UpdateSelectPosition(int slot) {
    if (slot < 0 || slot >= PageSize() || !shopSlots[static_cast<size_t>(slot)]) return;
    const ShopSlot& chosen = *shopSlots[static_cast<size_t>(slot)];
    if (selectRect) selectRect->anchoredPosition = chosen.ReturnAnchoredPosition();
    // The number is read from the slot, so SetSlot must already have run for this page, as it has
    // in LoadButtons.
    lastSelected = chosen.carNumber;
}

// A page is a tier, so whole division gives it: with nine slots, cars 0 to 8 give 0 and car 20
// gives 2. The check avoids dividing by zero when there are no slots.
int Shop::ReturnRarityColor(int numberCar) const { return PageSize() > 0 ? numberCar / PageSize() : 0; }

// ---- buttons

void Shop::OnClickSlot(int slotNumber) {
    if (slotNumber < 0 || slotNumber >= PageSize() || !shopSlots[static_cast<size_t>(slotNumber)]) return;
    const ShopSlot& slot = *shopSlots[static_cast<size_t>(slotNumber)];
    // A tap on a locked car moves no marker and stores no choice.
    if (!slot.isUnlock) return;
    UpdateSelectPosition(slotNumber);
    if (selectRect) ShowPart(&selectRect->gameObject(), true);
    PlayerAccount* account = PlayerAccount::Instance.get();
    if (!account) return;
    if (PlayerController* player = account->Player()) player->LoadCar(slot.carNumber);
    account->SaveData(slot.carNumber);
}

void Shop::OnClickRight() {
    if (page >= MAXPAGE - 1) return;
    ++page;
    LoadButtons();
}

void Shop::OnClickLeft() {
    if (page <= 0) return;
    --page;
    LoadButtons();
}

void Shop::OnClickClose() {
    gameObject().SetActive(false);
    TintPreviousPage(pageDeactive);
}

void Shop::OnClickUnlockRandom() {
    if (page >= static_cast<int>(randomCost.size()) || lockSlotNumbers.empty()) return;
    const int price = randomCost[static_cast<size_t>(page)];
    PlayerAccount* account = PlayerAccount::Instance.get();
    if (!account || account->Coins() < price) return;
    // The draw picks a position in the list, not a slot: with slots 2, 5 and 7 locked, k = 1
    // unlocks the car in slot 5.
    const int k = engine().random().Range(0, static_cast<int>(lockSlotNumbers.size()));
    ShopSlot* slot = shopSlots[static_cast<size_t>(lockSlotNumbers[static_cast<size_t>(k)])].get();
    if (!slot) return;
    const int car = slot->carNumber;
    slot->SetSlot(true, car, PageColor(), shopIcon, CarSprite(car));
    // The car is saved before the coins: a crash in between leaves the player both, never neither.
    account->SaveOpenCar(car);
    account->MinusCoin(price);
    // The page is not reloaded after a sale, so the list is corrected by hand; otherwise the same
    // car could be drawn and paid for again.
    lockSlotNumbers.erase(lockSlotNumbers.begin() + k);
    CheckRandomButton();
}

void Shop::OnClickChest() {
    PlayerAccount* account = PlayerAccount::Instance.get();
    // The balance is checked before Grant records the debt, as the result of MinusCoin is not
    // looked at below; exactly 500 coins are enough.
    if (!account || account->Coins() < chestCost) return;
    if (!chest) {
        Log::Error("shop: there is no chest panel to open a bought chest on; no coins are taken");
        return;
    }
    // Owed before it is paid for: a crash in between leaves the chest and the coins.
    chest->Grant();
    account->MinusCoin(chestCost);
    chest->Show(true);
    // Open goes back to the first page and forgets which indicator was lit, so that one is dimmed
    // first.
    TintPreviousPage(pageDeactive);
    Open();
}

} // namespace gf
