#pragma once
// The end-of-match coin counter: pays the match's reward at once, then counts it up on screen.
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <string>

namespace gf {

class Text;

class EndMoney : public Component {
public:
    static constexpr int kWinMin = 32, kWinMax = 56;    // [min, max)
    static constexpr int kLoseMin = 4, kLoseMax = 16;

    Ref<Text> coinTMP;
    int curValue = 0;
    int maxvalue = 0;
    const std::string plusSymbol = "+";

    void Calculate(bool isWin);
    void Hide();
    void Update() override;
};

} // namespace gf
