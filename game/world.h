#pragma once
// The scene singleton that owns the track's centre planes.
#include "driving/game_mode.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace gf {

class GameObject;

class World : public Component {
public:
    static inline World* Instance = nullptr;

    Ref<GameObject> centerPlanes;

    // Hides the centre planes for a normal swimming-pool level, shows them otherwise.
    virtual void CheckSwimmingPool(GameMode mode, bool bonusLvl);

    void Awake() override;
    void OnDestroy() override;
};

} // namespace gf
