// The report hook, the start-up text, the system report and the loading of resource files.
#include <gtest/gtest.h>

#include <map>

#include "support/shell_fixture.h"

namespace recomp::test {
namespace {

// Calls the guest's reporting, start-up text and file loading routines and checks the reports they
// emit, the memory they write and the stack they leave. Lower-level guest functions are replaced
// by doubles registered at their addresses, so a test picks which step fails. The file doubles
// share one global record, which has to be reset before a new case.
constexpr uint32_t kDebugReport = 0x453e00, kStoreStartupText = 0x453dc0, kStartupText = 0x453df0,
                   kReportSystemInfo = 0x453e10, kLoadResourceFile = 0x4472f0;
constexpr uint32_t kStartupBuffer = 0x510780;
constexpr uint32_t kText = 0x20001000, kPath = 0x20001200, kHandleOut = 0x20001300;

using ReportHook = ShellTest;

// The hook takes a variable number of words and can't know how many were pushed, so it must leave
// them for the caller to remove. Counts from 1 to 11 show that the stack pointer doesn't depend on
// them.
TEST_F(ReportHook, AnyNumberOfValuesLeavesTheStackAndEaxAsTheyWere) {
    for (size_t count : {1u, 3u, 4u, 6u, 11u}) {
        std::vector<uint32_t> values(count, 0x1234);
        values[0] = 0x4ca194;
        std::vector<Report> reports = reports_of([&] {
            // Pushed from last to first, so that values[0] ends on top of the stack as the first
            // argument.
            for (auto it = values.rbegin(); it != values.rend(); ++it) push32(ctx, *it);
            uint32_t esp = ctx.esp;
            ctx.eax = 0xCAFE;
            // Different values that add up to 10, so one sum notices a single changed register.
            ctx.ebx = 1, ctx.esi = 2, ctx.edi = 3, ctx.ebp = 4;
            call(ctx, kDebugReport, 0x401000);
            EXPECT_EQ(ctx.esp, esp) << count;
            EXPECT_EQ(ctx.eax, 0xCAFEu);
            EXPECT_EQ(ctx.ebx + ctx.esi + ctx.edi + ctx.ebp, 10u);
            // The caller's own clean-up: 11 values take 44 bytes.
            ctx.esp += static_cast<uint32_t>(4 * count);
        });
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].return_address, 0x401000u);
        EXPECT_EQ(reports[0].words[0], "@4ca194");
    }
}

TEST_F(ReportHook, StartupTextKeepsItsAddressAndFitsItsBuffer) {
    EXPECT_EQ(call_cdecl(kStartupText, {}), kStartupBuffer);
    put_text(kText, "english");
    EXPECT_EQ(call_cdecl(kStoreStartupText, {kText}), 1u);
    EXPECT_EQ(call_cdecl(kStartupText, {}), kStartupBuffer);
    EXPECT_EQ(get_cstr(kStartupBuffer), "english");

    // The buffer runs from 0x510780 to 0x5107e7, which is 104 bytes. Of the 150 characters, 103
    // and a terminator fit, and this marker byte right behind them must survive.
    write8(ctx, 0x5107e8, 0x77);  // the next variable of the game
    put_text(kText, std::string(150, 'L'));
    call_cdecl(kStoreStartupText, {kText});
    EXPECT_EQ(get_cstr(kStartupBuffer), std::string(103, 'L'));
    EXPECT_EQ(read8(ctx, 0x5107e8), 0x77);
}

// --- the system report ---

uint32_t g_probe_result = 1;
// Fills in nothing: the test writes the probed fields into guest memory itself and chooses only
// the result.
void probe_double(CpuContext& ctx) { return_cdecl(ctx, g_probe_result); }

TEST_F(ReportHook, SystemReportPassesTheProbedRecord) {
    register_function(0x47ed80, probe_double);
    g_probe_result = 0;
    std::vector<Report> reports;
    reports = reports_of([&] { EXPECT_EQ(call_cdecl(kReportSystemInfo, {}), 0u); });
    ASSERT_EQ(reports.size(), 1u);
    // Just the leading three words are compared; the report may carry more.
    EXPECT_EQ(std::vector<std::string>(reports[0].words.begin(), reports[0].words.begin() + 3),
              (std::vector<std::string>{"@4ca758", "0x163", "@4ca768"}));

    g_probe_result = 1;
    put32(0x522efc, 16);
    put32(0x522f00, 640);
    put32(0x522f04, 480);
    // The two sizes are reported divided by 1000, not 1024: 1073741824 becomes 1073741, which is
    // 0x10624d. The second has its top bit set, so it also shows that the division is unsigned:
    // 2147483648 becomes 2147483, or 0x20c49b.
    put32(0x522f24, 1073741824);
    put32(0x522f28, 2147483648u);
    put_text(0x522f2c, "C:\\GAME");
    reports = reports_of([&] { EXPECT_EQ(call_cdecl(kReportSystemInfo, {}), 1u); });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].words, (std::vector<std::string>{"@4ca66c", "@4ca678", "0x10", "0x280", "0x1e0"}));
    EXPECT_EQ(reports[1].words, (std::vector<std::string>{"@4ca5fc", "@4ca608", "0x10624d", "0x20c49b", "C:\\GAME"}));
}

// --- resource files ---

