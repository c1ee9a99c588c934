// The viewport, the frame bracket and the small services of both engine builds.
#include "engine_front/front_test.h"

namespace recomp::test {
namespace {

// Drives the engine's viewport, frame, pixel conversion and pool routines through registers and
// checks the globals they leave in guest memory. Each test runs per build, with build() choosing
// the address from a pair. set_viewport loads the arguments and the reader helpers fetch the
// results, so a test is a call followed by reads. The derived globals build on each other: the far
// distance ratio needs a projection distance from an earlier viewport call, and the facing
// matrices need a camera matrix before the frame begins.
class EngineViewport : public FrontTest {
protected:
    static constexpr uint32_t kSurface = 0x20000000, kAux = 0x21000000;

    // Six arguments travel in registers and the two addresses on the stack. Each call also checks
    // that ESI and EDI come back unchanged, so every test using this helper covers that too.
    void set_viewport(int32_t x, int32_t y, int32_t width, int32_t height, int32_t distance, int32_t pitch,
                      uint32_t surface = kSurface, uint32_t aux = kAux) {
        Registers r = run_with_stack(at::set_viewport[build()],
                                     {.eax = static_cast<uint32_t>(x), .ebx = static_cast<uint32_t>(y),
                                      .ecx = static_cast<uint32_t>(width), .edx = static_cast<uint32_t>(height),
                                      .esi = static_cast<uint32_t>(distance), .edi = static_cast<uint32_t>(pitch)},
                                     {surface, aux});
        EXPECT_EQ(r.esi, static_cast<uint32_t>(distance));
        EXPECT_EQ(r.edi, static_cast<uint32_t>(pitch));
    }
    // Reads a signed word, with index counting 32-bit words rather than bytes. Tests that expect
    // an address cast the result back to unsigned.
    int32_t global(const BuildAddress& a, uint32_t index = 0) { return word(a[build()], index); }
    float global_f(const BuildAddress& a) { return f32(a[build()]); }
};

TEST_P(EngineViewport, DerivesTheCentreLimitsAndEdgeFactors) {
    struct Case {
        int32_t width, height, distance;
        int32_t centre_x, max_x, tan_x, sec_x;
    } cases[] = {{640, 480, 320, 320, 639, 65536, 92683},
                 {641, 480, 320, 320, 640, 65536, 92683},
                 {320, 200, 160, 160, 319, 65536, 92683}};
    // The centre is the width halved with truncation, and the tangent comes from that centre: 641
    // / 2 gives 320, and 320 / 320 is 65536 in 16.16, not the slightly larger value 320.5 would
    // give. The limit is the last column, 640. The secant is one above the rounded value: the
    // square root of 2 times 65536 rounds to 92682, and 92683 is expected.
    for (const Case& c : cases) {
        set_viewport(0, 0, c.width, c.height, c.distance, 1280);
        EXPECT_EQ(global(at::view_centre_x), c.centre_x) << c.width;
        EXPECT_EQ(global(at::view_max_x), c.max_x) << c.width;
        EXPECT_EQ(global(at::edge_tan_x), c.tan_x) << c.width;
        EXPECT_EQ(global(at::edge_sec_x), c.sec_x) << c.width;
    }
    // 480 / 2 = 240 over 320: tangent 0.75, secant 1.25.
    set_viewport(0, 0, 640, 480, 320, 1280);
    EXPECT_EQ(global(at::view_centre_y), 240);
    EXPECT_EQ(global(at::view_max_y), 479);
    EXPECT_EQ(global(at::edge_tan_y), 49152);
    // 1.25 x 65536 is exactly 81920, so the extra one shows here without any rounding.
    EXPECT_EQ(global(at::edge_sec_y), 81921);
    EXPECT_EQ(global_f(at::view_centre_x_f), 320.0f);
    EXPECT_EQ(global_f(at::view_centre_y_f), 240.0f);
    EXPECT_EQ(global_f(at::view_width_f), 640.0f);
    EXPECT_EQ(global_f(at::view_height_f), 480.0f);
    EXPECT_EQ(global_f(at::projection_distance_f), 320.0f);
    EXPECT_EQ(global_f(at::inv_projection_distance), 1.0f / 320.0f);
    // The division is done in double and rounded to float once, so the comparison can be exact.
    EXPECT_EQ(global_f(at::projection_scale_f), static_cast<float>(kEngineProjectionScale / 320.0));
}

TEST_P(EngineViewport, PlacesTheOriginAndTheScreenOffsets) {
    set_viewport(10, 20, 320, 200, 160, 1280);
    EXPECT_EQ(global(at::view_x), 10);
    EXPECT_EQ(global(at::view_y), 20);
    EXPECT_EQ(static_cast<uint32_t>(global(at::view_surface)), kSurface);
    // Rows advance by the pitch in bytes and columns by two bytes a pixel: 20 x 1280 + 2 x 10 =
    // 25620 bytes past the surface.
    EXPECT_EQ(static_cast<uint32_t>(global(at::view_origin)), kSurface + 20 * 1280 + 2 * 10);
    EXPECT_EQ(static_cast<uint32_t>(global(at::aux_buffer)), kAux);
    EXPECT_EQ(global_f(at::screen_x_f), 10.0f + kEngineScreenOffset);
    EXPECT_EQ(global_f(at::screen_y_f), 20.0f + kEngineScreenOffset);
}

TEST_P(EngineViewport, UnchangedArgumentsChangeOnlyTheAuxBuffer) {
    set_viewport(10, 20, 320, 200, 160, 1280);
    // Overwrites two derived globals with a marker. It survives only if the next call skips the
    // derivation, which a comparison with the correct values could not show.
    put32(at::view_origin[build()], 0x5a5a5a5a);
    put32(at::edge_tan_x[build()], 0x5a5a5a5a);
    set_viewport(10, 20, 320, 200, 160, 1280, kSurface, kAux + 0x100);
    EXPECT_EQ(static_cast<uint32_t>(global(at::aux_buffer)), kAux + 0x100);
    EXPECT_EQ(static_cast<uint32_t>(global(at::view_origin)), 0x5a5a5a5au);
    EXPECT_EQ(static_cast<uint32_t>(global(at::edge_tan_x)), 0x5a5a5a5au);
    // A new pitch alone re-derives both the placement and the sizes.
    set_viewport(10, 20, 320, 200, 160, 640);
    EXPECT_EQ(static_cast<uint32_t>(global(at::view_origin)), kSurface + 20 * 640 + 2 * 10);
    // The tangent does not depend on the pitch, so only a fresh derivation can have replaced the
    // marker with 65536.
    EXPECT_EQ(global(at::edge_tan_x), 65536);
}

TEST_P(EngineViewport, FarDistanceAndCullBox) {
    set_viewport(0, 0, 640, 480, 320, 1280);
    run(at::set_far_distance[build()], {.eax = 0x7fffffff});
    EXPECT_EQ(global(at::far_distance), 0x7fffffff);
    // A float has 24 significant bits, so 0x7fffffff rounds up to 2 to the 31st while the integer
    // global keeps the exact value.
    EXPECT_EQ(global_f(at::far_distance_f), 2147483648.0f);
    EXPECT_EQ(global_f(at::inv_far_distance), static_cast<float>(1.0 / 2147483648.0));
    // The 320 is the projection distance set by the viewport call above, which therefore has to
    // come first.
    EXPECT_EQ(global_f(at::near_far_ratio), static_cast<float>(320.0 / 2147483648.0));
    // The minimum goes in EAX, EBX and ECX and the maximum in EDX, ESI and EDI. Six different
    // values make any swapped pair visible.
    run(at::set_cull_box[build()], {.eax = static_cast<uint32_t>(-1), .ebx = static_cast<uint32_t>(-2),
                                    .ecx = static_cast<uint32_t>(-3), .edx = 4, .esi = 5, .edi = 6});
    EXPECT_EQ(global(at::cull_min, 0), -1);
    EXPECT_EQ(global(at::cull_min, 1), -2);
    EXPECT_EQ(global(at::cull_min, 2), -3);
    EXPECT_EQ(global(at::cull_max, 0), 4);
    EXPECT_EQ(global(at::cull_max, 1), 5);
    EXPECT_EQ(global(at::cull_max, 2), 6);
}

TEST_P(EngineViewport, Converts565To555) {
    struct Case {
        // Red and green move down one bit and green loses its lowest, so 0x0020 becomes 0, while
        // blue stays in place.
        uint16_t in, out;
    } cases[] = {{0xffff, 0x7fff}, {0xf800, 0x7c00}, {0x07e0, 0x03e0}, {0x0020, 0x0000}, {0x001f, 0x001f}};
    // Odd and even counts, into another buffer and in place.
    for (uint32_t count : {5u, 4u}) {
        for (bool in_place : {false, true}) {
            uint32_t source = room(16), destination = in_place ? source : room(16);
            for (uint32_t i = 0; i < 5; ++i) write16(ctx, source + 2 * i, cases[i].in);
            // Written after the source pixels on purpose: in place with a count of 4, this slot is
            // the fifth source pixel and would otherwise overwrite the marker.
            write16(ctx, destination + 2 * count, 0x1234);  // past the pixels: untouched
            run(at::convert_565_to_555[build()], {.ecx = count, .esi = source, .edi = destination});
            for (uint32_t i = 0; i < count; ++i)
                EXPECT_EQ(read16(ctx, destination + 2 * i), cases[i].out) << count << " " << in_place << " " << i;
            EXPECT_EQ(read16(ctx, destination + 2 * count), 0x1234);
        }
    }
    uint32_t buffer = room(8);
    write16(ctx, buffer, 0xffff);
    run(at::convert_565_to_555[build()], {.ecx = 0, .esi = buffer, .edi = buffer});
    // The count is taken as signed, so -3 converts nothing, just like 0. Read as unsigned it would
    // run over far more than this buffer.
    run(at::convert_565_to_555[build()], {.ecx = static_cast<uint32_t>(-3), .esi = buffer, .edi = buffer});
    EXPECT_EQ(read16(ctx, buffer), 0xffff);
}

TEST_P(EngineViewport, BeginFrameResetsTheFrame) {
    const uint32_t reset = at::span_buffer_reset[build()];
    // The address is a template argument of the double, so it must be a compile-time constant and
    // the build is chosen between two instantiations.
    register_function(reset, build() == EngineBuild::software ? front_double<at::span_buffer_reset.software>
                                                              : front_double<at::span_buffer_reset.glide>);
    put_matrix(at::view_camera_matrix[build()], {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    // Stale nonzero values go in first, so each reset or copy below is visible.
    put32(at::texture_use_counter[build()], 77);
    put32(at::frame_texture_downloads[build()], 5);
    put32(at::deferred_queue_end[build()], 0x1234);
    if (build() == EngineBuild::software) put32(at::deferred_queue_2_end[build()], 0x1234);
    for (uint32_t i = 0; i < 3; ++i) put32(at::frame_counters[build()] + 4 * i, 9);
    // Two different x87 control words: 0x0c7f truncates at single precision, 0x037f rounds to
    // nearest at extended precision. The checks below can then tell which one is loaded.
    write16(ctx, at::fpu_render_word[build()], 0x0c7f);
    write16(ctx, at::fpu_caller_word[build()], 0x037f);

    // The span buffer is reset only while its off flag is 0. The checks after the loop see the
    // state left by the second pass, with the flag set.
    for (uint32_t off : {0u, 1u}) {
        front_log() = {};
        put32(at::span_buffer_off[build()], off);
        Registers r = run(at::begin_frame[build()], {.eax = 1, .ebx = 2, .ecx = 3, .edx = 4, .esi = 5, .edi = 6});
        EXPECT_EQ(r.eax, 1u);
        EXPECT_EQ(r.edi, 6u);
        EXPECT_EQ(front_log().calls, off == 0 ? std::vector<uint32_t>{reset} : std::vector<uint32_t>{});
    }
    EXPECT_EQ(ctx.fpu_control, 0x0c7f);
    EXPECT_EQ(word(at::frame_start_use_counter[build()]), 77);
    EXPECT_EQ(word(at::frame_texture_downloads[build()]), 0);
    // An emptied queue has an end pointer holding the address just after the pointer itself, not
    // zero.
    EXPECT_EQ(static_cast<uint32_t>(word(at::deferred_queue_end[build()])), at::deferred_queue_end[build()] + 4);
    if (build() == EngineBuild::software) {
        EXPECT_EQ(static_cast<uint32_t>(word(at::deferred_queue_2_end[build()])), at::deferred_queue_2_end[build()] + 4);
    }
    uint32_t out = room(12);
    run(at::get_frame_counters[build()], {.eax = out, .ebx = out + 4, .ecx = out + 8});
    EXPECT_EQ(word(out, 0), 0);
    EXPECT_EQ(word(out, 1), 0);
    EXPECT_EQ(word(out, 2), 0);
    // Matrix entries are fixed point with 0x4000 as one, so the float copy holds 1.0.
    EXPECT_EQ(f32(at::view_camera_matrix_f[build()], 0), 1.0f);
    EXPECT_EQ(matrix(at::facing_matrix_a[build()]), kIdentity);
    EXPECT_EQ(matrix(at::facing_matrix_b[build()]), kIdentity);

    run(at::end_frame[build()], {});
    EXPECT_EQ(ctx.fpu_control, 0x037f);
}

TEST_P(EngineViewport, FacingMatricesTurnTheCameraByItsOwnAngles) {
    uint32_t camera = at::view_camera_matrix[build()];
    run(at::rotation_matrix[build()], {.ebx = 300, .ecx = 700, .edx = 1500, .edi = camera});
    // Turns the span buffer off so that begin_frame does not call its reset, for which this test
    // registers no double.
    put32(at::span_buffer_off[build()], 1);
    run(at::begin_frame[build()], {});
    std::vector<int32_t> a = matrix(at::facing_matrix_a[build()]), b = matrix(at::facing_matrix_b[build()]);

    uint32_t expected = room(40);
    // The expected matrices are rebuilt with the engine's own routines: the angle of words 1 and 4
    // turns the camera about z, and the negated angle of words 6 and 8 turns it about y.
    Registers angle = run(at::atan2_angle[build()], {.eax = static_cast<uint32_t>(word(camera, 1)),
                                                     .ebx = static_cast<uint32_t>(word(camera, 4))});
    run(at::rotate_matrix_about_z[build()], {.eax = angle.eax, .ebx = camera, .edi = expected});
    EXPECT_EQ(a, matrix(expected));
    angle = run(at::atan2_angle[build()], {.eax = static_cast<uint32_t>(word(camera, 6)),
                                           .ebx = static_cast<uint32_t>(word(camera, 8))});
    run(at::rotate_matrix_about_y[build()], {.eax = 0u - angle.eax, .ebx = camera, .edi = expected});
    EXPECT_EQ(b, matrix(expected));
    // The three camera angles are all nonzero so that the two results differ and a mix-up of the
    // matrices cannot pass.
    EXPECT_NE(a, b);
}

TEST_P(EngineViewport, PoolUse) {
    put32(at::pool_pointer[build()], 0x30000100);
    uint32_t out = room(4);
    // The use is the pool pointer less the base in EAX, 0x30000100 - 0x30000000 = 0x100. It is
    // stored through EBX and also left in ECX.
    Registers r = run(at::get_pool_used[build()], {.eax = 0x30000000, .ebx = out});
    EXPECT_EQ(word(out), 0x100);
    EXPECT_EQ(r.ecx, 0x100u);
}

RECOMP_BOTH_BUILDS(EngineViewport);

}  // namespace
}  // namespace recomp::test
