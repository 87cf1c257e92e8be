// The viewer as desktops know it: one identity whatever its file is called (the Wayland app id
// and the X11 class that its desktop entry names), and a launcher's start-up answered, through
// xdg-activation on Wayland (a private sway) and startup notification on X11 (the test's Xvfb).
#include "tests/support/viewer/viewer_harness.h"
#include "tests/support/wayland/sway.h"
#include "tests/support/wayland/wayland_clients.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace viewer;
using std::chrono::milliseconds;
using wayland::Sway;

// The desktop entry's value for key; empty when it has none.
std::string entryValue(const std::string& key) {
    const std::string entry = slurp(ISOVIEW_DESKTOP_ENTRY);
    const std::size_t at = entry.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size() + 2;
    return entry.substr(start, entry.find('\n', start) - start);
}

// A dock matches a Wayland window to the entry whose file name is the window's app id, and an
// X11 window to the entry whose StartupWMClass is the window's class.
const std::string kEntryName = std::filesystem::path(ISOVIEW_DESKTOP_ENTRY).stem();

// The viewer's executable under another name in a folder of the test's own.
class Renamed {
public:
    explicit Renamed(bool link) {
        char folder[] = "/tmp/renamed-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        dir = folder;
        path = dir + "/other-viewer";
        std::error_code failed;
        if (link) {
            std::filesystem::create_symlink(ISOVIEW_VIEWER_COMMAND, path, failed);
        } else {
            std::filesystem::copy_file(ISOVIEW_VIEWER_COMMAND, path, failed);
        }
        if (failed) path.clear();
    }
    ~Renamed() {
        std::error_code ignored;  // a folder in /tmp that outlives a test is no failure of it
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
    Renamed(const Renamed&) = delete;
    Renamed& operator=(const Renamed&) = delete;

    // What runs it in the viewer's stead, as the same process.
    std::vector<std::string> wrapper() const { return {"sh", "-c", "exec \"$0\"", path}; }

    std::string path;

private:
    std::string dir;
};

// A connection of the test's own to its X server.
class XConnection {
public:
    XConnection() : display(XOpenDisplay(nullptr)) {}
    ~XConnection() {
        if (display != nullptr) XCloseDisplay(display);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* const display;
};

// WM_CLASS as docks read it: instance and class; empty when the window has none.
std::vector<std::string> windowClass(unsigned long window) {
    XConnection x;
    XClassHint hint{};
    if (x.display == nullptr || XGetClassHint(x.display, window, &hint) == 0) return {};
    std::vector<std::string> names = {hint.res_name, hint.res_class};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

struct IdentityCase {
    bool wayland;
    bool link;  // a symbolic link, or a copy
};

class IdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(IdentityTest, IsTheDesktopEntrysWhateverItsFileIsCalled) {
    ASSERT_EQ(kEntryName, "isoview");
    ASSERT_EQ(entryValue("StartupWMClass"), kEntryName);
    const Renamed renamed(GetParam().link);
    ASSERT_FALSE(renamed.path.empty()) << "the viewer could not be renamed";
    if (GetParam().wayland) {
        Sway sway;
        ASSERT_TRUE(sway.ready()) << "sway did not start";
        Viewer viewer(true, sway.environment(), renamed.wrapper());
        ASSERT_NE(viewer.pid, 0);
        // A new window takes the focus: its app id, whatever it is.
        std::string appId;
        const auto end = Clock::now() + kPatience;
        while (appId.empty() && Clock::now() < end && viewer.waitExit({}) == -1) {
            appId = sway.focusedAppId();
        }
        EXPECT_EQ(appId, kEntryName) << "stderr: " << viewer.errors();
    } else {
        Viewer viewer(true, {}, renamed.wrapper());
        ASSERT_NE(viewer.pid, 0);
        const unsigned long window = viewer.waitWindow();
        ASSERT_NE(window, 0u) << "stderr: " << viewer.errors();
        EXPECT_EQ(windowClass(window), (std::vector<std::string>{kEntryName, kEntryName}));
    }
}

INSTANTIATE_TEST_SUITE_P(Viewer, IdentityTest,
                         ::testing::Values(IdentityCase{false, false}, IdentityCase{false, true},
                                           IdentityCase{true, false}, IdentityCase{true, true}),
                         [](const ::testing::TestParamInfo<IdentityCase>& info) {
                             return std::string(info.param.wayland ? "Wayland" : "X11") +
                                    (info.param.link ? "Link" : "Copy");
                         });

// A launcher's side of startup notification: the messages to the root window, of type
// _NET_STARTUP_INFO_BEGIN and then _NET_STARTUP_INFO, 20 bytes each, put together up to the nul.
class StartupListener {
public:
    StartupListener() {
        if (x.display == nullptr) return;
        begin = XInternAtom(x.display, "_NET_STARTUP_INFO_BEGIN", False);
        more = XInternAtom(x.display, "_NET_STARTUP_INFO", False);
        XSelectInput(x.display, DefaultRootWindow(x.display), PropertyChangeMask);
        XSync(x.display, False);
    }

    // The next whole message; empty when none came within the patience.
    std::string next() {
        std::string text;
        const auto end = Clock::now() + kPatience;
        while (x.display != nullptr && Clock::now() < end) {
            while (XPending(x.display) > 0) {
                XEvent event;
                XNextEvent(x.display, &event);
                const XClientMessageEvent& message = event.xclient;
                if (event.type != ClientMessage || message.format != 8) continue;
                if (message.message_type == begin) text.clear();
                if (message.message_type != begin && message.message_type != more) continue;
                text.append(message.data.b, sizeof message.data.b);
                const std::size_t nul = text.find('\0');
                if (nul != std::string::npos) return text.substr(0, nul);
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        return {};
    }

private:
    XConnection x;
    Atom begin = 0;
    Atom more = 0;
};

// A window's UTF8_STRING property; empty when it has none.
std::string utf8Property(unsigned long window, const char* name) {
    XConnection x;
    if (x.display == nullptr) return {};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(x.display, window, XInternAtom(x.display, name, False), 0, 1024, False,
                           XInternAtom(x.display, "UTF8_STRING", False), &type, &format, &count,
                           &after, &value) != Success ||
        value == nullptr) {
        return {};
    }
    const std::string text(reinterpret_cast<const char*>(value), count);
    XFree(value);
    return text;
}

struct StartupCase {
    const char* id;
    const char* message;  // as launchers parse it: quoted, quotes, spaces and backslashes escaped
};

class StartupNotificationTest : public ::testing::TestWithParam<StartupCase> {};

// The launcher's busy cursor waits for the message, and the window manager matches the window
// to the launch by the property.
TEST_P(StartupNotificationTest, TheShownWindowEndsTheLaunchersStartup) {
    StartupListener listener;
    Viewer viewer(true, {std::string("DESKTOP_STARTUP_ID=") + GetParam().id});
    ASSERT_NE(viewer.pid, 0);
    EXPECT_EQ(listener.next(), GetParam().message);
    const unsigned long window = viewer.waitWindow();
    ASSERT_NE(window, 0u) << "stderr: " << viewer.errors();
    EXPECT_EQ(utf8Property(window, "_NET_STARTUP_ID"), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, StartupNotificationTest,
    ::testing::Values(StartupCase{"launcher-1234-0-host_TIME5678",
                                  "remove: ID=\"launcher-1234-0-host_TIME5678\""},
                      StartupCase{"a \"quoted\" back\\slash",
                                  R"(remove: ID="a\ \"quoted\"\ back\\slash")"}),
    [](const ::testing::TestParamInfo<StartupCase>& info) {
        return info.index == 0 ? "PlainId" : "IdToEscape";
    });

struct ActivationCase {
    bool token;
    const char* focused;  // the app id that has the focus once the viewer's window shows
};

class ActivationTest : public ::testing::TestWithParam<ActivationCase> {};

// On a desktop that prevents focus stealing a new window does not take the focus from the one
// that has it, unless the launcher's token activates it.
TEST_P(ActivationTest, ALaunchersTokenFocusesTheNewWindow) {
    Sway sway(1, "no_focus [app_id=\"isoview\"]\nfocus_on_window_activation focus\n");
    ASSERT_TRUE(sway.ready()) << "sway did not start";
    wayland::Launcher launcher(sway.socket());
    ASSERT_TRUE(launcher.ready()) << "the launcher's window did not take the keyboard";
    std::vector<std::string> environment = sway.environment();
    if (GetParam().token) {
        const std::string token = launcher.activationToken();
        ASSERT_FALSE(token.empty()) << "sway made no token";
        environment.push_back("XDG_ACTIVATION_TOKEN=" + token);
    }
    Viewer viewer(true, environment);
    ASSERT_NE(viewer.pid, 0);
    ASSERT_GT(sway.waitWindow().width, 0) << "no window; stderr: " << viewer.errors();
    // Activated, it takes the focus soon after; left alone, it has sent all it would once idle.
    if (!GetParam().token) {
        ASSERT_TRUE(viewer.waitIdle());
    }
    std::string focused = sway.focusedAppId();
    const auto end = Clock::now() + kPatience;
    while (focused != GetParam().focused && Clock::now() < end && GetParam().token) {
        focused = sway.focusedAppId();
    }
    EXPECT_EQ(focused, GetParam().focused);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ActivationTest,
                         ::testing::Values(ActivationCase{true, "isoview"},
                                           ActivationCase{false, "launcher"}),
                         [](const ::testing::TestParamInfo<ActivationCase>& info) {
                             return info.param.token ? "WithToken" : "WithoutToken";
                         });

}  // namespace
