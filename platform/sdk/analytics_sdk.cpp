/*
 * Logs one line the first time Initialize runs; later calls do nothing.
 */
#include "platform/sdk/analytics_sdk.h"

#include "platform/core/log.h"

namespace gf {

void AnalyticsSdk::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    Log::Info("analytics: started (events stay on this device)");
}

} // namespace gf
