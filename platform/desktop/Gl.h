#pragma once
// The GL the renderer draws with: OpenGL 3.3 core through epoxy on the desktop, OpenGL ES 3.0 where the
// platform offers only that (WebGL2 in the browser; a phone's GLES3). The shaders are written once, for
// 3.3 core, and GlProgram gives them the ES header there.
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
#include <GLES3/gl3.h>
#define RH_GLES 1
#else
#include <epoxy/gl.h>
#define RH_GLES 0
#endif
