#pragma once
// The row of slots that counts the wins toward the next bonus level.
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <vector>

namespace gf {

class Image;

class BonusBar : public Component {
public:
    std::vector<Ref<Image>> slotImages;  // scene setting; at least four

    virtual void UpdateBar(int curBonusCounter);  // lights that many slots
};

} // namespace gf
