/*
 * Creates windows, each with a window class of its own, and moves their messages from the queue to
 * the handlers. run dispatches a message, the platform calls windowProc, and that walks
 * mainWindow's list before the default processing. Construction does all the creating and, on
 * success, adds the destroy handler, whose quit message ends run. Handlers added to another
 * dvWindow's list are not consulted.
 */
#include "window/window.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

namespace {

constexpr char defaultTitle[] = "Drovik!";
// Its content never shows: creation overwrites all 42 characters.
constexpr char classNameTemplate[] = "DrovikPellumWindowClassNameTemplateText42!";
// sizeof counts the terminating zero, hence 43. create writes indices 0 to 41 unchecked, so a
// shorter template would send it past the string's end.
static_assert(sizeof(classNameTemplate) == 43, "the class name has 42 characters");

}  // namespace

dvHandler::dvHandler(std::uint32_t message, dvHandlerCallback callback)
    : message(message), callback(callback) {}

void dvHandler::clear() {
    message = 0;
    callback = nullptr;
}

dvWindow::dvWindow()
    : className(classNameTemplate), title(defaultTitle), hinstance(platform::moduleHandle()) {
    platform::IconHandle icon = platform::loadApplicationIcon();
    platform::IconHandle smallIcon = platform::loadApplicationIcon();
    initialise(defaultWindowWidth, defaultWindowHeight, platform::classStyleDoubleClicks, icon,
               smallIcon);
}

dvWindow::dvWindow(int width, int height, const char* title, std::uint32_t classStyle,
                   const char* iconName, const char* smallIconName)
    : className(classNameTemplate), title(title), hinstance(platform::moduleHandle()) {
    platform::IconHandle icon = platform::loadIcon(hinstance, iconName);
    platform::IconHandle smallIcon = platform::loadIcon(hinstance, smallIconName);
    initialise(width, height, classStyle, icon, smallIcon);
}

// Failure does not throw: the object still exists, without a destroy handler, and the error line
// is the only report.
void dvWindow::initialise(int width, int height, std::uint32_t classStyle,
                          platform::IconHandle icon, platform::IconHandle smallIcon) {
    if (create(width, height, classStyle, icon, smallIcon) != 0) {
        addDestroyHandler();
    } else {
        std::cerr << "Error in initing Drovik :: Pellum window!" << std::endl;
    }
}

int dvWindow::create(int width, int height, std::uint32_t classStyle, platform::IconHandle icon,
                     platform::IconHandle smallIcon) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Each character falls between 'a' and 'g': a rand() of 9 gives 9 % 7 = 2, so 'c'. The name
    // has to be complete before registration, as createWindow looks the class up by the same
    // string.
    for (std::size_t i = 0; i < 42; ++i) className[i] = static_cast<char>('a' + std::rand() % 7);

    platform::WindowClass windowClass;
    windowClass.style = classStyle;
    windowClass.procedure = windowProc;
    windowClass.instance = hinstance;
    windowClass.icon = icon;
    windowClass.cursor = platform::loadArrowCursor();
    windowClass.background = platform::whiteBrush();
    windowClass.name = className.c_str();
    windowClass.smallIcon = smallIcon;
    if (!platform::registerClass(windowClass)) {
        std::cerr << "Can't register so noob class! :(" << std::endl;
        return 0;
    }

    // On Win32 windowProc already runs during this call, for mainWindow while its constructor is
    // still at work. The handler list is built by then, and empty.
    hwnd = platform::createWindow(className.c_str(), title.c_str(), width, height, hinstance);
    if (hwnd == nullptr) return 0;
    hdc = platform::deviceContext(hwnd);
    return show();
}

// A window that was already visible gives 0, just as a failed update does, and create passes that
// on as its own result.
int dvWindow::show() {
    // Only a window that was hidden before gets its first paint here.
    if (platform::showWindow(hwnd)) return 0;
    return platform::updateWindow(hwnd) ? 1 : 0;
}

// Without idle the loop blocks only once the queue is empty; with idle it never blocks. The quit
// message is itself dispatched before the loop condition sees it.
int dvWindow::run(void (*idle)()) {
    platform::Message message;
    while (message.message != platform::message::quit) {
        if (idle != nullptr) idle();
        if (platform::peekMessage(message)) {
            platform::translateMessage(message);
            platform::dispatchMessage(message);
        } else if (idle == nullptr && !platform::waitMessage()) {
            // Nothing can ever arrive (no window-system connection): end instead of spinning.
            return 0;
        }
    }
    return 1;
}

int dvWindow::clientWidth() const {
    platform::Rect rect;
    platform::clientRect(hwnd, rect);
    return rect.right - rect.left;
}

int dvWindow::clientHeight() const {
    platform::Rect rect;
    platform::clientRect(hwnd, rect);
    return rect.bottom - rect.top;
}

dvWindow::Position dvWindow::addHandler(dvHandler handler) {
    return handlers.insert(handlers.begin(), handler);
}

// The position must come from this window's list and still be in it; erasing the end position or a
// removed one is undefined.
int dvWindow::removeHandler(Position position) {
    handlers.erase(position);
    return 1;
}

int dvWindow::addDestroyHandler() {
    addHandler(dvHandler(platform::message::destroy, onDestroy));
    return 1;
}

int dvWindow::setCursor(std::int32_t lparam) {
    // Going through unsigned keeps the shift free of sign bits. For 0xFFF60064 the low half gives
    // x = 100 and the high half 0xFFF6 gives y = -10.
    const auto bits = static_cast<std::uint32_t>(lparam);
    cursor[0] = static_cast<std::uint16_t>(bits & 0xFFFFu);
    cursor[1] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits >> 16));
    // This is the window depth that unprojectCursor reads.
    cursor[2] = 0;
    return 1;
}

std::intptr_t windowProc(platform::WindowHandle hwnd, std::uint32_t message, std::uintptr_t wparam,
                         std::intptr_t lparam) {
    // Whatever window the message is for, mainWindow's registry observes it.
    const std::list<dvHandler>& handlers = mainWindow.getHandlers();
    // A handler added by a callback lands at the front, behind the walk, and is not called for
    // this message. A callback must not remove its own record, because the loop still has to step
    // on from it.
    for (auto position = handlers.begin(); position != handlers.end(); ++position) {
        if (position->message == message) {
            // Handlers get only the low 32 bits of each parameter, while the default processing
            // below gets them whole.
            position->callback(static_cast<std::uint32_t>(wparam),
                               static_cast<std::int32_t>(lparam));
        }
    }
    return platform::defaultProcedure(hwnd, message, wparam, lparam);
}

int onDestroy(std::uint32_t, std::int32_t) {
    platform::postQuitMessage(0);
    return 1;
}

int onMouseMove(std::uint32_t, std::int32_t lparam) {
    mainWindow.setCursor(lparam);
    return 1;
}

// Each call adds another record, so calling it twice makes onMouseMove run twice per message.
int addMouseMoveHandler() {
    mainWindow.addHandler(dvHandler(platform::message::mouseMove, onMouseMove));
    return 1;
}
