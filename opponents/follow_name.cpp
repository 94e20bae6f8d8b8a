#include "opponents/follow_name.h"

#include "platform/core/game_object.h"

namespace gf {

Transform* FollowName::Target() const {
    GameObject* obj = target.get();
    return obj ? &obj->transform() : nullptr;
}

glm::vec3 FollowName::Anchor(const Transform& t) const { return t.position() + offsetDefault + offset; }

void FollowName::Update() {
    if (!follow) return;
    if (Transform* t = Target()) transform().SetPosition(Anchor(*t));
}

void FollowName::SetTarget(Transform& newTarget, bool newFollow, float offsetY) {
    target = &newTarget.gameObject();
    follow = newFollow;
    offset.y = offsetY;
    if (!follow) transform().SetPosition(Anchor(newTarget));
}

void FollowName::Show(bool value) { gameObject().SetActive(value); }

void FollowName::SetPlayerName(const std::string& playerName) {
    _name = playerName;
    Show(true);
}

void FollowName::NewNameAndFlag(const std::string& name, FlagSprite newFlag) {
    _name = name;
    flag = std::move(newFlag);
}

} // namespace gf
