#pragma once
// Turns the level data into object templates for the zone manager, and builds the track.
#include "content/level_data.h"
#include "flight/man_motion.h"
#include "game/level_prefab.h"

#include <array>
#include <memory>
#include <vector>

namespace gf {

class GameObject;

struct LevelTemplates {
    std::array<LevelPrefab, kGameModeCount> levelPrefabs;
    std::vector<Template> bonusPrefabs;
};

// One template per level; the content is shared by the templates and lives as long as they do.
LevelTemplates MakeLevelTemplates(std::shared_ptr<const LevelContent> content);

// Builds one level's tree under root (what instantiating its template does).
void BuildLevel(GameObject& root, const LevelContent& content, const LevelDesc& level);

// The road and verges under World, and the field beyond the barrier as the centre planes.
// Returns the centre planes' object.
GameObject& BuildTrack(GameObject& world, const TrackDesc& track);

} // namespace gf
