// draw of the lit n = 30 scene in a real GL context (Mesa through EGL), beside the same
// triangles sent as one vertex array: what immediate mode costs over GL 1.1's other way.
#include <vector>

#include "bench/scene.h"
#include "bench/table.h"
#include "platform/gl.h"
#include "tests/support/gl/gl_context.h"
#include "tests/support/reference/reference_scene.h"

namespace {

// The viewer's window size; depth test on as the viewer's context has it.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Frames of the lit scene: clear, draw, wait until GL has finished them.
template <typename Prepare, typename Draw>
void drawFrames(benchmark::State& state, Prepare prepare, Draw draw) {
    TestGlContext gl(kWidth, kHeight);
    if (!gl.error().empty()) {
        state.SkipWithError(gl.error().c_str());
        return;
    }
    glEnable(GL_DEPTH_TEST);
    dvSurface& surface = sceneSurfaceOf(scene::gridCells);
    surface.resetColors();
    lightScene(surface);
    prepare(surface.getSurf());
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw(surface);
        glFinish();
    }
    state.counters["units"] = static_cast<double>(surface.getSurf().getNormals().size() / 3);
}

void drawImmediate(benchmark::State& state) {
    const auto prepare = [](const dvSurf&) {};
    const auto draw = [](const dvSurface& surface) { surface.draw(); };
    drawFrames(state, prepare, draw);
}

// GL 1.1 client arrays: the positions as they are and one colour per vertex.
void drawArrays(benchmark::State& state) {
    std::vector<float> vertexColors;
    GLsizei vertices = 0;
    const auto prepare = [&](const dvSurf& surf) {
        const std::vector<float>& colors = surf.getColors();
        for (std::size_t o = 0; o < colors.size(); o += 3) {
            for (int v = 0; v < 3; ++v) {
                vertexColors.insert(vertexColors.end(), colors.begin() + o, colors.begin() + o + 3);
            }
        }
        vertices = static_cast<GLsizei>(surf.getPositions().size() / 3);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, surf.getPositions().data());
        glColorPointer(3, GL_FLOAT, 0, vertexColors.data());
    };
    drawFrames(state, prepare, [&](const dvSurface&) { glDrawArrays(GL_TRIANGLES, 0, vertices); });
}

const bool registered = [] {
    addFigure({"drawArrays/30", "triangle"}, drawArrays);
    addFigure({"draw/30", "triangle", "drawArrays/30"}, drawImmediate);
    return true;
}();

}  // namespace
