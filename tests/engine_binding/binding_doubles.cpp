/*
 * Stands in for the services around the engine binding: a call lands in a double, which in most
 * cases notes it in the context's BindingLog, and some doubles take their answer from settings in
 * that same log. The BindingTest constructor puts the texts and doubles in place; a test then
 * adjusts the log, runs the code and reads the calls back. GetProcAddress answers addresses made
 * from the export number, with no double behind them, so a test in which an entry is called needs
 * bind_entry_doubles() after the binding.
 */
#include "engine_binding/binding_doubles.h"

#include <string>
#include <utility>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "sporewake/engine_binding/engine_binding_layout.h"

namespace recomp::test {
namespace {

constexpr uint32_t kLibrary = 0x16000000, kEntryDoubles = 0x7E300000, kDataPathBuffer = 0x7E380000;
// The game's neighbours, where their translations are registered, typed under their own names: never the binding's
// constants for them.
constexpr uint32_t kTrackedAlloc = 0x44af30, kTrackedFree = 0x44b070, kDebugReport = 0x453e00, kDataPath = 0x463150;

BindingLog& log_of(CpuContext& ctx) { return ctx.host_state().group<BindingLog>(); }

// Takes the arguments from the guest stack, so it has to run before the double returns to its
// caller.
void record(CpuContext& ctx, uint32_t what, unsigned args) {
    BindingLog::Call call{what, {}};
    for (unsigned i = 0; i < args; ++i) call.args.push_back(arg(ctx, i));
    log_of(ctx).calls.push_back(call);
}

void load_library(CpuContext& ctx) {
    record(ctx, kLoadLibraryCall, 1);
    return_stdcall(ctx, 1, read_guest_bytes(ctx, arg(ctx, 0)) == "engine.dll" ? kLibrary : 0);
}
// Lookups are not recorded. The address tells the number asked for: 101 = 0x65 gives 0x16000650.
// Number 0 is never found, so the default missing_export of 0 takes nothing away.
void get_proc_address(CpuContext& ctx) {
    uint32_t number = arg(ctx, 1);
    bool found = arg(ctx, 0) == kLibrary && number != 0 && number != log_of(ctx).missing_export;
    return_stdcall(ctx, 2, found ? kLibrary + 0x10 * number : 0);
}
void free_library(CpuContext& ctx) {
    record(ctx, kFreeLibraryCall, 1);
    return_stdcall(ctx, 1, 1);
}
// A failure writes nothing and uses up no handle. Otherwise the first three calls give handles 7,
// 8, 9 and blocks 0x20000010, 0x21000010, 0x22000010, which are only addresses: no memory is taken
// for them.
void tracked_alloc(CpuContext& ctx) {
    record(ctx, kTrackedAllocCall, 3);
    BindingLog& log = log_of(ctx);
    uint32_t handle_out = arg(ctx, 0), size = arg(ctx, 1);
    if (size == log.failing_alloc) {
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t handle = log.next_handle++;
    write32(ctx, handle_out, handle);
    write32(ctx, sporewake::tracked_block(handle), log.next_block);
    log.next_block += 0x01000000;
    return_cdecl(ctx, 1);
}
void tracked_free(CpuContext& ctx) {
    record(ctx, kTrackedFreeCall, 1);
    return_cdecl(ctx, 1);
}
// Keeps the third argument alone, and in report_lines, so a report doesn't show in calls.
void debug_report(CpuContext& ctx) {
    log_of(ctx).report_lines.push_back(arg(ctx, 2));
    return_cdecl_void(ctx);
}
void data_path(CpuContext& ctx) {
    record(ctx, kDataPathCall, 2);
    // Number 3 and a.bin give D3\a.bin. The next call overwrites the one buffer.
    std::string path = "D" + std::to_string(arg(ctx, 0)) + "\\" + read_guest_bytes(ctx, arg(ctx, 1));
    write_guest_cstr(ctx, kDataPathBuffer, path);
    return_cdecl(ctx, kDataPathBuffer);
}
void depth_mapping(CpuContext& ctx) {
    record(ctx, kDepthMappingCall, 3);
    return_cdecl(ctx, 0);
}
void guarded_call_i(CpuContext& ctx) {
    record(ctx, kGuardedCallICall, 0);
    return_cdecl(ctx, 0);
}
void guarded_call_j(CpuContext& ctx) {
    record(ctx, kGuardedCallJCall, 1);
    return_cdecl(ctx, 0);
}

// Each entry gets a function of its own that carries its number as N. Six words are recorded
// whatever the entry takes, so the surplus is just what lay on the stack.
template <uint32_t N>
void entry_double(CpuContext& ctx) {
    record(ctx, N, 6);
    uint32_t result = 0;
    if (N == sporewake::kRendInit) result = log_of(ctx).init_status;
    if (N == sporewake::kRendFindTexture) result = 42;
    return_cdecl(ctx, result);
}

// The sequence runs from 0 to 85, hence I + 1. Entry 1 is at 0x7E300010 and entry 86 at
// 0x7E300560, the same addresses bind_entry_doubles() writes into the slots.
template <uint32_t... I>
void register_entry_doubles(CpuContext& ctx, std::integer_sequence<uint32_t, I...>) {
    ((ctx.guest_functions.insert(kEntryDoubles + 0x10 * (I + 1), entry_double<I + 1>)), ...);
}

}  // namespace

// Joins the arguments of all matching calls into one list, so a call recorded without arguments
// leaves no trace here and needs count().
std::vector<uint32_t> BindingLog::calls_of(uint32_t what) const {
    std::vector<uint32_t> out;
    for (const Call& c : calls)
        if (c.what == what) out.insert(out.end(), c.args.begin(), c.args.end());
    return out;
}

size_t BindingLog::count(uint32_t what) const {
    size_t n = 0;
    for (const Call& c : calls) n += c.what == what ? 1 : 0;
    return n;
}

size_t BindingLog::entry_calls() const {
    size_t n = 0;
    for (const Call& c : calls) n += c.what <= 86 ? 1 : 0;
    return n;
}

BindingTest::BindingTest() {
    put_engine_binding_texts();
    // Export numbers of the test's own, n + 100 for entry n, so that a binding by the entry's number alone shows.
    for (uint32_t n = 1; n <= 86; ++n) put_text(sporewake::entry_number_text(n), std::to_string(100 + n));
    bind_import(sporewake::kLoadLibrarySlot, load_library);
    bind_import(sporewake::kGetProcAddressSlot, get_proc_address);
    bind_import(sporewake::kFreeLibrarySlot, free_library);
    bind_crt_import(sporewake::kAtoiSlot, "msvcrt.dll", "atoi");
    bind_crt_import(sporewake::kSprintfSlot, "msvcrt.dll", "sprintf");
    bind_crt_import(sporewake::kMallocSlot, "msvcrt.dll", "malloc");
    bind_host_import(sporewake::kWsprintfSlot, "user32.dll", "wsprintfA");
    register_function(kTrackedAlloc, tracked_alloc);
    register_function(kTrackedFree, tracked_free);
    register_function(kDebugReport, debug_report);
    register_function(kDataPath, data_path);
    register_function(0x404060, depth_mapping);
    register_function(0x403f10, guarded_call_i);
    register_function(0x403f80, guarded_call_j);
    register_entry_doubles(ctx, std::make_integer_sequence<uint32_t, 86>{});
}

BindingLog& BindingTest::log() { return log_of(ctx); }

void BindingTest::bind_entry_doubles() {
    for (uint32_t n = 1; n <= 86; ++n) put32(sporewake::entry_slot(n), kEntryDoubles + 0x10 * n);
    put32(sporewake::kEngineLibrary, kLibrary);
}

}  // namespace recomp::test
