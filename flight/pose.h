#pragma once
// One rag-doll pose as Euler angles in degrees, one per body. Kept as content; nothing in play reads it.
#include <glm/vec3.hpp>

namespace gf {

struct Pose {
    glm::vec3 Pelvis{-90.0f, 0.0f, 90.0f};
    glm::vec3 L_Thigh{0.007f, 179.769f, -0.704f};
    glm::vec3 L_Calf{0.0f, 0.0f, 4.496f};
    glm::vec3 R_Thigh{-0.006f, -179.768f, -0.704f};
    glm::vec3 R_Calf{0.0f, 0.0f, 4.496f};
    glm::vec3 Spine{0.0f, 0.0f, 4.496f};
    glm::vec3 L_UpperArm{0.324f, 0.068f, -1.154f};
    glm::vec3 L_Forearm{0.0f, 0.0f, 2.187f};
    glm::vec3 R_UpperArm{-0.324f, -0.068f, -1.154f};
    glm::vec3 R_Forearm{0.0f, 0.0f, 2.187f};
    glm::vec3 Head{0.0f, 0.0f, 2.187f};
};

} // namespace gf
