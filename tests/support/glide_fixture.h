// Shared helpers of the Glide tests: calling services by decorated name, opening a processor-drawn state,
// laying down vertices.
#pragma once

#include <cstring>
#include <string>

#include "host/glide/glide_queue.h"
#include "host/glide/glide_state.h"
#include "host/mod/service_registry.h"
#include "support/guest_fixture.h"

namespace recomp::test {

struct TestVertex {
    float x, y, r = 255, g = 255, b = 255, a = 255, oow = 1, sow = 0, tow = 0;
};

class GlideTest : public GuestTest {
protected:
    // Calls the service bound to a decorated glide2x.dll name; fails the test when none is bound.
    uint32_t glide(const std::string& name, std::initializer_list<uint32_t> args) {
        GuestFn fn = resolve_host_import("glide2x.dll", name);
        EXPECT_NE(fn, nullptr) << name;
        if (!fn) return 0;
        return call_stdcall(add_service("glide2x.dll!" + name, fn), args);
    }
    static uint32_t f32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u;
    }
    GlideState& open(uint64_t scale = 1, uint64_t threads = 1) {
        ctx.host_state().group<GlideGroup>().state = make_processor_glide_state(scale, threads);
        return *glide_state(ctx);
    }
    GlideState& state() { return *glide_state(ctx); }
    RenderState& rs() { return state().textures.render_state; }
    // A GrVertex at address.
    void put_vertex(uint32_t address, const TestVertex& v) {
        const float words[] = {v.x, v.y, 0, v.r, v.g, v.b, 0, v.a, v.oow, v.sow, v.tow, v.oow};
        for (int i = 0; i < 12; ++i) write_f32(ctx, address + 4 * i, words[i]);
    }
    void triangle(const TestVertex& a, const TestVertex& b, const TestVertex& c) {
        queue_triangle(state(), to_host(a), to_host(b), to_host(c));
    }
    // An axis-aligned rectangle as two triangles, texture coordinates s0..s1, t0..t1.
    void rect(float x0, float y0, float x1, float y1, TestVertex base = {}, float s0 = 0, float t0 = 0,
              float s1 = 256, float t1 = 256) {
        TestVertex a = base, b = base, c = base, d = base;
        a.x = x0, a.y = y0, a.sow = s0 * base.oow, a.tow = t0 * base.oow;
        b.x = x1, b.y = y0, b.sow = s1 * base.oow, b.tow = t0 * base.oow;
        c.x = x1, c.y = y1, c.sow = s1 * base.oow, c.tow = t1 * base.oow;
        d.x = x0, d.y = y1, d.sow = s0 * base.oow, d.tow = t1 * base.oow;
        triangle(a, b, c);
        triangle(a, c, d);
    }
    static HostVertex to_host(const TestVertex& v) { return {v.x, v.y, v.r, v.g, v.b, v.a, v.oow, v.sow, v.tow}; }
    // A back-buffer pixel as whatever reads the back buffer sees it: a seed that waits is copied in first.
    uint32_t pixel(uint64_t x, uint64_t y) {
        settle_back_buffer(state());
        return state().colour_buffers[state().back_index][y * state().width + x];
    }
    void flush() { flush_triangles(state()); }
    // Installs a decoded texture under key 1 and makes it current.
    void use_texture(std::shared_ptr<DecodedTexture> tex) {
        state().textures.texture_map[1] = std::move(tex);
        state().textures.texture_source = 1;
    }
};

}  // namespace recomp::test
