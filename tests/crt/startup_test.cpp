/*
 * Runs a guest program's start-up and exit through the C runtime. SetUp builds a tiny executable
 * in guest memory, with an entry point, a jump thunk and a table of initializers, then registers
 * native functions at the addresses these use. Control passes from the entry to the initializers,
 * to WinMain and to the exit routines, each of which leaves its name in g_events. Ending the
 * process throws RunEnded, which brings the exit code back to the test. Further tests call the
 * exit lists, the table search and the command line splitting on their own.
 */
#include <cstdlib>

#include "crt/crt_fixture.h"
#include "msvcrt/startup/startup.h"

namespace recomp::test {
namespace {

struct RunEnded {
    uint32_t code;
};

std::vector<std::string> g_events;
uint32_t g_instance, g_prev, g_cmdline, g_show;

// Keeps its four arguments for the test to check, pops them as stdcall does, and answers 3, which
// must become the exit code.
void test_win_main(CpuContext& ctx) {
    g_instance = arg(ctx, 0);
    g_prev = arg(ctx, 1);
    g_cmdline = arg(ctx, 2);
    g_show = arg(ctx, 3);
    g_events.push_back("WinMain");
    return_stdcall(ctx, 4, 3);
}
// Static initializers, each registering an exit routine through atexit.
uint32_t g_atexit;
// 0x402100 is the address at which SetUp registers exit_a; atexit is called by its guest address,
// as guest code would call it.
void init_a(CpuContext& ctx) {
    g_events.push_back("init a");
    call_guest_cdecl(ctx, g_atexit, {0x402100});
    return_cdecl_void(ctx);
}
void init_b(CpuContext& ctx) {
    g_events.push_back("init b");
    call_guest_cdecl(ctx, g_atexit, {0x402110});
    return_cdecl_void(ctx);
}
void exit_a(CpuContext& ctx) {
    g_events.push_back("exit a");
    return_cdecl_void(ctx);
}
void exit_b(CpuContext& ctx) {
    g_events.push_back("exit b");
    return_cdecl_void(ctx);
}
// Ending a process must not return to its caller, so an exception unwinds the guest calls and
// carries the code.
void end_run(CpuContext&, uint32_t code) { throw RunEnded{code}; }

class CrtStartupTest : public CrtTest {
protected:
    static constexpr uint32_t kEntry = 0x4AE900, kThunk = 0x4AE7E0, kInitSlot = 0x525614;

    void SetUp() override {
        unsetenv("RECOMP_COMMAND");
        g_events.clear();
        g_atexit = fn("atexit");
        ctx.host->command_line = "Sporewake.exe -english -3dfx";
        register_function(0x4494C0, test_win_main);
        register_function(0x402000, init_a);
        register_function(0x402010, init_b);
        register_function(0x402100, exit_a);
        register_function(0x402110, exit_b);
        state().process_exit = end_run;
        // The initializer table (with a zero entry) and the start-up code that hands it to _initterm through
        // the executable's jump thunk: push end; push first; call thunk.
        put32(0x4F0000, 0x402000);
        // The table has three slots and this one is null: _initterm must pass over it and still
        // reach init b.
        put32(0x4F0004, 0);
        put32(0x4F0008, 0x402010);
        put32(kInitSlot, fn("_initterm"));
        // FF 25 is an indirect jump through the address that follows. It reads kInitSlot, which
        // holds the address of _initterm, as an import slot would.
        put_bytes(kThunk, {0xFF, 0x25});
        put32(kThunk + 2, kInitSlot);
        // Sets up the stack frame (push ebp; mov ebp, esp), then 68 begins a push of a 32-bit
        // value. The table's end goes first because cdecl arguments are pushed from right to left.
        put_bytes(kEntry, {0x55, 0x8B, 0xEC, 0x68});
        put32(kEntry + 4, 0x4F000C);
        put_bytes(kEntry + 8, {0x68});
        put32(kEntry + 9, 0x4F0000);
        put_bytes(kEntry + 13, {0xE8});
        // A call's operand counts from the next instruction, which starts at kEntry + 18: 0x4AE7E0
        // - 0x4AE912 is -0x132, stored as 0xFFFFFECE.
        put32(kEntry + 14, kThunk - (kEntry + 18));
        RunningModule exe;
        exe.name = "sporewake.exe";
        exe.base = 0x400000;
        exe.entry_point = kEntry;
        exe.entry_called = true;
        ctx.host->modules.insert(ctx.host->modules.begin(), exe);
        // Runs last, when the code bytes, the table and the module entry are in place. SetUp
        // registers nothing at kEntry itself; the first test expects to find a function there
        // after this.
        run_module_loaded_hooks(ctx, ctx.host->modules.front());
    }
};

TEST_F(CrtStartupTest, EntryRunsInitializersCallsWinMainAndExitsWithItsResult) {
    ASSERT_TRUE(ctx.guest_functions.contains(kEntry));
    // A value that no run here gives, so it stays visible if the entry returns without ending the
    // process.
    uint32_t code = 0xFFFF;
    try {
        call_cdecl(kEntry, {});
    } catch (const RunEnded& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 3u);
    // The exit routines run in the reverse of the order in which the initializers registered them.
    EXPECT_EQ(g_events, (std::vector<std::string>{"init a", "init b", "WinMain", "exit b", "exit a"}));
    EXPECT_EQ(g_instance, 0x400000u);
    EXPECT_EQ(g_prev, 0u);
    EXPECT_EQ(get_cstr(g_cmdline), "-english -3dfx");
    EXPECT_EQ(g_show, 1u);
    // The C runtime's data follow the command line the run was given.
    EXPECT_EQ(read32(ctx, fn("__argc")), 3u);
    // The export is the address of the __argv variable: the first read gives the array, the second
    // its entry at index 1, and then comes the text.
    EXPECT_EQ(get_cstr(read32(ctx, read32(ctx, fn("__argv")) + 4)), "-english");
    EXPECT_EQ(get_cstr(read32(ctx, fn("_acmdln"))), "Sporewake.exe -english -3dfx");
}

TEST_F(CrtStartupTest, FindsTheInitializerTablesInTheStartUpCode) {
    auto tables = crt::find_initializer_tables(ctx, kEntry, fn("_initterm"));
    ASSERT_EQ(tables.size(), 1u);
    // The end is one past the last slot: three words from 0x4F0000 end at 0x4F000C. The code calls
    // the thunk and not _initterm, so the search has to see through the jump.
    EXPECT_EQ(tables[0], (std::pair<uint32_t, uint32_t>{0x4F0000, 0x4F000C}));
    EXPECT_TRUE(crt::find_initializer_tables(ctx, kEntry, 0x12345678).empty());
}

TEST_F(CrtStartupTest, CommandTailSkipsTheProgramName) {
    EXPECT_EQ(crt::command_tail("Sporewake.exe -english -3dfx"), "-english -3dfx");
    // Spaces inside the quotes belong to the program's name, and all the spaces after it are
    // skipped.
    EXPECT_EQ(crt::command_tail("\"C:\\My Game\\Sporewake.exe\"   -x"), "-x");
    EXPECT_EQ(crt::command_tail("Sporewake.exe"), "");
    EXPECT_EQ(crt::command_tail(""), "");
}

TEST_F(CrtStartupTest, ExitRunsTheListOnceLastFirstAndOnexitAnswersTheRoutine) {
    // _onexit answers the routine it was given and atexit answers 0, yet both add to the same
    // list.
    EXPECT_EQ(call_cdecl(fn("_onexit"), {0x402100}), 0x402100u);
    EXPECT_EQ(call_cdecl(fn("atexit"), {0x402110}), 0u);
    uint32_t code = 0;
    try {
        call_cdecl(fn("exit"), {9});
    } catch (const RunEnded& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 9u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"exit b", "exit a"}));
}

