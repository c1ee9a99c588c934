/*
 * Carries out Glide drawing with OpenGL: gl_glide_pipeline builds a GlDrawer with its programs,
 * vertex buffer and four render targets, and the drawing calls then take that drawer and a target
 * index. Triangles pass through gl_draw_batch, which culls them, packs the rest into one vertex
 * buffer and has set_state turn a batch's Glide state into OpenGL state before its draw.
 * Frame-buffer pictures are 16-bit pixels on the processor side: gl_read_lfb shrinks a colour
 * buffer and reads it back, gl_write_lfb uploads a picture and draws it over one. The context's
 * bindings, masks and tests are shared by these calls, so a call sets those it depends on.
 */
#include "host/glide_gl/gl_drawer.h"

#include <cmath>
#include <cstring>

#include "cpu/failure.h"
#include "host/glide/glide_queue.h"
#include "host/glide/pixel_rules.h"
#include "host/glide_gl/gl_glide_shader.h"
#include "host/glide_gl/glide_lfb.h"

namespace recomp {

// A null lookup gives a table of null pointers. Entries are looked up independently, so callers
// test the one they need before calling it.
GlCleanupFunctions load_gl_cleanup(GlProcLookup lookup) {
    GlCleanupFunctions c;
    if (!lookup) return c;
    c.glDeleteFramebuffers = reinterpret_cast<decltype(c.glDeleteFramebuffers)>(lookup("glDeleteFramebuffers"));
    c.glDeleteBuffers = reinterpret_cast<decltype(c.glDeleteBuffers)>(lookup("glDeleteBuffers"));
    c.glDeleteVertexArrays = reinterpret_cast<decltype(c.glDeleteVertexArrays)>(lookup("glDeleteVertexArrays"));
    c.glDeleteProgram = reinterpret_cast<decltype(c.glDeleteProgram)>(lookup("glDeleteProgram"));
    c.glDeleteShader = reinterpret_cast<decltype(c.glDeleteShader)>(lookup("glDeleteShader"));
    return c;
}

namespace {

// Compiles and links a program; the shaders are given back once the program holds them (or on failure).
std::variant<uint32_t, std::string> build_program(const GlFunctions& gl, const GlCleanupFunctions& cleanup,
                                                  const char* vertex_source, const char* fragment_source,
                                                  const std::vector<std::string>& attributes, uint32_t& program) {
    auto drop_shader = [&](uint32_t s) {
        if (cleanup.glDeleteShader && s) cleanup.glDeleteShader(s);
    };
    auto vertex = gl_compile_shader(gl, GL_VERTEX_SHADER, vertex_source);
    if (auto* log = std::get_if<std::string>(&vertex)) return *log;
    uint32_t vs = std::get<uint32_t>(vertex);
    auto fragment = gl_compile_shader(gl, GL_FRAGMENT_SHADER, fragment_source);
    if (auto* log = std::get_if<std::string>(&fragment)) {
        drop_shader(vs);
        return *log;
    }
    uint32_t fs = std::get<uint32_t>(fragment);
    // The name goes straight into the caller's field, so after a failed link the drawer still
    // holds it and ~GlDrawer can delete it.
    program = gl.glCreateProgram();
    gl.glAttachShader(program, vs);
    gl.glAttachShader(program, fs);
    // Locations bound here take effect at the link, so this must come before glLinkProgram. The
    // location is the position in the list: a_position 0, a_color 1, a_texture 2, the numbers
    // gl_glide_pipeline gives to glVertexAttribPointer.
    for (size_t i = 0; i < attributes.size(); ++i) gl.glBindAttribLocation(program, GLuint(i), attributes[i].c_str());
    gl.glLinkProgram(program);
    // Deleting an attached shader only marks it: OpenGL keeps it until the program that holds it
    // is deleted.
    drop_shader(vs);
    drop_shader(fs);
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != 0) return program;
    char log[2048];
    GLsizei written = 0;
    gl.glGetProgramInfoLog(program, sizeof log, &written, log);
    size_t n = written > 0 ? size_t(written) : 0;
    if (n > sizeof log) n = sizeof log;
    return utf8_lossy(log, n);
}

// Accepts all four targets, 0 to 3, for reading a picture back; the check has to come before the
// array is indexed.
const GlTarget& target(const GlDrawer& d, uint64_t index) {
    if (index > kLfbTarget) fail("internal error: Glide buffer " + std::to_string(index) + " doesn't exist");
    return d.targets[index];
}

// Narrower than target(): only 0 and 1 pass, so draws, clears and frame-buffer traffic can't be
// aimed at the cursor box or the LFB image, which have no depth attached.
const GlTarget& colour_target(const GlDrawer& d, uint64_t index) {
    if (index > 1) fail("internal error: Glide buffer " + std::to_string(index) + " doesn't exist");
    return d.targets[index];
}

void blit(const GlDrawer& d, const GlTarget& from, int sx0, int sy0, int sx1, int sy1, const GlTarget& to, int dx0,
          int dy0, int dx1, int dy1) {
    const GlFunctions& gl = d.gl;
    // The scissor test also clips blits, so a clip rectangle left by set_state would cut the copy
    // short. set_state turns the test on again for the next draw.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(1, 1, 1, 1);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer);
    gl.glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Called by set_state for a texture not yet in the cache. The new texture stays bound, and the
// caller owns the returned name.
uint32_t upload_texture(GlDrawer& d, const DecodedTexture& texture) {
    const GlFunctions& gl = d.gl;
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    uint64_t texels = 0;
    for (size_t k = 0; k < texture.levels.size(); ++k) {
        const TextureLevel& level = texture.levels[k];
        gl.glTexImage2D(GL_TEXTURE_2D, GLint(k), GL_RGBA8, GLsizei(level.width), GLsizei(level.height), 0, GL_BGRA,
                        GL_UNSIGNED_BYTE, level.texels.data());
        texels += level.texels.size();
    }
    // OpenGL expects mipmaps up to level 1000 unless told otherwise, and a texture lacking
    // expected levels is incomplete and doesn't sample properly under the mipmap filters set_state
    // picks. Three levels give a maximum of 2.
    GLint max_level = texture.levels.empty() ? 0 : GLint(texture.levels.size() - 1);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, max_level);
    // Moves the choice of mipmap half a level towards the larger images: a computed level of 1.6,
    // which would round to 2, becomes 1.1 and rounds to 1.
    gl.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, -0.5f);
    d.frame.textures_sent += 1;
    d.frame.bytes_sent += 4 * texels;
    return name;
}

