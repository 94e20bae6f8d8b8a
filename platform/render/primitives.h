#pragma once
// Triangle meshes of the unit primitives (see MeshShape), wound counter-clockwise seen from outside.
#include "platform/render/mesh_renderer.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace gf {

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<uint16_t> indices;
};

// coarse: fewer segments on round shapes, for things far away.
MeshData BuildPrimitive(MeshShape shape, bool coarse = false);
// Local bounds of a primitive: min and max corners.
void PrimitiveBounds(MeshShape shape, glm::vec3& min, glm::vec3& max);

}  // namespace gf
