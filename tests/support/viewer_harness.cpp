/*
 * Runs the viewer as a child process, drives its window through xdotool and a separate X
 * connection, and judges the pictures it paints. ViewerSession::start waits for the process, its
 * window, a white picture and an idle processor, in that order, before it creates the FrameWatch,
 * so that startup paints are not counted. A key press then goes out through Viewer::keys, the
 * watch counts damage reports until enough have come, and a screenshot becomes an Image for
 * castRay and expectRingAround to measure. Waits are bounded, by patience or by a bound the caller
 * gives. OwnServer redirects the whole arrangement to another X server by changing DISPLAY.
 */
#include "tests/support/viewer_harness.h"

#include "tests/support/x11_tools.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace viewer {

using std::chrono::milliseconds;

namespace {

// The command that starts the viewer, split at spaces.
std::vector<std::string> viewerCommand() {
    // The split knows no quoting, so a program path or argument in the command cannot contain a
    // space.
    std::istringstream words(ISOVIEW_VIEWER_COMMAND);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// Windows need a Wine session whose desktop lives on the display they are shown on; ending the
// session lets the next Wine program start one on its own display.
void endWineSession() {
#ifdef ISOVIEW_WINE_PREFIX
    // The wait after the kill keeps the next Wine program from meeting a session that is still
    // shutting down. The prefix is pasted in at compile time, so this ends the build's own
    // session, whatever the environment says.
    const int ended = std::system("WINEPREFIX=" ISOVIEW_WINE_PREFIX
                                  " sh -c 'wineserver -k && wineserver -w' 2>/dev/null");
    (void)ended;  // there may have been no session
#endif
}

// Zero by zero stands for metrics that could not be read.
struct Size {
    int width = 0;
    int height = 0;
};

// The Windows build's client area for an 800 x 600 window, as its metrics program prints it.
Size clientSize() {
#ifdef ISOVIEW_WINE_METRICS_COMMAND
    // The metrics program runs once per test process and its result is kept, a failure included: a
    // non-zero exit or output that does not begin with two numbers gives 0 x 0 from then on.
    static const Size size = [] {
        int status = 0;
        std::istringstream words(x11::run(ISOVIEW_WINE_METRICS_COMMAND " 2>/dev/null", status));
        Size s;
        if (status != 0 || !(words >> s.width >> s.height)) return Size{};
        return s;
    }();
    return size;
#else
    return {800, 600};
#endif
}

// End a session that an earlier test without any display may have left behind (these tests run
// alone).
const bool endedSession = (endWineSession(), true);

}  // namespace

// GoogleTest prints colours through this operator when a comparison fails, such as the background
// checks in expectRingAround.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool Image::all(const Rgb& colour) const {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (at(x, y) != colour) return false;
        }
    }
    // An empty image has no pixel of another colour, yet must not pass: start() would otherwise
    // take a failed screenshot for the white background.
    return width > 0;
}

// Compares silhouettes: a pixel counts when it is background in one image and not in the other, so
// a surface that merely changed its shade adds nothing. Images of different sizes give -1, which a
// caller must tell apart from a count.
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

// Counts a pixel once if any of its channels differs by more than tolerance. With tolerance 2, red
// 10 against 12 is equal and 10 against 13 differs. Different sizes give -1, as in
// differingOutline.
long differingPixels(const Image& a, const Image& b, int tolerance) {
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

namespace {

// The six rotation keys, most of the soak's mix, and keys outside the table, which only redraw.
const std::map<std::string, std::string> kUndo = {
    {"Up", "Down"},       {"Down", "Up"},  {"Left", "Right"},  {"Right", "Left"},
    {"Home", "End"},      {"End", "Home"}, {"space", "space"}, {"a", "a"},
    {"Return", "Return"}, {"Tab", "Tab"},  {"5", "5"}};

}  // namespace

// Makes a key sequence that should leave the scene as it began: a pseudo-random first half, then
// the opposite key of each in reverse order. Up, Left is followed by Right, Down. An odd count is
// rounded down, so 5 gives 4 keys.
std::vector<std::string> soakKeys(std::size_t count) {
    // Names that appear twice are drawn twice as often. A key added here needs an entry in kUndo
    // too, or at() below throws.
    static const char* const mix[] = {"Up", "Left", "Home", "space",  "Down", "Right", "End",
                                      "a",  "Up",   "Home", "Return", "Left", "Tab",   "5"};
    std::vector<std::string> keys;
    // A fixed seed gives the same keys on every run, so a failing soak can be repeated.
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < count / 2; ++i) {
        state = state * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. The first state is 3554416254; shifted by 16 it is 54236, a multiple of 14, so
        // the sequence starts with mix[0], Up, and ends with Down.
        keys.push_back(mix[(state >> 16) % std::size(mix)]);
    }
    // The decrement inside the condition lets the unsigned index reach 0 without wrapping. The
    // loop reads the first half while appending behind it, and indexes stay valid when the vector
    // grows.
    for (std::size_t i = count / 2; i-- > 0;) keys.push_back(kUndo.at(keys[i]));
    return keys;
}

