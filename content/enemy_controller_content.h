#pragma once
// The enemy controller's object: the opponents' car and man templates, the nickname and flag
// assets, and the two name labels; hooked to the zone manager (new opponents after each level is
// placed) and to the screens (the winner's nickname and flag).
namespace gf {

class Engine;
class EnemyController;
class GameObject;

// `managers` is the object of the game manager, the zone manager and the screens (may lack them).
EnemyController& BuildEnemyController(Engine& engine, GameObject& managers);

} // namespace gf
