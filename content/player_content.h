#pragma once
// Builds the player controller object: the gear-shift gauge, the 35 car templates, the man
// templates and the player's name label.
namespace gf {

class Engine;
class PlayerController;

PlayerController& BuildPlayerController(Engine& engine);

} // namespace gf
