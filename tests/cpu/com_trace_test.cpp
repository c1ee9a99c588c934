/*
 * Checks COM vtables laid out in guest memory, and the text and counters that call tracing
 * produces. A vtable slot holds a service address, 0xF0000000 plus an index into ctx.host_imports,
 * so a call through an object ends in a host handler or in a failure that names the service. The
 * tests of printed traces set the switches on ctx first, run their calls inside capture and
 * compare what reached stdout. Entry counts live in maps on ctx keyed by function address, one map
 * for each kind of entry.
 */
#include <gtest/gtest.h>

#include <unordered_map>

#include "cpu/dispatch.h"
#include "cpu/trace.h"
#include "host/mod/com.h"
#include "host/mod/guest_heap.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

// Removes one stack word, the object, and answers a value the test can recognise.
void release_method(CpuContext& ctx) { return_stdcall(ctx, 1, 0x77); }

using ComTest = GuestTest;

TEST_F(ComTest, VtableSlotsHoldNamedServices) {
    // Both entries claim byte offset 8. If the later one won, the slot would have no handler and
    // the call below would fail instead of answering 0x77.
    const ComMethod methods[] = {{8, 1, release_method}, {8, 1, nullptr}};
    uint32_t vtable = make_com_vtable(ctx, "IDirectDraw", 23, methods);
    EXPECT_EQ(read32(ctx, vtable - 16), 96u) << "23 slots take 92 bytes, rounded to 96";
    ASSERT_EQ(ctx.host_imports.size(), 23u);
    EXPECT_EQ(ctx.host_imports[0].name, "IDirectDraw method 0x0");
    // The name carries the slot's byte offset, not its number: slot 22 lies at 22 * 4 = 88 = 0x58.
    EXPECT_EQ(ctx.host_imports[22].name, "IDirectDraw method 0x58");
    // Byte 8 is slot 2, so it holds service 2. This relies on no service having been added before
    // the vtable was built.
    EXPECT_EQ(read32(ctx, vtable + 8), 0xF0000002u);
    uint32_t object = make_com_object(ctx, vtable, 16);
    EXPECT_EQ(call_stdcall(read32(ctx, read32(ctx, object) + 8), {object}), 0x77u) << "first entry wins";
    // No entry describes offset 0, yet the slot still leads to a named service, so calling it
    // fails with the method's name.
    EXPECT_FAILURE(call_stdcall(read32(ctx, vtable), {object}),
                   "the runtime doesn't have IDirectDraw method 0x0 yet");
}

TEST_F(ComTest, EveryBuildAppendsItsSlots) {
    uint32_t a = make_com_vtable(ctx, "IDirectPlayLobby", 16, {});
    uint32_t b = make_com_vtable(ctx, "IDirectPlayLobby", 16, {});
    EXPECT_NE(a, b);
    EXPECT_EQ(ctx.host_imports.size(), 32u);
    // Index 31 is slot 15 of the second table, at byte 15 * 4 = 0x3c. A repeated interface name
    // gets new services and does not share the earlier ones.
    EXPECT_EQ(ctx.host_imports[31].name, "IDirectPlayLobby method 0x3c");
}

class TraceTest : public GuestTest {
protected:
    std::string capture(const std::function<void()>& f) {
        ::testing::internal::CaptureStdout();
        // f has to return normally: an exception would skip the next statement and leave stdout
        // captured.
        f();
        return ::testing::internal::GetCapturedStdout();
    }
};

// The number of words removed must match what the callers below push, or the guest stack ends up
// unbalanced.
void three_args(CpuContext& ctx) { return_stdcall(ctx, 3, 0); }
void one_arg(CpuContext& ctx) { return_stdcall(ctx, 1, 0); }