// Channels stay on the 0 to 255 scale, unlike the 0 to 1 values gl_clear hands to OpenGL.
// 0x80FF4000 gives red 255, green 64, blue 0 and alpha 128.
Rgba bytes_of(uint32_t argb) { return {float((argb >> 16) & 255), float((argb >> 8) & 255), float(argb & 255), float(argb >> 24)}; }

// Sets the OpenGL state for one batch. It relies on gl_draw_batch having made d.program current
// and texture unit 0 active, since glUniform calls write to the current program and glBindTexture
// to the active unit.
void set_state(GlDrawer& d, const Batch& batch) {
    const GlFunctions& gl = d.gl;
    const RenderState& rs = batch.state;
    int64_t x0 = rs.clip_min_x, y0 = rs.clip_min_y;
    // Taken in 64 bits so that a maximum below the minimum comes out negative instead of wrapping
    // round to a huge size.
    int64_t w = int64_t(rs.clip_max_x) - x0, h = int64_t(rs.clip_max_y) - y0;
    int64_t s = int64_t(d.scale);
    gl.glEnable(GL_SCISSOR_TEST);
    // The clip rectangle is in unscaled pixels with its maximum exclusive: at scale 2, x from 10
    // to 110 becomes a box at 20, 200 wide. An empty or reversed clip becomes size 0, which draws
    // nothing; a negative size would be an OpenGL error and leave the previous box in force.
    gl.glScissor(GLint(x0 * s), GLint(y0 * s), GLsizei((w > 0 ? w : 0) * s), GLsizei((h > 0 ? h : 0) * s));
    GLboolean mask = rs.colour_mask ? 1 : 0;
    gl.glColorMask(mask, mask, mask, mask);
    if (rs.depth_mode != 0) {
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(gl_depth_function(rs.depth_function));
    } else if (rs.depth_mask) {
        // OpenGL writes depth only while the depth test is enabled, so a batch that writes depth
        // without comparing needs the test on with a comparison that always passes.
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_ALWAYS);
    } else {
        gl.glDisable(GL_DEPTH_TEST);
    }
    gl.glDepthMask(rs.depth_mask ? 1 : 0);
    // Factors 4 and 0 map to GL_ONE and GL_ZERO, where the source simply replaces the destination,
    // so turning blending off gives the same picture.
    if (rs.blend_source == 4 && rs.blend_dest == 0) {
        gl.glDisable(GL_BLEND);
    } else {
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(gl_blend_source(rs.blend_source), gl_blend_dest(rs.blend_dest));
    }
    const CombineState& cc = rs.colour_combine;
    const CombineState& ac = rs.alpha_combine;
    gl.glUniform4i(d.u_color, GLint(cc.function), GLint(cc.factor), GLint(cc.local), GLint(cc.other));
    gl.glUniform1i(d.u_color_invert, cc.invert ? 1 : 0);
    gl.glUniform4i(d.u_alpha, GLint(ac.function), GLint(ac.factor), GLint(ac.local), GLint(ac.other));
    gl.glUniform1i(d.u_alpha_invert, ac.invert ? 1 : 0);
    Rgba k = bytes_of(rs.constant_colour);
    gl.glUniform4f(d.u_constant, k.r, k.g, k.b, k.a);
    gl.glUniform1i(d.u_chroma, rs.chroma_key ? 1 : 0);
    Rgba ck = bytes_of(rs.chroma_value);
    gl.glUniform3f(d.u_chroma_value, ck.r, ck.g, ck.b);
    gl.glUniform1i(d.u_alpha_test, GLint(rs.alpha_test));
    gl.glUniform1f(d.u_alpha_reference, rs.alpha_reference);
    gl.glUniform1i(d.u_fog_mode, GLint(rs.fog_mode));
    Rgba fc = bytes_of(rs.fog_colour);
    gl.glUniform3f(d.u_fog_color, fc.r, fc.g, fc.b);
    // The table is sent only when the low two bits of fog_mode are 2: modes 2 and 6 send it, 1 and
    // 3 do not. Otherwise the uniform keeps the table sent last.
    if ((rs.fog_mode & 3) == 2) {
        float table[64];
        for (int i = 0; i < 64; ++i) table[i] = float(rs.fog_table[size_t(i)]);
        gl.glUniform1fv(d.u_fog_table, 64, table);
    }
    gl.glUniform1i(d.u_textured, batch.texture ? 1 : 0);
    if (batch.texture) {
        // The key is the texture's address, not its contents. The entry also holds a shared_ptr,
        // so the address can't be reused by another texture while the entry exists, and a hit is
        // therefore the same object.
        auto it = d.textures.find(batch.texture.get());
        if (it == d.textures.end()) {
            uint32_t name = upload_texture(d, *batch.texture);
            it = d.textures.emplace(batch.texture.get(), GlCachedTexture{batch.texture, name}).first;
        }
        gl.glBindTexture(GL_TEXTURE_2D, it->second.name);
        // Filters and wrapping belong to the texture object in OpenGL. Batches may share a texture
        // and want different settings, so these are set for every textured draw and not just at
        // upload.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, rs.bilinear ? GL_LINEAR : GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                           rs.bilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, rs.clamp_s ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, rs.clamp_t ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        // With s_scale 1 the factor is 1/256, which takes a coordinate of 256 to 1.0, the full
        // width of the texture; with s_scale 0.5 it is 1/128. Neither scale may be zero.
        gl.glUniform2f(d.u_texture_scale, 1.0f / (256.0f * batch.texture->s_scale),
                       1.0f / (256.0f * batch.texture->t_scale));
    }
}

}  // namespace

