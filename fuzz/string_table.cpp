// The game's string tables over a text file: the load runs the file as a script whose string command stores each
// text in the table's buffer (the file's size), then every slot is read back and the table released. The
// script's other commands are words no file can hold, but its reader, conditions, labels and goto run as the
// game's (a run that loops is stopped after a number of commands). Whatever the file holds, no text is written outside the table's buffer (a guarded guest block), every
// block goes back with the release, and no file stays open.
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "msvcrt/core/crt_exports.h"
#include "game_guest.h"
#include "script_data.h"
#include "support.h"

namespace {

using namespace recomp;

constexpr uint32_t kLoad = 0x470b50, kRelease = 0x470da0, kGet = 0x470fe0, kCheckIndex = 0x471050,
                   kMarkedText = 0x438e30;
constexpr uint32_t kTables = 0x51432c, kTableSize = 1620, kCurrent = 0x514328, kTextCount = 400;
constexpr uint32_t kTrackedTable = 0x50de50, kRecordSize = 74;
constexpr uint32_t kNameFormat = 0x4cc914, kStartupText = 0x510780, kPathBuffer = 0x513f3b;
constexpr uint32_t kDispatch = 0x442de0, kLetterEntries = 0x4447bc, kFirstCompare = 0x442df9, kStringKeyword = 0x4c57f8;
constexpr uint32_t kSprintfSlot = 0x5256c0, kAtoiSlot = 0x5256c4;
constexpr uint32_t kName = 0x10000, kPlain = 0x10100;
constexpr uint32_t kTable = 3;

// The other command keywords of the dispatch: "$", a byte the script reader always drops, so no word is one.
constexpr uint32_t kOtherKeywords[] = {
    0x4c57e8, 0x4c57d0, 0x4c57c8, 0x4c57c0, 0x4c57b0, 0x4c57a4, 0x4c5798, 0x4c5788, 0x4c5774, 0x4c576c, 0x4c5760,
    0x4c5754, 0x4c5740, 0x4c5734, 0x4c5728, 0x4c571c, 0x4c5710, 0x4c56fc, 0x4c56ec, 0x4c56dc, 0x4c56d4, 0x4c56c8,
    0x4c56bc, 0x4c56ac, 0x4c56a0, 0x4c5694, 0x4c5684, 0x4c5678, 0x4c5668, 0x4c565c, 0x4c5648, 0x4c5634, 0x4c5628,
    0x4c5618, 0x4c5604, 0x4c55f8, 0x4c55e8, 0x4c55d8, 0x4c55c8, 0x4c55b4, 0x4c55a8, 0x4c5598, 0x4c5584, 0x4c5578,
    0x4c5564, 0x4c3ff8, 0x4c5558, 0x4c554c, 0x4c553c, 0x4c5530, 0x4c5524, 0x4c5514, 0x4c5508, 0x4c54fc, 0x4c54f0,
    0x4c54e0, 0x4c54d4, 0x4c54d0, 0x4c54c0, 0x4c54b0, 0x4c54a4, 0x4c5498, 0x4c5488, 0x4c547c, 0x4c546c, 0x4c545c,
    0x4c5450, 0x4c5444, 0x4c5438, 0x4c5428, 0x4c5418, 0x4c5408, 0x4c53f8, 0x4c53e8, 0x4c53dc, 0x4c53d0, 0x4c53c0,
    0x4c53b0, 0x4c53a0, 0x4c5390, 0x4c5380, 0x4c5370, 0x4c536c, 0x4c5360, 0x4c5358, 0x4c5350, 0x4c5348, 0x4c5338,
    0x4c532c, 0x4c5320, 0x4c5314, 0x4c5308};

// data_path_fmt: the name itself.
void data_path(CpuContext& ctx) {
    write_guest_cstr(ctx, kPathBuffer, read_guest_cstr(ctx, arg(ctx, 1)));
    return_cdecl(ctx, kPathBuffer);
}
// The command dispatch, bounded: a goto back to a label before it loops for ever, as in the game, so after this
// many commands in one input the dispatch answers "unknown" and the run fails.
constexpr uint32_t kCommandBudget = 4000;
uint32_t g_commands = 0;
GuestFunctionMap::Fn g_dispatch = nullptr;
void bounded_dispatch(CpuContext& ctx) {
    if (++g_commands > kCommandBudget) return return_cdecl(ctx, 0);
    g_dispatch(ctx);
}
// The map's and the entity table's conditions: false.
void answer_false(CpuContext& ctx) { return_cdecl(ctx, 0); }

CpuContext& game() {
    static GuestMemory memory;
    static CpuContext ctx;
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzz::open_game_guest(ctx, memory,
                              {{0x5255d4, "kernel32.dll", "CreateFileA"}, {0x5255d0, "kernel32.dll", "ReadFile"},
                               {0x5255bc, "kernel32.dll", "GetFileSize"}, {0x5255ec, "kernel32.dll", "CloseHandle"}});
        fuzz::bind_crt(ctx, kSprintfSlot, 0x7F800020, "sprintf");
        fuzz::bind_crt(ctx, kAtoiSlot, 0x7F800030, "atoi");
        ctx.guest_functions.insert(0x4632b0, data_path);
        g_dispatch = ctx.guest_functions.find(kDispatch);
        FUZZ_CHECK(g_dispatch != nullptr);
        ctx.guest_functions.insert(kDispatch, bounded_dispatch);
        for (uint32_t at : {0x440a20u, 0x440c70u, 0x440b40u, 0x478110u, 0x463870u})
            ctx.guest_functions.insert(at, answer_false);
        write_guest_cstr(ctx, kNameFormat, "%s%s");
        write_guest_cstr(ctx, kStartupText, "");
        write_guest_cstr(ctx, kName, "strings.lcl");
        for (uint32_t letter = 0; letter < 22; ++letter) write32(ctx, kLetterEntries + 4 * letter, kFirstCompare);
        write_guest_cstr(ctx, kStringKeyword, "str");
        for (uint32_t keyword : kOtherKeywords) write_guest_cstr(ctx, keyword, "$");
        write32(ctx, kCurrent, 0xFFFFFFFFu);
    }
    fuzz::put_script_data(ctx);
    return ctx;
}

