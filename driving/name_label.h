#pragma once
// The player's floating name label, as the player controller moves it. The label component of the
// opponents' side, above the driving code, fills it in.
namespace gf {

class Transform;

class NameLabel {
public:
    virtual ~NameLabel() = default;
    virtual void SetTarget(Transform& newTarget, bool newFollow, float offsetY) = 0;
    virtual void Show(bool value) = 0;
    // The player's own nickname.
    virtual void SetPlayerName() = 0;
};

} // namespace gf
