// Font slots, the machine probe, window placement, process start and the single-instance mutex.
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "support/shell_fixture.h"

namespace recomp::test {
namespace {

// Runs guest routines at fixed addresses through call_cdecl while host functions stand in for the
// Windows imports they call. The doubles answer fixed or steerable values, and many also append
// their arguments to g_calls. A test binds the imports it needs, makes the call, then compares the
// result, the guest memory at known addresses and the recorded calls. The fixture binds the four
// font imports and clears the call log; the remaining steering globals are set by the tests that
// use them, just before the call.
constexpr uint32_t kFontCreate = 0x47ec00, kFontTextOut = 0x47ecd0, kFontDelete = 0x47ed40,
                   kProbe = 0x47ed80, kCenter = 0x47f040, kActivate = 0x47f0f0, kStartProcess = 0x47f110,
                   kAcquireMutex = 0x47f230, kReleaseMutex = 0x47f260;
constexpr uint32_t kSlots = 0x522e20, kOut = 0x20001000, kFace = 0x20001100, kText = 0x20001200;

// What the Windows doubles saw: one line per call, the service's name and its arguments.
std::vector<std::vector<uint32_t>> g_calls;
// Counts up with each font made, so slot i filled in order holds handle 0x300 + i. A refused
// creation uses up no handle.
uint32_t g_next_font = 0x300;
bool g_font_fails = false;

// Stores Id first and then N arguments, so argument k stands at index k + 1 of an entry. N may be
// less than the service's own argument count. Record before return_stdcall: under that convention
// the callee takes the arguments off the stack.
template <unsigned Id, unsigned N>
void record(CpuContext& ctx) {
    std::vector<uint32_t> call{Id};
    for (unsigned i = 0; i < N; ++i) call.push_back(arg(ctx, i));
    g_calls.push_back(call);
}

constexpr unsigned kCreateFontId = 1, kSelectId = 2, kTextOutId = 3, kDeleteId = 4, kSetWindowPosId = 5,
                   kFindWindowId = 6, kShowWindowId = 7, kCreateProcessId = 8;

void create_font(CpuContext& ctx) {
    record<kCreateFontId, 14>(ctx);
    return_stdcall(ctx, 14, g_font_fails ? 0 : g_next_font++);
}
void select_object(CpuContext& ctx) {
    record<kSelectId, 2>(ctx);
    // The answer plays the object that was selected before; the text test looks for this 0x40 in
    // the second selection.
    return_stdcall(ctx, 2, 0x40);
}
void text_out(CpuContext& ctx) {
    record<kTextOutId, 5>(ctx);
    return_stdcall(ctx, 5, 1);
}
void delete_object(CpuContext& ctx) {
    record<kDeleteId, 1>(ctx);
    return_stdcall(ctx, 1, 1);
}

class PlatformProbes : public ShellTest {
protected:
    PlatformProbes() {
        // These globals outlive the fixture object, which gtest builds anew for every test, so
        // what one test left must be cleared here.
        g_calls.clear();
        g_next_font = 0x300;
        g_font_fails = false;
        bind_import(0x52553c, create_font);
        bind_import(0x52554c, select_object);
        bind_import(0x525540, text_out);
        bind_import(0x525548, delete_object);
        put_text(kFace, "Arial");
    }
    // The default height needs more than 16 bits, so a test can tell the full value handed to
    // Windows from the shortened one kept in the slot.
    uint32_t create(uint32_t height = 0x12345) {
        return call_cdecl(kFontCreate, {kOut, height, 8, 700, 1, 0, 1, kFace});
    }
};

TEST_F(PlatformProbes, ElevenFontSlotsThenRefusal) {
    // Slots are 16 bytes apart: an in-use word at 0, the font handle at 4 and the low 16 bits of
    // the height at 12, here 0x2345 out of 0x12345. The last one, slot 10, starts at 0x522e20 +
    // 160 = 0x522ec0.
    for (uint32_t i = 0; i <= 10; ++i) {
        ASSERT_EQ(create(), 1u);
        EXPECT_EQ(read32(ctx, kOut), i);
        EXPECT_EQ(read32(ctx, kSlots + 16 * i), 1u);
        EXPECT_EQ(read32(ctx, kSlots + 16 * i + 4), 0x300 + i);
        EXPECT_EQ(read32(ctx, kSlots + 16 * i + 12), 0x2345u);
    }
    // The height arrives whole here although the slot keeps its low half. The routine's own
    // arguments are spread over the fourteen of the font service, and those it has no argument for
    // are 0.
    EXPECT_EQ(g_calls[0], (std::vector<uint32_t>{kCreateFontId, 0x12345, 8, 0, 0, 700, 1, 0, 1, 0, 0, 0, 0, 0, kFace}));
    // The marker 99 shows that a refused call leaves the out word alone. The call count staying at
    // 11 shows that the full table is noticed before Windows is asked for a font.
    put32(kOut, 99);
    EXPECT_EQ(create(), 0u);
    EXPECT_EQ(read32(ctx, kOut), 99u);
    EXPECT_EQ(g_calls.size(), 11u);

    // Slot 3 holds 0x303. Once it is released, a second delete answers 0 without a handle to pass
    // on, and the next creation lands in slot 3, the one free place.
    EXPECT_EQ(call_cdecl(kFontDelete, {3}), 1u);
    EXPECT_EQ(g_calls.back(), (std::vector<uint32_t>{kDeleteId, 0x303}));
    EXPECT_EQ(call_cdecl(kFontDelete, {3}), 0u);
    EXPECT_EQ(create(), 1u);
    EXPECT_EQ(read32(ctx, kOut), 3u);
}

TEST_F(PlatformProbes, AFontThatIsNotMadeLeavesItsSlotFree) {
    g_font_fails = true;
    EXPECT_EQ(create(), 0u);
    EXPECT_EQ(read32(ctx, kOut), 0u);
    // The in-use word stays 0 after the failure, and drawing with slot 0 is therefore refused as
    // for any free slot.
    EXPECT_EQ(read32(ctx, kSlots), 0u);
    EXPECT_EQ(call_cdecl(kFontTextOut, {0, 0x20, kText, 1, 2}), 0u);
}

TEST_F(PlatformProbes, TextOutSelectsTheSlotsFontAroundTheText) {
    create();
    put_text(kText, "Score");
    // Entry 0 of the log is the creation, so drawing accounts for entries 1 to 3: select font
    // 0x300, draw with the measured length 5 of "Score", then select the earlier object 0x40 again
    // so the device context is left as it was found.
    EXPECT_EQ(call_cdecl(kFontTextOut, {0, 0x24, kText, 10, 20}), 1u);
    ASSERT_EQ(g_calls.size(), 4u);
    EXPECT_EQ(g_calls[1], (std::vector<uint32_t>{kSelectId, 0x24, 0x300}));
    EXPECT_EQ(g_calls[2], (std::vector<uint32_t>{kTextOutId, 0x24, 10, 20, kText, 5}));
    EXPECT_EQ(g_calls[3], (std::vector<uint32_t>{kSelectId, 0x24, 0x40}));

    // 11 is one past the last slot, 0xFFFFFFFF is -1 when read as signed, and 5 is in range but
    // unused. The log still having four entries proves that neither routine reached Windows.
    for (uint32_t bad : {11u, 0xFFFFFFFFu, 5u /* free */}) {
        EXPECT_EQ(call_cdecl(kFontTextOut, {bad, 0x24, kText, 10, 20}), 0u) << bad;
        EXPECT_EQ(call_cdecl(kFontDelete, {bad}), 0u) << bad;
    }
    EXPECT_EQ(g_calls.size(), 4u);
}

// --- the machine probe ---

void get_dc(CpuContext& ctx) { return_stdcall(ctx, 1, arg(ctx, 0) == 0 ? 0x20 : 0x24); }
// Indexes 8 and 10 give the 800 by 600 that the probe stores and the centring halves. Index 12
// gives a value wider than 16 bits on purpose, so that a 16-bit store of it can be told from a
// 32-bit one.
void get_device_caps(CpuContext& ctx) {
    uint32_t caps = 0;
    switch (arg(ctx, 1)) {
        case 8: caps = 800; break;
        case 10: caps = 600; break;
        case 12: caps = 0x10010; break;
    }
    return_stdcall(ctx, 2, caps);
}
void release_dc(CpuContext& ctx) { return_stdcall(ctx, 2, 1); }
void global_memory_status(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0);
    // Every word gets a value naming its position, so a stored 0x6000 must have come from word 6.
    // Word 0 is not written.
    for (uint32_t i = 1; i < 8; ++i) write32(ctx, s + 4 * i, 0x1000 * i);
    return_stdcall(ctx, 1, 0);
}
void get_system_info(CpuContext& ctx) {
    write32(ctx, arg(ctx, 0) + 24, 586);
    return_stdcall(ctx, 1, 0);
}
uint32_t g_reg_result = 0;
void reg_open(CpuContext& ctx) {
    // The key handle is written even when g_reg_result reports failure. Four of the five arguments
    // are recorded; the one left out is the address written to here.
    write32(ctx, arg(ctx, 4), 0x1234);
    record<9, 4>(ctx);
    return_stdcall(ctx, 5, g_reg_result);
}
void reg_close(CpuContext& ctx) {
    record<10, 1>(ctx);
    return_stdcall(ctx, 1, 0);
}
void disk_free(CpuContext& ctx) {
    // A cluster is 8 * 512 = 4096 bytes. Free space is 4096 * 0x40000 = 0x40000000, which fits 32
    // bits; the total is 4096 * 0x200000 = 2^33, whose low 32 bits are 0.
    write32(ctx, arg(ctx, 1), 8);          // sectors per cluster
    write32(ctx, arg(ctx, 2), 512);        // bytes per sector
    write32(ctx, arg(ctx, 3), 0x40000);    // free clusters
    write32(ctx, arg(ctx, 4), 0x200000);   // total clusters: 8 GiB, wraps
    return_stdcall(ctx, 5, 1);
}
void current_dir(CpuContext& ctx) {
    record<11, 2>(ctx);
    return_stdcall(ctx, 2, write_guest_cstr(ctx, arg(ctx, 1), "C:\\GAME"));
}

TEST_F(PlatformProbes, ProbeFillsTheSystemRecord) {
    bind_import(0x5257f0, get_dc);
    bind_import(0x525544, get_device_caps);
    bind_import(0x525828, release_dc);
    bind_import(0x525560, global_memory_status);
    bind_import(0x52556c, get_system_info);
    bind_import(0x5254cc, reg_open);
    bind_import(0x5254d4, reg_close);
    bind_import(0x525568, disk_free);
    bind_import(0x525578, current_dir);
    // Two patterns set before the probe runs: the first keeps its upper half, since the probe
    // stores 16 bits there, and the second must survive whole, since the probe does not write that
    // word.
    put32(0x522efc, 0xAAAAAAAA);
    put32(0x522f18, 0xBBBBBBBB);
    // Runs the probe once with the registry key found and once with it missing. The log is cleared
    // on each pass because the checks look at its first entry, its last entry and its size.
    for (uint32_t reg_result : {0u, 2u}) {
        g_calls.clear();
        g_reg_result = reg_result;
        EXPECT_EQ(call_cdecl(kProbe, {}), 1u);
        EXPECT_EQ(read32(ctx, 0x522efc), 0xAAAA0010u) << "16 bits written";
        EXPECT_EQ(read32(ctx, 0x522f00), 800u);
        EXPECT_EQ(read32(ctx, 0x522f04), 600u);
        EXPECT_EQ(read32(ctx, 0x522f08), 0x2000u);
        EXPECT_EQ(read32(ctx, 0x522f0c), 0x3000u);
        EXPECT_EQ(read32(ctx, 0x522f10), 0x6000u);
        EXPECT_EQ(read32(ctx, 0x522f14), 0x7000u);
        EXPECT_EQ(read32(ctx, 0x522f18), 0xBBBBBBBBu);
        EXPECT_EQ(read32(ctx, 0x522f1c), 586u);
        EXPECT_EQ(read32(ctx, 0x522f20), reg_result == 0 ? 0u : 1u);
        EXPECT_EQ(read32(ctx, 0x522f24), 0x40000000u);
        EXPECT_EQ(read32(ctx, 0x522f28), 0u);
        EXPECT_EQ(get_cstr(0x522f2c), "C:\\GAME");
        EXPECT_EQ(g_calls.front(), (std::vector<uint32_t>{9, 0x80000002, 0x4cd2d8, 0, 0x20019}));
        // An opened key is closed again, which makes three entries: open, close, current
        // directory. When the open fails there is nothing to close, so two remain, and the word at
        // 0x522f20 becomes 1.
        EXPECT_EQ(g_calls.size(), reg_result == 0 ? 3u : 2u);
        EXPECT_EQ(g_calls.back(), (std::vector<uint32_t>{11, 261, 0x522f2c}));
    }
}

// --- windows and processes ---

void window_rect(CpuContext& ctx) {
    // Width is |10 - 110| = 100 and height |20 - 70| = 50; the centring test subtracts half of
    // each.
    uint32_t r = arg(ctx, 1);
    write32(ctx, r, 110);
    write32(ctx, r + 4, 70);
    write32(ctx, r + 8, 10);  // right left of left: the width is taken as its magnitude
    write32(ctx, r + 12, 20);
    return_stdcall(ctx, 2, 1);
}
void set_window_pos(CpuContext& ctx) {
    record<kSetWindowPosId, 7>(ctx);
    return_stdcall(ctx, 7, 0x77);
}

TEST_F(PlatformProbes, CenterWindowOnTheScreen) {
    bind_import(0x5257f0, get_dc);
    bind_import(0x525808, get_dc);
    bind_import(0x525544, get_device_caps);
    bind_import(0x525828, release_dc);
    bind_import(0x52580c, window_rect);
    bind_import(0x5257ac, set_window_pos);
    EXPECT_EQ(call_cdecl(kCenter, {0x500}), 0x77u);
    // The left edge is 800 / 2 - 100 / 2 = 350 and the top 600 / 2 - 50 / 2 = 275. The two size
    // arguments are 0, and the answer of the window service, 0x77, comes back as the routine's own
    // result.
    EXPECT_EQ(g_calls.back(), (std::vector<uint32_t>{kSetWindowPosId, 0x500, 0, 400 - 50, 300 - 25, 0, 0, 0x41}));
}

void find_window(CpuContext& ctx) {
    record<kFindWindowId, 2>(ctx);
    return_stdcall(ctx, 2, 0);
}
void show_window(CpuContext& ctx) {
    record<kShowWindowId, 2>(ctx);
    return_stdcall(ctx, 2, 0x55);
}

TEST_F(PlatformProbes, ActivatingPassesAMissingWindowOn) {
    bind_import(0x5257b0, find_window);
    bind_import(0x5257d8, show_window);
    // The search answers 0, yet the show service is still called, with that 0 and the caller's 5,
    // and its 0x55 is the result.
    EXPECT_EQ(call_cdecl(kActivate, {5}), 0x55u);
    EXPECT_EQ(g_calls,
              (std::vector<std::vector<uint32_t>>{{kFindWindowId, 0x4cd2e4, 0x4fa524}, {kShowWindowId, 0, 5}}));
}

std::vector<uint8_t> g_startup_info;
void create_process(CpuContext& ctx) {
    record<kCreateProcessId, 10>(ctx);
    // The start-up record is copied during the call, because it lies in the routine's stack frame
    // and may be overwritten once the routine has returned.
    g_startup_info.assign(ctx.mem + arg(ctx, 8), ctx.mem + arg(ctx, 8) + 68);
    return_stdcall(ctx, 10, 1);
}

TEST_F(PlatformProbes, StartProcessShowsItMaximisedInANewConsole) {
    bind_import(0x52555c, create_process);
    // Fills the stack below esp with 0xCC, so bytes of the start-up record that the routine never
    // writes can be recognised afterwards.
    fill_guest(ctx, ctx.esp - 0x200, 0xCC, 0x200);
    EXPECT_EQ(call_cdecl(kStartProcess, {kText, kFace}), 1u);
    const std::vector<uint32_t>& c = g_calls.back();
    // Compares the id and arguments 0 to 7. Arguments 8 and 9 are stack addresses, so they are
    // checked by their distance instead: the second record starts 68 bytes after the first.
    EXPECT_EQ(std::vector<uint32_t>(c.begin(), c.begin() + 9),
              (std::vector<uint32_t>{kCreateProcessId, 0, kFace, 0, 0, 0, 0x10, 0, kText}));
    EXPECT_EQ(c[10], c[9] + 68) << "the process record follows the start-up record";
    std::vector<uint8_t> expected(68, 0);
    // In the Windows start-up record the size is at offset 0, the flags at 44 and the show command
    // at 48. Flag 1 is what makes Windows heed the show command.
    expected[0] = 68;
    expected[44] = 1;
    expected[48] = 3;
    for (int i = 56; i < 68; ++i) expected[i] = 0xCC;  // the three handles are left as they were
    EXPECT_EQ(g_startup_info, expected);
}

// --- the mutex ---

uint32_t g_mutex = 0x104, g_last_error = 0, g_release_ok = 1, g_close_ok = 1;
void create_mutex(CpuContext& ctx) { return_stdcall(ctx, 3, g_mutex); }
void last_error(CpuContext& ctx) { return_stdcall(ctx, 0, g_last_error); }
void release_mutex(CpuContext& ctx) { return_stdcall(ctx, 1, g_release_ok); }
void close_handle(CpuContext& ctx) { return_stdcall(ctx, 1, g_close_ok); }

TEST_F(PlatformProbes, SingleInstanceMutex) {
    bind_import(0x525564, create_mutex);
    bind_import(0x525558, last_error);
    bind_import(0x525570, release_mutex);
    bind_import(0x5255ec, close_handle);
    // Error 183 is Windows' code for an object that already exists, and it turns a valid handle
    // into a refusal; error 5 does not. A null handle is refused even with error 0. In all four
    // cases the handle is stored at 0x523048, refused or not.
    struct Case {
        uint32_t handle, error, expected;
    } cases[] = {{0x104, 0, 1}, {0x104, 5, 1}, {0x104, 183, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        g_mutex = c.handle;
        g_last_error = c.error;
        EXPECT_EQ(call_cdecl(kAcquireMutex, {kText}), c.expected) << c.error;
        EXPECT_EQ(read32(ctx, 0x523048), c.handle);
    }
}

// Binds the host's own services instead of doubles. Taking the same name twice succeeds both
// times, so a second copy is not turned away, and the release then works on the stored handle.
TEST_F(PlatformProbes, TheSystemsMutexServicesLetEveryCopyRun) {
    bind_service(0x525564, "kernel32.dll", "CreateMutexA");
    bind_service(0x525558, "kernel32.dll", "GetLastError");
    bind_service(0x525570, "kernel32.dll", "ReleaseMutex");
    bind_service(0x5255ec, "kernel32.dll", "CloseHandle");
    put_text(kText, "Sporewake");
    EXPECT_EQ(call_cdecl(kAcquireMutex, {kText}), 1u);
    EXPECT_NE(read32(ctx, 0x523048), 0u);
    EXPECT_EQ(call_cdecl(kAcquireMutex, {kText}), 1u);
    EXPECT_EQ(call_cdecl(kReleaseMutex, {}), 1u);
}

TEST_F(PlatformProbes, ReleasingTheMutexReportsAFailedStep) {
    bind_import(0x525570, release_mutex);
    bind_import(0x5255ec, close_handle);
    struct Case {
        uint32_t release_ok, close_ok, expected;
        const char* text;
        const char* line;
    } cases[] = {{1, 1, 1, nullptr, nullptr}, {0, 1, 0, "@4cd2f4", "0x305"}, {1, 0, 0, "@4cb37c", "0x30b"}};
    for (const Case& c : cases) {
        g_release_ok = c.release_ok;
        g_close_ok = c.close_ok;
        std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kReleaseMutex, {}), c.expected); });
        if (c.text == nullptr) {
            EXPECT_TRUE(reports.empty());
            continue;
        }
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(std::vector<std::string>(reports[0].words.begin(), reports[0].words.begin() + 3),
                  (std::vector<std::string>{c.text, c.line, "@4cd304"}));
    }
}

}  // namespace
}  // namespace recomp::test
