// The spline rotation keys' control quaternions: which neighbours each key is prepared with, both controls
// alike, and the same controls again after a write and a read.
#include <gtest/gtest.h>

#include <array>

#include "anim/anim_fixture.h"
#include "cpu/registration.h"

namespace recomp::test {
namespace {

// Reads rotation tracks while the guest's control calculation is replaced by a recording double,
// which shows the neighbours chosen for each key. The read runs the real preparation step, that
// step calls the double once per key, and the tests compare the recorded calls and the control
// quaternions left in the keys. The recordings live in a global list, so it has to be cleared
// before each track whose calls are counted.
constexpr uint32_t kPrepareKeys = 0x4ad53e, kSquadControl = 0x4af0d1, kTrackConstruct = 0x4acbb3,
                   kTrackRead = 0x4ae760, kTrackWrite = 0x4ae770;
using Quat = std::array<float, 4>;

// `value` keeps the guest address instead of the numbers, so a test can tell that the key's own
// quaternion was passed.
struct ControlCall {
    Quat previous, next;
    uint32_t value;
};
std::vector<ControlCall> g_calls;

Quat quat_at(CpuContext& ctx, uint32_t at) {
    return {read_f32(ctx, at), read_f32(ctx, at + 4), read_f32(ctx, at + 8), read_f32(ctx, at + 12)};
}
// quat_squad_control as a recording double: out := previous + 2 value + 3 next, component by component.
void squad_control(CpuContext& ctx) {
    uint32_t out = arg(ctx, 0);
    Quat p = quat_at(ctx, arg(ctx, 1)), q = quat_at(ctx, arg(ctx, 2)), n = quat_at(ctx, arg(ctx, 3));
    g_calls.push_back({p, n, arg(ctx, 2)});
    // Unequal weights make each role visible in the result. With unit quaternions on x, y and z as
    // previous, value and next, the output is (1, 2, 3, 0); swapping the neighbours would give (3,
    // 2, 1, 0).
    for (uint32_t i = 0; i < 4; ++i) write_f32(ctx, out + 4 * i, p[i] + 2 * q[i] + 3 * n[i]);
    return_cdecl(ctx, out);
}

class SplineRotationKeys : public AnimTest {
protected:
    SplineRotationKeys() {
        g_calls.clear();
        register_function(kSquadControl, squad_control);
        // Puts the program's own preparation function back at its address, in place of whatever
        // the base fixture registered there. Otherwise the double above might never be called.
        for (const GuestFunctionEntry& f : registered_guest_functions())
            if (f.address == kPrepareKeys) register_function(kPrepareKeys, f.fn);
        put_words(0x4a2ea8, {0x4a271f, 0x4a29e3, 0x4a2cec, 0x4a2e57});
    }
    // Key i gets time i and its four value floats. The controls are not part of the archive.
    static Archive body(const std::vector<Quat>& values) {
        Archive a;
        a.u16(1).u32(static_cast<uint32_t>(values.size()));
        if (!values.empty()) a.text(kKeyClassNames[5]);
        for (size_t i = 0; i < values.size(); ++i) {
            a.u16(0).f32(float(i));
            for (float v : values[i]) a.f32(v);
        }
        return a.u16(3).controller("r");
    }
    uint32_t read_track(const Archive& a) {
        uint32_t track = guest_alloc(ctx, 0x84);
        call_thiscall(kTrackConstruct, track, {1});
        feed(a);
        EXPECT_EQ(call_thiscall(kTrackRead, track + 0x80, {stream}), 1u);
        return track;
    }
    // Keys lie in one array with a stride of 0x38, so key 2 starts 0x70 bytes in.
    uint32_t key(uint32_t track, uint32_t i) { return read32(ctx, track + 0x78) + 0x38 * i; }
};

TEST_F(SplineRotationKeys, EachKeyIsPreparedWithItsNeighbours) {
    const Quat a = {1, 0, 0, 0}, b = {0, 1, 0, 0}, c = {0, 0, 1, 0}, zero = {0, 0, 0, 0};
    struct Case {
        std::vector<Quat> values;
        std::vector<std::pair<Quat, Quat>> neighbours;
    };
    // An end key uses its single neighbour on both sides and does not wrap round to the other end:
    // with a, b, c the first key gets b and b, not c and b. A lone key gets zero quaternions, and
    // an empty track makes no call.
    const Case cases[] = {
        {{}, {}},
        {{a}, {{zero, zero}}},
        {{a, b}, {{b, b}, {a, a}}},
        {{a, b, c}, {{b, b}, {a, c}, {b, b}}},
    };
    for (const Case& k : cases) {
        g_calls.clear();
        uint32_t track = read_track(body(k.values));
        ASSERT_EQ(g_calls.size(), k.neighbours.size());
        for (size_t i = 0; i < g_calls.size(); ++i) {
            EXPECT_EQ(g_calls[i].previous, k.neighbours[i].first) << i;
            EXPECT_EQ(g_calls[i].next, k.neighbours[i].second) << i;
            EXPECT_EQ(g_calls[i].value, key(track, uint32_t(i)) + 8);
            // The controls at +0x18 and +0x28 must hold the same 16 bytes.
            for (uint32_t w = 0; w < 16; w += 4)
                EXPECT_EQ(read32(ctx, key(track, uint32_t(i)) + 0x18 + w),
                          read32(ctx, key(track, uint32_t(i)) + 0x28 + w));
        }
    }
}

TEST_F(SplineRotationKeys, AWriteAndAReadRebuildTheSameControls) {
    uint32_t track = read_track(body({{0.1f, 0.2f, 0.3f, 0.9f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0.7f, 0.7f}}));
    feed(Bytes{});
    call_thiscall(kTrackWrite, track + 0x80, {stream});
    uint32_t copy = read_track(Archive{written()});
    // Covers both controls, the 32 bytes from +0x18 to the end of the key. As they are never
    // stored, equal bits mean they were worked out again from equal values.
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t w = 0x18; w < 0x38; w += 4)
            EXPECT_EQ(read32(ctx, key(copy, i) + w), read32(ctx, key(track, i) + w));
}

TEST_F(SplineRotationKeys, ACountWithoutKeyArrayPreparesNothing) {
    uint32_t track = guest_alloc(ctx, 0x84);
    call_thiscall(kTrackConstruct, track, {1});
    // Count 3 with a null array is the state a track is left in when its key array can't be
    // allocated, so the count alone must not be trusted.
    put32(track + 0x74, 3);
    call_thiscall(kPrepareKeys, track, {});
    EXPECT_TRUE(g_calls.empty());
}

}  // namespace
}  // namespace recomp::test
