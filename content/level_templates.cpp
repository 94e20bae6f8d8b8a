/*
 * Builds the scene objects of the track and of each level from the plain descriptions in
 * LevelContent. MakeLevelTemplates wraps a level in a Template whose builder calls BuildLevel
 * later, when the template is instantiated; the builder shares ownership of the content, so the
 * descriptions outlive the loading code. BuildLevel starts with the barrier and ends with the
 * stands, placing things below the level's root with local positions. Drawn shapes come from
 * AddPart, and AddKit expands a named kit into such parts.
 */
#include "content/level_templates.h"

#include "content/content_reader.h"
#include "flight/cam_end_trigger.h"
#include "flight/car_stopper.h"
#include "flight/change_layer.h"
#include "flight/contact_trace.h"
#include "flight/goal_trigger.h"
#include "flight/goalkeeper.h"
#include "flight/mark_trigger.h"
#include "flight/crowd.h"
#include "flight/water.h"
#include "opponents/enemy_target.h"
#include "platform/core/event_trace.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/animator.h"
#include "platform/render/mesh_renderer.h"

#include <functional>
#include <glm/glm.hpp>

namespace gf {

namespace {

// Trigger boxes reach this far past a mark's pieces, so a man is inside the mark before he can
// touch a piece.
constexpr float kMarkMargin = 0.35f;

MeshShape ShapeOf(const std::string& name) {
    static const std::pair<const char*, MeshShape> shapes[] = {
        {"Box", MeshShape::Box},         {"Sphere", MeshShape::Sphere}, {"Capsule", MeshShape::Capsule},
        {"Cylinder", MeshShape::Cylinder}, {"Cone", MeshShape::Cone},   {"Plane", MeshShape::Plane},
        {"Wedge", MeshShape::Wedge},     {"Torus", MeshShape::Torus}};
    for (const auto& [n, s] : shapes)
        if (name == n) return s;
    Log::Warn("levels: unknown shape '" + name + "', drawn as a box");
    return MeshShape::Box;
}

// A primitive on its own child: scaled to its size, so a unit collider matches the drawing.
GameObject& AddPart(GameObject& parent, const PartDesc& part, const std::string& name = {}) {
    GameObject& obj = parent.scene().CreateObject(name.empty() ? part.name : name, &parent.transform());
    obj.transform().SetLocalPosition(part.center);
    obj.transform().SetLocalEulerAngles(part.euler);
    obj.transform().SetLocalScale(part.size);
    obj.SetLayer(part.layer);
    const MeshShape shape = ShapeOf(part.shape);
    auto& mesh = obj.AddComponent<MeshRenderer>(shape, part.color);
    mesh.material.unlit = part.unlit;
    mesh.coarse = part.unlit;  // flat-coloured shapes (clouds) show no facets to smooth
    // Solid parts cast a blob shadow once their underside is more than 0.05 above the parent's
    // origin: a box 1 high centred at 0.5 casts none, centred at 1.0 it does.
    mesh.castsBlobShadow = part.collider && part.center.y > part.size.y * 0.5f + 0.05f;
    // A big flat round piece (a green, a court's arc, a wheel) keeps a round outline at any distance;
    // soft round shapes (clouds, tree tops) read round enough without.
    const bool round = shape == MeshShape::Cylinder || shape == MeshShape::Torus;
    mesh.smooth = round && std::max(part.size.x, part.size.z) >= 4.0f;
    if (part.collider) {
        Collider* collider = nullptr;
        // Colliders are given in unit size and grow with the object's scale. Capsule, cone, plane,
        // wedge and torus have no case of their own, so what a car hits there is a box.
        if (shape == MeshShape::Sphere) collider = &obj.AddComponent<SphereCollider>(glm::vec3(0.0f), 0.5f);
        else if (shape == MeshShape::Cylinder) collider = &obj.AddComponent<CylinderCollider>(glm::vec3(0.0f), 0.5f, 2.0f);
        else collider = &obj.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(1.0f));
        collider->SetMaterial({collider->material().friction, part.bounciness});
    }
    return obj;
}

// What the event trace calls a man's touch of a kit's solid part; nullptr for parts it leaves out.
const char* ContactKind(const std::string& kit, const std::string& part) {
    // The kit is tested before the part, so every solid part of these kits counts as keeper, even
    // one whose name starts with Net or Post.
    if (kit == "goalkeeper" || kit == "defender" || kit == "lifeguard") return "keeper";
    if (part.starts_with("Net")) return "net";
    if (part.starts_with("Post") || part == "Crossbar") return "post";
    if (part == "Backboard" || part == "Pole" || part == "Backdrop" || part == "Float") return "board";
    return nullptr;
}

// An empty name means no kit is wanted and stays silent; an unknown one is logged, and the rest of
// the level is still built.
void AddKit(GameObject& parent, const LevelContent& content, const std::string& kit) {
    if (kit.empty()) return;
    auto it = content.kits.find(kit);
    if (it == content.kits.end()) {
        Log::Warn("levels: no kit '" + kit + "'");
        return;
    }
    const bool traced = EventTrace::Of(parent.scene().engine()) != nullptr;
    for (const PartDesc& part : it->second.parts) {
        GameObject& obj = AddPart(parent, part);
        if (!traced || !part.collider) continue;
        if (const char* what = ContactKind(kit, part.name)) obj.AddComponent<ContactTrace>().what = what;
    }
}

// The size goes into the collider and not into the object's scale, so children added under the
// box, such as a mark's pieces, are not stretched by it.
GameObject& AddTriggerBox(GameObject& parent, const std::string& name, const glm::vec3& center, const glm::vec3& size) {
    GameObject& obj = parent.scene().CreateObject(name, &parent.transform());
    obj.transform().SetLocalPosition(center);
    auto& box = obj.AddComponent<BoxCollider>(glm::vec3(0.0f), size);
    box.SetIsTrigger(true);
    return obj;
}

// A mark: a trigger around a board of kinematic pieces that fall apart once it is hit.
void AddMark(GameObject& movingPart, GoalTrigger& goal, const MarkDesc& m, int index) {
    GameObject& obj = AddTriggerBox(movingPart, "Mark" + std::to_string(index), m.position, m.size + glm::vec3(2.0f * kMarkMargin));
    auto& mark = obj.AddComponent<MarkTrigger>();
    mark.goalTrigger = &goal;
    // Grid cells in x and y, full depth in z. A mark 2 by 2 by 0.4 with a 2 by 2 grid has cells of
    // 1 by 1 by 0.4, and the centres below fall at -0.5 and 0.5 on both axes.
    const glm::vec3 piece{m.size.x / static_cast<float>(m.grid.x), m.size.y / static_cast<float>(m.grid.y), m.size.z};
    for (int iy = 0; iy < m.grid.y; ++iy)
        for (int ix = 0; ix < m.grid.x; ++ix) {
            PartDesc p;
            p.center = {-m.size.x * 0.5f + piece.x * (static_cast<float>(ix) + 0.5f),
                        -m.size.y * 0.5f + piece.y * (static_cast<float>(iy) + 0.5f), 0.0f};
            // Chequered, so the pieces read as separate tiles.
            const float shade = (ix + iy) % 2 == 0 ? 1.0f : 0.82f;
            p.color = glm::vec4(glm::vec3(m.color) * shade, m.color.a);
            // Smaller than its cell, which leaves a gap between neighbours (0.04 for a cell 1
            // wide), so their colliders do not start out touching.
            p.size = piece * 0.96f;
            p.collider = true;
            GameObject& part = AddPart(obj, p, "Piece");
            auto& body = part.AddComponent<Rigidbody>();
            body.SetMass(2.0f);
            // Gravity and contacts do not move a kinematic body, so the board holds together until
            // the mark is hit.
            body.SetIsKinematic(true);
            mark.parts.emplace_back(&part);
        }
    goal.markTriggers.emplace_back(&mark);
}

void AddGoal(GameObject& root, const LevelContent& content, const GoalDesc& g, int index) {
    GameObject& obj = root.scene().CreateObject("Goal" + std::to_string(index), &root.transform());
    obj.transform().SetLocalPosition(g.position);
    // The first child is the part that sweeps; a kinematic body carries its colliders along.
    GameObject& moving = root.scene().CreateObject("Moving", &obj.transform());
    // Start and end points are offsets from the goal's own position, so a moving goal at x 10 with
    // the default startPoint begins at x 5. A still goal sits at zero offset instead.
    moving.transform().SetLocalPosition(g.isMoving ? g.startPoint : glm::vec3(0.0f));
    moving.AddComponent<Rigidbody>().SetIsKinematic(true);
    auto& goal = obj.AddComponent<GoalTrigger>();
    goal.allMarks = g.allMarks;
    goal.isMoving = g.isMoving;
    goal.arriveTime = g.arriveTime;
    goal.startPoint = g.startPoint;
    goal.endPoint = g.endPoint;
    goal.hitSound = "hit_" + g.kit;  // sounds.json names each goal kit's sound after it
    AddKit(moving, content, g.kit);
    int n = 0;
    for (const MarkDesc& m : g.marks) AddMark(moving, goal, m, n++);
}

void AddGoalkeeper(GameObject& root, const LevelContent& content, const GoalkeeperDesc& k, int index) {
    GameObject& obj = root.scene().CreateObject("Goalkeeper" + std::to_string(index), &root.transform());
    obj.transform().SetLocalPosition(k.position);
    GameObject& body = root.scene().CreateObject("Keeper", &obj.transform());
    body.transform().SetLocalPosition(k.startPoint);
    body.AddComponent<Rigidbody>().SetIsKinematic(true);
    AddKit(body, content, k.kit);
    // The hands wave up and down; the "speed" parameter sets how fast.
    auto& animator = obj.AddComponent<Animator>();
    AnimClip wave;
    wave.name = "wave";
    wave.length = 0.8f;
    wave.loop = true;
    wave.speedParameter = "speed";
    // The paths start at the object that holds the animator, so the body must be called Keeper and
    // the kit must contain parts named HandL and HandR for the wave to show.
    for (const char* hand : {"Keeper/HandL", "Keeper/HandR"}) {
        AnimTrack track;
        track.path = hand;
        track.property = AnimProperty::LocalEuler;
        const float side = std::string(hand) == "Keeper/HandL" ? 1.0f : -1.0f;
        // One swing up and one back in 0.8: 20 degrees, 150 at the middle, 20 again, with the sign
        // turned for the right hand. First and last key agree, so the loop has no jump.
        track.keys = {{0.0f, {0, 0, 20.0f * side, 0}}, {0.4f, {0, 0, 150.0f * side, 0}}, {0.8f, {0, 0, 20.0f * side, 0}}};
        wave.tracks.push_back(track);
    }
    animator.clips.push_back(wave);
    animator.idleClip = "wave";
    auto& keeper = obj.AddComponent<Goalkeeper>();
    keeper.arriveTime = k.arriveTime;
    keeper.speedHands = k.speedHands;
    keeper.startPoint = k.startPoint;
    keeper.endPoint = k.endPoint;
}

void AddBarrier(GameObject& root, const LevelContent& content, float barrierZ) {
    const BarrierDesc& b = content.barrier;
    GameObject& barrier = root.scene().CreateObject("Barrier", &root.transform());
    barrier.transform().SetLocalPosition({0.0f, 0.0f, barrierZ});
    for (int lane = 0; lane < 3; ++lane) {
        GameObject& stop = AddTriggerBox(barrier, "Stop" + std::to_string(lane),
                                         {b.lanes[static_cast<size_t>(lane)], b.stopSize.y * 0.5f, 0.0f}, b.stopSize);
        stop.tag = "STOP";
    }
    AddKit(barrier, content, b.kit);
    // The braking bed starts at the barrier line and runs on past it.
    GameObject& bed = AddTriggerBox(barrier, "BrakingBed", {0.0f, 1.5f, b.stopperLength * 0.5f},
                                    {b.stopperWidth, 3.0f, b.stopperLength});
    auto& stopper = bed.AddComponent<CarStopper>();
    // Repeats the size of the trigger box, so the two have to be changed together. The box is
    // centred half its length past the line: 40 long, it is centred at 20 and covers 0 to 40.
    stopper.size = {b.stopperWidth, 3.0f, b.stopperLength};
    stopper.brake = b.brake;
}

// Steps of seats down one side of the ground, the fans on the front rows; `side` is -1 or +1.
void AddStand(GameObject& root, const StandsDesc& d, float targetZ, float side, Crowd& crowd) {
    GameObject& stand = root.scene().CreateObject(side < 0 ? "StandLeft" : "StandRight", &root.transform());
    const float length = d.toTarget - d.fromTarget;
    const float midZ = targetZ + (d.fromTarget + d.toTarget) * 0.5f;
    for (int r = 0; r < d.rows; ++r) {
        PartDesc stepPart;
        stepPart.shape = "Box";
        // Each step is a full block from the ground up, hence the half-height centre: with the
        // defaults the rows are 0.7, 1.4 and 2.1 high, and the first is centred 17.7 from the
        // middle of the track.
        stepPart.size = {d.rowDepth, d.rowRise * static_cast<float>(r + 1), length};
        stepPart.center = {side * (d.sideX + d.rowDepth * (static_cast<float>(r) + 0.5f)), stepPart.size.y * 0.5f, midZ};
        stepPart.color = r % 2 == 0 ? d.seat : d.step;
        AddPart(stand, stepPart, "Row" + std::to_string(r));
    }
    // The colours are picked further down by a modulo with the list sizes, which would divide by
    // zero on an empty list; the steps then stay without fans.
    if (d.shirts.empty() || d.skins.empty()) return;
    // At least one seat, however short the stand. With the defaults 32 / 1.9 = 16.8 gives 16
    // seats, the first 0.95 past the near end.
    const int perRow = std::max(1, static_cast<int>(length / d.fanSpacing));
    int n = 0;
    for (int r = 0; r < d.fanRows; ++r)
        for (int i = 0; i < perRow; ++i, ++n) {
            // Seats are not filled in a pattern: every third or so stays empty.
            const unsigned h = static_cast<unsigned>(n) * 2654435761u + (side < 0 ? 97u : 13u);
            // h is a hash of the running seat number, so the same seats are empty on every build.
            // First seat on the right: h is 13 and 13 % 7 is 6, so it is taken; its shirt is entry
            // 13 >> 3 = 1 and its skin entry 13 >> 7 = 0, each wrapped to its list's size.
            if (h % 7u < 2u) continue;
            GameObject& fan = root.scene().CreateObject("Fan", &stand.transform());
            const float z = targetZ + d.fromTarget + d.fanSpacing * (static_cast<float>(i) + 0.5f);
            fan.transform().SetLocalPosition({side * (d.sideX + d.rowDepth * (static_cast<float>(r) + 0.5f)),
                                              d.rowRise * static_cast<float>(r + 1), z});
            PartDesc body;
            body.size = {0.55f, 0.75f, 0.4f};
            body.center = {0.0f, 0.38f, 0.0f};
            body.color = d.shirts[(h >> 3) % d.shirts.size()];
            AddPart(fan, body, "Shirt");
            PartDesc head;
            head.shape = "Sphere";
            head.size = glm::vec3(0.36f);
            head.center = {0.0f, 0.95f, 0.0f};
            head.color = d.skins[(h >> 7) % d.skins.size()];
            AddPart(fan, head, "Head");
            crowd.fans.push_back(&fan.transform());
        }
}

// Shared by walls, water and end-camera volumes: the object sits at the volume's centre, so finish
// builds around its own origin.
void AddVolumes(GameObject& root, const std::vector<VolumeDesc>& volumes, const char* name,
                const std::function<void(GameObject&, const VolumeDesc&)>& finish) {
    int n = 0;
    for (const VolumeDesc& v : volumes) {
        GameObject& obj = root.scene().CreateObject(name + std::to_string(n++), &root.transform());
        obj.transform().SetLocalPosition(v.center);
        finish(obj, v);
    }
}

} // namespace