// A nearer point has the larger 1/w: w = 2 gives 0.5, w = 4 gives 0.25. So Glide's "less", number
// 1, becomes GL_GREATER, while never, equal and not-equal keep their sense. Numbers from 7 up
// always pass.
GLenum gl_depth_function(uint32_t f) {
    static const GLenum kTable[7] = {GL_NEVER, GL_GREATER, GL_EQUAL, GL_GEQUAL, GL_LESS, GL_NOTEQUAL, GL_LEQUAL};
    return f < 7 ? kTable[f] : GL_ALWAYS;
}

// Destination alpha counts as full: 3, Glide's destination alpha, falls to the default GL_ONE, and
// 7, one minus it, gives GL_ZERO. Unlisted numbers give GL_ONE as well.
GLenum gl_blend_source(uint32_t f) {
    switch (f) {
        case 0: case 7: return GL_ZERO;
        case 1: return GL_SRC_ALPHA;
        case 2: return GL_DST_COLOR;
        case 5: return GL_ONE_MINUS_SRC_ALPHA;
        case 6: return GL_ONE_MINUS_DST_COLOR;
        default: return GL_ONE;
    }
}

// Numbers 2 and 6 mean the colour of the other side, so here they pick the source colour where
// gl_blend_source picks the destination colour. 15 is a source colour too, though gl_blend_source
// turns it into GL_ONE.
GLenum gl_blend_dest(uint32_t f) {
    switch (f) {
        case 0: case 7: return GL_ZERO;
        case 1: return GL_SRC_ALPHA;
        case 2: case 15: return GL_SRC_COLOR;
        case 5: return GL_ONE_MINUS_SRC_ALPHA;
        case 6: return GL_ONE_MINUS_SRC_COLOR;
        default: return GL_ONE;
    }
}

