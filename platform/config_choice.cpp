/*
 * Picks a framebuffer config in one pass: a request that fails the gate gets -1 at once, configs
 * that cannot serve are skipped, and the rest compete by a tuple compared from the left, so a
 * later field matters only when the earlier ones tie.
 */
#include "platform/config_choice.h"

#include <tuple>

namespace platform::configs {

namespace {

// Orders bit counts by nearness to the asked count: at least as many before fewer.
int nearness(int offered, int asked) {
    constexpr int fewer = 1 << 16;  // beyond any bit count
    // Asked for 24 bits, 24 ranks 0, 32 ranks 8 and 16 ranks 65536 + 8, so a large surplus still
    // beats a small shortfall.
    return offered >= asked ? offered - asked : fewer + (asked - offered);
}

bool serviceable(const PixelFormat& request) {
    const std::uint32_t offered = pixel::supportOpenGL | pixel::doubleBuffer | pixel::drawToWindow;
    return (request.flags & pixel::supportOpenGL) != 0 && (request.flags & ~offered) == 0 &&
           request.pixelType == pixel::typeRGBA;
}

}  // namespace

int choose(const std::vector<Config>& configs, const PixelFormat& request, int screenDepth) {
    if (!serviceable(request)) return -1;
    const bool doubleBuffer = (request.flags & pixel::doubleBuffer) != 0;
    // Smaller ranks first; false before true.
    auto rank = [&](const Config& c) {
        return std::make_tuple(c.visualDepth != screenDepth, !c.trueColor,
                               nearness(c.depthBits, request.depthBits),
                               nearness(c.colorBits, request.colorBits),
                               nearness(c.stencilBits, request.stencilBits), c.samples, c.caveat);
    };
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(configs.size()); ++i) {
        const Config& c = configs[static_cast<std::size_t>(i)];
        if (!c.window || !c.rgba || c.doubleBuffer != doubleBuffer) continue;
        // The strict comparison keeps the earlier config on a tie; testing chosen first keeps -1
        // from being used as an index.
        if (chosen < 0 || rank(c) < rank(configs[static_cast<std::size_t>(chosen)])) chosen = i;
    }
    return chosen;
}

}  // namespace platform::configs
