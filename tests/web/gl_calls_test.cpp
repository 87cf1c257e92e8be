// Every GL and GLU call the viewer makes, made in the page's WebGL through platform/gl.h and
// checked for its effect: what it draws, read back, or the matrix it leaves. One line a row,
// "ok CALL" or "FAIL CALL: what differs"; the exit status is the number of failed rows.
#include "platform/gl.h"
#include "platform/platform.h"

#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The window exists only to carry the context, so every message gets the default handling.
std::intptr_t procedure(platform::WindowHandle window, std::uint32_t message, std::uintptr_t w,
                        std::intptr_t l) {
    return platform::defaultProcedure(window, message, w, l);
}

// The canvas's context, made as the viewer makes it.
bool makeContext() {
    // The steps depend on each other: the class is registered before a window names it, and the
    // pixel format is set on the device context before a context is created from it. An index of 0
    // means that no format was found.
    platform::WindowClass windowClass;
    windowClass.procedure = procedure;
    windowClass.name = "gl";
    if (!platform::registerClass(windowClass)) return false;
    platform::WindowHandle window = platform::createWindow("gl", "gl", 800, 600, nullptr);
    platform::DeviceContextHandle dc = platform::deviceContext(window);
    platform::PixelFormat format;
    format.flags = platform::pixel::supportOpenGL | platform::pixel::doubleBuffer;
    format.colorBits = 32;
    format.depthBits = 32;
    const int index = platform::choosePixelFormat(dc, format);
    if (index == 0 || !platform::setPixelFormat(dc, index, format)) return false;
    platform::RenderContextHandle context = platform::createContext(dc);
    return context != nullptr && platform::makeCurrent(dc, context);
}

// What a lost context has once the browser restores it: WebGL's defaults, the whole canvas.
// clang-format off
EM_JS(void, webDefaults, (), {
    const gl = Module.ctx;
    gl.disable(gl.DEPTH_TEST);
    gl.depthFunc(gl.LESS);
    gl.clearDepth(1);
    gl.clearColor(0, 0, 0, 0);
    gl.viewport(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight);
});
// clang-format on

using Rgb = std::array<int, 3>;
using Matrix = std::array<double, 16>;

