// The X11 backend on a real X server: native events in, Win32 message numbers and key codes out.
#include "platform/gl.h"
#include "platform/platform.h"
#include "tests/support/x11/glx_configs.h"
#include "tests/support/x11/x11_tools.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros such as None and Bool.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace msg = platform::message;

struct Sent {
    platform::WindowHandle window;
    std::uint32_t message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
};

bool operator==(const Sent& a, const Sent& b) {
    return a.window == b.window && a.message == b.message && a.wparam == b.wparam &&
           a.lparam == b.lparam;
}

std::ostream& operator<<(std::ostream& out, const Sent& s) {
    return out << "{" << s.window << ", " << s.message << ", " << s.wparam << ", " << s.lparam
               << "}";
}

// Every message that reached the test class's procedure, in order.
std::vector<Sent> sent;

std::intptr_t recordingProcedure(platform::WindowHandle window, std::uint32_t message,
                                 std::uintptr_t wparam, std::intptr_t lparam) {
    sent.push_back({window, message, wparam, lparam});
    return platform::defaultProcedure(window, message, wparam, lparam);
}

constexpr char testClass[] = "x11 backend test class";

platform::WindowHandle makeWindow(const char* title, int width = 320, int height = 240) {
    static const bool registered = [] {
        platform::WindowClass windowClass;
        windowClass.procedure = recordingProcedure;
        windowClass.instance = platform::moduleHandle();
        windowClass.cursor = platform::loadArrowCursor();
        windowClass.background = platform::whiteBrush();
        windowClass.name = testClass;
        return platform::registerClass(windowClass);
    }();
    EXPECT_TRUE(registered);
    return platform::createWindow(testClass, title, width, height, platform::moduleHandle());
}

std::vector<Sent> sentTo(platform::WindowHandle window, std::uint32_t message) {
    std::vector<Sent> found;
    for (const Sent& s : sent) {
        if (s.window == window && s.message == message) found.push_back(s);
    }
    return found;
}

std::vector<Sent> sentTo(platform::WindowHandle window) {
    std::vector<Sent> found;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(found),
                 [window](const Sent& s) { return s.window == window; });
    return found;
}

bool received(const Sent& expected) {
    return std::find(sent.begin(), sent.end(), expected) != sent.end();
}

// Dispatches everything queued, waiting for more until done() holds.
template <class Done>
void pumpUntil(Done done) {
    for (;;) {
        platform::Message message;
        while (platform::peekMessage(message)) {
            platform::translateMessage(message);
            platform::dispatchMessage(message);
        }
        if (done()) return;
        ASSERT_TRUE(platform::waitMessage());
    }
}

// A created and shown window with its X id, found through its title and _NET_WM_PID.
struct Shown {
    platform::WindowHandle handle;
    unsigned long id;
};

// Returns once the server has exposed the new window, with `sent` cleared.
Shown showWindow(const char* title, int width = 320, int height = 240) {
    const platform::WindowHandle handle = makeWindow(title, width, height);
    EXPECT_NE(handle, nullptr);
    platform::showWindow(handle);
    platform::updateWindow(handle);
    sent.clear();
    pumpUntil([&] { return !sentTo(handle, platform::message::paint).empty(); });
    sent.clear();
    return {handle, x11::windowTitled(title)};
}

std::intptr_t sizeParam(int width, int height) { return width | height << 16; }

// A GL context made current on the window's device context in the window code's format; null
// when any step failed.
platform::RenderContextHandle currentContext(platform::DeviceContextHandle dc) {
    const int index = platform::choosePixelFormat(dc, platform::windowPixelFormat);
    if (!platform::setPixelFormat(dc, index, platform::windowPixelFormat)) return nullptr;
    const platform::RenderContextHandle context = platform::createContext(dc);
    if (context != nullptr && !platform::makeCurrent(dc, context)) {
        platform::deleteContext(context);
        return nullptr;
    }
    return context;
}

