/*
 * Generates triangle meshes with normals for the unit shapes, picking side counts from the wanted
 * detail. Box and wedge go through Face, which gives each face its own vertices so that edges
 * shade hard; round walls come from sweeping a profile or a tube around y, with shared vertices
 * for smooth shading. Each shape function fills its own Builder and returns the mesh by value. Tri
 * turns triangles to match their vertex normals, so those normals must be in place before it is
 * called.
 */
#include "platform/render/primitives.h"

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

namespace gf {

namespace {


struct Builder {
    MeshData m;
    // Indices are 16-bit, so a mesh can hold at most 65536 vertices; the largest here, the smooth
    // sphere, has 26 rows of 65, or 1690.
    uint16_t Vertex(glm::vec3 p, glm::vec3 n) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        return static_cast<uint16_t>(m.positions.size() - 1);
    }
    // A triangle wound counter-clockwise seen from the side its normal points to.
    void Tri(uint16_t a, uint16_t b, uint16_t c) {
        const glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        if (glm::dot(n, m.normals[a] + m.normals[b] + m.normals[c]) < 0.0f) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // A flat face from a convex outline.
    void Face(const std::vector<glm::vec3>& pts) {
        // The first three points set the normal, so they must not lie on one line, and the outline
        // must be flat.
        const glm::vec3 n = glm::normalize(glm::cross(pts[1] - pts[0], pts[2] - pts[0]));
        std::vector<uint16_t> ids;
        for (auto& p : pts) ids.push_back(Vertex(p, n));
        for (size_t i = 1; i + 1 < ids.size(); ++i) Tri(ids[0], ids[i], ids[i + 1]);
    }
};

MeshData Box() {
    Builder b;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = s;
            // u must not be parallel to n, or the cross product would be zero; the y faces
            // therefore use x. The corner order below then makes the face normal equal n, pointing
            // outwards.
            const glm::vec3 u = axis == 1 ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
            const glm::vec3 v = glm::cross(n, u);
            b.Face({n * h - u * h - v * h, n * h + u * h - v * h, n * h + u * h + v * h, n * h - u * h + v * h});
        }
    return b.m;
}

// A surface of revolution about y: profile points (radius, y) from bottom to top with their normals.
void Lathe(Builder& b, const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals, int segments) {
    const size_t rows = profile.size();
    std::vector<uint16_t> ids;
    // The last column repeats the first position, so each row has segments + 1 vertices and the
    // quads need no wrap-around.
    for (size_t r = 0; r < rows; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * glm::pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 dir(std::sin(a), 0, std::cos(a));
            ids.push_back(b.Vertex(dir * profile[r].x + glm::vec3(0, profile[r].y, 0),
                                   glm::normalize(dir * normals[r].x + glm::vec3(0, normals[r].y, 0))));
        }
    const int stride = segments + 1;
    for (size_t r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint16_t a = ids[r * stride + s], c = ids[r * stride + s + 1];
            const uint16_t d = ids[(r + 1) * stride + s], e = ids[(r + 1) * stride + s + 1];
            // Where a row shrinks to a point on the axis, the quad's edge there has no length, so
            // only the other triangle is added. The tolerance also catches sin(pi), which is not
            // exactly 0 in floats.
            if (profile[r].x > 1e-5f) b.Tri(a, c, e);
            if (profile[r + 1].x > 1e-5f) b.Tri(a, e, d);
        }
}

// The rim gets vertices of its own instead of sharing the wall's: its normals point along y, and
// shared ones would round off the edge.
void Cap(Builder& b, float y, float radius, float ny, int segments) {
    std::vector<glm::vec3> pts;
    for (int s = 0; s < segments; ++s) {
        const float a = 2 * glm::pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
        pts.push_back({std::sin(a) * radius, y, std::cos(a) * radius});
    }
    const uint16_t c = b.Vertex({0, y, 0}, {0, ny, 0});
    std::vector<uint16_t> ids;
    for (auto& p : pts) ids.push_back(b.Vertex(p, {0, ny, 0}));
    for (int s = 0; s < segments; ++s) b.Tri(c, ids[s], ids[(s + 1) % segments]);
}

MeshData Sphere(float radius, float stretch, int segments, int rings) {
    // stretch > 0 splits the sphere into two half-spheres `stretch` apart (a capsule).
    Builder b;
    std::vector<glm::vec2> prof, norms;
    // The equator row is made twice, once per half. With stretch 1 the two lie at y = -0.5 and
    // 0.5, and the strip between them is the capsule's straight wall; with 0 they coincide. rings
    // must be even, or halving it would drop a step and leave the top open: 5 would end at 4/5 of
    // pi.
    for (int half = 0; half < 2; ++half)
        for (int r = 0; r <= rings / 2; ++r) {
            const float t = (static_cast<float>(r + half * (rings / 2)) / static_cast<float>(rings)) * glm::pi<float>();  // 0 bottom .. pi top
            const float y = -std::cos(t), x = std::sin(t);
            const float off = half == 0 ? -stretch / 2 : stretch / 2;
            prof.push_back({x * radius, y * radius + off});
            norms.push_back({x, y});
        }
    Lathe(b, prof, norms, segments);
    return b.m;
}

MeshData Cylinder(int segments) {
    Builder b;
    Lathe(b, {{0.5f, -1.0f}, {0.5f, 1.0f}}, {{1, 0}, {1, 0}}, segments);
    Cap(b, 1.0f, 0.5f, 1.0f, segments);
    Cap(b, -1.0f, 0.5f, -1.0f, segments);
    return b.m;
}

MeshData Cone(int segments) {
    Builder b;
    // Perpendicular to the side, which runs from (0.5, -0.5) to (0, 0.5), a step of (-0.5, 1): 1 *
    // -0.5 + 0.5 * 1 = 0.
    const glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));
    Lathe(b, {{0.5f, -0.5f}, {0.0f, 0.5f}}, {n, n}, segments);
    Cap(b, -0.5f, 0.5f, -1.0f, segments);
    return b.m;
}