std::variant<GlTarget, std::string> gl_make_target(const GlFunctions& gl, int width, int height, GLint filter,
                                                   uint32_t depth_texture) {
    GlTarget t;
    t.width = width;
    t.height = height;
    t.texture = gl_new_texture(gl, filter);
    // The null pointer reserves storage with undefined contents; the clear further down makes it
    // opaque black. The call acts on the bound texture, so gl_new_texture must leave its texture
    // bound.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.glGenFramebuffers(1, &t.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    if (depth_texture) gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_texture, 0);
    GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return "a " + std::to_string(width) + "x" + std::to_string(height) + " buffer can't be drawn to (status " +
               std::to_string(status) + ")";
    }
    // glClear obeys the scissor box and the colour mask, so both are opened first or parts of the
    // target could stay undefined. Only colour is cleared: an attached depth texture has no
    // defined contents until gl_clear is asked for depth.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(1, 1, 1, 1);
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
}

// Also runs on a half-built drawer when gl_glide_pipeline gives up early, so zero names and null
// entry points are skipped. The context that made the objects must be current.
GlDrawer::~GlDrawer() {
    std::vector<GLuint> names;
    for (auto& [key, entry] : textures) names.push_back(entry.name);
    for (const GlTarget& t : targets) {
        if (t.texture) names.push_back(t.texture);
    }
    // Targets 0 and 1 share this one texture, so it is deleted through its own field and not once
    // per target.
    if (depth_texture) names.push_back(depth_texture);
    if (lfb_texture) names.push_back(lfb_texture);
    if (!names.empty() && gl.glDeleteTextures) gl.glDeleteTextures(GLsizei(names.size()), names.data());
    if (cleanup.glDeleteFramebuffers) {
        for (const GlTarget& t : targets) {
            if (t.framebuffer) cleanup.glDeleteFramebuffers(1, &t.framebuffer);
        }
    }
    if (cleanup.glDeleteBuffers && vertex_buffer) cleanup.glDeleteBuffers(1, &vertex_buffer);
    if (cleanup.glDeleteVertexArrays) {
        if (vertex_array) cleanup.glDeleteVertexArrays(1, &vertex_array);
        if (present.vertex_array) cleanup.glDeleteVertexArrays(1, &present.vertex_array);
    }
    if (cleanup.glDeleteProgram) {
        if (program) cleanup.glDeleteProgram(program);
        if (present.program) cleanup.glDeleteProgram(present.program);
        if (read_program) cleanup.glDeleteProgram(read_program);
    }
}