// Clears to the clear colour set before, (0.3, 0.4, 0.9), draws the right half red in a window
// of the given size and swaps; then checks a pixel near the corners of each half.
void expectRightHalfRedDrawn(platform::DeviceContextHandle dc, unsigned long id, int width,
                             int height) {
    glViewport(0, 0, width, height);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 0.0f, 0.0f);
    glRectf(0.0f, -1.0f, 1.0f, 1.0f);
    ASSERT_TRUE(platform::swapBuffers(dc));
    XSync(glXGetCurrentDisplay(), False);
    const int half = width / 2;
    for (const auto& [x, y, rgb] : {std::tuple{2, 2, 0x4C66E6u},
                                    {half - 3, height - 3, 0x4C66E6u},
                                    {half + 2, 2, 0xFF0000u},
                                    {width - 3, height - 3, 0xFF0000u}}) {
        EXPECT_EQ(x11::pixelAt(id, x, y), rgb) << "at " << x << ", " << y;
    }
}

TEST(X11Classes, ANameIsRegisteredOnce) {
    platform::WindowClass windowClass;
    windowClass.procedure = recordingProcedure;
    windowClass.name = "registered once";
    EXPECT_TRUE(platform::registerClass(windowClass));
    EXPECT_FALSE(platform::registerClass(windowClass));

    platform::WindowClass noProcedure;
    noProcedure.name = "no procedure";
    EXPECT_FALSE(platform::registerClass(noProcedure));
    platform::WindowClass noName;
    noName.procedure = recordingProcedure;
    EXPECT_FALSE(platform::registerClass(noName));
}

TEST(X11Windows, AnUnregisteredClassGetsNoWindow) {
    EXPECT_EQ(platform::createWindow("never registered", "t", 320, 240, platform::moduleHandle()),
              nullptr);
    EXPECT_EQ(platform::createWindow(nullptr, "t", 320, 240, platform::moduleHandle()), nullptr);
    EXPECT_EQ(platform::createWindow("no procedure", "t", 320, 240, platform::moduleHandle()),
              nullptr);
}

TEST(X11Windows, CreationAndShowingSendStraightToTheProcedure) {
    sent.clear();
    const platform::WindowHandle window = makeWindow("straight to the procedure", 320, 240);
    ASSERT_NE(window, nullptr);
    // Sent during createWindow, before anything was dispatched.
    ASSERT_EQ(sent, (std::vector<Sent>{{window, msg::size, 0, sizeParam(320, 240)}}));

    platform::Rect rect;
    EXPECT_TRUE(platform::clientRect(window, rect));
    EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<int>({0, 0, 320, 240}));

    sent.clear();
    EXPECT_TRUE(platform::updateWindow(window));  // hidden: nothing to paint yet
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(platform::showWindow(window));  // was hidden
    EXPECT_TRUE(platform::showWindow(window));   // was visible
    EXPECT_TRUE(platform::updateWindow(window));
    EXPECT_EQ(sent, (std::vector<Sent>{{window, msg::paint, 0, 0}}));
    EXPECT_TRUE(platform::updateWindow(window));
    EXPECT_EQ(sent.size(), 1u);

    const platform::DeviceContextHandle dc = platform::deviceContext(window);
    EXPECT_NE(dc, nullptr);
    EXPECT_EQ(platform::deviceContext(window), dc);
    const platform::WindowHandle other = makeWindow("another window");
    EXPECT_NE(platform::deviceContext(other), dc);
}

TEST(X11Windows, ItCarriesTitlePidAndAWhiteBackground) {
    const Shown window = showWindow("white background");
    ASSERT_NE(window.id, 0u) << "no window with this title and this process's _NET_WM_PID";
    int status = 0;
    EXPECT_EQ(x11::run("xdotool getwindowname " + std::to_string(window.id), status),
              "white background\n");
    // The server painted the background before it reported the exposure.
    EXPECT_EQ(x11::pixelAt(window.id, 5, 5), 0xFFFFFFu);
    EXPECT_EQ(x11::pixelAt(window.id, 319, 239), 0xFFFFFFu);
}

