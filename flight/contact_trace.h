#pragma once
// Writes a man's first touch of a level part (a net, a post, a board, a keeper) to the event trace.
// Content adds it to those parts only while a trace is being written.
#include "platform/core/component.h"

#include <string>
#include <vector>

namespace gf {

class ContactTrace : public Component {
public:
    std::string what;  // the trace's name for the part: "net", "post", "board", "keeper"...

    void OnCollisionEnter(const Collision& collision) override;

private:
    std::vector<int> seen_;  // hitter codes already written: each body of a man touches again
};

} // namespace gf
