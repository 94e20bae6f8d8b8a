#pragma once
// The sport map, opened from the main menu: the five sports along a path, locks on the sports not
// yet open, a marker at the sport of the last normal level placed. A finished sport (or the one in
// progress) starts through the zone manager; every sport already reached can also be practised.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/color.h"

#include <array>
#include <glm/vec2.hpp>

namespace gf {

class GameObject;
class Image;
class PracticeRange;
class RectTransform;
class ScrollRect;
class ZoneManager;

class MapPanel : public Component {
public:
    static constexpr int kSports = 5;
    static constexpr int kLockable = kSports - 1;  // soccer is always open

    // Scene settings.
    Ref<ZoneManager> zoneManager;
    std::array<Color, 2> unlockColors{Colors::White, Colors::White};  // unlocked button, its lock image
    std::array<Ref<Image>, kLockable> buttonImage;  // entry i: the button of sport i + 1
    std::array<Ref<Image>, kLockable> lockImage;
    Ref<RectTransform> selectedRect;
    Ref<GameObject> bonusActiveWarning;
    std::array<glm::vec2, kSports> selectePositions{
        glm::vec2(-200.0f, 0.0f), glm::vec2(200.0f, 512.0f), glm::vec2(-200.0f, 1024.0f),
        glm::vec2(200.0f, 1536.0f), glm::vec2(-200.0f, 2048.0f)};
    // Beyond the sport buttons: a practice button per sport, shown once the sport is reached, the
    // range they open, and the scroll view brought to the marker when the map opens.
    std::array<Ref<GameObject>, kSports> practiceButtons;
    Ref<PracticeRange> practiceRange;
    Ref<ScrollRect> scroll;

    const std::array<bool, kSports>& UnlockSports() const { return unlockSports; }
    // Soccer, and every sport whose predecessor is finished, as the map was last shown.
    bool CanChoose(int sportMode) const;

    void OnEnable() override;
    void OnClickMapButton();
    void OnClickSportButton(int sportMode);
    void OnClickBackButton();
    void OnClickPracticeButton(int sportMode);
    void UpdateSelect(int sportMode);

private:
    // True when the bonus level must be played first: the warning is shown.
    bool BonusFirst();

    std::array<bool, kSports> unlockSports{};
};

} // namespace gf
