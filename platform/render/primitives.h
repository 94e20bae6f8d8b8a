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

// Levels of detail of the round shapes, by how big they are on screen.
// Smooth: many-sided, for big round shapes whose outline shows (a green, a wheel of fortune).
enum class MeshDetail { Fine, Medium, Coarse, Tiny, Smooth };
MeshData BuildPrimitive(MeshShape shape, MeshDetail detail = MeshDetail::Fine);
// Local bounds of a primitive: min and max corners.
void PrimitiveBounds(MeshShape shape, glm::vec3& min, glm::vec3& max);

}  // namespace gf
