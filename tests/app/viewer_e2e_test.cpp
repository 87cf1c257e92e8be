// The real viewer on a real X server: keys and mouse from xdotool, pictures from `import`, and
// every frame the viewer puts on the screen counted through the DAMAGE extension, so that each
// check waits for the frame it is about (or proves that none came) instead of sleeping.
// ISOVIEW_VIEWER_COMMAND starts the viewer: the native build's, or, in the cross build, the
// Windows build's under Wine (ISOVIEW_VIEWER_UNDER_WINE 1).
#include "tests/support/x11_tools.h"

// Before Xlib, whose macros (None, Bool, ...) would break its headers.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Bounds for waits that should end long before; reaching one is a failure, not a measurement.
constexpr seconds kPatience{30};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

constexpr Rgb kWhite{255, 255, 255};       // the window class's background brush
constexpr Rgb kBackground{76, 102, 230};   // the clear colour 0.3, 0.4, 0.9

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    Rgb at(int x, int y) const {
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    bool all(const Rgb& colour) const {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (at(x, y) != colour) return false;
            }
        }
        return width > 0;
    }
};

// Pixels that are background in one picture and not in the other, or -1 for different sizes.
long differingOutline(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    long count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            count += (a.at(x, y) == kBackground) != (b.at(x, y) == kBackground);
        }
    }
    return count;
}

// Pixels with a channel that differs by more than tolerance, or -1 when the sizes differ.
long differingPixels(const Image& a, const Image& b, int tolerance = 0) {
    if (a.width != b.width || a.height != b.height) return -1;
    long count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = a.at(x, y);
            const Rgb q = b.at(x, y);
            count += std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                     std::abs(p.b - q.b) > tolerance;
        }
    }
    return count;
}

// A screenshot of the window as the X server shows it, read from import's binary PPM.
Image screenshot(unsigned long window) {
    int status = 0;
    const std::string ppm =
        x11::run("timeout 30 import -window " + std::to_string(window) + " -depth 8 ppm:- 2>/dev/null",
                 status);
    Image image;
    std::istringstream in(ppm);
    std::string magic;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    if (status != 0 || magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0) {
        return {};
    }
    in.get();  // the one whitespace byte before the samples
    const std::size_t size = 3 * static_cast<std::size_t>(image.width) * image.height;
    image.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (image.rgb.size() != size) return {};
    return image;
}

// Counts the viewer's frames: each buffer swap reaches the window as one drawing request, and
// DAMAGE reports every drawing request on the window to this connection of the test's own.
class FrameWatch {
public:
    explicit FrameWatch(unsigned long window) : window(window) {
        // The damage object goes with the window when the viewer ends: its destruction fails.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay(nullptr);
        int error = 0;
        if (display == nullptr || !XDamageQueryExtension(display, &event, &error)) return;
        damage = XDamageCreate(display, window, XDamageReportRawRectangles);
        XSync(display, False);
        drain();
        count = 0;  // the window's existing contents, reported on creation
    }
    ~FrameWatch() {
        if (display == nullptr) return;
        if (damage != 0) XDamageDestroy(display, damage);
        XCloseDisplay(display);
    }
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    bool ready() const { return damage != 0; }

    // Drawing reported so far, once every request the server has handled is accounted for.
    int frames() {
        XSync(display, False);
        drain();
        return count;
    }

    // Waits until at least n drawings were reported; false when the patience ran out.
    bool waitFor(int n) {
        const auto end = Clock::now() + kPatience;
        while (frames() < n) {
            const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
            if (left <= 0) return false;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::min<long long>(left, 1000)));
        }
        return true;
    }

    // Resizes the window from this connection: the server's own repaint of it is reported
    // before the round trip ends, and is not counted as a frame.
    void resize(int width, int height) {
        const int before = frames();
        XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        frames();
        count = before;
    }

private:
    void drain() {
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == event + XDamageNotify) ++count;
        }
    }

    unsigned long window;
    Display* display = nullptr;
    int event = 0;
    Damage damage = 0;
    int count = 0;
};