// A text file as the game stores it: marked and coded by the game's own coder.
std::vector<uint8_t> marked(const std::string& text) {
    CpuContext& ctx = game();
    write_guest_cstr(ctx, kPlain + 1, text);
    write32(ctx, kName + 0x80, static_cast<uint32_t>(text.size()));
    call_guest_cdecl(ctx, kMarkedText, {kPlain, 0, 0xff, kName + 0x80});
    std::vector<uint8_t> out(read32(ctx, kName + 0x80));
    copy_from_guest(ctx, out.data(), kPlain, static_cast<uint32_t>(out.size()));
    return out;
}

void make_seeds(const std::filesystem::path& folder) {
    const std::string texts[] = {
        "# menu texts\r\nstr 0 \"New game\" ;\r\nstr 1 \"Load game\" ;\r\nstr 399 \"Last\" ;\r\n.end\r\n",
        "str 5 \"a text set twice\" ;\r\nstr 5 \"shorter\" ;\r\nstr 6 x ;\r\nstr 5 \"now longer than before\" ;\r\n"
        ".end\r\n",
        "str 1 \"past\" ;\r\ngo skip ;\r\nstr 2 \"skipped\" ;\r\n:skip\r\n&c01 1 2 ;\r\nstr 3 \"gated\" ;\r\n*\r\n"
        "str 4 \"open\" ;\r\n.end\r\n",
        "str 400 \"outside\" ;\r\n.end\r\n",
        "str 0 \"no end mark\" ;\r\n",
    };
    int n = 0;
    for (const std::string& text : texts) {
        std::vector<uint8_t> plain(text.begin(), text.end()), coded = marked(text);
        fuzz::write_file(folder / ("plain_" + std::to_string(n)), plain.data(), plain.size());
        fuzz::write_file(folder / ("marked_" + std::to_string(n)), coded.data(), coded.size());
        ++n;
    }
}
FUZZ_SEEDS(make_seeds);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CpuContext& ctx = game();
    const uint32_t top = fuzz::begin_input(ctx);
    fuzz::write_file(fuzz::scratch_folder() / "strings.lcl", data, size);
    const size_t held = guest_heap_held_blocks(ctx);
    uint32_t esp = ctx.esp;
    g_commands = 0;
    uint32_t loaded = call_guest_cdecl(ctx, kLoad, {kTable, kName});
    FUZZ_CHECK(ctx.esp == esp);
    FUZZ_CHECK(loaded == 0 || loaded == 1);
    FUZZ_CHECK(ctx.host->group<FileTable>().files.empty());
    const uint32_t table = kTables + kTableSize * kTable;
    if (read32(ctx, table) != 0) {
        // Loaded (the script may still have failed): the buffer is the file's size, and every text of a slot
        // begins in it.
        const uint32_t buffer = read32(ctx, table + 8);
        FUZZ_CHECK(read32(ctx, table + 4) == size);
        FUZZ_CHECK(read32(ctx, kCurrent) == kTable);
        for (uint32_t i = 0; i < kTextCount; ++i) {
            uint32_t text = call_guest_cdecl(ctx, kGet, {i});
            FUZZ_CHECK((text != 0) == (call_guest_cdecl(ctx, kCheckIndex, {i}) == 1));
            FUZZ_CHECK(text == 0 || text - buffer <= size);
        }
        FUZZ_CHECK(call_guest_cdecl(ctx, kRelease, {kTable}) == 1);
        FUZZ_CHECK(ctx.esp == esp);
        FUZZ_CHECK(read32(ctx, kCurrent) == 0xFFFFFFFFu);
    } else {
        FUZZ_CHECK(loaded == 0);
    }
    for (uint32_t h = 0; h <= 100; ++h) FUZZ_CHECK(read32(ctx, kTrackedTable + kRecordSize * h) == 0);
    FUZZ_CHECK(guest_heap_held_blocks(ctx) == held);
    fuzz::end_input(ctx, top);
    return 0;
}