// One key of each run and kind the key table knows, as the server delivers it: the table itself
// is the unit test's; this is the way from an X key event to its keysym.
TEST(X11Keys, KeyPressesArriveAsVirtualKeyCodes) {
    struct Case {
        const char* key;
        std::uint32_t code;
    };
    // xdotool sends each key to the window with the modifiers that give its keysym: a capital
    // carries Shift, a keypad digit NumLock, a keypad movement key neither.
    // clang-format off
    const Case cases[] = {
        {"Up", 0x26},   {"m", 0x4D},    {"A", 0x41},       {"5", 0x35},    {"F12", 0x7B},
        {"KP_5", 0x65}, {"KP_Home", 0x24}, {"minus", 0xBD},
        {"Cyrillic_a", 0xFF},  // no virtual-key code of its own, yet a key press
    };
    // clang-format on
    const Shown window = showWindow("keys");
    ASSERT_NE(window.id, 0u);
    std::string keys;
    std::vector<Sent> expected;
    for (const Case& c : cases) {
        keys += std::string(" ") + c.key;
        expected.push_back({window.handle, msg::keyDown, c.code, 1});
    }
    sent.clear();
    ASSERT_TRUE(x11::xdotool("key --window " + std::to_string(window.id) + keys));
    pumpUntil([&] { return sentTo(window.handle, msg::keyDown).size() >= expected.size(); });
    const std::vector<Sent> got = sentTo(window.handle, msg::keyDown);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << cases[i].key;
}

// Keys as a person presses them: the server's NumLock decides what a keypad key is.
TEST(X11Keys, TheKeypadFollowsTheServersNumLock) {
    const Shown window = showWindow("NumLock");
    ASSERT_NE(window.id, 0u);
    const std::uint32_t numLock = 0x90;
    const std::vector<std::uint32_t> codes = {0x26,    0x24, 0x2E,        // Up, Home, Delete
                                              numLock, 0x68, 0x67, 0x6E,  // NUMPAD8, 7, DECIMAL
                                              numLock, 0x26};
    std::vector<Sent> expected;
    for (const std::uint32_t code : codes)
        expected.push_back({window.handle, msg::keyDown, code, 1});
    sent.clear();
    ASSERT_TRUE(x11::xdotool("windowfocus --sync " + std::to_string(window.id) +
                             " key KP_Up KP_Home KP_Delete Num_Lock KP_Up KP_Home KP_Delete"
                             " Num_Lock KP_Up"));
    pumpUntil([&] { return sentTo(window.handle, msg::keyDown).size() >= expected.size(); });
    EXPECT_EQ(sentTo(window.handle, msg::keyDown), expected);
}

TEST(X11Keys, AltAndF10AreSystemKeys) {
    constexpr std::uint32_t sysKeyDown = 260;  // WM_SYSKEYDOWN, which no handler answers
    const Shown window = showWindow("system keys");
    ASSERT_NE(window.id, 0u);
    sent.clear();
    ASSERT_TRUE(x11::xdotool("key --window " + std::to_string(window.id) + " Alt_L F10 alt+a b"));
    pumpUntil([&] { return !sentTo(window.handle, msg::keyDown).empty(); });
    std::vector<Sent> keys;
    for (const Sent& s : sent) {
        if (s.message == msg::keyDown || s.message == sysKeyDown) keys.push_back(s);
    }
    EXPECT_EQ(keys, (std::vector<Sent>{{window.handle, sysKeyDown, 0x12, 1},
                                       {window.handle, sysKeyDown, 0x79, 1},
                                       {window.handle, sysKeyDown, 0x12, 1},
                                       {window.handle, sysKeyDown, 0x41, 1},
                                       {window.handle, msg::keyDown, 0x42, 1}}));
}

TEST(X11Pointer, MotionPacksThePositionAndTheButtons) {
    const Shown window = showWindow("pointer");
    ASSERT_NE(window.id, 0u);
    const std::string id = std::to_string(window.id);
    sent.clear();
    ASSERT_TRUE(x11::xdotool("mousemove --window " + id + " 100 200"));
    const Sent plain{window.handle, msg::mouseMove, 0, 100 | 200 << 16};
    pumpUntil([&] { return received(plain); });

    ASSERT_TRUE(x11::xdotool("mousedown 1 mousemove --window " + id + " 30 40 mouseup 1"));
    const Sent dragged{window.handle, msg::mouseMove, 0x01, 30 | 40 << 16};  // MK_LBUTTON
    pumpUntil([&] { return received(dragged); });
}

