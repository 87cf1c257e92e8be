// The pixel-format choice among framebuffer configs, ranked over lists as drivers report them.
#include "platform/config_choice.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::configs::Config;

// A config as written in the cases: "db" or "sb" (double or single buffered), "v24" a TrueColor
// visual of depth 24 ("v24dc" DirectColor), then c colour (a alpha among them), d depth,
// s stencil and m sample counts; "pix" a config that makes no window, "ci" colour index,
// "slow" a caveat.
Config config(const std::string& text) {
    // Starts as an RGBA config that can make a window, which "pix" and "ci" take back. A field
    // that no word sets keeps Config's default.
    Config c;
    c.window = true;
    c.rgba = true;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // atoi stops at the first character that is no digit, so "v24dc" gives 24 and "db" gives
        // 0, which its branch ignores.
        const int number = word.size() > 1 ? std::atoi(word.c_str() + 1) : 0;
        // Whole words have to be tested before first letters: "db" would otherwise read as depth
        // 0, "sb" and "slow" as stencil 0, and "ci" as 0 colour bits.
        if (word == "db") c.doubleBuffer = true;
        else if (word == "sb") c.doubleBuffer = false;
        else if (word == "pix") c.window = false;
        else if (word == "ci") c.rgba = false;
        else if (word == "slow") c.caveat = true;
        else if (word[0] == 'v') {
            c.visualDepth = number;
            c.trueColor = word.find("dc") == std::string::npos;
        } else if (word[0] == 'c') c.colorBits = number;
        else if (word[0] == 'a') continue;  // alpha bits count among the colour bits
        else if (word[0] == 'd') c.depthBits = number;
        else if (word[0] == 's') c.stencilBits = number;
        else if (word[0] == 'm') c.samples = number;
        else ADD_FAILURE() << "unknown word " << word << " in " << text;
    }
    return c;
}

// Compares every field that config() can set. It is used as a plain == inside EXPECT_TRUE, because
// the template behind EXPECT_EQ would not find an operator declared in this unnamed namespace.
bool operator==(const Config& a, const Config& b) {
    return a.window == b.window && a.rgba == b.rgba && a.doubleBuffer == b.doubleBuffer &&
           a.visualDepth == b.visualDepth && a.trueColor == b.trueColor &&
           a.colorBits == b.colorBits && a.depthBits == b.depthBits &&
           a.stencilBits == b.stencilBits && a.samples == b.samples && a.caveat == b.caveat;
}

// Every combination of the visuals, buffering, depth and stencil pairs and extras given, listed
// with the less fitting ones first so that order alone picks nothing, each double-buffered
// config twice (drivers list one per swap method).
std::vector<Config> driverList(const std::vector<std::string>& visuals,
                               const std::vector<std::string>& depthStencil,
                               const std::vector<std::string>& extras) {
    // The first visual's configs all come before the second's, and within a visual the
    // single-buffered ones come first. For 3 visuals, 4 depth and stencil pairs and 3 extras, each
    // visual gives 12 single-buffered entries and 24 double-buffered ones, so the list has 3 * 36
    // = 108.
    std::vector<Config> list;
    for (const std::string& visual : visuals) {
        for (const char* buffering : {"sb", "db"}) {
            for (const std::string& extra : extras) {
                for (const std::string& ds : depthStencil) {
                    // An empty extra only leaves a trailing space, which the word reader skips.
                    const Config c =
                        config(std::string(buffering) + " " + visual + " " + ds + " " + extra);
                    list.push_back(c);
                    // The twin follows directly, so a choice that took the later of two equal
                    // configs would be off by one index.
                    if (c.doubleBuffer) list.push_back(c);
                }
            }
        }
    }
    return list;
}

