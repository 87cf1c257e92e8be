// Draws a surface, so it links the drawing library and with it OpenGL. Built, not run: drawing
// needs a current GL context.
#include <isoview/iso/surface.h>

int main() {
    const dvSurface surface;
    return surface.draw() == 1 ? 0 : 1;
}
