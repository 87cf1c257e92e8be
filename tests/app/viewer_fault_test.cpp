// The real viewer when its world fails: the X server dies under it, or it is sent a signal that
// ends programs. Either must end it promptly, never leave it hanging or spinning.
#include "tests/support/viewer/viewer_harness.h"

#include <signal.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace viewer;
using std::chrono::seconds;

double inMilliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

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