// Read from import's binary PPM.
Image fromPpm(const std::string& ppm) {
    Image image;
    std::istringstream in(ppm);
    std::string magic;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    // Three samples of one byte each are assumed per pixel below, which holds for P6 with a
    // maximum of 255. Output that is empty or cut off in the header also ends here as an empty
    // image.
    if (magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0) return {};
    in.get();  // the one whitespace byte before the samples
    const std::size_t size = 3 * static_cast<std::size_t>(image.width) * image.height;
    // Stream buffer iterators skip no whitespace, so sample bytes that happen to equal a space or
    // newline are kept.
    image.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Rejects a truncated picture as well as trailing bytes: 2 x 1 pixels need exactly 6.
    if (image.rgb.size() != size) return {};
    return image;
}

// Any failure, a timeout included, comes back as an empty image of width 0, which the checks on
// pictures test for first.
Image screenshot(unsigned long window) {
    int status = 0;
    const std::string ppm = x11::run(
        "timeout 30 import -window " + std::to_string(window) + " -depth 8 ppm:- 2>/dev/null",
        status);
    return status == 0 ? fromPpm(ppm) : Image{};
}

FrameWatch::FrameWatch(unsigned long window, Clock::duration patience)
    : window(window), patience(patience) {
    // The damage object goes with the window when the viewer ends: its destruction fails.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // A connection of its own keeps the damage and visibility events apart from those of other
    // clients. It follows DISPLAY as it stands now, so an OwnServer has to exist before the watch.
    display = XOpenDisplay(nullptr);
    int error = 0;
    if (display == nullptr || !XDamageQueryExtension(display, &event, &error)) return;
    // Raw rectangles are reported for every drawing operation without the damage having to be
    // subtracted in between, so drain() can simply count the events.
    damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    // Visibility shows when a window manager is done showing the window: openbox maps it
    // hidden in a frame that its animation then grows.
    XSelectInput(display, window, VisibilityChangeMask);

    // A window manager that answers frame-extent requests serves as a fence.
    const ::Window root = DefaultRootWindow(display);
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // The manager lists the hints it supports in this root window property. Without the property,
    // or without the request in the list, fence stays unset and syncWindowManager() has nothing to
    // wait for.
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096,
                           False, XA_ATOM, &type, &format, &items, &left, &data) == Success &&
        data != nullptr) {
        // Xlib hands out format 32 items as an array of longs, even where a long has 64 bits, and
        // Atom is an unsigned long, so the cast matches the layout.
        const Atom* supported = reinterpret_cast<const Atom*>(data);
        if (format == 32 && std::find(supported, supported + items, request) != supported + items) {
            // The window is never mapped. It exists to receive the manager's answer as a property
            // change, which no other window's traffic can be mistaken for.
            fence = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
            XSelectInput(display, fence, PropertyChangeMask);
            frameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
        }
    }
    if (data != nullptr) XFree(data);
    // The round trip makes the server process the requests above and brings in the events they
    // caused, so that the reset below covers them.
    XSync(display, False);
    drain();
    count = 0;  // the window's existing contents, reported on creation
}

FrameWatch::~FrameWatch() {
    if (display == nullptr) return;
    // The damage object and the fence belong to this connection, so they must go before it is
    // closed.
    if (damage != 0) XDamageDestroy(display, damage);
    if (fence != 0) XDestroyWindow(display, fence);
    XCloseDisplay(display);
}

// Brings the count up to date: after the round trip, every event the server sent before its reply
// is in the queue for drain() to read.
int FrameWatch::frames() {
    XSync(display, False);
    drain();
    return count;
}

