#include "app/scene.h"

#include "app/field.h"
#include "app/lights.h"
#include "geometry/sun.h"
#include "iso/grid.h"
#include "platform/gl.h"
#include "window/gl_context.h"
#include "window/window.h"

bool firstKey = true;

namespace {

// The result points into the static keyTable; null means the key turns nothing.
const dvKeyTurn* turnOf(std::uint32_t code) {
    for (const dvKeyTurn& turn : keyTable) {
        if (turn.code == code) return &turn;
    }
    return nullptr;
}

}  // namespace

int onKey(std::uint32_t wparam, std::int32_t) {
    // Built on the first call in this order; exit destroys them in reverse, before mainWindow.
    static dvSurface sceneSurface;
    static dvGrid sceneGrid(scene::gridCells);
    static dvPosSun scenePosSun;
    static dvDirSun sceneDirSun;
    static dvGoodSun sceneGoodSun;

    if (firstKey) {
        // The view is set up only here, and an empty client area (a minimised window that still
        // takes keys) sets none: the scene waits for a key press that can show it.
        if (mainWindow.clientWidth() == 0 || mainWindow.clientHeight() == 0) return 1;
        setupView();
        glClearColor(scene::clearColor[0], scene::clearColor[1], scene::clearColor[2],
                     scene::clearColor[3]);
        glOrtho(scene::ortho[0], scene::ortho[1], scene::ortho[2], scene::ortho[3], scene::ortho[4],
                scene::ortho[5]);
        fillField(sceneGrid);
        sceneSurface.setGrid(sceneGrid);
        sceneSurface.build(scene::level);
        setSceneLights(scenePosSun, sceneDirSun, sceneGoodSun);
        lightScene(sceneSurface, scenePosSun, sceneDirSun, sceneGoodSun);
        firstKey = false;
    }

    if (const dvKeyTurn* turn = turnOf(wparam)) {
        glRotatef(1.0f, turn->x, turn->y, turn->z);
        const float angle = turn->sign * scene::step;
        turn->rotate(scenePosSun.position(), angle);
        turn->rotate(sceneDirSun.direction(), angle);
        turn->rotate(sceneGoodSun.position(), angle);
        turn->rotate(sceneGoodSun.direction(), angle);
        sceneSurface.resetColors();
        lightScene(sceneSurface, scenePosSun, sceneDirSun, sceneGoodSun);
    }

    render(sceneSurface);
    return 1;
}

int render(const dvSurface& surface) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    surface.draw();
    platform::swapBuffers(mainWindow.getHdc());
    return 1;
}
