// Divisions, EFLAGS, pushad/popad, string instructions and the untranslated-instruction report, on cases
// worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "cpu/memory.h"
#include "cpu/processor.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

using ProcessorTest = GuestTest;

// --- Division ------------------------------------------------------------------------------------------------

enum class Div { u32, u16, u8, i32, i16 };

// The divisor goes through unmasked at all 32 bits, so the 16- and 8-bit routines must cut it to
// their own width. The tables use this by putting stray bits above the operand.
void divide(CpuContext& ctx, Div which, uint32_t divisor) {
    switch (which) {
        case Div::u32: div_u32(ctx, divisor); break;
        case Div::u16: div_u16(ctx, divisor); break;
        case Div::u8: div_u8(ctx, divisor); break;
        case Div::i32: idiv_i32(ctx, divisor); break;
        case Div::i16: idiv_i16(ctx, divisor); break;
    }
}

// edx and eax are the register values before the division, want_edx and want_eax those after it.
// The narrow forms use only part of these registers, so the wanted values also pin the bits that
// must survive.
struct DivCase {
    const char* name;
    Div which;
    uint32_t edx, eax, divisor;
    uint32_t want_edx, want_eax;
};

TEST_F(ProcessorTest, DivisionsGiveTruncatedQuotientsAndRemainders) {
    // Quotients too wide for the destination lose their high bits here instead of failing. For u8,
    // divisor 0x107 counts as 7: ax = 100 gives quotient 14 in al and remainder 2 in ah, so eax
    // ends as 0xFFFF020E. For i16, 0x0001FFF6 counts as -10, and 100 / -10 = -10 is stored as
    // 0xFFF6. Signed quotients round toward zero and the remainder takes the dividend's sign: -7 /
    // 2 gives -3 and -1.
    const DivCase cases[] = {
        {"u32 quotient 2^32 keeps its low bits", Div::u32, 1, 0, 1, 0, 0},
        {"u32 plain", Div::u32, 0, 100, 7, 2, 14},
        {"u32 full width dividend", Div::u32, 3, 0x12345678, 0x10000, 0x5678, 0x31234},
        {"u8 quotient 0x200 or-ed with remainder", Div::u8, 0xDDDDDDDD, 0xAAAA0200, 1, 0xDDDDDDDD, 0xAAAA0200},
        {"u8 al quotient, ah remainder", Div::u8, 0x77, 0xFFFF0064, 0x107, 0x77, 0xFFFF020E},
        {"u16 keeps the high halves", Div::u16, 0xABCD0001, 0x12340000, 0xFFFF0003, 0xABCD0001, 0x12345555},
        {"i32 -7 / 2", Div::i32, 0xFFFFFFFF, uint32_t(-7), 2, uint32_t(-1), uint32_t(-3)},
        {"i32 7 / -2", Div::i32, 0, 7, uint32_t(-2), 1, uint32_t(-3)},
        {"i32 quotient 2^31 truncated", Div::i32, 0xFFFFFFFF, 0x80000000, uint32_t(-1), 0, 0x80000000},
        {"i16 -7 / 2 keeps the high halves", Div::i16, 0x1111FFFF, 0x2222FFF9, 0xABCD0002, 0x1111FFFF, 0x2222FFFD},
        {"i16 divisor taken from the low 16 bits", Div::i16, 0, 100, 0x0001FFF6, 0, 0xFFF6},
    };
    for (const DivCase& c : cases) {
        ctx.edx = c.edx;
        ctx.eax = c.eax;
        // The flags are set again before each case, so a change made by one division can't carry
        // over into the checks of the next.
        ctx.cf = 1;
        ctx.zf = 0;
        ctx.parity_source = 0x5A;
        divide(ctx, c.which, c.divisor);
        EXPECT_EQ(ctx.eax, c.want_eax) << c.name;
        EXPECT_EQ(ctx.edx, c.want_edx) << c.name;
        EXPECT_EQ(ctx.cf, 1) << c.name << ": flags are not changed";
        EXPECT_EQ(ctx.zf, 0) << c.name;
        EXPECT_EQ(ctx.parity_source, 0x5A) << c.name;
    }
}

