// The GL entry points the renderer uses. On the desktop they come from libepoxy (GL 3.3 core);
// in the browser from the GLES 3.0 headers that emscripten maps onto WebGL 2. ES spells two of
// the desktop calls the renderer makes differently; the web side gives them their desktop names
// here, so the renderer itself is one source for both.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
inline void glClearDepth(double depth) { glClearDepthf(static_cast<GLfloat>(depth)); }
inline void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
#else
#include <epoxy/gl.h>
#endif