TEST_F(TraceTest, ImportTraceFilterIsCaseSensitiveSubstring) {
    add_service("kernel32.dll!HeapAlloc", three_args);
    add_service("kernel32.dll!GetTickCount", one_arg);
    // No value turns the trace off, while "1" and an empty value show both services. Other text
    // must occur in the name with the same case, so "heap" does not find HeapAlloc.
    struct Case {
        const char* value;
        bool heap, tick;
    } cases[] = {{nullptr, false, false}, {"1", true, true}, {"Heap", true, false}, {"heap", false, false},
                 {"", true, true}};
    for (const Case& c : cases) {
        configure_import_trace(ctx, c.value);
        std::string out = capture([&] {
            call_stdcall(0xF0000000u, {0x1a, 0, 0x5ffc});
            call_stdcall(0xF0000001u, {7});
        });
        EXPECT_EQ(out.find("HeapAlloc") != std::string::npos, c.heap) << (c.value ? c.value : "unset");
        EXPECT_EQ(out.find("GetTickCount") != std::string::npos, c.tick) << (c.value ? c.value : "unset");
    }
}

TEST_F(TraceTest, ImportTraceLineShowsThreeWordsAndTheReturnAddress) {
    add_service("kernel32.dll!HeapAlloc", three_args);
    configure_import_trace(ctx, "1");
    std::string out = capture([&] {
        // Arguments go on last first, so 0x1a ends up as the first one. Using call directly lets
        // the test choose the return address that the line must show.
        push32(ctx, 0x5ffc);
        push32(ctx, 0);
        push32(ctx, 0x1a);
        call(ctx, 0xF0000000u, 0x401234);
    });
    EXPECT_EQ(out, "kernel32.dll!HeapAlloc [1a, 0, 5ffc] from 0x401234\n");
}

TEST_F(TraceTest, ServiceWithoutHandlerPrintsItsTraceLineFirst) {
    add_service("kernel32.dll!CreateProcessA", nullptr);
    configure_import_trace(ctx, "1");
    std::string failure;
    // The failure is collected inside the captured function, so that capture still gets to its end
    // and hands back the line printed before it.
    std::string out = capture([&] { failure = failure_of([&] { call_stdcall(0xF0000000u, {}); }); });
    EXPECT_EQ(failure, "the runtime doesn't have kernel32.dll!CreateProcessA yet");
    EXPECT_NE(out.find("kernel32.dll!CreateProcessA ["), std::string::npos);
}

TEST_F(TraceTest, ErrorFunctionArgumentsAsStringsOrNumbers) {
    put_cstr(0x400000, "bad thing");
    put_cstr(0x500000, std::string(100, 'a'));
    ctx.error_function = 0x450000;
    std::string out = capture([&] {
        // Builds the stack as the callee would find it: the return address at esp, then five
        // argument words.
        ctx.esp -= 24;
        write32(ctx, ctx.esp, 0x401111);
        write32(ctx, ctx.esp + 4, 0x400000);
        write32(ctx, ctx.esp + 8, 0x3FFFFF);
        write32(ctx, ctx.esp + 12, 0x70000000);
        write32(ctx, ctx.esp + 16, 0x500000);
        write32(ctx, ctx.esp + 20, 5);
        trace_call(ctx, 0x450000);
        // An address other than error_function prints nothing but is counted all the same.
        trace_call(ctx, 0x450001);
        ctx.esp += 24;
    });
    EXPECT_EQ(out, "game error from 0x401111: bad thing | 0x3fffff | 0x70000000 | " + std::string(80, 'a') +
                       " | 0x5\n");
    EXPECT_EQ(ctx.function_call_counts[0x450000], 1u);
    EXPECT_EQ(ctx.function_call_counts[0x450001], 1u);
}

// Leaves a trace in each place a watched call reports: memory behind the first argument, the top
// of the FPU stack, and eax.
void watched_fn(CpuContext& ctx) {
    write32(ctx, arg(ctx, 0), 0xAB);
    fpu_push(ctx, 1.5);
    return_cdecl(ctx, 0x2a);
}

