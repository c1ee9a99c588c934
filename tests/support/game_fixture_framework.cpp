// The object framework's surroundings for the executable's tests: the game's data the framework reads (vtables,
// type descriptors with their locators, texts, a float constant), the tools library behind the executable's
// import slots, the C runtime slots, and doubles for the executable's own C runtime entries and for the
// framework's neighbours in other subsystems. All values are the test's own.
#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "msvcrt/core/crt_exports.h"
#include "support/game_fixture.h"
#include "support/game_fixture_shared_texts.h"

namespace recomp::test {
namespace {

FrameworkLog g_log;

// --- The executable's C runtime and its own entries ---------------------------------------------------------

void game_new(CpuContext& ctx) {
    uint32_t size = arg(ctx, 0);
    g_log.allocated.push_back(size);
    return_cdecl(ctx, size == g_log.refuse_size ? 0 : guest_alloc(ctx, size == 0 ? 1 : size));
}
void game_delete(CpuContext& ctx) {
    uint32_t p = arg(ctx, 0);
    g_log.freed.push_back(p);
    g_log.freed_words.push_back(p != 0 ? read32(ctx, p) : 0);
    if (p != 0) guest_free(ctx, p);
    return_cdecl_void(ctx);
}
void game_atexit(CpuContext& ctx) {
    g_log.exit_routines.push_back(arg(ctx, 0));
    return_cdecl(ctx, 0);
}
// The executable's jump stubs: jmp [slot].
template <uint32_t slot>
void jump_through(CpuContext& ctx) {
    call_indirect(ctx, read32(ctx, slot));
}
void rt_typeid(CpuContext& ctx) { call_indirect(ctx, read32(ctx, 0x7F7FFF00)); }

// Files by guest path: descriptors count from 3.
struct OpenFile {
    std::string path;
};
std::map<uint32_t, OpenFile> g_open;
uint32_t g_next_fd = 3;
uint32_t g_errno_at = 0;

void file_sopen(CpuContext& ctx) {
    std::string path = read_guest_cstr(ctx, arg(ctx, 0));
    if (g_log.files.count(path) == 0) {
        write32(ctx, g_errno_at, g_log.errno_value);
        return_cdecl(ctx, 0xFFFFFFFFu);
        return;
    }
    g_open[g_next_fd] = OpenFile{path};
    return_cdecl(ctx, g_next_fd++);
}
void file_length(CpuContext& ctx) {
    return_cdecl(ctx, static_cast<uint32_t>(g_log.files.at(g_open.at(arg(ctx, 0)).path).size()));
}
void file_read(CpuContext& ctx) {
    const std::string& bytes = g_log.files.at(g_open.at(arg(ctx, 0)).path);
    uint32_t n = std::min<uint32_t>(arg(ctx, 2), static_cast<uint32_t>(bytes.size()));
    n -= std::min(n, g_log.short_read);
    copy_to_guest(ctx, arg(ctx, 1), bytes.data(), n);
    return_cdecl(ctx, n);
}
void file_close(CpuContext& ctx) {
    g_open.erase(arg(ctx, 0));
    return_cdecl(ctx, 0);
}
void file_errno(CpuContext& ctx) { return_cdecl(ctx, g_errno_at); }

// --- Neighbours of other subsystems ------------------------------------------------------------------------------

// counted_ref_release (thiscall on a CountedRef): the count at object + 8 down; below 1 the object is deleted
// through slot 0 of the virtual base that entry 1 of its vbtable names.
void counted_ref_release(CpuContext& ctx) {
    uint32_t object = read32(ctx, ctx.ecx);
    if (object != 0) {
        uint32_t count = read32(ctx, object + 8) - 1;
        write32(ctx, object + 8, count);
        if (static_cast<int32_t>(count) < 1) {
            g_log.released_refs.push_back(object);
            uint32_t base = object + 4 + read32(ctx, read32(ctx, object + 4) + 4);
            call_virtual(ctx, base, 0, 0x405cd0, {1});
        }
    }
    return_stdcall_void(ctx, 0);
}
void counted_ref_copy(CpuContext& ctx) {
    uint32_t self = ctx.ecx, object = read32(ctx, arg(ctx, 0));
    write32(ctx, self, object);
    if (object != 0) write32(ctx, object + 8, read32(ctx, object + 8) + 1);
    return_stdcall(ctx, 1, self);
}
void mat4_init(CpuContext& ctx) {
    uint32_t m = ctx.ecx, mode = arg(ctx, 0);
    for (uint32_t i = 0; i < 16; ++i)
        if (mode <= 1) write_f32(ctx, m + 4 * i, mode == 1 && i % 5 == 0 ? 1.0f : 0.0f);
    return_stdcall(ctx, 1, m);
}
void mat4_identity(CpuContext& ctx) {
    for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, ctx.ecx + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    return_stdcall(ctx, 0, ctx.ecx);
}
void mat4_element(CpuContext& ctx) { return_stdcall(ctx, 2, ctx.ecx + 16 * arg(ctx, 0) + 4 * arg(ctx, 1)); }

constexpr uint32_t kRegistryVtable = 0x7E0F0000;
void registry_construct(CpuContext& ctx) {
    write32(ctx, ctx.ecx, kRegistryVtable);
    return_stdcall(ctx, 0, ctx.ecx);
}
void registry_delete(CpuContext& ctx) {
    g_log.registry_calls.push_back({'d', ctx.ecx});
    if (arg(ctx, 0) & 1) guest_free(ctx, ctx.ecx);
    return_stdcall(ctx, 1, ctx.ecx);
}
void registry_register(CpuContext& ctx) {
    g_log.registry_calls.push_back({'r', arg(ctx, 0)});
    return_stdcall(ctx, 1, 1);
}
void registry_unregister(CpuContext& ctx) {
    g_log.registry_calls.push_back({'u', arg(ctx, 0)});
    return_stdcall(ctx, 1, 1);
}
// The node descriptor constructors of other subsystems: the kind, the registration; no name.
void node_descriptor_construct(CpuContext& ctx) {
    uint32_t self = ctx.ecx, kind = arg(ctx, 0);
    write32(ctx, self + 4, kind);
    uint32_t registry = read32(ctx, 0x4f68f0);
    if (registry != 0) call_virtual(ctx, registry, 5, 0x489ca0, {self});
    return_stdcall(ctx, 1, self);
}
// A list class's node disposal that frees the node only.
void free_node(CpuContext& ctx) {
    uint32_t node = arg(ctx, 0);
    g_log.freed.push_back(node);
    g_log.freed_words.push_back(read32(ctx, node));
    guest_free(ctx, node);
    return_stdcall(ctx, 1, 0);
}
// The report handler: records the reported exception's message.
void handle_report(CpuContext& ctx) {
    uint32_t e = arg(ctx, 0);
    g_log.report_texts.push_back(read_guest_cstr(ctx, read32(ctx, e + 4 + 4)));
    return_stdcall_void(ctx, 1);
}

// The tools library as the game's slots reach it (slot, entry).
constexpr std::pair<uint32_t, uint32_t> kToolSlots[] = {
    {0x5256e0, 0x110010b9}, {0x5256e4, 0x110011ae}, {0x5256e8, 0x110013a2}, {0x5256ec, 0x1100132f},
    {0x5256f0, 0x11001055}, {0x5256f4, 0x110012df}, {0x5256f8, 0x110011bd}, {0x5256fc, 0x110010f0},
    {0x525700, 0x110014ba}, {0x525704, 0x110011d1}, {0x525708, 0x11001276}, {0x52570c, 0x11001483},
    {0x525710, 0x1100147e}, {0x525714, 0x11001118}, {0x525718, 0x11001145}, {0x52571c, 0x11001087},
    {0x525720, 0x110010dc}, {0x525724, 0x110010f5}, {0x525728, 0x11001244}, {0x52572c, 0x1100108c},
    {0x525730, 0x110011ea}, {0x525734, 0x110011f4}, {0x525738, 0x110011a9}, {0x52573c, 0x110014b5},
    {0x525740, 0x110013fc}, {0x525744, 0x11001046}, {0x525748, 0x1100107d}, {0x52574c, 0x110014d3},
    {0x525750, 0x11001172}, {0x525754, 0x1100132a}, {0x525758, 0x1100131b}, {0x52575c, 0x110011d6},
    {0x525760, 0x110010a5}, {0x525764, 0x1100d5e0}, {0x525768, 0x11001019}, {0x52576c, 0x110013a7},
    {0x525770, 0x1100145b}, {0x525774, 0x1100105f}, {0x525778, 0x1100139d}, {0x52577c, 0x110010e6},
    {0x525780, 0x11001406}, {0x525784, 0x11001131}, {0x525788, 0x1100101e}, {0x52578c, 0x110011b3},
    {0x525790, 0x11001424}, {0x525794, 0x110013ca}, {0x525798, 0x11001221}, {0x52579c, 0x1100110e},
    {0x5257a0, 0x110014bf}, {0x5257a4, 0x1100148d},
};
// The tools library's own C runtime slots.
constexpr std::pair<uint32_t, const char*> kToolCrt[] = {
    {0x1100e278, "strlen"},  {0x1100e268, "memcpy"},     {0x1100e220, "_stricmp"}, {0x1100e224, "strcmp"},
    {0x1100e230, "_vsnprintf"}, {0x1100e20c, "_EH_prolog"}, {0x1100e27c, "??2@YAPAXI@Z"},
    {0x1100e274, "??3@YAXPAX@Z"},
};

// The framework's persistent classes' type descriptors (decorated names of the test's own).
struct TypeName {
    uint32_t descriptor;
    const char* decorated;
};
constexpr TypeName kTypes[] = {
    {0x4f6a30, ".?AVObjectBase@@"}, {0x4f6a10, ".?AVNamedObject@@"}, {0x4f6a98, ".?AVHierarchy@@"},
    {0x4f6a78, ".?AVHierarchyNode@@"}, {0x4f6e50, ".?AVClassF3@@"}, {0x4f6e30, ".?AVClassF4@@"},
    {0x4f6e10, ".?AVClassF5@@"}, {0x4f6de8, ".?AVScalarTr@@"}, {0x4f6dc8, ".?AVScalarKey@@"},
    {0x4f6da0, ".?AVPosTrack@@"}, {0x4f6d80, ".?AVPosKey@@"}, {0x4f6d50, ".?AVRotTrack@@"},
    {0x4f6d30, ".?AVRotKey@@"}, {0x4f7330, ".?AVScaleTr@@"}, {0x4f7358, ".?AVScaleKey@@"},
    {0x4f7378, ".?AVSplPosTr@@"}, {0x4f73a0, ".?AVSplPosKey@@"}, {0x4f73c0, ".?AVSplRotTr@@"},
    {0x4f73f0, ".?AVSplRotKey@@"}, {0x4f7410, ".?AVSceneNode@@"},
};

}  // namespace

FrameworkLog& framework_log() { return g_log; }
std::span<const std::pair<uint32_t, uint32_t>> tool_library_slots() { return kToolSlots; }

void GameTest::put_framework_world() {
    g_log = FrameworkLog{};
    g_open.clear();
    g_next_fd = 3;
    g_errno_at = guest_alloc(ctx, 4);

    // The tools library behind the executable's slots, with its own C runtime.
    for (auto [slot, entry] : kToolSlots) put32(slot, entry);
    for (auto [slot, name] : kToolCrt) bind_crt_import(slot, "msvcrt.dll", name);
    write8(ctx, 0x1100d5e0, 0);  // ToolString::eos
    put_text(0x1100d56c, "%d");
    put_text(0x1100d570, "%u");

    // The executable's C runtime slots and its own entries.
    bind_import(0x525680, game_new);
    bind_crt_import(0x525690, "msvcrt.dll", "_EH_prolog");
    bind_crt_import(0x5256cc, "msvcrt.dll", "__CxxFrameHandler");
    bind_crt_import(0x5256d4, "msvcrt.dll", "__RTDynamicCast");
    bind_crt_import(0x525638, "msvcrt.dll", "?name@type_info@@QBEPBDXZ");
    bind_crt_import(0x525634, "msvcrt.dll", "memcpy");
    bind_crt_import(0x7F7FFF00, "msvcrt.dll", "__RTtypeid");
    bind_import(0x525628, file_sopen);
    bind_import(0x5256b4, file_length);
    bind_import(0x525630, file_read);
    bind_import(0x52562c, file_close);
    bind_import(0x525624, file_errno);
    register_function(0x4ae7a0, game_delete);
    register_function(0x4ae7f0, game_atexit);
    register_function(0x4ae83c, jump_through<0x525680>);
    register_function(0x4ae830, jump_through<0x5256cc>);
    register_function(0x4ae836, jump_through<0x5256d4>);
    register_function(0x4aea58, jump_through<0x525690>);
    register_function(0x4aea64, jump_through<0x525634>);
    register_function(0x4af92c, rt_typeid);

    // Neighbours of other subsystems.
    register_function(0x405cd0, counted_ref_release);
    register_function(0x405cb0, counted_ref_copy);
    register_function(0x48272e, mat4_init);
    register_function(0x482784, mat4_identity);
    register_function(0x482a72, mat4_element);
    register_function(0x498911, registry_construct);
    for (uint32_t c : {0x489ca0u, 0x48a2e0u, 0x48aa20u, 0x48b160u, 0x48b810u, 0x48be80u, 0x48c4f0u, 0x48cb60u,
                       0x48d1f0u, 0x48d860u, 0x48ded0u, 0x48e560u, 0x48ebf0u})
        register_function(c, node_descriptor_construct);
    uint32_t free_node_at = 0x7E0F0100;
    register_function(free_node_at, free_node);
    register_function(0x7E0F0110, registry_delete);
    register_function(0x7E0F0120, registry_register);
    register_function(0x7E0F0130, registry_unregister);
    put_words(kRegistryVtable, {0x7E0F0110, 0, 0, 0, 0, 0x7E0F0120, 0x7E0F0130});

    // The framework's vtables.
    put_words(0x4b3c8c, {0x4af762, 0x4af6e5, 0x4af753});         // ClassList
    put_words(0x4b184c, {0x485860, 0x485710, free_node_at});     // HierarchyNodeList
    put_words(0x4b17d4, {0x4857c0, 0x4855e0, free_node_at});     // PairHolderList
    put_words(0x4b17a4, {0x4831bc, 0, 0, 0x483244});             // ArchiveFile
    put_words(0x4b178c, {0x482e09, 0, 0, 0});                    // Stream
    put_words(0x4b185c, {0x485520, 0x4af19f, 0x48471d, 0x4849c0, 0x4af27e});  // Hierarchy
    put_words(0x4b1834, {0x4853d0, 0x4af19f, 0x48432c, 0x48448e, 0x4af27e});  // HierarchyNode
    // The plain descriptors' vtables: slot 1 the name, slot 2 the factory.
    constexpr std::pair<uint32_t, uint32_t> kDescriptors[] = {
        {0x4b18ac, 0x487d40}, {0x4b188c, 0x487e30}, {0x4b193c, 0x487f20}, {0x4b192c, 0x488060},
        {0x4b190c, 0x4881a0}, {0x4b18fc, 0x4882e0}, {0x4b18ec, 0x488420}, {0x4b18dc, 0x488510},
        {0x4b18cc, 0x488650}, {0x4b18bc, 0x488740}, {0x4b189c, 0x488880}, {0x4b1b7c, 0x488a70},
        {0x4b1b6c, 0x488cb0}, {0x4b1b5c, 0x488ea0}, {0x4b1b4c, 0x4890e0}, {0x4b1b3c, 0x4892d0},
        {0x4b1b2c, 0x489530},
    };
    for (auto [vtable, factory] : kDescriptors) put_words(vtable, {0, 0x489510, factory});

    // Type descriptors, and the locators of Hierarchy's and HierarchyNode's vtables.
    for (const TypeName& t : kTypes) {
        put_words(t.descriptor, {0, 0});
        put_text(t.descriptor + 8, t.decorated);
    }
    auto locator = [&](uint32_t vtable, uint32_t type) {
        uint32_t base_type = 0x4f6a30;
        uint32_t col = guest_alloc(ctx, 0x60), chd = col + 0x14, bases = col + 0x24, bcd = col + 0x2c;
        put_words(col, {0, 0, 0, type, chd});
        put_words(chd, {0, 0, 2, bases});
        put_words(bases, {bcd, bcd + 0x18});
        put_words(bcd, {type, 1, 0, 0xFFFFFFFFu, 0, 0});
        put_words(bcd + 0x18, {base_type, 0, 0, 0xFFFFFFFFu, 0, 0});
        put32(vtable - 4, col);
    };
    locator(0x4b185c, 0x4f6a98);
    locator(0x4b1834, 0x4f6a78);

    // Texts and the constant the framework reads.
    put_text(kRootMarkerText, "<root>");
    put_text(0x4f6930, "a second root");
    put_text(0x4f8494, "no class ");
    put_text(0x4f8478, " is known");
    put_text(0x4f6878, "cannot open ");
    put_text(0x4f6798, ", errno ");
    put_text(shared_texts::kDefaultLabel, shared_texts::kDefaultLabelText);
    put_text(0x4f682c, "no room for ");
    put_text(0x4f6818, " bytes");
    put_text(0x4f67c8, "cannot read ");
    put_text(0x4f6790, "archive");
    write_f32(ctx, 0x4b3c98, -1.5f);

    // The root marker, as the start-up builds it; ClassList, as the C runtime's start-up builds it.
    call_thiscall(0x11001118, 0x524080, {kRootMarkerText, 1});
    call_cdecl(0x4af2a2, {});
    g_log.exit_routines.clear();

    // A reporter whose handler records each report.
    uint32_t reporter = call_cdecl(0x11001244, {});
    uint32_t handler_vtable = guest_alloc(ctx, 8), handler = guest_alloc(ctx, 4);
    register_function(0x7E0F0140, handle_report);
    put_words(handler_vtable, {0, 0x7E0F0140});
    put32(handler, handler_vtable);
    put32(reporter + 8, handler);
}

}  // namespace recomp::test
