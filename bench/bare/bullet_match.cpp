/*
 * Simulates cars on raycast wheels and men made of jointed boxes among static boxes, directly on
 * Bullet. Impl builds the whole scene once; each Step then turns wheel rays into forces, advances
 * the world by 0.02 s and reads the poses back. The cars' copied poses place the wheel mounts of
 * the following step, so whatever moves a car must update both the body and its Car record. Bodies
 * are found by index, cars first and then each man's parts in a row, and the joints rely on that
 * order.
 */
#include "bench/bare/bullet_match.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace gf::bench {

namespace {

btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Bullet's quaternion constructor takes w last and glm's takes it first, hence the different order
// in the two conversions.
btQuaternion Bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat Glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// Bullet damps by v *= (1 - d)^dt; this d makes one step give v *= 1 / (1 + drag * dt).
float Damping(float drag) {
    // No drag, or a negative one, means no damping.
    if (drag <= 0.0f) return 0.0f;
    const double dt = 0.02f;
    // For drag 0.05 one step keeps 1 / 1.001 of the speed. Over the 50 steps of a second that is
    // about 0.951, so d is about 0.049.
    const double perStep = 1.0 / (1.0 + drag * dt);
    return static_cast<float>(std::clamp(1.0 - std::pow(perStep, 1.0 / dt), 0.0, 1.0));
}

glm::mat4 Matrix(const glm::vec3& p, const glm::quat& r) {
    return glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(r) * glm::scale(glm::mat4(1.0f), glm::vec3(1.0f));
}

// Two statics never meet; everything else meets everything.
struct StaticPairsApart : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // An installed callback replaces Bullet's own group and mask test, so that test is
        // repeated here.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
        return !(a->isStaticObject() && b->isStaticObject());
    }
};

// Nearest solid hit along a wheel's ray; the car's own body is never tested.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self(self) {
        // Has Bullet cast the ray against convex shapes with its GJK method instead of the default
        // subsimplex one.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // The base class still applies its group and mask test to every other object.
        return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self;
};

// Builds a right-handed orthonormal basis with primary as first column and the part of secondary
// at right angles to it as second. Neither may be zero and they may not be parallel, or a
// normalize divides by zero.
glm::mat3 FrameFrom(glm::vec3 primary, glm::vec3 secondary) {
    primary = glm::normalize(primary);
    secondary -= primary * glm::dot(primary, secondary);
    secondary = glm::normalize(secondary);
    return glm::mat3(primary, secondary, glm::cross(primary, secondary));
}

btTransform Frame(const glm::mat3& basis, const glm::vec3& origin) {
    // glm indexes by column and then row, while btMatrix3x3 takes its values row by row, so the
    // indices are swapped here.
    btMatrix3x3 m(basis[0][0], basis[1][0], basis[2][0], basis[0][1], basis[1][1], basis[2][1], basis[0][2],
                  basis[1][2], basis[2][2]);
    return btTransform(m, Bt(origin));
}

// Bullet keeps raw pointers from the body to the compound and from the compound to the box.
// Members are destroyed in reverse order, so the body goes first and the box last.
struct Body {
    std::unique_ptr<btBoxShape> box;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    glm::vec3 com{0.0f};

    // Bullet's origin is the centre of mass. Taking off the rotated com gives back the body's own
    // origin, the reverse of what Place does.
    BodyPose Pose() const {
        const btTransform& t = body->getWorldTransform();
        const glm::quat r = glm::normalize(Glm(t.getRotation()));
        return {Glm(t.getOrigin()) - r * com, r};
    }
    void Place(const glm::vec3& p, const glm::quat& r) {
        btTransform t;
        t.setRotation(Bt(r));
        t.setOrigin(Bt(p + r * com));
        body->setWorldTransform(t);
        // The interpolation transform is moved too, so that nothing blends from the old place
        // after a jump.
        body->setInterpolationWorldTransform(t);
    }
};

}  // namespace

struct BareBulletMatch::Impl {
    // The world points to the four objects before it, so it has to be built after them and
    // destroyed before them.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    StaticPairsApart filter;