TEST_F(ProcessorTest, DivisionFailures) {
    struct FailCase {
        Div which;
        uint32_t edx, eax, divisor;
        const char* text;
    };
    // The divisors 0x10000, 0xFF00 and 0xFFFF0000 are nonzero as 32-bit values but zero in the
    // width the routine divides by, so they must fail like a plain 0. The overflow rows divide the
    // most negative dividend by -1: edx:eax = 2^63 for i32, dx:ax = 0x80000000 for i16. The last
    // row repeats the i16 case with stray bits in both high halves, which must not hide the
    // overflow.
    const FailCase cases[] = {
        {Div::u32, 0, 5, 0, "attempt to divide by zero"},
        {Div::u16, 0, 5, 0x10000, "attempt to divide by zero"},
        {Div::u8, 0, 5, 0xFF00, "attempt to divide by zero"},
        {Div::i32, 0, 5, 0, "attempt to divide by zero"},
        {Div::i16, 0, 5, 0xFFFF0000, "attempt to divide by zero"},
        {Div::i32, 0x80000000, 0, 0xFFFFFFFF, "attempt to divide with overflow"},
        {Div::i16, 0x8000, 0, 0xFFFF, "attempt to divide with overflow"},
        {Div::i16, 0xFFFF8000, 0x12340000, 0x0000FFFF, "attempt to divide with overflow"},
    };
    for (const FailCase& c : cases) {
        ctx.edx = c.edx;
        ctx.eax = c.eax;
        EXPECT_FAILURE(divide(ctx, c.which, c.divisor), c.text);
        EXPECT_EQ(ctx.eax, c.eax) << "registers untouched by a failed division";
        EXPECT_EQ(ctx.edx, c.edx);
    }
    // Only the most negative dividend itself overflows; its neighbour gives a truncated quotient.
    ctx.edx = 0x8000;
    // dx:ax is now 0x80000001, that is -0x7FFFFFFF, and the divisor is -1.
    ctx.eax = 1;
    idiv_i16(ctx, 0xFFFF);
    EXPECT_EQ(ctx.eax, 0xFFFFu);  // quotient 0x7FFFFFFF keeps its low 16 bits
    EXPECT_EQ(ctx.edx, 0u);
}

// --- Flags and stack -----------------------------------------------------------------------------------------

TEST_F(ProcessorTest, EflagsValueAssemblesTheFlagBytes) {
    struct Case {
        uint8_t cf, zf, sf, of, df, parity_source;
        uint32_t want;
    };
    // Both 0x200 and bit 1 are set in each wanted value, whatever the flag bytes hold. The parity
    // bit (4) is worked out from parity_source and is set for an even number of one bits: 0 and 3
    // give 0x206, 1 gives 0x202. The last row sets everything: 0x202 + 1 + 4 + 0x40 + 0x80 + 0x400
    // + 0x800 = 0xEC7.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1, 0x202}, {0, 0, 0, 0, 0, 0, 0x206}, {0, 0, 0, 0, 0, 3, 0x206},
        {1, 0, 0, 0, 0, 1, 0x203}, {0, 1, 0, 0, 0, 1, 0x242}, {0, 0, 1, 0, 0, 1, 0x282},
        {0, 0, 0, 0, 1, 1, 0x602}, {0, 0, 0, 1, 0, 1, 0xA02}, {1, 1, 1, 1, 1, 0xFF, 0xEC7},
    };
    for (const Case& c : cases) {
        ctx.cf = c.cf;
        ctx.zf = c.zf;
        ctx.sf = c.sf;
        ctx.of = c.of;
        ctx.df = c.df;
        ctx.parity_source = c.parity_source;
        EXPECT_EQ(eflags_value(ctx), c.want) << std::hex << c.want;
    }
}

