#include "flight/iman.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace gf {

IMan* FindMan(const Collider& collider) {
    return collider.transform().root().gameObject().GetComponent<IMan>();
}

} // namespace gf
