#include "wendlock/tool_fixture.h"

#include "msvcrt/core/crt_exports.h"

namespace recomp::test {
namespace {

HeapLog g_heap;
std::vector<uint32_t> g_disposed;

void recording_new(CpuContext& ctx) {
    uint32_t size = arg(ctx, 0);
    g_heap.allocated.push_back(size);
    return_cdecl(ctx, guest_alloc(ctx, size == 0 ? 1 : size));
}
void recording_delete(CpuContext& ctx) {
    uint32_t p = arg(ctx, 0);
    g_heap.freed.push_back(p);
    if (p != 0) guest_free(ctx, p);
    return_cdecl_void(ctx);
}
// The test list class's slot 2: records the node and frees it.
void dispose_node(CpuContext& ctx) {
    uint32_t node = arg(ctx, 0);
    g_disposed.push_back(node);
    guest_free(ctx, node);
    return_stdcall(ctx, 1, 0xD15);
}
// Slot 1: a 12-byte copy with the same payload.
void copy_node(CpuContext& ctx) {
    uint32_t node = arg(ctx, 0);
    uint32_t copy = guest_alloc(ctx, 12);
    write32(ctx, copy, 0);
    write32(ctx, copy + 4, 0);
    write32(ctx, copy + 8, read32(ctx, node + 8));
    return_stdcall(ctx, 1, copy);
}

struct Binding {
    uint32_t slot;
    const char* name;
};
constexpr Binding kCrtBindings[] = {
    {0x1100e278, "strlen"},     {0x1100e268, "memcpy"},     {0x1100e210, "strstr"},    {0x1100e218, "strchr"},
    {0x1100e220, "_stricmp"},   {0x1100e224, "strcmp"},     {0x1100e228, "_strnicmp"}, {0x1100e22c, "strncmp"},
    {0x1100e230, "_vsnprintf"}, {0x1100e234, "strtol"},     {0x1100e264, "strtoul"},   {0x1100e238, "strtod"},
    {0x1100e214, "_strupr"},    {0x1100e270, "_strlwr"},    {0x1100e26c, "_strrev"},   {0x1100e20c, "_EH_prolog"},
    {0x1100e23c, "_ftol"},      {0x1100e288, "abs"},        {0x1100e280, "sqrt"},
};

}  // namespace

HeapLog& heap_log() { return g_heap; }
std::vector<uint32_t>& disposed_nodes() { return g_disposed; }

ToolTest::ToolTest() {
    install_guest_functions(ctx, registered_guest_functions());
    g_heap = {};
    g_disposed.clear();
    fs_block = guest_alloc(ctx, 0x100);
    ctx.fs_base = fs_block;
    write_fs32(ctx, 0, 0xFFFFFFFFu);

    uint32_t fake = 0x7f000000;
    for (const Binding& b : kCrtBindings) {
        GuestFn fn = crt::find_crt_function("msvcrt.dll", b.name);
        if (fn == nullptr) ADD_FAILURE() << "the C runtime layer lacks " << b.name;
        register_function(fake, fn);
        put32(b.slot, fake);
        fake += 0x10;
    }
    register_function(0x7f100000, recording_new);
    register_function(0x7f100010, recording_delete);
    put32(0x1100e27c, 0x7f100000);
    put32(0x1100e274, 0x7f100010);

    // The library's vtables, as its image would hold them.
    register_function(0x7f100020, copy_node);
    register_function(0x7f100030, dispose_node);
    put32(kTestListVtable + 4, 0x7f100020);
    put32(kTestListVtable + 8, 0x7f100030);
    put32(0x110070b4 + 4, 0x1100133e);  // ToolPointerList: clone, free
    put32(0x110070b4 + 8, 0x11001497);
    put32(0x1100713c + 4, 0x110012d0);  // ToolLinearRandom: below, next, seed
    put32(0x1100713c + 8, 0x1100105a);
    put32(0x1100713c + 12, 0x11001195);
    put32(0x11007184 + 4, 0x11001186);  // ToolAdditiveRandom
    put32(0x11007184 + 8, 0x1100118b);
    put32(0x11007184 + 12, 0x11001280);
}

uint32_t ToolTest::text(const std::string& s) {
    uint32_t p = guest_alloc(ctx, static_cast<uint32_t>(s.size() + 1));
    put_cstr(p, s);
    return p;
}

uint32_t ToolTest::make_string(const std::string& s) {
    uint32_t object = guest_alloc(ctx, 8);
    call_thiscall(0x11001118, object, {text(s), 1});
    return object;
}

uint32_t ToolTest::make_list() {
    uint32_t list = guest_alloc(ctx, 16);
    call_thiscall(0x110014d3, list, {});
    put32(list, kTestListVtable);
    return list;
}

uint32_t ToolTest::make_node(uint32_t payload) {
    uint32_t node = guest_alloc(ctx, 12);
    call_thiscall(0x110011d1, node, {});
    put32(node + 8, payload);
    return node;
}

std::vector<uint32_t> ToolTest::payloads(uint32_t list) {
    std::vector<uint32_t> out;
    for (uint32_t n = read32(ctx, list + 8); n != list + 4 && out.size() < 1000; n = read32(ctx, n + 4))
        out.push_back(read32(ctx, n + 8));
    return out;
}

std::vector<uint32_t> ToolTest::payloads_backwards(uint32_t list) {
    std::vector<uint32_t> out;
    for (uint32_t n = read32(ctx, list + 4); n != list + 4 && out.size() < 1000; n = read32(ctx, n))
        out.insert(out.begin(), read32(ctx, n + 8));
    return out;
}

uint32_t ToolTest::make_iterator(uint32_t list) {
    uint32_t it = guest_alloc(ctx, 12);
    call_thiscall(0x110011a9, it, {list});
    return it;
}

}  // namespace recomp::test
