// The archive body of a NamedObject (a description read from a file the user supplies): any bytes read into a
// fresh object end with 0 or 1, never read past the stream's end, and leave an object that can be destroyed;
// what a read object writes reads back whole and writes again as the same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "game_guest.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
#include "msvcrt/core/crt_exports.h"
#include "support.h"

namespace {

using namespace recomp;

constexpr uint32_t kConstruct = 0x49a526, kDestruct = 0x4a3800, kRead = 0x49a9c4, kWrite = 0x49ac2e;
constexpr uint32_t kObjectBase = 0x34, kObjectSize = 0x38;
// Inputs past this size are not tried: each nested child is a nested call on the host's stack too.
constexpr size_t kLargest = 16384;

// The tools library as the executable's import slots reach it (slot, entry), and its own C runtime slots.
constexpr std::pair<uint32_t, uint32_t> kToolSlots[] = {
    {0x5256e0, 0x110010b9}, {0x5256e4, 0x110011ae}, {0x5256e8, 0x110013a2}, {0x5256ec, 0x1100132f},
    {0x5256f0, 0x11001055}, {0x5256f4, 0x110012df}, {0x5256f8, 0x110011bd}, {0x525704, 0x110011d1},
    {0x525708, 0x11001276}, {0x52570c, 0x11001483}, {0x525714, 0x11001118}, {0x525718, 0x11001145},
    {0x52571c, 0x11001087}, {0x525728, 0x11001244}, {0x52572c, 0x1100108c}, {0x525730, 0x110011ea},
    {0x525734, 0x110011f4}, {0x525738, 0x110011a9}, {0x52573c, 0x110014b5}, {0x525740, 0x110013fc},
    {0x52574c, 0x110014d3}, {0x525750, 0x11001172}, {0x525754, 0x1100132a}, {0x525760, 0x110010a5},
    {0x525764, 0x1100d5e0}, {0x52578c, 0x110011b3}, {0x525790, 0x11001424}, {0x525798, 0x11001221},
    {0x52579c, 0x1100110e},
};
constexpr std::pair<uint32_t, const char*> kToolCrt[] = {
    {0x1100e278, "strlen"},     {0x1100e268, "memcpy"},     {0x1100e220, "_stricmp"},     {0x1100e224, "strcmp"},
    {0x1100e230, "_vsnprintf"}, {0x1100e20c, "_EH_prolog"}, {0x1100e27c, "??2@YAPAXI@Z"}, {0x1100e274, "??3@YAXPAX@Z"},
};

// This target's stand-ins for the game's data: NamedObject's tables, the ObjectList's, the stream's.
constexpr uint32_t kNamedObjectVtable = 0x4b346c, kNamedObjectVbtable = 0x4b3448, kObjectBaseVtable = 0x4b3454,
                   kObjectListVtable = 0x4b1174, kClassListVtable = 0x4b3c8c;
constexpr uint32_t kStreamVtable = 0x7E600000, kDescriptorVtable = 0x7E600100, kHandlerVtable = 0x7E600200;
constexpr uint32_t kDoubles = 0x7E601000;

struct Stream {
    const uint8_t* data = nullptr;
    size_t size = 0, position = 0;
    std::vector<uint8_t> written;
} g_stream;
uint32_t g_class_name = 0;

void stream_write(CpuContext& ctx) {
    for (uint32_t i = 0; i < arg(ctx, 1); ++i) g_stream.written.push_back(read8(ctx, arg(ctx, 0) + i));
    return_stdcall(ctx, 2, 1);
}
// All or nothing: a read past the end reads nothing and answers 0.
void stream_read(CpuContext& ctx) {
    uint32_t to = arg(ctx, 0), count = arg(ctx, 1);
    if (count > g_stream.size - g_stream.position) {
        return_stdcall(ctx, 2, 0);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) write8(ctx, to + i, g_stream.data[g_stream.position++]);
    return_stdcall(ctx, 2, 1);
}
void class_name(CpuContext& ctx) { return_stdcall(ctx, 0, g_class_name); }
// ObjectBase slot 0 of a NamedObject: the destructor, then the memory when bit 0 is set.
void named_object_delete(CpuContext& ctx) {
    uint32_t object = ctx.ecx - kObjectBase, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kDestruct, object, kDoubles);
    if (flags & 1) call_cdecl_at(ctx, 0x4ae7a0, kDoubles, {object});
    return_stdcall(ctx, 1, object);
}
// The NamedObject class's factory: a complete NamedObject whose body is read at once; its ObjectBase part.
void named_object_create(CpuContext& ctx) {
    uint32_t stream = arg(ctx, 0);
    uint32_t object = call_cdecl_at(ctx, 0x4ae83c, kDoubles, {kObjectSize});
    call_thiscall_at(ctx, kConstruct, object, kDoubles, {1});
    call_virtual(ctx, object + kObjectBase, 2, kDoubles, {stream});
    return_stdcall(ctx, 1, object + kObjectBase);
}
// __RTDynamicCast from ObjectBase to NamedObject: objects whose ObjectBase has NamedObject's vtable.
void dynamic_cast_double(CpuContext& ctx) {
    uint32_t o = arg(ctx, 0);
    return_cdecl(ctx, o != 0 && read32(ctx, o) == kObjectBaseVtable ? o - kObjectBase : 0);
}
void empty_part(CpuContext& ctx) { return_stdcall_void(ctx, 0); }
void report_handler(CpuContext& ctx) { return_stdcall_void(ctx, 1); }

void put_words(CpuContext& ctx, uint32_t at, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) write32(ctx, at, w), at += 4;
}
uint32_t double_at(CpuContext& ctx, unsigned n, GuestFn fn) {
    uint32_t at = kDoubles + 0x10 * (n + 1);
    ctx.guest_functions.insert(at, fn);
    return at;
}

