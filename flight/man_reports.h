#pragma once
// Where a thrown man's outcome leaves the flight code: the game manager and the camera rig.
namespace gf {

class Transform;

namespace man_reports {
void PlayerWin();
void Lose();
void CameraOnEnd(Transform& target);
}  // namespace man_reports

} // namespace gf