struct FileDoubles {
    // The state shared by the four file doubles. An address missing from the map reads as false,
    // so steps succeed unless a test marks them. The read count starts at 0xFFFFFFFF to tell a
    // read of zero bytes from no read.
    std::string contents;
    std::map<uint32_t, bool> fails;  // by the double's address
    uint32_t read_to = 0, read_count = 0xFFFFFFFF;
    bool closed = false;
} g_file;

constexpr uint32_t kOpen = 0x4389e0, kSize = 0x438b90, kRead = 0x438bd0, kClose = 0x4041c0;
constexpr uint32_t kFileHandle = 0x104;

// Argument 0 is where the handle goes; a failed open leaves that place untouched.
void open_double(CpuContext& ctx) {
    if (g_file.fails[kOpen]) return return_cdecl(ctx, 0);
    write32(ctx, arg(ctx, 0), kFileHandle);
    return_cdecl(ctx, 1);
}
void size_double(CpuContext& ctx) {
    if (arg(ctx, 0) != kFileHandle || g_file.fails[kSize]) return return_cdecl(ctx, 0);
    write32(ctx, arg(ctx, 1), static_cast<uint32_t>(g_file.contents.size()));
    return_cdecl(ctx, 1);
}
void read_double(CpuContext& ctx) {
    // Recorded before the failure check, so a refused read still shows what was asked for.
    g_file.read_to = arg(ctx, 1);
    g_file.read_count = arg(ctx, 2);
    if (arg(ctx, 0) != kFileHandle || g_file.fails[kRead]) return return_cdecl(ctx, 0);
    // Copies the whole contents, whatever count the caller passed; the count is checked
    // separately.
    copy_to_guest(ctx, arg(ctx, 1), g_file.contents.data(), static_cast<uint32_t>(g_file.contents.size()));
    return_cdecl(ctx, 1);
}
void close_double(CpuContext& ctx) {
    // Set even when the close is told to fail, and true only for the handle that the open double
    // gave out.
    g_file.closed = arg(ctx, 0) == kFileHandle;
    return_cdecl(ctx, g_file.fails[kClose] ? 0 : 1);
}

class ResourceFiles : public ShellTest {
protected:
    ResourceFiles() {
        g_file = {};
        register_function(kOpen, open_double);
        register_function(kSize, size_double);
        register_function(kRead, read_double);
        register_function(kClose, close_double);
        put_text(kPath, "mission.txt");
    }
};

// The block is one byte larger than the file, so size 0 still allocates 1 byte and the read is
// made with a count of 0. The first resource gets handle 0, which is a valid handle and no sign of
// failure.
TEST_F(ResourceFiles, AnEmptyFileMakesAOneByteBlock) {
    put32(kHandleOut, 0xEEEE);
    EXPECT_EQ(call_cdecl(kLoadResourceFile, {kPath, kHandleOut}), 1u);
    EXPECT_EQ(heap_doubles().allocated, (std::vector<uint32_t>{1}));
    EXPECT_EQ(read32(ctx, kHandleOut), 0u);
    EXPECT_EQ(g_file.read_to, read32(ctx, 0x50de50 + 4));
    EXPECT_EQ(g_file.read_count, 0u);
    EXPECT_TRUE(g_file.closed);
    EXPECT_EQ(get_cstr(0x50de50 + 24), "@4c5bc0");
    // After the call the two arguments still lie below the stack pointer: the second at esp - 4,
    // the first at esp - 8. The loader reuses the first as its local for the file handle.
    EXPECT_EQ(read32(ctx, ctx.esp - 8), kFileHandle) << "the path argument's slot took the file handle";
}

TEST_F(ResourceFiles, TheBlockHoldsTheFile) {
    g_file.contents = "abc";
    EXPECT_EQ(call_cdecl(kLoadResourceFile, {kPath, kHandleOut}), 1u);
    EXPECT_EQ(heap_doubles().allocated, (std::vector<uint32_t>{4}));
    EXPECT_EQ(get_bytes(read32(ctx, 0x50de50 + 4), 3), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

// The rows follow the order of the loader's steps. The address 0 belongs to no double and selects
// a failing allocation instead.
TEST_F(ResourceFiles, EachFailedStepReportsItsLine) {
    struct Case {
        uint32_t failing;
        const char* text;
        const char* line;
    } cases[] = {{kOpen, "@4c0548", "0x74e"},
                 {kSize, "@4c0538", "0x75a"},
                 {0, "@4bf090", "0x764"},  // no memory for the block
                 {kRead, "@4c0510", "0x76e"},
                 {kClose, "@4c04d4", "0x778"}};
    for (const Case& c : cases) {
        g_file = {};
        g_file.fails[c.failing] = true;
        // Assigned on every pass, so the allocation failure doesn't carry over to the rows after
        // it.
        heap_doubles().fail = c.failing == 0;
        std::vector<Report> reports =
            reports_of([&] { EXPECT_EQ(call_cdecl(kLoadResourceFile, {kPath, kHandleOut}), 0u) << c.text; });
        ASSERT_FALSE(reports.empty()) << c.text;
        // Only the final report is compared, as a failing step may be preceded by others.
        const Report& last = reports.back();
        EXPECT_EQ(std::vector<std::string>(last.words.begin(), last.words.begin() + 3),
                  (std::vector<std::string>{c.text, c.line, "@4c5a3c"}));
    }
}

}  // namespace
}  // namespace recomp::test
