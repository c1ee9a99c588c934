// Test surroundings of the node part classes (see game_fixture_parts.h).
#include "support/game_fixture_parts.h"

#include <string_view>

#include "cpu/guest_calls.h"
#include "cpu/memory.h"
#include "host/mod/guest_heap.h"
#include "support/game_fixture.h"

namespace recomp::test {
namespace {

// The doubles are plain functions without a fixture to reach, so they share this log.
PartsLog g_parts;

// The state word of the routine that called the double: its ebp is still the caller's.
uint32_t caller_state(CpuContext& ctx) { return read32(ctx, ctx.ebp - 4); }

// One instance per name gives each import its own function, which can then log under that name.
// The object comes in ecx and goes back as the result, with no stack arguments to pop.
template <const char* What>
void thiscall_double(CpuContext& ctx) {
    if (std::string_view(What) == "list_clear") g_parts.cleared_vtables.push_back(read32(ctx, ctx.ecx));
    g_parts.calls.push_back({What, ctx.ecx, caller_state(ctx)});
    return_stdcall(ctx, 0, ctx.ecx);
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char kListClear[] = "list_clear", kListDestruct[] = "list_destruct", kListConstruct[] = "list_construct",
               kStringDestruct[] = "string_destruct";

void list_node_construct(CpuContext& ctx) {
    g_parts.calls.push_back({"list_node", ctx.ecx, caller_state(ctx)});
    write32(ctx, ctx.ecx, 0x7E5A0000);  // the node's vtable, a test value
    write32(ctx, ctx.ecx + 4, 0);
    write32(ctx, ctx.ecx + 8, 0);
    return_stdcall(ctx, 0, ctx.ecx);
}

// A refused request is still logged, but adds nothing to new_blocks. The fill goes by whole words:
// a size of 10 fills bytes 0 to 7.
void operator_new(CpuContext& ctx) {
    uint32_t size = arg(ctx, 0);
    g_parts.calls.push_back({"new", size, caller_state(ctx)});
    uint32_t block = 0;
    if (!g_parts.refuse_new) {
        block = guest_alloc(ctx, size);
        for (uint32_t o = 0; o + 4 <= size; o += 4) write32(ctx, block + o, 0xCDCDCDCDu);  // as never written
        g_parts.new_blocks.push_back(block);
    }
    return_cdecl(ctx, block);
}

// Logs without freeing, so a test can still read the block after its deletion.
void operator_delete(CpuContext& ctx) {
    g_parts.calls.push_back({"delete", arg(ctx, 0), caller_state(ctx)});
    return_cdecl_void(ctx);
}

void counted_ref_release(CpuContext& ctx) {
    g_parts.calls.push_back({"release", ctx.ecx, caller_state(ctx)});
    return_stdcall_void(ctx, 0);
}

}  // namespace

// This is the live log: set refuse_new through it after put_parts_data, which starts a new log and
// would drop an earlier setting.
PartsLog& parts_log() { return g_parts; }

void PrintTo(const PartCall& call, std::ostream* os) {
    *os << call.what << "(" << std::hex << call.object << ") in state " << call.state << std::dec;
}

void GameTest::put_parts_data() {
    g_parts = PartsLog{};
    bind_import(0x525750, thiscall_double<kListClear>);
    bind_import(0x525754, thiscall_double<kListDestruct>);
    bind_import(0x52574c, thiscall_double<kListConstruct>);
    bind_import(0x52571c, thiscall_double<kStringDestruct>);
    bind_import(0x525704, list_node_construct);
    bind_import(0x525680, operator_new);
    register_function(0x4ae7a0, operator_delete);
    register_function(0x405cd0, counted_ref_release);
    put_words(kPartsInterfaceAVbtable, {0, 4});
}

}  // namespace recomp::test