// An early return drops the only reference to the drawer, and its destructor gives back what the
// drawer already holds.
std::variant<std::shared_ptr<GlDrawer>, std::string> gl_glide_pipeline(const GlFunctions& gl, uint64_t scale,
                                                                       const GlCleanupFunctions& cleanup) {
    auto d = std::make_shared<GlDrawer>();
    d->gl = gl;
    d->cleanup = cleanup;
    d->scale = scale;
    // A scale of 2 gives colour buffers of 1280 by 960. The target sizes and the read program's
    // u_scale are fixed from the scale here, so it must not be changed on a finished drawer.
    d->width = int(640 * scale);
    d->height = int(480 * scale);

    // An error left pending by earlier calls on this context is not the set-up's: only its own calls are checked
    // at the end.
    for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
    }

    auto built = build_program(gl, cleanup, kGlideVertexShader, kGlideFragmentShader,
                               {"a_position", "a_color", "a_texture"}, d->program);
    if (auto* log = std::get_if<std::string>(&built)) return *log;

    struct Location {
        int32_t* slot;
        const char* name;
    };
    const Location locations[] = {
        {&d->u_texture_scale, "u_texture_scale"}, {&d->u_textured, "u_textured"},
        {&d->u_color, "u_color"},                 {&d->u_alpha, "u_alpha"},
        {&d->u_color_invert, "u_color_invert"},   {&d->u_alpha_invert, "u_alpha_invert"},
        {&d->u_constant, "u_constant"},           {&d->u_chroma, "u_chroma"},
        {&d->u_chroma_value, "u_chroma_value"},   {&d->u_alpha_test, "u_alpha_test"},
        {&d->u_alpha_reference, "u_alpha_reference"}, {&d->u_fog_mode, "u_fog_mode"},
        {&d->u_fog_color, "u_fog_color"},         {&d->u_fog_table, "u_fog_table"},
    };
    // A uniform the linked program doesn't use gets location -1, and glUniform calls ignore that
    // location, so set_state needs no checks.
    for (const Location& l : locations) *l.slot = gl.glGetUniformLocation(d->program, l.name);

    // One depth texture serves both colour buffers. Depth therefore carries over when drawing
    // moves from one to the other, and clearing it through either clears it for both.
    d->depth_texture = gl_new_texture(gl, GL_NEAREST);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, d->width, d->height, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                    nullptr);
    // Stays at 640 by 480 whatever the scale. With nearest filtering, gl_write_lfb stretches each
    // of its pixels into a solid block.
    d->lfb_texture = gl_new_texture(gl, GL_NEAREST);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 640, 480, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);

    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glGenVertexArrays(1, &d->vertex_array);
    gl.glBindVertexArray(d->vertex_array);
    gl.glGenBuffers(1, &d->vertex_buffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, d->vertex_buffer);
    // Nine floats a vertex: x, y and oow at byte 0, four colour values at 12, two texture
    // coordinates at 28. gl_draw_batch must fill staging in this same order. The vertex array
    // records the buffer bound at each glVertexAttribPointer call, so the buffer is bound
    // beforehand.
    const GLsizei stride = 36;
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(28));
    gl.glUseProgram(d->program);
    gl.glUniform1i(gl.glGetUniformLocation(d->program, "u_texture"), 0);

    struct Wanted {
        int width, height;
        GLint filter;
        bool depth;
    };
    // The order is the target index: two colour buffers, then kCursorTarget, then kLfbTarget. The
    // cursor box grows with the scale, the LFB image does not.
    const Wanted wanted[4] = {
        {d->width, d->height, GL_LINEAR, true},
        {d->width, d->height, GL_LINEAR, true},
        {int(48 * scale), int(64 * scale), GL_NEAREST, false},
        {640, 480, GL_NEAREST, false},
    };
    for (int i = 0; i < 4; ++i) {
        auto made = gl_make_target(gl, wanted[i].width, wanted[i].height, wanted[i].filter,
                                   wanted[i].depth ? d->depth_texture : 0);
        if (auto* text = std::get_if<std::string>(&made)) return *text;
        d->targets[i] = std::get<GlTarget>(made);
    }

    auto present = build_program(gl, cleanup, kPresentVertexShader, kPresentFragmentShader, {}, d->present.program);
    if (auto* log = std::get_if<std::string>(&present)) return *log;
    // This vertex array has no attributes enabled. The draws that use it send three vertices
    // without data, so the vertex shader has to work out their positions itself.
    gl.glGenVertexArrays(1, &d->present.vertex_array);
    d->present.u_turn = gl.glGetUniformLocation(d->present.program, "u_turn");
    d->present.u_key = gl.glGetUniformLocation(d->present.program, "u_key");
    auto read = build_program(gl, cleanup, kPresentVertexShader, kLfbReadFragmentShader, {}, d->read_program);
    if (auto* log = std::get_if<std::string>(&read)) return *log;
    d->u_read_scale = gl.glGetUniformLocation(d->read_program, "u_scale");
    d->u_read_mark = gl.glGetUniformLocation(d->read_program, "u_mark");
    gl.glUseProgram(d->read_program);
    gl.glUniform1i(gl.glGetUniformLocation(d->read_program, "u_picture"), 0);
    gl.glUniform1i(d->u_read_scale, GLint(scale));

    // OpenGL keeps an error recorded until it is asked for, so one query here covers the calls
    // above.
    GLenum error = gl.glGetError();
    if (error != GL_NO_ERROR) return "OpenGL error " + std::to_string(error) + " while setting up";
    return d;
}

