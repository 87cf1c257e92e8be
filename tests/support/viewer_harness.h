// The real viewer on a real X server, for end-to-end tests: it is started in a process group of
// its own, driven with xdotool, photographed with `import`, and every frame it puts on the screen
// is counted through the DAMAGE extension, so that each check waits for the frame it is about (or
// proves that none came) instead of sleeping.
// ISOVIEW_VIEWER_COMMAND starts the viewer: the native build's, or, in the cross build, the
// Windows build's under Wine (ISOVIEW_VIEWER_UNDER_WINE 1). Both are set where this is compiled.
#pragma once

// Before Xlib, whose macros (None, Bool, ...) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace viewer {

using Clock = std::chrono::steady_clock;

// Bounds for waits that should end long before; reaching one is a failure, not a measurement.
constexpr std::chrono::seconds kPatience{30};

constexpr bool underWine() { return ISOVIEW_VIEWER_UNDER_WINE != 0; }

// How long a closed viewer may take to end: under Wine without a window manager DestroyWindow
// alone takes about two seconds.
constexpr Clock::duration kCloseBound = underWine() ? std::chrono::seconds(20)
                                                    : std::chrono::seconds(5);

// The client area of the viewer's 800 x 600 window. Under Wine that is the outer size, and the
// client area is what the system's frame and caption metrics leave inside, with a window manager
// or without one; they differ between Wine versions, so the Windows build's own metrics say.
int clientWidth();
int clientHeight();

// The major version of the Wine that runs the viewer (`wine --version`), 0 when none does. Wine 10
// maps less of what another X client or a window manager does to an unmanaged or iconified
// window onto its Win32 window than Wine 8 did; the tests that need it say so.
int wineMajorVersion();

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c);

constexpr Rgb kWhite{255, 255, 255};      // the window class's background brush
constexpr Rgb kBackground{76, 102, 230};  // the clear colour 0.3, 0.4, 0.9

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

// Pixels that are background in one picture and not in the other, or -1 for different sizes.
long differingOutline(const Image& a, const Image& b);
// Pixels with a channel that differs by more than tolerance, or -1 when the sizes differ.
long differingPixels(const Image& a, const Image& b, int tolerance = 0);
// The soak, on every window system: kKeys keys in batches of kBatch, each batch waited for,
// the resident size read after each batch past the warm-up.
constexpr std::size_t kKeys = 3000;
constexpr std::size_t kBatch = 50;
// Mesa and the allocator settle within the first keys; growth after them would be a leak.
constexpr std::size_t kWarmUp = 300;
constexpr long kGrowthKiB = 2048;
// Blocks freed between frames move the resident size by some hundred KiB from one batch to the
// next; what the viewer keeps shows in the lowest size of a stretch of batches.
constexpr std::size_t kStretch = 5;

// count keys: a scrambled mix, then the same keys backwards with every turn undone, so that the
// last picture is the first one again up to rounding.
std::vector<std::string> soakKeys(std::size_t count);

// A binary PPM's pixels; empty when it is none.
Image fromPpm(const std::string& ppm);
// A screenshot of the window as the X server shows it; empty when it could not be taken.
Image screenshot(unsigned long window);