    // A collision object does not own its shape, so the shapes are held here, declared first to
    // outlive the objects.
    std::vector<std::unique_ptr<btBoxShape>> staticShapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<Body> bodies;  // cars, then the men's parts
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    // One pose per entry of bodies, at the same index, as of the last Step.
    std::vector<BodyPose> poses;

    // The cars' drawn poses, which place the wheel mounts.
    struct Car {
        glm::vec3 position;
        glm::quat rotation;
        // Spring squeeze at the previous step; Wheels takes the difference to get the damper's
        // speed.
        float compression[kWheels] = {};
        float spin[kWheels] = {};
        float angularSpeed[kWheels] = {};
    };
    std::vector<Car> cars;

    // boxCenter is measured from the body's origin. With a single box the volume-weighted centre
    // is boxCenter itself, so the child ends up at the compound's origin. No side of boxSize may
    // be zero, since com is divided by the volume.
    Body MakeBody(const glm::vec3& boxCenter, const glm::vec3& boxSize, float mass, const glm::vec3& position) {
        Body b;
        const glm::vec3 half = glm::abs(boxSize) * 0.5f;
        b.box = std::make_unique<btBoxShape>(Bt(glm::max(half, glm::vec3(1e-3f))));
        const float volume = 8.0f * half.x * half.y * half.z;
        glm::vec3 com(0.0f);
        com += boxCenter * volume;
        com /= volume;
        b.com = com;
        b.shape = std::make_unique<btCompoundShape>(true, 1);
        btTransform child;
        child.setOrigin(Bt(boxCenter - com));
        child.setRotation(btQuaternion(0, 0, 0, 1));
        b.shape->addChildShape(child, b.box.get());
        btVector3 inertia;
        b.shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
        info.m_friction = 0.6f;
        b.body = std::make_unique<btRigidBody>(info);
        // Bodies that stay below 0.05 m/s and 0.05 rad/s for a while may fall asleep, which is why
        // code that pushes them calls activate first.
        b.body->setSleepingThresholds(0.05f, 0.05f);
        b.body->setDamping(Damping(0.0f), Damping(0.05f));
        btVector3 c;
        btScalar r;
        b.shape->getBoundingSphere(c, r);
        // A body that moves more than half its bounding radius in one step is swept with a smaller
        // sphere so it does not pass through things. For a 1 m radius that is 0.5 m in 0.02 s, or
        // 25 m/s.
        b.body->setCcdMotionThreshold(r * 0.5f);
        b.body->setCcdSweptSphereRadius(r * 0.4f);
        b.Place(position, glm::quat(1, 0, 0, 0));
        // Setting the transform does not refresh the world-space inverse inertia, which
        // EffectiveMass reads.
        b.body->updateInertiaTensor();
        return b;
    }

