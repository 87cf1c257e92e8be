// Pictures of windows as the X server shows them, and how two of them differ.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace viewer {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    Rgb at(int x, int y) const {
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Every pixel has this colour (false for an empty image).
    bool all(const Rgb& colour) const;
};

// Pixels with a channel that differs by more than tolerance, or -1 when the sizes differ.
long differingPixels(const Image& a, const Image& b, int tolerance = 0);
// A binary PPM's pixels, as other tools (grim, ImageMagick) write them; empty when it is none.
Image fromPpm(const std::string& ppm);
// A screenshot of the window as the X server shows it; empty when it could not be taken.
Image screenshot(unsigned long window);

}  // namespace viewer
