#include "content/level_data.h"

#include "platform/core/log.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace gf {

namespace {

using nlohmann::json;

const char* const kSportFiles[kGameModeCount] = {"soccer.json", "basketball.json", "bowling.json",
                                                  "swimming_pool.json", "golf.json"};

glm::vec3 Vec3(const json& j, const char* key, glm::vec3 fallback) {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_array() || v.size() != 3) throw std::runtime_error(std::string("'") + key + "' is not [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

Color ReadColor(const json& j, Color fallback) {
    if (!j.contains("color")) return fallback;
    const std::string hex = j.at("color").get<std::string>();
    if (hex.size() != 7 || hex[0] != '#') throw std::runtime_error("colour '" + hex + "' is not #rrggbb");
    return Rgb(static_cast<uint32_t>(std::stoul(hex.substr(1), nullptr, 16)), j.value("alpha", 1.0f));
}

PartDesc ReadPart(const json& j) {
    PartDesc p;
    p.name = j.value("name", p.name);
    p.shape = j.value("shape", p.shape);
    p.center = Vec3(j, "center", p.center);
    p.size = Vec3(j, "size", p.size);
    p.euler = Vec3(j, "euler", p.euler);
    p.color = ReadColor(j, p.color);
    p.collider = j.value("collider", p.collider);
    p.layer = j.value("layer", p.layer);
    p.bounciness = j.value("bounciness", p.bounciness);
    p.unlit = j.value("unlit", p.unlit);
    return p;
}

std::vector<PartDesc> ReadParts(const json& j, const char* key) {
    std::vector<PartDesc> out;
    if (j.contains(key))
        for (const json& p : j.at(key)) out.push_back(ReadPart(p));
    return out;
}

VolumeDesc ReadVolume(const json& j) {
    VolumeDesc v;
    v.center = Vec3(j, "center", v.center);
    v.size = Vec3(j, "size", v.size);
    v.color = ReadColor(j, v.color);
    v.orbitRadius = j.value("orbitRadius", v.orbitRadius);
    v.focus = Vec3(j, "focus", v.focus);
    return v;
}

std::vector<VolumeDesc> ReadVolumes(const json& j, const char* key) {
    std::vector<VolumeDesc> out;
    if (j.contains(key))
        for (const json& v : j.at(key)) out.push_back(ReadVolume(v));
    return out;
}

MarkDesc ReadMark(const json& j) {
    MarkDesc m;
    m.position = Vec3(j, "position", m.position);
    m.size = Vec3(j, "size", m.size);
    if (j.contains("grid")) m.grid = {j.at("grid").at(0).get<int>(), j.at("grid").at(1).get<int>()};
    if (m.grid.x < 1 || m.grid.y < 1) throw std::runtime_error("a mark's grid needs at least one piece each way");
    m.color = ReadColor(j, m.color);
    return m;
}

GoalDesc ReadGoal(const json& j) {
    GoalDesc g;
    g.kit = j.value("kit", g.kit);
    g.position = Vec3(j, "position", g.position);
    g.isMoving = j.value("isMoving", g.isMoving);
    g.arriveTime = j.value("arriveTime", g.arriveTime);
    g.startPoint = Vec3(j, "startPoint", g.startPoint);
    g.endPoint = Vec3(j, "endPoint", g.endPoint);
    g.allMarks = j.value("allMarks", g.allMarks);
    for (const json& m : j.at("marks")) g.marks.push_back(ReadMark(m));
    return g;
}

GoalkeeperDesc ReadGoalkeeper(const json& j) {
    GoalkeeperDesc k;
    k.position = Vec3(j, "position", k.position);
    k.arriveTime = j.value("arriveTime", k.arriveTime);
    k.speedHands = j.value("speedHands", k.speedHands);
    k.startPoint = Vec3(j, "startPoint", k.startPoint);
    k.endPoint = Vec3(j, "endPoint", k.endPoint);
    k.kit = j.value("kit", k.kit);
    return k;
}

LevelDesc ReadLevel(const json& j, GameMode sport) {
    LevelDesc l;
    l.sport = sport;
    l.name = j.value("name", std::string("level"));
    l.barrierZ = j.value("barrierZ", l.barrierZ);
    const json& t = j.at("target");
    l.target.position = Vec3(t, "position", l.target.position);
    l.target.maxRandom = Vec3(t, "maxRandom", l.target.maxRandom);
    l.target.angle = t.value("angle", l.target.angle);
    if (j.contains("goals"))
        for (const json& g : j.at("goals")) l.goals.push_back(ReadGoal(g));
    if (j.contains("goalkeepers"))
        for (const json& k : j.at("goalkeepers")) l.goalkeepers.push_back(ReadGoalkeeper(k));
    l.walls = ReadVolumes(j, "walls");
    l.water = ReadVolumes(j, "water");
    l.camEnd = ReadVolumes(j, "camEnd");
    if (j.contains("props"))
        for (const json& p : j.at("props")) {
            PropDesc d;
            d.kit = p.value("kit", std::string("cone"));
            d.position = Vec3(p, "position", d.position);
            d.size = Vec3(p, "size", d.size);
            d.mass = p.value("mass", d.mass);
            l.props.push_back(d);
        }
    l.decor = ReadParts(j, "decor");
    l.hideCenterPlanes = j.value("hideCenterPlanes", false);
    return l;
}

json ReadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    return json::parse(in);
}

void ReadCommon(const json& doc, LevelContent& c) {
    if (doc.contains("track")) {
        c.track.ground = ReadParts(doc.at("track"), "ground");
        c.track.centerPlanes = ReadParts(doc.at("track"), "centerPlanes");
    }
    if (doc.contains("barrier")) {
        const json& b = doc.at("barrier");
        if (b.contains("lanes"))
            for (size_t i = 0; i < 3; ++i) c.barrier.lanes[i] = b.at("lanes").at(i).get<float>();
        c.barrier.stopSize = Vec3(b, "stopSize", c.barrier.stopSize);
        c.barrier.stopperLength = b.value("stopperLength", c.barrier.stopperLength);
        c.barrier.stopperWidth = b.value("stopperWidth", c.barrier.stopperWidth);
        c.barrier.brake = b.value("brake", c.barrier.brake);
        c.barrier.kit = b.value("kit", c.barrier.kit);
    }
    if (doc.contains("stands")) {
        const json& st = doc.at("stands");
        StandsDesc& d = c.stands;
        d.present = true;
        d.sideX = st.value("sideX", d.sideX);
        d.fromTarget = st.value("fromTarget", d.fromTarget);
        d.toTarget = st.value("toTarget", d.toTarget);
        d.rows = std::max(1, st.value("rows", d.rows));
        d.rowDepth = st.value("rowDepth", d.rowDepth);
        d.rowRise = st.value("rowRise", d.rowRise);
        d.fanRows = std::clamp(st.value("fanRows", d.fanRows), 0, d.rows);
        d.fanSpacing = std::max(0.5f, st.value("fanSpacing", d.fanSpacing));
        const auto colour = [](const json& v) {
            const std::string hex = v.get<std::string>();
            if (hex.size() != 7 || hex[0] != '#') throw std::runtime_error("colour '" + hex + "' is not #rrggbb");
            return Rgb(static_cast<uint32_t>(std::stoul(hex.substr(1), nullptr, 16)));
        };
        if (st.contains("seat")) d.seat = colour(st.at("seat"));
        if (st.contains("step")) d.step = colour(st.at("step"));
        if (st.contains("shirts")) for (const json& v : st.at("shirts")) d.shirts.push_back(colour(v));
        if (st.contains("skins")) for (const json& v : st.at("skins")) d.skins.push_back(colour(v));
    }
    if (doc.contains("kits"))
        for (const auto& [name, kit] : doc.at("kits").items()) c.kits[name].parts = ReadParts(kit, "parts");
    if (doc.contains("bonus"))
        for (const json& l : doc.at("bonus")) c.bonus.push_back(ReadLevel(l, GameMode::Soccer));
}

} // namespace

