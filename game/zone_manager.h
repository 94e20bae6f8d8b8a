#pragma once
// Places the levels and keeps the progress through the sports; sits on the game manager's object.
#include "platform/core/component.h"

namespace gf {

class ZoneManager : public Component {
public:
    virtual bool BonusLvl() const = 0;              // the bonus level is the current level
    virtual void FirstLoadProgress() = 0;           // places the level to continue with at start-up
    virtual void ReloadZoneAsync() = 0;             // places the current level again
    virtual void NextZoneAsync() = 0;               // places the next level or the bonus level
    virtual void CalculateAndSaveNextZones() = 0;   // advances and saves the progress after a win
    virtual void ResetBonus() = 0;                  // ends the bonus state
};

} // namespace gf
