#pragma once
// The car garage: four pages of equal size, one rarity tier each. Unlocked cars show their
// picture and can be chosen for driving, locked ones a lock. The first three pages sell a random
// locked car of their tier, and a chest is sold for 500 coins; the fourth page holds the unique
// cars that the achievements award, with the achievements panel over it.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/color.h"
#include "platform/render/sprite.h"

#include <array>
#include <glm/vec2.hpp>
#include <functional>
#include <string>
#include <vector>

namespace gf {

class Achievements;
class Button;
class Chest;
class GameObject;
class Image;
class RectTransform;
class Text;

class ShopSlot : public Component {
public:
    Ref<Image> buttonImage;  // the background; its rectangle gives the slot's position
    Ref<Image> slotImage;    // the car picture
    bool isUnlock = false;
    int carNumber = 0;

    void SetSlot(bool isUnlock, int carNumber, Color color, Sprite shopIcon, Sprite carSprite);
    void Hide();
    glm::vec2 ReturnAnchoredPosition() const;
};

class Shop : public Component {
public:
    static constexpr int MAXPAGE = 4;
    static constexpr int chestCost = 500;

    std::vector<Ref<ShopSlot>> shopSlots;  // one page; their number is the page size
    std::vector<Ref<Button>> arrowButtons;  // 0 left, 1 right
    Ref<Text> titleTMP;
    Ref<RectTransform> selectRect;
    Ref<Image> titleImage;
    // The picture of car n, made the first time it is asked for.
    std::function<Sprite(int carNumber)> carSprites;
    std::vector<Color> rarityColor;    // one per page
    std::vector<Ref<Image>> pageImages;  // one indicator per page
    Color pageDeactive = Colors::White;
    Sprite shopIcon;      // background of an unlocked car's slot
    Sprite shopIconLock;  // background of a locked car's slot
    Ref<GameObject> randomButton;
    Ref<Text> randomCostTMP;
    Ref<Achievements> achievements;
    // The chest panel a bought chest opens on.
    Ref<Chest> chest;

    Ref<Image> previousPage;  // the lit page indicator
    const std::array<std::string, 4> titleNames{"RARE", "EPIC", "LEGENDARY", "UNIQUE"};
    const std::array<int, 3> randomCost{250, 700, 1250};
    std::vector<int> lockSlotNumbers;  // slot indices of the locked cars on this page
    int page = 0;
    int pageOffset = 0;
    int lastSelected = 0;

    void OnEnable() override;

    void LoadButtons();
    void UpdateSelectPosition(int slot);
    int ReturnRarityColor(int numberCar) const;

    // Button handlers, bound in the scene.
    void OnClickSlot(int slotNumber);
    void OnClickRight();
    void OnClickLeft();
    void OnClickClose();
    void OnClickUnlockRandom();
    void OnClickChest();

private:
    void Open();
    void CheckPage();
    void CheckRandomButton();
    int PageSize() const { return static_cast<int>(shopSlots.size()); }
    Sprite CarSprite(int carNumber) const;
    Color PageColor() const;  // the tier colour of this page
    void TintPreviousPage(Color color);
};

} // namespace gf