TEST(X11Windows, AResizeSendsSizeThenPaint) {
    const Shown window = showWindow("resized", 320, 240);
    ASSERT_NE(window.id, 0u);
    sent.clear();
    ASSERT_TRUE(x11::xdotool("windowsize " + std::to_string(window.id) + " 400 300"));
    const Sent size{window.handle, msg::size, 0, sizeParam(400, 300)};
    pumpUntil([&] { return received(size); });
    platform::Rect rect;
    ASSERT_TRUE(platform::clientRect(window.handle, rect));
    EXPECT_EQ(rect.right, 400);
    EXPECT_EQ(rect.bottom, 300);
    // The grown part is exposed after the size change.
    pumpUntil([&] {
        const auto resized = std::find(sent.begin(), sent.end(), size);
        return std::find(resized, sent.end(), Sent{window.handle, msg::paint, 0, 0}) != sent.end();
    });
}

TEST(X11Windows, UnmappedByAnotherClientItIsMinimised) {
    const Shown window = showWindow("minimised", 320, 240);
    ASSERT_NE(window.id, 0u);
    const std::string id = std::to_string(window.id);
    sent.clear();
    ASSERT_TRUE(x11::xdotool("windowunmap " + id));
    pumpUntil([&] { return received({window.handle, msg::size, 1, 0}); });  // SIZE_MINIMIZED
    platform::Rect rect{1, 1, 1, 1};
    ASSERT_TRUE(platform::clientRect(window.handle, rect));
    EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<int>({0, 0, 0, 0}));

    ASSERT_TRUE(x11::xdotool("windowmap " + id));
    pumpUntil([&] { return received({window.handle, msg::size, 0, sizeParam(320, 240)}); });
    ASSERT_TRUE(platform::clientRect(window.handle, rect));
    EXPECT_EQ(rect.right, 320);
    EXPECT_EQ(rect.bottom, 240);
}

TEST(X11Windows, ACloseRequestIsTheCloseMessageWhoseDefaultDestroys) {
    const Shown window = showWindow("closed by request");
    ASSERT_NE(window.id, 0u);
    sent.clear();
    ASSERT_TRUE(x11::wmClose(window.id));
    pumpUntil([&] { return !sentTo(window.handle, msg::destroy).empty(); });
    // The destroy message is sent from the close message's default processing.
    EXPECT_EQ(sentTo(window.handle), (std::vector<Sent>{{window.handle, msg::close, 0, 0},
                                                        {window.handle, msg::destroy, 0, 0}}));

    EXPECT_EQ(x11::windowTitled("closed by request"), 0u);
    EXPECT_EQ(platform::deviceContext(window.handle), nullptr);
    platform::Rect rect{1, 2, 3, 4};
    EXPECT_FALSE(platform::clientRect(window.handle, rect));
    EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<int>({1, 2, 3, 4}));
    EXPECT_FALSE(platform::showWindow(window.handle));
    EXPECT_FALSE(platform::updateWindow(window.handle));
    EXPECT_EQ(platform::dispatchMessage({window.handle, msg::close, 0, 0}), 0);
    EXPECT_EQ(platform::defaultProcedure(window.handle, msg::close, 0, 0), 0);
    EXPECT_EQ(sentTo(window.handle).size(), 2u);
}

TEST(X11Windows, DestroyedByAnotherClientTheProcedureHearsOfIt) {
    const Shown window = showWindow("destroyed from outside");
    ASSERT_NE(window.id, 0u);
    sent.clear();
    ASSERT_TRUE(x11::xdotool("windowclose " + std::to_string(window.id)));
    pumpUntil([&] { return !sentTo(window.handle, msg::destroy).empty(); });
    // Unmapped and destroyed at once: no minimise before the destroy message.
    EXPECT_EQ(sentTo(window.handle), (std::vector<Sent>{{window.handle, msg::destroy, 0, 0}}));
    EXPECT_EQ(platform::deviceContext(window.handle), nullptr);
}

// The colormaps and cursors that the server holds for the X client that made `window`, counted
// by the server itself (X-Resource) on a connection of the caller's own; -1 when it cannot say.
struct Held {
    int colormaps = -1;
    int cursors = -1;
};

