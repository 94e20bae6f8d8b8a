#pragma once
// 2D shapes; a 2D collider belongs to the nearest Rigidbody2D on its object or above it,
// otherwise it is static. Fields may change at any time: the next step picks them up.
#include "platform/core/component.h"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace gf {

class Rigidbody2D;
struct Collider2DState;  // private to the 2D physics implementation

struct Shape2DDesc {
    enum class Kind { Circle, Box, Polygon };
    Kind kind = Kind::Box;
    glm::vec2 offset{0.0f};
    glm::vec2 size{1.0f};  // box
    float radius = 0.5f;   // circle
    std::vector<glm::vec2> points;  // polygon, convex, at most 8
    bool operator==(const Shape2DDesc&) const = default;
};

class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;

    glm::vec2 offset{0.0f};
    float friction = 0.4f;
    float bounciness = 0.0f;

    Rigidbody2D* attachedRigidbody() const;
    virtual Shape2DDesc Describe() const = 0;

    void OnEnable() override;
    void OnDisable() override;

    Collider2DState& state() const { return *state_; }  // for the 2D physics implementation only

private:
    std::unique_ptr<Collider2DState> state_;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    Shape2DDesc Describe() const override;
};

class BoxCollider2D : public Collider2D {
public:
    glm::vec2 size{1.0f};
    Shape2DDesc Describe() const override;
};

class PolygonCollider2D : public Collider2D {
public:
    std::vector<glm::vec2> points;  // convex, counter-clockwise, 3 to 8 points
    Shape2DDesc Describe() const override;
};

} // namespace gf