TEST_F(ProcessorTest, PushadAndPopad) {
    ctx.eax = 1, ctx.ecx = 2, ctx.edx = 3, ctx.ebx = 4, ctx.ebp = 6, ctx.esi = 7, ctx.edi = 8;
    // Taken before the push, because the esp that pushad stores is the value from before the
    // instruction, not one lowered by the registers already pushed.
    uint32_t sp = ctx.esp;
    pushad(ctx);
    EXPECT_EQ(ctx.esp, sp - 32);
    const uint32_t want[] = {8, 7, 6, sp, 4, 3, 2, 1};  // from the new esp upward
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(read32(ctx, ctx.esp + 4 * i), want[i]) << i;
    write32(ctx, ctx.esp + 12, 0xDEAD);  // the saved esp is skipped by popad
    // Clearing the registers makes the checks below depend on what popad reads from the stack;
    // otherwise the old values would pass without it.
    ctx.eax = ctx.ecx = ctx.edx = ctx.ebx = ctx.ebp = ctx.esi = ctx.edi = 0;
    popad(ctx);
    // esp comes back by stepping over the 32 bytes, so the 0xDEAD planted in its slot must not
    // show up here.
    EXPECT_EQ(ctx.esp, sp);
    EXPECT_EQ(ctx.eax, 1u);
    EXPECT_EQ(ctx.ecx, 2u);
    EXPECT_EQ(ctx.edx, 3u);
    EXPECT_EQ(ctx.ebx, 4u);
    EXPECT_EQ(ctx.ebp, 6u);
    EXPECT_EQ(ctx.esi, 7u);
    EXPECT_EQ(ctx.edi, 8u);
}

// --- String instructions -------------------------------------------------------------------------------------

constexpr uint32_t kSrc = 0x20000000, kDst = 0x20001000;

TEST_F(ProcessorTest, RepMovsDownwardCopiesFromTheHighestElement) {
    put_bytes(kSrc, {1, 2, 3, 4});
    ctx.df = 1;
    // With df set, esi and edi name the highest element, not the start of the buffer. Going down,
    // each byte is read before the copy overwrites it, so 1 2 3 4 arrives intact at kSrc + 1 to
    // kSrc + 4.
    ctx.esi = kSrc + 3;
    ctx.edi = kSrc + 4;  // overlapping: a downward copy one byte higher is a plain move
    ctx.ecx = 4;
    string_movs(ctx, 1, true);
    EXPECT_EQ(get_bytes(kSrc, 8), (std::vector<uint8_t>{1, 1, 2, 3, 4, 0, 0, 0}));
    // Both pointers stop one element below the last one handled: 4 steps down from kSrc + 3 is
    // kSrc - 1.
    EXPECT_EQ(ctx.esi, kSrc - 1);
    EXPECT_EQ(ctx.edi, kSrc);
    EXPECT_EQ(ctx.ecx, 0u);
}

TEST_F(ProcessorTest, ForwardOverlappingCopyRepeatsTheFirstElements) {
    // One byte higher, forward: the first byte fills everything (also past the 32-byte block size).
    put_bytes(kSrc, {9, 8, 7});
    // df isn't set in this test; the expected results hold only while it is 0 on entry.
    ctx.esi = kSrc;
    ctx.edi = kSrc + 1;
    ctx.ecx = 100;
    string_movs(ctx, 1, true);
    for (uint32_t i = 0; i <= 100; ++i) ASSERT_EQ(read8(ctx, kSrc + i), 9) << i;
    EXPECT_EQ(read8(ctx, kSrc + 101), 0);
    EXPECT_EQ(ctx.esi, kSrc + 100);
    EXPECT_EQ(ctx.edi, kSrc + 101);

    // Dwords two bytes higher: each element reads what the previous one wrote.
    put_bytes(kDst, {1, 2, 3, 4, 5, 6});
    // The first dword puts 1 2 3 4 at offsets 2 to 5. The second reads offsets 4 to 7, now 3 4 0
    // 0, and writes them at 6 to 9. A copy that took all 8 source bytes first would leave 5 6 at
    // offsets 6 and 7.
    ctx.esi = kDst;
    ctx.edi = kDst + 2;
    ctx.ecx = 2;
    string_movs(ctx, 4, true);
    EXPECT_EQ(get_bytes(kDst, 10), (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 3, 4, 0, 0}));
}

// The element-by-element model every repeated move must match.
void reference_movs(std::vector<uint8_t>& mem, unsigned size, bool down, uint32_t si, uint32_t di, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        // The element is read whole before any of it is written. When source and destination are
        // closer than the element size, a direct byte-by-byte copy would read bytes it had just
        // written.
        uint8_t e[4];
        for (unsigned b = 0; b < size; ++b) e[b] = mem[si + b];
        for (unsigned b = 0; b < size; ++b) mem[di + b] = e[b];
        // size is unsigned, so -size wraps modulo 2^32 and adding it steps the index down by size.
        si += down ? -size : size;
        di += down ? -size : size;
    }
}

