// The OpenGL 3.3 core entry points the window output and the Glide drawer use, looked up at run time through
// SDL_GL_GetProcAddress, and the small helpers built on them: textures, shader programs and the present shader.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <SDL3/SDL_opengl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace recomp {

// The entry points, in the order they are looked up.
#define RECOMP_GL_FUNCTIONS(X)                                                                                     \
    X(glViewport) X(glScissor) X(glEnable) X(glDisable) X(glClearColor) X(glClearDepth) X(glClear) X(glColorMask) \
    X(glDepthMask) X(glDepthFunc) X(glBlendFunc) X(glGenTextures) X(glDeleteTextures) X(glBindTexture)           \
    X(glActiveTexture) X(glTexImage2D) X(glTexSubImage2D) X(glTexParameteri) X(glTexParameterf) X(glPixelStorei)  \
    X(glReadPixels) X(glGenFramebuffers) X(glBindFramebuffer) X(glFramebufferTexture2D)                          \
    X(glCheckFramebufferStatus) X(glBlitFramebuffer) X(glCreateShader) X(glShaderSource) X(glCompileShader)      \
    X(glGetShaderiv) X(glGetShaderInfoLog) X(glCreateProgram) X(glAttachShader) X(glBindAttribLocation)          \
    X(glLinkProgram) X(glGetProgramiv) X(glGetProgramInfoLog) X(glUseProgram) X(glGetUniformLocation)            \
    X(glUniform1i) X(glUniform1f) X(glUniform2f) X(glUniform3f) X(glUniform4f) X(glUniform4i) X(glUniform1fv)    \
    X(glGenVertexArrays) X(glBindVertexArray) X(glGenBuffers) X(glBindBuffer) X(glBufferData)                    \
    X(glEnableVertexAttribArray) X(glVertexAttribPointer) X(glDrawArrays) X(glGetString) X(glGetError)

struct GlFunctions {
#define RECOMP_GL_MEMBER(name) decltype(&::name) name = nullptr;
    RECOMP_GL_FUNCTIONS(RECOMP_GL_MEMBER)
#undef RECOMP_GL_MEMBER
};

inline constexpr int kGlFunctionCount = 56;

using GlProcLookup = void* (*)(const char* name);

// Looks every entry point up in order. At the first one missing, prints "this OpenGL has no {name}" on standard
// error and answers that line instead of the table; the names after it are not looked up.
std::variant<GlFunctions, std::string> load_gl_functions(GlProcLookup get_proc_address);

// glGetString(name) as text; none gives the empty text, invalid UTF-8 is replaced.
std::string gl_string(const GlFunctions& gl, GLenum name);

// A new 2D texture with the given min/mag filter, clamped at the edges and without mipmaps; left bound.
uint32_t gl_new_texture(const GlFunctions& gl, GLint filter);

// A compiled shader, or the compiler's log (at most 2048 bytes).
std::variant<uint32_t, std::string> gl_compile_shader(const GlFunctions& gl, GLenum type, const std::string& source);

// A linked program, or the log of the shader or program that failed. Nothing is deleted on any path.
std::variant<uint32_t, std::string> gl_build_program(const GlFunctions& gl, const std::string& vertex_source,
                                                     const std::string& fragment_source,
                                                     const std::vector<std::string>& attribute_names);

struct PresentShader {
    uint32_t program = 0;
    int32_t u_turn = -1;
    int32_t u_key = -1;
    uint32_t vertex_array = 0;
};

extern const char* const kPresentVertexShader;
extern const char* const kPresentFragmentShader;

std::variant<PresentShader, std::string> present_shader(const GlFunctions& gl);

// The 4:3 area of a 640 x 480 picture, as large as fits and centred, in a window of w x h.
struct Letterbox {
    int x, y, width, height;
};
Letterbox letterbox(int w, int h);

// UTF-8 text from bytes, each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(const char* bytes, size_t length);

}  // namespace recomp
