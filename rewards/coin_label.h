#pragma once
// The balance on a panel that covers the top bar's coin label: it follows the coins while shown.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace gf {

class Text;

class CoinLabel : public Component {
public:
    Ref<Text> text;

    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh();
};

} // namespace gf
