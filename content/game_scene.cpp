#include "content/game_scene.h"

#include "platform/core/engine.h"

namespace gf {

void BuildGameScene(Engine& engine) {
    engine.scene().CreateObject("World");
}

} // namespace gf
