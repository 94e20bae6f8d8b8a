#pragma once
// The trace of game events (--events FILE): one JSON line per event, game time first, then the
// event's kind and its fields. Code at every layer writes to it through its engine; when no trace
// was asked for the engine has no such system and an emitter costs one lookup.
//
//   if (EventTrace* trace = EventTrace::Of(engine()))
//       trace->Emit("shift", {{"racer", "player"}, {"gear", gear}, {"zone", "Green"}});
#include "platform/core/engine.h"

#include <cstdio>
#include <glm/vec3.hpp>
#include <initializer_list>
#include <string>
#include <string_view>

namespace gf {

class EventTrace : public EngineSystem {
public:
    // One field of an event: a key and a number, a flag, a text or a point.
    struct Field {
        enum class Kind { Int, Number, Flag, Text, Point, Null };
        Field(std::string_view k, int v) : key(k), kind(Kind::Int), i(v) {}
        Field(std::string_view k, long long v) : key(k), kind(Kind::Int), i(v) {}
        Field(std::string_view k, double v) : key(k), kind(Kind::Number), d(v) {}
        Field(std::string_view k, float v) : key(k), kind(Kind::Number), d(v) {}
        Field(std::string_view k, bool v) : key(k), kind(Kind::Flag), b(v) {}
        Field(std::string_view k, const char* v) : key(k), kind(v ? Kind::Text : Kind::Null), s(v ? v : "") {}
        Field(std::string_view k, std::string_view v) : key(k), kind(Kind::Text), s(v) {}
        Field(std::string_view k, const std::string& v) : key(k), kind(Kind::Text), s(v) {}
        Field(std::string_view k, const glm::vec3& v) : key(k), kind(Kind::Point), p(v) {}
        std::string_view key;
        Kind kind;
        long long i = 0;
        double d = 0.0;
        bool b = false;
        std::string_view s;
        glm::vec3 p{0.0f};
    };

    explicit EventTrace(Engine& engine) : engine_(engine) {}
    ~EventTrace() override;

    // The engine's trace while one is written, else nullptr.
    static EventTrace* Of(Engine& engine);
    // Starts a trace of `engine` into `path`, replacing the file. Nullptr, with a log line, when the
    // file cannot be opened: the game then runs without a trace.
    static EventTrace* Start(Engine& engine, const std::string& path);

    void Emit(std::string_view event, std::initializer_list<Field> fields = {});
    int eventCount() const { return count_; }

    // How the trace names a racer: "player" for -1, "enemy0" and "enemy1" for the opponents.
    static std::string Racer(int numberEnemy) {
        return numberEnemy < 0 ? std::string("player") : "enemy" + std::to_string(numberEnemy);
    }

    void EndOfFrame() override;  // lines reach the file once a frame

private:
    bool Open(const std::string& path);

    Engine& engine_;
    std::FILE* out_ = nullptr;
    std::string line_;
    int count_ = 0;
};

} // namespace gf
