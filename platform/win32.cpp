// Win32 + WGL backend of platform/platform.h.
#include "platform/platform.h"

#include "platform/gl.h"  // <windows.h>, lean, with the WGL and GDI pixel-format calls

#include <vector>

namespace platform {

// The layer's numbers are Win32's own, so messages and descriptors pass through unchanged.
static_assert(message::destroy == WM_DESTROY && message::size == WM_SIZE &&
              message::paint == WM_PAINT && message::close == WM_CLOSE &&
              message::quit == WM_QUIT && message::keyDown == WM_KEYDOWN &&
              message::keyUp == WM_KEYUP && message::mouseMove == WM_MOUSEMOVE);
static_assert(key::end == VK_END && key::home == VK_HOME && key::left == VK_LEFT &&
              key::up == VK_UP && key::right == VK_RIGHT && key::down == VK_DOWN &&
              key::space == VK_SPACE);
// registerClass hands the style bits to Win32 unchanged, so this flag must have the same value on
// both sides.
static_assert(classStyleDoubleClicks == CS_DBLCLKS);
// descriptor() copies flags and pixelType without translating them, so each of these must match
// bit for bit.
static_assert(pixel::doubleBuffer == PFD_DOUBLEBUFFER &&
              pixel::drawToWindow == PFD_DRAW_TO_WINDOW &&
              pixel::supportOpenGL == PFD_SUPPORT_OPENGL && pixel::typeRGBA == PFD_TYPE_RGBA);
// A wparam or lparam can carry a pointer, as WM_DPICHANGED does in defaultProcedure, so a narrower
// type here would cut it short.
static_assert(sizeof(std::uintptr_t) == sizeof(WPARAM) && sizeof(std::intptr_t) == sizeof(LPARAM) &&
              sizeof(std::intptr_t) == sizeof(LRESULT));

namespace {

// A layer handle is the Win32 handle itself under another pointer type, so these conversions look
// nothing up and null stays null.
HWND native(WindowHandle window) { return reinterpret_cast<HWND>(window); }
HDC native(DeviceContextHandle dc) { return reinterpret_cast<HDC>(dc); }
HGLRC native(RenderContextHandle context) { return reinterpret_cast<HGLRC>(context); }

// The layer's procedure of each registered class, keyed by the class atom.
struct ClassProcedure {
    ATOM atom;
    WindowProcedure procedure;
};
// Being a local static, the table is built on first use, whatever the order in which other static
// objects are initialised.
std::vector<ClassProcedure>& classProcedures() {
    static std::vector<ClassProcedure> table;
    return table;
}

WindowProcedure procedureOf(HWND hwnd) {
    const auto atom = static_cast<ATOM>(GetClassLongPtrA(hwnd, GCW_ATOM));
    // Zero is how GetClassLongPtrA reports failure, and registerClass never stores a zero atom.
    if (atom == 0) return nullptr;
    for (const ClassProcedure& entry : classProcedures())
        if (entry.atom == atom) return entry.procedure;
    return nullptr;
}

// The WNDPROC of every class registered here: forwards to that class's layer procedure.
LRESULT CALLBACK trampoline(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // The lookup goes by class, not by window, so messages sent inside CreateWindowExA reach the
    // procedure before createWindow has a handle to return.
    if (const WindowProcedure procedure = procedureOf(hwnd))
        return procedure(reinterpret_cast<WindowHandle>(hwnd), message, wparam, lparam);
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// The time and pt fields stay zero, because peekMessage does not carry them over.
MSG nativeMessage(const Message& message) {
    MSG msg{};
    msg.hwnd = native(message.window);
    msg.message = message.message;
    msg.wParam = message.wparam;
    msg.lParam = message.lparam;
    return msg;
}

// The frame and caption of the window style at a DPI, around an empty client area.
bool frameAt(UINT dpi, RECT& frame) {
    // The rectangle grows outwards from an empty client area, so left and top come out negative or
    // zero, and right - left is the width that the frame adds.
    frame = {0, 0, 0, 0};
    return AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi) != 0;
}

// A per-monitor aware window is sized in the monitor's pixels: keep the 96-DPI client area, scaled.
void fitToMonitorDpi(HWND hwnd, int width, int height) {
    const UINT dpi = GetDpiForWindow(hwnd);
    // At 96 DPI, or without the metrics, the window keeps the size it was made with.
    RECT base;
    RECT scaled;
    if (dpi == 0 || dpi == USER_DEFAULT_SCREEN_DPI || !frameAt(USER_DEFAULT_SCREEN_DPI, base) ||
        !frameAt(dpi, scaled)) {
        return;
    }
    // MulDiv rounds to the nearest whole number: at 144 DPI a length of 801 gives 1201.5, hence
    // 1202.
    const auto scale = [dpi](LONG length) {
        return MulDiv(length, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    };
    // The requested size includes the frame, which does not scale exactly with DPI, so it is taken
    // off here and the new one added after scaling. If the 96-DPI frame adds 16, a width of 816
    // has a client width of 800, which becomes 1200 at 144 DPI plus the frame of that DPI.
    const LONG clientWidth = width - (base.right - base.left);
    const LONG clientHeight = height - (base.bottom - base.top);
    SetWindowPos(hwnd, nullptr, 0, 0, scale(clientWidth) + (scaled.right - scaled.left),
                 scale(clientHeight) + (scaled.bottom - scaled.top),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

PIXELFORMATDESCRIPTOR descriptor(const PixelFormat& format) {
    PIXELFORMATDESCRIPTOR pfd;
    // Fields not set below must be zero; a zero iLayerType also means the main plane.
    ZeroMemory(&pfd, sizeof pfd);
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = format.flags;
    pfd.iPixelType = format.pixelType;
    pfd.cColorBits = format.colorBits;
    pfd.cAlphaBits = format.alphaBits;
    pfd.cDepthBits = format.depthBits;
    pfd.cStencilBits = format.stencilBits;
    return pfd;
}

}  // namespace

ModuleHandle moduleHandle() { return reinterpret_cast<ModuleHandle>(GetModuleHandleA(nullptr)); }

IconHandle loadApplicationIcon() {
    return reinterpret_cast<IconHandle>(LoadIconA(nullptr, IDI_APPLICATION));
}

IconHandle loadIcon(ModuleHandle module, const char* name) {
    return reinterpret_cast<IconHandle>(LoadIconA(reinterpret_cast<HINSTANCE>(module), name));
}

CursorHandle loadArrowCursor() {
    return reinterpret_cast<CursorHandle>(LoadCursorA(nullptr, IDC_ARROW));
}

BrushHandle whiteBrush() { return reinterpret_cast<BrushHandle>(GetStockObject(WHITE_BRUSH)); }

bool registerClass(const WindowClass& windowClass) {
    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.style = windowClass.style;
    // Win32 sees the same procedure for every class; the caller's own is found again through the
    // atom stored below.
    wc.lpfnWndProc = trampoline;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = reinterpret_cast<HINSTANCE>(windowClass.instance);
    wc.hIcon = reinterpret_cast<HICON>(windowClass.icon);
    wc.hCursor = reinterpret_cast<HCURSOR>(windowClass.cursor);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(windowClass.background);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = windowClass.name;
    wc.hIconSm = reinterpret_cast<HICON>(windowClass.smallIcon);
    const ATOM atom = RegisterClassExA(&wc);
    if (atom == 0) return false;
    // No window of the class can exist before registration succeeds, so no message arrives ahead
    // of this entry.
    classProcedures().push_back({atom, windowClass.procedure});
    return true;
}

WindowHandle createWindow(const char* className, const char* title, int width, int height,
                          ModuleHandle instance) {
    const HWND hwnd = CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                      CW_USEDEFAULT, width, height, nullptr, nullptr,
                                      reinterpret_cast<HINSTANCE>(instance), nullptr);
    // The DPI is known only once the window is on a monitor, so the resize follows creation, and
    // its messages reach the procedure before the handle is returned.
    if (hwnd != nullptr) fitToMonitorDpi(hwnd, width, height);
    return reinterpret_cast<WindowHandle>(hwnd);
}

DeviceContextHandle deviceContext(WindowHandle window) {
    return reinterpret_cast<DeviceContextHandle>(GetDC(native(window)));
}

// The result tells whether the window was visible before, not whether the call succeeded: the
// first show of a hidden window gives false.
bool showWindow(WindowHandle window) { return ShowWindow(native(window), SW_SHOW) != 0; }

bool updateWindow(WindowHandle window) { return UpdateWindow(native(window)) != 0; }

bool clientRect(WindowHandle window, Rect& rect) {
    RECT r;
    if (!GetClientRect(native(window), &r)) return false;
    rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

bool peekMessage(Message& message) {
    MSG msg;
    // The null window filter takes messages for every window of this thread and also those with no
    // window, such as quit.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    message = {reinterpret_cast<WindowHandle>(msg.hwnd), msg.message, msg.wParam, msg.lParam};
    return true;
}

// Messages that a peek has already looked at do not end the wait, so drain the queue with
// peekMessage first.
bool waitMessage() { return WaitMessage() != 0; }

void translateMessage(const Message& message) {
    const MSG msg = nativeMessage(message);
    TranslateMessage(&msg);
}

std::intptr_t dispatchMessage(const Message& message) {
    const MSG msg = nativeMessage(message);
    return DispatchMessageA(&msg);
}

std::intptr_t defaultProcedure(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam) {
    // Windows leaves an aware window its pixel size on a new DPI: it takes the suggested rectangle.
    if (message == WM_DPICHANGED) {
        // For this message lparam points to the rectangle Windows suggests for the new DPI, in
        // screen coordinates.
        const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(native(window), nullptr, suggested.left, suggested.top,
                     suggested.right - suggested.left, suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return DefWindowProcA(native(window), message, wparam, lparam);
}

void postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

// Indices start at 1 and 0 means failure. The match is the nearest one, so it may differ from the
// request.
int choosePixelFormat(DeviceContextHandle dc, const PixelFormat& format) {
    const PIXELFORMATDESCRIPTOR pfd = descriptor(format);
    return ChoosePixelFormat(native(dc), &pfd);
}

// The index decides the format. Win32 lets a window's pixel format be set only once, and
// createContext needs it set before.
bool setPixelFormat(DeviceContextHandle dc, int index, const PixelFormat& format) {
    const PIXELFORMATDESCRIPTOR pfd = descriptor(format);
    return SetPixelFormat(native(dc), index, &pfd) != 0;
}

RenderContextHandle createContext(DeviceContextHandle dc) {
    return reinterpret_cast<RenderContextHandle>(wglCreateContext(native(dc)));
}

// A null context releases the thread's current one.
bool makeCurrent(DeviceContextHandle dc, RenderContextHandle context) {
    return wglMakeCurrent(native(dc), native(context)) != 0;
}

bool deleteContext(RenderContextHandle context) { return wglDeleteContext(native(context)) != 0; }

bool swapBuffers(DeviceContextHandle dc) { return SwapBuffers(native(dc)) != 0; }

}  // namespace platform
