// The game's mission-script reader and run loop over a script text: tokens, argument lists, line numbers,
// conditions, labels and the goto search. Commands other than the goto are answered as done without running.
#include <cstdint>
#include <cstring>
#include <memory>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/mod/host_state.h"
#include "msvcrt/core/crt_exports.h"
#include "support.h"

namespace {

using namespace recomp;

// The script's tracked block (handle 2), its text, the readers' out-words and the guest stack.
constexpr uint32_t kTrackedTable = 0x50de50, kRecordSize = 74, kHandle = 2;
constexpr uint32_t kText = 0x20000, kPos = 0x10000, kKind = 0x10004, kLine = 0x10008, kToken = 0x10100,
                   kStackTop = 0x1ff00;
constexpr uint32_t kMaxScript = 29999;
constexpr uint32_t kRun = 0x43f6e0, kReadArgs = 0x43fc90, kReadToken = 0x43ff00, kLineOf = 0x4401a0,
                   kCommand = 0x442de0, kGotoLabel = 0x440e00;
constexpr uint32_t kGotoKeyword = 0x4c5708;
// The executable's import slot of the C runtime's atoi, bound to our C runtime layer at a made-up address.
constexpr uint32_t kAtoiSlot = 0x5256c4, kAtoi = 0x7F800000;

void put_text(CpuContext& ctx, uint32_t at, const char* text) {
    for (size_t i = 0; i <= std::strlen(text); ++i) write8(ctx, at + static_cast<uint32_t>(i), text[i]);
}
void put_words(CpuContext& ctx, uint32_t at, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) write32(ctx, at, w), at += 4;
}
void put_classes(CpuContext& ctx, uint32_t table, int first, int last, uint8_t fallback,
                 std::initializer_list<std::pair<int, uint8_t>> classes) {
    for (int c = first; c <= last; ++c) write8(ctx, table + static_cast<uint32_t>(c - first), fallback);
    for (auto [c, index] : classes) write8(ctx, table + static_cast<uint32_t>(c - first), index);
}

// The reader's and the run loop's data with this target's values: '#' comment, '.' end mark, '&' '|' '>'
// conditions, '^' invert, '*' reset, ':' label; '"' quote, blank, tab, CR, LF, ',' and '(' separators, '\''
// drop-or-stall, '$' drop, '%' drop-or-keep; the conditions "c01" to "c14"; the goto keyword "go".
void put_script_data(CpuContext& ctx) {
    put_words(ctx, 0x43fb90, {0x43f78e, 0x43f7a9, 0x43f819, 0x43f8a0, 0x43f8b8, 0x43f8cb, 0x43f8f6, 0x43f8f6, 0x43f8f6});
    put_classes(ctx, 0x43fbb4, '#', '|', 6,
                {{'#', 0}, {'.', 1}, {'&', 2}, {'|', 2}, {'>', 2}, {'^', 3}, {'*', 4}, {':', 5}});
    put_words(ctx, 0x4400a4, {0x43ffe2, 0x44000f, 0x440027, 0x440033, 0x440035, 0x440041, 0x440041, 0x440041,
                              0x440041, 0x440041});
    put_classes(ctx, 0x4400cc, 9, ']', 5,
                {{'"', 0}, {' ', 1}, {'\t', 1}, {'\r', 1}, {'\n', 1}, {',', 1}, {'(', 1}, {'\'', 2}, {'$', 3}, {'%', 4}});
    put_words(ctx, 0x440274, {0x440230, 0x440238, 0x440240, 0x440250});
    put_classes(ctx, 0x440284, 9, 32, 3, {{'\t', 0}, {'\n', 1}, {'\r', 2}, {' ', 0}});
    const uint32_t conditions[14] = {0x4c58c0, 0x4c58b0, 0x4c589c, 0x4c5890, 0x4c5884, 0x4c5870, 0x4c5864,
                                     0x4c5854, 0x4c5840, 0x4c5834, 0x4c5824, 0x4c5818, 0x4c580c, 0x4c57fc};
    for (int n = 0; n < 14; ++n) {
        char keyword[4] = {'c', static_cast<char>('0' + (n + 1) / 10), static_cast<char>('0' + (n + 1) % 10), 0};
        put_text(ctx, conditions[n], keyword);
    }
    put_text(ctx, kGotoKeyword, "go");
    put_text(ctx, 0x4c4868, "end");
    put_text(ctx, 0x4c4884, "none");
    write32(ctx, kAtoiSlot, kAtoi);
}

