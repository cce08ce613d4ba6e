#pragma once
// A linked GL shader program (internal to the renderer; callers never see GL).
#include <string>

#include "platform/desktop/Gl.h"

namespace rh::desktop {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the driver's message in error. prelude (defines such as
    // "#define TAPS 1\n", and functions both shaders share) goes in after the version line of both: a
    // software renderer runs every branch of a shader for every pixel, so choices fixed for a whole pass
    // are made when compiling.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error,
               const std::string& prelude = {});
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    GLuint Id() const { return id_; }

private:
    GLuint id_ = 0;
};

}  // namespace rh::desktop
