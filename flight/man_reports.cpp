/*
 * Passes a thrown man's win, loss or end-view request to whichever receiver is registered in the
 * static Instance at that moment. Nothing is queued: a report made before its receiver exists is
 * logged and never delivered later.
 */
#include "flight/man_reports.h"

#include "flight/flight_camera.h"
#include "flight/match_reports.h"
#include "platform/core/log.h"

namespace gf::man_reports {

void PlayerWin() {
    if (MatchReports* reports = MatchReports::Instance.get())
        reports->PlayerWin();
    else
        Log::Warn("man: a win with no game manager in the scene; the win is dropped");
}

void Lose() {
    if (MatchReports* reports = MatchReports::Instance.get())
        reports->Lose();
    else
        Log::Warn("man: a loss with no game manager in the scene; the loss is dropped");
}

void CameraOnEnd(Transform& target) {
    if (FlightCamera* rig = FlightCamera::Instance.get())
        rig->CameraOnEnd(&target);
    else
        Log::Warn("man: no camera rig for the end view; the camera stays where it is");
}

}  // namespace gf::man_reports
