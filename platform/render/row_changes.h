#pragma once
// Which rows of a picture that the game draws into (the sprite and glyph atlases) changed since a
// version the renderer last uploaded, so that it sends only those rows: a whole atlas is megabytes,
// and a browser copies every byte of an upload.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <glm/vec2.hpp>

namespace gf {

class RowChanges {
public:
    explicit RowChanges(int height) : height_(height) {}
    // The version grows with every change; the first (1) is the picture as it was made.
    uint64_t version() const { return version_; }
    void Mark(int from, int to) {
        ++version_;
        log_.push_back({version_, std::clamp(from, 0, height_), std::clamp(to, 0, height_)});
        if (log_.size() > kKept) log_.pop_front();
    }
    // The rows [x, y) that cover every change after version `since`: all of them for a version older
    // than the changes still remembered, none for the current one.
    glm::ivec2 Since(uint64_t since) const {
        if (since >= version_) return {0, 0};
        if (log_.empty() || log_.front().version > since + 1) return {0, height_};
        glm::ivec2 rows{height_, 0};
        for (const Change& c : log_)
            if (c.version > since) rows = {std::min(rows.x, c.from), std::max(rows.y, c.to)};
        return rows;
    }

private:
    struct Change {
        uint64_t version;
        int from, to;
    };
    static constexpr size_t kKept = 64;
    int height_;
    uint64_t version_ = 1;
    std::deque<Change> log_;
};

}  // namespace gf