    explicit Impl(int staticCount) {
        // Installed before anything is added, because pairs are filtered as they are formed.
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Bounding boxes are then refreshed each step for active objects only, which spares the
        // statics. An object moved by hand needs its box updated by hand if it is to be found
        // before the next step.
        world.setForceUpdateAllAabbs(false);
        // Twice Bullet's default of 10.
        world.getSolverInfo().m_numIterations = 20;
        world.setGravity(btVector3(0, -9.81f, 0));

        for (int i = 0; i < staticCount; ++i) {
            const Box piece = StaticPiece(i);
            auto shape = std::make_unique<btBoxShape>(Bt(glm::max(glm::abs(piece.size) * 0.5f, glm::vec3(1e-3f))));
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(shape.get());
            obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            // Marks the static as inactive, so the per-step bounding box update passes over it.
            obj->forceActivationState(ISLAND_SLEEPING);
            // Bullet multiplies the friction of the two sides by default, so a body with 0.6 on
            // this gives 0.36.
            obj->setFriction(0.6f);
            obj->setRestitution(0.0f);
            btTransform t;
            t.setOrigin(Bt(piece.position));
            t.setRotation(btQuaternion(0, 0, 0, 1));
            // Must come before addCollisionObject, which computes the bounding box from this
            // transform.
            obj->setWorldTransform(t);
            obj->setInterpolationWorldTransform(t);
            // Statics and moving bodies share group 1 and a mask with all bits set, so the group
            // test passes for every pair and StaticPairsApart decides.
            world.addCollisionObject(obj.get(), 1, -1);
            staticShapes.push_back(std::move(shape));
            statics.push_back(std::move(obj));
        }
        for (int c = 0; c < kCars; ++c) {
            bodies.push_back(MakeBody(kCarBoxCenter, kCarBoxSize, kCarMass, CarStart(c)));
            cars.push_back({CarStart(c), glm::quat(1, 0, 0, 0)});
        }
        for (int m = 0; m < kMen; ++m) {
            const glm::mat4 root = Matrix(ManStart(m), glm::quat(1, 0, 0, 0));
            for (int p = 0; p < kManBodies; ++p)
                bodies.push_back(MakeBody(glm::vec3(0.0f), kManPartSize[p], ManPartMass(p),
                                          glm::vec3(root * glm::vec4(kManPartPos[p], 1.0f))));
        }
        for (auto& b : bodies) world.addRigidBody(b.body.get(), 1, -1);
        for (int m = 0; m < kMen; ++m) {
            const glm::mat4 root = Matrix(ManStart(m), glm::quat(1, 0, 0, 0));
            // Starts at 1: part 0 is the root, and each other part is joined to its parent.
            for (int p = 1; p < kManBodies; ++p) {
                btRigidBody& a = *bodies[static_cast<size_t>(kCars + m * kManBodies + p)].body;
                btRigidBody& b = *bodies[static_cast<size_t>(kCars + m * kManBodies + kManPartParent[p])].body;
                const glm::mat4 part = root * Matrix(kManPartPos[p], glm::quat(1, 0, 0, 0));
                const glm::vec3 anchor = glm::vec3(part * glm::vec4(kManJointAnchor[p], 1.0f));
                const glm::vec3 axis(1, 0, 0);
                glm::mat3 local;
                if (kManJointHinge[p]) {
                    const glm::mat3 f = FrameFrom(axis, glm::vec3(0, 1, 0));
                    // Bullet's hinge turns about the z axis of its frame, so the joint axis moves
                    // to the third column. Rotating the columns in a cycle keeps the basis
                    // right-handed.
                    local = glm::mat3(f[1], f[2], f[0]);
                } else {
                    // The cone twist joint twists about the x axis of its frame, so here the joint
                    // axis stays in the first column.
                    local = FrameFrom(axis, glm::cross(glm::vec3(0, 1, 0), axis));
                }
                const btTransform worldFrame = Frame(glm::mat3_cast(glm::quat(1, 0, 0, 0)) * local, anchor);
                // Both local frames come from one world frame at the starting poses, so the joint
                // begins without any error to correct.
                const btTransform frameA = a.getWorldTransform().inverse() * worldFrame;
                btTransform frameB = b.getWorldTransform().inverse() * worldFrame;
                std::unique_ptr<btTypedConstraint> joint;
                if (kManJointHinge[p]) {
                    joint = std::make_unique<btHingeConstraint>(a, b, frameA, frameB);
                } else {
                    // Twist from -20 to 70 degrees, swings of 40: Bullet's twist limit is symmetric.
                    const float low = glm::radians(-20.0f), high = glm::radians(70.0f);
                    // Here mid is 25 degrees and span is 45.
                    const float mid = 0.5f * (low + high), span = std::max(0.5f * (high - low), 0.01f);
                    btTransform twist;
                    twist.setIdentity();
                    // Turning the parent's frame by -mid puts the rest pose 25 degrees off the
                    // middle of a band of 45 either way, which leaves 20 degrees on one side and
                    // 70 on the other.
                    twist.setRotation(btQuaternion(btVector3(1, 0, 0), -mid));
                    frameB = frameB * twist;
                    auto cone = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
                    const float swing = glm::radians(40.0f);
                    cone->setLimit(swing, swing, span, 0.9f, 0.3f, 1.0f);
                    joint = std::move(cone);
                }
                // True turns off collisions between the two joined bodies, which would otherwise
                // push against each other at the joint.
                world.addConstraint(joint.get(), true);
                joints.push_back(std::move(joint));
            }
        }
        poses.resize(bodies.size());
    }

