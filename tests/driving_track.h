#pragma once
// A flat test track under real Bullet with a "STOP" barrier trigger, one player car from the real car
// content, the real gauge and the camera rig; and the ways a player can time the three shifts.
#include "content/camera_rig_content.h"
#include "content/car_templates.h"
#include "content/speedometer_content.h"
#include "driving/car_controller.h"
#include "driving/simple_camera_controller.h"
#include "driving/speedometer.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/ui/image.h"

#include <functional>
#include <vector>

namespace gf::test {

inline const CarLibrary& Cars() {
    static const CarLibrary lib = LoadCarLibrary(CarsAssetPath());
    return lib;
}

inline GameObject& AddGround(Engine& engine) {
    GameObject& ground = engine.scene().CreateObject("Ground");
    ground.transform().SetPosition({0.0f, 0.0f, 150.0f});
    auto& box = ground.AddComponent<BoxCollider>(glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(40.0f, 1.0f, 420.0f));
    box.SetMaterial({0.8f, box.material().bounciness});
    return ground;
}

inline GameObject& AddStop(Engine& engine, float z, float x = 0.0f) {
    GameObject& stop = engine.scene().CreateObject("Barrier");
    stop.tag = "STOP";
    stop.transform().SetPosition({x, 1.0f, z});
    auto& box = stop.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(3.0f, 2.0f, 0.5f));
    box.SetIsTrigger(true);
    return stop;
}

// When to shift, asked once a frame while the car is below its top gear.
enum class Timing {
    Green,   // inside the green band
    Yellow,  // just before the green band
    Hasty,   // 0.4 s into every gear: always early
    Idle,    // never: the gauge shifts by itself in the red band
};

inline const char* TimingName(Timing t) {
    switch (t) {
    case Timing::Green: return "green";
    case Timing::Yellow: return "yellow";
    case Timing::Hasty: return "hasty";
    case Timing::Idle: return "idle";
    }
    return "?";
}

struct DriveResult {
    int stops = 0;
    double stopSeconds = -1.0;        // from the start of driving to the barrier
    std::vector<double> shiftSeconds;  // when each gear came in
    std::vector<SpeedometerZone> zones;
    float stopZ = 0.0f;
    float stopSpeed = 0.0f;           // forward speed (× 3.6) when the barrier was reached
};

struct CarOnTrack {
    explicit CarOnTrack(int number, float barrierZ = 80.0f, uint32_t seed = 5, const CarLibrary& lib = Cars())
        : engine(EngineConfig{.seed = seed}) {
        BuildCameraRig(engine);
        gauge = &BuildSpeedometer(engine);
        AddGround(engine);
        barrier = &AddStop(engine, barrierZ);
        GameObject& obj = engine.scene().Instantiate(MakeCarTemplate(lib, number));
        car = obj.GetComponent<CarController>();
        car->Init(gauge, [this] {
            ++result.stops;
            result.stopSeconds = engine.time().fixedTime() - startTime;
            result.stopZ = car->transform().position().z;
            result.stopSpeed = car->Speed();
        });
        car->Reset_();
        Frames(30);  // the rig picks the car up before its first frame
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
    }

    // Shifts as `timing` says and drives until the barrier (or the time runs out).
    DriveResult Drive(Timing timing, double maxSeconds = 20.0) {
        car->Start_();
        startTime = engine.time().fixedTime();
        double gearStart = startTime;
        int gear = car->Gear();
        while (result.stops == 0 && engine.time().fixedTime() - startTime < maxSeconds) {
            if (!car->IsMaxGear() && WantsShift(timing, engine.time().fixedTime() - gearStart)) car->NextGear();
            engine.Frame(1.0 / 60.0);
            if (car->Gear() != gear) {
                gear = car->Gear();
                gearStart = engine.time().fixedTime();
                result.shiftSeconds.push_back(gearStart - startTime);
                result.zones.push_back(LastZone());
            }
        }
        return result;
    }

    // The judgement of the last shift, read back from the colour of its burst.
    SpeedometerZone LastZone() const {
        const Color c = gauge->circleEFX->main.startColor;
        if (c == gauge->redLine->color) return SpeedometerZone::Red;
        if (c == gauge->greenLine->color) return SpeedometerZone::Green;
        return SpeedometerZone::Yellow;
    }

    bool WantsShift(Timing timing, double inGear) const {
        const float r = 1.0f - gauge->Angle() / 90.0f;
        const float red = gauge->redLine->fillAmount, green = gauge->greenLine->fillAmount;
        switch (timing) {
        case Timing::Green: return r < green - 0.01f && r > red + 0.005f;
        case Timing::Yellow: return r >= green + 0.005f && r < green + 0.06f;
        case Timing::Hasty: return inGear >= 0.4;
        case Timing::Idle: return false;
        }
        return false;
    }

    Engine engine;
    Speedometer* gauge = nullptr;
    GameObject* barrier = nullptr;
    CarController* car = nullptr;
    DriveResult result;
    double startTime = 0.0;
};

} // namespace gf::test
