// The real viewer as a Wayland client of a private headless sway under load: the soak's keys in
// batches, each waited for until the viewer has stopped drawing, its resident size held flat.
#include "tests/support/viewer/soak.h"
#include "tests/support/viewer/viewer_harness.h"
#include "tests/support/wayland/sway.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace viewer;
using wayland::Rect;
using wayland::Sway;

TEST(OnSway, ThousandsOfKeysKeepItsMemoryFlatAndItStillAnswersAndClosesQuietly) {
    Sway sway;
    ASSERT_TRUE(sway.ready()) << "sway did not start";
    Viewer viewer(true, sway.environment());
    ASSERT_NE(viewer.pid, 0);
    const Rect area = sway.waitWindow();
    ASSERT_GT(area.width, 0) << "no window; stderr: " << viewer.errors();
    const Image shown = sway.waitStill(area);
    ASSERT_TRUE(sway.keys("space"));
    ASSERT_GT(sway.waitChange(area, shown).width, 0) << "no first picture";
    const Image picture = sway.waitStill(area);

    const std::vector<std::string> keys = soakKeys(kKeys);
    std::vector<long> resident;  // after each batch past the warm-up
    const auto begin = Clock::now();
    for (std::size_t done = 0; done < keys.size();) {
        const std::size_t n = std::min(kBatch, keys.size() - done);
        std::string batch;
        for (std::size_t i = done; i < done + n; ++i) batch += " " + keys[i];
        ASSERT_TRUE(sway.keys(batch));
        // Drawing is the viewer's own processor time: the batch is done once it stops.
        ASSERT_TRUE(viewer.waitIdle()) << "keys " << done << " to " << done + n;
        done += n;
        if (done >= kWarmUp) resident.push_back(residentKiB(viewer.pid));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    ASSERT_GE(resident.size(), 2 * kStretch);
    const long warm = *std::min_element(resident.begin(), resident.begin() + kStretch);
    const long last = *std::min_element(resident.end() - kStretch, resident.end());
    EXPECT_GT(warm, 0) << "no resident size";
    EXPECT_LE(last - warm, kGrowthKiB)
        << "the viewer grew from " << warm << " KiB to " << last << " KiB";
    std::printf("soak on Wayland: %zu keys in %.1f s; viewer RSS %ld KiB after a warm-up of %zu "
                "keys, %ld KiB at the end (%+ld KiB)\n",
                keys.size(), seconds, warm, kWarmUp, last, last - warm);

    // Every turn was undone and nothing drifted; a key still draws.
    const long outline = differingOutline(picture, sway.waitStill(area));
    EXPECT_GE(outline, 0);
    EXPECT_LE(outline, 20) << outline << " pixels changed between surface and background";
    ASSERT_TRUE(sway.message("'[app_id=isoview] kill'"));
    EXPECT_EQ(viewer.waitExit(kCloseBound), 0);
    EXPECT_EQ(viewer.output(), "");
    EXPECT_EQ(viewer.errors(), "");
}

}  // namespace
