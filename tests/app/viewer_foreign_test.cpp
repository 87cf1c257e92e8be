// Another architecture's build of the viewer, run under its emulator, against this build's on
// the same private Xvfb: the same keys give the same pictures, pixel for pixel.
#include "tests/support/viewer/viewer_harness.h"

#include <chrono>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace viewer;

// The other build's viewer, ISOVIEW_FOREIGN_VIEWER split at spaces: its path, after the emulator
// that runs it where binfmt_misc does not hand it to one.
std::vector<std::string> foreignViewer() {
    std::istringstream words(ISOVIEW_FOREIGN_VIEWER);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// An emulated viewer takes about half a second a frame, and its start many times a native one's.
constexpr std::chrono::seconds kEmulatedPatience{120};

// The keys, in turn, and the frames each group draws: the first picture, then turns of each kind.
struct Keys {
    const char* names;
    int frames;
};
const Keys kSequence[] = {
    {"space", 1},
    {"Up Up Up Left Left Home", 6},
    {"End End Right Down Down Up", 6},
};

struct Drive {
    std::vector<Image> pictures;  // after each group of keys
    double windowMs = 0;          // from the start to the window shown white, the viewer idle
    double firstKeyMs = 0;        // from the first key to its picture
    double turnMs = 0;            // a turn, on average over the later groups
};

// Starts a viewer, presses the keys and takes the picture after each group.
void drive(ViewerSession& session, Drive& run) {
    using Ms = std::chrono::duration<double, std::milli>;
    session.start();
    if (::testing::Test::HasFatalFailure()) return;
    run.windowMs = Ms(Clock::now() - session.viewer.started).count();
    int turns = 0;
    Clock::duration turning{};
    for (const Keys& keys : kSequence) {
        const auto pressed = Clock::now();
        run.pictures.push_back(session.press(keys.names, keys.frames));
        const auto took = Clock::now() - pressed;
        if (run.pictures.size() == 1) {
            run.firstKeyMs = Ms(took).count();
        } else {
            turning += took;
            turns += keys.frames;
        }
    }
    run.turnMs = Ms(turning).count() / turns;
}

TEST(ForeignViewer, ShowsThisBuildsPicturesForTheSameKeys) {
    Drive native;
    {
        ViewerSession session;
        drive(session, native);
        ASSERT_FALSE(HasFatalFailure()) << "this build's viewer";
    }
    Drive foreign;
    {
        ViewerSession session({}, kEmulatedPatience, foreignViewer());
        drive(session, foreign);
        ASSERT_FALSE(HasFatalFailure()) << "the viewer " << ISOVIEW_FOREIGN_VIEWER;
    }
    ASSERT_EQ(foreign.pictures.size(), native.pictures.size());
    // What is compared is the scene: the lit ring first, then pictures that each group turned.
    expectRingAround(native.pictures[0], expectedRadius(kEnd, native.pictures[0].height),
                     expectedRadius(kEnd, native.pictures[0].height), "this build's first picture");
    for (size_t i = 0; i < native.pictures.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(differingPixels(native.pictures[i - 1], native.pictures[i]), 0);
        }
        const long differing = differingPixels(native.pictures[i], foreign.pictures[i]);
        EXPECT_EQ(differing, 0) << "after " << kSequence[i].names;
        std::printf("after %s: %ld pixels differ\n", kSequence[i].names, differing);
    }
    const auto print = [](const char* name, const Drive& run) {
        std::printf("%s viewer: window %.0f ms, first key to picture %.0f ms, a turn %.0f ms\n",
                    name, run.windowMs, run.firstKeyMs, run.turnMs);
    };
    print("this build's", native);
    print("foreign", foreign);
}

}  // namespace
