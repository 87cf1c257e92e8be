// The viewer: start-up has opened the window (window/main_objects.cpp); the entry adds the
// GL context and the handlers and runs the loop until the window is closed.
#include "app/scene.h"
#include "platform/platform.h"
#include "window/gl_context.h"
#include "window/window.h"

#include <iostream>

int main() {
    // Start-up adds the destroy handler only when it made the window; without a window the
    // error lines are out and no quit message could ever end the loop.
    if (mainWindow.getHandlers().empty()) return 1;
    // Without a context the window would stay white whatever is pressed: say so and end.
    if (mainContext.create(mainWindow.getHdc()) == 0) {
        std::cerr << "Error in initing Drovik :: Pellum OpenGL!" << std::endl;
        return 1;
    }
    addMouseMoveHandler();
    mainWindow.addHandler(dvHandler(platform::message::keyDown, onKey));
    mainWindow.addHandler(dvHandler(platform::message::size, onResize));
    mainWindow.run();
    return 0;
}
