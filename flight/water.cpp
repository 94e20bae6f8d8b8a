#include "flight/water.h"

#include "flight/iman.h"
#include "platform/physics/collider.h"

namespace gf {

// Every limb that splashes in asks again, each on the man's velocity at that moment.
void Water::OnTriggerEnter(Collider& other) {
    IMan* man = FindMan(other);
    if (!man) return;
    iMan = man;
    man->ManSkipping();
}

} // namespace gf