TEST_F(ProcessorTest, RepeatedMovesMatchTheElementModelAtEveryDistance) {
    // The buffer holds the longest run in either direction. Upward the end is at most 1007 + 80 +
    // 200 * 4 = 1887; downward the lowest element starts at 1000 - 80 - 199 * 4 = 124. Larger
    // counts or distances need a larger buffer, or the model would index outside its vector.
    constexpr uint32_t kBase = 0x30000000, kLen = 2048;
    // The fixed seed gives the same sequence in each run, so a failing combination can be
    // repeated.
    std::mt19937 rng(1234);
    std::vector<uint8_t> model(kLen);
    for (unsigned size : {1u, 2u, 4u}) {
        for (bool down : {false, true}) {
            for (int distance = -80; distance <= 80; ++distance) {
                for (uint8_t& b : model) b = static_cast<uint8_t>(rng());
                // Guest memory must get its copy before reference_movs changes the model; both
                // sides then start from the same bytes.
                put_bytes(kBase, model.data(), model.size());
                uint32_t n = 1 + rng() % 200;
                uint32_t si = 1000 + rng() % 8;
                uint32_t di = si + distance;
                reference_movs(model, size, down, si, di, n);
                ctx.df = down;
                ctx.esi = kBase + si;
                ctx.edi = kBase + di;
                ctx.ecx = n;
                string_movs(ctx, size, true);
                // The whole buffer is compared, not just the destination, so a stray write on
                // either side of the run is caught too.
                ASSERT_EQ(get_bytes(kBase, kLen), model) << size << " " << down << " " << distance << " " << n;
                int32_t moved = int32_t(n * size) * (down ? -1 : 1);
                EXPECT_EQ(ctx.esi, kBase + si + moved);
                EXPECT_EQ(ctx.edi, kBase + di + moved);
                EXPECT_EQ(ctx.ecx, 0u);
            }
        }
    }
}

TEST_F(ProcessorTest, StringAddressesWrapAroundTheSpace) {
    // A downward dword fill from address 8 steps through 4, 0 and on to the top of the space.
    ctx.df = 1;
    ctx.edi = 8;
    ctx.ecx = 4;
    ctx.eax = 0x11223344;
    string_stos(ctx, 4, true);
    EXPECT_EQ(read32(ctx, 8), 0x11223344u);
    EXPECT_EQ(read32(ctx, 0), 0x11223344u);
    EXPECT_EQ(read32(ctx, 0xFFFFFFFC), 0x11223344u);
    // The four elements are at 8, 4, 0 and 0xFFFFFFFC. This is the next one down, where edi ends,
    // and it must stay unwritten.
    EXPECT_EQ(read32(ctx, 0xFFFFFFF8), 0u);
    EXPECT_EQ(ctx.edi, 0xFFFFFFF8u);

    // An upward byte copy from the top of the space continues at address 0.
    for (uint32_t i = 0; i < 16; ++i) write8(ctx, 0xFFFFFFF8u + i, uint8_t(0x40 + i));  // 8 at the top, 8 at 0
    ctx.df = 0;
    ctx.esi = 0xFFFFFFF8u;
    ctx.edi = 0x1000;
    // 8 bytes come from the top of the space and the other 32 from address 0 on, which is why esi
    // ends at 32.
    ctx.ecx = 40;
    string_movs(ctx, 1, true);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(read8(ctx, 0x1000 + i), 0x40 + i);
    EXPECT_EQ(read8(ctx, 0x1008), 0x48);
    EXPECT_EQ(ctx.esi, 32u);

    // repne scasb running off the top finds the byte at address 2.
    write8(ctx, 2, 0x7E);
    ctx.edi = 0xFFFFFFFE;
    // Five bytes are compared, at 0xFFFFFFFE, 0xFFFFFFFF, 0, 1 and 2. That leaves ecx at 10 - 5 =
    // 5 and edi one past the match.
    ctx.ecx = 10;
    ctx.eax = 0x7E;
    string_scas(ctx, 1, RepeatMode::repne);
    EXPECT_EQ(ctx.zf, 1);
    EXPECT_EQ(ctx.edi, 3u);
    EXPECT_EQ(ctx.ecx, 5u);
}

