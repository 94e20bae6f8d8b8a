#pragma once
// The shop's car pictures, rendered from the car templates themselves: each one the first time it is
// asked for, then kept as a sprite, so start-up renders nothing. Rendering happens in a private studio
// scene with its own offscreen OpenGL context; the game's scene is never touched.
#include "platform/core/scene.h"
#include "platform/render/sprite.h"

#include <memory>
#include <vector>

namespace gf {

class Engine;
class OffscreenGl;
class Renderer;

class CarPictures {
public:
    static constexpr int kWidth = 192, kHeight = 144;

    CarPictures(Engine& game, std::vector<Template> cars);
    ~CarPictures();
    CarPictures(const CarPictures&) = delete;
    CarPictures& operator=(const CarPictures&) = delete;

    // The picture of car `number`, named "car_picture_<number>" in the game's sprites. Empty (with one
    // log line) for a number outside the cars, or when no OpenGL context can be made here.
    Sprite Get(int number);
    bool IsCached(int number) const;
    int renderedCount() const { return rendered_; }

    // The studio render of one car, RGBA8 top row first with a transparent background; empty on failure.
    std::vector<uint8_t> Render(int number);

private:
    bool OpenStudio();

    Engine& game_;
    std::vector<Template> cars_;
    std::vector<Sprite> cache_;
    std::unique_ptr<Engine> studio_;
    std::unique_ptr<OffscreenGl> gl_;
    std::unique_ptr<Renderer> renderer_;
    bool failed_ = false;
    int rendered_ = 0;
};

} // namespace gf
