#include "opponents/follow_name.h"

#include "opponents/player_record.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"

namespace gf {

void FollowName::Awake() { FindParts(); }

void FollowName::FindParts() {
    if (!_name) _name = GetComponent<Text>();
    if (!flag)
        if (Transform* child = transform().firstChild()) flag = child->gameObject().GetComponent<SpriteRenderer>();
}

glm::vec3 FollowName::Anchor(const Transform& t) const { return t.position() + offsetDefault + offset; }

void FollowName::Update() {
    if (!follow) return;
    if (Transform* t = target.get()) transform().SetPosition(Anchor(*t));
}

void FollowName::SetTarget(Transform& newTarget, bool newFollow, float offsetY) {
    target = &newTarget;
    follow = newFollow;
    offset.y = offsetY;
    if (!follow) transform().SetPosition(Anchor(newTarget));
}

void FollowName::Show(bool value) { gameObject().SetActive(value); }

void FollowName::SetPlayerName() {
    FindParts();
    if (!_name) {
        Log::Warn("name label \"" + gameObject().name + "\" has no text for the player's nickname; it shows none");
    } else if (!PlayerRecord::Instance) {
        Log::Warn("name label \"" + gameObject().name + "\": no game manager to take the player's nickname from; its text stays as it was");
    } else {
        _name->SetText(PlayerRecord::Instance->PlayerName());
    }
    // The player has no country of his own: without a flag picture the label shows the name alone
    // instead of a blank card.
    if (flag) flag->SetEnabled(static_cast<bool>(flag->sprite));
    Show(true);
}

void FollowName::NewNameAndFlag(const std::string& name, Sprite newFlag) {
    // An opponent's label may still be hidden and not set up when it gets its nickname.
    FindParts();
    if (_name) _name->SetText(name);
    if (flag) {
        flag->sprite = newFlag;
        flag->SetEnabled(true);
    }
    if (!_name || !flag)
        Log::Warn("name label \"" + gameObject().name + "\" lacks its " + (_name ? "flag" : "text") +
                  "; nickname \"" + name + "\" shown only in part");
}

} // namespace gf
