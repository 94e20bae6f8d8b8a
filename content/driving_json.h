#pragma once
// Small readers for the driving content files (cars, speedometer): vectors, colours, whole files.
// Bad values throw std::runtime_error with a message naming the key; the loaders turn that into a log line.
#include "platform/render/color.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace gf::driving_json {

using nlohmann::json;

// The parsed file, or nullopt after one log line naming the file and the fault.
std::optional<json> LoadFile(const std::string& path);

glm::vec2 Vec2(const json& j, const char* key, glm::vec2 fallback);
glm::vec3 Vec3(const json& j, const char* key, glm::vec3 fallback);
glm::vec3 Vec3(const json& j, const char* key);  // required
// "#RRGGBB" or "#RRGGBBAA".
Color ParseColor(const std::string& text);
Color ColorAt(const json& j, const char* key, Color fallback);
float Float(const json& j, const char* key, float fallback);
float Float(const json& j, const char* key);  // required

} // namespace gf::driving_json
