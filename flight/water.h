#pragma once
// A water surface: a man who touches it skips off it or ends his flight.
#include "platform/core/component.h"

namespace gf {

class IMan;

class Water : public Component {
public:
    IMan* iMan = nullptr;  // the man whose collider last entered

    void OnTriggerEnter(Collider& other) override;
};

} // namespace gf
