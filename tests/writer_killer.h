#pragma once
// Kills a writing process at moments set by its own progress rather than by the clock, so that kills
// land inside a save and after a finished one on one slow core as on fifteen fast ones. The writer
// reports on a pipe before and after each save; a round waits for the start of its first, second or
// third save and then lets a random share of one save's measured length pass before the kill.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace gf::testing {

class WriterKiller {
public:
    explicit WriterKiller(uint32_t seed, int minRounds = 100, int eachKind = 25)
        : rng_(seed), minRounds_(minRounds), eachKind_(eachKind) {}

    // Until both kinds of kill have been seen often enough (with a cap, should one never happen).
    bool MoreRounds() const { return rounds_ < kMaxRounds && (rounds_ < minRounds_ || !Covered()); }
    bool Covered() const { return cutInside_ >= eachKind_ && cutAfter_ >= eachKind_; }
    int rounds() const { return rounds_; }
    std::string Summary() const {
        return std::to_string(cutInside_) + " kills inside a save and " + std::to_string(cutAfter_) +
               " after a finished one in " + std::to_string(rounds_) + " rounds";
    }

    // Forks a writer that calls makeSave() once and then the save it returns in a loop until it is
    // killed. Returns the number of the save that was cut (1 to 3; from 2 on, a save of this round
    // has finished), or 0 when the writer reported nothing for a minute.
    template <class MakeSave>
    int Round(MakeSave makeSave) {
        ++rounds_;
        int fds[2];
        if (::pipe(fds) != 0) return 0;
        const pid_t child = ::fork();
        if (child < 0) return 0;
        if (child == 0) {
            ::close(fds[0]);
            auto save = makeSave();
            for (;;) {
                Report(fds[1], 'S');
                save();
                Report(fds[1], 'D');
            }
        }
        ::close(fds[1]);
        const int cut = std::uniform_int_distribution<int>(1, 3)(rng_);
        bool reporting = true;
        Clock::time_point started;
        for (int starts = 0; starts < cut && reporting;) {
            const char c = NextReport(fds[0]);
            if (c == 'S') {
                ++starts;
                started = Clock::now();
            } else if (c == 'D') {
                const double s = std::chrono::duration<double>(Clock::now() - started).count();
                saveSeconds_ = saveSeconds_ < 0.0 ? s : 0.9 * saveSeconds_ + 0.1 * s;
            } else {
                reporting = false;
            }
        }
        if (reporting && saveSeconds_ > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(share_(rng_) * saveSeconds_));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);
        return reporting ? cut : 0;
    }

    // Counts a round whose cut save was not its first: `inside` when that save had not finished.
    void Count(int cut, bool inside) {
        if (cut > 1) ++(inside ? cutInside_ : cutAfter_);
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxRounds = 3000;

    [[noreturn]] static void Die() { ::_exit(1); }
    static void Report(int fd, char c) {
        if (::write(fd, &c, 1) != 1) Die();
    }
    static char NextReport(int fd) {
        pollfd p{fd, POLLIN, 0};
        char c = 0;
        if (::poll(&p, 1, 60000) != 1 || ::read(fd, &c, 1) != 1) return 0;
        return c;
    }

    std::mt19937 rng_;
    std::uniform_real_distribution<double> share_{0.0, 1.6};
    double saveSeconds_ = -1.0;  // a running mean of the writer's save length
    int minRounds_, eachKind_;
    int rounds_ = 0, cutInside_ = 0, cutAfter_ = 0;
};

// The files of a folder other than `kept`, each with its inode: a write's temporary file is new when
// its name or its inode was not there before, whether temporary names are fixed or made per write.
inline std::set<std::pair<std::string, ino_t>> OtherFiles(const std::filesystem::path& folder, const std::string& kept) {
    std::set<std::pair<std::string, ino_t>> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        const std::string name = e.path().filename().string();
        if (name != kept && ::stat(e.path().c_str(), &st) == 0) out.insert({name, st.st_ino});
    }
    return out;
}

inline bool AnyNew(const std::set<std::pair<std::string, ino_t>>& before, const std::set<std::pair<std::string, ino_t>>& after) {
    for (const auto& f : after)
        if (!before.count(f)) return true;
    return false;
}

} // namespace gf::testing
