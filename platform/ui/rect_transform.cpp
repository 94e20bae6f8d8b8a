/*
 * Places rectangles: anchors pick a region of the parent's frame, sizeDelta and anchoredPosition
 * adjust it, and the result is a matrix into canvas units. Nothing is cached; size, origin and
 * matrix are worked out by recursion up the parent chain at each call, so a change to a parent
 * shows at once. A null ParentRect ends the recursion and stands for the canvas frame.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"

#include <cmath>

namespace gf {

namespace {
// glm matrices are column-major, so the last three numbers are the translation column.
glm::mat3 Translate2(glm::vec2 t) { return glm::mat3(1, 0, 0, 0, 1, 0, t.x, t.y, 1); }
}  // namespace

// Read from where the x axis ends up, in the range -180 to 180: a rotation of 270 reads back as
// -90.
float RectTransform::rotation() const {
    const glm::vec3 x = transform().localRotation() * glm::vec3(1, 0, 0);
    return glm::degrees(std::atan2(x.y, x.x));
}

void RectTransform::SetRotation(float degrees) { transform().SetLocalEulerAngles({0.0f, 0.0f, degrees}); }

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

RectTransform* RectTransform::ParentRect() const {
    Transform* p = transform().parent();
    if (!p) return nullptr;
    // The canvas object's own rectangle is the whole canvas, laid out from its bottom-left corner.
    if (p->gameObject().GetComponent<Canvas>()) return nullptr;
    return p->gameObject().GetComponent<RectTransform>();
}

glm::vec2 RectTransform::ParentSize() const {
    if (RectTransform* p = ParentRect()) return p->rectSize();
    if (Canvas* c = canvas()) return c->size();
    return {1080.0f, 1920.0f};
}

void RectTransform::AnchorFrame(glm::vec2& min, glm::vec2& size) const {
    const RectTransform* parent = ParentRect();
    // Parent frames have their origin at the parent's pivot; the canvas frame at its bottom-left corner.
    min = parent ? parent->rectMin() : glm::vec2(0.0f);
    size = ParentSize();
    if (!safeArea) return;
    Canvas* c = canvas();
    if (!c) return;
    const glm::vec4 safe = c->safeArea();
    // The parent spans the canvas, so canvas units carry over with a shift to the parent's origin.
    const glm::vec2 parentOrigin = parent ? glm::vec2(parent->LocalToCanvas()[2]) : glm::vec2(0.0f);
    min = glm::vec2(safe.x, safe.y) - parentOrigin;
    size = glm::vec2(safe.z - safe.x, safe.w - safe.y);
}

glm::vec2 RectTransform::rectSize() const {
    glm::vec2 min, size;
    AnchorFrame(min, size);
    // Anchors 0 to 1 in a 1080-wide parent with sizeDelta.x = -40 give 1040; equal anchors leave
    // sizeDelta alone as the size.
    return (anchorMax - anchorMin) * size + sizeDelta;
}

glm::vec2 RectTransform::rectMin() const { return -pivot * rectSize(); }

glm::mat3 RectTransform::LocalToCanvas() const {
    const RectTransform* parent = ParentRect();
    glm::vec2 parentMin, parentSize;
    AnchorFrame(parentMin, parentSize);
    // The pivot picks the point between the anchors: with anchors 0 and 1, pivot 0.5 and a parent
    // from -540 to 540, x is 0.
    const glm::vec2 anchorRef = parentMin + (anchorMin + (anchorMax - anchorMin) * pivot) * parentSize;
    const glm::vec2 pos = anchorRef + anchoredPosition;
    const float r = glm::radians(rotation());
    const float c = std::cos(r), s = std::sin(r);
    const glm::vec2 scale(transform().localScale());
    const glm::mat3 rs(c * scale.x, s * scale.x, 0, -s * scale.y, c * scale.y, 0, 0, 0, 1);
    // Scale, then rotation, both about the pivot, then the shift.
    const glm::mat3 local = Translate2(pos) * rs;
    return parent ? parent->LocalToCanvas() * local : local;
}

glm::vec2 RectTransform::canvasPosition() const { return glm::vec2(LocalToCanvas()[2]); }

void RectTransform::SetCanvasPosition(glm::vec2 p) {
    const glm::vec2 now = canvasPosition();
    // The move, brought into the parent's frame (which may be rotated or scaled).
    glm::mat3 parentM(1.0f);
    if (const RectTransform* parent = ParentRect()) parentM = parent->LocalToCanvas();
    // The zero w leaves out the parent's translation: a move is a direction, not a point.
    const glm::vec3 d = glm::inverse(parentM) * glm::vec3(p - now, 0.0f);
    anchoredPosition += glm::vec2(d);
}

bool RectTransform::Contains(glm::vec2 canvasPoint) const {
    const glm::mat3 m = LocalToCanvas();
    // A rectangle scaled to nothing has no inverse and contains no point.
    if (std::abs(glm::determinant(m)) < 1e-12f) return false;
    const glm::vec2 local(glm::inverse(m) * glm::vec3(canvasPoint, 1.0f));
    const glm::vec2 mn = rectMin(), mx = mn + rectSize();
    return local.x >= mn.x && local.x <= mx.x && local.y >= mn.y && local.y <= mx.y;
}

}  // namespace gf
