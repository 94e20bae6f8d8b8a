#pragma once
// What the shop, the chest and the achievements read and change of the player's saved progress:
// the balance, the cars, the games played and the finished sports. The game manager, above them,
// owns the save record and fills it in; every change it makes is saved at once.
#include "platform/core/ref.h"

#include <vector>

namespace gf {

class PlayerController;

class PlayerAccount {
public:
    // The game manager of the scene; empty while there is none.
    static inline Ref<PlayerAccount> Instance;

    virtual ~PlayerAccount() = default;

    virtual int Coins() const = 0;
    // Adds coins, shows the balance, saves it and counts it into the total collected.
    virtual void PlusCoin(int value) = 0;
    // Spends coins when the balance suffices (a balance equal to the price is enough); false and
    // nothing changed when it does not.
    virtual bool MinusCoin(int value) = 0;

    virtual int ChosenCar() const = 0;
    // One flag per car, by car number.
    virtual std::vector<bool> UnlockedCars() const = 0;
    virtual int GamesPlayed() const = 0;
    virtual bool SportFinished(int gameMode) const = 0;

    // Stores the chosen car.
    virtual void SaveData(int car) = 0;
    // Unlocks a car.
    virtual void SaveOpenCar(int number) = 0;

    // The player's side of the match, whose LoadCar puts a car on the road; may be empty.
    virtual PlayerController* Player() const = 0;
};

} // namespace gf
