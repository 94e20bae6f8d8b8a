#pragma once
// Builds the game's scene: the objects that exist before any level is placed.
namespace gf {
class Engine;
void BuildGameScene(Engine& engine);
} // namespace gf