std::string LevelAssetDir() { return std::string(GF_ASSET_DIR) + "/levels"; }

LevelContent LoadLevelContent(const std::string& dir) {
    LevelContent content;
    try {
        ReadCommon(ReadFile(dir + "/common.json"), content);
    } catch (const std::exception& e) {
        Log::Error(std::string("levels: common.json: ") + e.what() + "; levels have no track, barrier or kits");
    }
    for (int mode = 0; mode < kGameModeCount; ++mode) {
        const std::string path = dir + "/" + kSportFiles[mode];
        if (!std::ifstream(path)) {
            Log::Info(std::string("levels: no ") + kSportFiles[mode] + " yet; that sport has no levels");
            continue;
        }
        try {
            const json doc = ReadFile(path);
            std::vector<LevelDesc> levels;
            for (const json& l : doc.at("levels")) levels.push_back(ReadLevel(l, static_cast<GameMode>(mode)));
            content.sports[static_cast<size_t>(mode)] = std::move(levels);
        } catch (const std::exception& e) {
            Log::Error("levels: " + path + ": " + e.what() + "; that sport has no levels");
        }
    }
    // The bonus levels with their spin wheels, when their file is there.
    if (std::ifstream(dir + "/bonus.json")) {
        try {
            const json doc = ReadFile(dir + "/bonus.json");
            std::vector<LevelDesc> bonus;
            for (const json& l : doc.at("bonus")) bonus.push_back(ReadLevel(l, GameMode::Soccer));
            content.bonus = std::move(bonus);
        } catch (const std::exception& e) {
            Log::Error("levels: bonus.json: " + std::string(e.what()) + "; the bonus levels of common.json stay");
        }
    }
    return content;
}

std::vector<std::string> CheckLevel(const LevelContent& content, const LevelDesc& level) {
    std::vector<std::string> problems;
    auto problem = [&](const std::string& what) { problems.push_back(level.name + ": " + what); };
    // Bowling is decided by its pins, which the bowling content adds.
    if (level.goals.empty() && level.sport != GameMode::Bowling) problem("no goal, so nobody can win");
    for (const GoalDesc& g : level.goals) {
        if (g.marks.empty()) problem("a goal without marks");
        if (!g.kit.empty() && !content.kits.count(g.kit)) problem("unknown kit '" + g.kit + "'");
        if (g.isMoving && g.arriveTime <= 0.0f) problem("a moving goal needs a positive arriveTime");
    }
    for (const GoalkeeperDesc& k : level.goalkeepers)
        if (!content.kits.count(k.kit)) problem("unknown goalkeeper kit '" + k.kit + "'");
    for (const PropDesc& p : level.props)
        if (!content.kits.count(p.kit)) problem("unknown prop kit '" + p.kit + "'");
    if (level.target.position.z <= level.barrierZ + 3.0f) problem("the target is not beyond the barrier");
    if (level.target.angle <= 0.0f || level.target.angle >= 90.0f) problem("the launch angle is not between 0 and 90");
    for (int i = 0; i < 3; ++i)
        if (level.target.maxRandom[i] < 0.0f) problem("a negative spread");
    return problems;
}

} // namespace gf
