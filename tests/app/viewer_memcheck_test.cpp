// The real viewer under valgrind's memcheck on a real X server: a first key, a turn with each
// rotation key and a close, with no memory error and no block definitely lost. What the loader
// and the GL driver report of themselves is suppressed (ISOVIEW_MEMCHECK_SUPPRESSIONS).
#include "tests/support/viewer/viewer_harness.h"

#include <chrono>
#include <sstream>
#include <string>

namespace {

using namespace viewer;

// Memcheck runs the viewer some fifty times slower: the waits are bounded to match. Its report
// goes to the viewer's standard error, each line marked with the process id.
class MemcheckTest : public ViewerTest {
protected:
    MemcheckTest()
        : ViewerTest(
              {"valgrind", "--tool=memcheck", "--error-exitcode=99", "--leak-check=full",
               "--errors-for-leak-kinds=definite", "--suppressions=" ISOVIEW_MEMCHECK_SUPPRESSIONS},
              std::chrono::minutes(5)) {}

    // The viewer's own lines on standard error, without memcheck's.
    std::string ownErrors() const {
        const std::string mark = "==" + std::to_string(viewer.pid) + "==";
        std::istringstream lines(viewer.errors());
        std::string own;
        for (std::string line; std::getline(lines, line);) {
            if (line.compare(0, mark.size(), mark) != 0) own += line + "\n";
        }
        return own;
    }
};

TEST_F(MemcheckTest, AFirstKeyTurnsAndACloseMakeNoMemoryErrorAndLeakNothing) {
    const Image picture = first();
    expectRingAround(picture, expectedRadius(kEnd, picture.height),
                     expectedRadius(kEnd, picture.height), "first picture under memcheck");
    for (const char* key : {"End", "Home", "Left", "Up", "Right", "Down"}) press(key);

    // Status 99 is memcheck's: an error, or a definite leak, in what was not suppressed.
    EXPECT_EQ(close(viewer.patience), 0) << viewer.errors();
    EXPECT_NE(viewer.errors().find("ERROR SUMMARY: 0 errors"), std::string::npos)
        << "no clean memcheck report:\n"
        << viewer.errors();
    EXPECT_EQ(viewer.output(), "");
    EXPECT_EQ(ownErrors(), "");
}

}  // namespace