// Culls and packs first, touching OpenGL only if a triangle is left. Runs of neighbouring
// triangles from one batch share a draw call, and the queue's order is kept because blending and
// depth depend on it.
void gl_draw_batch(GlDrawer& d, uint64_t back_index, const std::vector<Batch>& batches,
                   const std::vector<QueuedTriangle>& triangles) {
    struct Range {
        uint32_t batch, first, count;
    };
    std::vector<float>& staging = d.staging;
    staging.clear();
    std::vector<Range> ranges;
    bool have_previous = false;
    uint32_t previous_batch = 0;
    for (const QueuedTriangle& t : triangles) {
        // A triangle naming a batch that isn't in the list is skipped, so the index below is in
        // range.
        if (t.batch >= batches.size()) continue;
        const HostVertex* v = t.v;
        // Twice the signed area of the triangle, whose sign tells its winding: (0,0), (10,0),
        // (0,10) gives 100, and swapping the last two corners gives -100. The differences are
        // taken in double to lose less precision than float would.
        double area = (double(v[1].x) - v[0].x) * (double(v[2].y) - v[0].y) -
                      (double(v[2].x) - v[0].x) * (double(v[1].y) - v[0].y);
        if (!triangle_accepted(area, batches[t.batch].state.cull_mode)) continue;
        // The index of the first vertex, taken before the corners are added: after two accepted
        // triangles staging holds 54 floats, so this is 6.
        uint32_t first = uint32_t(staging.size() / 9);
        for (int k = 0; k < 3; ++k) {
            const HostVertex& p = v[k];
            staging.insert(staging.end(), {p.x, p.y, p.oow, p.r, p.g, p.b, p.a, p.sow, p.tow});
        }
        // Accepted triangles of batches 0, 0, 1, 0 give three ranges, of 6, 3 and 3 vertices; the
        // last is not merged with the first, which would change the drawing order. A rejected
        // triangle never gets here, so it doesn't split a run.
        if (have_previous && previous_batch == t.batch) {
            ranges.back().count += 3;
        } else {
            ranges.push_back(Range{t.batch, first, 3});
        }
        have_previous = true;
        previous_batch = t.batch;
    }
    if (ranges.empty()) return;

    const GlFunctions& gl = d.gl;
    const GlTarget& to = colour_target(d, back_index);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, to.framebuffer);
    gl.glViewport(0, 0, d.width, d.height);
    gl.glUseProgram(d.program);
    gl.glBindVertexArray(d.vertex_array);
    gl.glBindBuffer(GL_ARRAY_BUFFER, d.vertex_buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staging.size() * sizeof(float)), staging.data(), GL_STREAM_DRAW);
    gl.glActiveTexture(GL_TEXTURE0);
    d.frame.bytes_sent += 4 * staging.size();

    for (const Range& r : ranges) {
        const Batch& batch = batches[r.batch];
        d.frame.draws += 1;
        d.frame.triangles += r.count / 3;
        // The comparison feeds the counter and nothing else: set_state runs for every range, even
        // when the state is unchanged.
        if (d.state_valid && d.state_cache == batch.state) d.frame.same_state_draws += 1;
        d.state_cache = batch.state;
        d.state_valid = true;
        set_state(d, batch);
        gl.glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(r.count));
    }
}

