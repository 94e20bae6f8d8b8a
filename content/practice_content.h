#pragma once
// The practice range on the managers' object, and its launch arc in the world (assets/practice.json).
#include <string>

namespace gf {

class GameObject;
class PracticeRange;

std::string PracticeAssetPath();

// Adds the range to the managers' object; the screens bind its overlay afterwards.
void AddPracticeRange(GameObject& managers);
// Its aim camera and its arc in the world. Built once the managers are up: the dots' effect draws a
// clock seed, which must not move the game manager's own.
void BuildPracticeArc(PracticeRange& range, const std::string& path);

} // namespace gf
