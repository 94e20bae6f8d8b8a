#pragma once
// The analytics layer: nothing leaves the device; it only notes in the log that it started.
#include "platform/core/engine.h"

namespace gf {

class AnalyticsSdk : public EngineSystem {
public:
    explicit AnalyticsSdk(Engine&) {}
    void Initialize();
    bool initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

} // namespace gf
