#include "tests/support/wayland/weston.h"

#include "tests/support/x11/x11_tools.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace wayland {

namespace {

constexpr char kSocket[] = "wayland-weston";

}  // namespace

Weston::Weston(Backend backend) : x11(backend == Backend::x11) {
    char folder[] = "/tmp/weston-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    dir = folder;
    // The x11 backend draws with GL unless told otherwise, and knows no --use-gl.
    std::vector<std::string> words = {
        "env",
        "XDG_RUNTIME_DIR=" + dir,
        "weston",
        x11 ? "--backend=x11-backend.so" : "--backend=headless-backend.so",
        std::string("--socket=") + kSocket,
        "--no-config",
        "--width=1280",
        "--height=1024",
        "--debug",
        "--idle-time=0"};
    if (!x11) words.emplace_back("--use-gl");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string log = dir + "/weston.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawnp(&compositor, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        compositor = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    const auto end = viewer::Clock::now() + viewer::kPatience;
    struct stat info = {};
    while (compositor != 0 && (stat(socket().c_str(), &info) != 0 || (x11 && window.empty()))) {
        if (viewer::Clock::now() > end || waitpid(compositor, nullptr, WNOHANG) != 0) {
            compositor = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // It names its output window in its log: "x11 output 1280x1024, window id N".
        if (x11) {
            std::ifstream in(log);
            const std::string text{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
            const std::size_t at = text.find("window id ");
            if (at != std::string::npos) window = std::to_string(std::atol(text.c_str() + at + 10));
        }
    }
    // The X pointer starts in the middle of the screen, over any window weston places: its
    // arrow would be drawn into the window's content.
    if (x11 && !point(640, 4)) compositor = 0;
}

Weston::~Weston() {
    if (compositor != 0) {
        kill(compositor, SIGTERM);
        waitpid(compositor, nullptr, 0);
    }
    std::error_code ignored;  // a folder in /tmp that outlives a test is no failure of it
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

std::string Weston::socket() const { return dir + "/" + kSocket; }

bool Weston::key(const std::string& name) const {
    if (!x11) return false;
    int status = 0;
    x11::run("timeout 30 xdotool windowfocus --sync " + window + " key " + name, status);
    return status == 0;
}

// weston's x11 backend moves its pointer by the X pointer's moves from where it last knew it,
// which before the first crossing of its window is the corner: the moves start there, where
// the two agree.
bool Weston::point(int x, int y) const {
    const std::string to = "mousemove --sync --window " + window + " ";
    return x11::xdotool(to + "0 0 " + to + std::to_string(x) + " " + std::to_string(y));
}

bool Weston::click(int x, int y) const {
    return x11 && point(x, y) && x11::xdotool("click 1") && point(640, 4);
}

std::vector<std::string> Weston::environment() const {
    return {std::string("WAYLAND_DISPLAY=") + kSocket, "XDG_RUNTIME_DIR=" + dir};
}

viewer::Image Weston::screenshot() const {
    // It writes a PNG named by the time into its working folder.
    int status = 0;
    const std::string ppm =
        x11::run("cd " + dir + " && XDG_RUNTIME_DIR=" + dir + " WAYLAND_DISPLAY=" + kSocket +
                     " timeout 30 weston-screenshooter >/dev/null 2>&1 && "
                     "convert wayland-screenshot-*.png -depth 8 ppm:- && "
                     "rm -f wayland-screenshot-*.png",
                 status);
    return status == 0 ? viewer::fromPpm(ppm) : viewer::Image{};
}

}  // namespace wayland
