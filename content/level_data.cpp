/*
 * Turns the JSON level files into plain descriptions and judges whether a level can be played.
 * LoadLevelContent reads common.json first, then one file per sport, and at last bonus.json, whose
 * list takes the place of the earlier bonus list. The readers nest as the data does, level to goal
 * to mark, and an entry starts as a default-built struct whose own values go in as fallbacks.
 * CheckLevel is a separate pass over a finished level, because it looks kit names up in the loaded
 * content.
 */
#include "content/level_data.h"

#include "content/content_reader.h"
#include "platform/core/log.h"
#include "platform/storage/asset_folder.h"

#include <algorithm>

namespace gf {

namespace {

using content::Entry;
using content::Positive;
using content::AtLeast;
using content::Between;

// Indexed by GameMode's numeric value, so the order here must follow the enum. The array has
// kGameModeCount slots: a sport added without a name would leave a null pointer that
// LoadLevelContent then adds to a path.
const char* const kSportFiles[kGameModeCount] = {"soccer.json", "basketball.json", "bowling.json",
                                                  "swimming_pool.json", "golf.json"};

// ShapeOf in level_templates.cpp keeps a table of the same names, and the fault text in ReadPart
// spells them out again; a new shape belongs in all three.
constexpr const char* kShapes[] = {"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Wedge", "Torus"};

PartDesc ReadPart(const Entry& j) {
    PartDesc p;
    p.name = j.Text("name", p.name);
    p.shape = j.Text("shape", p.shape);
    if (std::find_if(std::begin(kShapes), std::end(kShapes), [&](const char* s) { return p.shape == s; }) == std::end(kShapes)) {
        j.Fault("shape", "is none of Box, Sphere, Capsule, Cylinder, Cone, Plane, Wedge, Torus", "drawn as a box");
        p.shape = "Box";
    }
    p.center = j.Vec3("center", p.center);
    p.size = j.Vec3("size", p.size, AtLeast(0.0));
    p.euler = j.Vec3("euler", p.euler);
    p.color = j.ColorAt("color", p.color);
    p.collider = j.Bool("collider", p.collider);
    p.layer = j.Int("layer", p.layer, Between(0, 31));
    p.bounciness = j.Number("bounciness", p.bounciness, Between(0.0, 1.0));
    p.unlit = j.Bool("unlit", p.unlit);
    return p;
}

std::vector<PartDesc> ReadParts(const Entry& j, const char* key) {
    std::vector<PartDesc> out;
    for (const Entry& p : j.List(key)) out.push_back(ReadPart(p));
    return out;
}

std::vector<VolumeDesc> ReadVolumes(const Entry& j, const char* key) {
    std::vector<VolumeDesc> out;
    for (const Entry& e : j.List(key)) {
        VolumeDesc v;
        v.center = e.Vec3("center", v.center);
        v.size = e.Vec3("size", v.size, AtLeast(0.0));
        v.color = e.ColorAt("color", v.color);
        v.orbitRadius = e.Number("orbitRadius", v.orbitRadius, AtLeast(0.0));
        v.focus = e.Vec3("focus", v.focus);
        out.push_back(v);
    }
    return out;
}

MarkDesc ReadMark(const Entry& j) {
    MarkDesc m;
    m.position = j.Vec3("position", m.position);
    m.size = j.Vec3("size", m.size, Positive());
    // AddMark divides the mark's size by this grid, so zero must not get through. Each cell
    // becomes an object with its own body: 64 by 64 is 4096 pieces for one mark.
    m.grid = j.IntPair("grid", m.grid, Between(1, 64));
    m.color = j.ColorAt("color", m.color);
    return m;
}

GoalDesc ReadGoal(const Entry& j) {
    GoalDesc g;
    g.kit = j.Text("kit", g.kit);
    g.position = j.Vec3("position", g.position);
    g.isMoving = j.Bool("isMoving", g.isMoving);
    g.arriveTime = j.Number("arriveTime", g.arriveTime, Positive());
    g.startPoint = j.Vec3("startPoint", g.startPoint);
    g.endPoint = j.Vec3("endPoint", g.endPoint);
    g.allMarks = j.Bool("allMarks", g.allMarks);
    for (const Entry& m : j.List("marks")) g.marks.push_back(ReadMark(m));
    return g;
}

GoalkeeperDesc ReadGoalkeeper(const Entry& j) {
    GoalkeeperDesc k;
    k.position = j.Vec3("position", k.position);
    k.arriveTime = j.Number("arriveTime", k.arriveTime, Positive());
    k.speedHands = j.Number("speedHands", k.speedHands, AtLeast(0.0));
    k.startPoint = j.Vec3("startPoint", k.startPoint);
    k.endPoint = j.Vec3("endPoint", k.endPoint);
    k.kit = j.Text("kit", k.kit);
    return k;
}

// A level without its target cannot be aimed at: it is left out (broken) and another stands in.
LevelDesc ReadLevel(const Entry& j, GameMode sport, const std::string& file) {
    LevelDesc l;
    l.sport = sport;
    l.file = file;
    l.name = j.Text("name", std::string("level"));
    // Name, sport and file are filled in before this early return, so a broken level still has a
    // name for its empty template.
    if (!j.exists() || !j.Require({"target"})) {
        l.broken = true;
        return l;
    }
    l.barrierZ = j.Number("barrierZ", l.barrierZ);
    const Entry t = j.Child("target");
    l.target.position = t.Vec3("position", l.target.position);
    l.target.maxRandom = t.Vec3("maxRandom", l.target.maxRandom, AtLeast(0.0));
    l.target.angle = t.Number("angle", l.target.angle, Between(1.0, 89.0));
    for (const Entry& g : j.List("goals")) l.goals.push_back(ReadGoal(g));
    for (const Entry& k : j.List("goalkeepers")) l.goalkeepers.push_back(ReadGoalkeeper(k));
    l.walls = ReadVolumes(j, "walls");
    l.water = ReadVolumes(j, "water");
    l.camEnd = ReadVolumes(j, "camEnd");
    for (const Entry& p : j.List("props")) {
        PropDesc d;
        // PropDesc's kit is empty by default and AddKit draws nothing for an empty name, so a prop
        // without a kit becomes a cone instead.
        d.kit = p.Text("kit", std::string("cone"));
        d.position = p.Vec3("position", d.position);
        d.size = p.Vec3("size", d.size, Positive());
        d.mass = p.Number("mass", d.mass, Positive());
        l.props.push_back(d);
    }
    l.decor = ReadParts(j, "decor");
    l.hideCenterPlanes = j.Bool("hideCenterPlanes", false);
    return l;
}

// One description per slot, broken ones included, so a level's index in the result is its index in
// the file's list.
std::vector<LevelDesc> ReadLevels(const Entry& doc, const char* key, GameMode sport, const std::string& file) {
    std::vector<LevelDesc> out;
    for (const Entry& l : doc.Slots(key)) out.push_back(ReadLevel(l, sport, file));
    return out;
}

void ReadCommon(const Entry& doc, LevelContent& c, const std::string& file) {
    const Entry track = doc.Child("track");
    c.track.ground = ReadParts(track, "ground");
    c.track.centerPlanes = ReadParts(track, "centerPlanes");
    const Entry b = doc.Child("barrier");
    if (b.Has("lanes")) {
        // Taken as a whole or not at all: with two or four numbers the three defaults stay, and
        // copying more than three would write past the fixed array.
        const std::vector<float> lanes = b.Numbers("lanes");
        if (lanes.size() == 3)
            std::copy(lanes.begin(), lanes.end(), c.barrier.lanes.begin());
        else
            b.Fault("lanes", "is not three lane positions", "using -4, 0, 4");
    }
    c.barrier.stopSize = b.Vec3("stopSize", c.barrier.stopSize, Positive());
    c.barrier.stopperLength = b.Number("stopperLength", c.barrier.stopperLength, Positive());
    c.barrier.stopperWidth = b.Number("stopperWidth", c.barrier.stopperWidth, Positive());
    c.barrier.brake = b.Number("brake", c.barrier.brake, Positive());
    c.barrier.kit = b.Text("kit", c.barrier.kit);
    // Indexing creates the entry even when the part list is empty, so such a kit counts as known
    // in CheckLevel and AddKit and simply draws nothing.
    for (const auto& [name, kit] : doc.Members("kits")) c.kits[name].parts = ReadParts(kit, "parts");
    if (doc.Has("stands")) {
        const Entry st = doc.Child("stands");
        StandsDesc& d = c.stands;
        d.present = true;
        d.sideX = st.Number("sideX", d.sideX, Positive());
        d.fromTarget = st.Number("fromTarget", d.fromTarget);
        d.toTarget = st.Number("toTarget", d.toTarget);
        // AddStand uses the difference as the stands' length, so it has to be above zero; the
        // defaults give 6 - (-26) = 32. The fields below are read even when the stands are
        // dropped.
        if (d.toTarget <= d.fromTarget) {
            st.Fault("toTarget", "is not past fromTarget", "no stands");
            d.present = false;
        }
        d.rows = st.Int("rows", d.rows, Between(1, 12));
        d.rowDepth = st.Number("rowDepth", d.rowDepth, Positive());
        d.rowRise = st.Number("rowRise", d.rowRise, Positive());
        // Needs rows to be read first: fans sit on the steps, so with rows 1 and fanRows 2 one row
        // of fans remains.
        d.fanRows = std::min(st.Int("fanRows", d.fanRows, Between(0, 12)), d.rows);
        d.fanSpacing = st.Number("fanSpacing", d.fanSpacing, AtLeast(0.5));
        d.seat = st.ColorAt("seatColor", d.seat);
        d.step = st.ColorAt("stepColor", d.step);
        d.shirts = st.Child("shirts").Colors("colors");
        d.skins = st.Child("skins").Colors("colors");
    }
    c.bonus = ReadLevels(doc, "bonus", GameMode::Soccer, file);
}

} // namespace

std::string LevelAssetDir() { return AssetFolder::File("levels"); }

LevelContent LoadLevelContent(const std::string& dir) {
    LevelContent content;
    {
        content::Source common(dir + "/common.json");
        ReadCommon(common.Root(), content, common.path());
    }
    for (int mode = 0; mode < kGameModeCount; ++mode) {
        content::Source file(dir + "/" + kSportFiles[mode]);
        auto& levels = content.sports[static_cast<size_t>(mode)];
        levels = ReadLevels(file.Root(), "levels", static_cast<GameMode>(mode), file.path());
        // Counts slots, broken ones too: eleven entries of which two are broken raise nothing
        // here.
        if (file.ok() && levels.size() < 11)
            file.Problem("holds " + std::to_string(levels.size()) + " levels of the 11 a sport has; the first playable one stands in for the rest");
    }
    // The bonus levels with their spin wheels replace the plain ones of common.json.
    content::Source bonus(dir + "/bonus.json");
    // Replaces the list as a whole, with no merging; without a usable bonus.json the list from
    // common.json stays.
    if (bonus.ok()) content.bonus = ReadLevels(bonus.Root(), "bonus", GameMode::Soccer, bonus.path());
    return content;
}

// Collects the problems instead of stopping at the first, and changes nothing: LevelTemplate
// reports the lines and still makes a template that builds the level.
std::vector<std::string> CheckLevel(const LevelContent& content, const LevelDesc& level) {
    std::vector<std::string> problems;
    auto problem = [&](const std::string& what) { problems.push_back(level.name + ": " + what); };
    // Bowling is decided by its pins, which the bowling content adds.
    if (level.goals.empty() && level.sport != GameMode::Bowling) problem("no goal, so nobody can win");
    for (const GoalDesc& g : level.goals) {
        if (g.marks.empty()) problem("a goal without marks");
        // An empty kit is accepted for a goal, which then shows just its marks; a keeper or a prop
        // has to name a known kit.
        if (!g.kit.empty() && !content.kits.count(g.kit)) problem("unknown kit '" + g.kit + "'");
        if (g.isMoving && g.arriveTime <= 0.0f) problem("a moving goal needs a positive arriveTime");
    }
    for (const GoalkeeperDesc& k : level.goalkeepers)
        if (!content.kits.count(k.kit)) problem("unknown goalkeeper kit '" + k.kit + "'");
    for (const PropDesc& p : level.props)
        if (!content.kits.count(p.kit)) problem("unknown prop kit '" + p.kit + "'");
    // The 3 is a required gap: with the barrier at 110, a target at z 113 is refused and one at
    // 113.5 passes.
    if (level.target.position.z <= level.barrierZ + 3.0f) problem("the target is not beyond the barrier");
    if (level.target.angle <= 0.0f || level.target.angle >= 90.0f) problem("the launch angle is not between 0 and 90");
    for (int i = 0; i < 3; ++i)
        if (level.target.maxRandom[i] < 0.0f) problem("a negative spread");
    return problems;
}

} // namespace gf
