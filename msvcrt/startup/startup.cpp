/*
 * Takes a guest executable from its entry point to WinMain and from there to the end of the run.
 * Start-up prepares the command line and argument block in the guest heap, runs the initializer
 * tables found in the executable's own code, calls WinMain and passes its result to crt_exit. The
 * handlers the game imports work on the same CrtState, so routines registered during start-up sit
 * in the exit list that crt_exit or _cexit later empties from the back. The data exports are
 * filled from that state too, and build the arguments on first need.
 */
#include "msvcrt/startup/startup.h"

#include <cstdio>
#include <cstdlib>

#include "cpu/failure.h"
#include "cpu/kit.h"
#include "host/kernel32/process.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "host/mod/service_registry.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_guest.h"
#include "msvcrt/core/crt_state.h"

namespace recomp::crt {
namespace {

// The end of the run when no test replaced it: the kernel's ExitProcess, which prints the exit line; without
// that service, the same line and the process's own exit.
[[noreturn]] void end_process(CpuContext& ctx, uint32_t code) {
    CrtState& s = crt_state(ctx);
    // A replacement must not return, because this function promises its callers that it never
    // does; coming back is treated as a failure.
    if (s.process_exit) {
        s.process_exit(ctx, code);
        fail("the C runtime's exit came back from the end of the run");
    }
    if (GuestFn exit_process = resolve_host_import("kernel32.dll", "ExitProcess")) {
        // ExitProcess finds its argument one word above the stack top, so the code goes first and
        // a 0 takes the place of the return address.
        push32(ctx, code);
        push32(ctx, 0);
        exit_process(ctx);
    }
    std::printf("the game exited with code %s\n", exit_code_text(code).c_str());
    std::fflush(stdout);
    std::exit(static_cast<int>(code));
}

void run_initterm(CpuContext& ctx, uint32_t first, uint32_t end) {
    // The 64-bit counter keeps p + 4 from wrapping at the top of the address space. A tail shorter
    // than one word is not read: from 0x1000 to 0x100A only the words at 0x1000 and 0x1004 count.
    for (uint64_t p = first; p + 4 <= end; p += 4) {
        uint32_t fn = read32(ctx, static_cast<uint32_t>(p));
        if (fn != 0) call_guest_cdecl(ctx, fn, {});
    }
}

std::string game_command_line(CpuContext& ctx) {
    // The environment variable wins over the host state whenever it is set, even to an empty text.
    if (const char* env = std::getenv("RECOMP_COMMAND")) return env;
    return ctx.host_state().command_line;
}

uint32_t put_heap_text(CpuContext& ctx, const std::string& utf8) {
    std::string bytes = utf8_to_latin1(utf8);
    // The size is taken after conversion to Latin-1, where a character is one byte, plus one for
    // the terminator. Each call makes a new block, and nothing here frees it.
    uint32_t p = guest_alloc(ctx, static_cast<uint32_t>(bytes.size()) + 1);
    put_guest_text(ctx, p, bytes);
    return p;
}

// --- exports ------------------------------------------------------------------------------------------------

// _initterm(first, end): calls every non-zero routine address of the table, in order.
void crt_initterm(CpuContext& ctx) {
    uint32_t first = arg(ctx, 0), end = arg(ctx, 1);
    uint32_t ret = pop32(ctx);
    // The routines run on the caller's stack, with our return address set aside.
    run_initterm(ctx, first, end);
    // return_cdecl expects the return address on top of the stack again. Passing eax through
    // leaves the caller whatever the last routine answered.
    push32(ctx, ret);
    return_cdecl(ctx, ctx.eax);
}

// _onexit(func) -> func; atexit(func) -> 0.
void crt_onexit(CpuContext& ctx) {
    // _onexit, atexit and the fallback of __dllonexit share this list, so their routines run in
    // one common reverse order.
    crt_state(ctx).exit_list.push_back(arg(ctx, 0));
    return_cdecl(ctx, arg(ctx, 0));
}
void crt_atexit(CpuContext& ctx) {
    crt_state(ctx).exit_list.push_back(arg(ctx, 0));
    return_cdecl(ctx, 0);
}

// __dllonexit(func, &begin, &end): appends func to a module's own exit table. A module that never set up its
// table (begin 0 or -1) shares the process's exit list.
void crt_dllonexit(CpuContext& ctx) {
    uint32_t fn = arg(ctx, 0), pbegin = arg(ctx, 1), pend = arg(ctx, 2);
    // pbegin and pend are the addresses of the module's two table pointers; both are read here and
    // rewritten below.
    uint32_t begin = read32(ctx, pbegin), end = read32(ctx, pend);
    if (begin == 0 || begin == 0xFFFFFFFFu || end < begin) {
        crt_state(ctx).exit_list.push_back(fn);
        return_cdecl(ctx, fn);
        return;
    }
    uint32_t count = (end - begin) / 4;
    // The limit also keeps (count + 1) * 4 well inside 32 bits.
    if (count >= 0x1000000u) fail("a module's exit table is out of shape");
    // The table grows by one word per call into a new block. With begin 0x2000 and end 0x2008,
    // count is 2: 12 bytes are allocated, two words move over, fn lands at offset 8 and the new
    // end is table + 12.
    uint32_t table = guest_alloc(ctx, (count + 1) * 4);
    guest_move(ctx, table, begin, count * 4);
    write32(ctx, table + count * 4, fn);
    // The old table is released only after its words were copied, and only if it lies in the guest
    // heap; a table elsewhere was not allocated there.
    if (begin >= kHeapBase && begin < kHeapEnd) guest_free(ctx, begin);
    write32(ctx, pbegin, table);
    write32(ctx, pend, table + (count + 1) * 4);
    return_cdecl(ctx, fn);
}

void crt_exit_export(CpuContext& ctx) { crt_exit(ctx, arg(ctx, 0)); }
void crt_quick_exit(CpuContext& ctx) { end_process(ctx, arg(ctx, 0)); }  // _exit: no exit list
// _cexit runs the exit list but returns to its caller. It leaves the exiting flag alone, and since
// the list is empty afterwards, a later exit does not repeat these routines.
void crt_cexit(CpuContext& ctx) {
    CrtState& s = crt_state(ctx);
    uint32_t ret = pop32(ctx);
    while (!s.exit_list.empty()) {
        uint32_t fn = s.exit_list.back();
        // Removing the entry before the call lets a routine register another one, which then runs
        // next.
        s.exit_list.pop_back();
        call_guest_cdecl(ctx, fn, {});
    }
    push32(ctx, ret);
    return_cdecl_void(ctx);
}
void crt_c_exit(CpuContext& ctx) { return_cdecl_void(ctx); }

void crt_abort(CpuContext& ctx) { fail("the game called abort"); }
void crt_purecall(CpuContext& ctx) { fail("the game called a pure virtual function"); }
// _amsg_exit(n): the C runtime's own fatal errors.
void crt_amsg_exit(CpuContext& ctx) {
    fail("the C runtime stopped the run with its error message number " + std::to_string(arg(ctx, 0)));
}

// __set_app_type(type), __setusermatherr(fn): nothing to keep.
void crt_ignore(CpuContext& ctx) { return_cdecl(ctx, 0); }

// __p__fmode / __p__commode: the address of a word holding 0.
void crt_p_mode(CpuContext& ctx) {
    // Offset 28 stays clear of the scratch words at 0 to 12, which the file routines use.
    uint32_t cell = scratch_address(ctx) + 28;
    write32(ctx, cell, 0);
    return_cdecl(ctx, cell);
}

// _controlfp(new, mask): rounding (0x300) and precision (0x30000) in the C runtime's encoding; exceptions
// stay masked.
void crt_controlfp(CpuContext& ctx) {
    // Indexed by the runtime's precision field (0 for 64 bits, 1 for 53, 2 for 24), giving the
    // x87's field. The table below goes the other way; the x87's reserved value 1 reads as 24
    // bits.
    static constexpr uint16_t kPcToX87[4] = {3, 2, 0, 3};    // 64, 53, 24 bits
    static constexpr uint32_t kX87ToPc[4] = {2, 2, 1, 0};
    uint32_t value = arg(ctx, 0), mask = arg(ctx, 1);
    uint16_t cw = ctx.fpu_control;
    // Rounding modes have the same numbers in both encodings, so the field only moves from bits
    // 8-9 to bits 10-11: 0x300, truncation, becomes 0x0C00. One mask bit is enough to replace the
    // whole field.
    if (mask & 0x300) cw = static_cast<uint16_t>((cw & ~0x0C00) | (((value >> 8) & 3) << 10));
    if (mask & 0x30000) cw = static_cast<uint16_t>((cw & ~0x0300) | (kPcToX87[(value >> 16) & 3] << 8));
    ctx.fpu_control = cw;
    // The answer is built from the control word after the change, so a mask of 0 just reads it. A
    // control word of 0x027F gives rounding 0 and precision 0x10000, together with the exception
    // bits 0x9001F.
    uint32_t out = (uint32_t((cw >> 10) & 3) << 8) | (kX87ToPc[(cw >> 8) & 3] << 16) | 0x8001Fu;
    return_cdecl(ctx, out);
}

// The arguments of the command line, split at blanks with quotes grouping, and an empty environment, in the
// guest heap.
void build_main_args(CpuContext& ctx) {
    CrtState& s = crt_state(ctx);
    std::string text = game_command_line(ctx);
    std::vector<std::string> args;
    std::string cur;
    // any records that an argument has begun, even an empty one. The line game.exe "a b" "" gives
    // three arguments, the last one empty, while a run of blanks adds none.
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            // A quote switches grouping without ending the argument, so a"b c"d becomes the single
            // argument ab cd. Backslashes have no special meaning.
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) args.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    // The last argument has no blank behind it to push it; an unclosed quote carries the rest of
    // the line into it.
    if (any) args.push_back(cur);
    s.argc = static_cast<uint32_t>(args.size());
    // One slot more than argc holds the null pointer that ends argv.
    s.argv = guest_alloc(ctx, 4 * (s.argc + 1));
    for (uint32_t i = 0; i < s.argc; ++i) write32(ctx, s.argv + 4 * i, put_heap_text(ctx, args[i]));
    write32(ctx, s.argv + 4 * s.argc, 0);
    s.environment = guest_alloc(ctx, 4);
    write32(ctx, s.environment, 0);
}

// __getmainargs(&argc, &argv, &env, wildcard, &startinfo).
void crt_getmainargs(CpuContext& ctx) {
    // Built anew on each call, without the argv test that the data routines below make. The
    // wildcard and startinfo arguments are not read.
    build_main_args(ctx);
    CrtState& s = crt_state(ctx);
    write32(ctx, arg(ctx, 0), s.argc);
    write32(ctx, arg(ctx, 1), s.argv);
    write32(ctx, arg(ctx, 2), s.environment);
    return_cdecl(ctx, 0);
}

void init_argc(CpuContext& ctx, uint32_t address) {
    // A zero argv means the arguments were not built yet, so whichever of these three routines
    // runs first builds them for the others.
    if (crt_state(ctx).argv == 0) build_main_args(ctx);
    write32(ctx, address, crt_state(ctx).argc);
}
void init_argv(CpuContext& ctx, uint32_t address) {
    if (crt_state(ctx).argv == 0) build_main_args(ctx);
    write32(ctx, address, crt_state(ctx).argv);
}
void init_environment(CpuContext& ctx, uint32_t address) {
    if (crt_state(ctx).argv == 0) build_main_args(ctx);
    write32(ctx, address, crt_state(ctx).environment);
}
// Data the module's image holds already as the game expects it.
void init_from_image(CpuContext&, uint32_t) {}
void init_one(CpuContext& ctx, uint32_t address) { write32(ctx, address, 1); }

void init_acmdln(CpuContext& ctx, uint32_t address) {
    // This is the whole line, program name included, unlike the tail that WinMain gets.
    write32(ctx, address, put_heap_text(ctx, game_command_line(ctx)));
}
void init_zero_word(CpuContext& ctx, uint32_t address) { write32(ctx, address, 0); }

CRT_EXPORT("msvcrt.dll", "_initterm", crt_initterm);
CRT_EXPORT("msvcrt.dll", "_onexit", crt_onexit);
CRT_EXPORT("msvcrt.dll", "atexit", crt_atexit);
CRT_EXPORT("msvcrt.dll", "__dllonexit", crt_dllonexit);
CRT_EXPORT("msvcrt.dll", "exit", crt_exit_export);
CRT_EXPORT("msvcrt.dll", "_exit", crt_quick_exit);
CRT_EXPORT("msvcrt.dll", "_cexit", crt_cexit);
CRT_EXPORT("msvcrt.dll", "_c_exit", crt_c_exit);
CRT_EXPORT("msvcrt.dll", "abort", crt_abort);
CRT_EXPORT("msvcrt.dll", "_purecall", crt_purecall);
CRT_EXPORT("msvcrt.dll", "_amsg_exit", crt_amsg_exit);
CRT_EXPORT("msvcrt.dll", "__set_app_type", crt_ignore);
CRT_EXPORT("msvcrt.dll", "__setusermatherr", crt_ignore);
CRT_EXPORT("msvcrt.dll", "__p__fmode", crt_p_mode);
CRT_EXPORT("msvcrt.dll", "__p__commode", crt_p_mode);
CRT_EXPORT("msvcrt.dll", "_controlfp", crt_controlfp);
CRT_EXPORT("msvcrt.dll", "__getmainargs", crt_getmainargs);
// Each data export is paired with a routine that receives the guest address of the data and fills
// it in.
CRT_DATA("msvcrt.dll", "_acmdln", init_acmdln);
CRT_DATA("msvcrt.dll", "_adjust_fdiv", init_zero_word);
CRT_DATA("msvcrt.dll", "_fmode", init_zero_word);
CRT_DATA("msvcrt.dll", "_commode", init_zero_word);
CRT_DATA("msvcrt.dll", "__mb_cur_max", init_one);
CRT_DATA("msvcrt.dll", "_ctype", init_from_image);
CRT_DATA("msvcrt.dll", "_pctype", init_from_image);
CRT_DATA("msvcrt.dll", "__argc", init_argc);
CRT_DATA("msvcrt.dll", "__argv", init_argv);
CRT_DATA("msvcrt.dll", "_environ", init_environment);
CRT_DATA("msvcrt.dll", "__initenv", init_environment);

}  // namespace