// The command that starts the viewer, split at spaces.
std::vector<std::string> viewerCommand() {
    std::istringstream words(ISOVIEW_VIEWER_COMMAND);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

constexpr bool underWine() { return ISOVIEW_VIEWER_UNDER_WINE != 0; }

// Windows need a Wine session whose desktop lives on the display they are shown on; ending the
// session lets the next Wine program start one on its own display.
void endWineSession() {
#ifdef ISOVIEW_WINE_PREFIX
    std::system("WINEPREFIX=" ISOVIEW_WINE_PREFIX " sh -c 'wineserver -k && wineserver -w' 2>/dev/null");
#endif
}

// End a session that an earlier test without any display may have left behind (this test runs
// alone).
const bool endedSession = (endWineSession(), true);

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The processor time a process has used so far, in clock ticks (user and system).
long cpuTicks(pid_t process) {
    std::istringstream stat(slurp("/proc/" + std::to_string(process) + "/stat"));
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i) {
        if (i >= 14) ticks += std::atol(field.c_str());
    }
    return ticks;
}

// One run of the viewer in a process group of its own, its output going to files.
class Viewer {
public:
    // display false: the viewer starts with DISPLAY unset.
    explicit Viewer(bool display = true) {
        const std::string base = "viewer-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
        outPath = base + ".out";
        errPath = base + ".err";
        std::vector<std::string> command = viewerCommand();
        std::vector<char*> argv;
        for (std::string& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);

        std::vector<std::string> variables;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string variable = *e;
            if (!display && variable.rfind("DISPLAY=", 0) == 0) continue;
            variables.push_back(variable);
        }
        // Under Wine, "no display" must not mean the private Xvfb that wine-run.sh would make.
        if (!display) variables.push_back("WINE_RUN_NO_DISPLAY=1");
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        started = Clock::now();
        if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }

    ~Viewer() {
        if (pid != 0 && !exited) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        // The next run must not find this run's window while the server takes it down.
        const auto end = Clock::now() + kPatience;
        while (window != 0 && !viewerWindows().empty() && Clock::now() < end) {
            std::this_thread::sleep_for(milliseconds(20));
        }
        std::remove(outPath.c_str());
        std::remove(errPath.c_str());
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // The shown windows titled as the viewer's.
    static std::vector<unsigned long> viewerWindows() {
        int status = 0;
        const std::string found = x11::run(
            "timeout 30 xdotool search --all --onlyvisible --name '^Drovik!$' 2>/dev/null", status);
        std::istringstream ids(found);
        return {std::istream_iterator<unsigned long>(ids), std::istream_iterator<unsigned long>()};
    }

    // Waits for the viewer's shown window; 0 when none came.
    unsigned long waitWindow() {
        const auto end = Clock::now() + kPatience;
        while (Clock::now() < end && !hasExited()) {
            const std::vector<unsigned long> windows = viewerWindows();
            if (windows.size() == 1) {
                window = windows.front();
                return window;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        return 0;
    }

    // Waits for the process to end, up to bound; its exit status, or -1 when it is still running.
    int waitExit(Clock::duration bound) {
        const auto end = Clock::now() + bound;
        while (!hasExited() && Clock::now() < end) std::this_thread::sleep_for(milliseconds(5));
        return exited ? status : -1;
    }

    // The process that owns the window: under Wine not the one started here.
    pid_t windowProcess() const {
        int result = 0;
        const std::string text =
            x11::run("xdotool getwindowpid " + std::to_string(window) + " 2>/dev/null", result);
        return result == 0 ? static_cast<pid_t>(std::atol(text.c_str())) : pid;
    }

    // Waits until the window's process has stopped using the processor: it has finished
    // starting (under Wine that includes settling the window, which a resize must not race).
    bool waitIdle() const {
        const pid_t process = windowProcess();
        const auto end = Clock::now() + kPatience;
        long previous = cpuTicks(process);
        while (Clock::now() < end) {
            std::this_thread::sleep_for(milliseconds(100));
            const long now = cpuTicks(process);
            if (now == previous) return true;
            previous = now;
        }
        return false;
    }

    // Types keys into the window, in one xdotool call.
    bool keys(const std::string& names) const {
        return x11::xdotool("windowfocus --sync " + std::to_string(window) + " key --delay 0 " + names);
    }

    std::string output() const { return slurp(outPath); }
    std::string errors() const { return slurp(errPath); }

    pid_t pid = 0;
    unsigned long window = 0;
    Clock::time_point started;
    Clock::time_point ended;

private:
    bool hasExited() {
        if (exited || pid == 0) return exited;
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) == pid) {
            exited = true;
            ended = Clock::now();
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            kill(-pid, SIGKILL);  // whatever the viewer's command left in its group
        }
        return exited;
    }

    static inline int runs = 0;
    std::string outPath;
    std::string errPath;
    bool exited = false;
    int status = -1;
};

