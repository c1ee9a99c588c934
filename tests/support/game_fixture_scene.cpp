// The scene, registry and named-object code's surroundings for the executable's tests: the typed lists'
// vtables, and doubles for the TimedEntry routines of the framework core. All values are the test's own.
#include "support/game_fixture_scene.h"

#include <string>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "support/game_fixture.h"

namespace recomp::test {
namespace {

SceneLog g_scene_log;

// object_list_node_copy: binding and time copied; no payload in the tests' entries.
void timed_entry_copy(CpuContext& ctx) {
    uint32_t self = ctx.ecx, source = arg(ctx, 0);
    g_scene_log.entries_copied.push_back(self);
    write32(ctx, self, read32(ctx, source));
    write32(ctx, self + 4, read32(ctx, source + 4));
    write32(ctx, self + 8, 0);
    return_stdcall(ctx, 1, self);
}
void timed_entry_destruct(CpuContext& ctx) {
    g_scene_log.entries_destroyed.push_back(ctx.ecx);
    return_stdcall_void(ctx, 0);
}

// A recording double in front of a tools library entry: notes `this`, then continues in the library.
template <std::vector<uint32_t> SceneLog::*field, uint32_t entry>
void record_then(CpuContext& ctx) {
    (g_scene_log.*field).push_back(ctx.ecx);
    call_indirect(ctx, entry);
}

// The reporter's handler: the exception's code (+0) and message text (the ToolString at +4).
void record_report(CpuContext& ctx) {
    uint32_t e = arg(ctx, 0);
    g_scene_log.reports.emplace_back(read32(ctx, e), read_guest_cstr(ctx, read32(ctx, e + 8)));
    return_stdcall_void(ctx, 1);
}

// A node descriptor's slots 1 to 4.
void descriptor_admits(CpuContext& ctx) { return_stdcall(ctx, 0, 1); }
void descriptor_dropped(CpuContext& ctx) {
    g_scene_log.dropped.push_back(ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void descriptor_name(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.ecx + 8); }
void descriptor_kind(CpuContext& ctx) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + 4)); }

}  // namespace

SceneLog& scene_log() { return g_scene_log; }

void GameTest::put_scene_world() {
    put_framework_world();
    g_scene_log = SceneLog{};
    register_function(0x483d99, timed_entry_copy);
    register_function(0x483d4c, timed_entry_destruct);
    bind_import(0x52571c, record_then<&SceneLog::strings_destroyed, 0x11001087>);
    bind_import(0x525754, record_then<&SceneLog::lists_destroyed, 0x1100132a>);
    bind_import(0x525798, record_then<&SceneLog::iterators_destroyed, 0x11001221>);
    // The registry and the node descriptors' constructors themselves rather than the framework world's doubles.
    for (const GuestFunctionEntry& f : registered_guest_functions())
        for (uint32_t a : {0x498911u, 0x489ca0u, 0x48a2e0u, 0x48aa20u, 0x48b160u, 0x48b810u, 0x48be80u, 0x48c4f0u,
                           0x48cb60u, 0x48d1f0u, 0x48d860u, 0x48ded0u, 0x48e560u, 0x48ebf0u})
            if (f.address == a) register_function(a, f.fn);
    for (const TypedListData& l : kTypedLists) put_words(l.vtable, {l.deleting, l.clone, l.destroy});
    put_words(kNamedValueComparatorBaseVtable, {0x4a3df0, 0});
    put_words(kNamedValueComparatorVtable, {0x4a3f00, 0});
    register_function(0x7E0F0160, descriptor_admits);
    register_function(0x7E0F0170, descriptor_dropped);
    register_function(0x7E0F0180, descriptor_name);
    register_function(0x7E0F0190, descriptor_kind);
    for (const NodeDescriptorData& d : kNodeDescriptors) {
        put_words(d.vtable, {d.deleting, 0x7E0F0160, 0x7E0F0170, 0x7E0F0180, 0x7E0F0190});
        put_words(d.type, {0, 0});
        put_text(d.type + 8, std::string(".?AV") + d.name + "@@");
    }
    put_words(0x4b1d54, {0x489b30});  // FrameworkObject
    put_words(0x4b3324, {0x4a3510});  // ObjectRegistryInterface
    put_words(0x4b335c, {0x4a35a0, 0, 0, 0, 0, 0x498b3b, 0x498d27, 0x498f66, 0x4991fe, 0, 0x49958c, 0x499432});
    put_words(0x4b3214, {0x4a3140});  // SceneBase
    put_words(0x4b32a4, {0x4a31d0, 0, 0, 0, 0, 0x496882});  // Scene, as far as this world's tests reach
    put_text(kTakenClassBefore, "a class ");
    put_text(kTakenClassAfter, " is registered already");
    put_text(kUnknownClassBefore, "no class ");
    put_text(kUnknownClassAfter, " to unregister");
    put_text(kTakenSceneBefore, "a scene ");
    put_text(kTakenSceneAfter, " exists already");
    put_text(kUnknownSceneBefore, "no scene ");
    put_text(kUnknownSceneAfter, " to release");

    // A reporter whose handler records each report's code and text.
    uint32_t reporter = call_cdecl(0x11001244, {});
    uint32_t handler_vtable = guest_alloc(ctx, 8), handler = guest_alloc(ctx, 4);
    register_function(0x7E0F0150, record_report);
    put_words(handler_vtable, {0, 0x7E0F0150});
    put32(handler, handler_vtable);
    put32(reporter + 8, handler);
}

}  // namespace recomp::test
