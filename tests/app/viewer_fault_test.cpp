// The real viewer when its world fails: the X server dies under it, or it is sent a signal that
// ends programs. Either must end it promptly, never leave it hanging or spinning.
#include "tests/support/viewer_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

extern char** environ;

namespace {

using namespace viewer;
using std::chrono::seconds;

double inMilliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// An X server of the test's own, which it may kill: Xvfb on a free display that it picks itself
// (-displayfd). While it lives DISPLAY names it, for the viewer and for the harness's tools.
class OwnServer {
public:
    OwnServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* const argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                                    "1280x1024x24", "+extension", "GLX", "-nolisten", "tcp",
                                    "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv),
                         environ) != 0) {
            pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // The number comes once the server accepts clients; end of file if it failed.
        std::string number;
        char c = 0;
        while (pid != 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        this->number = number;
        if (const char* display = std::getenv("DISPLAY")) saved = display;
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~OwnServer() {
        kill();
        if (saved) {
            setenv("DISPLAY", saved->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    bool ready() const { return !number.empty(); }

    // As a crash would end it: no chance to say goodbye to its clients. What it leaves behind,
    // its lock file and socket, goes too.
    void kill() {
        if (pid == 0) return;
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = 0;
        if (ready()) {
            std::remove(("/tmp/.X" + number + "-lock").c_str());
            std::remove(("/tmp/.X11-unix/X" + number).c_str());
        }
    }

private:
    pid_t pid = 0;
    std::string number;
    std::optional<std::string> saved;
};

// Whether the scene was built before the server went away: a viewer with a GL context in use
// and exit-time objects to destroy, or one that only opened its window.
class KilledServerTest : public ::testing::TestWithParam<bool> {};

TEST_P(KilledServerTest, EndsTheViewerPromptlyWithAFailingStatus) {
    OwnServer server;
    ASSERT_TRUE(server.ready()) << "Xvfb did not start";
    Viewer viewer;
    ASSERT_NE(viewer.pid, 0) << "the viewer did not start";
    ASSERT_NE(viewer.waitWindow(), 0u) << "no window; stderr: " << viewer.errors();
    ASSERT_TRUE(viewer.waitIdle());
    if (GetParam()) {
        // The watch's connection must be gone before the server is.
        FrameWatch watch(viewer.window);
        ASSERT_TRUE(watch.ready());
        ASSERT_TRUE(viewer.keys("space"));
        ASSERT_TRUE(watch.waitFor(1)) << "no frame for the first key";
    }

    const auto killed = Clock::now();
    server.kill();
    // Generous: a viewer that notices the lost connection ends within milliseconds.
    const int status = viewer.waitExit(seconds(10));
    ASSERT_NE(status, -1) << "still running 10 s after the X server was killed";
    EXPECT_NE(status, 0);
    std::printf("ended %.0f ms after the X server was killed, status %d\n",
                inMilliseconds(viewer.ended - killed), status);
}

INSTANTIATE_TEST_SUITE_P(Viewer, KilledServerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AfterTheFirstKey" : "BeforeAnyKey";
                         });

// The signals that end programs from a terminal or a service manager, at their default action.
class SignalTest : public ViewerTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, EndsTheViewerAtOnceByTheSignalsDefaultAction) {
    first();
    const auto sent = Clock::now();
    ASSERT_EQ(kill(viewer.pid, GetParam()), 0);
    const int status = viewer.waitExit(seconds(5));
    ASSERT_NE(status, -1) << "still running 5 s after signal " << GetParam();
    // Reported as 128 + the signal: ended by it, or by an exit with that status.
    EXPECT_EQ(status, 128 + GetParam());
    std::printf("ended %.0f ms after signal %d\n", inMilliseconds(viewer.ended - sent), GetParam());
    EXPECT_EQ(viewer.output(), "");
    EXPECT_EQ(viewer.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Viewer, SignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? "Term" : "Interrupt";
                         });

}  // namespace
