/*
 * Picks one flag at random, or returns an empty sprite when there are none.
 */
#include "opponents/countries.h"

#include "platform/core/random.h"

namespace gf {

Sprite Countries::ReturnRandomSprite(Random& random) const {
    if (flags.empty()) return {};
    return flags[static_cast<size_t>(random.Range(0, static_cast<int>(flags.size())))];
}

} // namespace gf
