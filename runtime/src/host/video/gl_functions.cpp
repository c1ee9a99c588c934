/*
 * Fills the table of OpenGL entry points and builds textures, shader programs and the present
 * shader through it. load_gl_functions has to succeed first, since the GL helpers call through the
 * table without checking its pointers. Failures travel as the string alternative of a variant:
 * gl_compile_shader's log passes unchanged through gl_build_program and present_shader to the
 * caller. Driver text goes through utf8_lossy, so what callers get is valid UTF-8. letterbox is
 * plain arithmetic and needs no GL.
 */
#include "host/video/gl_functions.h"

#include <unistd.h>

#include <cstdint>

namespace recomp {

// Expands the list to 0 +1 +1 ..., so adding or removing an entry point without updating
// kGlFunctionCount stops the build.
#define RECOMP_GL_COUNT(name) +1
static_assert(0 RECOMP_GL_FUNCTIONS(RECOMP_GL_COUNT) == kGlFunctionCount);
#undef RECOMP_GL_COUNT

namespace {

// Text and newline go out in one unbuffered write; a failed write is ignored, as the caller also
// gets the message as its result.
void error_line(const std::string& text) {
    std::string line = text + "\n";
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}

}  // namespace

std::variant<GlFunctions, std::string> load_gl_functions(GlProcLookup get_proc_address) {
    GlFunctions gl;
// The return leaves load_gl_functions itself, so a partly filled table never reaches the caller.
// The name serves both as the lookup string and as the member, whose declared type gives the cast.
#define RECOMP_GL_LOOKUP(name)                                                  \
    {                                                                           \
        void* entry = get_proc_address(#name);                                  \
        if (!entry) {                                                           \
            error_line("this OpenGL has no " #name);                            \
            return std::string("this OpenGL has no " #name);                    \
        }                                                                       \
        gl.name = reinterpret_cast<decltype(gl.name)>(entry);                   \
    }
    RECOMP_GL_FUNCTIONS(RECOMP_GL_LOOKUP)
#undef RECOMP_GL_LOOKUP
    return gl;
}

// Takes an explicit length, so zero bytes inside it are copied like other ASCII. For E2 82 41 the
// first two bytes are a valid start cut short by 41: they become one U+FFFD, and 41 is then read
// afresh as "A".
std::string utf8_lossy(const char* bytes, size_t length) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        size_t need = 0;
        // The allowed range of the second byte. Some lead bytes narrow it: E0 and F0 to shut out
        // overlong forms, ED to shut out surrogates, F4 to shut out values above U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            // Stray continuation bytes, C0, C1 and F5 to FF cannot start a sequence, so each is
            // replaced alone.
            out += kReplacement;
            ++i;
            continue;
        }
        // Consume the longest valid prefix; replace it as one unit when the sequence is cut short.
        size_t j = 1;
        bool ok = true;
        for (; j <= need; ++j) {
            if (i + j >= length) {
                ok = false;
                break;
            }
            unsigned char t = s[i + j];
            unsigned char tlo = j == 1 ? lo : 0x80, thi = j == 1 ? hi : 0xBF;
            if (t < tlo || t > thi) {
                ok = false;
                break;
            }
        }
        if (ok) {
            out.append(bytes + i, need + 1);
            i += need + 1;
        } else {
            out += kReplacement;
            // j counts the lead byte and the continuation bytes accepted, so it is at least 1 and
            // the loop moves on. The byte that failed is not skipped.
            i += j;
        }
    }
    return out;
}

std::string gl_string(const GlFunctions& gl, GLenum name) {
    const GLubyte* text = gl.glGetString(name);
    // A failed query answers null, which must not reach the length loop.
    if (!text) return {};
    const char* bytes = reinterpret_cast<const char*>(text);
    size_t length = 0;
    while (bytes[length]) ++length;
    return utf8_lossy(bytes, length);
}

uint32_t gl_new_texture(const GlFunctions& gl, GLint filter) {
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    // Replaces whatever 2D texture was bound on the active unit; the parameter calls below act on
    // this binding.
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With level 0 as the last level, the texture counts as complete once that one image is
    // uploaded.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return texture;
}

// Success is told by the variant's alternative and not by the text, because a driver may fail with
// an empty log.
std::variant<uint32_t, std::string> gl_compile_shader(const GlFunctions& gl, GLenum type, const std::string& source) {
    GLuint shader = gl.glCreateShader(type);
    const GLchar* text = source.c_str();
    GLint length = static_cast<GLint>(source.size());
    gl.glShaderSource(shader, 1, &text, &length);
    gl.glCompileShader(shader);
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0) return static_cast<uint32_t>(shader);
    char log[2048];
    GLsizei written = 0;
    gl.glGetShaderInfoLog(shader, sizeof log, &written, log);
    // The written count leaves out the terminating NUL. It is bounded on both sides before it is
    // used as a length into log.
    size_t n = written > 0 ? static_cast<size_t>(written) : 0;
    if (n > sizeof log) n = sizeof log;
    return utf8_lossy(log, n);
}