MeshData Torus(int segments, int sides) {
    Builder b;
    // Ring radius plus tube radius is 0.5, which matches PrimitiveBounds.
    const float R = 0.4f, r = 0.1f;
    std::vector<uint16_t> ids;
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * glm::pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 dir(std::sin(a), 0, std::cos(a));
        for (int j = 0; j <= sides; ++j) {
            const float c = 2 * glm::pi<float>() * static_cast<float>(j) / static_cast<float>(sides);
            const glm::vec3 n = dir * std::cos(c) + glm::vec3(0, std::sin(c), 0);
            ids.push_back(b.Vertex(dir * R + n * r, n));
        }
    }
    const int stride = sides + 1;
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            const uint16_t a = ids[i * stride + j], c = ids[i * stride + j + 1];
            const uint16_t d = ids[(i + 1) * stride + j], e = ids[(i + 1) * stride + j + 1];
            b.Tri(a, d, e);
            b.Tri(a, e, c);
        }
    return b.m;
}

MeshData Wedge() {
    Builder b;
    const glm::vec3 A(-0.5f, -0.5f, -0.5f), B(0.5f, -0.5f, -0.5f), C(0.5f, -0.5f, 0.5f), D(-0.5f, -0.5f, 0.5f);
    const glm::vec3 E(-0.5f, 0.5f, 0.5f), F(0.5f, 0.5f, 0.5f);
    b.Face({A, B, C, D});  // bottom
    b.Face({D, C, F, E});  // back wall at +z
    b.Face({A, E, F, B});  // slope
    b.Face({A, D, E});     // sides
    b.Face({B, F, C});
    // Faces built from outlines take their normal from the winding; make each point outwards.
    for (size_t i = 0; i < b.m.indices.size(); i += 3) {
        const glm::vec3 p0 = b.m.positions[b.m.indices[i]], p1 = b.m.positions[b.m.indices[i + 1]], p2 = b.m.positions[b.m.indices[i + 2]];
        const glm::vec3 centre = (p0 + p1 + p2) / 3.0f;
        const glm::vec3 n = glm::normalize(glm::cross(p1 - p0, p2 - p0));
        // The reference point is the wedge's centroid: the y/z triangle has corners at y -0.5,
        // -0.5 and 0.5, averaging -0.1667, and its z values average 0.1667. n dates from before
        // the swap, so the normal needs its own test below.
        if (glm::dot(n, centre - glm::vec3(0, -0.1667f, 0.1667f)) < 0) std::swap(b.m.indices[i + 1], b.m.indices[i + 2]);
        for (int k = 0; k < 3; ++k) b.m.normals[b.m.indices[i + k]] = glm::dot(n, centre - glm::vec3(0, -0.1667f, 0.1667f)) < 0 ? -n : n;
    }
    return b.m;
}