// llvmpipe on Xvfb: depth 0/16/24/32, multisampled and accumulation (slow) variants, TrueColor
// and DirectColor visuals of the screen's depth and a 32-bit ARGB visual.
std::vector<Config> softwareRenderer(const std::vector<std::string>& screenVisuals) {
    // The ARGB visual leads the list although its depth of 32 is not the screen's, so taking the
    // first config with enough colour bits would pick the wrong visual.
    std::vector<std::string> visuals = {"v32 c32 a8"};
    visuals.insert(visuals.end(), screenVisuals.begin(), screenVisuals.end());
    // With four screen visuals this makes 5 * 45 = 225 configs. The plain ones, with the empty
    // extra, end each run of multisampled and slow ones.
    return driverList(visuals, {"d0", "d16", "d24", "d24 s8", "d32"}, {"m4", "slow", ""});
}

// A hardware driver: no 32-bit depth, stencil 0 or 8 beside 24-bit depth.
std::vector<Config> hardwareDriver(const std::vector<std::string>& depthStencil) {
    return driverList({"v32 c32 a8", "v24 c24", "v24 c32 a8"}, depthStencil, {"m8", "m4", ""});
}

// DirectColor visuals stand before the TrueColor ones of the same depth, so a choice that ignored
// the visual's class would stop at them.
const std::vector<std::string> screen24 = {"v24dc c24", "v24dc c32 a8", "v24 c24", "v24 c32 a8"};

// Keeps the 75 single-buffered configs of the 225, in their order.
std::vector<Config> singleBufferedOnly() {
    std::vector<Config> list;
    for (const Config& c : softwareRenderer(screen24)) {
        if (!c.doubleBuffer) list.push_back(c);
    }
    return list;
}

// For short lists written out by hand; the order of the texts is the order the choice sees.
std::vector<Config> configs(const std::vector<std::string>& texts) {
    std::vector<Config> list;
    for (const std::string& text : texts) list.push_back(config(text));
    return list;
}

// Bit counts are narrowed to eight bits, so a case can ask for at most 255. Fields not set here
// keep PixelFormat's defaults.
platform::PixelFormat request(std::uint32_t flags, int color, int depth, int stencil = 0,
                              std::uint8_t type = platform::pixel::typeRGBA) {
    platform::PixelFormat format;
    format.flags = flags;
    format.pixelType = type;
    format.colorBits = static_cast<std::uint8_t>(color);
    format.depthBits = static_cast<std::uint8_t>(depth);
    format.stencilBits = static_cast<std::uint8_t>(stencil);
    return format;
}

// Short names keep a case's flags on one line; they are combined with |, and leaving out db asks
// for single buffering.
constexpr std::uint32_t gl = platform::pixel::supportOpenGL;
constexpr std::uint32_t db = platform::pixel::doubleBuffer;
constexpr std::uint32_t toWindow = platform::pixel::drawToWindow;

const platform::PixelFormat windowCode = platform::windowPixelFormat;