TEST_F(ProcessorTest, RepneScasbFindsTheTerminator) {
    put_cstr(kSrc, "ab");
    ctx.edi = kSrc;
    ctx.ecx = 5;
    // Only al takes part in a byte scan; the ones above it would prevent the match if more of eax
    // were compared.
    ctx.eax = 0xFFFFFF00;
    string_scas(ctx, 1, RepeatMode::repne);
    EXPECT_EQ(ctx.zf, 1);
    EXPECT_EQ(ctx.cf, 0);
    // The matching element is counted as well: 'a', 'b' and the terminator use 3 of 5, and edi
    // stops just after the terminator.
    EXPECT_EQ(ctx.ecx, 2u);
    EXPECT_EQ(ctx.edi, kSrc + 3);

    // Not found: all elements compared, flags of the last comparison (0 - 0x63), ecx 0.
    put_bytes(kDst, {0x61, 0x62, 0x63});
    ctx.edi = kDst;
    ctx.ecx = 3;
    ctx.eax = 0;
    string_scas(ctx, 1, RepeatMode::repne);
    EXPECT_EQ(ctx.zf, 0);
    EXPECT_EQ(ctx.cf, 1);
    EXPECT_EQ(ctx.sf, 1);
    EXPECT_EQ(ctx.of, 0);
    EXPECT_EQ(ctx.parity_source, 0x9D);
    EXPECT_EQ(ctx.ecx, 0u);
    EXPECT_EQ(ctx.edi, kDst + 3);
}

TEST_F(ProcessorTest, RepeCmpsStopsAtTheFirstDifference) {
    put_cstr(kSrc, "abcdefghijklmnopqrstuvwxyz");
    put_cstr(kDst, "abcdefghijklmnopqrstuvwxYz");
    for (unsigned size : {1u, 2u, 4u}) {
        ctx.esi = kSrc;
        ctx.edi = kDst;
        // 'y' is at offset 24, a multiple of each size, so it is the low byte of its element. The
        // count allows 4 elements beyond that one: for dwords 24 / 4 + 5 = 11 at the start, 7
        // compared, 4 left.
        ctx.ecx = 24 / size + 5;
        string_cmps(ctx, size, RepeatMode::repe);
        uint32_t done = 24 / size + 1;  // the element holding 'y' differs
        EXPECT_EQ(ctx.ecx, 4u) << size;
        EXPECT_EQ(ctx.esi, kSrc + done * size) << size;
        EXPECT_EQ(ctx.edi, kDst + done * size) << size;
        EXPECT_EQ(ctx.zf, 0) << size;
        EXPECT_EQ(ctx.cf, 0) << size;  // 'y' > 'Y'
    }
}

TEST_F(ProcessorTest, RepeatedFormsWithZeroCountDoNothing) {
    // These values give 0x202 + 1 + 4 + 0x80 + 0x800 = 0xA87, with parity set because 0x33 has
    // four one bits. They are set once before the loop, so a change at any size stays visible.
    // With ecx 0 no comparison takes place, so scas and cmps have no result to take flags from.
    ctx.cf = 1, ctx.zf = 0, ctx.sf = 1, ctx.of = 1, ctx.parity_source = 0x33;
    put32(kSrc, 0x55555555);
    for (unsigned size : {1u, 2u, 4u}) {
        ctx.esi = kSrc;
        ctx.edi = kDst;
        ctx.ecx = 0;
        ctx.eax = 0xAAAAAAAA;
        string_stos(ctx, size, true);
        string_movs(ctx, size, true);
        string_lods(ctx, size, true);
        string_scas(ctx, size, RepeatMode::repe);
        string_cmps(ctx, size, RepeatMode::repne);
        EXPECT_EQ(ctx.esi, kSrc);
        EXPECT_EQ(ctx.edi, kDst);
        EXPECT_EQ(ctx.eax, 0xAAAAAAAAu);
        EXPECT_EQ(read32(ctx, kDst), 0u);
        EXPECT_EQ(eflags_value(ctx), 0xA87u) << "flags keep their values";
    }
}

