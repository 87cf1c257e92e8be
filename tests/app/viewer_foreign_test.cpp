// Another architecture's build of the viewer, run under its emulator, against this build's on
// the same private Xvfb: the same keys give the same pictures. Mesa draws them with the driver
// that GALLIUM_DRIVER names: softpipe, its rasteriser in C, runs the same code on every
// architecture, and there every picture is the same, pixel for pixel; llvmpipe, the default,
// compiles its rasteriser for the processor at hand, and may break a depth tie between two
// overlapping triangles of a cell otherwise on another one.
#include "tests/support/viewer/scene_expectations.h"
#include "tests/support/viewer/viewer_harness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// An emulated viewer takes up to half a second a frame, and its start many times a native one's.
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

// The first pixels where two pictures of one size differ, with their colours in each.
std::string whereTheyDiffer(const Image& a, const Image& b) {
    std::ostringstream out;
    int shown = 0;
    for (int y = 0; y < a.height && shown < 10; ++y) {
        for (int x = 0; x < a.width && shown < 10; ++x) {
            if (a.at(x, y) == b.at(x, y)) continue;
            out << " (" << x << ", " << y << "): " << a.at(x, y) << " and " << b.at(x, y) << ";";
            ++shown;
        }
    }
    return out.str();
}

class ForeignViewer : public ::testing::Test {
protected:
    // Both viewers, this build's first, driven with Mesa's driver; the pictures are the scene's:
    // the lit ring first, then pictures that each group turned.
    void driveBoth(const char* driver) {
        ASSERT_EQ(setenv("GALLIUM_DRIVER", driver, 1), 0);
        {
            ViewerSession session;
            drive(session, native);
            ASSERT_FALSE(HasFatalFailure()) << "this build's viewer";
        }
        {
            ViewerSession session({}, kEmulatedPatience, foreignViewer());
            drive(session, foreign);
            ASSERT_FALSE(HasFatalFailure()) << "the viewer " << ISOVIEW_FOREIGN_VIEWER;
        }
        ASSERT_EQ(foreign.pictures.size(), native.pictures.size());
        const Image& first = native.pictures[0];
        expectRingAround(first, expectedRadius(kEnd, first.height),
                         expectedRadius(kEnd, first.height), "this build's first picture");
        for (size_t i = 1; i < native.pictures.size(); ++i) {
            EXPECT_GT(differingPixels(native.pictures[i - 1], native.pictures[i]), 0);
        }
        const auto print = [driver](const char* name, const Drive& run) {
            std::printf(
                "%s, %s viewer: window %.0f ms, first key to picture %.0f ms, a turn %.0f ms\n",
                driver, name, run.windowMs, run.firstKeyMs, run.turnMs);
        };
        print("this build's", native);
        print("foreign", foreign);
    }

    // The pixels that differ after group i, printed.
    long differing(size_t i) const {
        const long count = differingPixels(native.pictures[i], foreign.pictures[i]);
        std::printf("after %s: %ld pixels differ\n", kSequence[i].names, count);
        return count;
    }
    std::string where(size_t i) const {
        return whereTheyDiffer(native.pictures[i], foreign.pictures[i]);
    }

    Drive native;
    Drive foreign;
};

TEST_F(ForeignViewer, WithSoftpipeEveryPictureIsThisBuilds) {
    driveBoth("softpipe");
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < native.pictures.size(); ++i) {
        EXPECT_EQ(differing(i), 0) << "after " << kSequence[i].names << ":" << where(i);
    }
}

TEST_F(ForeignViewer, WithLlvmpipeTheFirstPictureIsThisBuildsAndTheTurnedOnesTheirOutlines) {
    driveBoth("llvmpipe");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(differing(0), 0) << "the first picture:" << where(0);
    for (size_t i = 1; i < native.pictures.size(); ++i) {
        // A depth tie broken otherwise recolours a pixel of the surface, never its outline.
        const long count = differing(i);
        EXPECT_EQ(differingOutline(native.pictures[i], foreign.pictures[i]), 0)
            << "after " << kSequence[i].names << ", " << count << " differ:" << where(i);
    }
}

}  // namespace
