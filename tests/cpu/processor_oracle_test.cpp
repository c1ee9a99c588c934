// The integer, flag and string routines against the host processor itself: the same instruction runs on host
// buffers and registers through inline assembly, and the routine runs on the guest copy.
#include <gtest/gtest.h>

#if defined(__x86_64__)

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "cpu/memory.h"
#include "cpu/processor.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

using ProcessorOracleTest = GuestTest;

// Host flag bits the routines keep: CF, PF, ZF, SF, DF, OF, plus the always-set bit 1 and IF.
constexpr uint64_t kKeptFlags = 0x1 | 0x4 | 0x40 | 0x80 | 0x400 | 0x800 | 0x2 | 0x200;
// Only the arithmetic flags of a comparison.
constexpr uint32_t kCompareFlags = 0x1 | 0x4 | 0x40 | 0x80 | 0x800;

// The flags are read with pushfq below the red zone, so the compiler's locals there are not overwritten.
#define SET_DF "testb %[down], %[down]\n\tjz 1f\n\tstd\n1:\n\t"
// The stack pointer is moved with lea because lea leaves the flags alone; a sub or add would
// overwrite the comparison's flags before pushfq stores them.
#define READ_FLAGS(out) "lea -128(%%rsp), %%rsp\n\tpushfq\n\tpop " out "\n\tlea 128(%%rsp), %%rsp\n\t"

// --- Division ------------------------------------------------------------------------------------------------

