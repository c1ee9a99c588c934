// The parameter nodes' generic operations over the six key strides (binding, duration, key search kept on the
// track's keys, interpolation parameter) and the position family's evaluation.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "anim/anim_fixture.h"

namespace recomp::test {
namespace {

// Builds parameter nodes and tracks in guest memory, runs the guest routines listed in a row on
// them and checks the cursors, parameters and values they leave. A row holds one family's guest
// addresses, its key size in bytes and the number of floats a key carries after its time. A track
// is read from an archive, bound to a node, then searched at the time set in g_now. That search
// comes before the parameter or an evaluation, because both work from the two key cursors it
// leaves in the node.
struct ParameterCase {
    int family;
    uint32_t track_construct, track_read, duration, bind, find_keys, param_t, stride, values;
};
// The family number indexes the key and track class names, so it has to match the order of those
// tables. The stride can't be computed from the value count: family 1 has 4 x (3 + 2) = 0x14
// bytes, but family 5 has 4 values and 0x38 bytes, where the same sum gives 24.
constexpr ParameterCase kParameters[] = {
    {0, 0x4a7e0a, 0x4ae490, 0x4a7a53, 0x4a7aa2, 0x4a7b86, 0x4a7c94, 0x0c, 1},
    {1, 0x4a8cb6, 0x4ae520, 0x4a8873, 0x4a88cb, 0x4a89af, 0x4a8abd, 0x14, 3},
    {2, 0x4a9bb9, 0x4ae5b0, 0x4a97a4, 0x4a97f3, 0x4a98d7, 0x4a99e5, 0x18, 4},
    {3, 0x4aab1e, 0x4ae640, 0x4aa6e0, 0x4aa738, 0x4aa81c, 0x4aa92a, 0x14, 3},
    {4, 0x4abaee, 0x4ae6d0, 0x4ab617, 0x4ab671, 0x4ab755, 0x4ab863, 0x2c, 9},
    {5, 0x4acbb3, 0x4ae760, 0x4ac77c, 0x4ac7d3, 0x4ac8b7, 0x4ac9c5, 0x38, 4},
};
constexpr uint32_t kNodeVtable = 0x7E400000, kAnimatedVtable = 0x7E400040, kPlaybackVtable = 0x7E400080,
                   kAnimatedType = 0x4f74a0;
constexpr uint32_t kEvaluate = 0x4a8b72;

// The clip time the playback double reports. It is read at the moment of the call, so a test can
// change it after a search without moving the cursors.
float g_now = 0;
uint32_t g_animated = 0;
void node_time_source(CpuContext& ctx) { return_stdcall(ctx, 0, g_animated); }
// A float result travels on the FPU stack, so the value is pushed and the return itself carries
// none.
void playback_clip_time(CpuContext& ctx) {
    fpu_push(ctx, g_now);
    return_stdcall_void(ctx, 0);
}

class Parameters : public AnimTest {
protected:
    // Wires the path by which a node learns the time: slot 3 of the node's vtable gives the
    // animated object, and slot 7 of the playback vtable at +0x50 of that object gives g_now. The
    // object is allocated anew for each test, so g_animated has to be refreshed here.
    Parameters() {
        register_function(0x7E400100, node_time_source);
        register_function(0x7E400110, playback_clip_time);
        put_words(kNodeVtable, {0, 0, 0, 0x7E400100});
        put_words(kPlaybackVtable, {0, 0, 0, 0, 0, 0, 0, 0x7E400110});
        g_animated = guest_alloc(ctx, 0x98);
        put32(g_animated, kAnimatedVtable);
        put32(g_animated + 0x50, kPlaybackVtable);
        anim_log().casts[{kAnimatedVtable, kAnimatedType}] = 0;
        // The routines read these floats from guest memory: the elapsed time that is returned as
        // the parameter itself, the key span needed for blending, and the parameter above which
        // key B is taken whole when the span is too small. Some tests overwrite one of them.
        write_f32(ctx, 0x4b38f0, 0.0f);
        write_f32(ctx, 0x4b38e0, 0.0001f);
        write_f32(ctx, 0x4b38f4, 0.5f);
        put_words(0x4a2ea8, {0x4a271f, 0x4a29e3, 0x4a2cec, 0x4a2e57});
    }
    // Only the vtable is filled in; the tests of an unbound node use it in exactly this state.
    uint32_t make_node() {
        uint32_t node = guest_alloc(ctx, 0x68);
        put32(node, kNodeVtable);
        return node;
    }
    // A track of the family with keys at the given times, value i x 10 + component.
    uint32_t make_track(const ParameterCase& p, const std::vector<float>& times) {
        uint32_t track = guest_alloc(ctx, 0x84);
        call_thiscall(p.track_construct, track, {1});
        // The archive holds the key count, the key class name once, then the keys, each led by a
        // zero word. Without keys the name is left out as well. Component 1 of key 2 gets 2 x 10 +
        // 1 = 21.
        Archive a;
        a.u16(1).u32(static_cast<uint32_t>(times.size()));
        if (!times.empty()) a.text(kKeyClassNames[p.family]);
        for (size_t i = 0; i < times.size(); ++i) {
            a.u16(0).f32(times[i]);
            for (uint32_t v = 0; v < p.values; ++v) a.f32(float(i) * 10.0f + float(v));
        }
        a.u16(3).controller("c");
        feed(a);
        // The read entry takes the address at +0x80 as its this pointer, not the start of the
        // track.
        EXPECT_EQ(call_thiscall(p.track_read, track + 0x80, {stream}), 1u);
        return track;
    }
    // The bind routine releases the reference it is passed, so the count at +8 is raised first;
    // without that, a bind would use up a reference held elsewhere. The second argument, 7, is
    // found again in the node at +0x38.
    uint32_t bind(const ParameterCase& p, uint32_t node, uint32_t track) {
        write32(ctx, track + 8, read32(ctx, track + 8) + 1);  // the caller's by-value reference
        return call_thiscall(p.bind, node, {track, 7});
    }
    // g_now has to be set before the call, since the search asks the node for the time instead of
    // taking it as an argument. The routine runs on the part of the node at +0x60, and no
    // expectation depends on the argument 0xDEAD.
    void seek(const ParameterCase& p, uint32_t node, float now) {
        g_now = now;
        call_thiscall(p.find_keys, node + 0x60, {0xDEAD});
    }
    // The result has to be popped from the FPU stack, or it would stay there during later calls.
    double param(const ParameterCase& p, uint32_t node) {
        call_thiscall(p.param_t, node, {});
        return fpu_pop(ctx);
    }
    // The address of the key array is read from the track at +0x78, so this is valid only once the
    // track has been read. For family 3, key 2 lies 2 x 0x14 = 40 bytes in.
    uint32_t key(const ParameterCase& p, uint32_t track, uint32_t i) {
        return read32(ctx, track + 0x78) + i * p.stride;
    }
};

class AllParameters : public Parameters, public ::testing::WithParamInterface<ParameterCase> {};

// Cursor A is at +0x44 and cursor B at +0x48 of the node. The parameter is the time since A
// divided by the span from A to B: at 1.5, between keys 1 and 2, it is 0.5 / 1 = 0.5.
TEST_P(AllParameters, TheSearchBracketsTheTimeAndTheParameterPlacesIt) {
    const ParameterCase& p = GetParam();
    uint32_t node = make_node(), track = make_track(p, {0.0f, 1.0f, 2.0f});
    EXPECT_EQ(bind(p, node, track), 1u);
    EXPECT_EQ(read32(ctx, node + 0x34), track);
    EXPECT_EQ(read32(ctx, node + 0x38), 7u);
    EXPECT_EQ(read32(ctx, node + 0x44), key(p, track, 0));
    EXPECT_EQ(read32(ctx, node + 0x48), key(p, track, 0));
    // Time 0 is the first key's own time, so both cursors still share key 0 afterwards.
    seek(p, node, 0.0f);
    EXPECT_EQ(read32(ctx, node + 0x44), key(p, track, 0));
    EXPECT_EQ(read32(ctx, node + 0x48), key(p, track, 0));
    struct Step {
        float now;
        uint32_t a, b;
        double param;
    };
    // One node goes through all the steps, so a search starts from the cursors the last one left,
    // and the order matters. A time that falls on a key stays in the interval before it here: 1.0,
    // reached from keys 0 and 1, gives those two with parameter 1, not keys 1 and 2 with parameter
    // 0.
    const Step steps[] = {{1.5f, 1, 2, 0.5}, {2.0f, 1, 2, 1.0}, {0.25f, 0, 1, 0.25}, {1.0f, 0, 1, 1.0}};
    for (const Step& s : steps) {
        seek(p, node, s.now);
        EXPECT_EQ(read32(ctx, node + 0x44), key(p, track, s.a)) << s.now;
        EXPECT_EQ(read32(ctx, node + 0x48), key(p, track, s.b)) << s.now;
        EXPECT_EQ(param(p, node), s.param) << s.now;
    }
    call_thiscall(p.duration, node, {});
    EXPECT_EQ(fpu_pop(ctx), 2.0);
}

TEST_P(AllParameters, TheSearchStopsAtTheFirstAndLastKey) {
    const ParameterCase& p = GetParam();
    uint32_t node = make_node(), track = make_track(p, {0.0f, 1.0f, 2.0f});
    bind(p, node, track);
    // Past either end the search rests on the outermost pair: 9.0 leaves keys 1 and 2, and -3.0
    // walks back to keys 0 and 1.
    seek(p, node, 9.0f);
    EXPECT_EQ(read32(ctx, node + 0x44), key(p, track, 1));
    EXPECT_EQ(read32(ctx, node + 0x48), key(p, track, 2));
    seek(p, node, -3.0f);
    EXPECT_EQ(read32(ctx, node + 0x44), key(p, track, 0));
    EXPECT_EQ(read32(ctx, node + 0x48), key(p, track, 1));

    // A single key can't form a pair, so both cursors stay on it for times on either side.
    uint32_t single = make_node(), one = make_track(p, {4.0f});
    bind(p, single, one);
    for (float now : {9.0f, -1.0f}) {
        seek(p, single, now);
        EXPECT_EQ(read32(ctx, single + 0x44), key(p, one, 0));
        EXPECT_EQ(read32(ctx, single + 0x48), key(p, one, 0));
    }
}

constexpr float kUnordered = std::numeric_limits<float>::quiet_NaN();

TEST_P(AllParameters, AnElapsedTimeEqualToTheGamesConstantIsTheParameter) {
    const ParameterCase& p = GetParam();
    // A constant other than the fixture's 0 makes the shortcut visible. The keys are 2 apart, so
    // dividing at 2.5 would give 0.25, while the elapsed 0.5 equals the constant and is returned
    // as it is. At 3.5 the elapsed 1.5 differs from it, and 1.5 / 2 = 0.75 is computed.
    write_f32(ctx, 0x4b38f0, 0.5f);
    uint32_t node = make_node(), track = make_track(p, {0.0f, 2.0f, 4.0f});
    bind(p, node, track);
    struct Step {
        float now;
        double param;
    } steps[] = {{2.5f, 0.5} /* the constant, not 0.5 / 2 */, {3.5f, 0.75}, {2.0f, 0.0}};
    for (const Step& s : steps) {
        seek(p, node, s.now);
        // Key A has to be key 1, or the elapsed time would be measured from another key and the
        // expected values would not apply. The step to 2.0 comes after the cursors have reached
        // keys 1 and 2, and they stay there.
        ASSERT_EQ(read32(ctx, node + 0x44), key(p, track, 1)) << s.now;
        EXPECT_EQ(param(p, node), s.param) << s.now;
    }
    // An unordered elapsed time compares as equal: the constant again.
    g_now = kUnordered;
    // No search runs here, so A is still key 1. Dividing would give NaN, so 0.5 can only be the
    // constant.
    EXPECT_EQ(param(p, node), 0.5);
    // The elapsed time is now an ordinary 1.5, for which the division would give 0.75; NaN shows
    // that the constant was returned.
    write_f32(ctx, 0x4b38f0, kUnordered);
    g_now = 3.5f;
    EXPECT_TRUE(std::isnan(param(p, node))) << "an unordered constant is the parameter";
}

TEST_P(AllParameters, AnUnorderedTimeLeavesTheCursorsAndAnUnorderedKeyIsWalkedPast) {
    const ParameterCase& p = GetParam();
    uint32_t node = make_node(), track = make_track(p, {0.0f, 1.0f, 2.0f});
    bind(p, node, track);
    // Moves the cursors off key 0 first, so that an unordered search which reset them would be
    // noticed.
    seek(p, node, 1.5f);
    seek(p, node, kUnordered);
    EXPECT_EQ(read32(ctx, node + 0x44), key(p, track, 1));
    EXPECT_EQ(read32(ctx, node + 0x48), key(p, track, 2));

    // Neither walk stops on a key whose time compares unordered with the node's time.
    uint32_t walker = make_node(), gap = make_track(p, {0.0f, kUnordered, 2.0f, 3.0f});
    bind(p, walker, gap);
    // Going forwards to 2.5 and then back to 0.5, the search has to pass key 1 both times. That
    // key can still end up as cursor B, being the neighbour of key 0 in the array.
    seek(p, walker, 2.5f);
    EXPECT_EQ(read32(ctx, walker + 0x44), key(p, gap, 2));
    EXPECT_EQ(read32(ctx, walker + 0x48), key(p, gap, 3));
    seek(p, walker, 0.5f);
    EXPECT_EQ(read32(ctx, walker + 0x44), key(p, gap, 0));
    EXPECT_EQ(read32(ctx, walker + 0x48), key(p, gap, 1));
}

TEST_P(AllParameters, AKeylessOrUnboundNodeHasDurationZeroAndNoCursors) {
    const ParameterCase& p = GetParam();
    uint32_t node = make_node(), track = make_track(p, {});
    bind(p, node, track);
    EXPECT_EQ(read32(ctx, node + 0x44), 0u);
    // There is no key for the cursors to point to, so the search and the duration have to cope
    // with null cursors. The node without a track below must give the same results.
    seek(p, node, 1.0f);
    call_thiscall(p.duration, node, {});
    EXPECT_EQ(fpu_pop(ctx), 0.0);
    uint32_t unbound = make_node();
    call_thiscall(p.duration, unbound, {});
    EXPECT_EQ(fpu_pop(ctx), 0.0);
    seek(p, unbound, 1.0f);
    EXPECT_EQ(read32(ctx, unbound + 0x44), 0u);
}

TEST_P(AllParameters, BindingAgainKeepsTheTrackAlive) {
    const ParameterCase& p = GetParam();
    uint32_t node = make_node(), track = make_track(p, {0.0f, 1.0f});
    // Sets the count to a known 1. The first bind ends at 2, the test's reference and the node's.
    // The second ends at 2 again, because the node gives up its old reference in exchange for a
    // new one to the same track.
    put32(track + 8, 1);  // the test's own reference
    bind(p, node, track);
    EXPECT_EQ(read32(ctx, track + 8), 2u);
    bind(p, node, track);
    EXPECT_EQ(read32(ctx, track + 8), 2u);
}

// The track class names become the test names. gtest requires these to be unique and made of
// letters, digits and underscores, so a new row needs such a name too.
INSTANTIATE_TEST_SUITE_P(AllFamilies, AllParameters, ::testing::ValuesIn(kParameters),
                         [](const auto& param_info) { return std::string(kTrackClassNames[param_info.param.family]); });

// --- The position family's evaluation --------------------------------------------------------------------------

class PositionEvaluation : public Parameters {
protected:
    const ParameterCase& p = kParameters[1];
    uint32_t track_of(const std::vector<std::pair<float, std::array<float, 3>>>& keys) {
        uint32_t track = guest_alloc(ctx, 0x84);
        call_thiscall(p.track_construct, track, {1});
        Archive a;
        // The key class name is written in every case, so the list of keys must not be empty;
        // make_track leaves the name out for a track without keys.
        a.u16(1).u32(static_cast<uint32_t>(keys.size())).text(kKeyClassNames[1]);
        for (const auto& [time, v] : keys) a.u16(0).f32(time).f32(v[0]).f32(v[1]).f32(v[2]);
        feed(a.u16(3).controller("c"));
        EXPECT_EQ(call_thiscall(0x4ae520, track + 0x80, {stream}), 1u);
        return track;
    }
    // The buffer is one float longer than the vector and filled with 0xAAAAAAAA, which shows both
    // a missing write and a write past 12 bytes. The pattern is an ordinary float, not a NaN, so
    // its bits survive being read as one.
    std::array<float, 4> evaluate(uint32_t node, float now) {
        seek(p, node, now);
        uint32_t out = guest_alloc(ctx, 16);
        put_words(out, {0xAAAAAAAAu, 0xAAAAAAAAu, 0xAAAAAAAAu, 0xAAAAAAAAu});
        call_thiscall(kEvaluate, node, {out, 0x1111, 0x2222});
        return {read_f32(ctx, out), read_f32(ctx, out + 4), read_f32(ctx, out + 8), read_f32(ctx, out + 12)};
    }
};

TEST_F(PositionEvaluation, TheVectorsAreBlendedByTheParameter) {
    uint32_t node = make_node();
    bind(p, node, track_of({{0.0f, {0, 0, 0}}, {2.0f, {2, 4, 6}}}));
    // An elapsed 1 over a span of 2 gives 0.5, halfway from {0, 0, 0} to {2, 4, 6}.
    std::array<float, 4> v = evaluate(node, 1.0f);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(v[3]), 0xAAAAAAAAu) << "exactly 12 bytes written";
}

TEST_F(PositionEvaluation, KeysAtOneTimeNeverBlend) {
    uint32_t node = make_node();
    bind(p, node, track_of({{1.0f, {1, 1, 1}}, {1.0f, {5, 5, 5}}, {3.0f, {9, 9, 9}}}));
    // At time 1 the search leaves A and B on one key or on the two keys of time 1: never a blend.
    std::array<float, 4> v = evaluate(node, 1.0f);
    EXPECT_TRUE(v[0] == 1.0f || v[0] == 5.0f) << v[0];
    uint32_t single = make_node();
    // A lone key is both A and B, so its vector comes out whole before, at and after its time.
    bind(p, single, track_of({{2.0f, {7, 8, 9}}}));
    for (float now : {0.0f, 2.0f, 5.0f}) EXPECT_EQ(evaluate(single, now)[1], 8.0f) << now;
}

TEST_F(PositionEvaluation, AnUnboundNodeLeavesTheBufferUnwritten) {
    uint32_t node = make_node();
    // Without a track there are no keys to evaluate, and the routine has to return without
    // touching the buffer.
    std::array<float, 4> v = evaluate(node, 1.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(v[0]), 0xAAAAAAAAu);
}

}  // namespace
}  // namespace recomp::test

