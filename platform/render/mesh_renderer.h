#pragma once
// A solid primitive drawn with the object's transform. Bigger things are built from several of them
// on child objects.
#include "platform/core/component.h"
#include "platform/render/color.h"

#include <glm/vec3.hpp>

namespace gf {

// Unit primitives, centred on the object's origin:
//   Box       1 × 1 × 1
//   Sphere    diameter 1
//   Capsule   diameter 1, height 2 along y (half-spheres included)
//   Cylinder  diameter 1, height 2 along y
//   Cone      base diameter 1 at y = -0.5, apex at y = +0.5
//   Plane     1 × 1 in x/z, facing +y (scale it up for ground)
//   Wedge     1 × 1 × 1 ramp: full height at z = +0.5, zero at z = -0.5 (a kicker or a ramp along +z)
//   Torus     ring of outer diameter 1 in x/z, tube diameter 0.2 (hoops, rims)
enum class MeshShape { Box, Sphere, Capsule, Cylinder, Cone, Plane, Wedge, Torus };

struct Material {
    Color color = Colors::White;
    // Added to the lit colour; a glowing light or a marker.
    glm::vec3 emission{0.0f};
    // Drawn flat in its colour, with no light or fog (markers, sky props).
    bool unlit = false;
    // 0 = matte, 1 = shiny; a soft highlight from the sun.
    float gloss = 0.25f;
    // Drawn as moving water in its colour: waves run across it, it is deep and dark looking down into
    // it and takes the sky's colour at a glance (alpha lets the floor show through).
    bool water = false;
};

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshShape s, Color c) : shape(s) { material.color = c; }

    MeshShape shape = MeshShape::Box;
    Material material;
    // A soft dark disc on the ground under the object, sized from its footprint.
    bool castsBlobShadow = false;
    // Ground that blob shadows land on (its top face). Without any, shadows sit on RenderSettings::groundHeight.
    bool receivesBlobShadow = false;
    // Always drawn many-sided: a big round shape whose outline would show its corners.
    bool smooth = false;
    // Never drawn finer than the coarse detail: a soft shape that needs no more (a cloud).
    bool coarse = false;
};

}  // namespace gf
