/*
 * Brings binary PPM data and X screenshots into one layout of three bytes per pixel, and compares
 * such pictures. Bad PPM data comes out as an empty Image, which all() rejects and which differs
 * in size from a real picture.
 */
#include "tests/support/viewer/image.h"

#include "tests/support/x11/x11_tools.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace viewer {

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool Image::all(const Rgb& colour) const {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (at(x, y) != colour) return false;
        }
    }
    // The loops find nothing to contradict in an empty picture, which would otherwise pass as any
    // colour.
    return width > 0;
}

long differingPixels(const Image& a, const Image& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return -1;
    long count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = a.at(x, y);
            const Rgb q = b.at(x, y);
            // The three tests form one bool, so a pixel counts once however many channels differ.
            // With tolerance 2, 100 against 102 is equal and 100 against 103 is not.
            count += std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                     std::abs(p.b - q.b) > tolerance;
        }
    }
    return count;
}

Image fromPpm(const std::string& ppm) {
    Image image;
    std::istringstream in(ppm);
    std::string magic;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    if (magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0) return {};
    in.get();  // the one whitespace byte before the samples
    const std::size_t size = 3 * static_cast<std::size_t>(image.width) * image.height;
    image.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A 2 x 2 picture needs exactly 12 bytes: a truncated file is refused, and so is one with
    // bytes after the samples.
    if (image.rgb.size() != size) return {};
    return image;
}

Image screenshot(unsigned long window) {
    const x11::Pixels pixels = x11::windowPixels(window);
    Image image;
    image.width = pixels.width;
    image.height = pixels.height;
    image.rgb.reserve(3 * pixels.rgb.size());
    for (const std::uint32_t p : pixels.rgb) {
        // The casts keep the low byte of each shift, so 0x00123456 becomes 0x12, 0x34, 0x56.
        image.rgb.insert(image.rgb.end(),
                         {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                          static_cast<unsigned char>(p)});
    }
    return image;
}

}  // namespace viewer
