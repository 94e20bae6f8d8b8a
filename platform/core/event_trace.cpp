/*
 * Writes game events as JSON, one object per line. Start makes the engine's EventTrace system and
 * opens its file; Of hands that system out only while the file is open, so callers get null at
 * other times. Emit builds a line in the reused line_ buffer and writes it in one call, and
 * EndOfFrame flushes what the frame wrote.
 */
#include "platform/core/event_trace.h"

#include "platform/core/log.h"

#include <cmath>
#include <cstdio>

namespace gf {

namespace {

// Bytes from 0x80 up pass through unchanged, so UTF-8 text keeps its form. The cast to unsigned
// char matters where char is signed: without it those bytes would be negative and be escaped as
// control characters.
void AppendText(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void AppendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";  // JSON has no infinities
        return;
    }
    char buf[48];
    // The exponent form from 1e9 on keeps the text short enough for buf: 2.5 becomes 2.5000 and
    // 2.5e9 becomes 2.500000e+09.
    std::snprintf(buf, sizeof buf, std::fabs(v) < 1e9 ? "%.4f" : "%.6e", v);
    out += buf;
}

} // namespace

EventTrace::~EventTrace() {
    if (out_) std::fclose(out_);
}

EventTrace* EventTrace::Of(Engine& engine) {
    EventTrace* trace = engine.FindSystem<EventTrace>();
    return trace && trace->out_ ? trace : nullptr;
}

EventTrace* EventTrace::Start(Engine& engine, const std::string& path) {
    EventTrace& trace = engine.System<EventTrace>();
    return trace.Open(path) ? &trace : nullptr;
}

bool EventTrace::Open(const std::string& path) {
    // Opening again closes the earlier file first. If the new one fails, out_ is null, so Emit and
    // EndOfFrame do nothing and Of returns null.
    if (out_) std::fclose(out_);
    out_ = std::fopen(path.c_str(), "w");
    if (!out_) Log::Error("events: cannot write the trace file " + path + "; the game runs without a trace");
    return out_ != nullptr;
}

void EventTrace::Emit(std::string_view event, std::initializer_list<Field> fields) {
    if (!out_) return;
    line_.clear();
    line_ += "{\"time\": ";
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", engine_.time().timeDouble());
    line_ += t;
    line_ += ", \"event\": ";
    AppendText(line_, event);
    for (const Field& f : fields) {
        line_ += ", ";
        AppendText(line_, f.key);
        line_ += ": ";
        switch (f.kind) {
        case Field::Kind::Int: line_ += std::to_string(f.i); break;
        case Field::Kind::Number: AppendNumber(line_, f.d); break;
        case Field::Kind::Flag: line_ += f.b ? "true" : "false"; break;
        case Field::Kind::Text: AppendText(line_, f.s); break;
        case Field::Kind::Null: line_ += "null"; break;
        case Field::Kind::Point:
            line_ += '[';
            AppendNumber(line_, f.p.x);
            line_ += ", ";
            AppendNumber(line_, f.p.y);
            line_ += ", ";
            AppendNumber(line_, f.p.z);
            line_ += ']';
            break;
        }
    }
    line_ += "}\n";
    std::fwrite(line_.data(), 1, line_.size(), out_);
    ++count_;
}

void EventTrace::EndOfFrame() {
    if (out_) std::fflush(out_);
}

} // namespace gf
