/*
 * Captures what a draw emits in two ways at once. The wrapped GL entry points append to the log
 * that callLog points at, while feedback mode makes GL write its primitives into a float buffer.
 * captureFeedback sets up both, runs the draw, and hands the buffer to Parser, which walks it
 * token by token and fills the same FeedbackCapture.
 */
#include "tests/support/gl/gl_feedback.h"

namespace {

// Null except while captureFeedback runs its draw, so wrapped calls made at other times go through
// unlogged.
std::vector<GlCall>* callLog = nullptr;
GLenum lastBeginMode = 0;

void record(GlCall call) {
    if (callLog != nullptr) callLog->push_back(call);
}

// GL_3D_COLOR in RGBA mode: x, y, z, then r, g, b, a.
constexpr std::size_t kVertexFloats = 7;

class Parser {
public:
    Parser(const std::vector<GLfloat>& values, std::size_t size, FeedbackCapture& out)
        : values(values), size(size), out(out) {}

    void run() {
        while (next < size && !out.malformed) record(static_cast<GLenum>(values[next++]));
    }

private:
    void record(GLenum token) {
        switch (token) {
        case GL_POLYGON_TOKEN: {
            if (!has(1)) return;
            const std::size_t count = static_cast<std::size_t>(values[next++]);
            // Three vertices need 21 floats. If fewer remain, has() marks the capture malformed
            // and the skip below does nothing; a whole quad skips 4 x 7 = 28 floats and counts as
            // another record.
            if (count == 3 && has(3 * kVertexFloats)) {
                FeedbackTriangle t;
                for (FeedbackVertex& v : t.v) v = vertex();
                out.triangles.push_back(t);
                return;
            }
            return skip(count * kVertexFloats);
        }
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            return skip(kVertexFloats);
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            return skip(2 * kVertexFloats);
        case GL_PASS_THROUGH_TOKEN:
            return skip(1);
        default:
            out.malformed = true;
        }
    }

    // next never passes size, so the unsigned subtraction cannot wrap.
    bool has(std::size_t count) {
        if (size - next < count) out.malformed = true;
        return !out.malformed;
    }

    void skip(std::size_t count) {
        if (!has(count)) return;
        next += count;
        ++out.otherRecords;
    }

    FeedbackVertex vertex() {
        const GLfloat* p = &values[next];
        next += kVertexFloats;
        return FeedbackVertex{p[0], p[1], p[2], p[3], p[4], p[5], p[6]};
    }

    const std::vector<GLfloat>& values;
    const std::size_t size;
    FeedbackCapture& out;
    std::size_t next = 0;
};

}  // namespace

// The linker sends the calls of the code under test here (-Wl,--wrap=...); each one is logged
// and then made for real.
extern "C" {
void __real_glBegin(GLenum mode);
void __real_glEnd();
void __real_glColor3f(GLfloat r, GLfloat g, GLfloat b);
void __real_glVertex3f(GLfloat x, GLfloat y, GLfloat z);

void __wrap_glBegin(GLenum mode) {
    record(GlCall::Begin);
    lastBeginMode = mode;
    __real_glBegin(mode);
}
void __wrap_glEnd() {
    record(GlCall::End);
    __real_glEnd();
}
void __wrap_glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    record(GlCall::Color3f);
    __real_glColor3f(r, g, b);
}
void __wrap_glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    record(GlCall::Vertex3f);
    __real_glVertex3f(x, y, z);
}
}

FeedbackCapture captureFeedback(const std::function<void()>& draw, std::size_t bufferFloats) {
    FeedbackCapture capture;
    std::vector<GLfloat> buffer(bufferFloats);
    // GL rejects a new feedback buffer while in feedback mode, so this comes before the switch.
    glFeedbackBuffer(static_cast<GLsizei>(bufferFloats), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    lastBeginMode = 0;
    callLog = &capture.calls;
    draw();
    callLog = nullptr;
    // Leaving feedback mode returns the number of floats written, or a negative value on overflow,
    // which must not reach the cast to size_t below.
    const GLint written = glRenderMode(GL_RENDER);
    capture.beginMode = lastBeginMode;
    capture.error = glGetError();
    if (written < 0) {
        capture.overflow = true;
        return capture;
    }
    Parser(buffer, static_cast<std::size_t>(written), capture).run();
    return capture;
}
