// What the viewer's scene looks like on the screen, from the constants it is drawn with: the
// colours, the lit ring's edges, the pictures' outlines.
#pragma once

#include "app/scene.h"
#include "tests/support/viewer/image.h"

#include <set>

namespace viewer {

constexpr Rgb kWhite{255, 255, 255};  // the window class's background brush

// The clear colour as llvmpipe shows it: its channels 0.3, 0.4 and 0.9 as 76, 102 and 230, each
// 256 c rounded down (255 c rounded would give 77 and 229), 1 as 255.
constexpr int shownChannel(float c) { return c >= 1.0f ? 255 : static_cast<int>(c * 256.0f); }
constexpr Rgb kBackground{shownChannel(scene::clearColor[0]), shownChannel(scene::clearColor[1]),
                          shownChannel(scene::clearColor[2])};

// Pixels that are background in one picture and not in the other, or -1 for different sizes.
long differingOutline(const Image& a, const Image& b);

// The scene along one ray from the window's centre: the hole's edge and the ring's outer edge,
// in pixels from the centre; the ring must be one unbroken run of non-background pixels.
struct Ray {
    int inner = -1;
    int outer = -1;
    bool unbroken = false;
    std::set<int> shades;  // distinct colours met on the ring, packed as 0xRRGGBB
};

Ray castRay(const Image& image, int dx, int dy);

// The edges the scene puts there: the waist radius sqrt(level) and the end radius
// sqrt(level + 0.5 * (cells / 2)^2) in cells of 2 / cells, shrunk by the extra orthographic
// matrix's half width, at a half height of pixels; the first view makes pixels square.
double expectedRadius(double cells, int height);
extern const double kWaist;
extern const double kEnd;

// Background at the corners and the centre, and a lit ring of the given outer radii around it.
void expectRingAround(const Image& image, double radiusX, double radiusY, const char* what);

}  // namespace viewer