// Coordinates count from the bottom left corner, as GL has them, so (0, 0) is the lowest left
// pixel. Alpha is read but dropped: the rows compare colour alone.
Rgb pixel(int x, int y) {
    unsigned char rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

std::string show(const Rgb& c) {
    std::ostringstream out;
    out << c[0] << "," << c[1] << "," << c[2];
    return out.str();
}

// Back to the state a row starts from: the viewer's depth set-up, identity matrices, the whole
// canvas, cleared to black at depth 1.
void reset() {
    // All rows share one context, so whatever a row changes has to be put back here. No row
    // switches the matrix mode, so glLoadIdentity clears the model-view matrix, the one that
    // glOrtho and glRotatef then multiply.
    glViewport(0, 0, 800, 600);
    glLoadIdentity();
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A triangle over the canvas's centre at depth Z, in one colour.
void triangle(float r, float g, float b, float z) {
    // Under identity matrices the corners fall at (200, 150), (600, 150) and (400, 450) on the 800
    // x 600 canvas, so pixel (400, 300) is well inside and (10, 10) outside. A depth z becomes the
    // window depth (z + 1) / 2, so a larger z is farther away.
    glBegin(GL_TRIANGLES);
    glColor3f(r, g, b);
    glVertex3f(-0.5f, -0.5f, z);
    glVertex3f(0.5f, -0.5f, z);
    glVertex3f(0.0f, 0.5f, z);
    glEnd();
}

// Returns an empty string on a match, so a row can join several checks with + and still be empty
// only when all of them hold.
std::string expectPixel(int x, int y, const Rgb& expected) {
    const Rgb got = pixel(x, y);
    if (got == expected) return "";
    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + show(got) + ", not " +
           show(expected);
}

Matrix modelview() {
    Matrix m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// Reports the first element that is off by more than the tolerance. Element i sits in column i / 4
// and row i % 4.
std::string expectMatrix(const Matrix& got, const Matrix& expected, double tolerance) {
    for (std::size_t i = 0; i < 16; ++i) {
        if (std::fabs(got[i] - expected[i]) > tolerance) {
            std::ostringstream out;
            out << "element " << i << " is " << got[i] << ", not " << expected[i];
            return out.str();
        }
    }
    return "";
}

// glOrtho's matrix, column-major as GL keeps it.
Matrix ortho(double l, double r, double b, double t, double n, double f) {
    // clang-format off
    return {2 / (r - l),        0,                  0,                  0,
            0,                  2 / (t - b),        0,                  0,
            0,                  0,                  -2 / (f - n),       0,
            -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
    // clang-format on
}

// The product a * b, in which b acts on a vertex first. This is the order in which GL multiplies a
// new matrix onto the current one: current * new.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return m;
}

// A rotation of DEGREES about the unit axis (x, y, z), column-major.
Matrix rotation(double degrees, double x, double y, double z) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a), t = 1 - c;
    // clang-format off
    return {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0,
            t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0,
            t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0,
            0,                 0,                 0,                 1};
    // clang-format on
}

// One line of the output: call is the label printed, and check runs the calls and returns what
// differs, or an empty string when the row passes.
struct Row {
    const char* call;
    std::function<std::string()> check;
};

// The table is built on the first call and kept. Each check starts with reset(), so rows can be
// added or reordered without one seeing another's state.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        // WebGL rounds the clear colour half up (0.3 gives 77); Mesa gives 76.
        {"glClearColor, glClear(GL_COLOR_BUFFER_BIT): the clear colour at Mesa's levels",
         [] {
             reset();
             glClearColor(0.3f, 0.4f, 0.9f, 1.0f);
             glClear(GL_COLOR_BUFFER_BIT);
             // The values are picked for their rounding: 0.3 and 0.9 of 255 lie at about 76.5 and
             // 229.5, where implementations part, while 0.4 gives a plain 102.
             return expectPixel(0, 0, {76, 102, 230});
         }},
        // The emulation truncates 0.9 to 229; Mesa rounds it to 230.
        {"glBegin, glColor3f, glVertex3f, glEnd: a triangle at Mesa's levels",
         [] {
             reset();
             triangle(0.3f, 0.4f, 0.9f, 0.0f);
             // The second pixel lies outside the triangle and must still be the black of reset().
             return expectPixel(400, 300, {76, 102, 230}) + expectPixel(10, 10, {0, 0, 0});
         }},
        // One colour a triangle, as the surface sets it: each triangle its own in one batch.
        {"glColor3f once a triangle: every triangle of a batch in its colour",
         [] {
             reset();
             glBegin(GL_TRIANGLES);
             glColor3f(1.0f, 0.0f, 0.0f);
             glVertex3f(-1.0f, -1.0f, 0.0f);
             glVertex3f(0.0f, -1.0f, 0.0f);
             glVertex3f(-1.0f, 0.0f, 0.0f);
             glColor3f(0.0f, 1.0f, 0.0f);
             glVertex3f(1.0f, 1.0f, 0.0f);
             glVertex3f(0.0f, 1.0f, 0.0f);
             glVertex3f(1.0f, 0.0f, 0.0f);
             glEnd();
             // One pixel from each triangle, in opposite corners of the canvas. Were one colour
             // used for the whole batch, one of the two would fail.
             return expectPixel(20, 20, {255, 0, 0}) + expectPixel(780, 580, {0, 255, 0});
         }},
        // More triangles than the surface has, in one batch: the last is drawn too.
        {"glBegin(GL_TRIANGLES) with 40,000 triangles: the whole batch drawn",
         [] {
             reset();
             glBegin(GL_TRIANGLES);
             // These all lie on the same spot, about 4 pixels wide and 3 high in the bottom left
             // corner, which is enough to cover pixel (1, 1). With the green one they make 120,000
             // vertices, more than a 16-bit index can tell apart.
             for (int i = 0; i < 39999; ++i) {
                 glColor3f(0.0f, 0.0f, 1.0f);
                 glVertex3f(-1.0f, -1.0f, 0.0f);
                 glVertex3f(-0.99f, -1.0f, 0.0f);
                 glVertex3f(-1.0f, -0.99f, 0.0f);
             }
             glColor3f(0.0f, 1.0f, 0.0f);
             glVertex3f(-0.5f, -0.5f, 0.0f);
             glVertex3f(0.5f, -0.5f, 0.0f);
             glVertex3f(0.0f, 0.5f, 0.0f);
             glEnd();
             return expectPixel(1, 1, {0, 0, 255}) + expectPixel(400, 300, {0, 255, 0});
         }},
        {"glClearDepth(1.0), glClear(GL_DEPTH_BUFFER_BIT): the farthest depth passes",
         [] {
             reset();
             // With the buffer at 0, the triangle's window depth of 0.5 fails the test and the
             // pixel stays black. This shows that the clear depth takes effect, so the white after
             // the clear to 1.0 means something.
             glClearDepth(0.0);
             glClear(GL_DEPTH_BUFFER_BIT);
             triangle(1.0f, 1.0f, 1.0f, 0.0f);
             const std::string cleared0 = expectPixel(400, 300, {0, 0, 0});
             glClearDepth(1.0);
             glClear(GL_DEPTH_BUFFER_BIT);
             triangle(1.0f, 1.0f, 1.0f, 0.0f);
             return cleared0 + expectPixel(400, 300, {255, 255, 255});
         }},
        {"glEnable(GL_DEPTH_TEST): a farther triangle drawn later stays hidden",
         [] {
             reset();
             // Window depths 0.25 and then 0.75: the second fails the test against the first.
             // Without the depth test the green one, drawn last, would show.
             triangle(1.0f, 0.0f, 0.0f, -0.5f);
             triangle(0.0f, 1.0f, 0.0f, 0.5f);
             return expectPixel(400, 300, {255, 0, 0});
         }},
        {"glDepthFunc(GL_LEQUAL): a triangle at the same depth drawn later shows",
         [] {
             reset();
             // Both have the window depth 0.625. Under GL_LESS the second would be rejected and
             // the pixel stay red.
             triangle(1.0f, 0.0f, 0.0f, 0.25f);
             triangle(0.0f, 1.0f, 0.0f, 0.25f);
             return expectPixel(400, 300, {0, 255, 0});
         }},
        // WebGL has no such hint: passed on, it raises INVALID_ENUM and a console warning.
        {"glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST): no GL error, drawing unchanged",
         [] {
             reset();
             // Errors left over from earlier calls are drained first, so that the one read after
             // glHint can only be its own.
             while (glGetError() != GL_NO_ERROR) {
             }
             glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
             const GLenum error = glGetError();
             triangle(0.0f, 0.0f, 1.0f, 0.0f);
             return (error == GL_NO_ERROR ? "" : "GL error " + std::to_string(error) + " ") +
                    expectPixel(400, 300, {0, 0, 255});
         }},
        {"glViewport, glGetIntegerv(GL_VIEWPORT): drawing fills the viewport alone",
         [] {
             reset();
             glViewport(0, 0, 400, 300);
             GLint viewport[4] = {};
             glGetIntegerv(GL_VIEWPORT, viewport);
             std::string failure;
             if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != 400 || viewport[3] != 300)
                 failure = "the viewport reads back as " + std::to_string(viewport[2]) + "x" +
                           std::to_string(viewport[3]) + " ";
             glBegin(GL_TRIANGLES);
             glColor3f(1.0f, 1.0f, 0.0f);
             // A triangle larger than clip space: its long edge passes through (1, 1), so it
             // covers the whole viewport once clipped. Pixel (399, 299) is the last inside the 400
             // x 300 area, and (401, 301) lies just beyond it.
             glVertex3f(-1.0f, -1.0f, 0.0f);
             glVertex3f(3.0f, -1.0f, 0.0f);
             glVertex3f(-1.0f, 3.0f, 0.0f);
             glEnd();
             return failure + expectPixel(399, 299, {255, 255, 0}) +
                    expectPixel(401, 301, {0, 0, 0});
         }},
        // The state of the context's set-up and the first key's, over a context that lost it.
        {"webgl::remake: the state the program set, made again over WebGL's defaults",
         [] {
             reset();
             // Each value differs from what webDefaults() sets, so a piece of state that remake()
             // left out would show up below.
             glClearDepth(0.5);
             glClearColor(0.3f, 0.4f, 0.9f, 1.0f);
             glViewport(0, 0, 784, 562);
             // Works on the WebGL context directly, not through the GL functions the program
             // calls, so the program's side does not learn of the change.
             webDefaults();
             webgl::remake();
             GLint func = 0;
             GLint viewport[4] = {};
             GLfloat depth = 0;
             GLfloat colour[4] = {};
             glGetIntegerv(GL_DEPTH_FUNC, &func);
             glGetIntegerv(GL_VIEWPORT, viewport);
             glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
             glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
             std::ostringstream out;
             if (glIsEnabled(GL_DEPTH_TEST) != GL_TRUE) out << "no depth test ";
             if (func != GL_LEQUAL) out << "depth function " << func << " ";
             // Exact comparison is fine here, as 0.5 has an exact float representation.
             if (depth != 0.5f) out << "clear depth " << depth << " ";
             // Compared as 8-bit levels. A plain 0.3 would round up to 77 here, so the expected 76
             // also demands that the colour made again is the one adjusted to Mesa's levels.
             const Rgb levels{static_cast<int>(std::lround(colour[0] * 255)),
                              static_cast<int>(std::lround(colour[1] * 255)),
                              static_cast<int>(std::lround(colour[2] * 255))};
             if (levels != Rgb{76, 102, 230}) out << "clear colour " << show(levels) << " ";
             if (viewport[2] != 784 || viewport[3] != 562)
                 out << "viewport " << viewport[2] << "x" << viewport[3];
             return out.str();
         }},
        // The viewer's two: the first view's, then the scene's, multiplied onto it.
        {"glOrtho: the first view's and the scene's matrices, multiplied",
         [] {
             reset();
             const double a = 800.0 / 600.0;
             // With near 1 and far -1 the z scale is -2 / (-1 - 1) = 1, so z keeps its sign. The x
             // scale is 1 / a = 0.75, which makes up for the canvas being wider than high.
             glOrtho(-a, a, -1, 1, 1, -1);
             const std::string first = expectMatrix(modelview(), ortho(-a, a, -1, 1, 1, -1), 1e-6);
             glOrtho(-1.2, 1.2, -1.2, 1.2, -5.0, 5.0);
             // The scene's matrix goes on the right. In x the scales multiply to 0.75 * 2 / 2.4 =
             // 0.625, in z to 1 * -0.2.
             const Matrix both =
                 multiply(ortho(-a, a, -1, 1, 1, -1), ortho(-1.2, 1.2, -1.2, 1.2, -5.0, 5.0));
             return first + expectMatrix(modelview(), both, 1e-6);
         }},
        {"glRotatef(1, axis): one degree about each of the six keys' axes",
         [] {
             const float axes[6][3] = {{0, -1, 0}, {0, 1, 0},  {0, 0, 1},
                                       {1, 0, 0},  {0, 0, -1}, {-1, 0, 0}};
             std::string failure;
             for (const auto& axis : axes) {
                 // Needed for every axis, since glRotatef multiplies onto the matrix already there
                 // and the turns would add up.
                 reset();
                 glRotatef(1.0f, axis[0], axis[1], axis[2]);
                 failure +=
                     expectMatrix(modelview(), rotation(1.0, axis[0], axis[1], axis[2]), 1e-7);
             }
             return failure;
         }},
        {"glGetDoublev(GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX): the matrices GL keeps",
         [] {
             reset();
             // Uneven bounds and a slanted axis fill the matrix with differing values, so that
             // swapped or transposed elements are noticed.
             glOrtho(-2, 3, -4, 5, 6, -7);
             glRotatef(30.0f, 1.0f, 2.0f, 3.0f);
             GLfloat floats[16];
             glGetFloatv(GL_MODELVIEW_MATRIX, floats);
             const Matrix m = modelview();
             std::string failure;
             // No tolerance: the doubles must be the very floats GL returns, merely widened. If
             // several differ, the last index is the one reported.
             for (int i = 0; i < 16; ++i)
                 if (m[i] != floats[i])
                     failure = "the model-view matrix differs at " + std::to_string(i);
             Matrix projection{};
             glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
             // The projection matrix is never changed by a row, and these bounds give the
             // identity, so it must match exactly.
             return failure + expectMatrix(projection, ortho(-1, 1, -1, 1, 1, -1), 0);
         }},
        // The first view's corner at window depth 0 is the box's corner at z -1.
        {"gluUnProject: the window's corner into the first view's world",
         [] {
             reset();
             const double a = 800.0 / 600.0;
             glOrtho(-a, a, -1, 1, 1, -1);
             GLint viewport[4];
             glGetIntegerv(GL_VIEWPORT, viewport);
             Matrix projection{};
             glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
             const Matrix model = modelview();
             double x = 0, y = 0, z = 0;
             // The window point (800, 600, 0) is (1, 1, -1) in normalised coordinates. Undoing the
             // first view stretches x by a = 4/3 and leaves y and z alone, hence (a, 1, -1).
             if (gluUnProject(800, 600, 0, model.data(), projection.data(), viewport, &x, &y, &z) !=
                 GL_TRUE)
                 return std::string("gluUnProject failed");
             std::ostringstream out;
             if (std::fabs(x - a) > 1e-6 || std::fabs(y - 1) > 1e-6 || std::fabs(z + 1) > 1e-6)
                 out << "(" << x << ", " << y << ", " << z << "), not (" << a << ", 1, -1)";
             return out.str();
         }},
    };
    return table;
}

}  // namespace

int main() {
    // Without a context no row can run, so this one line and a status of 1 stand for the whole
    // table.
    if (!makeContext()) {
        std::puts("FAIL no context on the canvas");
        return 1;
    }
    int failed = 0;
    for (const Row& row : rows()) {
        // A failed row does not stop the run; the remaining rows are still checked and printed.
        const std::string failure = row.check();
        if (failure.empty()) {
            std::printf("ok %s\n", row.call);
        } else {
            std::printf("FAIL %s: %s\n", row.call, failure.c_str());
            ++failed;
        }
    }
    return failed;
}
