/*
 * Starts the viewer as a child in its own process group, finds its window by title, sends it keys
 * with xdotool and follows its CPU time and memory through /proc. hasExited() is where an exit is
 * noticed and recorded; waitWindow() and waitExit() poll it, and the destructor kills the group if
 * no exit was recorded. Standard output and error go to two files that last as long as the Viewer.
 * OwnServer starts a private Xvfb and points DISPLAY at it, so a Viewer meant for that server is
 * made after it.
 */
#include "tests/support/viewer/viewer_process.h"

#include "tests/support/x11/x11_tools.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace viewer {

using std::chrono::milliseconds;

namespace {

// The command that starts the viewer, split at spaces.
std::vector<std::string> viewerCommand() {
    std::istringstream words(ISOVIEW_VIEWER_COMMAND);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// The build's Wine prefix; none natively.
#ifdef ISOVIEW_WINE_PREFIX
const std::string kBuildPrefix = ISOVIEW_WINE_PREFIX;
#else
const std::string kBuildPrefix;
#endif

// Windows need a Wine session whose desktop lives on the display they are shown on; ending the
// session of a prefix lets the next Wine program start one on its own display.
void endWineSession(const std::string& prefix = kBuildPrefix) {
    if (prefix.empty()) return;
    // The -k stops the session's server and -w waits until it is gone, so the next Wine program
    // cannot join a session that is just ending.
    const int ended = std::system(
        ("WINEPREFIX='" + prefix + "' sh -c 'wineserver -k && wineserver -w' 2>/dev/null").c_str());
    (void)ended;  // there may have been no session
}

// The prefix that wine-run.sh runs the viewer in: WINE_RUN_PREFIX's among the variables given.
std::string prefixOf(const std::vector<std::string>& environment) {
    // The equals sign belongs to the comparison, so a longer variable name with the same beginning
    // does not match.
    const std::string name = "WINE_RUN_PREFIX=";
    for (const std::string& variable : environment) {
        if (variable.compare(0, name.size(), name) == 0) return variable.substr(name.size());
    }
    return kBuildPrefix;
}

struct Size {
    int width = 0;
    int height = 0;
};

// The Windows build's client area for an 800 x 600 window, as its metrics program prints it.
Size clientSize() {
#ifdef ISOVIEW_WINE_METRICS_COMMAND
    // The metrics program runs once per test process, at the first call. Its answer is kept, even
    // the 0 x 0 that stands for a failure.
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

}  // namespace

int clientWidth() { return clientSize().width; }
int clientHeight() { return clientSize().height; }

int wineMajorVersion() {
    if (!underWine()) return 0;
    static const int major = [] {
        int status = 0;
        const std::string version = x11::run("wine --version 2>/dev/null", status);
        int number = 0;
        // For "wine-9.0" the scan stops at the dot and gives 9; a failed command or other text
        // gives 0, the same as a native build.
        return status == 0 && std::sscanf(version.c_str(), "wine-%d", &number) == 1 ? number : 0;
    }();
    return major;
}

std::string slurp(const std::string& path) {
    // A file that cannot be opened reads as empty. For a process that is gone, cpuTicks()
    // therefore gives 0 and residentKiB() gives -1.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long cpuTicks(pid_t process) {
    std::istringstream stat(slurp("/proc/" + std::to_string(process) + "/stat"));
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i) {
        // Fields 14 and 15 are the time spent in user and in kernel mode: 120 and 30 give 150
        // ticks.
        if (i >= 14) ticks += std::atol(field.c_str());
    }
    return ticks;
}

long residentKiB(pid_t process) {
    std::istringstream status(slurp("/proc/" + std::to_string(process) + "/status"));
    for (std::string line; std::getline(status, line);) {
        // atol skips the blanks after the colon and stops at the unit, so "VmRSS:   5120 kB" gives
        // 5120.
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

Viewer::Viewer(bool display, const std::vector<std::string>& environment,
               const std::vector<std::string>& wrapper, Clock::duration patience,
               const std::vector<std::string>& program)
    : winePrefix(prefixOf(environment)), patience(patience) {
    // The process id keeps test programs that share a directory apart, and the run number keeps
    // the viewers of one program apart.
    const std::string base = "viewer-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
    outPath = base + ".out";
    errPath = base + ".err";
    // The wrapper's words come first: the wrapper is the program started, and the viewer's command
    // is its arguments.
    std::vector<std::string> command = wrapper;
    const std::vector<std::string> viewer = program.empty() ? viewerCommand() : program;
    command.insert(command.end(), viewer.begin(), viewer.end());
    // argv points into the strings of command, and envp below into those of variables, so neither
    // vector may change between here and the spawn.
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The test's environment, less what is dropped or replaced, then the additions.
    const auto replaced = [&](const std::string& variable) {
        // The name keeps its equals sign, so an added WINE= does not drop WINEDEBUG=. An inherited
        // variable has to go when a new value is added, since with two entries of one name a
        // program may well read the first.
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
    // A process group of its own lets one kill reach the wrapper and what it started. Ignored
    // signals and the signal mask survive an exec, so both are reset here and the viewer does not
    // inherit the test's settings.
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    // A session that an earlier run left behind may live on another display, or on none: the
    // viewer starts one of its own (the tests that run it run alone).
    endWineSession(winePrefix);
    started = Clock::now();
    // A failed spawn returns an error number and need not leave a usable pid; 0 marks a viewer
    // that did not start.
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
}

Viewer::~Viewer() {
    // Once exited is set, hasExited() has already reaped the child and killed its group. Otherwise
    // both happen here, and waitpid leaves no zombie behind.
    if (pid != 0 && !exited) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The next run must not find this run's window while the server takes it down.
    const auto end = Clock::now() + patience;
    // window is still 0 when none was found, and then there is nothing to wait for.
    while (window != 0 && !viewerWindows().empty() && Clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    // The build's prefix is left to the next run; a prefix of this run's own is ended with it.
    if (winePrefix != kBuildPrefix) endWineSession(winePrefix);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
}

std::vector<unsigned long> Viewer::viewerWindows() {
    int status = 0;
    // The pattern is anchored at both ends, so a title that merely contains the name does not
    // match, and timeout bounds a search that hangs. No match prints no numbers and gives an empty
    // list, so the status is not needed.
    const std::string found = x11::run(
        "timeout 30 xdotool search --all --onlyvisible --name '^Drovik!$' 2>/dev/null", status);
    std::istringstream ids(found);
    return {std::istream_iterator<unsigned long>(ids), std::istream_iterator<unsigned long>()};
}

unsigned long Viewer::waitWindow() {
    const auto end = Clock::now() + patience;
    // A viewer that ends early stops the wait at once, so a crash at the start does not cost the
    // whole patience.
    while (Clock::now() < end && !hasExited()) {
        const std::vector<unsigned long> windows = viewerWindows();
        // With several matching windows it is unclear which one is this run's, so the search goes
        // on until exactly one is left.
        if (windows.size() == 1) {
            window = windows.front();
            return window;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    return 0;
}

// The exit is looked for before the clock is read, so even a bound of zero notices a viewer that
// has already ended.
int Viewer::waitExit(Clock::duration bound) {
    const auto end = Clock::now() + bound;
    while (!hasExited() && Clock::now() < end) std::this_thread::sleep_for(milliseconds(5));
    return exited ? status : -1;
}

pid_t Viewer::windowProcess() const {
    int result = 0;
    const std::string text =
        x11::run("xdotool getwindowpid " + std::to_string(window) + " 2>/dev/null", result);
    // With a wrapper, pid is the wrapper's, whose CPU time says nothing about the viewer; the
    // window names the right process. If it names none, pid has to do.
    return result == 0 ? static_cast<pid_t>(std::atol(text.c_str())) : pid;
}

bool Viewer::waitIdle() const {
    const pid_t process = windowProcess();
    const auto end = Clock::now() + patience;
    long previous = cpuTicks(process);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(100));
        const long now = cpuTicks(process);
        // Two equal readings 100 ms apart count as idle. A process that has gone reads 0 each
        // time, so it counts as idle too.
        if (now == previous) return true;
        previous = now;
    }
    return false;
}

bool Viewer::keys(const std::string& names) const {
    const std::string id = std::to_string(window);
    // The first two routes give the window the focus, directly or through the window manager, and
    // then type as a keyboard would. The last sends the events to the window itself, which needs
    // no focus. names may hold several keys, separated by spaces.
    switch (keyRoute) {
    case KeyRoute::focus:
        return x11::xdotool("windowfocus --sync " + id + " key --delay 0 " + names);
    case KeyRoute::activate:
        return x11::xdotool("windowactivate --sync " + id + " key --delay 0 " + names);
    case KeyRoute::send:
        return x11::xdotool("key --window " + id + " --delay 0 " + names);
    }
    return false;
}

bool Viewer::hasExited() {
    // A child can be reaped once, so later calls answer from exited. A pid of 0 must not reach
    // waitpid, where it means any child in the test's own process group.
    if (exited || pid == 0) return exited;
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
        exited = true;
        ended = Clock::now();
        // The shell's convention: an exit with 3 gives 3, and SIGKILL, signal 9, gives 137.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        kill(-pid, SIGKILL);  // whatever the viewer's command left in its group
    }
    return exited;
}

OwnServer::OwnServer(int depth, bool glx) {
    // A running Wine session stays on its old display; ending it first lets the next Wine program
    // start one on the new server.
    endWineSession();
    int fds[2];
    if (pipe(fds) != 0) return;
    // Xvfb picks a free display number itself and writes it to this descriptor, so no number has
    // to be agreed on beforehand.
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
    // The child needs just the writing end, whose number is in its arguments.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) !=
        0) {
        pid = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The test's copy of the writing end must be closed before the read: while it is open, a
    // server that fails would never produce end of file and the loop would hang.
    close(fds[1]);
    // The number comes once the server accepts clients; end of file if it failed.
    std::string number;
    char c = 0;
    while (pid != 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    this->number = number;
    if (const char* display = std::getenv("DISPLAY")) saved = display;
    // This changes environ, which the Viewer constructor copies, so viewers made from now on
    // appear on this server.
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

OwnServer::~OwnServer() {
    endWineSession();
    kill();
    if (saved) {
        setenv("DISPLAY", saved->c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

void OwnServer::kill() {
    // After a failed start or an earlier call there is nothing to do. The test is also vital: a
    // pid of 0 would send the signal to the test's own process group.
    if (pid == 0) return;
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
    // SIGKILL gives the server no chance to remove its lock file and socket, and what is left
    // would make the display number look taken.
    if (ready()) {
        std::remove(("/tmp/.X" + number + "-lock").c_str());
        std::remove(("/tmp/.X11-unix/X" + number).c_str());
    }
}

}  // namespace viewer
