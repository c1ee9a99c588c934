// The animated node of the playback and event tests (playback_fixture.h).
#include "anim/playback_fixture.h"

#include "cpu/registration.h"

namespace recomp::test {
namespace {

// Surrounds an animated node with host functions that answer from this one object and record their
// calls in it. The constructor resets it and places the functions in guest vtables.
// make_animated_node and make_clip then build objects pointing at those vtables, so they work only
// after the constructor has run.
PlaybackWorld g_world;

constexpr uint32_t kNodeVtable = 0x7E430000, kSecondVtable = 0x7E430080, kOwnerVtable = 0x7E430280,
                   kPlaybackVtable = 0x7E430100, kChildVtable = 0x7E430180, kVisitorVtable = 0x7E4301C0,
                   kClipVbtable = 0x7E430200, kClipBaseVtable = 0x7E430210;
constexpr uint32_t kDoubles = 0x7E430400;  // 0x10 apart
constexpr uint32_t kLengthSourceType = 0x4f7628;

void may_play(CpuContext& ctx) { return_stdcall(ctx, 0, g_world.may_play); }
void has_child(CpuContext& ctx) { return_stdcall(ctx, 0, g_world.has_child); }
void child_at(CpuContext& ctx) {
    g_world.child_asked.push_back(arg(ctx, 0));
    return_stdcall(ctx, 1, g_world.child);
}
void notify(CpuContext& ctx) {
    g_world.notified.push_back(arg(ctx, 0));
    return_stdcall_void(ctx, 1);
}
void child_length(CpuContext& ctx) {
    fpu_push(ctx, g_world.length);
    return_stdcall_void(ctx, 0);
}
// The folder bind (CountedRef by value, value): recorded, its reference released, the world's answer.
void bind_folder(CpuContext& ctx) {
    g_world.binds.emplace_back(arg(ctx, 0), arg(ctx, 1));
    // On entry the return address is at esp, so the reference passed by value, the first argument,
    // sits at esp + 4. The callee owns it; without the release the folder's count would stay one
    // too high.
    uint32_t word = ctx.esp + 4;
    call_thiscall_at(ctx, 0x405cd0, word, kDoubles);
    return_stdcall(ctx, 2, g_world.bind_result);
}
void node_query(CpuContext& ctx) {
    g_world.queries.emplace_back(ctx.ecx, arg(ctx, 0));
    return_stdcall(ctx, 1, 0x1234);
}
void second_owner(CpuContext& ctx) { return_stdcall(ctx, 0, g_world.owner); }
void owner_current(CpuContext& ctx) { return_stdcall(ctx, 0, g_world.current); }
void visit(CpuContext& ctx) {
    g_world.visits.emplace_back(arg(ctx, 0), arg(ctx, 1));
    // The visit is recorded before the test, so a limit of 2 lets two visits return 1 and the
    // third return 0. A negative limit never stops.
    bool stop = g_world.visits_before_stop >= 0 && int(g_world.visits.size()) > g_world.visits_before_stop;
    return_stdcall(ctx, 2, stop ? 0 : 1);
}
void clip_destroy(CpuContext& ctx) {
    // The call arrives on the base part at +0x64; subtracting that records the address make_clip
    // returned.
    g_world.clips_destroyed.push_back(ctx.ecx - 0x64);
    return_stdcall(ctx, 1, ctx.ecx);
}

}  // namespace

PlaybackWorld& playback_world() { return g_world; }

PlaybackTest::PlaybackTest() {
    // The object outlives a single test, so the records of the last one have to be cleared.
    g_world = PlaybackWorld{};
    // The position in this array is the index d() takes below, so inserting or reordering an entry
    // changes what the vtables call.
    GuestFn doubles[] = {may_play,   has_child,    child_at, notify, child_length, bind_folder,
                         node_query, second_owner, owner_current, visit, clip_destroy};
    for (uint32_t i = 0; i < std::size(doubles); ++i) register_function(kDoubles + 0x10 * i, doubles[i]);
    auto d = [](uint32_t i) { return kDoubles + 0x10 * i; };
    // These two take the place of guest functions at fixed addresses instead of filling a vtable
    // slot.
    register_function(0x49b952, bind_folder);
    register_function(0x49a40c, node_query);
    put_words(kNodeVtable, {0, 0, d(1), d(2), 0, 0, 0, 0, 0, 0, d(0), 0, 0, 0, d(3)});
    put_words(kSecondVtable, {0, 0, 0, 0, 0, 0, 0, d(7)});
    put_words(kOwnerVtable, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, d(8)});
    put_words(kPlaybackVtable, {0, 0, 0, kIsPlaying, 0, 0, 0, kPlaybackClipTime, kIsFinished});
    put_words(kChildVtable, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, d(4)});
    put_words(kVisitorVtable, {0, d(9)});
    put_words(kClipVbtable, {0, 0x60});
    put_words(kClipBaseVtable, {d(10)});
    g_world.child = guest_alloc(ctx, 8);
    put32(g_world.child, kChildVtable);
    anim_log().casts[{kChildVtable, kLengthSourceType}] = 0;
    g_world.owner = guest_alloc(ctx, 4);
    put32(g_world.owner, kOwnerVtable);

    write_f32(ctx, 0x4b31c8, kTestZero);
    write_f32(ctx, 0x4b31d0, kTestMinCycle);
    write_f32(ctx, 0x4b31d4, kTestPingPong);
    bind_crt_import(0x52569c, "msvcrt.dll", "fmod");
    put_text(0x7E430300, "playback");
    call_thiscall(0x11001118, 0x5242b0, {0x7E430300, 1});  // the playback query's name
}

uint32_t PlaybackTest::make_animated_node() {
    uint32_t node = guest_alloc(ctx, 0x98);
    // A non-zero fill makes a field that is read before it was set show up in the results.
    for (uint32_t i = 0; i < 0x98; ++i) write8(ctx, node + i, 0xCD);
    put32(node, kNodeVtable);
    uint32_t vbtable = guest_alloc(ctx, 12);
    // The third word counts from the vbtable pointer's own place: 4 + 0x34 = 0x38, where the
    // second vtable goes.
    put_words(vbtable, {0, 0, 0x34});
    put32(node + 4, vbtable);
    put32(node + 0x38, kSecondVtable);
    put32(node + 0x50, kPlaybackVtable);
    put32(node + 0x54, 0);
    // Left at the fill, these would move the this pointer by 0xCDCDCDCD.
    put32(node + 0x84, 0);  // the displacement words of the entries at +0x88 and +0x90
    put32(node + 0x8c, 0);
    return node;
}

uint32_t PlaybackTest::make_clip(const std::vector<float>& marker_times) {
    uint32_t clip = guest_alloc(ctx, 0x68);
    for (uint32_t i = 0; i < 0x68; i += 4) put32(clip + i, 0);
    // The entry 0x60 counts from +4 and so leads to the base part at 0x64, whose vtable holds
    // clip_destroy.
    put32(clip + 4, kClipVbtable);
    put32(clip + 8, 1);
    put32(clip + 0x64, kClipBaseVtable);
    // The list has to be constructed before markers are added to it. A marker is a 20-byte list
    // node with its time at +8.
    call_thiscall(0x110014d3, clip + 0x50, {});
    for (float t : marker_times) {
        uint32_t n = make_node(20, clip + 0x50);
        write_f32(ctx, n + 8, t);
        put32(n + 12, 0);
        put32(n + 16, 0);
    }
    return clip;
}

}  // namespace recomp::test
