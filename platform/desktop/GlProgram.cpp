/*
 * Builds GL programs from shader text. Build compiles the vertex and then the fragment shader,
 * each adapted by ForThisGl, and links them. Each failure deletes what was made so far and hands
 * back the driver's message, prefixed with the program's name and the stage.
 */
#include "platform/desktop/GlProgram.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace rh::desktop {
namespace {

// The driver's message about a shader or a program (the same two calls, one pair for each kind).
template <class GetIv, class GetLog>
std::string InfoLog(GLuint id, GetIv getIv, GetLog getLog) {
    GLint length = 0;
    getIv(id, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the closing zero, or is 0 when there is no message; the extra byte keeps
    // the text terminated in both cases.
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    getLog(id, length, nullptr, text.data());
    return text.data();
}

// The shaders are written for GLSL 3.30 core; OpenGL ES 3.0 reads the same body under its own header with
// high precision throughout, so both draw alike.
std::string ForThisGl(const char* source, const std::string& prelude) {
    std::string text = source;
    if (!prelude.empty()) {
        // GLSL wants the version line first, so the prelude goes in behind the first line break.
        const std::size_t line = text.find('\n');
        text.insert(line == std::string::npos ? text.size() : line + 1, prelude);
    }
#if RH_GLES
    constexpr std::string_view kCore = "#version 330 core";
    // Only an exact match at the very start is replaced. The precision lines land ahead of the
    // prelude, so functions in it are covered as well.
    if (text.compare(0, kCore.size(), kCore) == 0)
        text.replace(
            0, kCore.size(),
            "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
            "precision highp sampler2DArray;\nprecision highp sampler2DShadow;");
#endif
    return text;
}

// Returns 0 with the message in log on failure, and the shader is already deleted then. Otherwise
// the caller owns it.
GLuint Compile(GLenum type, const char* source, const std::string& prelude, std::string& log) {
    const GLuint shader = glCreateShader(type);
    const std::string text = ForThisGl(source, prelude);
    const char* sources[] = {text.c_str()};
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_ != 0) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                      std::string& error, const std::string& prelude) {
    std::string log;
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, prelude, log);
    if (vs == 0) {
        error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, prelude, log);
    if (fs == 0) {
        // The vertex shader did compile, and nothing else would free it on this path.
        glDeleteShader(vs);
        error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion and go away with the program, so both outcomes
    // of the link are covered here.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        error = std::string(name) + " link: " + InfoLog(id_, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(id_);
        // Zero tells the destructor that there is nothing left to delete.
        id_ = 0;
        return false;
    }
    return true;
}

}  // namespace rh::desktop