// Skips the program name and the blanks after it: "C:\my game\game.exe" -w gives -w. Only a quote
// at the very start groups, and an unclosed one uses up the line and gives an empty tail.
// Comparing as unsigned char keeps bytes above 0x7F from counting as blanks.
std::string command_tail(std::string_view line) {
    size_t i = 0;
    if (i < line.size() && line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"') ++i;
        if (i < line.size()) ++i;
    } else {
        while (i < line.size() && static_cast<unsigned char>(line[i]) > ' ') ++i;
    }
    while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ') ++i;
    return std::string(line.substr(i));
}

std::vector<std::pair<uint32_t, uint32_t>> find_initializer_tables(const CpuContext& ctx, uint32_t entry,
                                                                   uint32_t initterm) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    if (entry == 0 || initterm == 0) return out;
    auto reaches_initterm = [&](uint32_t at) {
        // FF 15 calls through a pointer: the operand is the address of an import slot, and the
        // slot holds the routine's address.
        if (read8(ctx, at) == 0xFF && read8(ctx, at + 1) == 0x15) return read32(ctx, read32(ctx, at + 2)) == initterm;
        if (read8(ctx, at) != 0xE8) return false;
        // E8 holds a distance from the end of the five-byte instruction. Unsigned wrap-around
        // handles backward calls: at 0x401000 a distance of 0xFFFFFFFB leads to 0x401000.
        uint32_t target = at + 5 + read32(ctx, at + 1);
        if (target == initterm) return true;
        // The call may land on an import thunk, FF 25, which jumps through the slot.
        return read8(ctx, target) == 0xFF && read8(ctx, target + 1) == 0x25 &&
               read32(ctx, read32(ctx, target + 2)) == initterm;
    };
    // The pattern is tried at every byte of the first 0x400, since instruction boundaries are
    // unknown. Two pushes and the longest call cover p to p + 15, which the second condition keeps
    // below 4 GB.
    for (uint32_t p = entry; p - entry < 0x400 && uint64_t(p) + 16 < (uint64_t(1) << 32); ++p) {
        if (read8(ctx, p) != 0x68 || read8(ctx, p + 5) != 0x68) continue;
        if (!reaches_initterm(p + 10)) continue;
        // Arguments are pushed last to first, so the operand of the second push is the start of
        // the table and that of the first push its end.
        out.emplace_back(read32(ctx, p + 6), read32(ctx, p + 1));
        p += 14;
    }
    return out;
}

