// The scalar and position spline parameter nodes' value queries: the cubic segment between the cursor keys,
// checked bit for bit against an oracle with the same term order and the same float roundings.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <utility>
#include <vector>

#include "anim/anim_fixture.h"

namespace recomp::test {
namespace {

// Drives the guest's spline nodes through their own entry points and compares the bits they write
// with values worked out on the host. A typical case serialises keys into an archive, lets a guest
// track read it, binds a node, moves the node's two key cursors to a time and evaluates into a
// buffer prefilled with a marker word. Time travels through g_now, which a fake playback object
// hands to the guest, so the cursors must be moved after g_now changes and before the evaluation.
// Blended scalar and position results are held against oracle(), while rotations are held against
// the guest's own squad and matrix routines.
constexpr uint32_t kNodeVtable = 0x7E410000, kAnimatedVtable = 0x7E410040, kPlaybackVtable = 0x7E410080,
                   kAnimatedType = 0x4f74a0;
constexpr uint32_t kScalarTrackConstruct = 0x4aab1e, kScalarTrackRead = 0x4ae640, kScalarBind = 0x4aa738,
                   kScalarFindKeys = 0x4aa81c, kScalarParamT = 0x4aa92a, kScalarEvaluate = 0x4aa9df;
constexpr uint32_t kPositionTrackConstruct = 0x4abaee, kPositionTrackRead = 0x4ae6d0, kPositionBind = 0x4ab671,
                   kPositionFindKeys = 0x4ab755, kPositionParamT = 0x4ab863, kPositionEvaluate = 0x4ab918;
// Prefill for output buffers: a word that still holds this after a call was not written.
constexpr uint32_t kUntouched = 0xAAAAAAAAu;

// Shared with the guest callbacks below, which are plain functions and can't reach the fixture.
// The fixture's constructor sets g_animated anew for each test, and seek() sets g_now.
float g_now = 0;
uint32_t g_animated = 0;
void node_time_source(CpuContext& ctx) { return_stdcall(ctx, 0, g_animated); }
// The clip time goes back on the x87 stack, as a float-returning guest function does it, so
// nothing is passed in a register.
void playback_clip_time(CpuContext& ctx) {
    fpu_push(ctx, g_now);
    return_stdcall_void(ctx, 0);
}

// The segment as the game computes it: rounded h, u, t², p1, p2; or, with `rounded` false, all in double.
float oracle(float span, float t, float v0, float out0, float in1, float v1, bool rounded = true) {
    auto r32 = [rounded](double v) { return rounded ? double(float(v)) : v; };
    const double w = 3.0, one = 1.0;
    // The order and grouping of the operations are part of the expected result, because
    // floating-point sums and products are not associative. Reordering a term that is equal on
    // paper can change the last bit and fail the comparisons.
    double h = r32(span / w), u = r32(one - t), t2 = r32(double(t) * t);
    // Both control points add a third of the span times a tangent. The in tangent is added too,
    // not subtracted, so its sign is already the one stored in the key.
    double p1 = r32(v0 + h * out0), p2 = r32(v1 + h * in1);
    // Nested form of u³v0 + 3u²t·p1 + 3ut²·p2 + t³v1. With span 1, t 0.25, values 10 and 20 and
    // zero tangents, r goes 7.5, then 0.75 × (7.5 + 7.5) = 11.25, then 0.75 × (11.25 + 3.75) =
    // 11.25, and the last term adds 0.3125 to give 11.5625.
    double r = w * (t * p1);
    r = u * ((u * v0) + r);
    r = u * (r + w * (t2 * p2));
    r = r + t * (t2 * v1);
    return float(r);
}

// Guest entry points of one node family plus the shape of its keys. `components` is the number of
// floats an evaluation writes for scalars and positions, and `key_class` indexes kKeyClassNames,
// whose entry must match the track's family or the read is refused.
struct Family {
    uint32_t construct, read, bind, find_keys, param_t, evaluate, components;
    int key_class;
};
constexpr Family kScalar{kScalarTrackConstruct, kScalarTrackRead, kScalarBind, kScalarFindKeys,
                         kScalarParamT, kScalarEvaluate, 1, 3};
constexpr Family kPosition{kPositionTrackConstruct, kPositionTrackRead, kPositionBind, kPositionFindKeys,
                           kPositionParamT, kPositionEvaluate, 3, 4};

// A key: its time, then per component value, in tangent, out tangent.
struct Key {
    float time;
    std::vector<std::array<float, 3>> c;  // {value, in, out} per component
};

class SplineEvaluation : public AnimTest {
protected:
    // Builds the guest objects that the time query walks through: the node's fourth virtual
    // function returns the animated object, and the eighth virtual function of the part at +0x50
    // returns the time. The float constants sit at fixed guest addresses and must be in place
    // before guest code runs.
    SplineEvaluation() {
        register_function(0x7E410100, node_time_source);
        register_function(0x7E410110, playback_clip_time);
        put_words(kNodeVtable, {0, 0, 0, 0x7E410100});
        put_words(kPlaybackVtable, {0, 0, 0, 0, 0, 0, 0, 0x7E410110});
        g_animated = guest_alloc(ctx, 0x98);
        put32(g_animated, kAnimatedVtable);
        put32(g_animated + 0x50, kPlaybackVtable);
        anim_log().casts[{kAnimatedVtable, kAnimatedType}] = 0;
        write_f32(ctx, 0x4b38f0, 0.0f);
        write_f32(ctx, 0x4b38e0, 0.0001f);
        write_f32(ctx, 0x4b38f4, 0.5f);
        write_f32(ctx, 0x4b38f8, 3.0f);
        write_f32(ctx, 0x4b38fc, 1.0f);
        // Indexed by the version of the track base's body. The archives here store version 3, so
        // their reads take the last entry, which expects nothing but the controller body.
        put_words(0x4a2ea8, {0x4a271f, 0x4a29e3, 0x4a2cec, 0x4a2e57});
    }
    // Goes through the real archive read instead of poking keys into memory, so the track owns a
    // key array laid out by the guest itself. A scalar key takes 2 + 4 + 12 = 18 bytes in the
    // stream, a position key 2 + 4 + 36 = 42.
    uint32_t node_bound_to(const Family& f, const std::vector<Key>& keys) {
        uint32_t node = guest_alloc(ctx, 0x68);
        put32(node, kNodeVtable);
        uint32_t track = guest_alloc(ctx, 0x84);
        call_thiscall(f.construct, track, {1});
        Archive a;
        a.u16(1).u32(static_cast<uint32_t>(keys.size()));
        // The class name is present only when at least one key follows; an empty section is just
        // the version and a zero count.
        if (!keys.empty()) a.text(kKeyClassNames[f.key_class]);
        for (const Key& k : keys) {
            a.u16(0).f32(k.time);
            for (int part = 0; part < 3; ++part)  // values, then in tangents, then out tangents
                for (uint32_t i = 0; i < f.components; ++i) a.f32(k.c[i][part]);
        }
        feed(a.u16(3).controller("c"));
        EXPECT_EQ(call_thiscall(f.read, track + 0x80, {stream}), 1u);
        write32(ctx, track + 8, read32(ctx, track + 8) + 1);
        call_thiscall(f.bind, node, {track, 7});
        return node;
    }
    // Moves the cursors to `now`; the node's parameter there, as the evaluation takes it.
    float seek(const Family& f, uint32_t node, float now) {
        // Has to come first, since the cursor search asks the fake playback object for the time.
        // The parameter query then leaves its result on the x87 stack, and popping it here keeps
        // that stack balanced for the next call.
        g_now = now;
        call_thiscall(f.find_keys, node + 0x60, {0xDEAD});
        call_thiscall(f.param_t, node, {});
        return float(fpu_pop(ctx));
    }
    // Returns raw words, not floats, so callers can compare NaN payloads and last bits. Four words
    // are reserved even for one component, which leaves at least one marker word past the result
    // to reveal an overrun.
    std::array<uint32_t, 4> evaluate(const Family& f, uint32_t node) {
        uint32_t out = guest_alloc(ctx, 16);
        put_words(out, {kUntouched, kUntouched, kUntouched, kUntouched});
        call_thiscall(f.evaluate, node, {out, 0x1111, 0x2222});
        return {read32(ctx, out), read32(ctx, out + 4), read32(ctx, out + 8), read32(ctx, out + 12)};
    }
};

// Only the value and out tangent of `k0` and the value and in tangent of `k1` enter the segment.
// Several cases give the other two tangents nonzero values, so picking the wrong one changes the
// result.
struct SegmentCase {
    float t0, t1;
    std::array<float, 3> k0, k1;  // value, in, out
    float now;
};
constexpr SegmentCase kSegments[] = {
    {0.0f, 1.0f, {10, 0, 0}, {20, 0, 0}, 0.25f},           // zero tangents: the smooth step
    {0.0f, 2.0f, {1.5f, 0, 0.7f}, {-3.25f, 1.3f, 9}, 0.3f},
    {0.1f, 0.7f, {0.123f, -4, 2.2f}, {7.77f, -0.9f, 5}, 0.41f},
    {-2.0f, 5.0f, {100.1f, 3, -33.3f}, {-0.001f, -17, 2}, 4.9f},
    {1.0f, 1.3f, {3.3f, 0.01f, 1e-3f}, {3.31f, -0.02f, 7}, 1.17f},
};

TEST_F(SplineEvaluation, ScalarSegmentsMatchTheOracleBitForBit) {
    for (const SegmentCase& c : kSegments) {
        uint32_t node = node_bound_to(kScalar, {{c.t0, {c.k0}}, {c.t1, {c.k1}}});
        // The parameter is taken from the node, so this test pins down the blend alone and not how
        // the parameter is derived.
        float t = seek(kScalar, node, c.now);
        float span = float(double(c.t1) - c.t0);
        std::array<uint32_t, 4> out = evaluate(kScalar, node);
        EXPECT_EQ(out[0], bits_of(oracle(span, t, c.k0[0], c.k0[2], c.k1[1], c.k1[0]))) << c.now;
        EXPECT_EQ(out[1], kUntouched) << "exactly 4 bytes written";
    }
}

// At t = 0 every term but u³v0 has a zero factor and u is 1; at t = 1 u is 0 and only t³v1 is
// left. The large tangents therefore must not leave a trace, not even in the last bit.
TEST_F(SplineEvaluation, TheEndsOfASegmentAreTheKeyValuesExactly) {
    uint32_t node = node_bound_to(kScalar, {{0.0f, {{0.1f, 5, -7}}}, {1.0f, {{0.7f, 11, 13}}}});
    seek(kScalar, node, 0.0f);
    EXPECT_EQ(evaluate(kScalar, node)[0], bits_of(0.1f));
    seek(kScalar, node, 1.0f);
    EXPECT_EQ(evaluate(kScalar, node)[0], bits_of(0.7f));
}

TEST_F(SplineEvaluation, ZeroTangentsGiveTheSmoothStep) {
    uint32_t node = node_bound_to(kScalar, {{0.0f, {{0, 0, 0}}}, {1.0f, {{1, 0, 0}}}});
    for (float now : {0.25f, 0.5f, 0.75f}) {
        seek(kScalar, node, now);
        // Compared within a few units in the last place, since this closed form rounds differently
        // from the nested one. With keys at 0 and 1 the parameter equals `now`: 0.25 gives 0.0625
        // × 2.5 = 0.15625.
        EXPECT_FLOAT_EQ(std::bit_cast<float>(evaluate(kScalar, node)[0]), now * now * (3 - 2 * now)) << now;
    }
}

// Keeping h, u, t², p1 and p2 in double changes the last bit for some segments; the evaluation rounds them.
TEST_F(SplineEvaluation, TheIntermediatesAreRoundedToFloat) {
    int differing = 0;
    // Scans up to 39 candidate segments and stops after three useful ones. The largest time is
    // 0.013 × 39 + 0.0017 = 0.5087, still inside the segment that ends at 0.7.
    for (int i = 1; i < 40 && differing < 3; ++i) {
        float now = 0.013f * float(i) + 0.0017f, v0 = 1.1f * float(i), out0 = 0.37f * float(i), in1 = -2.9f,
              v1 = 5.3f;
        float t1 = 0.7f;
        float t = float(double(now) / double(t1));
        // Candidates where both ways of rounding agree prove nothing and are skipped before any
        // guest work is done.
        if (oracle(t1, t, v0, out0, in1, v1) == oracle(t1, t, v0, out0, in1, v1, false)) continue;
        ++differing;
        uint32_t node = node_bound_to(kScalar, {{0.0f, {{v0, 0, out0}}}, {t1, {{v1, in1, 0}}}});
        // The candidate was chosen with a parameter computed on the host, so the node must arrive
        // at exactly the same one or the expected value below would not apply.
        ASSERT_EQ(seek(kScalar, node, now), t);
        EXPECT_EQ(evaluate(kScalar, node)[0], bits_of(oracle(t1, t, v0, out0, in1, v1))) << i;
    }
    // Without this the test would pass without checking anything if no candidate told the two
    // apart.
    EXPECT_GT(differing, 0) << "no case tells the roundings apart";
}

TEST_F(SplineEvaluation, KeysNotApartNeverBlendAndCopyTheValueBitForBit) {
    // Loading it on the x87 stack would set the quiet bit and turn 0x7f800001 into 0x7fc00001, so
    // getting the same bits back means the value was copied as an integer word.
    const float odd = std::bit_cast<float>(0x7f800001u);  // a signalling NaN: an x87 load would change it
    for (const Family* f : {&kScalar, &kPosition}) {
        std::vector<std::array<float, 3>> first(f->components, {odd, 1, 1}), second(f->components, {4, 1, 1});
        uint32_t node = node_bound_to(*f, {{1.0f, first}, {1.0f, second}, {3.0f, second}});
        uint32_t single = node_bound_to(*f, {{2.0f, first}});
        // Before, on and after the only key: both cursors have just that key to stand on, so no
        // time may lead to a blend.
        for (float now : {0.0f, 2.0f, 5.0f}) {
            seek(*f, single, now);
            std::array<uint32_t, 4> out = evaluate(*f, single);
            for (uint32_t i = 0; i < f->components; ++i) EXPECT_EQ(out[i], 0x7f800001u) << now;
            EXPECT_EQ(out[f->components], kUntouched);
        }
        // Right after binding both cursors are on the first key.
        std::array<uint32_t, 4> out = evaluate(*f, node);
        EXPECT_EQ(out[0], 0x7f800001u);
    }
}

TEST_F(SplineEvaluation, AnUnboundOrKeylessNodeLeavesTheBufferUnwritten) {
    for (const Family* f : {&kScalar, &kPosition}) {
        uint32_t unbound = guest_alloc(ctx, 0x68);
        // The vtable is the only field set by hand. No seek is made either, as there is no track
        // whose keys the cursors could search.
        put32(unbound, kNodeVtable);
        EXPECT_EQ(evaluate(*f, unbound)[0], kUntouched);
        uint32_t keyless = node_bound_to(*f, {});
        EXPECT_EQ(evaluate(*f, keyless)[0], kUntouched);
    }
}

TEST_F(SplineEvaluation, PositionComponentsAreIndependentCurves) {
    for (const SegmentCase& c : kSegments) {
        // Component i uses the case's values scaled by i + 1, so the three curves differ.
        std::vector<std::array<float, 3>> a, b;
        for (int i = 0; i < 3; ++i) {
            float s = float(i + 1);
            a.push_back({c.k0[0] * s, c.k0[1] * s, c.k0[2] * s});
            b.push_back({c.k1[0] * s, c.k1[1] * s, c.k1[2] * s});
        }
        // One node yields all three curves from a single parameter, so each component has to use
        // its own value and tangents while sharing span and t.
        uint32_t node = node_bound_to(kPosition, {{c.t0, a}, {c.t1, b}});
        float t = seek(kPosition, node, c.now);
        float span = float(double(c.t1) - c.t0);
        std::array<uint32_t, 4> out = evaluate(kPosition, node);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(out[i], bits_of(oracle(span, t, a[i][0], a[i][2], b[i][1], b[i][0]))) << c.now << " " << i;
        EXPECT_EQ(out[3], kUntouched) << "exactly 12 bytes written";
    }
}

// --- The rotation family --------------------------------------------------------------------------------------

constexpr Family kRotation{0x4acbb3, 0x4ae760, 0x4ac7d3, 0x4ac8b7, 0x4ac9c5, 0x4aca7a, 4, 5};

// Adds the constants and C runtime imports that the quaternion code uses. It keeps the base
// fixture's fake time source, so seek() works unchanged for rotations.
class SplineRotationEvaluation : public SplineEvaluation {
protected:
    SplineRotationEvaluation() {
        put_matrix4_data();
        write_f64(ctx, 0x4b3c50, 3.141592653589793);
        write_f64(ctx, 0x4b3c70, 0.5);
        write_f64(ctx, 0x4b3c58, 1e-6);
        write_f64(ctx, 0x4b3c60, 1.0);
        write_f64(ctx, 0x4b3c68, 1.0);
        write_f32(ctx, 0x4b3c78, 1.0f);
        write_f32(ctx, 0x4b3c80, 2.0f);
        write_f32(ctx, 0x4b3c84, -0.25f);
        // The guest calls these through import slots at fixed addresses, which must be bound
        // before any rotation is evaluated.
        bind_crt_import(0x5256ac, "msvcrt.dll", "acos");
        bind_crt_import(0x52568c, "msvcrt.dll", "sin");
        bind_crt_import(0x525688, "msvcrt.dll", "cos");
        bind_crt_import(0x52564c, "msvcrt.dll", "atan2");
    }
    // A separate builder is needed because node_bound_to writes three floats per component, while
    // a rotation key stores only its time and one quaternion. That makes 2 + 4 + 16 = 22 bytes in
    // the stream against 0x38 in memory, where the two control quaternions follow the value.
    uint32_t node_with(const std::vector<std::pair<float, std::array<float, 4>>>& keys) {
        uint32_t node = guest_alloc(ctx, 0x68);
        put32(node, kNodeVtable);
        uint32_t track = guest_alloc(ctx, 0x84);
        call_thiscall(kRotation.construct, track, {1});
        Archive a;
        a.u16(1).u32(static_cast<uint32_t>(keys.size()));
        if (!keys.empty()) a.text(kKeyClassNames[kRotation.key_class]);
        for (const auto& [time, q] : keys) a.u16(0).f32(time).f32(q[0]).f32(q[1]).f32(q[2]).f32(q[3]);
        feed(a.u16(3).controller("c"));
        EXPECT_EQ(call_thiscall(kRotation.read, track + 0x80, {stream}), 1u);
        write32(ctx, track + 8, read32(ctx, track + 8) + 1);
        call_thiscall(kRotation.bind, node, {track, 7});
        return node;
    }
    // Converts with the guest's own routine, so a comparison with it tests which quaternion was
    // converted, not the conversion itself.
    std::vector<uint32_t> matrix_of(uint32_t quaternion) {
        uint32_t m = guest_alloc(ctx, 64);
        call_thiscall(0x482756, m, {quaternion});
        std::vector<uint32_t> words;
        for (uint32_t i = 0; i < 16; ++i) words.push_back(read32(ctx, m + 4 * i));
        return words;
    }
    std::vector<uint32_t> evaluated(uint32_t node) {
        uint32_t out = guest_alloc(ctx, 68);
        // Sixteen matrix words and one marker word behind them.
        for (uint32_t i = 0; i < 17; ++i) put32(out + 4 * i, kUntouched);
        call_thiscall(kRotation.evaluate, node, {out, 0x1111, 0x2222});
        EXPECT_EQ(read32(ctx, out + 64), kUntouched) << "exactly 64 bytes written";
        std::vector<uint32_t> words;
        for (uint32_t i = 0; i < 16; ++i) words.push_back(read32(ctx, out + 4 * i));
        return words;
    }
};

// Components are in x, y, z, w order and hold the sine and cosine of half the angle: 0.7071 for 90
// degrees about z, 0.3827 and 0.9239 for 45 degrees about x.
const std::array<float, 4> kQuarterTurnZ{0, 0, 0.70710677f, 0.70710677f}, kIdentity{0, 0, 0, 1},
    kTiltX{0.38268343f, 0, 0, 0.9238795f};

TEST_F(SplineRotationEvaluation, ASegmentIsTheSquadOfTheKeysAndTheirControls) {
    uint32_t node = node_with({{0, kIdentity}, {1, kQuarterTurnZ}, {3, kTiltX}});
    // One time inside the first segment, one exactly on the middle key and two inside the second
    // segment, whose span is 2. At 1.7 the parameter is about 0.35.
    for (float now : {0.3f, 1.0f, 1.7f, 2.9f}) {
        float t = seek(kRotation, node, now);
        // The node keeps its two cursor keys here. They must be read after the seek, which may
        // have moved them.
        uint32_t a = read32(ctx, node + 0x44), b = read32(ctx, node + 0x48);
        uint32_t q = guest_alloc(ctx, 16);
        // The segment takes the second control of the key it leaves (+0x28) and the first control
        // of the key it reaches (+0x18), between the two values at +8. The parameter is passed as
        // its bit pattern because arguments are whole stack words.
        call_cdecl(0x4aef75, {q, a + 8, a + 0x28, b + 0x18, b + 8, bits_of(t)});
        EXPECT_EQ(evaluated(node), matrix_of(q)) << now;
    }
}

TEST_F(SplineRotationEvaluation, KeysNotApartConvertTheNearerKey) {
    uint32_t node = node_with({{1, kQuarterTurnZ}, {1, kTiltX}, {2, kIdentity}});
    uint32_t single = node_with({{2, kTiltX}});
    for (float now : {0.0f, 2.0f, 5.0f}) {
        seek(kRotation, single, now);
        // With both cursors on one key the matrix must come straight from that key's value at +8,
        // without a trip through the squad.
        EXPECT_EQ(evaluated(single), matrix_of(read32(ctx, single + 0x44) + 8)) << now;
    }
    // Right after binding both cursors are on the first key.
    EXPECT_EQ(evaluated(node), matrix_of(read32(ctx, node + 0x44) + 8));
}

TEST_F(SplineRotationEvaluation, AnUnboundOrKeylessNodeLeavesTheBufferUnwritten) {
    uint32_t unbound = guest_alloc(ctx, 0x68);
    put32(unbound, kNodeVtable);
    EXPECT_EQ(evaluated(unbound)[0], kUntouched);
    EXPECT_EQ(evaluated(node_with({}))[0], kUntouched);
}

}  // namespace
}  // namespace recomp::test