Held heldBy(unsigned long window) {
    Held held;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return held;
    int eventBase = 0;
    int errorBase = 0;
    int count = 0;
    XResType* types = nullptr;
    if (XResQueryExtension(display, &eventBase, &errorBase) &&
        XResQueryClientResources(display, window, &count, &types) != 0) {
        const Atom colormap = XInternAtom(display, "COLORMAP", False);
        const Atom cursor = XInternAtom(display, "CURSOR", False);
        held = {0, 0};
        for (int i = 0; i < count; ++i) {
            if (types[i].resource_type == colormap) held.colormaps += types[i].count;
            if (types[i].resource_type == cursor) held.cursors += types[i].count;
        }
        XFree(types);
    }
    XCloseDisplay(display);
    return held;
}

// However a window goes, its colormap and cursor go with it: a process that makes windows for a
// long time holds no more in the server than its live windows need.
TEST(X11Windows, ItsColormapAndCursorGoWithIt) {
    struct Way {
        const char* what;  // also the window's title
        void (*destroy)(const Shown&);
    };
    const Way ways[] = {
        {"closed by the default processing of close",
         [](const Shown& w) { platform::defaultProcedure(w.handle, msg::close, 0, 0); }},
        {"destroyed by another client",
         [](const Shown& w) {
             ASSERT_TRUE(x11::xdotool("windowclose " + std::to_string(w.id)));
             pumpUntil([&] { return !sentTo(w.handle, msg::destroy).empty(); });
         }},
    };
    // The first window opens the connection; what the process holds with it is the baseline.
    const Shown kept = showWindow("kept");
    ASSERT_NE(kept.id, 0u);
    const Held before = heldBy(kept.id);
    ASSERT_GE(before.colormaps, 1) << "no X-Resource count of the window's colormap";
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        const Shown window = showWindow(way.what);
        ASSERT_NE(window.id, 0u);
        EXPECT_EQ(heldBy(kept.id).colormaps, before.colormaps + 1);
        way.destroy(window);
        EXPECT_EQ(platform::deviceContext(window.handle), nullptr);
        const Held after = heldBy(kept.id);
        EXPECT_EQ(after.colormaps, before.colormaps);
        EXPECT_EQ(after.cursors, before.cursors);
    }
}

TEST(X11Queue, TheQuitMessageComesBeforeWindowEvents) {
    const Shown window = showWindow("quit first");
    ASSERT_NE(window.id, 0u);
    sent.clear();
    ASSERT_TRUE(x11::xdotool("key --window " + std::to_string(window.id) + " a"));
    platform::postQuitMessage(3);
    platform::postQuitMessage(7);          // one quit message at most, with the latest code
    ASSERT_TRUE(platform::waitMessage());  // returns at once for it
    platform::Message message;
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.window, nullptr);
    EXPECT_EQ(message.message, msg::quit);
    EXPECT_EQ(message.wparam, 7u);
    EXPECT_EQ(platform::dispatchMessage(message), 0);
    EXPECT_TRUE(sent.empty());

    pumpUntil([&] { return received({window.handle, msg::keyDown, 0x41, 1}); });
}