void crt_exit(CpuContext& ctx, uint32_t code) {
    CrtState& s = crt_state(ctx);
    // An exit routine may call exit itself. The flag makes that inner call skip the list and go
    // straight on to the pending text and the end of the run.
    if (!s.exiting) {
        s.exiting = true;
        while (!s.exit_list.empty()) {
            uint32_t fn = s.exit_list.back();
            s.exit_list.pop_back();
            call_guest_cdecl(ctx, fn, {});
        }
    }
    // Text still waiting on the stream library's standard streams goes out, as their destructors would send it.
    for (auto& [stream, text] : s.stream_lines) {
        if (text.empty()) continue;
        // Text of any stream other than cout goes to stderr.
        std::FILE* out = stream == s.cout ? stdout : stderr;
        std::fwrite(text.data(), 1, text.size(), out);
        std::fflush(out);
        text.clear();
    }
    end_process(ctx, code);
}

void crt_exe_startup(CpuContext& ctx) {
    CrtState& s = crt_state(ctx);
    // Without a recorded base, the customary load address of a Win32 executable stands in.
    uint32_t instance = s.exe_base != 0 ? s.exe_base : 0x400000u;
    s.cmdline = put_heap_text(ctx, command_tail(game_command_line(ctx)));
    // The command line may have been set after the C runtime's module was bound: _acmdln follows it now.
    // So may the arguments be.
    if (uint32_t acmdln = loaded_export_address(ctx, "msvcrt.dll", "_acmdln")) init_acmdln(ctx, acmdln);
    // This must come before the four writes below: with argv set, they only store the fresh
    // values.
    build_main_args(ctx);
    if (uint32_t a = loaded_export_address(ctx, "msvcrt.dll", "__argc")) init_argc(ctx, a);
    if (uint32_t a = loaded_export_address(ctx, "msvcrt.dll", "__argv")) init_argv(ctx, a);
    if (uint32_t a = loaded_export_address(ctx, "msvcrt.dll", "_environ")) init_environment(ctx, a);
    if (uint32_t a = loaded_export_address(ctx, "msvcrt.dll", "__initenv")) init_environment(ctx, a);
    append_unserved_crt_imports(ctx);
    uint32_t initterm = loaded_export_address(ctx, "msvcrt.dll", "_initterm");
    auto tables = find_initializer_tables(ctx, s.exe_entry, initterm);
    if (tables.empty())
        std::fprintf(stderr, "warning: the executable's start-up code names no initializer tables\n");
    // The tables run in the order the start-up code names them, and before WinMain, which relies
    // on the globals they set up.
    for (auto [first, end] : tables) run_initterm(ctx, first, end);
    uint32_t result = call_guest_stdcall(ctx, kGameWinMain, {instance, 0, s.cmdline, 1});
    crt_exit(ctx, result);
}

}  // namespace recomp::crt