// n is an absolute count, not a number of further frames; press() therefore adds its own to the
// count it read before. More reports than asked for also satisfy the wait.
bool FrameWatch::waitFor(int n) {
    return waitEvents([&] { return count >= n; });
}

// Tests done() after each refresh of the counters and once more when time is nearly up, so an
// event that arrives late in the last poll is still seen.
bool FrameWatch::waitEvents(const std::function<bool()>& done) {
    const auto end = Clock::now() + patience;
    // frames() empties Xlib's queue before poll() sleeps on the socket. An event already read into
    // the queue would not make the socket readable again, and the wait would oversleep.
    for (frames(); !done(); frames()) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        // Sleeps of at most a second let done() be tested again even if nothing arrives.
        poll(&fd, 1, static_cast<int>(std::min<long long>(left, 1000)));
    }
    return true;
}

// Performs a change to the window and waits for it to be complete in three stages: the attributes
// satisfy reached, the window manager has answered, and settled holds. On success the repaints it
// caused are taken out of the count; on failure the count keeps them.
bool FrameWatch::change(const std::function<bool()>& action,
                        const std::function<bool(const XWindowAttributes&)>& reached,
                        const std::function<bool()>& settled) {
    const int before = frames();
    if (!action()) return false;
    const auto end = Clock::now() + patience;
    XWindowAttributes attributes;
    for (;;) {
        // Zero means the window is gone, and no further waiting would help.
        if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
        drain();  // visibility changes sent before the attributes
        // Being unobscured is demanded of a viewable window alone: one that was iconified or
        // unmapped gets no visibility event that could make it so.
        if (reached(attributes) && (attributes.map_state != IsViewable || unobscured)) break;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    if (!syncWindowManager() || !settled()) return false;
    // The change's repaints came before the fence's answer, and before the settled state.
    frames();
    count = before;
    return true;
}

bool FrameWatch::syncWindowManager() {
    // Without a manager that answers, there is nothing to synchronise with, which counts as
    // success.
    if (fence == 0) return true;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = fence;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // The target is fixed before the request goes out, so that an answer arriving at once still
    // counts.
    const int expected = answers + 1;
    // Requests to a window manager are sent to the root window with these two masks, since the
    // manager is the client that selects substructure redirection there.
    if (XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &request) == 0) {
        return false;
    }
    return waitEvents([&] { return answers >= expected; });
}

int clientWidth() { return clientSize().width; }
int clientHeight() { return clientSize().height; }

int wineMajorVersion() {
    if (!underWine()) return 0;
    static const int major = [] {
        int status = 0;
        const std::string version = x11::run("wine --version 2>/dev/null", status);
        int number = 0;
        // The output "wine-8.0" gives 8. A failed command or another form of output gives 0, and
        // the result is kept for the life of the process.
        return status == 0 && std::sscanf(version.c_str(), "wine-%d", &number) == 1 ? number : 0;
    }();
    return major;
}

// Repaints that arrive by the second round trip are dropped from the count; those that come later
// are counted. Unlike change(), this does not wait for the viewer to finish.
void FrameWatch::resize(int width, int height) {
    const int before = frames();
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    frames();
    count = before;
}

// The coordinates are relative to the window. Xlib buffers the request, so it reaches the server
// with the next call that flushes, such as frames().
void FrameWatch::movePointer(int x, int y) { XWarpPointer(display, 0, window, 0, 0, 0, 0, x, y); }

// Reads whatever is pending and never blocks. One repaint reported as two rectangles adds 2 to the
// count.
void FrameWatch::drain() {
    while (XPending(display) > 0) {
        XEvent e;
        XNextEvent(display, &e);
        // Extension events are numbered from a base that the server assigns, which the constructor
        // fetched into event.
        if (e.type == event + XDamageNotify) {
            ++count;
        } else if (e.type == VisibilityNotify) {
            unobscured = e.xvisibility.state == VisibilityUnobscured;
        } else if (e.type == PropertyNotify && e.xproperty.window == fence &&
                   e.xproperty.atom == frameExtents) {
            ++answers;
        }
    }
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long cpuTicks(pid_t process) {
    std::istringstream stat(slurp("/proc/" + std::to_string(process) + "/stat"));
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i) {
        // Fields 14 and 15 of the stat line are the user and system time. With 30 and 12 there the
        // result is 42; a process that is gone has no such line and gives 0.
        if (i >= 14) ticks += std::atol(field.c_str());
    }
    return ticks;
}