// Counts the viewer's frames: each buffer swap reaches the window as one drawing request, and
// DAMAGE reports every drawing request on the window to this connection of the test's own.
class FrameWatch {
public:
    explicit FrameWatch(unsigned long window, Clock::duration patience = kPatience);
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    bool ready() const { return damage != 0; }
    // Drawing reported so far, once every request the server has handled is accounted for.
    int frames();
    // Waits until at least n drawings were reported; false when the patience ran out.
    bool waitFor(int n);
    // Resizes the window from this connection: the server's own repaint of it is reported
    // before the round trip ends, and is not counted as a frame.
    void resize(int width, int height);
    // Runs action, a change of the window's state or size that another client makes (a window
    // manager asked by the test), and waits until it is over: the window's attributes show
    // the change reached, a shown window is no longer hidden in part (as by a window manager's
    // animation), the window manager has done all it was asked before, and settled() holds.
    // The repaints on the way are not counted as frames. False when the action failed or the
    // patience ran out.
    bool change(
        const std::function<bool()>& action,
        const std::function<bool(const XWindowAttributes&)>& reached,
        const std::function<bool()>& settled = [] { return true; });
    // Moves the pointer to (x, y) in the window, as a person's mouse would: the window gets
    // a motion event. Sent without a round trip; the next frames() waits for the server.
    void movePointer(int x, int y);

private:
    void drain();
    // Handles events as they come until done() holds; false when the patience ran out.
    bool waitEvents(const std::function<bool()>& done);
    // Waits until the window manager has handled every request sent to it so far: it answers
    // _NET_REQUEST_FRAME_EXTENTS for the fence window in turn. True at once without one.
    bool syncWindowManager();

    unsigned long window;
    Clock::duration patience;
    Display* display = nullptr;
    int event = 0;
    XID damage = 0;  // a Damage
    int count = 0;
    bool unobscured = true;  // the window was shown whole when the watch began
    ::Window fence = 0;      // 0 when no window manager answers frame-extent requests
    Atom frameExtents = 0;
    int answers = 0;  // frame extents set on the fence
};

std::string slurp(const std::string& path);
// The processor time a process has used so far, in clock ticks (user and system).
long cpuTicks(pid_t process);
// The memory a process has resident now, in KiB; -1 when it cannot be read.
long residentKiB(pid_t process);

// How typed keys reach the viewer's window.
enum class KeyRoute {
    focus,     // no window manager: the test gives the window the focus, XTEST types
    activate,  // a window manager is asked to activate the window, XTEST types
    send,      // sent to the window: a headless compositor has no keyboard for Xwayland's XTEST
};

// One run of the viewer in a process group of its own, its output going to files. It starts
// as from a person's shell: every signal at its default action and none blocked, whatever the
// test runner left to its children.
class Viewer {
public:
    // display false: the viewer starts with DISPLAY unset. environment: NAME=VALUE entries
    // added to (or replacing) the test's own. wrapper: a command that runs the viewer, such as
    // a memory checker, with its arguments; it must keep the viewer's process id. patience:
    // the bound of this run's waits, longer for a viewer slowed down by its wrapper.
    explicit Viewer(bool display = true, const std::vector<std::string>& environment = {},
                    const std::vector<std::string>& wrapper = {},
                    Clock::duration patience = kPatience);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // The shown windows titled as the viewer's.
    static std::vector<unsigned long> viewerWindows();
    // Waits for the viewer's shown window; 0 when none came.
    unsigned long waitWindow();
    // Waits for the process to end, up to bound; its exit status, or -1 when it is still running.
    int waitExit(Clock::duration bound);
    // The process that owns the window: under Wine not the one started here.
    pid_t windowProcess() const;
    // Waits until the window's process has stopped using the processor: it has finished
    // starting (under Wine that includes settling the window, which a resize must not race).
    bool waitIdle() const;
    // Types keys into the window, in one xdotool call.
    bool keys(const std::string& names) const;

    std::string output() const { return slurp(outPath); }
    std::string errors() const { return slurp(errPath); }

    KeyRoute keyRoute = KeyRoute::focus;
    pid_t pid = 0;
    unsigned long window = 0;
    Clock::time_point started;
    Clock::time_point ended;
    const Clock::duration patience;

private:
    bool hasExited();

    static inline int runs = 0;
    std::string outPath;
    std::string errPath;
    bool exited = false;
    int status = -1;
};

