// The viewer: start-up has opened the window (window/main_objects.cpp); the entry adds the
// GL context and the handlers and runs the loop until the window is closed.
#include "app/scene.h"
#include "platform/platform.h"
#include "window/gl_context.h"
#include "window/window.h"

int main() {
    // Start-up adds the destroy handler only when it made the window; without a window the
    // error lines are out and no quit message could ever end the loop.
    if (mainWindow.getHandlers().empty()) return 1;
    mainContext.create(mainWindow.getHdc());
    addMouseMoveHandler();
    mainWindow.addHandler(dvHandler(platform::message::keyDown, onKey));
    mainWindow.addHandler(dvHandler(platform::message::size, onResize));
    mainWindow.run();
    return 0;
}
