// The real viewer under load on a real X server with no window manager: thousands of key
// presses as fast as it takes them, and storms of resizes and mouse moves before and after the
// first key. Keys go in batches, each waiting for its frames, so the viewer's queue stays short.
#include "tests/support/viewer/soak.h"
#include "tests/support/viewer/viewer_harness.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace viewer;

constexpr int kResizes = 1000;
constexpr int kMovesPerResize = 10;

TEST_F(ViewerTest, ThousandsOfKeysKeepItsMemoryFlatAndItStillAnswersAndClosesQuietly) {
    const Image picture = first();
    const pid_t process = viewer.windowProcess();
    const long afterFirst = residentKiB(process);
    const std::vector<std::string> keys = soakKeys(kKeys);
    std::vector<long> resident;  // after each batch past the warm-up
    const auto begin = Clock::now();
    for (std::size_t done = 0; done < keys.size();) {
        const std::size_t n = std::min(kBatch, keys.size() - done);
        std::string batch;
        for (std::size_t i = done; i < done + n; ++i) batch += " " + keys[i];
        const int before = watch->frames();
        ASSERT_TRUE(viewer.keys(batch));
        ASSERT_TRUE(watch->waitFor(before + static_cast<int>(n)))
            << "no frames for keys " << done << " to " << done + n;
        done += n;
        if (done >= kWarmUp) resident.push_back(residentKiB(process));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    ASSERT_GE(resident.size(), 2 * kStretch);
    ASSERT_GT(*std::min_element(resident.begin(), resident.end()), 0)
        << "no resident size of process " << process;
    const long warm = *std::min_element(resident.begin(), resident.begin() + kStretch);
    const long last = *std::min_element(resident.end() - kStretch, resident.end());
    const long highest = *std::max_element(resident.begin(), resident.end());
    EXPECT_LE(last - warm, kGrowthKiB)
        << "the viewer grew from " << warm << " KiB to " << last << " KiB";
    std::printf("soak: %zu keys in %.1f s (%.0f a second); viewer RSS %ld KiB after the first "
                "key, %ld KiB after a warm-up of %zu keys, %ld KiB at the end (%+ld KiB), %ld KiB "
                "at most\n",
                keys.size(), seconds, static_cast<double>(keys.size()) / seconds, afterFirst, warm,
                kWarmUp, last, last - warm, highest);

    // It still answers, with the first picture: every turn was undone and nothing drifted.
    const Image back = press("space");
    expectRingAround(back, expectedRadius(kEnd, back.height), expectedRadius(kEnd, back.height),
                     "after the soak");
    const long outline = differingOutline(picture, back);
    EXPECT_GE(outline, 0);
    EXPECT_LE(outline, 20) << outline << " pixels changed between surface and background";
    EXPECT_EQ(watch->frames(), static_cast<int>(keys.size()) + 2) << "not one frame a key";

    EXPECT_EQ(close(), 0);
    EXPECT_EQ(viewer.output(), "");
    EXPECT_EQ(viewer.errors(), "");
}

struct Size {
    int width, height;
};

// kResizes resizes to sizes all over the screen, the pointer moved across the window after
// each; the last one gives the window the final size.
void storm(FrameWatch& watch, Size final) {
    for (int i = 1; i <= kResizes; ++i) {
        const Size size = i == kResizes ? final : Size{100 + i * 97 % 1100, 80 + i * 61 % 900};
        watch.resize(size.width, size.height);
        for (int m = 0; m < kMovesPerResize; ++m) {
            watch.movePointer((i + m * 37) % size.width, (i + m * 23) % size.height);
        }
    }
    watch.frames();  // the server has taken every move
}

TEST_F(ViewerTest, StormsOfResizesAndMovesBeforeAndAfterTheFirstKeyOnlyChangeTheViewport) {
    // Windows reports every resize as a size message; Wine 10 maps no resize of an unmanaged
    // window by another X client onto the Win32 window (Wine 8 did). Under a window manager it
    // does: the desktop tests resize through one.
    if (wineMajorVersion() >= 10) {
        GTEST_SKIP() << "Wine " << wineMajorVersion()
                     << " maps no outside resize of an unmanaged window onto the Win32 window";
    }
    constexpr Size early{720, 480};
    constexpr Size late{560, 660};
    storm(*watch, early);
    ASSERT_TRUE(viewer.waitIdle()) << "the viewer keeps busy after the storm";
    const Image calm = screenshot(viewer.window);
    EXPECT_EQ(calm.width, early.width);
    EXPECT_EQ(calm.height, early.height);
    EXPECT_TRUE(calm.all(kWhite)) << "the storm before the first key drew";
    // Under Wine the default processing of every paint request erases the window with the class
    // brush, a drawing that DAMAGE reports too: only natively is every drawing a frame.
    if (!underWine()) {
        EXPECT_EQ(watch->frames(), 0) << "the storm before the first key drew";
    }

    // The first view is made for the client area the storm left: round, at its height.
    const Image picture = first();
    const Image again = press("space");
    ASSERT_EQ(again.width, early.width);
    ASSERT_EQ(again.height, early.height);
    expectRingAround(again, expectedRadius(kEnd, early.height), expectedRadius(kEnd, early.height),
                     "after the storm before the first key");
    // Under Wine the first frame after an early resize has the old size (see the e2e test).
    if (!underWine()) {
        EXPECT_EQ(differingPixels(picture, again), 0);
    }
    const Ray across = castRay(again, 1, 0);
    const Ray down = castRay(again, 0, 1);

    storm(*watch, late);
    ASSERT_TRUE(viewer.waitIdle()) << "the viewer keeps busy after the storm";
    if (!underWine()) {
        EXPECT_EQ(watch->frames(), 2) << "the storm after the first key drew";
    }
    // The model-view matrix stays the first key's: the picture is stretched to the last size.
    const Image stretched = press("space");
    ASSERT_EQ(stretched.width, late.width);
    ASSERT_EQ(stretched.height, late.height);
    expectRingAround(stretched, across.outer * static_cast<double>(late.width) / early.width,
                     down.outer * static_cast<double>(late.height) / early.height,
                     "stretched to the client area the storm left");

    EXPECT_EQ(close(), 0);
    EXPECT_EQ(viewer.output(), "");
    EXPECT_EQ(viewer.errors(), "");
}

}  // namespace