// The scene along one ray from the window's centre: the hole's edge and the ring's outer edge,
// in pixels from the centre; the ring must be one unbroken run of non-background pixels.
struct Ray {
    int inner = -1;
    int outer = -1;
    bool unbroken = false;
    std::set<int> shades;  // distinct colours met on the ring, packed as 0xRRGGBB
};

Ray castRay(const Image& image, int dx, int dy) {
    const int cx = image.width / 2;
    const int cy = image.height / 2;
    Ray ray;
    int state = 0;  // 0 hole, 1 ring, 2 outside
    bool broken = false;
    for (int step = 0;; ++step) {
        const int x = cx + dx * step;
        const int y = cy + dy * step;
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) break;
        const Rgb c = image.at(x, y);
        const bool surface = c != kBackground;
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
    ray.unbroken = state == 2 && !broken;
    return ray;
}

// The edges the scene puts there: the waist radius sqrt(40) and the end radius
// sqrt(40 + 0.5 * 15^2) in cells of 2/30, shrunk by the extra orthographic matrix's 1.2, at a
// half height of pixels; the first view makes pixels square.
double expectedRadius(double cells, int height) { return cells * (2.0 / 30.0) / 1.2 * (height / 2.0); }
const double kWaist = std::sqrt(40.0);
const double kEnd = std::sqrt(40.0 + 0.5 * 225.0);

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the end-to-end tests need an X server";
        ASSERT_NE(viewer.pid, 0) << "the viewer did not start";
        ASSERT_NE(viewer.waitWindow(), 0u) << "no window; stderr: " << viewer.errors();
        // The window is mapped before its first paint: wait for the white background, and for
        // the viewer to be done with starting, whose paints are no frames of the scene.
        const auto end = Clock::now() + kPatience;
        do {
            shown = screenshot(viewer.window);
        } while (!shown.all(kWhite) && Clock::now() < end);
        ASSERT_TRUE(viewer.waitIdle()) << "the viewer keeps busy before any key";
        watch = std::make_unique<FrameWatch>(viewer.window);
        ASSERT_TRUE(watch->ready()) << "no DAMAGE extension";
    }

    // Presses keys and waits for one frame each; the picture after the last.
    Image press(const std::string& names, int frames = 1) {
        const int before = watch->frames();
        EXPECT_TRUE(viewer.keys(names));
        EXPECT_TRUE(watch->waitFor(before + frames)) << "no frame for " << names;
        return screenshot(viewer.window);
    }

    // The first picture, after a key outside the table.
    Image first() { return press("space"); }

    Viewer viewer;
    std::unique_ptr<FrameWatch> watch;
    Image shown;  // the window before any key
};

void expectRingAround(const Image& image, double radiusX, double radiusY, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_GT(image.width, 0) << "no screenshot";
    const int cx = image.width / 2;
    const int cy = image.height / 2;
    for (const auto& [x, y] : {std::pair{0, 0}, {image.width - 1, 0}, {0, image.height - 1},
                               {image.width - 1, image.height - 1}, {cx, cy}}) {
        EXPECT_EQ(image.at(x, y), kBackground) << "at " << x << ", " << y;
    }
    struct Direction {
        int dx, dy;
        double radius;
    };
    std::set<int> shades;
    for (const Direction& d : {Direction{1, 0, radiusX}, {-1, 0, radiusX}, {0, 1, radiusY},
                               {0, -1, radiusY}}) {
        const Ray ray = castRay(image, d.dx, d.dy);
        SCOPED_TRACE(::testing::Message() << "ray " << d.dx << ", " << d.dy);
        EXPECT_TRUE(ray.unbroken) << "inner " << ray.inner << ", outer " << ray.outer;
        EXPECT_NEAR(ray.inner, kWaist / kEnd * d.radius, 4.0);
        EXPECT_NEAR(ray.outer, d.radius, 4.0);
        shades.insert(ray.shades.begin(), ray.shades.end());
    }
    // Lit flat triangles: many colours around the ring, not one base colour.
    EXPECT_GE(shades.size(), 20u) << "the ring is not lit";
}