TEST_F(ProcessorOracleTest, DivisionsMatchTheHost) {
    // The fixed seed gives the same sequence on every run, so a failing trial can be repeated.
    std::mt19937_64 rng(0x5EED0001);
    for (int trial = 0; trial < 20000; ++trial) {
        uint32_t eax = uint32_t(rng()), edx = uint32_t(rng()), divisor = uint32_t(rng());
        // Narrow divisors now and then, so that quotients of every size occur.
        if (trial % 3 == 1) divisor >>= rng() % 32;
        // The kind repeats every 5 trials and the narrowing every 3, so each kind of division also
        // meets narrow divisors.
        int kind = trial % 5;
        if (kind == 0) {  // div r/m32: the host faults unless edx < divisor
            if (divisor == 0) continue;
            // Keeps the dividend's high half below the divisor, so the quotient fits in 32 bits.
            // With divisor 5, an edx of 7 becomes 2, and 2 * 2^32 plus any eax divided by 5 stays
            // below 2^32.
            edx %= divisor;
            // The instruction overwrites its registers, so it works on copies; the originals are
            // still needed as the routine's input and for the failure message.
            uint32_t a = eax, d = edx;
            asm("divl %[v]" : "+a"(a), "+d"(d) : [v] "r"(divisor) : "cc");
            ctx.eax = eax, ctx.edx = edx;
            div_u32(ctx, divisor);
            ASSERT_EQ(ctx.eax, a) << std::hex << edx << ":" << eax << " / " << divisor;
            ASSERT_EQ(ctx.edx, d);
        } else if (kind == 1) {  // div r/m16
            uint16_t d16 = uint16_t(divisor);
            if (d16 == 0) continue;
            // The dividend is dx:ax, so the low half of edx alone is reduced. Its upper half stays
            // random, to show that a 16-bit division leaves it as it was.
            edx = (edx & 0xFFFF0000u) | (low16(edx) % d16);
            uint32_t a = eax, d = edx;
            asm("divw %w[v]" : "+a"(a), "+d"(d) : [v] "r"(divisor) : "cc");
            ctx.eax = eax, ctx.edx = edx;
            div_u16(ctx, divisor);
            ASSERT_EQ(ctx.eax, a) << std::hex << edx << ":" << eax << " / " << divisor;
            ASSERT_EQ(ctx.edx, d);
        } else if (kind == 2) {  // div r/m8
            uint8_t d8 = uint8_t(divisor);
            if (d8 == 0) continue;
            // A byte division takes its dividend from ax and puts the quotient in al and the
            // remainder in ah, so ah is the part that must be below the divisor.
            set_high8(eax, uint8_t(high8(eax) % d8));
            uint32_t a = eax;
            asm("divb %b[v]" : "+a"(a) : [v] "q"(divisor) : "cc");
            ctx.eax = eax, ctx.edx = edx;
            div_u8(ctx, divisor);
            ASSERT_EQ(ctx.eax, a) << std::hex << eax << " / " << divisor;
            ASSERT_EQ(ctx.edx, edx);
        } else if (kind == 3) {  // idiv r/m32: the host faults unless the quotient fits
            int32_t d = int32_t(divisor);
            // A dividend of sign-extended size now and then, so that most quotients fit.
            if (trial % 2) edx = int32_t(eax) < 0 ? 0xFFFFFFFFu : 0;
            int64_t dividend = int64_t(uint64_t(edx) << 32 | eax);
            // These two cases must be left out before the C++ division below, which is undefined
            // for them just as the instruction faults on them.
            if (d == 0 || (d == -1 && dividend == INT64_MIN)) continue;
            int64_t q = dividend / d;
            // The quotient is worked out in 64 bits first to see whether the instruction could
            // deliver it: eax 0x80000000, sign-extended, divided by -1 gives 2^31, one too many
            // for int32_t.
            if (q < INT32_MIN || q > INT32_MAX) continue;
            uint32_t a = eax, dd = edx;
            asm("idivl %[v]" : "+a"(a), "+d"(dd) : [v] "r"(divisor) : "cc");
            ctx.eax = eax, ctx.edx = edx;
            idiv_i32(ctx, divisor);
            ASSERT_EQ(ctx.eax, a) << std::hex << edx << ":" << eax << " / " << divisor;
            ASSERT_EQ(ctx.edx, dd);
        } else {  // idiv r/m16
            // Only the low half of the divisor counts, sign-extended, so 0x1234FFFF divides by -1.
            int32_t d = int16_t(divisor);
            if (trial % 2) set_low16(edx, int16_t(low16(eax)) < 0 ? 0xFFFF : 0);
            int32_t dividend = int32_t(uint32_t(low16(edx)) << 16 | low16(eax));
            if (d == 0 || (d == -1 && dividend == INT32_MIN)) continue;
            int32_t q = dividend / d;
            if (q < INT16_MIN || q > INT16_MAX) continue;
            uint32_t a = eax, dd = edx;
            asm("idivw %w[v]" : "+a"(a), "+d"(dd) : [v] "r"(divisor) : "cc");
            ctx.eax = eax, ctx.edx = edx;
            idiv_i16(ctx, divisor);
            ASSERT_EQ(ctx.eax, a) << std::hex << edx << ":" << eax << " / " << divisor;
            ASSERT_EQ(ctx.edx, dd);
        }
    }
}

// --- EFLAGS of a real comparison -----------------------------------------------------------------------------

// What translated code stores for cmp first, second in the element's width.
template <typename T>
void store_compare_flags(CpuContext& ctx, T first, T second) {
    constexpr unsigned kTop = sizeof(T) * 8 - 1;
    // Narrow operands are widened to int before the subtraction, so the result is cast back: as
    // bytes, 0 - 1 gives 0xFF and not a negative int.
    T diff = T(first - second);
    ctx.cf = first < second;
    ctx.zf = diff == 0;
    ctx.sf = (diff >> kTop) & 1;
    // A subtraction overflows when the operands differ in sign and the result's sign differs from
    // the first operand's. For bytes 0x80 - 0x01 = 0x7F, the two xors give 0xFF and 0x81; their
    // common top bit is 1, so of is set.
    ctx.of = ((T(first ^ diff) & T(first ^ second)) >> kTop) & 1;
    // The parity flag covers the lowest byte of a result in every width, so this byte is enough,
    // and eflags_value can work the flag out from it.
    ctx.parity_source = uint8_t(diff);
}