void gl_clear(GlDrawer& d, uint64_t index, bool colour, uint32_t rgb, bool depth, float depth_value) {
    const GlFunctions& gl = d.gl;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, colour_target(d, index).framebuffer);
    gl.glViewport(0, 0, d.width, d.height);
    // The scissor and masks are about to leave the cached state, so the next draw must not be
    // counted as having the same state.
    d.state_valid = false;
    gl.glDisable(GL_SCISSOR_TEST);
    GLbitfield bits = 0;
    if (colour) {
        gl.glColorMask(1, 1, 1, 1);
        gl.glClearColor(float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f,
                        float(rgb & 255) / 255.0f, 1.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // glClear obeys the depth mask, which gl_write_lfb and batches without depth writes leave
        // off; without this the depth would stay as it was.
        gl.glDepthMask(1);
        float v = depth_value;
        // Written as a negated comparison so that NaN, which fails every comparison, also becomes
        // 0, the farthest value of 1/w.
        if (!(v >= 0.0f)) v = 0.0f;
        if (v > 1.0f) v = 1.0f;
        gl.glClearDepth(v);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits) gl.glClear(bits);
}

void gl_read_lfb(GlDrawer& d, uint64_t index, uint16_t* lfb, uint16_t* marks, const uint16_t* last,
                 const uint16_t* before) {
    d.frame.reads += 1;
    const GlFunctions& gl = d.gl;
    const GlTarget& image = d.targets[kLfbTarget];
    gl.glBindFramebuffer(GL_FRAMEBUFFER, image.framebuffer);
    gl.glViewport(0, 0, 640, 480);
    d.state_valid = false;
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(1, 1, 1, 1);
    gl.glUseProgram(d.read_program);
    // Sets whether the shader reports mixed blocks in alpha. It must follow glUseProgram, as the
    // value goes to the current program.
    gl.glUniform1i(d.u_read_mark, marks ? 1 : 0);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, colour_target(d, index).texture);
    gl.glBindVertexArray(d.present.vertex_array);
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    // Not left bound: a later draw into that buffer must not have it as its texture.
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    // The image holds each block's top-left pixel as it is, and in its alpha whether the block's pixels are not
    // all of that pixel's RGB565 value; the mark is chosen here, where the values it avoids are.
    std::vector<uint32_t>& words = d.lfb_staging;
    // One 32-bit word for each 16-bit pixel. The read below writes 640 x 480 words, so kLfbBytes /
    // 2 must not be less than 307200.
    words.resize(kLfbBytes / 2);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, image.framebuffer);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, 640, 480, GL_BGRA, GL_UNSIGNED_BYTE, words.data());
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!marks) {
        for (size_t i = 0; i < words.size(); ++i) lfb[i] = to_rgb565(words[i]);
        return;
    }
    // Each flagged block given its first mark, then the marks moved off the kept values (given_rgb565).
    for (size_t i = 0; i < words.size(); ++i)
        lfb[i] = given_rgb565(to_rgb565(words[i]), (words[i] >> 24) != 0, nullptr, nullptr, marks[i]);
    // Without last the first marks stand, and before is not looked at.
    if (last) lfb_avoid_kept(lfb, marks, last, before, words.size());
}