uint32_t g_stream_object = 0;
// The guest is laid out anew once the inputs' texts have taken this much of its heap: the heap keeps freed
// blocks by size only, and announced lengths up to the readers' limit come in every size.
constexpr uint32_t kHeapBudget = 0x10000000;
bool g_ready = false;
uint32_t g_heap_mark = 0;

CpuContext& game() {
    static GuestMemory memory;
    static CpuContext ctx;
    if (g_ready) return ctx;
    g_ready = true;
    fuzz::open_game_guest(ctx, memory, {});
    for (auto [slot, entry] : kToolSlots) write32(ctx, slot, entry);
    unsigned n = 0;
    for (auto [slot, name] : kToolCrt)
        write32(ctx, slot, double_at(ctx, n++, crt::find_crt_function("msvcrt.dll", name)));
    write8(ctx, 0x1100d5e0, 0);
    write32(ctx, 0x525680, double_at(ctx, n++, crt::find_crt_function("msvcrt.dll", "??2@YAPAXI@Z")));
    write32(ctx, 0x5256d4, double_at(ctx, n++, dynamic_cast_double));
    ctx.guest_functions.insert(0x492f30, empty_part);

    put_words(ctx, kStreamVtable, {0, 0, double_at(ctx, n++, stream_write), double_at(ctx, n++, stream_read)});
    g_stream_object = guest_alloc(ctx, 4);
    write32(ctx, g_stream_object, kStreamVtable);
    put_words(ctx, kNamedObjectVtable, {0x49a91f, 0x49a93b, 0x49a957, 0x49a9a8});
    put_words(ctx, kNamedObjectVbtable, {0, 0x30});
    put_words(ctx, kObjectBaseVtable, {double_at(ctx, n++, named_object_delete), double_at(ctx, n++, class_name), kRead,
                                       kWrite, 0x4af27e});
    put_words(ctx, kObjectListVtable, {0x409890, 0x4097f0, 0x409870});
    put_words(ctx, kClassListVtable, {0x4af762, 0x4af6e5, 0x4af753});
    write_guest_cstr(ctx, 0x4f7cbc, "<type>");
    write_guest_cstr(ctx, 0x4f7ccc, "<unnamed>");
    write_guest_cstr(ctx, 0x4f8494, "no class ");
    write_guest_cstr(ctx, 0x4f8478, " is known");

    // The class list, as the C runtime's start-up builds it, with the NamedObject class.
    call_guest_cdecl(ctx, 0x4af2a2, {});
    uint32_t text = guest_alloc(ctx, 16);
    write_guest_cstr(ctx, text, "NamedObject");
    g_class_name = guest_alloc(ctx, 8);
    call_guest_thiscall(ctx, 0x11001118, g_class_name, {text, 1});
    put_words(ctx, kDescriptorVtable, {0, 0x489510, double_at(ctx, n++, named_object_create)});
    uint32_t descriptor = guest_alloc(ctx, 12);
    write32(ctx, descriptor, kDescriptorVtable);
    call_guest_thiscall(ctx, 0x11001118, descriptor + 4, {text, 1});
    call_guest_cdecl(ctx, 0x4af36d, {descriptor});

    // A reporter whose handler returns: unknown class names are reported and read as nothing.
    uint32_t reporter = call_guest_cdecl(ctx, 0x11001244, {});
    put_words(ctx, kHandlerVtable, {0, double_at(ctx, n++, report_handler)});
    uint32_t handler = guest_alloc(ctx, 4);
    write32(ctx, handler, kHandlerVtable);
    write32(ctx, reporter + 8, handler);
    g_heap_mark = ctx.host_state().heap_top;
    return ctx;
}

}  // namespace

namespace {

// A fresh NamedObject with `bytes` read into it; answers the object and the read's result.
std::pair<uint32_t, uint32_t> read_fresh(CpuContext& ctx, const uint8_t* bytes, size_t size) {
    g_stream.data = bytes;
    g_stream.size = size;
    g_stream.position = 0;
    uint32_t object = call_guest_cdecl(ctx, 0x4ae83c, {kObjectSize});
    call_guest_thiscall(ctx, kConstruct, object, {1});
    uint32_t result = call_guest_thiscall(ctx, kRead, object + kObjectBase, {g_stream_object});
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(g_stream.position <= size);
    return {object, result};
}
std::vector<uint8_t> written_by(CpuContext& ctx, uint32_t object) {
    g_stream.written.clear();
    FUZZ_CHECK(call_guest_thiscall(ctx, kWrite, object + kObjectBase, {g_stream_object}) == 1);
    return g_stream.written;
}
void destroy(CpuContext& ctx, uint32_t object) {
    call_guest_thiscall(ctx, read32(ctx, kObjectBaseVtable), object + kObjectBase, {1});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kLargest) return 0;
    CpuContext& ctx = game();
    uint32_t esp = ctx.esp;
    auto [object, result] = read_fresh(ctx, data, size);
    FUZZ_CHECK(ctx.esp == esp);

    // What it holds now writes, reads back whole and writes again the same.
    std::vector<uint8_t> first = written_by(ctx, object);
    auto [again, again_result] = read_fresh(ctx, first.data(), first.size());
    FUZZ_CHECK(again_result == 1);
    FUZZ_CHECK(g_stream.position == first.size());
    FUZZ_CHECK(written_by(ctx, again) == first);
    (void)result;

    destroy(ctx, again);
    destroy(ctx, object);
    FUZZ_CHECK(ctx.esp == esp);
    if (ctx.host_state().heap_top - g_heap_mark > kHeapBudget) g_ready = false;
    return 0;
}