TEST_F(ProcessorOracleTest, EflagsValueMatchesPushfAfterACompare) {
    std::mt19937_64 rng(0x5EED0002);
    for (int trial = 0; trial < 30000; ++trial) {
        uint32_t a = uint32_t(rng()), b = uint32_t(rng());
        // Random operands would almost never be equal, so a quarter of the trials forces the zero
        // flag.
        if (trial % 4 == 0) b = a;                           // equal
        if (trial % 4 == 1) b = a ^ (1u << (rng() % 32));   // one bit apart
        uint8_t down = trial % 7 == 0;
        uint64_t flags;
        switch (trial % 3) {
            case 0:
                // The direction flag is set before the comparison, because the testb in SET_DF
                // changes the arithmetic flags. AT&T order puts the first operand last, so this
                // computes a - b. The closing cld is needed because compiled code expects the
                // direction flag to be clear.
                asm volatile(SET_DF "cmpl %[b], %[a]\n\t" READ_FLAGS("%[f]") "cld"
                             : [f] "=r"(flags) : [a] "r"(a), [b] "r"(b), [down] "q"(down) : "cc");
                store_compare_flags<uint32_t>(ctx, a, b);
                break;
            case 1:
                asm volatile(SET_DF "cmpw %w[b], %w[a]\n\t" READ_FLAGS("%[f]") "cld"
                             : [f] "=r"(flags) : [a] "r"(a), [b] "r"(b), [down] "q"(down) : "cc");
                store_compare_flags<uint16_t>(ctx, uint16_t(a), uint16_t(b));
                break;
            default:
                asm volatile(SET_DF "cmpb %b[b], %b[a]\n\t" READ_FLAGS("%[f]") "cld"
                             : [f] "=r"(flags) : [a] "q"(a), [b] "q"(b), [down] "q"(down) : "cc");
                store_compare_flags<uint8_t>(ctx, uint8_t(a), uint8_t(b));
                break;
        }
        ctx.df = down;
        // An equal comparison going upward must give 0x246: zero 0x40, parity 0x4, and the
        // constant bits 0x200 and 0x2. The mask removes host bits the routines do not keep, such
        // as the auxiliary carry.
        ASSERT_EQ(eflags_value(ctx), uint32_t(flags & kKeptFlags)) << std::hex << a << " " << b << " " << trial;
    }
}

// --- Repeated moves and fills --------------------------------------------------------------------------------

constexpr uint32_t kGuestBuffer = 0x21000000;
// Offsets start between 1024 and 3071 and a run covers at most 1023 bytes, so runs in either
// direction stay inside the buffer.
constexpr size_t kBufferSize = 4096;

// rep movs or rep stos of the given size on host memory, upward or (down) downward; DF is cleared again.
void host_rep(bool stos, unsigned size, bool down, uint8_t*& si, uint8_t*& di, uint64_t& cx, uint32_t ax) {
    uint8_t d = down;
// The pointers and the count are both inputs and outputs, so the caller sees where the instruction
// stopped. The memory clobber tells the compiler that the buffer changed behind its back.
#define HOST_REP(insn)                                                                                  \
    asm volatile("testb %[down], %[down]\n\tjz 1f\n\tstd\n1:\n\trep " insn "\n\tcld"                   \
                 : "+S"(si), "+D"(di), "+c"(cx) : [down] "q"(d), "a"(ax) : "memory", "cc")
    if (!stos) {
        if (size == 1) HOST_REP("movsb");
        else if (size == 2) HOST_REP("movsw");
        else HOST_REP("movsl");
    } else {
        if (size == 1) HOST_REP("stosb");
        else if (size == 2) HOST_REP("stosw");
        else HOST_REP("stosl");
    }
#undef HOST_REP
}

