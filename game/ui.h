#pragma once
// The screens: menus, end panels, labels, the name input, the tutorial panels.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

#include <string>

namespace gf {

class UI : public Component {
public:
    Ref<GameObject> trainingPanel1;
    Ref<GameObject> trainingPanel2;
    Ref<GameObject> continueFromBonusButton;

    virtual void UpdateLevel() = 0;                       // "LEVEL " and the saved level
    virtual void UpdateBonus() = 0;                       // "BONUS"
    virtual void UpdateCoin() = 0;                        // the balance
    virtual void ShowLose(bool value) = 0;
    virtual void ShowEnemyWon(int numberEnemy) = 0;       // names the winning opponent
    virtual void LoadInputData(const std::string& name) = 0;  // the text of the name input
    virtual Routine WinDelay() = 0;                       // the win sequence
};

} // namespace gf