// A window has the one pixel format it was made with: the nearest to every request that GLX
// can serve at all, as ChoosePixelFormat answers with the nearest format it has.
TEST(X11PixelFormat, EveryRequestGLXCanServeGetsTheWindowsFormat) {
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::uint8_t type;
        std::uint8_t color, alpha, depth, stencil;
        int index;
    };
    const std::uint32_t gl = platform::pixel::supportOpenGL;
    const std::uint32_t db = platform::pixel::doubleBuffer;
    const std::uint32_t window = platform::pixel::drawToWindow;
    const Case cases[] = {
        {"the window code's request", gl | db, 0, 32, 0, 32, 0, 1},
        {"also drawing to a window", gl | db | window, 0, 32, 0, 32, 0, 1},
        {"fewer bits", gl | db, 0, 24, 8, 16, 0, 1},
        {"more colour bits than any config has", gl | db, 0, 48, 0, 32, 0, 1},
        {"more depth bits than any config has", gl | db, 0, 32, 0, 48, 0, 1},
        {"a stencil buffer", gl | db, 0, 32, 0, 32, 8, 1},
        {"single buffered", gl, 0, 32, 0, 32, 0, 0},
        {"no OpenGL", db, 0, 32, 0, 32, 0, 0},
        {"stereo", gl | db | 0x02, 0, 32, 0, 32, 0, 0},
        {"colour index", gl | db, 1, 32, 0, 32, 0, 0},
    };
    const platform::DeviceContextHandle dc = platform::deviceContext(makeWindow("pixel formats"));
    for (const Case& c : cases) {
        platform::PixelFormat format;
        format.flags = c.flags;
        format.pixelType = c.type;
        format.colorBits = c.color;
        format.alphaBits = c.alpha;
        format.depthBits = c.depth;
        format.stencilBits = c.stencil;
        EXPECT_EQ(platform::choosePixelFormat(dc, format), c.index) << c.what;
        // As SetPixelFormat, it takes the window's format whatever the descriptor asks for.
        EXPECT_TRUE(platform::setPixelFormat(dc, 1, format)) << c.what;
        EXPECT_FALSE(platform::setPixelFormat(dc, 0, format)) << c.what;
        EXPECT_FALSE(platform::setPixelFormat(dc, 2, format)) << c.what;
    }
    EXPECT_EQ(platform::choosePixelFormat(nullptr, platform::windowPixelFormat), 0);
}

TEST(X11PixelFormat, AContextRendersIntoItsWindowAndSwaps) {
    const Shown window = showWindow("rendering", 64, 48);
    ASSERT_NE(window.id, 0u);
    const platform::DeviceContextHandle dc = platform::deviceContext(window.handle);
    const platform::PixelFormat format = platform::windowPixelFormat;

    EXPECT_EQ(platform::createContext(dc), nullptr);  // no pixel format yet
    EXPECT_FALSE(platform::setPixelFormat(dc, 2, format));
    ASSERT_EQ(platform::choosePixelFormat(dc, format), 1);
    ASSERT_TRUE(platform::setPixelFormat(dc, 1, format));
    EXPECT_TRUE(platform::setPixelFormat(dc, 1, format));  // the same format again
    const platform::RenderContextHandle context = platform::createContext(dc);
    ASSERT_NE(context, nullptr);
    const platform::DeviceContextHandle unset = platform::deviceContext(makeWindow("no format"));
    EXPECT_FALSE(platform::makeCurrent(unset, context));
    EXPECT_FALSE(platform::swapBuffers(unset));
    ASSERT_TRUE(platform::makeCurrent(dc, context));

    GLint depthBits = 0;
    GLboolean doubleBuffered = GL_FALSE;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    // The closest depth this display's driver offers for the request, not one driver's number.
    EXPECT_EQ(depthBits, x11::closestDepthBits(format.depthBits));
    EXPECT_EQ(doubleBuffered, GL_TRUE);

    // The window was made with the visual of the config its context renders with.
    Display* display = glXGetCurrentDisplay();
    int configId = 0;
    ASSERT_EQ(glXQueryContext(display, glXGetCurrentContext(), GLX_FBCONFIG_ID, &configId),
              Success);
    const int byId[] = {GLX_FBCONFIG_ID, configId, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), byId, &count);
    ASSERT_EQ(count, 1);
    int visualId = 0;
    EXPECT_EQ(glXGetFBConfigAttrib(display, configs[0], GLX_VISUAL_ID, &visualId), Success);
    XFree(configs);
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(display, window.id, &attributes), 0);
    EXPECT_EQ(XVisualIDFromVisual(attributes.visual), static_cast<VisualID>(visualId));

    glClearColor(0.3f, 0.4f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(platform::swapBuffers(dc));
    XSync(glXGetCurrentDisplay(), False);                   // the swap has reached the server
    EXPECT_EQ(x11::pixelAt(window.id, 10, 10), 0x4C66E6u);  // (76, 102, 230)

    EXPECT_TRUE(platform::deleteContext(context));
    EXPECT_EQ(glXGetCurrentContext(), nullptr);  // deleting the current context releases it
    EXPECT_FALSE(platform::deleteContext(context));
    EXPECT_FALSE(platform::makeCurrent(dc, context));
    EXPECT_TRUE(platform::makeCurrent(nullptr, nullptr));
}

