// The stream library's output to cout, cerr and clog. Text written to a stream waits until a line is complete
// (or the stream is flushed) and then goes out as whole lines: cout to standard output, cerr and clog to
// standard error. The stream objects are data of the library's image; they are known by their addresses.
#include <cstdio>
#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/kit.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_guest.h"
#include "msvcrt/core/crt_state.h"

namespace recomp::crt {
namespace {

constexpr const char* kDll = "msvcirt.dll";

// Also serves as the check that a stream is known. The test for 0 keeps a null stream from
// matching a stored address that is itself 0. No value follows the fail call, so it must not
// return.
std::FILE* host_stream(CpuContext& ctx, uint32_t os) {
    CrtState& s = crt_state(ctx);
    if (os != 0 && os == s.cout) return stdout;
    if (os != 0 && (os == s.cerr || os == s.clog)) return stderr;
    fail("the stream library writes only to cout, cerr and clog, not to the stream at " + hex8(os));
}

// Sends the complete lines of the stream's waiting text; with all, the rest too.
void send(CpuContext& ctx, uint32_t os, bool all) {
    std::FILE* out = host_stream(ctx, os);
    // Waiting text is kept per stream address, so cerr and clog have separate buffers although
    // both go to standard error.
    std::string& text = crt_state(ctx).stream_lines[os];
    // For "ab\ncd" the last newline is at 2, so three bytes go out and "cd" stays. Without a
    // newline rfind gives npos and everything keeps waiting.
    size_t end = all ? text.size() : text.rfind('\n');
    if (end == std::string::npos) return;
    if (!all) ++end;
    if (end == 0) return;
    std::fwrite(text.data(), 1, end, out);
    // The host stream has a buffer of its own, so it is flushed to make the text appear now.
    std::fflush(out);
    text.erase(0, end);
}

void put(CpuContext& ctx, uint32_t os, const std::string& text) {
    // Called only for its check, so an unknown stream fails at the write itself and not at some
    // later flush, and before a buffer is made for it.
    host_stream(ctx, os);
    crt_state(ctx).stream_lines[os] += text;
    // Looking at the new text is enough: earlier lines were sent when their newline arrived, so
    // the waiting text holds none.
    if (text.find('\n') != std::string::npos) send(ctx, os, false);
}

// thiscall (value) -> this, removing arg_words stack words.
void done(CpuContext& ctx, unsigned arg_words) { return_stdcall(ctx, arg_words, ctx.ecx); }

// A null pointer prints nothing, but its stack word is still removed, as the calling shape
// requires.
void out_text(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0);
    if (s != 0) put(ctx, ctx.ecx, guest_text(ctx, s));
    done(ctx, 1);
}
void out_signed(CpuContext& ctx) {
    put(ctx, ctx.ecx, std::to_string(arg_i32(ctx, 0)));
    done(ctx, 1);
}
void out_unsigned(CpuContext& ctx) {
    put(ctx, ctx.ecx, std::to_string(arg(ctx, 0)));
    done(ctx, 1);
}
// Only the low 16 bits of the stack word count, and they carry the sign: 0x0001FFFF prints -1.
// out_ushort prints 65535 for the same word.
void out_short(CpuContext& ctx) {
    put(ctx, ctx.ecx, std::to_string(static_cast<int16_t>(arg(ctx, 0))));
    done(ctx, 1);
}
void out_ushort(CpuContext& ctx) {
    put(ctx, ctx.ecx, std::to_string(static_cast<uint16_t>(arg(ctx, 0))));
    done(ctx, 1);
}
// Uses the low byte alone. A newline character sends the line just as it does in longer text.
void out_char(CpuContext& ctx) {
    put(ctx, ctx.ecx, std::string(1, static_cast<char>(arg(ctx, 0))));
    done(ctx, 1);
}

// Formats as %g but with at least three exponent digits, the style of the older Microsoft
// runtimes.
std::string general(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    std::string s = buf;
    size_t e = s.find('e');
    // e + 2 skips the "e" and its sign. "1e+20" has two digits left, so one zero goes in and gives
    // "1e+020"; a three-digit exponent stays as it is.
    if (e != std::string::npos && s.size() - (e + 2) < 3) s.insert(e + 2, 3 - (s.size() - (e + 2)), '0');
    return s;
}
// A double takes two stack words, so two are removed; out_float removes one.
void out_double(CpuContext& ctx) {
    put(ctx, ctx.ecx, general(arg_f64(ctx, 0)));
    done(ctx, 2);
}
void out_float(CpuContext& ctx) {
    put(ctx, ctx.ecx, general(arg_f32(ctx, 0)));
    done(ctx, 1);
}
void out_pointer(CpuContext& ctx) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", arg(ctx, 0));
    put(ctx, ctx.ecx, buf);
    done(ctx, 1);
}

