// The node core's and the scene's surroundings for the executable's tests, over the scene world: the Node's
// tables, the scene's vtable, the comparator of timed entries, the messages' texts and the kinds' names. All
// values are the test's own.
#include "support/game_fixture_scene2.h"

#include <cstring>
#include <string>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "support/game_fixture.h"
#include "support/game_fixture_scene.h"

namespace recomp::test {
namespace {

// Scene::remove_binding (tag, node, handler): every record equal in all three words leaves the binding list,
// its handler's slot 1 is called and the record freed; the words are recorded.
void remove_binding(CpuContext& ctx) {
    uint32_t scene = ctx.ecx, tag = arg(ctx, 0), node = arg(ctx, 1), handler = arg(ctx, 2);
    scene2_log().removed_bindings.push_back({tag, node, handler});
    GuestLocals it(ctx, 12);
    call_thiscall_at(ctx, read32(ctx, 0x525738), it.at, 0x7E5F0000, {scene + 0x24});
    while (call_thiscall_at(ctx, read32(ctx, 0x52573c), it.at, 0x7E5F0000) == 0) {
        uint32_t r = read32(ctx, read32(ctx, it.at + 4) + 8);
        if (read32(ctx, r) == tag && read32(ctx, r + 4) == node && read32(ctx, r + 8) == handler) {
            call_virtual(ctx, handler, 1, 0x7E5F0000);
            call_cdecl_at(ctx, 0x4ae7a0, 0x7E5F0000, {r});
            call_thiscall_at(ctx, read32(ctx, 0x52570c), it.at, 0x7E5F0000);
        } else {
            call_thiscall_at(ctx, read32(ctx, 0x525734), it.at, 0x7E5F0000);
        }
    }
    call_thiscall_at(ctx, read32(ctx, 0x525798), it.at, 0x7E5F0000);
    return_stdcall_void(ctx, 3);
}

Scene2Log g_scene2_log;

// A description's ObjectBase slot 0, reached when its last reference goes: recorded, nothing freed.
void description_deleted(CpuContext& ctx) {
    g_scene2_log.deleted_descriptions.push_back(ctx.ecx - 0x34);
    return_stdcall(ctx, 1, ctx.ecx - 0x34);
}

}  // namespace

Scene2Log& scene2_log() { return g_scene2_log; }

void GameTest::put_scene2_data() {
    put_scene_world();
    g_scene2_log = Scene2Log{};
    // The timed entries' own copy and destructor rather than the scene world's doubles.
    for (const GuestFunctionEntry& f : registered_guest_functions())
        if (f.address == 0x483d99 || f.address == 0x483d4c) register_function(f.address, f.fn);

    put_words(kNodeVbtable, {0, 0x28, 0x30});
    put_words(kNodeInterfaceVbtable, {0, 0xFFFFFFF4u});
    put_words(kNodeInterfaceVtable, {0x4998ca, 0x499d78, 0x499e03, 0x499e1f, 0x499e88, 0x499ed5, 0x499f22, 0x499f3e,
                                     0x499f5a, 0x49a12d, 0x49a3f2, 0x49ad86, 0x49ada3, 0x49adbd, 0x49add5, 0x49adef});
    put_words(kNodeFrameworkObjectVtable, {0x489b30, 0x49a40c});
    put_words(kNodeChildListVtable, {0, 0, 0x7E0F0100});
    put32(kNotFoundIndex, kNotFoundValue);
    uint32_t boundary;
    std::memcpy(&boundary, &kStepBoundaryValue, 4);
    put32(kStepBoundary, boundary);
    put_words(0x4b3304, {0x4a3320, 0});
    put_words(0x4b3314, {0x4a3420, 0x483f5e});

    register_function(0x7E5F0010, remove_binding);
    put_words(kSceneVtable, {0x4a31d0, 0, 0, 0, 0, 0x496882, 0x496fa1, 0x49689e, 0x4971e6, 0x497991, 0x497364,
                             0x49761d, 0, 0, 0, 0, 0, 0, 0, 0x497cf9, 0, 0x7E5F0010});

    // NamedObject's tables and default texts, for descriptions.
    register_function(0x7E5F0020, description_deleted);
    put_words(0x4b346c, {0x49a91f, 0x49a93b, 0x49a957, 0x49a9a8});
    put_words(0x4b3448, {0, 0x30});
    put_words(0x4b3454, {0x7E5F0020, 0, 0x49a9c4, 0x49ac2e, 0x4af27e});
    put_words(0x4b1174, {0, 0, 0x7E0F0100});
    put_text(0x4f7cbc, "<type>");
    put_text(0x4f7ccc, "<unnamed>");

    for (const MessageText& t : kSceneTexts) put_text(t.address, t.text);
    for (uint32_t k = 0; k < 7; ++k) {
        std::string name = k < 5 ? "kind" + std::to_string(k) : "";
        uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(name.size() + 1));
        put_text(raw, name);
        call_thiscall(0x11001118, kNodeKindNames + 8 * k, {raw, 1});
    }
}

}  // namespace recomp::test