// Mesa's software rasterizer on its own keeps the old size until a swap; the window code draws
// the first frame after a resize expecting the new one, in the state it left.
TEST(X11PixelFormat, AResizeBeforeAnySwapReachesTheNextFrameAndKeepsTheGLState) {
    const Shown window = showWindow("resized before a swap", 64, 48);
    ASSERT_NE(window.id, 0u);
    const platform::DeviceContextHandle dc = platform::deviceContext(window.handle);
    const platform::RenderContextHandle context = currentContext(dc);
    ASSERT_NE(context, nullptr);
    const GLXContext glx = glXGetCurrentContext();
    glClearColor(0.3f, 0.4f, 0.9f, 1.0f);
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    glViewport(1, 2, 30, 20);
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);

    ASSERT_TRUE(x11::xdotool("windowsize " + std::to_string(window.id) + " 128 96"));
    pumpUntil([&] { return received({window.handle, msg::size, 0, sizeParam(128, 96)}); });
    EXPECT_EQ(glXGetCurrentContext(), glx);
    EXPECT_EQ(glXGetCurrentDrawable(), window.id);
    GLfloat clear[4];
    GLint viewport[4];
    GLfloat after[16];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4),
              (std::vector<GLfloat>{0.3f, 0.4f, 0.9f, 1.0f}));
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 30, 20}));
    EXPECT_EQ(std::vector<GLfloat>(after, after + 16),
              std::vector<GLfloat>(modelView, modelView + 16));

    expectRightHalfRedDrawn(dc, window.id, 128, 96);
    EXPECT_TRUE(platform::deleteContext(context));
}

// A window manager that shrinks a window may tell it the new size with a synthetic
// ConfigureNotify before the server has resized it (openbox does, restoring a maximised window).
// The size message must wait for the real change: a context bound in the old size would draw
// the next frame in it, off the window's new area.
TEST(X11PixelFormat, AWindowManagersNoticeAheadOfTheResizeIsNoSizeChange) {
    const Shown window = showWindow("told its size ahead", 64, 48);
    ASSERT_NE(window.id, 0u);
    const platform::DeviceContextHandle dc = platform::deviceContext(window.handle);
    const platform::RenderContextHandle context = currentContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(platform::swapBuffers(dc));

    ASSERT_TRUE(x11::sendConfigureNotify(window.id, 32, 24));
    XSync(glXGetCurrentDisplay(), False);  // the notice is queued
    pumpUntil([] { return true; });
    EXPECT_TRUE(sentTo(window.handle, msg::size).empty()) << "a size message for the notice";
    platform::Rect rect;
    ASSERT_TRUE(platform::clientRect(window.handle, rect));
    EXPECT_EQ(rect.right, 64);
    EXPECT_EQ(rect.bottom, 48);

    ASSERT_TRUE(x11::xdotool("windowsize " + std::to_string(window.id) + " 32 24"));
    pumpUntil([&] { return received({window.handle, msg::size, 0, sizeParam(32, 24)}); });
    glClearColor(0.3f, 0.4f, 0.9f, 1.0f);
    expectRightHalfRedDrawn(dc, window.id, 32, 24);
    EXPECT_TRUE(platform::deleteContext(context));
}

TEST(X11Handles, NullHandlesAreRefused) {
    platform::Rect rect{1, 2, 3, 4};
    EXPECT_EQ(platform::deviceContext(nullptr), nullptr);
    EXPECT_FALSE(platform::showWindow(nullptr));
    EXPECT_FALSE(platform::updateWindow(nullptr));
    EXPECT_FALSE(platform::clientRect(nullptr, rect));
    EXPECT_EQ(rect.right, 3);
    EXPECT_FALSE(platform::setPixelFormat(nullptr, 1, platform::windowPixelFormat));
    EXPECT_EQ(platform::createContext(nullptr), nullptr);
    EXPECT_FALSE(platform::deleteContext(nullptr));
    EXPECT_FALSE(platform::swapBuffers(nullptr));
    EXPECT_EQ(platform::dispatchMessage({nullptr, msg::close, 0, 0}), 0);
    EXPECT_EQ(platform::defaultProcedure(nullptr, msg::close, 0, 0), 0);
}

}  // namespace