long residentKiB(pid_t process) {
    std::istringstream status(slurp("/proc/" + std::to_string(process) + "/status"));
    for (std::string line; std::getline(status, line);) {
        // The conversion skips the blanks after the six characters of the label and stops at the
        // unit, so "VmRSS:   5120 kB" gives 5120.
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

Viewer::Viewer(bool display, const std::vector<std::string>& environment,
               const std::vector<std::string>& wrapper, Clock::duration patience)
    : patience(patience) {
    // The process id and the run number keep the output files apart when several test processes
    // share a working directory, and between the runs of one.
    const std::string base = "viewer-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
    outPath = base + ".out";
    errPath = base + ".err";
    std::vector<std::string> command = wrapper;
    const std::vector<std::string> viewer = viewerCommand();
    command.insert(command.end(), viewer.begin(), viewer.end());
    // The pointers lead into the strings of command, which must not change or go out of scope
    // before the spawn. The same holds for envp and variables.
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The test's environment, less what is dropped or replaced, then the additions.
    const auto replaced = [&](const std::string& variable) {
        // The name keeps its equals sign, so an added A=2 replaces A=1 but leaves AB=1 alone.
        const std::string name = variable.substr(0, variable.find('=') + 1);
        if (!display && name == "DISPLAY=") return true;
        return std::any_of(environment.begin(), environment.end(), [&](const std::string& added) {
            return added.compare(0, name.size(), name) == 0;
        });
    };
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!replaced(*e)) variables.push_back(*e);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    // Under Wine, "no display" must not mean the private Xvfb that wine-run.sh would make.
    if (!display) variables.push_back("WINE_RUN_NO_DISPLAY=1");
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // Zero makes the child the leader of a new group whose id equals its pid. That is why
    // kill(-pid) later reaches it and its children, but not the test.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    started = Clock::now();
    // A pid of 0 marks a viewer that never started. It must not stay undefined, since the
    // destructor and hasExited() decide by it whether there is a process to signal or wait for.
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
}

Viewer::~Viewer() {
    // Once hasExited() has collected the process it must not be waited for again. Otherwise the
    // whole group is killed, and the wait removes the zombie.
    if (pid != 0 && !exited) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The next run must not find this run's window while the server takes it down.
    const auto end = Clock::now() + patience;
    while (window != 0 && !viewerWindows().empty() && Clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
}

std::vector<unsigned long> Viewer::viewerWindows() {
    int status = 0;
    // The anchors demand the whole title, and --all makes visibility and title both necessary. A
    // search without a match prints nothing and gives an empty list, so the status needs no test.
    const std::string found = x11::run(
        "timeout 30 xdotool search --all --onlyvisible --name '^Drovik!$' 2>/dev/null", status);
    std::istringstream ids(found);
    return {std::istream_iterator<unsigned long>(ids), std::istream_iterator<unsigned long>()};
}

unsigned long Viewer::waitWindow() {
    const auto end = Clock::now() + patience;
    // A viewer that ends early stops the wait at once instead of using up its patience.
    while (Clock::now() < end && !hasExited()) {
        const std::vector<unsigned long> windows = viewerWindows();
        // Two windows mean that another run's window is still there, and which is which cannot be
        // told, so the search is repeated until one is left.
        if (windows.size() == 1) {
            window = windows.front();
            return window;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    return 0;
}

int Viewer::waitExit(Clock::duration bound) {
    const auto end = Clock::now() + bound;
    while (!hasExited() && Clock::now() < end) std::this_thread::sleep_for(milliseconds(5));
    // The status of a viewer ended by a signal is 128 plus its number, so -1 cannot be confused
    // with an exit.
    return exited ? status : -1;
}

pid_t Viewer::windowProcess() const {
    int result = 0;
    const std::string text =
        x11::run("xdotool getwindowpid " + std::to_string(window) + " 2>/dev/null", result);
    // When the window does not tell its process, the one started here is taken instead.
    return result == 0 ? static_cast<pid_t>(std::atol(text.c_str())) : pid;
}

// Samples the processor time every 100 ms until two readings in a row agree. Readings of 40, 52
// and 52 ticks end the wait after about 200 ms; work that uses less than a tick between samples
// goes unnoticed.
bool Viewer::waitIdle() const {
    const pid_t process = windowProcess();
    const auto end = Clock::now() + patience;
    long previous = cpuTicks(process);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(100));
        const long now = cpuTicks(process);
        if (now == previous) return true;
        previous = now;
    }
    return false;
}

bool Viewer::keys(const std::string& names) const {
    const std::string id = std::to_string(window);
    switch (keyRoute) {
    case KeyRoute::focus:
        // Focus and typing share one command, and --sync holds the keys back until the focus has
        // arrived; otherwise the first could go to another window.
        return x11::xdotool("windowfocus --sync " + id + " key --delay 0 " + names);
    case KeyRoute::activate:
        return x11::xdotool("windowactivate --sync " + id + " key --delay 0 " + names);
    case KeyRoute::send:
        return x11::xdotool("key --window " + id + " --delay 0 " + names);
    }
    // Reached by a value outside the enumeration alone.
    return false;
}

// Polls without blocking and records the end once: the kernel hands out an exit status a single
// time, so exited, ended and status must be kept here. A viewer that never started is reported as
// not exited.
bool Viewer::hasExited() {
    if (exited || pid == 0) return exited;
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
        exited = true;
        ended = Clock::now();
        // Follows the shell's convention: exit code 3 gives 3, and SIGKILL, signal 9, gives 137.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        kill(-pid, SIGKILL);  // whatever the viewer's command left in its group
    }
    return exited;
}

OwnServer::OwnServer(int depth, bool glx) {
    endWineSession();
    int fds[2];
    if (pipe(fds) != 0) return;
    // The server inherits the write end under the same descriptor number, so the number can be
    // passed as an argument.
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = "1280x1024x" + std::to_string(depth);
    const char* const argv[] = {"Xvfb",
                                "-displayfd",
                                fd.c_str(),
                                "-screen",
                                "0",
                                screen.c_str(),
                                glx ? "+extension" : "-extension",
                                "GLX",
                                "-nolisten",
                                "tcp",
                                "-noreset",
                                nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) !=
        0) {
        pid = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The test must give up its own copy of the write end, or the read below would never see end
    // of file when the server fails.
    close(fds[1]);
    // The number comes once the server accepts clients; end of file if it failed.
    std::string number;
    char c = 0;
    while (pid != 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    this->number = number;
    // If DISPLAY was unset, saved stays empty and the destructor unsets it again instead of
    // setting an empty name.
    if (const char* display = std::getenv("DISPLAY")) saved = display;
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

OwnServer::~OwnServer() {
    // The session has to end while its display still exists, hence before the server is killed.
    endWineSession();
    kill();
    if (saved) {
        setenv("DISPLAY", saved->c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

void OwnServer::kill() {
    // A second call does nothing, so the destructor may follow a test that killed the server
    // itself.
    if (pid == 0) return;
    ::kill(pid, SIGKILL);
    // The server must be gone before its files are removed. For display 5 these are /tmp/.X5-lock
    // and /tmp/.X11-unix/X5, which SIGKILL gave it no chance to delete.
    waitpid(pid, nullptr, 0);
    pid = 0;
    if (ready()) {
        std::remove(("/tmp/.X" + number + "-lock").c_str());
        std::remove(("/tmp/.X11-unix/X" + number).c_str());
    }
}

// Walks from the centre in steps of (dx, dy), which must not both be 0, until it leaves the image.
// With background at steps 0 to 104, surface from 105 to 205 and background after that, inner is
// 105 and outer 206. An empty image ends the walk at once.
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
            // Surface beyond the outer edge means a gap in the ring or something drawn outside it.
            broken = true;
        }
        // Each colour is packed into one integer, so that the set counts distinct shades.
        if (state == 1) ray.shades.insert(c.r << 16 | c.g << 8 | c.b);
    }
    // A ring that runs into the image's border never reaches state 2 and so is not accepted
    // either.
    ray.unbroken = state == 2 && !broken;
    return ray;
}

// Converts a radius in cells to pixels, in proportion to half the height. For kEnd, about 12.35,
// and a height of 600: 12.35 * 2 / 30 is 0.823, divided by 1.2 is 0.686, times 300 is about 206
// pixels.
double expectedRadius(double cells, int height) {
    return cells * (2.0 / 30.0) / 1.2 * (height / 2.0);
}
// About 6.32 cells against 12.35 for kEnd. Their ratio, about 0.512, gives the expected inner edge
// from any outer radius: 206 pixels outside mean about 105 inside.
const double kWaist = std::sqrt(40.0);
const double kEnd = std::sqrt(40.0 + 0.5 * 225.0);

// Expects a ring seen along its axis: background in the corners and the central hole, and four
// rays that cross the surface once. The two radii are separate so that a stretched picture can be
// described. Edges may be off by 4 pixels.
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
    // Collected over all four rays, since a single ray may cross few triangles.
    std::set<int> shades;
    for (const Direction& d :
         {Direction{1, 0, radiusX}, {-1, 0, radiusX}, {0, 1, radiusY}, {0, -1, radiusY}}) {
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

void ViewerSession::start() {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the end-to-end tests need an X server";
    ASSERT_NE(viewer.pid, 0) << "the viewer did not start";
    ASSERT_NE(viewer.waitWindow(), 0u) << "no window; stderr: " << viewer.errors();
    // The window is mapped before its first paint: wait for the white background, and for
    // the viewer to be done with starting, whose paints are no frames of the scene.
    const auto end = Clock::now() + viewer.patience;
    // At least one screenshot is taken, and shown keeps the last one. A failed screenshot is not
    // white and leads to another try.
    do {
        shown = screenshot(viewer.window);
    } while (!shown.all(kWhite) && Clock::now() < end);
    ASSERT_TRUE(viewer.waitIdle()) << "the viewer keeps busy before any key";
    // Created after the idle wait, so that its count starts from a window at rest.
    watch = std::make_unique<FrameWatch>(viewer.window, viewer.patience);
    ASSERT_TRUE(watch->ready()) << "no DAMAGE extension";
}

// The count is read before the keys go out, so that a frame painted while xdotool still runs is
// included. A missing frame is reported as a failure, but the picture is taken all the same.
Image ViewerSession::press(const std::string& names, int frames) {
    const int before = watch->frames();
    EXPECT_TRUE(viewer.keys(names));
    EXPECT_TRUE(watch->waitFor(before + frames)) << "no frame for " << names;
    return screenshot(viewer.window);
}

bool ViewerSession::change(const std::function<bool()>& action,
                           const std::function<bool(const XWindowAttributes&)>& reached) {
    // For a viewer, settled means that its process has stopped using the processor.
    return watch->change(action, reached, [&] { return viewer.waitIdle(); });
}

Image ViewerSession::pressAfterResize() {
    const Image picture = press("space");
    // Under Wine the first picture is discarded and the one after a second press is returned.
    return underWine() ? press("space") : picture;
}

void DesktopTest::SetUp() {
    // Checked before the viewer is started, so that a wrong desktop fails with its own message.
    ASSERT_EQ(x11::windowManager(), manager) << "not the window manager this test is for";
    ViewerTest::SetUp();
    ASSERT_TRUE(x11::framed(viewer.window)) << "the window manager did not frame the window";
}

void DesktopTest::expectFirstPicture(const Image& picture) {
    ASSERT_EQ(picture.width, clientWidth());
    ASSERT_EQ(picture.height, clientHeight());
    // Both radii come from the height, because the scale follows it: in an 800 x 600 picture the
    // ring is round, not widened.
    expectRingAround(picture, expectedRadius(kEnd, clientHeight()),
                     expectedRadius(kEnd, clientHeight()), "first picture");
}

int ViewerSession::close(Clock::duration bound) {
    return close([&] { return x11::wmClose(viewer.window); }, bound);
}

int ViewerSession::close(const std::function<bool()>& request, Clock::duration bound) {
    // A result of -1 means either that the request could not be made or that the viewer was still
    // running at the bound.
    if (!request()) return -1;
    return viewer.waitExit(bound);
}

void ViewerSession::expectClosesQuietly(const std::function<bool()>& request,
                                        Clock::duration bound) {
    // Taken before the request, so the printed time includes making it. The end is noticed by
    // polling every 5 ms, which limits the precision.
    const auto asked = Clock::now();
    EXPECT_EQ(close(request, bound), 0) << "not ended with status 0 within the bound";
    std::printf("closed after %.0f ms\n",
                std::chrono::duration<double, std::milli>(viewer.ended - asked).count());
    EXPECT_EQ(viewer.output(), "");
    EXPECT_EQ(viewer.errors(), "");
}

}  // namespace viewer
