// The X11 backend on a real X server: native events in, Win32 message numbers and key codes out.
#include "platform/gl.h"
#include "platform/platform.h"
#include "tests/support/glx_configs.h"
#include "tests/support/x11_tools.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros such as None and Bool.
#include <GL/glx.h>
#include <X11/Xlib.h>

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

platform::PixelFormat windowCodeFormat() {
    platform::PixelFormat format;
    format.flags = platform::pixel::supportOpenGL | platform::pixel::doubleBuffer;
    format.colorBits = 32;
    format.depthBits = 32;
    return format;
}

// A GL context made current on the window's device context in the window code's format; null
// when any step failed.
platform::RenderContextHandle currentContext(platform::DeviceContextHandle dc) {
    const int index = platform::choosePixelFormat(dc, windowCodeFormat());
    if (!platform::setPixelFormat(dc, index, windowCodeFormat())) return nullptr;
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

// Keys that Xvfb's keyboard lacks, bound to spare keycodes while the object lives, as on a
// keyboard that has them; xdotool would bind each only for the moment of its own press, and
// the mapping is back to none by the time the test looks the key up.
class ExtraKeys {
public:
    explicit ExtraKeys(const std::vector<const char*>& names) : display(XOpenDisplay(nullptr)) {
        if (display == nullptr) return;
        int min = 0;
        int max = 0;
        XDisplayKeycodes(display, &min, &max);
        int width = 0;
        KeySym* map =
            XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &width);
        if (map == nullptr) return;
        auto name = names.begin();
        for (int code = min; code <= max && name != names.end(); ++code) {
            const KeySym* syms = map + static_cast<std::ptrdiff_t>(code - min) * width;
            if (std::any_of(syms, syms + width, [](KeySym sym) { return sym != NoSymbol; }))
                continue;
            KeySym sym = XStringToKeysym(*name++);
            XChangeKeyboardMapping(display, code, 1, &sym, 1);
            codes.push_back(code);
        }
        XFree(map);
        XSync(display, False);
    }
    ~ExtraKeys() {
        if (display == nullptr) return;
        for (const int code : codes) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(display, code, 1, &none, 1);
        }
        XCloseDisplay(display);
    }
    ExtraKeys(const ExtraKeys&) = delete;
    ExtraKeys& operator=(const ExtraKeys&) = delete;

    std::size_t bound() const { return codes.size(); }

private:
    Display* display;
    std::vector<int> codes;
};

TEST(X11Keys, KeyPressesArriveAsVirtualKeyCodes) {
    struct Case {
        const char* key;
        std::uint32_t code;
    };
    // xdotool sends each key to the window with the modifiers that give its keysym: a keypad
    // digit carries NumLock, a keypad movement key does not.
    // clang-format off
    const Case cases[] = {
        {"End", 0x23},      {"Home", 0x24},        {"Left", 0x25},         {"Up", 0x26},
        {"Right", 0x27},    {"Down", 0x28},        {"space", 0x20},        {"a", 0x41},
        {"m", 0x4D},        {"z", 0x5A},           {"A", 0x41},            {"Z", 0x5A},
        {"0", 0x30},        {"5", 0x35},           {"9", 0x39},            {"Escape", 0x1B},
        {"Return", 0x0D},   {"Tab", 0x09},         {"BackSpace", 0x08},    {"Prior", 0x21},
        {"Next", 0x22},     {"Insert", 0x2D},      {"Delete", 0x2E},       {"F1", 0x70},
        {"F12", 0x7B},      {"F13", 0x7C},         {"F18", 0x81},          {"F24", 0x87},
        {"minus", 0xBD},
        {"equal", 0xBB},    {"bracketleft", 0xDB}, {"bracketright", 0xDD}, {"semicolon", 0xBA},
        {"apostrophe", 0xDE}, {"grave", 0xC0},     {"backslash", 0xDC},    {"comma", 0xBC},
        {"period", 0xBE},   {"slash", 0xBF},       {"Shift_L", 0x10},      {"Shift_R", 0x10},
        {"Control_L", 0x11}, {"Control_R", 0x11},  {"Caps_Lock", 0x14},    {"Pause", 0x13},
        {"Print", 0x2C},    {"Scroll_Lock", 0x91}, {"Super_L", 0x5B},      {"Super_R", 0x5C},
        {"Menu", 0x5D},
        // The keypad with NumLock off.
        {"KP_Home", 0x24},  {"KP_End", 0x23},      {"KP_Left", 0x25},      {"KP_Up", 0x26},
        {"KP_Right", 0x27}, {"KP_Down", 0x28},     {"KP_Prior", 0x21},     {"KP_Next", 0x22},
        {"KP_Insert", 0x2D}, {"KP_Delete", 0x2E},  {"KP_Begin", 0x0C},
        // The keypad with NumLock on, and its keys that NumLock does not change.
        {"KP_0", 0x60},     {"KP_1", 0x61},        {"KP_5", 0x65},         {"KP_7", 0x67},
        {"KP_8", 0x68},     {"KP_9", 0x69},        {"KP_Decimal", 0x6E},
        {"KP_Multiply", 0x6A}, {"KP_Add", 0x6B},   {"KP_Subtract", 0x6D},  {"KP_Divide", 0x6F},
        {"KP_Separator", 0x6C}, {"KP_Enter", 0x0D}, {"Clear", 0x0C},
        // Keys with no virtual-key code of their own still arrive.
        {"Cyrillic_a", 0xFF}, {"Greek_alpha", 0xFF}, {"Hyper_L", 0xFF},    {"XF86Launch5", 0xFF},
    };
    // clang-format on
    const std::vector<const char*> missing = {"F13", "F18", "F24", "KP_Separator", "Clear"};
    const ExtraKeys extra(missing);
    ASSERT_EQ(extra.bound(), missing.size()) << "no spare keycodes";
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
    EXPECT_EQ(platform::choosePixelFormat(nullptr, windowCodeFormat()), 0);
}

TEST(X11PixelFormat, AContextRendersIntoItsWindowAndSwaps) {
    const Shown window = showWindow("rendering", 64, 48);
    ASSERT_NE(window.id, 0u);
    const platform::DeviceContextHandle dc = platform::deviceContext(window.handle);
    const platform::PixelFormat format = windowCodeFormat();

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
    EXPECT_FALSE(platform::setPixelFormat(nullptr, 1, windowCodeFormat()));
    EXPECT_EQ(platform::createContext(nullptr), nullptr);
    EXPECT_FALSE(platform::deleteContext(nullptr));
    EXPECT_FALSE(platform::swapBuffers(nullptr));
    EXPECT_EQ(platform::dispatchMessage({nullptr, msg::close, 0, 0}), 0);
    EXPECT_EQ(platform::defaultProcedure(nullptr, msg::close, 0, 0), 0);
}

}  // namespace
