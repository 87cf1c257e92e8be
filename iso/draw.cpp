// The mesh's OpenGL drawing, in a library of its own: a program that only extracts and lights
// links no OpenGL.
#include <cstddef>

#include "iso/surf.h"
#include "iso/surface.h"
#include "platform/gl.h"

int dvSurf::draw() const {
    glBegin(GL_TRIANGLES);
    for (std::size_t o = 0; o < positions.size(); o += 9) {
        const float* color = &colors[o / 3];
        glColor3f(color[0], color[1], color[2]);
        for (std::size_t v = o; v < o + 9; v += 3) {
            glVertex3f(positions[v], positions[v + 1], positions[v + 2]);
        }
    }
    glEnd();
    return 1;
}

int dvSurface::draw() const {
    surf.draw();
    return 1;
}
