// The program's one window: its handler registry, the window procedure and the message loop.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <list>
#include <string>

// The default window's size, which the view also starts from before it reads the client area.
constexpr int defaultWindowWidth = 800;
constexpr int defaultWindowHeight = 600;

// Called with a message's two parameters; the result is ignored.
using dvHandlerCallback = int (*)(std::uint32_t wparam, std::int32_t lparam);

// A message number and the callback that observes it; a plain value copied into the registry.
struct dvHandler {
    std::uint32_t message = 0;
    dvHandlerCallback callback = nullptr;

    dvHandler() = default;
    dvHandler(std::uint32_t message, dvHandlerCallback callback);
    void clear();
};

class dvWindow {
public:
    using Position = std::list<dvHandler>::const_iterator;

    // 800 x 600, title "Drovik!", double-click class style, the stock application icon.
    dvWindow();
    // The icons are resources of this program's module.
    dvWindow(int width, int height, const char* title, std::uint32_t classStyle,
             const char* iconName, const char* smallIconName);
    // Leaves the window, its device context and its class to the end of the process.
    ~dvWindow() = default;
    dvWindow(const dvWindow&) = delete;
    dvWindow& operator=(const dvWindow&) = delete;

    int create(int width, int height, std::uint32_t classStyle, platform::IconHandle icon,
               platform::IconHandle smallIcon);
    int show();
    // Runs the message loop until the quit message; idle, when given, runs once per pass.
    int run(void (*idle)() = nullptr);
    int clientWidth() const;
    int clientHeight() const;

    // New records go to the front; a position stays valid until its record is removed.
    Position addHandler(dvHandler handler);
    int removeHandler(Position position);
    int addDestroyHandler();
    // Records the mouse position packed in a mouse-move lparam: x from the low 16 bits unsigned
    // (0 to 65535), y from the high 16 bits signed (-32768 to 32767).
    int setCursor(std::int32_t lparam);

    const std::string& getClassName() const { return className; }
    const std::string& getTitle() const { return title; }
    const std::list<dvHandler>& getHandlers() const { return handlers; }
    platform::WindowHandle getHwnd() const { return hwnd; }
    platform::DeviceContextHandle getHdc() const { return hdc; }
    platform::ModuleHandle getHinstance() const { return hinstance; }
    const std::array<std::int32_t, 3>& getCursor() const { return cursor; }

private:
    std::string className;
    std::string title;
    std::list<dvHandler> handlers;
    platform::WindowHandle hwnd = nullptr;
    platform::DeviceContextHandle hdc = nullptr;
    platform::ModuleHandle hinstance = nullptr;
    std::array<std::int32_t, 3> cursor{};

    void initialise(int width, int height, std::uint32_t classStyle, platform::IconHandle icon,
                    platform::IconHandle smallIcon);
};

// The one window, constructed at start-up (in window/main_objects.cpp, after mainContext).
extern dvWindow mainWindow;

// The class's window procedure: every matching handler of mainWindow, newest first, then the
// default processing, whose result it returns.
std::intptr_t windowProc(platform::WindowHandle hwnd, std::uint32_t message, std::uintptr_t wparam,
                         std::intptr_t lparam);
// Handler for the destroy message: posts the quit message.
int onDestroy(std::uint32_t wparam, std::int32_t lparam);
// Handler for the mouse-move message: records the cursor in mainWindow.
int onMouseMove(std::uint32_t wparam, std::int32_t lparam);
int addMouseMoveHandler();
