/*
 * Runs a weston compositor as a child process for as long as one object lives, reached through a
 * socket in a fresh folder under /tmp. The constructor makes the folder, starts the child and
 * polls until the socket file appears. The folder and the pid are the only state: ready() is
 * judged by them, and environment() and screenshot() point clients at the same folder and socket
 * name, so call these once ready() is true.
 */
#include "tests/support/weston.h"

#include "tests/support/x11_tools.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace wayland {

namespace {

constexpr char kSocket[] = "wayland-weston";

}  // namespace

Weston::Weston() {
    char folder[] = "/tmp/weston-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    dir = folder;
    // Going through env sets the runtime folder for the child alone; the test's own environment
    // stays as it was.
    std::vector<std::string> words = {"env",
                                      "XDG_RUNTIME_DIR=" + dir,
                                      "weston",
                                      "--backend=headless-backend.so",
                                      std::string("--socket=") + kSocket,
                                      "--no-config",
                                      "--width=1280",
                                      "--height=1024",
                                      "--use-gl",
                                      "--debug",
                                      "--idle-time=0"};
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must stay unchanged until the spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string log = dir + "/weston.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
    // Runs after the open of descriptor 1, so that errors land in the same log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawnp(&compositor, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        compositor = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    const auto end = viewer::Clock::now() + viewer::kPatience;
    struct stat info = {};
    while (compositor != 0 && stat((dir + "/" + kSocket).c_str(), &info) != 0) {
        if (viewer::Clock::now() > end || waitpid(compositor, nullptr, WNOHANG) != 0) {
            compositor = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Weston::~Weston() {
    if (compositor != 0) {
        // The child is waited for before its folder is removed, so it no longer writes there.
        kill(compositor, SIGTERM);
        waitpid(compositor, nullptr, 0);
    }
    std::error_code ignored;  // a folder in /tmp that outlives a test is no failure of it
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

std::vector<std::string> Weston::environment() const {
    return {std::string("WAYLAND_DISPLAY=") + kSocket, "XDG_RUNTIME_DIR=" + dir};
}

viewer::Image Weston::screenshot() const {
    // It writes a PNG named by the time into its working folder.
    int status = 0;
    // Each step runs only if the one before succeeded; the final rm leaves the next call a single
    // PNG to match.
    const std::string ppm =
        x11::run("cd " + dir + " && XDG_RUNTIME_DIR=" + dir + " WAYLAND_DISPLAY=" + kSocket +
                     " timeout 30 weston-screenshooter >/dev/null 2>&1 && "
                     "convert wayland-screenshot-*.png -depth 8 ppm:- && "
                     "rm -f wayland-screenshot-*.png",
                 status);
    return status == 0 ? viewer::fromPpm(ppm) : viewer::Image{};
}

}  // namespace wayland
