#pragma once
// The screen overlay of the game: menu, end panels, counters, tutorial panels, loading panel, the
// sport map with its progress bars and the practice range's overlay, built from assets/screens.json
// and bound to the screens component and the managers beside it.
#include <string>

namespace gf {

class GameObject;
class UI;

std::string ScreensAssetPath();

// Builds the overlay at the scene root and fills the screens' fields and button handlers.
// Returns the loading panel, or nullptr (with a log line) when the asset cannot be used.
GameObject* BuildScreens(UI& ui, const std::string& path);

} // namespace gf