MeshData Plane() {
    Builder b;
    const float h = 0.5f;
    const uint16_t a = b.Vertex({-h, 0, -h}, {0, 1, 0}), c = b.Vertex({h, 0, -h}, {0, 1, 0});
    const uint16_t d = b.Vertex({h, 0, h}, {0, 1, 0}), e = b.Vertex({-h, 0, h}, {0, 1, 0});
    // In this order the cross product points down, so Tri swaps the last two.
    b.Tri(a, c, d);
    b.Tri(a, d, e);
    return b.m;
}

}  // namespace

MeshData BuildPrimitive(MeshShape shape, MeshDetail detail) {
    // The coarser versions are for things far away or small on screen; the tiny ones for a few pixels.
    const bool tiny = detail == MeshDetail::Tiny, coarse = detail == MeshDetail::Coarse || tiny;
    const bool medium = detail == MeshDetail::Medium, smooth = detail == MeshDetail::Smooth;
    // Tiny sets coarse as well, so it must be tested first.
    const int seg = smooth ? 64 : tiny ? 8 : coarse ? 10 : medium ? 14 : 20;
    const int rings = smooth ? 24 : tiny ? 4 : coarse ? 6 : medium ? 10 : 14;
    switch (shape) {
    case MeshShape::Box: return Box();
    case MeshShape::Sphere: return Sphere(0.5f, 0.0f, seg, rings);
    case MeshShape::Capsule: return Sphere(0.5f, 1.0f, seg, rings);
    case MeshShape::Cylinder: return Cylinder(seg);
    case MeshShape::Cone: return Cone(seg);
    case MeshShape::Plane: return Plane();
    case MeshShape::Wedge: return Wedge();
    case MeshShape::Torus: return smooth ? Torus(64, 12) : tiny ? Torus(8, 4) : coarse ? Torus(12, 5) : medium ? Torus(18, 7) : Torus(28, 10);
    }
    return Box();
}

// Must be kept in step with the sizes built above; the default covers box, sphere, cone and wedge,
// which fit the unit cube.
void PrimitiveBounds(MeshShape shape, glm::vec3& mn, glm::vec3& mx) {
    switch (shape) {
    case MeshShape::Capsule:
    case MeshShape::Cylinder: mn = {-0.5f, -1.0f, -0.5f}; mx = {0.5f, 1.0f, 0.5f}; return;
    case MeshShape::Plane: mn = {-0.5f, 0.0f, -0.5f}; mx = {0.5f, 0.0f, 0.5f}; return;
    case MeshShape::Torus: mn = {-0.5f, -0.1f, -0.5f}; mx = {0.5f, 0.1f, 0.5f}; return;
    default: mn = glm::vec3(-0.5f); mx = glm::vec3(0.5f); return;
    }
}

}  // namespace gf
