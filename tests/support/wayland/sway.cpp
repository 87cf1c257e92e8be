/*
 * Runs a headless sway as an unprivileged user, with a fresh folder in /tmp as its home and
 * runtime directory, and drives it from the test. The constructor goes through a fixed order:
 * config, ownership, compositor, keyboard, pointer. A step that fails returns early, and ready()
 * then says so. Keys, queries and pictures go through command line tools started by run(), whose
 * JSON answers are searched as plain text. The waits poll those queries until kPatience is over
 * and then return an empty result. closestDepthBits() stands apart and asks EGL directly.
 */
#include "tests/support/wayland/sway.h"

#include "tests/support/reference/closest_depth.h"
#include "tests/support/wayland/wayland_clients.h"
#include "tests/support/x11/x11_tools.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-client.h>

#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace wayland {

namespace {

using std::chrono::milliseconds;
using viewer::Clock;

// The setpriv arguments in the constructor spell the same number as text; both must change
// together, or sway cannot use its folder.
constexpr uid_t nobody = 65534;

// Returns the child's id, or 0 when it could not be started; 0 means "no process" to the callers.
// argv points into words, so that copy must stay untouched until the spawn.
pid_t spawn(const std::vector<std::string>& command, const std::string& log) {
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Actions run in the order added: descriptor 1 must already be the log here, or errors would
    // go to the test's own output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool exists(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0;
}

// The number after "key": in the JSON text from position on.
int field(const std::string& json, std::size_t position, const std::string& key) {
    // The 4 skips two quotes, a colon and a space: for "x" the number starts 5 characters after
    // the match. A missing key gives 0, like a real 0.
    const std::size_t at = json.find("\"" + key + "\": ", position);
    return at == std::string::npos ? 0 : std::atoi(json.c_str() + at + key.size() + 4);
}

}  // namespace

