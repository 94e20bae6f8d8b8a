/*
 * Moves the object to kBumpedLayer on a car's touch; further touches set the same layer again.
 */
#include "flight/change_layer.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace gf {

void ChangeLayer::OnCollisionEnter(const Collision& collision) {
    if (collision.collider && collision.collider->tag() == carTag_) gameObject().SetLayer(kBumpedLayer);
}

} // namespace gf
