#pragma once
// A floating label with a nickname and a country flag that hangs above a car or a flying man.
// The label object carries the nickname as a world text (turned to the camera by the renderer);
// its first child carries the flag's sprite renderer.
#include "driving/name_label.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/sprite.h"

#include <glm/vec3.hpp>
#include <string>

namespace gf {

class SpriteRenderer;
class Text;

class FollowName : public Component, public NameLabel {
public:
    // The nickname text and the flag picture; nullptr when the label object lacks them.
    Text* Name() const { return _name.get(); }
    SpriteRenderer* Flag() const { return flag.get(); }
    // The followed transform, or nullptr once it is gone.
    Transform* Target() const { return target.get(); }
    bool Following() const { return follow; }
    float OffsetY() const { return offset.y; }

    void Awake() override;
    void Update() override;

    void SetTarget(Transform& newTarget, bool newFollow, float offsetY) override;
    void Show(bool value) override;
    // The player's own nickname from the save record; the flag stays as the scene set it, hidden if it has no picture.
    void SetPlayerName() override;
    void NewNameAndFlag(const std::string& name, Sprite newFlag);

private:
    // Takes the text of the label's own object and the sprite renderer of its first child, once.
    void FindParts();
    glm::vec3 Anchor(const Transform& t) const;

    Ref<Text> _name;
    Ref<SpriteRenderer> flag;
    Ref<Transform> target;
    glm::vec3 offset{0.0f};
    glm::vec3 offsetDefault{0.0f, 2.5f, 0.0f};
    bool follow = false;
};

} // namespace gf
