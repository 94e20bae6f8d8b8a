/*
 * Paints sprite pixels into buffers kept by sprite index, so that a renderer can take them
 * ready-made. SceneSprites gathers the distinct sprites of a scene's active objects, Paint turns
 * such a list into buffers, and Take gives one up and drops it. A buffer counts only while its
 * generation equals the sprite's. The map has no lock, so Paint must be done before Take is
 * called.
 */
#include "platform/render/sprite_ahead.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/image.h"

#include <algorithm>

namespace gf {

void SpritesAhead::Paint(const Sprites& sprites, const std::vector<const SpriteInfo*>& wanted) {
    // The renderer sends a sprite's neighbours along with it, so they are painted ahead too.
    std::vector<bool> chosen(static_cast<size_t>(sprites.count()), false);
    // Marking by index first paints a sprite once even when it lies beside several wanted ones.
    // The wanted sprite marks itself too, as its own rectangle overlaps the widened one.
    for (const SpriteInfo* si : wanted) {
        if (!si || si->index < 0 || si->index >= sprites.count()) continue;
        sprites.ForEachNeighbour(*si, [&chosen](const SpriteInfo& n) { chosen[static_cast<size_t>(n.index)] = true; });
    }
    for (int i = 0; i < sprites.count(); ++i) {
        if (!chosen[static_cast<size_t>(i)]) continue;
        const SpriteInfo& si = sprites.ByIndex(i);
        // A stale entry falls through and is painted again under the new generation.
        if (auto it = painted_.find(i); it != painted_.end() && it->second.generation == si.generation) continue;
        Painted& p = painted_[i];
        p.generation = si.generation;
        sprites.Paint(si, p.rgba);
    }
}

bool SpritesAhead::Take(const SpriteInfo& info, std::vector<uint8_t>& rgba) {
    const auto it = painted_.find(info.index);
    if (it == painted_.end()) return false;
    const bool current = it->second.generation == info.generation;
    if (current) rgba.swap(it->second.rgba);
    // A stale entry goes as well; `rgba` is then left untouched and the caller has to paint.
    painted_.erase(it);
    return current;
}

std::vector<int> SpritesAhead::indices() const {
    std::vector<int> out;
    out.reserve(painted_.size());
    for (const auto& [index, painted] : painted_) out.push_back(index);
    // The map has no order of its own.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<const SpriteInfo*> SceneSprites(const Scene& scene) {
    std::vector<const SpriteInfo*> out;
    const auto add = [&out](const Sprite& s) {
        if (s && std::find(out.begin(), out.end(), s.info()) == out.end()) out.push_back(s.info());
    };
    scene.ForEachObject([&](GameObject& obj) {
        if (!obj.activeInHierarchy()) return;
        for (const Image* img : obj.GetComponents<Image>()) add(img->sprite);
        for (const SpriteRenderer* sr : obj.GetComponents<SpriteRenderer>()) add(sr->sprite);
        for (const ParticleSystem* ps : obj.GetComponents<ParticleSystem>()) add(ps->renderer.sprite);
    });
    return out;
}

}  // namespace gf