void BuildLevel(GameObject& root, const LevelContent& content, const LevelDesc& level) {
    Scene& scene = root.scene();
    AddBarrier(root, content, level.barrierZ);

    GameObject& marker = scene.CreateObject("EnemyTarget", &root.transform());
    marker.transform().SetLocalPosition(level.target.position);
    auto& target = marker.AddComponent<EnemyTarget>();
    target.maxRandom = level.target.maxRandom;
    target.angle = level.target.angle;
    target.anglePoint = root.transform().position() + level.target.from + glm::vec3(0.0f, 0.0f, level.barrierZ);

    int n = 0;
    for (const GoalDesc& g : level.goals) AddGoal(root, content, g, n++);
    n = 0;
    for (const GoalkeeperDesc& k : level.goalkeepers) AddGoalkeeper(root, content, k, n++);

    AddVolumes(root, level.walls, "GolfWall", [](GameObject& obj, const VolumeDesc& v) {
        PartDesc p;
        p.size = v.size;
        p.color = v.color;
        p.collider = true;
        p.layer = kGolfWallLayer;
        AddPart(obj, p, "Wall");
    });
    AddVolumes(root, level.water, "Water", [](GameObject& obj, const VolumeDesc& v) {
        obj.AddComponent<BoxCollider>(glm::vec3(0.0f), v.size).SetIsTrigger(true);
        obj.AddComponent<Water>();
        PartDesc surface;
        surface.shape = "Box";
        // The slab is 0.1 thick and centred 0.05 below the volume's top, so its upper face is
        // level with it: in a volume 2 high it lies between 0.9 and 1.0 above the centre.
        surface.center = {0.0f, v.size.y * 0.5f - 0.05f, 0.0f};
        surface.size = {v.size.x, 0.1f, v.size.z};
        surface.color = v.color;
        surface.color.a = 0.86f;
        AddPart(obj, surface, "Surface").GetComponent<MeshRenderer>()->material.water = true;
    });
    AddVolumes(root, level.camEnd, "CamEnd", [](GameObject& obj, const VolumeDesc& v) {
        auto& box = obj.AddComponent<BoxCollider>(glm::vec3(0.0f), v.size);
        box.SetIsTrigger(true);
        auto& trigger = obj.AddComponent<CamEndTrigger>();
        trigger.boxCollider = &box;
        trigger.orbitRadius = v.orbitRadius;
        // A zero focus means none was given: no child is made and the trigger's focus is left as
        // it was. The child hangs under the volume, so the offset counts from the centre.
        if (v.focus != glm::vec3(0.0f)) {
            GameObject& focus = obj.scene().CreateObject("Focus", &obj.transform());
            focus.transform().SetLocalPosition(v.focus);
            trigger.focus = &focus.transform();
        }
    });

    n = 0;
    for (const PropDesc& p : level.props) {
        GameObject& obj = scene.CreateObject("Prop" + std::to_string(n++), &root.transform());
        obj.transform().SetLocalPosition(p.position);
        // The box rises from the prop's position, which is its foot and not its middle. Its size
        // comes from the prop, not from the kit.
        obj.AddComponent<BoxCollider>(glm::vec3(0.0f, p.size.y * 0.5f, 0.0f), p.size);
        obj.AddComponent<Rigidbody>().SetMass(p.mass);
        obj.AddComponent<ChangeLayer>();
        AddKit(obj, content, p.kit);
    }
    for (const PartDesc& d : level.decor) AddPart(root, d, "Decor");
    // Stands are placed by the target's z, so they follow it from level to level; both sides share
    // one Crowd.
    if (content.stands.present) {
        GameObject& fans = scene.CreateObject("Crowd", &root.transform());
        auto& crowd = fans.AddComponent<Crowd>();
        for (const float side : {-1.0f, 1.0f}) AddStand(fans, content.stands, level.target.position.z, side, crowd);
    }
}