TEST(ConfigChoice, TheNearestConfigOfWhatTheDriverOffers) {
    struct Case {
        const char* what;
        std::vector<Config> list;
        platform::PixelFormat request;
        int screenDepth;
        const char* chosen;  // null: none
    };
    // The rows fix the order of preference. Asked for 17 depth bits, the choice takes 24, the
    // least that is enough, over 16 and 32; asked for 48, it falls back to 32, the most on offer.
    // Stencil bits nobody asked for are avoided, but accepted when 24-bit depth comes only with
    // them. A multisampled config is taken rather than none, while one with the wrong buffering is
    // not. Requests without OpenGL, or for colour index, stereo or GDI, get none, however good the
    // list.
    const Case cases[] = {
        {"software renderer", softwareRenderer(screen24), windowCode, 24, "db v24 c32 a8 d32"},
        {"software renderer, 24 depth and 8 stencil bits asked", softwareRenderer(screen24),
         request(gl | db, 32, 24, 8), 24, "db v24 c32 a8 d24 s8"},
        {"software renderer, 17 depth bits: more before fewer", softwareRenderer(screen24),
         request(gl | db, 24, 17), 24, "db v24 c24 d24"},
        {"software renderer, 48 depth bits: the most there are", softwareRenderer(screen24),
         request(gl | db, 32, 48), 24, "db v24 c32 a8 d32"},
        {"software renderer, single buffered asked", softwareRenderer(screen24),
         request(gl, 32, 32), 24, "sb v24 c32 a8 d32"},
        {"software renderer, drawing to a window asked", softwareRenderer(screen24),
         request(gl | db | toWindow, 32, 32), 24, "db v24 c32 a8 d32"},
        {"hardware driver without 32-bit depth", hardwareDriver({"d0", "d16", "d24 s8", "d24"}),
         windowCode, 24, "db v24 c32 a8 d24"},
        {"hardware driver with 24-bit depth only beside stencil",
         hardwareDriver({"d0", "d16", "d24 s8"}), windowCode, 24, "db v24 c32 a8 d24 s8"},
        {"16-bit 5-6-5 screen", softwareRenderer({"v16dc c16", "v16 c16"}), windowCode, 16,
         "db v16 c16 d32"},
        {"30-bit 10-10-10-2 screen",
         softwareRenderer({"v30dc c30", "v30dc c32 a2", "v30 c30", "v30 c32 a2"}), windowCode, 30,
         "db v30 c32 a2 d32"},
        {"only single-buffered configs", singleBufferedOnly(), windowCode, 24, nullptr},
        {"no config of the screen's depth: TrueColor before depth bits",
         configs({"sb v24 c24 d32", "db v24dc c24 d32", "db v24 c24 d0"}), windowCode, 8,
         "db v24 c24 d0"},
        {"no window, colour index, multisampled or slow before a plain config",
         configs({"db pix v24 c32 d32", "db ci v24 c32 d32", "db v24 c32 d32 m4",
                  "db v24 c32 d32 slow", "db v24 c32 d32"}),
         windowCode, 24, "db v24 c32 d32"},
        {"multisampled rather than none", configs({"sb v24 c32 d32", "db v24 c32 d16 m4"}),
         windowCode, 24, "db v24 c32 d16 m4"},
        {"neither a window nor RGBA", configs({"db pix v24 c32 d32", "db ci v24 c32 d32"}),
         windowCode, 24, nullptr},
        {"no configs at all", {}, windowCode, 24, nullptr},
        {"no OpenGL asked", softwareRenderer(screen24), request(db, 32, 32), 24, nullptr},
        {"colour index asked", softwareRenderer(screen24), request(gl | db, 32, 32, 0, 1), 24,
         nullptr},
        {"stereo asked", softwareRenderer(screen24), request(gl | db | 0x02, 32, 32), 24, nullptr},
        {"GDI asked", softwareRenderer(screen24), request(gl | db | 0x10, 32, 32), 24, nullptr},
    };
    for (const Case& c : cases) {
        // Names the row in each failure message, as all rows share the checks below.
        SCOPED_TRACE(c.what);
        const int chosen = platform::configs::choose(c.list, c.request, c.screenDepth);
        // Handled first, since -1 must not reach the indexing below.
        if (c.chosen == nullptr) {
            EXPECT_EQ(chosen, -1);
            continue;
        }
        // ASSERT rather than EXPECT: the index is used right after, so a bad one has to end the
        // test here.
        ASSERT_GE(chosen, 0);
        ASSERT_LT(chosen, static_cast<int>(c.list.size()));
        // Read by the same parser as the lists, so "c32 a8" and "c32" are the same config and the
        // alpha in a row is only for the reader.
        const Config expected = config(c.chosen);
        EXPECT_TRUE(c.list[static_cast<std::size_t>(chosen)] == expected);
        // Of equal configs, the first the driver listed.
        int first = 0;
        while (!(c.list[static_cast<std::size_t>(first)] == expected)) ++first;
        // In the first row, the last visual starts at index 180, its double-buffered configs at
        // 195 and the plain ones among them at 215. The 32-bit depth pair is then 223 and 224, and
        // only 223 passes.
        EXPECT_EQ(chosen, first);
    }
}

}  // namespace