TEST_F(ViewerTest, ShowsItsBackgroundUntilTheFirstKeyAndIgnoresMouseAndResizes) {
    EXPECT_TRUE(shown.all(kWhite)) << "the window is not white before any key";
    EXPECT_TRUE(x11::xdotool("mousemove --window " + std::to_string(viewer.window) + " 10 10"));
    watch->resize(640, 400);
    const std::string id = std::to_string(viewer.window);
    EXPECT_TRUE(x11::xdotool("mousemove --window " + id + " 300 200 mousemove --window " + id +
                             " 20 380"));
    const Image resized = screenshot(viewer.window);
    EXPECT_EQ(resized.width, 640);
    EXPECT_EQ(resized.height, 400);
    EXPECT_TRUE(resized.all(kWhite));

    const Image picture = first();
    // Had the moves or the resize drawn, their frames would be counted before the key's.
    EXPECT_EQ(watch->frames(), 1);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 400);
    const Image again = press("space");
    expectRingAround(again, expectedRadius(kEnd, 400), expectedRadius(kEnd, 400),
                     "the redraw after the resize");
    if (underWine()) {
        // Wine draws through Mesa's GLX too, and nothing there makes Mesa look at the new size
        // before a swap: its first frame has the old one. The scene is built all the same.
        std::set<int> colours;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const Rgb c = picture.at(x, y);
                colours.insert(c.r << 16 | c.g << 8 | c.b);
            }
        }
        EXPECT_GE(colours.size(), 20u) << "no lit surface";
        return;
    }
    // The first frame fills the new client area as in a window made at that size: the same
    // picture as the redraw, which follows a swap.
    EXPECT_EQ(differingPixels(picture, again), 0) << "the first frame used another drawable size";
}

TEST_F(ViewerTest, FirstKeyOutsideTheTableShowsTheLitRingAndAgainChangesNothing) {
    const auto pressed = Clock::now();
    const Image picture = first();
    const auto frameTime = Clock::now() - pressed;
    expectRingAround(picture, expectedRadius(kEnd, picture.height),
                     expectedRadius(kEnd, picture.height), "first picture");

    const Image again = press("space");
    EXPECT_EQ(differingPixels(picture, again), 0) << "a second press changed the picture";
    EXPECT_EQ(watch->frames(), 2);

    // Not asserted: how long the first frame took, and the CPU the idle viewer uses.
    const pid_t process = viewer.windowProcess();
    const long before = cpuTicks(process);
    const auto begin = Clock::now();
    std::this_thread::sleep_for(milliseconds(500));  // a measuring interval, not a wait
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
    const double cpu = static_cast<double>(cpuTicks(process) - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("first key press to first frame: %.0f ms; idle viewer CPU: %.0f%% of a core\n",
                std::chrono::duration<double, std::milli>(frameTime).count(), 100.0 * cpu / wall);
}

TEST_F(ViewerTest, NinetyDegreesUpShowsTheSideAndNinetyDownGivesTheFirstPictureBack) {
    const Image picture = first();
    std::string up;
    std::string down;
    for (int i = 0; i < 90; ++i) {
        up += " Up";
        down += " Down";
    }
    const Image side = press(up, 90);
    ASSERT_GT(side.width, 0) << "no screenshot";
    EXPECT_NE(side.at(side.width / 2, side.height / 2), kBackground) << "no surface at the centre";
    const Image back = press(down, 90);
    // Rounding in 180 matrix products moves the outline by a few pixels at most. Inside it,
    // the overlapping triangles of one cut cell lie at nearly the same depth, and rounding may
    // swap which of them is in front: such pixels change colour, by less than a hundred levels
    // since neighbouring normals are close. Lights turned back wrongly would change far more.
    const long outline = differingOutline(picture, back);
    EXPECT_GE(outline, 0);
    EXPECT_LE(outline, 20) << outline << " pixels changed between surface and background";
    long surface = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) surface += picture.at(x, y) != kBackground;
    }
    const long recoloured = differingPixels(picture, back, 2);
    EXPECT_LE(recoloured, surface * 15 / 100) << recoloured << " of " << surface << " recoloured";
    EXPECT_LE(differingPixels(picture, back, 100), 20);
}