Sway::Sway(double scale, const std::string& settings) {
    char folder[] = "/tmp/sway-XXXXXX";
    // mkdtemp fills in the name in place and makes the folder accessible to its owner only, hence
    // the chown below.
    if (mkdtemp(folder) == nullptr) return;
    dir = folder;
    const std::string config = dir + "/config";
    {
        // The inner block closes the stream, so that the file is complete before sway reads it.
        std::ofstream out(config);
        // The mode is in physical pixels, so the layout stays 1280 x 720 at any scale: a scale of
        // 1.5 gives a mode of 1920x1080.
        out << "output HEADLESS-1 mode " << std::lround(1280 * scale) << "x"
            << std::lround(720 * scale) << " position 0 0 scale " << scale << "\n"
            << "xwayland disable\n"
            << "for_window [app_id=\"isoview\"] floating enable, border none, move position 0 0\n"
            // The tests' launcher window, beside the viewer's.
            << "for_window [app_id=\"launcher\"] floating enable, border none, move position "
            << kLauncher.x << " " << kLauncher.y << "\n"
            << settings;
    }
    if (chown(dir.c_str(), nobody, nobody) != 0 || chown(config.c_str(), nobody, nobody) != 0) {
        return;
    }
    // setpriv and env each replace themselves with the next command, so this id becomes sway's own
    // and signals reach it. env -i keeps the test's own display variables from sway.
    compositor = spawn(
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "env", "-i", "HOME=" + dir,
         "XDG_RUNTIME_DIR=" + dir, "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
         "WLR_LIBINPUT_NO_DEVICES=1", "WLR_HEADLESS_OUTPUTS=1", "sway", "-c", config},
        dir + "/sway.log");
    if (compositor == 0) return;
    const auto end = Clock::now() + viewer::kPatience;
    int status = 0;
    while (Clock::now() < end && waitpid(compositor, &status, WNOHANG) == 0) {
        // The cheap file check comes first; the message then proves that sway also answers
        // requests.
        if (exists(dir + "/wayland-1") && message("-t get_version")) {
            // A virtual keyboard that stays: each tap of its own would come and go unseen.
            std::vector<std::string> command = {
                "env",   "XDG_RUNTIME_DIR=" + dir, "WAYLAND_DISPLAY=wayland-1", "wtype", "-s",
                "600000"};
            keyboard = spawn(command, dir + "/wtype.log");
            while (keyboard != 0 && Clock::now() < end) {
                if (run("swaymsg -t get_seats", status).find("\"keyboard\"") != std::string::npos) {
                    // Its arrow is drawn into the output: in the corner, away from every window.
                    pointer = std::make_unique<VirtualPointer>(socket());
                    // point() asks ready(), so keyboard and pointer must both be set by now.
                    point(1279, 719);
                    return;
                }
                std::this_thread::sleep_for(milliseconds(10));
            }
            return;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
}

Sway::~Sway() {
    // Clients go before the compositor they are connected to, and the folder last, once nobody
    // writes into it.
    pointer.reset();
    end(keyboard);
    end(compositor);
    std::error_code ignored;  // a folder in /tmp that outlives a test is no failure of it
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

void Sway::end(pid_t& process) {
    // Signalling process 0 would hit the test's own process group. The reset below makes a second
    // call harmless.
    if (process == 0) return;
    ::kill(process, SIGTERM);
    waitpid(process, nullptr, 0);
    process = 0;
}

void Sway::kill() {
    ::kill(compositor, SIGKILL);
    waitpid(compositor, nullptr, 0);
    compositor = 0;
}

bool Sway::ready() const { return keyboard != 0 && pointer != nullptr && pointer->ready(); }

std::vector<std::string> Sway::environment() const {
    return {"WAYLAND_DISPLAY=wayland-1", "XDG_RUNTIME_DIR=" + dir};
}

// The socket's name contains ids known only at run time, hence the pattern. Empty when there is
// none yet.
std::string Sway::ipcSocket() const {
    glob_t found{};
    std::string path;
    if (glob((dir + "/sway-ipc.*.sock").c_str(), 0, nullptr, &found) == 0) {
        path = found.gl_pathv[0];
    }
    globfree(&found);
    return path;
}

std::string Sway::tools() const {
    return "XDG_RUNTIME_DIR=" + dir + " WAYLAND_DISPLAY=wayland-1 SWAYSOCK=" + ipcSocket() + " ";
}

std::string Sway::run(const std::string& command, int& status) const {
    // timeout ends a tool that hangs, so that a polling loop cannot be stuck in one call.
    return x11::run(tools() + "timeout 30 " + command, status);
}

bool Sway::message(const std::string& arguments) const {
    int status = 0;
    const std::string answer = run("swaymsg " + arguments + " 2>&1", status);
    // One failed command among several is enough to make the whole message fail.
    return status == 0 && answer.find("\"success\": false") == std::string::npos;
}

Rect Sway::window() const {
    int status = 0;
    const std::string tree = run("swaymsg -t get_tree", status);
    const std::size_t view = tree.find("\"app_id\": \"isoview\"");
    if (status != 0 || view == std::string::npos) return {};
    // A view's own rect is the last one before its app_id: deco_rect and window_rect are
    // spelt otherwise.
    const std::size_t rect = tree.rfind("\"rect\": {", view);
    if (rect == std::string::npos) return {};
    return {field(tree, rect, "x"), field(tree, rect, "y"), field(tree, rect, "width"),
            field(tree, rect, "height")};
}

Rect Sway::waitWindow(int width, int height) const {
    const auto end = Clock::now() + viewer::kPatience;
    while (Clock::now() < end) {
        const Rect shown = window();
        // A width of 0 accepts any size and ignores the height; otherwise both must match exactly.
        if (shown.width > 0 && (width == 0 || (shown.width == width && shown.height == height))) {
            return shown;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    return {};
}

// The area is in layout coordinates, the picture in output pixels: at scale 2 an 800 x 600 area
// gives 1600 x 1200.
viewer::Image Sway::capture(const Rect& area, bool cursor) const {
    int status = 0;
    const std::string ppm =
        run(std::string("grim ") + (cursor ? "-c " : "") + "-t ppm -g '" + std::to_string(area.x) +
                "," + std::to_string(area.y) + " " + std::to_string(area.width) + "x" +
                std::to_string(area.height) + "' - 2>/dev/null",
            status);
    return status == 0 ? viewer::fromPpm(ppm) : viewer::Image{};
}

viewer::Image Sway::waitChange(const Rect& area, const viewer::Image& before, bool cursor) const {
    const auto end = Clock::now() + viewer::kPatience;
    while (Clock::now() < end) {
        viewer::Image now = capture(area, cursor);
        // Different sizes compare as -1 and so count as a change; a failed capture does not.
        if (now.width > 0 && viewer::differingPixels(now, before) != 0) return now;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return {};
}

viewer::Image Sway::waitStill(const Rect& area) const {
    viewer::Image previous = capture(area);
    const auto end = Clock::now() + viewer::kPatience;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(200));
        viewer::Image now = capture(area);
        // Two captures at least 200 ms apart must be equal. Without the width check, two failed
        // ones would pass as still.
        if (now.width > 0 && viewer::differingPixels(now, previous) == 0) return now;
        previous = now;
    }
    return {};
}

int closestDepthBits(const std::string& socket, int requested) {
    wl_display* client = wl_display_connect(socket.c_str());
    if (client == nullptr) return -1;
    const EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, client, nullptr);
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    // At most 256 configs are fetched, and count never exceeds what was written.
    std::vector<EGLConfig> configs(256);
    std::vector<int> preferred;
    std::vector<int> others;
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) &&
        eglChooseConfig(display, attributes, configs.data(), static_cast<EGLint>(configs.size()),
                        &count)) {
        for (EGLint i = 0; i < count; ++i) {
            EGLint depth = 0;
            EGLint alpha = 0;
            eglGetConfigAttrib(display, configs[static_cast<std::size_t>(i)], EGL_DEPTH_SIZE,
                               &depth);
            eglGetConfigAttrib(display, configs[static_cast<std::size_t>(i)], EGL_ALPHA_SIZE,
                               &alpha);
            (alpha == 0 ? preferred : others).push_back(depth);
        }
    }
    // EGL uses the client's connection, so it must end before the disconnect.
    if (display != EGL_NO_DISPLAY) eglTerminate(display);
    wl_display_disconnect(client);
    return configs_rule::closestDepth(preferred, others, requested);
}