// The command dispatch of this target: the goto runs, every other word counts as done. A goto back to an
// earlier label loops for good when every command is done at once, so a run gets a budget of commands, past
// which they fail and the run stops.
constexpr uint32_t kCommandBudget = 200;
uint32_t commands_run = 0;

void command_double(CpuContext& ctx) {
    uint32_t word = arg(ctx, 0), handle = arg(ctx, 1), pos = arg(ctx, 2);
    if (++commands_run > kCommandBudget) return return_cdecl(ctx, 0);
    bool is_goto = read8(ctx, word) == 'g' && read8(ctx, word + 1) == 'o' && read8(ctx, word + 2) == 0;
    return_cdecl(ctx, is_goto ? call_cdecl_at(ctx, kGotoLabel, 0, {handle, pos}) : 1);
}
// Conditions of the map and the entity table: false.
void false_double(CpuContext& ctx) { return_cdecl(ctx, 0); }

CpuContext& script_guest() {
    CpuContext& ctx = fuzz::guest();
    static bool installed = [&] {
        install_guest_functions(ctx, registered_guest_functions());
        ctx.host = std::make_unique<HostState>();
        ctx.guest_functions.insert(kCommand, command_double);
        ctx.guest_functions.insert(kAtoi, crt::find_crt_function("msvcrt.dll", "atoi"));
        for (uint32_t at : {0x440a20u, 0x440c70u, 0x440b40u, 0x478110u, 0x463870u})
            ctx.guest_functions.insert(at, false_double);
        return true;
    }();
    (void)installed;
    return ctx;
}

uint32_t call(CpuContext& ctx, uint32_t target, std::initializer_list<uint32_t> args) {
    ctx.esp = kStackTop;
    uint32_t result = call_guest_cdecl(ctx, target, args);
    FUZZ_CHECK(ctx.esp == kStackTop);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxScript) return 0;
    CpuContext& ctx = script_guest();
    put_script_data(ctx);
    for (size_t i = 0; i < size; ++i) write8(ctx, kText + static_cast<uint32_t>(i), data[i]);
    write8(ctx, kText + static_cast<uint32_t>(size), 0);
    const uint32_t record = kTrackedTable + kRecordSize * kHandle;
    const uint32_t block_size = static_cast<uint32_t>(size) + 1;
    put_words(ctx, record, {1, kText, block_size});

    // The run loop over the whole text, then the readers from the start.
    commands_run = 0;
    uint32_t ran = call(ctx, kRun, {kHandle});
    FUZZ_CHECK(ran <= 1);
    write32(ctx, kPos, 0);
    while (call(ctx, kReadArgs, {kHandle, kPos}) == 1) {
        FUZZ_CHECK(read32(ctx, kPos) <= block_size);
        if (read32(ctx, kPos) == 0) break;
    }
    write32(ctx, kPos, 0);
    for (int tokens = 0; tokens < 40000; ++tokens) {
        uint32_t before = read32(ctx, kPos);
        if (call(ctx, kReadToken, {kHandle, kPos, kToken, kKind}) != 1) break;
        FUZZ_CHECK(read32(ctx, kPos) <= block_size);
        FUZZ_CHECK(std::strlen(reinterpret_cast<const char*>(ctx.mem + kToken)) < 100);
        // A read that does not move on stands at the end of the text, where every further read repeats it.
        if (read32(ctx, kPos) == before) break;
    }
    // The text ends at its first NUL; up to there every position has its line.
    uint32_t line_result = call(ctx, kLineOf, {kHandle, static_cast<uint32_t>(size), kLine});
    FUZZ_CHECK(line_result == (std::memchr(data, 0, size) == nullptr ? 1u : 0u));
    fuzz::clear_guest();
    return 0;
}