TEST_F(ProcessorOracleTest, RepMovsAndStosMatchTheHostWithOverlapInBothDirections) {
    std::mt19937_64 rng(0x5EED0003);
    std::vector<uint8_t> host(kBufferSize);
    for (int trial = 0; trial < 6000; ++trial) {
        bool stos = trial % 4 == 3;
        unsigned size = 1u << (rng() % 3);
        bool down = rng() % 2;
        // A quarter of the trials uses counts from 0 to 7, so the repeat that moves nothing occurs
        // as well.
        uint64_t count = rng() % 4 == 0 ? rng() % 8 : rng() % (1024 / size);
        // Source and destination near each other (overlapping at every distance) or anywhere.
        uint32_t src = 1024 + uint32_t(rng() % 2048);
        // Half of the distances lie between -80 and 80, where an overlapping copy depends on the
        // order of its steps; the others reach from -1024 to 1023.
        int32_t distance = rng() % 2 ? int32_t(rng() % 161) - 80 : int32_t(rng() % 2048) - 1024;
        uint32_t dst = uint32_t(int32_t(src) + distance);
        // A destination outside the middle of the buffer could run over an edge, so it falls back
        // to the source's own position.
        if (dst < 1024 || dst >= 3072) dst = src;
        for (uint8_t& b : host) b = uint8_t(rng());
        put_bytes(kGuestBuffer, host.data(), host.size());
        uint32_t ax = uint32_t(rng());

        uint8_t* si = host.data() + src;
        uint8_t* di = host.data() + dst;
        uint64_t cx = count;
        host_rep(stos, size, down, si, di, cx, ax);

        ctx.df = down;
        ctx.esi = kGuestBuffer + src;
        ctx.edi = kGuestBuffer + dst;
        ctx.ecx = uint32_t(count);
        ctx.eax = ax;
        if (stos) string_stos(ctx, size, true);
        else string_movs(ctx, size, true);

        // The whole buffer is compared, so a stray write outside the run shows up too.
        ASSERT_EQ(get_bytes(kGuestBuffer, kBufferSize), host)
            << (stos ? "stos " : "movs ") << size << (down ? " down" : " up") << " count " << count << " distance "
            << distance;
        // Host and guest pointers are matched by their offset in the buffer. Three elements of 4
        // bytes going down leave both 12 below their start.
        ASSERT_EQ(ctx.esi, uint32_t(kGuestBuffer + (si - host.data())));
        ASSERT_EQ(ctx.edi, uint32_t(kGuestBuffer + (di - host.data())));
        ASSERT_EQ(ctx.ecx, uint32_t(cx));
    }
}

// --- Comparisons: flags, pointers and counts -----------------------------------------------------------------

// repe/repne (or no prefix) cmps or scas on host memory; answers the flags after the instruction.
uint64_t host_compare(bool scas, unsigned size, RepeatMode mode, bool down, uint8_t*& si, uint8_t*& di,
                      uint64_t& cx, uint32_t ax) {
    uint8_t d = down;
    uint64_t flags;
// The flags are taken between the comparison and cld, while they still hold the instruction's
// result.
#define HOST_CMP(insn)                                                                                       \
    asm volatile("testb %[down], %[down]\n\tjz 1f\n\tstd\n1:\n\t" insn "\n\t" READ_FLAGS("%[f]") "cld"      \
                 : "+S"(si), "+D"(di), "+c"(cx), [f] "=r"(flags) : [down] "q"(d), "a"(ax) : "memory", "cc")
// An asm template has to be a string literal, so the prefix, name and size suffix are joined by
// the preprocessor rather than passed as values. The do/while makes each use a single statement
// for the if/else chains below.
#define HOST_CMP_SIZES(prefix, name)                      \
    do {                                                  \
        if (size == 1) HOST_CMP(prefix name "b");         \
        else if (size == 2) HOST_CMP(prefix name "w");    \
        else HOST_CMP(prefix name "l");                   \
    } while (0)
    if (scas) {
        if (mode == RepeatMode::none) HOST_CMP_SIZES("", "scas");
        else if (mode == RepeatMode::repe) HOST_CMP_SIZES("repe ", "scas");
        else HOST_CMP_SIZES("repne ", "scas");
    } else {
        if (mode == RepeatMode::none) HOST_CMP_SIZES("", "cmps");
        else if (mode == RepeatMode::repe) HOST_CMP_SIZES("repe ", "cmps");
        else HOST_CMP_SIZES("repne ", "cmps");
    }
#undef HOST_CMP_SIZES
#undef HOST_CMP
    return flags;
}