TEST_F(ProcessorTest, SingleElementForms) {
    // In memory the bytes are 50 60 70 80, and the steps below build on each other. lods puts
    // 0x6050 in ax, stos writes its low byte 50, and movs adds 70 80 after it, making 0x00807050
    // at kDst.
    put32(kSrc, 0x80706050);
    ctx.esi = kSrc;
    ctx.edi = kDst;
    ctx.ecx = 77;
    ctx.eax = 0xFFFFFFFF;
    string_lods(ctx, 2, false);
    EXPECT_EQ(ctx.eax, 0xFFFF6050u);
    EXPECT_EQ(ctx.esi, kSrc + 2);
    string_stos(ctx, 1, false);
    EXPECT_EQ(read32(ctx, kDst), 0x50u);
    EXPECT_EQ(ctx.edi, kDst + 1);
    string_movs(ctx, 2, false);
    EXPECT_EQ(read32(ctx, kDst), 0x807050u);
    EXPECT_EQ(ctx.esi, kSrc + 4);
    EXPECT_EQ(ctx.edi, kDst + 3);
    ctx.df = 1;
    ctx.edi = kDst + 2;
    // As signed bytes this is 80 - (-128) = 208, which doesn't fit, so of is set; as unsigned
    // bytes it borrows, so cf is set. The result byte is 0xD0.
    string_scas(ctx, 1, RepeatMode::none);  // 0x50 - 0x80
    EXPECT_EQ(ctx.edi, kDst + 1);
    EXPECT_EQ(ctx.cf, 1);
    EXPECT_EQ(ctx.of, 1);
    EXPECT_EQ(ctx.sf, 1);
    EXPECT_EQ(ctx.zf, 0);
    EXPECT_EQ(ctx.parity_source, 0xD0);
    EXPECT_EQ(ctx.ecx, 77u) << "without a prefix ecx is untouched";
}

TEST_F(ProcessorTest, RepLodsKeepsTheLastElementAndTheHighBits) {
    put_bytes(kSrc, {1, 2, 3, 4, 5, 6});
    ctx.esi = kSrc;
    ctx.ecx = 3;
    ctx.eax = 0xABCDEF00;
    // Each word replaces the one before it in ax, so only the last, bytes 5 and 6, remains as
    // 0x0605. The upper half of eax is never loaded.
    string_lods(ctx, 2, true);
    EXPECT_EQ(ctx.eax, 0xABCD0605u);
    EXPECT_EQ(ctx.esi, kSrc + 6);
    EXPECT_EQ(ctx.ecx, 0u);
}

TEST_F(ProcessorTest, RepStosFillsEveryWidthInBothDirections) {
    for (unsigned size : {1u, 2u, 4u}) {
        for (uint8_t down : {0, 1}) {
            // Each pass needs a zeroed area, since the check below also expects zeros outside the
            // filled range and the previous pass wrote here.
            fill_guest(ctx, kSrc, 0, 512);
            ctx.df = down;
            ctx.eax = 0x44332211;
            ctx.ecx = 37;
            uint32_t start = kSrc + 200;
            ctx.edi = start;
            string_stos(ctx, size, true);
            // Going down, start is the address of the highest element, so the lowest of the 37
            // lies 36 elements below it. For dwords that is kSrc + 56.
            uint32_t low = down ? start - 36 * size : start;
            for (uint32_t i = 0; i < 512; ++i) {
                uint32_t a = kSrc + i;
                bool inside = a >= low && a < low + 37 * size;
                // The pattern restarts at each element and lies low byte first in both directions:
                // size 1 gives 11 throughout, size 2 repeats 11 22, size 4 repeats 11 22 33 44.
                uint8_t want = inside ? uint8_t(0x44332211u >> (8 * ((a - low) % size))) : 0;
                ASSERT_EQ(read8(ctx, a), want) << size << " " << int(down) << " " << i;
            }
            EXPECT_EQ(ctx.edi, down ? start - 37 * size : start + 37 * size);
        }
    }
    // A zero count leaves edi unchanged.
    ctx.edi = kDst;
    ctx.ecx = 0;
    string_stos(ctx, 4, true);
    EXPECT_EQ(ctx.edi, kDst);
}

TEST_F(ProcessorTest, UntranslatedInstructionNamesItAndItsAddress) {
    // The address is printed as eight lowercase hex digits with leading zeros, so 0x4494c0 reads
    // 0x004494c0.
    EXPECT_FAILURE(untranslated_instruction(ctx, 0x4494c0, "Bound"), "Bound at 0x004494c0 isn't translated yet");
    EXPECT_FAILURE(untranslated_instruction(ctx, 0xFFFFFFFF, "Int3"), "Int3 at 0xffffffff isn't translated yet");
    EXPECT_FAILURE(untranslated_instruction(ctx, 0, "Hlt"), "Hlt at 0x00000000 isn't translated yet");
}

}  // namespace
}  // namespace recomp::test