TEST_F(ViewerTest, EachRotationKeyTurnsThePictureAndAHeldKeyKeepsTurning) {
    Image previous = first();
    for (const char* key : {"End", "Home", "Left", "Up", "Right", "Down"}) {
        const Image turned = press(key);
        EXPECT_GT(differingPixels(previous, turned), 0) << key << " left the picture as it was";
        previous = turned;
    }

    // A held key: the server's auto-repeat sends key-down after key-down.
    const int before = watch->frames();
    ASSERT_TRUE(x11::xdotool("windowfocus --sync " + std::to_string(viewer.window) + " keydown Up"));
    std::vector<Image> held;
    for (int frame = 1; frame <= 3; ++frame) {
        const bool drawn = watch->waitFor(before + frame);
        EXPECT_TRUE(drawn) << "frame " << frame << " of the held key";
        if (!drawn) break;
        held.push_back(screenshot(viewer.window));
    }
    EXPECT_TRUE(x11::xdotool("keyup Up"));
    for (std::size_t i = 1; i < held.size(); ++i) {
        EXPECT_GT(differingPixels(held[i - 1], held[i]), 0) << "repeat " << i << " did not turn";
    }
}

TEST_F(ViewerTest, AfterAResizeTheNextKeyDrawsIntoTheNewViewport) {
    const Image picture = first();
    const Ray across = castRay(picture, 1, 0);
    const Ray down = castRay(picture, 0, 1);
    watch->resize(640, 400);
    const Image stretched = press("space");
    ASSERT_EQ(stretched.width, 640);
    ASSERT_EQ(stretched.height, 400);
    // The projection stays that of the first key: the picture is stretched to the new size.
    expectRingAround(stretched, across.outer * 640.0 / picture.width,
                     down.outer * 400.0 / picture.height, "stretched picture");
}

TEST_F(ViewerTest, ClosingLikeAWindowManagerEndsItAtOnceAndQuietly) {
    first();
    ASSERT_TRUE(x11::wmClose(viewer.window));
    const auto asked = Clock::now();
    // DestroyWindow under Wine without a window manager takes about two seconds.
    const int status = viewer.waitExit(underWine() ? seconds(20) : seconds(5));
    EXPECT_EQ(status, 0);
    std::printf("closed after %.0f ms\n",
                std::chrono::duration<double, std::milli>(viewer.ended - asked).count());
    EXPECT_EQ(viewer.output(), "");
    EXPECT_EQ(viewer.errors(), "");
}

TEST(ViewerWithoutDisplay, WritesTheErrorLinesAndEndsWithStatusOne) {
    Viewer viewer(false);
    ASSERT_NE(viewer.pid, 0);
    // Under Wine the bound includes starting Wine itself.
    const int status = viewer.waitExit(underWine() ? seconds(5) : seconds(1));
    EXPECT_EQ(status, 1) << "not ended with status 1 within the bound";
    std::printf("ended after %.0f ms\n",
                std::chrono::duration<double, std::milli>(viewer.ended - viewer.started).count());
    // A Windows console program's text streams end lines with CR LF.
    const std::string end = underWine() ? "\r\n" : "\n";
    EXPECT_EQ(viewer.errors(), "Error in initing Drovik :: Pellum window!" + end);
    EXPECT_EQ(viewer.output(), "");
}

// Keys beyond the main block, and desktops other than a bare 24-bit Xvfb with Mesa's configs.

