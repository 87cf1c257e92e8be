// The window-system, pixel-format and GL-context services the window shell needs, and nothing
// more, as the Win32 calls it makes. On Windows, win32.cpp makes the real Win32/GDI/WGL calls.
// Elsewhere win32_rules.cpp keeps Win32's rules for them (classes, the queue, what creating,
// showing and closing a window sends, the pixel format) over one of three native backends
// behind native.h: X11 with GLX (x11_*.cpp) or Wayland with EGL (wayland_*.cpp), chosen when the
// program starts, or the browser's page with WebGL (web.cpp). Every rule about handlers and the
// loop lives above all of them.
#pragma once

#include <cstdint>

namespace platform {

// Opaque handles: on Win32 these are the native HWND, HDC, HINSTANCE, HICON, HCURSOR, HBRUSH
// and HGLRC; elsewhere they point at the records of win32_rules.cpp. A null handle means "none".
struct Window;
struct DeviceContext;
struct Module;
struct Icon;
struct Cursor;
struct Brush;
struct RenderContext;

using WindowHandle = Window*;
using DeviceContextHandle = DeviceContext*;
using ModuleHandle = Module*;
using IconHandle = Icon*;
using CursorHandle = Cursor*;
using BrushHandle = Brush*;
using RenderContextHandle = RenderContext*;

using WindowProcedure = std::intptr_t (*)(WindowHandle window, std::uint32_t message,
                                          std::uintptr_t wparam, std::intptr_t lparam);

// Message numbers as the window procedure sees them, on every backend.
namespace message {
constexpr std::uint32_t destroy = 2;
constexpr std::uint32_t size = 5;
constexpr std::uint32_t paint = 15;
constexpr std::uint32_t close = 16;
constexpr std::uint32_t quit = 18;
constexpr std::uint32_t keyDown = 256;
constexpr std::uint32_t keyUp = 257;
constexpr std::uint32_t mouseMove = 512;
}  // namespace message

// Virtual-key codes carried in the wparam of a key-down message.
namespace key {
constexpr std::uint32_t end = 0x23;
constexpr std::uint32_t home = 0x24;
constexpr std::uint32_t left = 0x25;
constexpr std::uint32_t up = 0x26;
constexpr std::uint32_t right = 0x27;
constexpr std::uint32_t down = 0x28;
constexpr std::uint32_t space = 0x20;
}  // namespace key

constexpr std::uint32_t classStyleDoubleClicks = 8;  // CS_DBLCLKS

struct WindowClass {
    std::uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    ModuleHandle instance = nullptr;
    IconHandle icon = nullptr;
    CursorHandle cursor = nullptr;
    BrushHandle background = nullptr;
    const char* name = nullptr;
    IconHandle smallIcon = nullptr;
};

struct Message {
    WindowHandle window = nullptr;
    std::uint32_t message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The fields of a pixel-format request; every field not named here is zero.
namespace pixel {
constexpr std::uint32_t doubleBuffer = 0x01;   // PFD_DOUBLEBUFFER
constexpr std::uint32_t drawToWindow = 0x04;   // PFD_DRAW_TO_WINDOW
constexpr std::uint32_t supportOpenGL = 0x20;  // PFD_SUPPORT_OPENGL
constexpr std::uint8_t typeRGBA = 0;           // PFD_TYPE_RGBA
}  // namespace pixel

struct PixelFormat {
    std::uint32_t flags = 0;
    std::uint8_t pixelType = pixel::typeRGBA;
    std::uint8_t colorBits = 0;
    std::uint8_t alphaBits = 0;
    std::uint8_t depthBits = 0;
    std::uint8_t stencilBits = 0;
};

// What every window asks for: double-buffered RGBA for OpenGL, 32 colour and 32 depth bits. A
// backend that fixes a window's visual when it makes the window makes it for this request.
constexpr PixelFormat windowPixelFormat{
    pixel::supportOpenGL | pixel::doubleBuffer, pixel::typeRGBA, 32, 0, 32, 0};

// Module, icons, cursor, brush.
ModuleHandle moduleHandle();                                 // GetModuleHandleA(NULL)
IconHandle loadApplicationIcon();                            // LoadIconA(NULL, IDI_APPLICATION)
IconHandle loadIcon(ModuleHandle module, const char* name);  // LoadIconA(module, name)
CursorHandle loadArrowCursor();                              // LoadCursorA(NULL, IDC_ARROW)
BrushHandle whiteBrush();                                    // GetStockObject(WHITE_BRUSH)

// Windows. createWindow makes an overlapped window at the default position; messages sent while
// it is created go straight to the class's procedure. The size is the outer size on Win32
// (frame and caption included, so the client area is smaller) and the client area's size on
// X11 and Wayland, whose window manager or compositor adds its frame outside it; the page's
// canvas has the size the page gives it.
bool registerClass(const WindowClass& windowClass);  // RegisterClassExA != 0
WindowHandle createWindow(const char* className, const char* title, int width, int height,
                          ModuleHandle instance);        // CreateWindowExA
DeviceContextHandle deviceContext(WindowHandle window);  // GetDC
bool showWindow(WindowHandle window);                    // ShowWindow(SW_SHOW): was visible
bool updateWindow(WindowHandle window);                  // UpdateWindow
bool clientRect(WindowHandle window, Rect& rect);        // GetClientRect; rect kept on failure

// The message queue of the calling thread, all windows, all message numbers.
bool peekMessage(Message& message);                     // PeekMessageA(PM_REMOVE)
bool waitMessage();                                     // WaitMessage
void translateMessage(const Message& message);          // TranslateMessage
std::intptr_t dispatchMessage(const Message& message);  // DispatchMessageA
std::intptr_t defaultProcedure(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam);  // DefWindowProcA
void postQuitMessage(int exitCode);                    // PostQuitMessage

// Pixel format and rendering context.
int choosePixelFormat(DeviceContextHandle dc, const PixelFormat& format);  // 0: none
bool setPixelFormat(DeviceContextHandle dc, int index, const PixelFormat& format);
RenderContextHandle createContext(DeviceContextHandle dc);              // wglCreateContext
bool makeCurrent(DeviceContextHandle dc, RenderContextHandle context);  // wglMakeCurrent
bool deleteContext(RenderContextHandle context);                        // wglDeleteContext
bool swapBuffers(DeviceContextHandle dc);                               // SwapBuffers

}  // namespace platform
