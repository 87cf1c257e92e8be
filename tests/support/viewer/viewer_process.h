// The real viewer as a process of the test's own, and X servers that a test may kill.
// ISOVIEW_VIEWER_COMMAND starts the viewer: the native build's, or, in the cross build, the
// Windows build's under Wine (ISOVIEW_VIEWER_UNDER_WINE 1). Both are set where this is compiled.
#pragma once

#include "tests/support/viewer/patience.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace viewer {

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
    // the bound of this run's waits, longer for a viewer slowed down by its wrapper. program:
    // another build's viewer with its arguments, instead of this build's.
    explicit Viewer(bool display = true, const std::vector<std::string>& environment = {},
                    const std::vector<std::string>& wrapper = {},
                    Clock::duration patience = kPatience,
                    const std::vector<std::string>& program = {});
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
    // Under Wine, the prefix it runs in: the build's, or WINE_RUN_PREFIX's of the environment.
    const std::string winePrefix;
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

}  // namespace viewer