    // The bodies, statics and joints are destroyed before the world, so they are taken out of it
    // first, joints before the bodies they link.
    ~Impl() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.body.get());
        for (auto& s : statics) world.removeCollisionObject(s.get());
    }

    // The mass felt by a push along dir at offset rel: the impulse needed there to change the
    // speed by 1 m/s. If rel is parallel to dir nothing turns and it is the plain mass. A body
    // with no inverse mass or inertia gives 0.
    static float EffectiveMass(const btRigidBody& b, const btVector3& rel, const btVector3& dir) {
        const btVector3 rn = rel.cross(dir);
        const float k = b.getInvMass() + (b.getInvInertiaTensorWorld() * rn).dot(rn);
        return k > 1e-9f ? 1.0f / k : 0.0f;
    }

    // Raycast suspension and tyre forces, the same model as the engine's wheels.
    void Wheels(float dt) {
        // Fully squeezed, the spring pushes with 35000 * 0.3 = 10500 N. Each m/s of squeezing adds
        // 4500 N.
        constexpr float suspension = 0.3f, spring = 35000.0f, damper = 4500.0f;
        for (int c = 0; c < kCars; ++c) {
            Car& car = cars[static_cast<size_t>(c)];
            Body& b = bodies[static_cast<size_t>(c)];
            btRigidBody& body = *b.body;
            const glm::quat rot = b.Pose().rotation;
            const glm::vec3 up = rot * glm::vec3(0, 1, 0);
            const glm::mat4 carMatrix = Matrix(car.position, car.rotation);
            struct Contact { int wheel; float travel; glm::vec3 point, normal; };
            Contact contacts[kWheels];
            int grounded = 0;
            // The rays for all four corners of the work come first, because the sideways force
            // below is divided by the final number of wheels on the ground.
            for (int w = 0; w < kWheels; ++w) {
                const glm::vec3 mount =
                    glm::vec3((carMatrix * Matrix(kWheelMounts[w], glm::quat(1, 0, 0, 0))) * glm::vec4(glm::vec3(0.0f), 1.0f));
                // The ray runs from the mount to the lowest point of the wheel with its suspension
                // fully extended.
                const float reach = suspension + kWheelRadius;
                const glm::vec3 to = mount - up * reach;
                WheelRay ray(Bt(mount), Bt(to), &body);
                world.rayTest(Bt(mount), Bt(to), ray);
                if (!ray.hasHit()) {
                    // In the air the spring is fully extended, so a landing measures its squeeze
                    // from zero. The wheel loses 1 % of its speed per step, which leaves about 61
                    // % after a second.
                    car.compression[w] = 0.0f;
                    car.angularSpeed[w] *= 0.99f;
                    car.spin[w] = std::fmod(car.spin[w] + car.angularSpeed[w] * dt, glm::two_pi<float>());
                    continue;
                }
                const float len = glm::length(to - mount);
                const float distance = ray.m_closestHitFraction * len;
                // Travel is the part of the suspension still extended. A hit closer than the
                // wheel's radius clamps to 0, which is full compression.
                contacts[grounded++] = {w, std::clamp(distance - kWheelRadius, 0.0f, suspension),
                                        mount + (to - mount) * ray.m_closestHitFraction,
                                        glm::normalize(Glm(ray.m_hitNormalWorld))};
            }
            for (int i = 0; i < grounded; ++i) {
                const Contact& k = contacts[i];
                const int w = k.wheel;
                const float compression = suspension - k.travel;
                const float rate = (compression - car.compression[w]) / dt;
                car.compression[w] = compression;
                // A wheel pushes but never pulls. Going from 0.1 to 0.2 m in one step is 5 m/s, so
                // the load is 7000 + 22500 = 29500 N.
                const float load = std::max(0.0f, spring * compression + damper * rate);
                const btVector3 rel = Bt(k.point) - body.getCenterOfMassPosition();
                body.activate(true);
                body.applyForce(Bt(up * load), rel);

                const glm::vec3 n = k.normal;
                const glm::quat steer = (car.rotation * glm::quat(1, 0, 0, 0)) * glm::angleAxis(glm::radians(0.0f), glm::vec3(0, 1, 0));
                glm::vec3 fwd = steer * glm::vec3(0, 0, 1);
                // Forward is laid into the contact plane. If the car points almost straight along
                // the normal nothing is left to normalize, and the wheel gives its suspension
                // force alone.
                fwd -= n * glm::dot(fwd, n);
                if (glm::length(fwd) < 1e-4f) continue;
                fwd = glm::normalize(fwd);
                const glm::vec3 side = glm::normalize(glm::cross(n, fwd));
                // Takes the part along the car's up axis out of the offset, so tyre forces act
                // level with the centre of mass and do not tip the car on flat ground. With up
                // along y, (0.8, -0.5, 1.2) becomes (0.8, 0, 1.2).
                const btVector3 tyreRel = rel + Bt(up) * Bt(up).dot(-rel);
                const glm::vec3 v = Glm(body.getVelocityInLocalPoint(tyreRel));
                const float vf = glm::dot(v, fwd), vs = glm::dot(v, side);
                const float grip = load;
                float fx = WheelTorque(w) / kWheelRadius;
                fx = std::clamp(fx, -grip, grip);
                // The force that would stop the sideways slip within this step, shared among the
                // grounded wheels. An effective mass of 1000 kg slipping at 0.1 m/s on four wheels
                // gives 1250 N each, before the clamp to the load.
                float fy = -EffectiveMass(body, tyreRel, Bt(side)) * vs / dt / static_cast<float>(grounded);
                fy = std::clamp(fy, -load, load);
                body.applyForce(Bt(fwd * fx + side * fy), tyreRel);
                // The wheel is taken to roll without slipping, so its speed follows from the
                // ground speed.
                car.angularSpeed[w] = vf / kWheelRadius;
                car.spin[w] = std::fmod(car.spin[w] + car.angularSpeed[w] * dt, glm::two_pi<float>());
            }
        }
    }

    void Step() {
        const float dt = 0.02f;
        // Before the world step, which uses up the applied forces and then clears them.
        Wheels(dt);
        // With 0 substeps Bullet takes one step of exactly dt and leaves no time over for later
        // calls.
        world.stepSimulation(dt, 0, dt);
        for (size_t i = 0; i < bodies.size(); ++i) poses[i] = bodies[i].Pose();
        for (int c = 0; c < kCars; ++c) {
            cars[static_cast<size_t>(c)].position = poses[static_cast<size_t>(c)].position;
            cars[static_cast<size_t>(c)].rotation = glm::normalize(poses[static_cast<size_t>(c)].rotation);
        }
    }

    void Relaunch() {
        for (int c = 0; c < kCars; ++c) {
            Body& b = bodies[static_cast<size_t>(c)];
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
            b.Place(CarStart(c), glm::quat(1, 0, 0, 0));
            b.body->activate(true);
            // The next Step casts its wheel rays before the world updates any bounding boxes, so
            // the moved car's box is refreshed now.
            world.updateSingleAabb(b.body.get());
            cars[static_cast<size_t>(c)].position = CarStart(c);
            cars[static_cast<size_t>(c)].rotation = glm::quat(1, 0, 0, 0);
        }
        for (size_t i = kCars; i < bodies.size(); ++i) {
            btRigidBody& b = *bodies[i].body;
            b.activate(true);
            // The men's parts stay where they are and gain kThrow on top of their present
            // velocity, so repeated launches add up.
            b.setLinearVelocity(b.getLinearVelocity() + Bt(kThrow) * b.getLinearFactor());
        }
    }
};

// The first step is taken here, so the poses are filled in and the first contacts are found before
// a caller's own Step.
BareBulletMatch::BareBulletMatch(int statics) : impl_(std::make_unique<Impl>(statics)) { impl_->Step(); }
BareBulletMatch::~BareBulletMatch() = default;
void BareBulletMatch::Step() { impl_->Step(); }
void BareBulletMatch::Relaunch() { impl_->Relaunch(); }
// Read from the bodies themselves, so a Relaunch shows at once, without a Step between. The order
// is that of bodies.
std::vector<BodyPose> BareBulletMatch::Poses() const {
    std::vector<BodyPose> out;
    for (const auto& b : impl_->bodies) out.push_back(b.Pose());
    return out;
}

}  // namespace gf::bench