// operator<<(ostream& (*manipulator)(ostream&)): calls the manipulator on this.
void out_manipulator(CpuContext& ctx) {
    uint32_t os = ctx.ecx, fn = arg(ctx, 0);
    // The return address is taken off for the nested call and put back afterwards, because done
    // expects it on top of the stack with the argument below it.
    uint32_t ret = pop32(ctx);
    call_guest_cdecl(ctx, fn, {os});
    push32(ctx, ret);
    // The manipulator may change ecx, and done answers with whatever ecx holds.
    ctx.ecx = os;
    done(ctx, 1);
}

// endl(os), flush(os): cdecl manipulators answering os.
void crt_endl(CpuContext& ctx) {
    uint32_t os = arg(ctx, 0);
    // The newline already makes put send everything that waits, so the send that follows normally
    // finds the buffer empty.
    put(ctx, os, "\n");
    send(ctx, os, true);
    return_cdecl(ctx, os);
}
void crt_flush(CpuContext& ctx) {
    send(ctx, arg(ctx, 0), true);
    return_cdecl(ctx, arg(ctx, 0));
}
// The member form gets its stream in ecx and has no stack argument, unlike crt_flush, which takes
// it from the stack.
void crt_flush_member(CpuContext& ctx) {
    send(ctx, ctx.ecx, true);
    done(ctx, 0);
}
void crt_put(CpuContext& ctx) { out_char(ctx); }
void crt_write(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0);
    int32_t n = arg_i32(ctx, 1);
    // A zero or negative count writes nothing, and the test also keeps a negative one from turning
    // into a huge unsigned length.
    if (n > 0) {
        uint32_t len = guest_room(s, static_cast<uint32_t>(n));
        // Built from a pointer and a length, so zero bytes inside the block are written too.
        put(ctx, ctx.ecx, std::string(reinterpret_cast<const char*>(ctx.mem + s), len));
    }
    done(ctx, 2);
}

// These three store the addresses that host_stream compares with; until they have run, output to
// the streams can't be matched.
void init_cout(CpuContext& ctx, uint32_t address) { crt_state(ctx).cout = address; }
void init_cerr(CpuContext& ctx, uint32_t address) { crt_state(ctx).cerr = address; }
void init_clog(CpuContext& ctx, uint32_t address) { crt_state(ctx).clog = address; }

// The names are the compiler's mangled ones, where the letters after "@" give the argument type.
// The three character pointer types share one handler, as only their signedness differs.
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@PBD@Z", out_text);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@PBE@Z", out_text);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@PBC@Z", out_text);
// int and long are both 32 bits wide on this platform, so they share a handler, as do their
// unsigned forms.
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@H@Z", out_signed);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@J@Z", out_signed);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@I@Z", out_unsigned);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@K@Z", out_unsigned);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@F@Z", out_short);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@G@Z", out_ushort);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@D@Z", out_char);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@E@Z", out_char);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@C@Z", out_char);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@N@Z", out_double);
// long double has the same 8-byte form as double here, so out_double also removes the right number
// of stack words.
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@O@Z", out_double);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@M@Z", out_float);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@PBX@Z", out_pointer);
CRT_EXPORT(kDll, "??6ostream@@QAEAAV0@P6AAAV0@AAV0@@Z@Z", out_manipulator);
CRT_EXPORT(kDll, "?endl@@YAAAVostream@@AAV1@@Z", crt_endl);
CRT_EXPORT(kDll, "?flush@@YAAAVostream@@AAV1@@Z", crt_flush);
CRT_EXPORT(kDll, "?flush@ostream@@QAEAAV1@XZ", crt_flush_member);
CRT_EXPORT(kDll, "?put@ostream@@QAEAAV1@D@Z", crt_put);
CRT_EXPORT(kDll, "?write@ostream@@QAEAAV1@PBDH@Z", crt_write);
CRT_DATA(kDll, "?cout@@3Vostream_withassign@@A", init_cout);
CRT_DATA(kDll, "?cerr@@3Vostream_withassign@@A", init_cerr);
CRT_DATA(kDll, "?clog@@3Vostream_withassign@@A", init_clog);

}  // namespace
}  // namespace recomp::crt
