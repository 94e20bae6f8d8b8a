#pragma once
// A computer opponent's thrown man: launched from its car at the barrier, never steered, reports
// wins as the opponent's, and in bowling asks for the opponent's second throw once he comes to rest.
// His coming to rest never ends the match.
#include "flight/ragdoll_man.h"

#include <glm/vec3.hpp>

namespace gf {

class EnemyMan : public RagdollMan {
public:
    void Init(int number) { numberEnemy = number; }
    // Arms the second bowling throw.
    void BowlingOn() { secondTryBowling = true; }
    // Activates, places and launches the man; his root keeps the rotation of its template.
    virtual void Throw(const glm::vec3& end, const glm::vec3& startPoint, float angle);

    int NumberEnemy() const { return numberEnemy; }
    bool SecondTryBowling() const { return secondTryBowling; }
    int CounterVelocityInvoke() const { return counterVelocityInvoke; }

    void WhoWin() override;
    int WhoHit() override { return numberEnemy + 1; }
    void ManSkipping() override;

    void Start() override;

protected:
    float SoundGain() const override { return 0.5f; }

private:
    void CheckNullVelocity();

    bool secondTryBowling = false;
    int numberEnemy = 0;
    int counterVelocityInvoke = 0;
};

} // namespace gf
