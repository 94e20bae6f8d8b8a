#include "platform/ui/button.h"

namespace gf {

void Button::ClickEvent::Invoke() const {
    // A handler may add or clear handlers; run the ones there were when the click came.
    const auto copy = handlers;
    for (const auto& h : copy)
        if (h) h();
}

}  // namespace gf
