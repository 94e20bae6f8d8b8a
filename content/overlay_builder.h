#pragma once
// Builds overlay rectangles, pictures, labels, buttons and text inputs from a content entry.
//
//   { "name": "PlayButton", "anchor": [0.5, 0], "pivot": [0.5, 0], "pos": [0, 380], "size": [600, 210],
//     "image": { "sprite": "pill", "type": "sliced", "color": "#2fc95a" }, "button": true,
//     "children": [ ... ] }
//
// "anchorMin" and "anchorMax" in place of "anchor" span a band (the size adds to the span);
// "stretch": true fills the parent (with "inset"); "active": false stores the node hidden.
// "safe": true takes the anchors as fractions of the screen's safe area (for a node whose parent
// fills the screen); "cover": true marks a panel that covers the play view (gauges and name labels
// give way while it is shown); "keepLabelsOut": true keeps the world's name labels out of the node's
// whole rectangle.
// "rotation" turns the node (degrees, counter-clockwise). Filled images take "fill" (horizontal,
// vertical, radial90), "fillOrigin" and "clockwise".
// A bad value takes its default with a log line; a child that is no object is left out alone.
#include "content/content_reader.h"

#include <string>
#include <unordered_map>

namespace gf {

class GameObject;
class Scene;
class Transform;

using OverlayNodes = std::unordered_map<std::string, GameObject*>;

// Builds `node` and its children under `parent`; every node is recorded in `nodes` by name.
GameObject& BuildOverlayNode(Scene& scene, const content::Entry& node, Transform* parent, OverlayNodes& nodes);

} // namespace gf