namespace recomp::test {
namespace {

// --- The scalar and rotation families' evaluations -----------------------------------------------------------

class Evaluations : public Parameters {
protected:
    // A track of the family with the given keys: time, then the key's values.
    uint32_t track_with(const ParameterCase& p, const std::vector<std::vector<float>>& keys) {
        uint32_t track = guest_alloc(ctx, 0x84);
        call_thiscall(p.track_construct, track, {1});
        Archive a;
        // Needs at least one key, and each inner vector must hold exactly 1 + p.values floats. The
        // archive is a plain sequence, so a missing float would shift everything after it.
        a.u16(1).u32(static_cast<uint32_t>(keys.size())).text(kKeyClassNames[p.family]);
        for (const std::vector<float>& k : keys) {
            a.u16(0);
            for (float v : k) a.f32(v);
        }
        feed(a.u16(3).controller("c"));
        EXPECT_EQ(call_thiscall(p.track_read, track + 0x80, {stream}), 1u);
        return track;
    }
    // What the rotation evaluation calls: the matrix library, acos and sin, and the slerp's constants.
    void put_rotation_data() {
        // Has to run before the first rotation is evaluated: the constants are read from guest
        // memory, and the acos and sin import slots need a function behind them.
        put_matrix4_data();
        write_f64(ctx, 0x4b3c50, 3.141592653589793);
        write_f64(ctx, 0x4b3c70, 0.5);
        write_f64(ctx, 0x4b3c58, 1e-6);
        write_f64(ctx, 0x4b3c68, 1.0);
        bind_crt_import(0x5256ac, "msvcrt.dll", "acos");
        bind_crt_import(0x52568c, "msvcrt.dll", "sin");
    }
    // The 16 floats the rotation evaluation writes at the node's time.
    std::array<float, 16> rotation_at(uint32_t node, float now) {
        // The search uses the rotation family's routine, so the node must be bound to a track of
        // that family.
        seek(kParameters[2], node, now);
        uint32_t out = guest_alloc(ctx, 64);
        call_thiscall(0x4a9a9a, node, {out, 0, 0});
        std::array<float, 16> m{};
        for (uint32_t i = 0; i < 16; ++i) m[i] = read_f32(ctx, out + 4 * i);
        return m;
    }
};

// Key A is the identity, key B a quarter turn about z.
const float kQuarterTurn = static_cast<float>(std::sqrt(0.5));

TEST_F(Evaluations, RotationsBlendFromKeyAToKeyB) {
    put_rotation_data();
    const ParameterCase& p = kParameters[2];
    uint32_t node = make_node();
    bind(p, node, track_with(p, {{0, 0, 0, 0, 1}, {2, 0, 0, kQuarterTurn, kQuarterTurn}}));
    // A quarter of the way: an eighth of a quarter turn from A, not from B.
    for (auto [now, angle] : {std::pair{0.5f, 22.5}, {1.5f, 67.5}}) {
        std::array<float, 16> m = rotation_at(node, now);
        const double c = std::cos(angle * 3.141592653589793 / 180.0), s = std::sin(angle * 3.141592653589793 / 180.0);
        EXPECT_NEAR(m[0], c, 1e-6) << now;
        EXPECT_NEAR(m[5], c, 1e-6) << now;
        // Only the size of the sine is checked; its sign depends on the matrix convention, which
        // this test leaves open.
        EXPECT_NEAR(std::fabs(m[1]), s, 1e-6) << now;
        EXPECT_NEAR(m[10], 1.0, 1e-6) << now;
    }
}

// With the span threshold above the keys' span, each family takes a key whole: A up to the nearest-key
// threshold (0.5) and at it, B above it.
TEST_F(Evaluations, KeysNotFarEnoughApartGiveKeyAUpToTheThresholdAndKeyBAboveIt) {
    put_rotation_data();
    // The keys below are 2 apart, so a threshold of 5 keeps all three families from blending.
    write_f32(ctx, 0x4b38e0, 5.0f);
    struct Step {
        float now;
        bool b;
    } steps[] = {{0.5f, false}, {1.0f, false}, {1.5f, true}};
    const ParameterCase& scalar = kParameters[0];
    uint32_t s = make_node();
    bind(scalar, s, track_with(scalar, {{0, 10}, {2, 99}}));
    const ParameterCase& position = kParameters[1];
    uint32_t v = make_node();
    bind(position, v, track_with(position, {{0, 1, 2, 3}, {2, 7, 8, 9}}));
    const ParameterCase& rotation = kParameters[2];
    uint32_t r = make_node();
    bind(rotation, r, track_with(rotation, {{0, 0, 0, 0, 1}, {2, 0, 0, kQuarterTurn, kQuarterTurn}}));
    // The parameters are 0.25, 0.5 and 0.75, and only the last exceeds 0.5. The scalar therefore
    // gives 10, 10 and 99, with nothing in between.
    for (const Step& step : steps) {
        seek(scalar, s, step.now);
        // Sized for the three floats of a position. The scalar shares it and is checked before the
        // position overwrites it.
        uint32_t out = guest_alloc(ctx, 12);
        call_thiscall(0x4a7d49, s, {out, 0, 0});
        EXPECT_EQ(read_f32(ctx, out), step.b ? 99.0f : 10.0f) << step.now;
        seek(position, v, step.now);
        call_thiscall(0x4a8b72, v, {out, 0, 0});
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_EQ(read_f32(ctx, out + 4 * c), float(c) + (step.b ? 7.0f : 1.0f)) << step.now << " " << c;
        std::array<float, 16> m = rotation_at(r, step.now);
        // Key B taken whole is the full 90 degrees, with cosine 0 and sine 1; key A is the
        // identity.
        EXPECT_NEAR(m[0], step.b ? 0.0 : 1.0, 1e-6) << step.now;
        EXPECT_NEAR(std::fabs(m[1]), step.b ? 1.0 : 0.0, 1e-6) << step.now;
    }
}

TEST_F(Evaluations, ScalarKeysBlendLinearly) {
    const ParameterCase& p = kParameters[0];
    uint32_t node = make_node();
    bind(p, node, track_with(p, {{0, 10}, {1, 20}, {2, 40}}));
    // At 1.5 the parameter between 20 and 40 is 0.5, giving 30. At 2.0 it is 1, so the last key's
    // value comes out exactly.
    for (auto [now, value] : {std::pair{0.5f, 15.0f}, {1.5f, 30.0f}, {2.0f, 40.0f}}) {
        seek(p, node, now);
        uint32_t out = guest_alloc(ctx, 4);
        call_thiscall(0x4a7d49, node, {out, 0, 0});
        EXPECT_EQ(read_f32(ctx, out), value) << now;
    }
}

TEST_F(Evaluations, ScalarKeysAtOneTimeNeverBlendAndAnUnboundNodeWritesNothing) {
    const ParameterCase& p = kParameters[0];
    uint32_t node = make_node();
    bind(p, node, track_with(p, {{1, 10}, {1, 99}}));
    seek(p, node, 1.0f);
    uint32_t out = guest_alloc(ctx, 4);
    call_thiscall(0x4a7d49, node, {out, 0, 0});
    // Either key is accepted, but a blend would lie between 10 and 99 and fail.
    EXPECT_TRUE(read_f32(ctx, out) == 10.0f || read_f32(ctx, out) == 99.0f);
    uint32_t untouched = guest_alloc(ctx, 4);
    put32(untouched, 0xAAAAAAAAu);
    call_thiscall(0x4a7d49, make_node(), {untouched, 0, 0});
    EXPECT_EQ(read32(ctx, untouched), 0xAAAAAAAAu);
}

TEST_F(Evaluations, RotationsWriteExactlyTheSixtyFourBytesOfTheMatrix) {
    put_rotation_data();
    const ParameterCase& p = kParameters[2];
    // Covers a blended and a single-key matrix. Two equal rotations are the delicate blend: the
    // angle between them is acos(1) = 0, and a slerp that divided by its sine would divide by
    // zero.
    for (bool blend : {true, false}) {
        uint32_t node = make_node();
        if (blend) bind(p, node, track_with(p, {{0, 0, 0, 0, 1}, {2, 0, 0, 0, 1}}));
        else bind(p, node, track_with(p, {{1, 0, 0, 0, 1}}));
        seek(p, node, 1.0f);
        uint32_t out = guest_alloc(ctx, 68);
        // The 17th word guards the end of the matrix and must keep its pattern.
        for (uint32_t i = 0; i < 17; ++i) put32(out + 4 * i, 0xAAAAAAAAu);
        call_thiscall(0x4a9a9a, node, {out, 0, 0});
        // Indices 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix.
        for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(read_f32(ctx, out + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(read32(ctx, out + 64), 0xAAAAAAAAu);
    }
}

}  // namespace
}  // namespace recomp::test
