/*
 * Measures the lit ring in a screenshot and holds it against radii computed from the scene's
 * constants. castRay() walks from the centre pixel to the border and turns what it meets into two
 * edges and a set of shades; expectRingAround() casts four such rays along the axes and judges
 * them together. A pixel counts as surface unless it equals kBackground exactly.
 */
#include "tests/support/viewer/scene_expectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace viewer {

long differingOutline(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    long count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // Only background or not is compared, so a pixel that is lit differently in the two
            // pictures does not count.
            count += (a.at(x, y) == kBackground) != (b.at(x, y) == kBackground);
        }
    }
    return count;
}

Ray castRay(const Image& image, int dx, int dy) {
    const int cx = image.width / 2;
    const int cy = image.height / 2;
    Ray ray;
    int state = 0;  // 0 hole, 1 ring, 2 outside
    bool broken = false;
    // Leaving the picture is what ends the walk, so dx and dy must not both be 0.
    for (int step = 0;; ++step) {
        const int x = cx + dx * step;
        const int y = cy + dy * step;
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) break;
        const Rgb c = image.at(x, y);
        const bool surface = c != kBackground;
        // An edge is the first step of the new state: background at steps 0 to 49, surface at 50
        // to 99 and background from 100 give inner 50 and outer 100.
        if (state == 0 && surface) {
            state = 1;
            ray.inner = step;
        } else if (state == 1 && !surface) {
            state = 2;
            ray.outer = step;
        } else if (state == 2 && surface) {
            broken = true;
        }
        if (state == 1) ray.shades.insert(c.r << 16 | c.g << 8 | c.b);
    }
    // A ring that runs off the picture ends in state 1 with outer still -1, and is not unbroken
    // either.
    ray.unbroken = state == 2 && !broken;
    return ray;
}

double expectedRadius(double cells, int height) {
    // The division by the box's half width leaves a share of the half height; at a height of 600
    // that is a share of 300 pixels.
    return cells * (2.0 / scene::gridCells) / scene::ortho[1] * (height / 2.0);
}
const double kWaist = std::sqrt(static_cast<double>(scene::level));
// At the grid's ends z is half the grid away from its centre, where the field subtracts half
// of its square.
const double kEnd = std::sqrt(static_cast<double>(scene::level) +
                              0.5 * (scene::gridCells / 2 * (scene::gridCells / 2)));

void expectRingAround(const Image& image, double radiusX, double radiusY, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_GT(image.width, 0) << "no screenshot";
    const int cx = image.width / 2;
    const int cy = image.height / 2;
    for (const auto& [x, y] : {std::pair{0, 0},
                               {image.width - 1, 0},
                               {0, image.height - 1},
                               {image.width - 1, image.height - 1},
                               {cx, cy}}) {
        EXPECT_EQ(image.at(x, y), kBackground) << "at " << x << ", " << y;
    }
    struct Direction {
        int dx, dy;
        double radius;
    };
    std::set<int> shades;
    for (const Direction& d :
         {Direction{1, 0, radiusX}, {-1, 0, radiusX}, {0, 1, radiusY}, {0, -1, radiusY}}) {
        const Ray ray = castRay(image, d.dx, d.dy);
        SCOPED_TRACE(::testing::Message() << "ray " << d.dx << ", " << d.dy);
        EXPECT_TRUE(ray.unbroken) << "inner " << ray.inner << ", outer " << ray.outer;
        // The hole is scaled by the outer radius of the same axis, so a stretched picture with
        // unequal radii is checked too.
        EXPECT_NEAR(ray.inner, kWaist / kEnd * d.radius, 4.0);
        EXPECT_NEAR(ray.outer, d.radius, 4.0);
        shades.insert(ray.shades.begin(), ray.shades.end());
    }
    // Lit flat triangles: many colours around the ring, not one base colour.
    EXPECT_GE(shades.size(), 20u) << "the ring is not lit";
}

}  // namespace viewer
