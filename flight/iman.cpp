/*
 * Turns hitter codes into trace names and colliders into men.
 */
#include "flight/iman.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace gf {

std::string TraceName(int hitterCode) {
    if (hitterCode == kPlayerHitter) return "player";
    // Code 1 gives "enemy0", undoing the n + 1 of opponents' codes.
    return "enemy" + std::to_string(hitterCode - 1);
}

IMan* FindMan(const Collider& collider) {
    return collider.transform().root().gameObject().GetComponent<IMan>();
}

} // namespace gf