// Environment variables set while the object lives, for the viewer and every tool a test starts
// meanwhile; the old values come back afterwards.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& settings) {
        for (const auto& [name, value] : settings) {
            const char* old = std::getenv(name.c_str());
            saved.push_back({name, old != nullptr, old != nullptr ? old : ""});
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnvironment() {
        for (auto s = saved.rbegin(); s != saved.rend(); ++s) {
            if (s->had) {
                setenv(s->name.c_str(), s->value.c_str(), 1);
            } else {
                unsetenv(s->name.c_str());
            }
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved;
};

// A private Xvfb from with-xvfb.sh with its options, the test's display while the object lives.
// Under Wine the session is ended before and after, so that the viewer gets a session on this
// server and the tests after it one on theirs.
class PrivateServer {
public:
    explicit PrivateServer(const std::vector<std::string>& options) {
        endWineSession();
        int out[2];
        int in[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        if (pipe2(in, O_CLOEXEC) != 0) {
            close(out[0]);
            close(out[1]);
            return;
        }
        // The script's command names the display, then holds it until its input closes.
        std::vector<std::string> words = {"bash", ISOVIEW_WITH_XVFB_SH};
        words.insert(words.end(), options.begin(), options.end());
        words.insert(words.end(), {"sh", "-c", "echo \"$DISPLAY\"; exec cat >/dev/null"});
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input = in[1];
        char c = 0;
        while (pid != 0 && read(out[0], &c, 1) == 1 && c != '\n') display += c;
        close(out[0]);
        if (!display.empty()) environment = std::make_unique<ScopedEnvironment>(
            std::vector<std::pair<std::string, std::string>>{{"DISPLAY", display}});
    }
    ~PrivateServer() {
        environment.reset();
        endWineSession();
        if (input >= 0) close(input);
        if (pid != 0) waitpid(pid, nullptr, 0);
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool started() const { return !display.empty(); }

private:
    pid_t pid = 0;
    int input = -1;
    std::string display;
    std::unique_ptr<ScopedEnvironment> environment;
};

// The GLX shim preloaded for the viewer (and the tools beside it, which make no GLX calls).
std::vector<std::pair<std::string, std::string>> glxShim(const char* mode) {
    return {{"LD_PRELOAD", ISOVIEW_GLX_SHIM}, {"ISOVIEW_GLX_SHIM", mode}};
}

// Wine looks its GLX functions up in the library it loaded itself, past any preloaded one.
constexpr char kNoShimUnderWine[] = "a preloaded GLX shim does not reach Wine's GLX";

// One run of the viewer, started and watched as a ViewerTest's, for tests that need several runs
// in turn or runs on a display of their own. It is ready unless HasFatalFailure().
class ViewerRun : public ViewerTest {
public:
    ViewerRun() { SetUp(); }
    void TestBody() override {}
    using ViewerTest::first;
    using ViewerTest::press;
    using ViewerTest::viewer;
};

// The server's NumLock: Mod2 among its locked modifiers, as Xvfb's keymap has it.
bool numLockOn() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XkbStateRec state{};
    const bool on = XkbGetState(display, XkbUseCoreKbd, &state) == Success &&
                    (state.locked_mods & Mod2Mask) != 0;
    XCloseDisplay(display);
    return on;
}

// The pictures after each of the keys, one frame each, in a new run of the viewer.
std::vector<Image> picturesAfter(const std::string& keys) {
    std::vector<Image> pictures;
    ViewerRun run;
    if (::testing::Test::HasFatalFailure()) return pictures;
    std::istringstream names(keys);
    for (std::string key; names >> key;) pictures.push_back(run.press(key));
    return pictures;
}

// Each run must show, key for key, the pictures of its main-block run: the keypad with NumLock
// off turns as the arrows, Home and End do; with NumLock on its keys are digits and turn
// nothing, as Menu, the Windows keys and another layout's letter do; any of them first builds
// the scene, and later each draws again.
TEST(ViewerKeys, KeypadMenuAndOtherLayoutKeysShowWhatTheMainBlockKeysShow) {
    struct Case {
        const char* keys;
        const char* mainBlock;
        bool underWine;
    };
    // Wine gives keys the codes of the keymap it found at its start: a letter that xdotool binds
    // to a spare key for the moment of its press has none there, and Wine drops it.
    const Case cases[] = {
        {"KP_Up KP_Left KP_Home KP_End KP_Right KP_Down Menu KP_Prior",
         "Up Left Home End Right Down space Prior", true},
        {"Num_Lock KP_Up KP_Home Num_Lock KP_Up", "space space space space Up", true},
        {"Menu Super_L KP_Add KP_Begin KP_Up", "space space space space Up", true},
        {"Cyrillic_a Greek_alpha Hyper_L KP_Multiply KP_Up", "space space space space Up", false},
    };
    ASSERT_FALSE(numLockOn()) << "the server starts with NumLock on";
    std::map<std::string, std::vector<Image>> mainBlock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        if (underWine() && !c.underWine) {
            std::printf("%s: skipped under Wine\n", c.keys);
            continue;
        }
        if (mainBlock.count(c.mainBlock) == 0) mainBlock[c.mainBlock] = picturesAfter(c.mainBlock);
        const std::vector<Image>& expected = mainBlock[c.mainBlock];
        const std::vector<Image> pictures = picturesAfter(c.keys);
        if (numLockOn()) {
            ADD_FAILURE() << "NumLock left on";
            EXPECT_TRUE(x11::xdotool("key Num_Lock"));
        }
        ASSERT_EQ(pictures.size(), expected.size());
        std::istringstream names(c.keys);
        std::string key;
        for (std::size_t i = 0; i < pictures.size() && names >> key; ++i) {
            ASSERT_GT(pictures[i].width, 0) << "no picture after " << key;
            EXPECT_EQ(differingPixels(pictures[i], expected[i]), 0) << "after " << key;
        }
    }
}

TEST(ViewerOnOtherDesktops, WithAHardwareDriversConfigsTheFirstKeyShowsTheLitRing) {
    if (underWine()) GTEST_SKIP() << kNoShimUnderWine;
    const ScopedEnvironment shim(glxShim("depth24"));
    ViewerRun run;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const Image picture = run.first();
    expectRingAround(picture, expectedRadius(kEnd, picture.height),
                     expectedRadius(kEnd, picture.height), "first picture, no 32-bit depth");
    EXPECT_GT(differingPixels(picture, run.press("Up")), 0) << "Up did not turn";
}

// A 5-6-5 screen quantises every colour: the clear colour is read from a corner, and the
// pictures are compared with others of the same screen.
TEST(ViewerOnOtherDesktops, OnA16BitScreenTheFirstKeyShowsTheLitRing) {
    const PrivateServer server({"--depth", "16"});
    ASSERT_TRUE(server.started()) << "no 16-bit Xvfb";
    ViewerRun run;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const Image picture = run.first();
    ASSERT_GT(picture.width, 0) << "no screenshot";
    const Rgb clear = picture.at(0, 0);
    EXPECT_LE(std::abs(clear.r - kBackground.r), 4) << clear;
    EXPECT_LE(std::abs(clear.g - kBackground.g), 4) << clear;
    EXPECT_LE(std::abs(clear.b - kBackground.b), 4) << clear;
    Image normalised = picture;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.at(x, y) != clear) continue;
            const std::size_t i = 3 * (static_cast<std::size_t>(y) * picture.width + x);
            normalised.rgb[i] = static_cast<unsigned char>(kBackground.r);
            normalised.rgb[i + 1] = static_cast<unsigned char>(kBackground.g);
            normalised.rgb[i + 2] = static_cast<unsigned char>(kBackground.b);
        }
    }
    expectRingAround(normalised, expectedRadius(kEnd, picture.height),
                     expectedRadius(kEnd, picture.height), "first picture on 16 bits");
    EXPECT_EQ(differingPixels(picture, run.press("space")), 0) << "a second press changed it";
    EXPECT_GT(differingPixels(picture, run.press("Up")), 0) << "Up did not turn";
}

