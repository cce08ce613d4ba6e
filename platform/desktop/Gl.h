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

namespace rh::desktop {

// The bound 2D texture samples with filter (GL_LINEAR or GL_NEAREST) and clamps at its edges.
inline void SampleClamped(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Linearly, as the renderer's targets and text do.
inline void SampleLinearClamped() { SampleClamped(GL_LINEAR); }

}  // namespace rh::desktop
