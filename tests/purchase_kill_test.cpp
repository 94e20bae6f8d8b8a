// Purchases and chest openings killed part-way. Every change the game makes reaches the disk as a
// whole file put in place by a rename, so the states a kill can leave are exactly those between
// two renames: the buyer process is killed just before its k-th rename, for every k of the
// purchase, and the next start must find the reward, the coins or both, never neither, and never a
// reward paid twice.
#include "rewards_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <dlfcn.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int> g_renames{0};
std::atomic<int> g_killBefore{0};  // 0: never

} // namespace

// Every rename of this test program comes through here; it only counts until a test arms it.
extern "C" int rename(const char* from, const char* to) {
    using Real = int (*)(const char*, const char*);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "rename"));
    const int n = ++g_renames;
    if (g_killBefore > 0 && n == g_killBefore) ::kill(::getpid(), SIGKILL);
    return real(from, to);
}

namespace gf {
namespace {

using testing::RewardsRig;
using Scene = RewardsRig::Scene;

struct State {
    int coins = 0;
    std::vector<bool> cars;
    int owed = 0, opened = 0;
    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& os, const State& s) {
    os << "{coins " << s.coins << ", cars";
    for (size_t c = 0; c < s.cars.size(); ++c)
        if (s.cars[c]) os << " " << c;
    return os << ", owed " << s.owed << ", opened " << s.opened << "}";
}

// The game as the next start finds it, after it has finished any opening cut short.
State AfterRestart(RewardsRig& rig) {
    rig.Boot();
    State s{GameManager::Coin, rig.gm->UnlockedCars(), rig.chest->Unopened(), rig.Prefs().GetInt("Chests")};
    EXPECT_FALSE(rig.Prefs().HasKey(Chest::kOpeningKey));
    EXPECT_EQ(RewardsRig::OnDisk().coin, s.coins);
    EXPECT_EQ(*RewardsRig::OnDisk().unlockCars, s.cars);
    rig.engine.reset();
    return s;
}

struct Purchase {
    const char* name;
    int coins;                                 // at the start
    std::function<void(RewardsRig&)> prepare;  // not counted
    std::function<void(RewardsRig&)> buy;      // counted and killed
    // The states allowed besides the start and the reference run's end, from those two.
    std::function<std::vector<State>(const State& start, const State& end)> between;
    // Writes of the save file the purchase makes: the save hooks of one frame share one write, so a
    // random unlock (car and price in the same frame) is a single step.
    int renames;
};

// Runs the purchase in a child from the files the test wrote; killed before rename `killBefore`
// (0: never). Returns the child's status.
int RunBuyer(RewardsRig& rig, const Purchase& p, int killBefore) {
    const pid_t child = ::fork();
    if (child == 0) {
        rig.Boot();
        p.prepare(rig);
        g_renames = 0;
        g_killBefore = killBefore;
        p.buy(rig);
        ::_exit(std::min(static_cast<int>(g_renames), 255));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

void WriteStart(RewardsRig& rig, int coins) {
    SaveData d;
    d.coin = coins;
    rig.WriteSave(d);
    std::filesystem::remove(DataFolder::File("prefs.json"));
}

TEST(Purchases, AKillAtAnyStepLeavesTheRewardOrTheCoinsOrBoth) {
    const Purchase purchases[] = {
        {"random unlock", 300, [](RewardsRig& rig) { rig.OpenShop(); }, [](RewardsRig& rig) { rig.Tap("RandomButton"); },
         [](const State&, const State&) {
             return std::vector<State>{};  // the car and its price reach the disk in one record
         },
         1},
        {"chest bought and opened", 600, [](RewardsRig& rig) { rig.OpenShop(); },
         [](RewardsRig& rig) {
             rig.Tap("ChestButton");
             rig.Tap("ChestImage");
         },
         [](const State& start, const State&) {
             State owed = start;
             owed.owed = 1;  // owed, and still paid for or not
             State paid = owed;
             paid.coins -= Shop::chestCost;
             return std::vector<State>{owed, paid};
         },
         2},
        {"chest from the bar", 0, [](RewardsRig&) {},
         [](RewardsRig& rig) {
             rig.ui->ShowChestPanel(0.65f, false);
             rig.Run(0.8);
             rig.Tap("ChestImage");
         },
         [](const State& start, const State&) {
             State owed = start;
             owed.owed = 1;
             return std::vector<State>{owed};
         },
         2},
    };
    for (const Purchase& p : purchases) {
        SCOPED_TRACE(p.name);
        RewardsRig rig("gf-purchase-kill", Scene::ScreensOnly);
        WriteStart(rig, p.coins);
        const State start = AfterRestart(rig);

        WriteStart(rig, p.coins);
        const int status = RunBuyer(rig, p, 0);
        ASSERT_TRUE(WIFEXITED(status));
        const int renames = WEXITSTATUS(status);
        const State end = AfterRestart(rig);
        ASSERT_NE(end, start) << "the purchase did nothing";
        ASSERT_EQ(end.owed, 0);
        ASSERT_GE(renames, p.renames);

        std::vector<State> allowed = p.between(start, end);
        allowed.push_back(start);
        allowed.push_back(end);
        std::vector<bool> seen(allowed.size(), false);
        for (int k = 1; k <= renames; ++k) {
            SCOPED_TRACE("killed before rename " + std::to_string(k) + " of " + std::to_string(renames));
            WriteStart(rig, p.coins);
            const int killed = RunBuyer(rig, p, k);
            ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL);
            const State after = AfterRestart(rig);
            const auto at = std::find(allowed.begin(), allowed.end(), after);
            EXPECT_NE(at, allowed.end()) << after << "; start " << start << ", end " << end;
            if (at != allowed.end()) seen[static_cast<size_t>(at - allowed.begin())] = true;
        }
        // Each state in between is reached by some kill, or the steps are not in the order claimed.
        for (size_t i = 0; i + 2 < allowed.size(); ++i) EXPECT_TRUE(seen[i]) << allowed[i];
    }
}

} // namespace
} // namespace gf
