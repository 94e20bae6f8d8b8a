#pragma once
// The level content as read from assets/levels/: the track, the barrier every level ends its
// lanes with, reusable kits of primitive parts, and the levels of each sport and the bonus levels.
#include "driving/game_mode.h"
#include "platform/render/color.h"

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <vector>

namespace gf {

// A primitive drawn at center with the given full size, optionally solid.
struct PartDesc {
    std::string name = "Part";
    std::string shape = "Box";  // a MeshShape name
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    glm::vec3 euler{0.0f};
    Color color{1.0f};
    bool collider = false;
    int layer = 0;
    float bounciness = 0.0f;
    bool unlit = false;  // flat colour, no light or haze (clouds)
};

struct KitDesc {
    std::vector<PartDesc> parts;
};

// A box volume: walls, water, triggers.
struct VolumeDesc {
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    Color color{1.0f};
    float orbitRadius = 0.0f;  // end-camera volumes: how far the end view circles (0: the camera's own)
    glm::vec3 focus{0.0f};     // and what it circles, from the volume's centre
};

struct MarkDesc {
    glm::vec3 position{0.0f};  // local to the goal's moving part
    glm::vec3 size{2.0f, 2.0f, 0.4f};
    glm::ivec2 grid{2, 2};     // the mark falls apart into grid.x × grid.y pieces
    Color color{1.0f};
};

struct GoalDesc {
    std::string kit;
    glm::vec3 position{0.0f};
    bool isMoving = false;
    float arriveTime = 2.0f;
    glm::vec3 startPoint{-5.0f, 0.0f, 0.0f};
    glm::vec3 endPoint{5.0f, 0.0f, 0.0f};
    bool allMarks = false;
    std::vector<MarkDesc> marks;
};

struct GoalkeeperDesc {
    glm::vec3 position{0.0f};
    float arriveTime = 3.0f;
    float speedHands = 1.0f;
    glm::vec3 startPoint{-9.0f, 0.0f, 0.0f};
    glm::vec3 endPoint{9.0f, 0.0f, 0.0f};
    std::string kit = "goalkeeper";
};

// Something on the track that a car can bump onto another physics layer.
struct PropDesc {
    std::string kit;
    glm::vec3 position{0.0f};
    glm::vec3 size{0.6f, 0.8f, 0.6f};
    float mass = 4.0f;
};

struct TargetDesc {
    glm::vec3 position{0.0f};
    glm::vec3 maxRandom{0.0f};
    float angle = 20.0f;
};

struct LevelDesc {
    std::string name;
    bool broken = false;  // could not be read: no level is built from it
    std::string file;     // where it was read, for log lines
    GameMode sport = GameMode::Soccer;
    float barrierZ = 110.0f;
    TargetDesc target;
    std::vector<GoalDesc> goals;
    std::vector<GoalkeeperDesc> goalkeepers;
    std::vector<VolumeDesc> walls;  // golf walls, on the wall layer
    std::vector<VolumeDesc> water;
    std::vector<PropDesc> props;
    std::vector<VolumeDesc> camEnd;
    std::vector<PartDesc> decor;
    bool hideCenterPlanes = false;  // informational: the pool replaces the field
};

struct BarrierDesc {
    std::array<float, 3> lanes{-4.0f, 0.0f, 4.0f};
    glm::vec3 stopSize{3.6f, 3.0f, 1.0f};    // one "STOP" trigger per lane
    float stopperLength = 40.0f;             // the braking bed beyond the barrier
    float stopperWidth = 13.0f;
    float brake = 8.0f;                      // per second: how hard the bed slows a car
    std::string kit = "barrier";             // drawn at the barrier line
};

struct TrackDesc {
    std::vector<PartDesc> ground;        // always there: road and verges
    std::vector<PartDesc> centerPlanes;  // the field beyond the barrier, hidden for the pool
};

// Stands with fans down both sides of each sports ground, along the target.
struct StandsDesc {
    bool present = false;
    float sideX = 17.0f;          // the front row's distance from the track's centre line
    float fromTarget = -26.0f;    // where they start and end along the track, from the target
    float toTarget = 6.0f;
    int rows = 3;                 // steps of seats, each one back and up
    float rowDepth = 1.4f;
    float rowRise = 0.7f;
    int fanRows = 2;              // the front rows that have fans in them
    float fanSpacing = 1.9f;
    Color seat = Rgb(0x4A5A86), step = Rgb(0xC9D2E3);
    std::vector<Color> shirts, skins;
};

struct LevelContent {
    TrackDesc track;
    StandsDesc stands;
    BarrierDesc barrier;
    std::map<std::string, KitDesc> kits;
    std::array<std::vector<LevelDesc>, kGameModeCount> sports;
    std::vector<LevelDesc> bonus;
};

std::string LevelAssetDir();

// Reads common.json and one file per sport from `dir`. Every fault is logged where it is (see
// content_reader.h); a level that cannot be read keeps its place in the list, marked broken.
LevelContent LoadLevelContent(const std::string& dir);

// The problems that make a level unplayable (no mark, no barrier lane, a target behind the barrier...),
// one line each; empty when the level is sound.
std::vector<std::string> CheckLevel(const LevelContent& content, const LevelDesc& level);

} // namespace gf
