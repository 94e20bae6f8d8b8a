#pragma once
// The two computer opponents.
#include "platform/core/component.h"

namespace gf {

class EnemyController : public Component {
public:
    static inline EnemyController* Instance = nullptr;
    virtual void StartCar() = 0;  // reveals the opponents' cars and starts them
};

} // namespace gf