// A broken level keeps its place as an empty template, which the zone manager passes over.
static Template LevelTemplate(const std::shared_ptr<const LevelContent>& content, const LevelDesc& level, bool bonus) {
    if (level.broken) return Template{level.name, {}, true};
    // A bonus level is decided by its wheel, which the bonus content adds.
    if (!bonus)
        for (const std::string& problem : CheckLevel(*content, level)) content::Report(level.file, "", problem);
    // Points into the shared content, so level has to be an element of it and not a temporary
    // copy. The lambda holds the shared pointer, which keeps the address valid for as long as the
    // builder lives.
    const LevelDesc* desc = &level;
    return Template{level.name, [content, desc](GameObject& root) { BuildLevel(root, *content, *desc); }, true};
}

// Broken levels get an entry too, so positions in each list match those in LevelContent, and the
// sport's numeric value picks the list.
LevelTemplates MakeLevelTemplates(std::shared_ptr<const LevelContent> content) {
    LevelTemplates out;
    for (int mode = 0; mode < kGameModeCount; ++mode)
        for (const LevelDesc& level : content->sports[static_cast<size_t>(mode)])
            out.levelPrefabs[static_cast<size_t>(mode)].level.push_back(LevelTemplate(content, level, false));
    for (const LevelDesc& level : content->bonus) out.bonusPrefabs.push_back(LevelTemplate(content, level, true));
    return out;
}

// The ground goes directly under world; the field gets a parent of its own, which is returned so
// that BuildWorld can hand it to World and the planes can be switched as one.
GameObject& BuildTrack(GameObject& world, const TrackDesc& track) {
    for (const PartDesc& part : track.ground) AddPart(world, part, "Ground").GetComponent<MeshRenderer>()->receivesBlobShadow = true;
    GameObject& planes = world.scene().CreateObject("CenterPlanes", &world.transform());
    for (const PartDesc& part : track.centerPlanes) AddPart(planes, part, "Field").GetComponent<MeshRenderer>()->receivesBlobShadow = true;
    return planes;
}

} // namespace gf
