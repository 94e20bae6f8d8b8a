#include "flight/man_reports.h"

#include "driving/simple_camera_controller.h"
#include "game/game_manager.h"
#include "platform/core/log.h"

namespace gf::man_reports {

void PlayerWin() {
    if (GameManager* gm = GameManager::Instance)
        gm->PlayerWin();
    else
        Log::Warn("man: a win with no game manager in the scene");
}

void Lose() {
    if (GameManager* gm = GameManager::Instance)
        gm->Lose();
    else
        Log::Warn("man: a loss with no game manager in the scene");
}

void CameraOnEnd(Transform& target) {
    if (auto& rig = SimpleCameraController::Instance)
        rig->CameraOnEnd(&target);
    else
        Log::Warn("man: no camera rig for the end view");
}

}  // namespace gf::man_reports
