// The viewer's held-key turns per second on Wayland beside a minimal Wayland EGL client's that
// draws the same triangles (bench/wayland_minimal.cpp), for scripts/bench.sh: each in turn on
// one private headless sway, holding Up with a repeat faster than either can draw, so that each
// turns as fast as it can. Their frames are counted in the protocol itself: a swap is one
// wl_surface.commit, which libwayland logs as it sends it when WAYLAND_DEBUG is set.
// Usage: wayland_keys VIEWER MINIMAL
#include "tests/support/wayland/sway.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kHoldMilliseconds = 3000;
// Past the repeat delay and the key's way through wtype, and short of its release.
constexpr milliseconds kSettle{500};
constexpr milliseconds kTail{100};
constexpr int kRounds = 6;

// One program's run on the compositor: its commits as they leave it, by time.
class Run {
public:
    Run(const std::string& program, const wayland::Sway& sway) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        // This compositor's variables in place of any that the caller's session has.
        std::vector<std::string> words = sway.environment();
        words.emplace_back("WAYLAND_DEBUG=client");
        const std::size_t own = words.size();
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const auto same = [&](const std::string& word) {
                return word.compare(0, word.find('=') + 1, entry, 0, entry.find('=') + 1) == 0;
            };
            if (std::none_of(words.begin(), words.begin() + static_cast<long>(own), same)) {
                words.push_back(entry);
            }
        }
        std::vector<char*> env;
        for (std::string& word : words) env.push_back(word.data());
        env.push_back(nullptr);
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, env.data()) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        reader = std::thread([this, fd = fds[0]] { read(fd); });
    }
    ~Run() {
        if (pid != 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (reader.joinable()) reader.join();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    bool started() const { return pid != 0; }

    std::size_t commits() const {
        const std::lock_guard<std::mutex> lock(mutex);
        return times.size();
    }
    std::size_t commitsBetween(Clock::time_point from, Clock::time_point to) const {
        const std::lock_guard<std::mutex> lock(mutex);
        return static_cast<std::size_t>(std::count_if(
            times.begin(), times.end(), [&](Clock::time_point t) { return t >= from && t < to; }));
    }
    // Waits until there are more than `count`; false after the patience.
    bool waitBeyond(std::size_t count) const {
        const auto end = Clock::now() + viewer::kPatience;
        while (commits() <= count) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(milliseconds(5));
        }
        return true;
    }

private:
    void read(int fd) {
        std::string line;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
            const auto now = Clock::now();
            for (ssize_t i = 0; i < got; ++i) {
                if (buffer[i] != '\n') {
                    line += buffer[i];
                    continue;
                }
                // "[time] -> wl_surface@N.commit()": a request sent, not an event received.
                if (line.find("-> wl_surface@") != std::string::npos &&
                    line.find(".commit()") != std::string::npos) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    times.push_back(now);
                }
                line.clear();
            }
        }
        close(fd);
    }

    pid_t pid = 0;
    mutable std::mutex mutex;
    std::vector<Clock::time_point> times;
    std::thread reader;
};

// Frames per second while Up is held, after the first key; 0 when the program failed.
double heldTurns(const std::string& program, const wayland::Sway& sway) {
    Run run(program, sway);
    if (!run.started() || sway.waitWindow(800, 600).width == 0 || !run.waitBeyond(0)) return 0;
    // The viewer builds its scene at the first key; both have drawn it once after it.
    std::size_t before = run.commits();
    if (!sway.keys("space") || !run.waitBeyond(before)) return 0;
    std::this_thread::sleep_for(milliseconds(200));
    const auto start = Clock::now();
    if (!sway.hold("Up", kHoldMilliseconds)) return 0;
    const auto from = start + kSettle;
    const auto to = start + milliseconds(kHoldMilliseconds) - kTail;
    const double seconds = std::chrono::duration<double>(to - from).count();
    return static_cast<double>(run.commitsBetween(from, to)) / seconds;
}

// Of an even count of rounds, the mean of the middle two.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 0 ? (values[middle - 1] + values[middle]) / 2 : values[middle];
}

// "median (slowest-fastest)" of the rounds.
std::string figures(const std::vector<double>& values) {
    const auto [slowest, fastest] = std::minmax_element(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", median(values), *slowest, *fastest);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wayland_keys VIEWER MINIMAL\n");
        return 2;
    }
    const wayland::Sway sway;
    // A repeat far faster than a frame: each program turns once a frame, as fast as it draws.
    if (!sway.ready() ||
        !sway.message("'input type:keyboard repeat_delay 100, input type:keyboard repeat_rate "
                      "1000'")) {
        std::fprintf(stderr, "wayland_keys: no headless sway with a keyboard\n");
        return 1;
    }
    std::vector<double> viewer;
    std::vector<double> minimal;
    // In turns, so that a slower spell of the machine falls on both; each goes first in every
    // other round, as the first of a pair was seen to turn a few per cent faster.
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) viewer.push_back(heldTurns(argv[1], sway));
        minimal.push_back(heldTurns(argv[2], sway));
        if (round % 2 != 0) viewer.push_back(heldTurns(argv[1], sway));
        if (viewer.back() == 0 || minimal.back() == 0) {
            std::fprintf(stderr, "wayland_keys: %s showed no frames\n",
                         viewer.back() == 0 ? argv[1] : argv[2]);
            return 1;
        }
    }
    std::printf("wayland held key (median of %d rounds, slowest-fastest), headless sway: viewer "
                "%s turns per second, minimal EGL client %s; ratio %.3f (goal >= 0.95)\n",
                kRounds, figures(viewer).c_str(), figures(minimal).c_str(),
                median(viewer) / median(minimal));
    return 0;
}
