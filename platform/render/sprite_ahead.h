#pragma once
// Sprite pictures painted ahead of the first frame, by a start-up job while the window opens: the
// renderer then only copies them into its texture. Only a guess at what the first screen shows; a
// picture not painted ahead is painted when drawn, as always, so the picture on screen is the same.
#include "platform/core/engine.h"
#include "platform/render/sprite.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gf {

class Scene;

class SpritesAhead : public EngineSystem {
public:
    explicit SpritesAhead(Engine&) {}
    // Paints these sprites and the ones just beside them in the atlas (which the renderer sends
    // along), unless already painted.
    void Paint(const Sprites& sprites, const std::vector<const SpriteInfo*>& wanted);
    // Hands over the sprite's pixels when painted ahead and still current (not drawn anew since):
    // swapped into `rgba`, and forgotten here.
    bool Take(const SpriteInfo& info, std::vector<uint8_t>& rgba);
    size_t count() const { return painted_.size(); }
    // The sprites still held, in atlas order.
    std::vector<int> indices() const;

private:
    struct Painted {
        uint32_t generation = 0;
        std::vector<uint8_t> rgba;
    };
    std::unordered_map<int, Painted> painted_;  // by sprite index
};

// The sprites of the scene's shown pictures, particles and sprite renderers.
std::vector<const SpriteInfo*> SceneSprites(const gf::Scene& scene);

}  // namespace gf