TEST_F(TraceTest, WatchedCallsShowTheFirstThree) {
    register_function(0x11001000, watched_fn);
    ctx.watched[0x11001000] = "tool_fn";
    std::string out = capture([&] {
        // 0xBF800000 is the bit pattern of -1.0f, and 0x20000000 read as a float is about 1e-19,
        // which prints as 0.000.
        for (int i = 0; i < 5; ++i) call_cdecl(0x11001000, {0x20000000, 0xBF800000});
    });
    std::string first = "tool_fn(20000000, bf800000, ";
    size_t lines = 0;
    for (char c : out) lines += c == '\n';
    EXPECT_EQ(lines, 9u) << out;  // three calls of three lines each
    // A search from the end limited to position 0 can match only at the start of the output.
    EXPECT_EQ(out.rfind(first, 0), 0u) << out;
    EXPECT_NE(out.find("floats (0.000, -1.000, "), std::string::npos) << out;
    EXPECT_NE(out.find("  = eax 2a st0 1.5000 top 7\n    [20000000]: ab 0 0 0 0 0 0 0 0\n"), std::string::npos) << out;
    EXPECT_EQ(ctx.watch_counts[0x11001000], 5u);
}

TEST_F(TraceTest, ModuleCallCountsTakeSixteenMegabytesFromTheBase) {
    // The range from 0x400000 ends before 0x400000 + 0x1000000 = 0x1400000, so the two middle
    // addresses are inside and the outer two are not.
    for (uint32_t a : {0x3FFFFFu, 0x400000u, 0x13FFFFFu, 0x1400000u}) ctx.function_call_counts[a] = a;
    auto counts = module_call_counts(ctx, 0x400000);
    std::sort(counts.begin(), counts.end());
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].first, 0x400000u);
    EXPECT_EQ(counts[1].first, 0x13FFFFFu);
    ctx.function_call_counts[0xFF000010u] = 1;
    EXPECT_TRUE(module_call_counts(ctx, 0xFF000000u).empty());
}

TEST_F(TraceTest, EntryTraceCostsNothingWhenOff) {
    enter(ctx, 0x401000);
    enter_in_place(ctx, 0x401000);
    enter_replacement(ctx, 0x401000);
    EXPECT_TRUE(ctx.function_call_counts.empty());
    EXPECT_TRUE(ctx.in_place_counts.empty());
    EXPECT_TRUE(ctx.replacement_call_counts.empty());
    ctx.trace_calls = true;
    enter(ctx, 0x401000);
    EXPECT_EQ(ctx.function_call_counts[0x401000], 1u);
}

// An inlined callee's effect performed in place is no entry of the callee: its code did not run.
TEST_F(TraceTest, EachKindOfEntryHasItsOwnCount) {
    ctx.trace_calls = true;
    enter(ctx, 0x401000);
    enter_in_place(ctx, 0x401010);
    enter_in_place(ctx, 0x401010);
    enter_replacement(ctx, 0x401020);
    // Comparing whole maps also shows that no entry was counted under another kind.
    EXPECT_EQ(ctx.function_call_counts, (std::unordered_map<uint32_t, uint64_t>{{0x401000, 1}}));
    EXPECT_EQ(ctx.in_place_counts, (std::unordered_map<uint32_t, uint64_t>{{0x401010, 2}}));
    EXPECT_EQ(ctx.replacement_call_counts, (std::unordered_map<uint32_t, uint64_t>{{0x401020, 1}}));
}

// The error-report function's calls are shown for every kind of entry: a caller that performs the (empty) report
// hook in place lays out its arguments as the call would.
TEST_F(TraceTest, ErrorCallsAreShownForEveryKindOfEntry) {
    ctx.error_function = 0x450000;
    ctx.trace_calls = true;
    std::string out = capture([&] {
        ctx.esp -= 24;
        for (unsigned k = 0; k < 6; ++k) write32(ctx, ctx.esp + 4 * k, k == 0 ? 0x401111u : k == 1 ? 7u : 0u);
        enter(ctx, 0x450000);
        enter_replacement(ctx, 0x450000);
        enter_in_place(ctx, 0x450000);
        ctx.esp += 24;
    });
    const std::string line = "game error from 0x401111: 0x7 | 0x0 | 0x0 | 0x0 | 0x0\n";
    EXPECT_EQ(out, line + line + line);
}

}  // namespace
}  // namespace recomp::test
