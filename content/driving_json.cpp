/*
 * Reads typed values out of parsed JSON. LoadFile reports a bad file by a log line and nullopt,
 * while the value readers throw, so their callers need a catch. A fallback covers only an absent
 * key: a key that is present with the wrong type, null included, throws. The vector readers share
 * Vec, and ColorAt goes through ParseColor.
 */
#include "content/driving_json.h"

#include "platform/core/log.h"

#include <fstream>
#include <stdexcept>

namespace gf::driving_json {

std::optional<json> LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Error("content: cannot open " + path);
        return std::nullopt;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, which is tested
    // below along with a root that is an array or plain value.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("content: " + path + " is not a JSON object");
        return std::nullopt;
    }
    return j;
}

namespace {
template <int N>
glm::vec<N, float> Vec(const json& v, const char* key) {
    if (!v.is_array() || v.size() != N) throw std::runtime_error(std::string("'") + key + "' needs " + std::to_string(N) + " numbers");
    glm::vec<N, float> out(0.0f);
    for (int i = 0; i < N; ++i) {
        if (!v[static_cast<size_t>(i)].is_number()) throw std::runtime_error(std::string("'") + key + "' holds a non-number");
        out[i] = v[static_cast<size_t>(i)].get<float>();
    }
    return out;
}
} // namespace

glm::vec2 Vec2(const json& j, const char* key, glm::vec2 fallback) {
    return j.contains(key) ? Vec<2>(j.at(key), key) : fallback;
}

glm::vec3 Vec3(const json& j, const char* key, glm::vec3 fallback) {
    return j.contains(key) ? Vec<3>(j.at(key), key) : fallback;
}

glm::vec3 Vec3(const json& j, const char* key) {
    if (!j.contains(key)) throw std::runtime_error(std::string("'") + key + "' is missing");
    return Vec<3>(j.at(key), key);
}

Color ParseColor(const std::string& text) {
    // The digits are checked first because stoul alone would accept a sign or a 0x prefix and stop
    // quietly at the first bad character.
    const bool shapeOk = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                         text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!shapeOk) throw std::runtime_error("'" + text + "' is not a #RRGGBB colour");
    const unsigned long v = std::stoul(text.substr(1), nullptr, 16);
    if (text.size() == 7) return Rgb(static_cast<uint32_t>(v));
    // Eight digits hold the alpha in the lowest byte: #FF800080 gives 0xFF8000 for the colour and
    // 0x80, 128 / 255 or about 0.5, for the alpha.
    return Rgb(static_cast<uint32_t>(v >> 8), static_cast<float>(v & 0xFF) / 255.0f);
}

Color ColorAt(const json& j, const char* key, Color fallback) {
    if (!j.contains(key)) return fallback;
    if (!j.at(key).is_string()) throw std::runtime_error(std::string("'") + key + "' is not a colour string");
    return ParseColor(j.at(key).get<std::string>());
}

float Float(const json& j, const char* key, float fallback) {
    if (!j.contains(key)) return fallback;
    if (!j.at(key).is_number()) throw std::runtime_error(std::string("'") + key + "' is not a number");
    return j.at(key).get<float>();
}

float Float(const json& j, const char* key) {
    if (!j.contains(key)) throw std::runtime_error(std::string("'") + key + "' is missing");
    // The key is known to exist here, so the 0.0f is not used; the call is made for its type
    // check.
    return Float(j, key, 0.0f);
}

} // namespace gf::driving_json