// A module's own exit table grows in the guest heap; a table never set up shares the process list.
TEST_F(CrtStartupTest, DllOnexitAppendsToTheModulesTable) {
    // Room for one entry, with begin equal to end: an empty table. The second routine doesn't fit,
    // so the block has to grow.
    uint32_t table = call_cdecl(fn("malloc"), {4});
    put32(0x7000, table);
    put32(0x7004, table);
    EXPECT_EQ(call_cdecl(fn("__dllonexit"), {0x402100, 0x7000, 0x7004}), 0x402100u);
    EXPECT_EQ(call_cdecl(fn("__dllonexit"), {0x402110, 0x7000, 0x7004}), 0x402110u);
    // Read again, because growing may have moved the block; malloc's first answer may be stale by
    // now.
    uint32_t begin = read32(ctx, 0x7000);
    EXPECT_EQ(read32(ctx, 0x7004) - begin, 8u);
    EXPECT_EQ(read32(ctx, begin), 0x402100u);
    EXPECT_EQ(read32(ctx, begin + 4), 0x402110u);
    put32(0x7010, 0);
    put32(0x7014, 0);
    call_cdecl(fn("__dllonexit"), {0x402100, 0x7010, 0x7014});
    EXPECT_EQ(state().exit_list, std::vector<uint32_t>{0x402100});
}

TEST_F(CrtStartupTest, InittermSkipsZeroEntries) {
    call_cdecl(fn("_initterm"), {0x4F0000, 0x4F000C});
    EXPECT_EQ(g_events, (std::vector<std::string>{"init a", "init b"}));
    // Each initializer ran its atexit call, so two routines wait in the process list.
    EXPECT_EQ(state().exit_list.size(), 2u);
}

}  // namespace
}  // namespace recomp::test

namespace recomp::test {
namespace {

TEST_F(CrtStartupTest, MainArgumentsSplitTheCommandLine) {
    ctx.host->command_line = "Sporewake.exe \"two words\" -x";
    // The first three arguments are the addresses that receive the argument count, the argument
    // array and the environment array.
    call_cdecl(fn("__getmainargs"), {0x7000, 0x7004, 0x7008, 0, 0x700C});
    EXPECT_EQ(read32(ctx, 0x7000), 3u);
    uint32_t argv = read32(ctx, 0x7004);
    EXPECT_EQ(get_cstr(read32(ctx, argv)), "Sporewake.exe");
    EXPECT_EQ(get_cstr(read32(ctx, argv + 4)), "two words");
    EXPECT_EQ(get_cstr(read32(ctx, argv + 8)), "-x");
    // Both arrays end in a null entry. The environment's first entry is already null, so the guest
    // sees an empty environment.
    EXPECT_EQ(read32(ctx, argv + 12), 0u);
    EXPECT_EQ(read32(ctx, read32(ctx, 0x7008)), 0u);
}

}  // namespace
}  // namespace recomp::test