TEST_F(ProcessorOracleTest, ScasAndCmpsMatchTheHost) {
    // The guest buffers start 64 KB apart and hold 4 KB each, so they cannot overlap.
    constexpr uint32_t kGuestA = kGuestBuffer, kGuestB = kGuestBuffer + 0x10000;
    std::mt19937_64 rng(0x5EED0004);
    std::vector<uint8_t> a(kBufferSize), b(kBufferSize);
    for (int trial = 0; trial < 12000; ++trial) {
        bool scas = trial % 2;
        unsigned size = 1u << (rng() % 3);
        RepeatMode mode = RepeatMode(rng() % 3);
        bool down = rng() % 2;
        // Few distinct byte values make long runs of equal (or of unequal) elements.
        unsigned alphabet = std::array<unsigned, 4>{2, 3, 16, 256}[rng() % 4];
        for (uint8_t& x : a) x = uint8_t(rng() % alphabet);
        for (size_t i = 0; i < b.size(); ++i) b[i] = rng() % 8 ? a[i] : uint8_t(rng() % alphabet);
        if (mode == RepeatMode::repne && rng() % 2) {
            for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(a[i] + 1);
            b[rng() % b.size()] = 0;
        }
        put_bytes(kGuestA, a.data(), a.size());
        put_bytes(kGuestB, b.data(), b.size());
        uint32_t ax = 0;
        // Building eax from the same few byte values gives scas a fair chance to meet its element;
        // half of the trials then replace it with a fully random word.
        for (unsigned i = 0; i < 4; ++i) ax |= uint32_t(rng() % alphabet) << (8 * i);
        if (rng() % 2) ax = uint32_t(rng());

        uint32_t src = 1024 + uint32_t(rng() % 2048), dst = 1024 + uint32_t(rng() % 2048);
        // At least one element is compared, because a repeated comparison with a count of 0 leaves
        // the flags from before it, and here those would come from the setup code.
        uint64_t count = 1 + rng() % (1000 / size);
        if (scas && mode == RepeatMode::repe && rng() % 2) {
            // A long run of the element value, with now and then one byte changed.
            for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(ax >> (8 * ((i + size * 64 - dst) % size)));
            // The xor value is between 1 and 255, so the byte really changes. Its place is at most
            // 1000 bytes from dst and stays inside the buffer.
            if (rng() % 2) b[dst + (rng() % 2000) - 1000] ^= uint8_t(1 + rng() % 255);
            // b changed after it was first copied, so the guest needs it again to match the host.
            put_bytes(kGuestB, b.data(), b.size());
        }
        uint8_t* si = a.data() + src;
        uint8_t* di = b.data() + dst;
        uint64_t cx = count;
        uint64_t flags = host_compare(scas, size, mode, down, si, di, cx, ax);

        ctx.df = down;
        ctx.esi = kGuestA + src;
        ctx.edi = kGuestB + dst;
        ctx.ecx = uint32_t(count);
        ctx.eax = ax;
        if (scas) string_scas(ctx, size, mode);
        else string_cmps(ctx, size, mode);

        const char* what = scas ? "scas" : "cmps";
        ASSERT_EQ(eflags_value(ctx) & kCompareFlags, uint32_t(flags) & kCompareFlags)
            << what << " size " << size << " mode " << int(mode) << (down ? " down" : " up") << " count " << count;
        // scas does not use esi, so here this also checks that the routine leaves it alone;
        // likewise ecx below keeps its count when there is no repeat prefix.
        ASSERT_EQ(ctx.esi, uint32_t(kGuestA + (si - a.data()))) << what;
        ASSERT_EQ(ctx.edi, uint32_t(kGuestB + (di - b.data()))) << what;
        ASSERT_EQ(ctx.ecx, uint32_t(cx)) << what;
        ASSERT_EQ(ctx.eax, ax);
    }
}

#undef READ_FLAGS
#undef SET_DF

}  // namespace
}  // namespace recomp::test

#endif  // __x86_64__
