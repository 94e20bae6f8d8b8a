#pragma once
// A floating label with a nickname and a country flag that hangs above a car or a flying man.
// It only holds what a world-space label draws and moves itself; drawing belongs to the renderer.
#include "opponents/flag_design.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <glm/vec3.hpp>
#include <string>

namespace gf {

class GameObject;

class FollowName : public Component {
public:
    const std::string& Name() const { return _name; }
    const FlagSprite& Flag() const { return flag; }
    // The followed object's transform, or nullptr once it is gone.
    Transform* Target() const;
    bool Following() const { return follow; }
    float OffsetY() const { return offset.y; }

    void Update() override;

    void SetTarget(Transform& newTarget, bool newFollow, float offsetY);
    void Show(bool value);
    // Shows the player's own nickname; the flag stays as the scene set it.
    void SetPlayerName(const std::string& playerName);
    void NewNameAndFlag(const std::string& name, FlagSprite newFlag);

    // Flag of the label before any nickname is set (the player's, from the scene).
    FlagSprite flag;

private:
    glm::vec3 Anchor(const Transform& t) const;

    std::string _name;
    Ref<GameObject> target;  // followed through its object, so a destroyed car or man reads empty
    glm::vec3 offset{0.0f};
    glm::vec3 offsetDefault{0.0f, 2.5f, 0.0f};
    bool follow = false;
};

} // namespace gf
