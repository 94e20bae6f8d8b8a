#pragma once
// Where a thrown man's outcome leaves the flight code: to the game manager and the camera rig,
// through the interfaces they fill in; a report with no one to take it is logged.
namespace gf {

class Transform;

namespace man_reports {
void PlayerWin();
void Lose();
void CameraOnEnd(Transform& target);
}  // namespace man_reports

} // namespace gf