// Without a context that can draw, the viewer says so in one line and ends at once.
TEST(ViewerWithoutOpenGL, WritesTheErrorLineAndEndsWithStatusOne) {
    struct Case {
        const char* what;
        const char* shim;  // the GLX shim's mode; null: a server without GLX
    };
    const Case cases[] = {{"no GLX", nullptr},
                          {"no config", "no-configs"},
                          {"no context", "no-context"},
                          {"the context not made current", "no-current"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.shim != nullptr && underWine()) {
            std::printf("%s: skipped, %s\n", c.what, kNoShimUnderWine);
            continue;
        }
        std::unique_ptr<PrivateServer> server;
        std::unique_ptr<ScopedEnvironment> shim;
        if (c.shim == nullptr) {
            server = std::make_unique<PrivateServer>(std::vector<std::string>{"--no-glx"});
            ASSERT_TRUE(server->started()) << "no Xvfb without GLX";
        } else {
            shim = std::make_unique<ScopedEnvironment>(glxShim(c.shim));
        }
        Viewer viewer;
        ASSERT_NE(viewer.pid, 0);
        // Under Wine the bound includes starting Wine and a session on the new server.
        const int status = viewer.waitExit(underWine() ? seconds(5) : seconds(1));
        EXPECT_EQ(status, 1) << "not ended with status 1 within the bound";
        std::printf("%s: ended after %.0f ms\n", c.what,
                    std::chrono::duration<double, std::milli>(viewer.ended - viewer.started).count());
        const std::string end = underWine() ? "\r\n" : "\n";
        EXPECT_EQ(viewer.errors(), "Error in initing Drovik :: Pellum OpenGL!" + end);
        EXPECT_EQ(viewer.output(), "");
        // The window it had opened goes with it, before the next run looks for its own.
        const auto bound = Clock::now() + kPatience;
        while (!Viewer::viewerWindows().empty() && Clock::now() < bound) {
            std::this_thread::sleep_for(milliseconds(20));
        }
    }
}

}  // namespace
