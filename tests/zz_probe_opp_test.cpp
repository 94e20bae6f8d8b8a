/*
 * Prints when each of two cars first throws in six seeded soccer matches, plus its last z, without
 * asserting anything.
 */
#include "opponents_rig.h"
#include "platform/physics/rigidbody.h"
namespace gf::opponents_test {
TEST_F(OpponentScene, ProbeArrival) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        Boot(2 + seed % 3, GameMode::Soccer, seed);
        const double t0 = Now();
        gm->StartGame();
        double at[2] = {-1, -1};
        float z[2] = {0, 0};
        // The time is kept from the first throw seen, while z is overwritten on later calls; a
        // printed -1.00 means no throw was seen.
        Run(14.0, [&] { for (int n = 0; n < 2; ++n) { if (Car(n)) z[n] = Car(n)->transform().position().z; if (at[n] < 0 && Car(n) && Car(n)->IsThrow()) at[n] = Now() - t0; } });
        std::printf("seed %u: %.2f %.2f  z %.1f %.1f perfect %d %d\n", seed, at[0], at[1], z[0], z[1], Car(0)->IsPerfect(), Car(1)->IsPerfect());
        engine.reset();
    }
}
}
