/*
 * Draws cars in a second Engine and hands the pixels to the game as sprites. Get looks in the
 * cache first; otherwise Render opens the studio if needed, instantiates the car, draws and reads
 * back one image, removes the car and clears the background's alpha. A studio that failed to open
 * is remembered, so later calls give up at once.
 */
#include "content/car_pictures.h"

#include "platform/camera/main_camera.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/window/gl_context.h"

#include <cstdlib>

namespace gf {

namespace {

// The studio sky, keyed out afterwards so the shop's card shows through.
constexpr uint32_t kKey = 0xFF00FF;

void SetUpStudio(Engine& studio) {
    RenderSettings& rs = studio.System<RenderSettings>();
    rs.fog = false;
    // Both sky colours are the key, which leaves no gradient for KeyOutSky to miss.
    rs.skyTop = rs.skyHorizon = Rgb(kKey);
    rs.blobShadowStrength = 0.0f;
    rs.sunDirection = {-0.45f, -1.0f, -0.35f};
    CameraState& cam = studio.System<MainCamera>().state;
    // Three-quarter view from the front right, a little above.
    cam.position = {5.6f, 2.9f, 6.4f};
    const glm::vec3 target{0.0f, 0.8f, 0.0f};
    cam.rotation = LookRotation(target - cam.position, {0.0f, 1.0f, 0.0f}, cam.rotation);
    cam.fieldOfView = 29.0f;
}

void KeyOutSky(std::vector<uint8_t>& rgba) {
    const int kr = (kKey >> 16) & 0xFF, kg = (kKey >> 8) & 0xFF, kb = kKey & 0xFF;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // Distance is the sum of the three channel differences from 255, 0, 255. A pixel of 250,
        // 10, 245 scores 5 + 10 + 10 = 25 and turns transparent; 255, 60, 255 scores 60 and stays.
        // Car paint therefore has to keep away from this magenta.
        const int d = std::abs(rgba[i] - kr) + std::abs(rgba[i + 1] - kg) + std::abs(rgba[i + 2] - kb);
        if (d < 60) rgba[i + 3] = 0;
    }
}

} // namespace

CarPictures::CarPictures(Engine& game, std::vector<Template> cars)
    : game_(game), cars_(std::move(cars)), cache_(cars_.size()) {}

CarPictures::~CarPictures() {
    // The renderer's GL objects go while their context is still current.
    if (gl_) gl_->Bind();
    // The reverse of the order in OpenStudio. Left to member destruction, gl_ would go before
    // studio_.
    renderer_.reset();
    studio_.reset();
    gl_.reset();
}

bool CarPictures::IsCached(int number) const {
    return number >= 0 && number < static_cast<int>(cache_.size()) && static_cast<bool>(cache_[static_cast<size_t>(number)]);
}

bool CarPictures::OpenStudio() {
    // A set renderer_ means the studio is complete, which is why a failed Init resets it below.
    if (renderer_) return true;
    if (failed_) return false;
    std::string why;
    gl_ = OffscreenGl::Create(kWidth, kHeight, &why);
    if (!gl_) {
        Log::Warn("shop: no OpenGL context for the car pictures (" + why + "); the shop shows none");
        failed_ = true;
        return false;
    }
    gl_->Bind();
    studio_ = std::make_unique<Engine>(EngineConfig{.seed = 1});
    SetUpStudio(*studio_);
    renderer_ = std::make_unique<Renderer>(*studio_);
    if (!renderer_->Init()) {
        Log::Warn("shop: the car pictures' renderer did not start; the shop shows none");
        renderer_.reset();
        failed_ = true;
        return false;
    }
    return true;
}

// Takes no account of the cache: each successful call draws the car again and raises rendered_.
std::vector<uint8_t> CarPictures::Render(int number) {
    if (number < 0 || number >= static_cast<int>(cars_.size())) {
        Log::Warn("shop: no car " + std::to_string(number) + " to picture");
        return {};
    }
    if (!OpenStudio()) return {};
    gl_->Bind();
    // No frame runs in the studio: the car wakes but never starts, so it reaches no game singleton.
    GameObject& car = studio_->scene().Instantiate(cars_[static_cast<size_t>(number)]);
    car.transform().SetPosition(glm::vec3(0.0f));
    renderer_->Render(kWidth, kHeight);
    std::vector<uint8_t> rgba = renderer_->ReadPixels(kWidth, kHeight);
    studio_->scene().Destroy(car);
    // With no frames running here, the removal has to be flushed by hand, or this car could still
    // stand in the next picture.
    studio_->scene().FlushDestroyed();
    KeyOutSky(rgba);
    ++rendered_;
    return rgba;
}

Sprite CarPictures::Get(int number) {
    if (IsCached(number)) return cache_[static_cast<size_t>(number)];
    std::vector<uint8_t> rgba = Render(number);
    // Failures are not cached. This return also keeps a number out of range from reaching the
    // index below, since cache_ has one slot per car.
    if (rgba.empty()) return Sprite();
    Sprite picture = game_.System<Sprites>().DefineImage("car_picture_" + std::to_string(number), kWidth, kHeight, rgba);
    cache_[static_cast<size_t>(number)] = picture;
    return picture;
}

} // namespace gf
