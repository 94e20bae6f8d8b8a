#pragma once
// The match flow's part of the scene: World with the track, and on the managers' object the zone
// manager with its level lists and the screens with their overlay.
namespace gf {

class GameObject;

void BuildWorld(GameObject& world);
void AddLevelFlow(GameObject& managers);

} // namespace gf
