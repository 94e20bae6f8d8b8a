#include "flight/man_reports.h"

#include "platform/core/log.h"

#if __has_include("game/game_manager.h")
#include "game/game_manager.h"
#define GF_HAVE_GAME_MANAGER 1
#endif
#if __has_include("driving/simple_camera_controller.h")
#include "driving/simple_camera_controller.h"
#define GF_HAVE_CAMERA_RIG 1
#endif

namespace gf::man_reports {

void PlayerWin() {
#ifdef GF_HAVE_GAME_MANAGER
    if (auto& gm = GameManager::Instance) gm->PlayerWin();
#else
    Log::Info("man: player win (no game manager)");
#endif
}

void Lose() {
#ifdef GF_HAVE_GAME_MANAGER
    if (auto& gm = GameManager::Instance) gm->Lose();
#else
    Log::Info("man: lose (no game manager)");
#endif
}

void CameraOnEnd(Transform& target) {
#ifdef GF_HAVE_CAMERA_RIG
    if (auto& rig = SimpleCameraController::Instance) rig->CameraOnEnd(&target);
#else
    (void)target;
    Log::Info("man: end view (no camera rig)");
#endif
}

}  // namespace gf::man_reports