void gl_write_lfb(GlDrawer& d, uint64_t index, const uint16_t* lfb, const uint16_t* given) {
    const GlFunctions& gl = d.gl;
    const GlTarget& to = colour_target(d, index);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, to.framebuffer);
    gl.glViewport(0, 0, d.width, d.height);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, d.lfb_texture);
    // Converted here rather than by OpenGL, whose 5-to-8-bit widening rounds where the processor's rounds down.
    // A pixel that lands gets alpha 255; one that does not gets alpha 0, which the present program discards.
    std::vector<uint32_t>& words = d.lfb_staging;
    words.resize(kLfbBytes / 2);
    if (given) {
        // A pixel counts as written when its value differs from what the lock handed out, so one
        // rewritten with the same value is left out and the buffer keeps its full-resolution block
        // there.
        for (size_t i = 0; i < words.size(); ++i) words[i] = lfb[i] != given[i] ? 0xFF000000u | from_rgb565(lfb[i]) : 0;
    } else {
        // Without a picture to compare with, kLfbKey stands for an untouched pixel, so that one
        // value can't be drawn by this path.
        for (size_t i = 0; i < words.size(); ++i) words[i] = lfb[i] != kLfbKey ? 0xFF000000u | from_rgb565(lfb[i]) : 0;
    }
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 640, 480, GL_BGRA, GL_UNSIGNED_BYTE, words.data());
    gl.glDisable(GL_BLEND);
    d.frame.bytes_sent += 4 * words.size();
    d.state_valid = false;
    gl.glUseProgram(d.present.program);
    gl.glUniform1i(d.present.u_turn, 0);
    // Turns on the discarding of pixels with alpha 0; without it, untouched pixels would be drawn
    // as black.
    gl.glUniform1i(d.present.u_key, 1);
    gl.glBindVertexArray(d.present.vertex_array);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(1, 1, 1, 1);
    gl.glDepthMask(0);
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The box is in the target's own pixels: nothing here multiplies by the scale, unlike the clip
// rectangle in set_state. The cursor target holds 48 x 64 at scale 1 and 96 x 128 at scale 2, and
// whatever falls outside it is clipped away.
void gl_save_cursor_box(GlDrawer& d, uint64_t index, int x, int y, int w, int h) {
    blit(d, colour_target(d, index), x, y, x + w, y + h, d.targets[kCursorTarget], 0, 0, w, h);
}

// The whole picture is copied first and the saved box laid over it; the other way round, the copy
// would wipe out the box. from and to must differ, since OpenGL leaves a blit between overlapping
// areas of one buffer undefined.
void gl_seed_from_front(GlDrawer& d, uint64_t from, uint64_t to, uint32_t box_valid, int x, int y, int w, int h) {
    const GlTarget& seeded = colour_target(d, to);
    blit(d, colour_target(d, from), 0, 0, d.width, d.height, seeded, 0, 0, d.width, d.height);
    if (box_valid) blit(d, d.targets[kCursorTarget], 0, 0, w, h, seeded, x, y, x + w, y + h);
}

// The size comes from the target itself, so the cursor box and the LFB image come back at their
// own dimensions, not the drawer's.
std::vector<uint32_t> gl_read_picture(GlDrawer& d, uint64_t index) {
    const GlTarget& from = target(d, index);
    std::vector<uint32_t> words(size_t(from.width) * size_t(from.height));
    const GlFunctions& gl = d.gl;
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, from.width, from.height, GL_BGRA, GL_UNSIGNED_BYTE, words.data());
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return words;
}

void gl_drop_unused_textures(GlDrawer& d) {
    for (auto it = d.textures.begin(); it != d.textures.end();) {
        // A count of 1 means the cache holds the last reference. A texture still held by a queued
        // batch has a higher count and stays.
        if (it->second.texture.use_count() == 1) {
            d.gl.glDeleteTextures(1, &it->second.name);
            it = d.textures.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace recomp