std::variant<uint32_t, std::string> gl_build_program(const GlFunctions& gl, const std::string& vertex_source,
                                                     const std::string& fragment_source,
                                                     const std::vector<std::string>& attribute_names) {
    GLuint program = gl.glCreateProgram();
    auto vertex = gl_compile_shader(gl, GL_VERTEX_SHADER, vertex_source);
    if (auto* log = std::get_if<std::string>(&vertex)) return *log;
    gl.glAttachShader(program, std::get<uint32_t>(vertex));
    auto fragment = gl_compile_shader(gl, GL_FRAGMENT_SHADER, fragment_source);
    if (auto* log = std::get_if<std::string>(&fragment)) return *log;
    gl.glAttachShader(program, std::get<uint32_t>(fragment));
    // A name's index in the list becomes its attribute location. This has to come before the link,
    // since bindings take effect only when the program is linked.
    for (size_t i = 0; i < attribute_names.size(); ++i) {
        gl.glBindAttribLocation(program, static_cast<GLuint>(i), attribute_names[i].c_str());
    }
    gl.glLinkProgram(program);
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != 0) return static_cast<uint32_t>(program);
    char log[2048];
    GLsizei written = 0;
    gl.glGetProgramInfoLog(program, sizeof log, &written, log);
    size_t n = written > 0 ? static_cast<size_t>(written) : 0;
    if (n > sizeof log) n = sizeof log;
    return utf8_lossy(log, n);
}

// Draws one triangle without vertex buffers: vertices 0, 1 and 2 give corners (0,0), (2,0) and
// (0,2), hence clip positions (-1,-1), (3,-1) and (-1,3), which cover the whole viewport. v_at is
// set before the turn, so u_turn flips the picture top to bottom while the covered area stays the
// same.
const char* const kPresentVertexShader =
    "#version 330 core\n"
    "uniform int u_turn;\n"
    "out vec2 v_at;\n"
    "void main() {\n"
    "    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
    "    v_at = corner;\n"
    "    if (u_turn != 0) corner.y = 1.0 - corner.y;\n"
    "    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";

// With u_key set, texels with alpha below 0.5 are discarded and leave what was drawn before them
// visible.
const char* const kPresentFragmentShader =
    "#version 330 core\n"
    "uniform sampler2D u_picture;\n"
    "uniform int u_key;\n"
    "in vec2 v_at;\n"
    "out vec4 o_color;\n"
    "void main() {\n"
    "    vec4 texel = texture(u_picture, v_at);\n"
    "    if (u_key != 0 && texel.a < 0.5) discard;\n"
    "    o_color = texel;\n"
    "}\n";

// The attribute list is empty because the vertex shader works from gl_VertexID alone. The vertex
// array is still needed: a core profile refuses to draw with none bound.
std::variant<PresentShader, std::string> present_shader(const GlFunctions& gl) {
    auto built = gl_build_program(gl, kPresentVertexShader, kPresentFragmentShader, {});
    if (auto* log = std::get_if<std::string>(&built)) return *log;
    PresentShader shader;
    shader.program = std::get<uint32_t>(built);
    gl.glGenVertexArrays(1, &shader.vertex_array);
    shader.u_turn = gl.glGetUniformLocation(shader.program, "u_turn");
    shader.u_key = gl.glGetUniformLocation(shader.program, "u_key");
    return shader;
}

Letterbox letterbox(int w, int h) {
    // Sides below 2 count as 1, and 64 bits keep the products below from overflowing.
    int64_t W = w < 2 ? 1 : w;
    int64_t H = h < 2 ? 1 : h;
    int64_t area_w, area_h;
    // Compares the window's shape with 4:3 by cross-multiplying, without fractions. A 1920 x 1080
    // window is wider, so the height decides: the area is 1440 x 1080 at x 240, y 0. A 1000 x 1000
    // window is narrower: 1000 x 750 at x 0, y 125.
    if (W * 480 < H * 640) {
        area_w = W;
        area_h = W * 480 / 640;
    } else {
        area_w = H * 640 / 480;
        area_h = H;
    }
    return Letterbox{static_cast<int>((w - area_w) / 2), static_cast<int>((h - area_h) / 2),
                     static_cast<int>(area_w), static_cast<int>(area_h)};
}

}  // namespace recomp
