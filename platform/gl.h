// OpenGL 1.1 and GLU headers; on Windows they need the Win32 declarations first, in the
// browser the layer over the emulation.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#ifdef __EMSCRIPTEN__
#include "platform/web_gl.h"
#else
#include <GL/gl.h>
#include <GL/glu.h>
#endif
