#pragma once
// A water surface: a man who touches it skips off it or ends his flight.
#include "platform/core/component.h"

#include <vector>

namespace gf {

class IMan;

class Water : public Component {
public:
    IMan* iMan = nullptr;  // the man whose collider last entered

    void OnTriggerEnter(Collider& other) override;

private:
    // For the event trace: each man's last touch, so that a splash of eleven limbs is one line.
    struct Touch { int who; double time; };
    std::vector<Touch> touches_;
};

} // namespace gf