// An X server of the test's own, which it may kill: Xvfb on a free display that it picks itself
// (-displayfd), its screen depth bits deep, with GLX or without. While it lives DISPLAY names
// it, for the viewer and for the harness's tools. A Wine session lives on one display: under
// Wine the session is ended as the server starts and before it ends, so that the viewer gets a
// session on this server and the tests after it one on theirs.
class OwnServer {
public:
    explicit OwnServer(int depth = 24, bool glx = true);
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    bool ready() const { return !number.empty(); }

    // As a crash would end it: no chance to say goodbye to its clients. What it leaves behind,
    // its lock file and socket, goes too.
    void kill();

private:
    pid_t pid = 0;
    std::string number;
    std::optional<std::string> saved;
};

// The scene along one ray from the window's centre: the hole's edge and the ring's outer edge,
// in pixels from the centre; the ring must be one unbroken run of non-background pixels.
struct Ray {
    int inner = -1;
    int outer = -1;
    bool unbroken = false;
    std::set<int> shades;  // distinct colours met on the ring, packed as 0xRRGGBB
};

Ray castRay(const Image& image, int dx, int dy);

// The edges the scene puts there: the waist radius sqrt(40) and the end radius
// sqrt(40 + 0.5 * 15^2) in cells of 2/30, shrunk by the extra orthographic matrix's 1.2, at a
// half height of pixels; the first view makes pixels square.
double expectedRadius(double cells, int height);
extern const double kWaist;
extern const double kEnd;

// Background at the corners and the centre, and a lit ring of the given outer radii around it.
void expectRingAround(const Image& image, double radiusX, double radiusY, const char* what);

// A viewer started and settled: its window shown white, the process idle, its frames watched.
// A run of the viewer, started and settled: its window shown white, the process idle, its
// frames watched. start() reports what fails as fatal failures of the running test.
class ViewerSession {
public:
    ViewerSession() = default;
    // The viewer run through a wrapper, with waits bounded by patience (see Viewer).
    ViewerSession(const std::vector<std::string>& wrapper, Clock::duration patience)
        : viewer(true, {}, wrapper, patience) {}

    void start();

    // Presses keys and waits for one frame each; the picture after the last.
    Image press(const std::string& names, int frames = 1);
    // The first picture, after a key outside the table.
    Image first() { return press("space"); }
    // FrameWatch::change, settled once the viewer is idle again: under Wine the window's
    // default processing paints a restored or resized window itself, and that is no frame.
    bool change(const std::function<bool()>& action,
                const std::function<bool(const XWindowAttributes&)>& reached);
    // The picture after a key outside the table that follows a change of the client area's
    // size. Wine draws through Mesa's GLX, and its first frame after a resize may still have
    // the old size, which Windows' has not: under Wine it is the redraw's picture.
    Image pressAfterResize();
    // Asks the viewer to close with request, as a desktop does (by default with the
    // WM_DELETE_WINDOW of a window manager's close button), and waits for it to end, up to
    // bound; its exit status, or -1 when the request could not be sent or it did not end.
    int close(Clock::duration bound = kCloseBound);
    int close(const std::function<bool()>& request, Clock::duration bound = kCloseBound);
    // close(request), and the viewer must end with status 0 and nothing on standard output or
    // error; prints how long it took.
    void expectClosesQuietly(const std::function<bool()>& request,
                             Clock::duration bound = kCloseBound);

    Viewer viewer;
    std::unique_ptr<FrameWatch> watch;
    Image shown;  // the window before any key
};

// A test with one viewer session, started before its body.
class ViewerTest : public ::testing::Test, protected ViewerSession {
protected:
    using ViewerSession::ViewerSession;
    void SetUp() override { start(); }
};

// A viewer under a window manager, which must be the one named and must have framed the window.
class DesktopTest : public ViewerTest {
protected:
    DesktopTest(std::string manager, KeyRoute route) : manager(std::move(manager)) {
        viewer.keyRoute = route;
    }
    void SetUp() override;
    // The lit ring in the client area of the viewer's window: the frame is outside it.
    static void expectFirstPicture(const Image& picture);

    const std::string manager;
};

}  // namespace viewer
