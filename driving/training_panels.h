#pragma once
// The two tutorial panels of the first level, as the driving code asks for them. The game manager,
// above it, fills it in.
#include "platform/core/ref.h"

namespace gf {

class TrainingPanels {
public:
    // The game manager of the scene; empty while there is none.
    static inline Ref<TrainingPanels> Instance;

    virtual ~TrainingPanels() = default;
    virtual bool FirstTrainingDue() const = 0;   // panel 1 (gear shift) is still to be shown
    virtual bool SecondTrainingDue() const = 0;  // panel 2 (steering the man) is still to be shown
    virtual void ShowFirstTraining(bool value) = 0;
    virtual void ShowSecondTraining(bool value) = 0;
};

} // namespace gf