bool Sway::keys(const std::string& names) const {
    std::string arguments;
    std::size_t start = 0;
    while (start < names.size()) {
        std::size_t stop = names.find(' ', start);
        if (stop == std::string::npos) stop = names.size();
        // "Left space" becomes " -k Left -k space"; repeated blanks give empty words, which are
        // skipped.
        if (stop > start) arguments += " -k " + names.substr(start, stop - start);
        start = stop + 1;
    }
    int status = 0;
    run("wtype" + arguments, status);
    return status == 0;
}

bool Sway::point(int x, int y) const { return ready() && pointer->moveTo(x, y, 1280, 720); }

std::string Sway::focusedAppId() const {
    int status = 0;
    const std::string tree = run("swaymsg -t get_tree", status);
    const std::size_t focused = tree.find("\"focused\": true");
    if (status != 0 || focused == std::string::npos) return {};
    // The node's own app id comes after its focus, before the next node's.
    const std::size_t next = tree.find("\"focused\": ", focused + 1);
    const std::size_t id = tree.find("\"app_id\": \"", focused);
    // For the last node next is npos, the largest value, so its id is still accepted.
    if (id == std::string::npos || id > next) return {};
    // 11 is the length of the searched text up to and including the value's opening quote.
    const std::size_t start = id + 11;
    return tree.substr(start, tree.find('"', start) - start);
}

// Press, pause and release share one wtype call, which lasts as long as the hold; it must stay
// below the 30 seconds run() allows.
bool Sway::hold(const std::string& name, int milliseconds) const {
    return type("-P " + name + " -s " + std::to_string(milliseconds) + " -p " + name);
}

bool Sway::type(const std::string& arguments) const {
    int status = 0;
    run("wtype " + arguments, status);
    return status == 0;
}

}  // namespace wayland
