#include "cpu/processor.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/memory.h"

namespace recomp {

// --- Division ------------------------------------------------------------------------------------------------

void div_u32(CpuContext& ctx, uint32_t divisor) {
    if (divisor == 0) fail("attempt to divide by zero");
    uint64_t dividend = uint64_t(ctx.edx) << 32 | ctx.eax;
    ctx.eax = static_cast<uint32_t>(dividend / divisor);
    ctx.edx = static_cast<uint32_t>(dividend % divisor);
}

void div_u16(CpuContext& ctx, uint32_t divisor) {
    uint32_t d = divisor & 0xFFFFu;
    if (d == 0) fail("attempt to divide by zero");
    uint32_t dividend = uint32_t(low16(ctx.edx)) << 16 | low16(ctx.eax);
    set_low16(ctx.eax, static_cast<uint16_t>(dividend / d));
    set_low16(ctx.edx, static_cast<uint16_t>(dividend % d));
}

void div_u8(CpuContext& ctx, uint32_t divisor) {
    uint32_t d = divisor & 0xFFu;
    if (d == 0) fail("attempt to divide by zero");
    uint32_t dividend = low16(ctx.eax);
    uint32_t quotient = dividend / d, remainder = dividend % d;
    set_low16(ctx.eax, static_cast<uint16_t>(quotient | remainder << 8));
}

void idiv_i32(CpuContext& ctx, uint32_t divisor) {
    int32_t d = static_cast<int32_t>(divisor);
    if (d == 0) fail("attempt to divide by zero");
    int64_t dividend = static_cast<int64_t>(uint64_t(ctx.edx) << 32 | ctx.eax);
    if (d == -1 && dividend == INT64_MIN) fail("attempt to divide with overflow");
    ctx.eax = static_cast<uint32_t>(static_cast<uint64_t>(dividend / d));
    ctx.edx = static_cast<uint32_t>(static_cast<uint64_t>(dividend % d));
}

void idiv_i16(CpuContext& ctx, uint32_t divisor) {
    int32_t d = static_cast<int16_t>(divisor & 0xFFFFu);
    if (d == 0) fail("attempt to divide by zero");
    int32_t dividend = static_cast<int32_t>(uint32_t(low16(ctx.edx)) << 16 | low16(ctx.eax));
    if (d == -1 && dividend == INT32_MIN) fail("attempt to divide with overflow");
    set_low16(ctx.eax, static_cast<uint16_t>(dividend / d));
    set_low16(ctx.edx, static_cast<uint16_t>(dividend % d));
}

// --- Flags and stack -----------------------------------------------------------------------------------------

uint32_t eflags_value(const CpuContext& ctx) {
    return uint32_t(ctx.cf) | 1u << 1 | uint32_t(parity_flag(ctx)) << 2 | uint32_t(ctx.zf) << 6 |
           uint32_t(ctx.sf) << 7 | 1u << 9 | uint32_t(ctx.df) << 10 | uint32_t(ctx.of) << 11;
}

void pushad(CpuContext& ctx) {
    uint32_t sp = ctx.esp;
    write32(ctx, sp - 4, ctx.eax);
    write32(ctx, sp - 8, ctx.ecx);
    write32(ctx, sp - 12, ctx.edx);
    write32(ctx, sp - 16, ctx.ebx);
    write32(ctx, sp - 20, sp);
    write32(ctx, sp - 24, ctx.ebp);
    write32(ctx, sp - 28, ctx.esi);
    write32(ctx, sp - 32, ctx.edi);
    ctx.esp = sp - 32;
}

void popad(CpuContext& ctx) {
    uint32_t sp = ctx.esp;
    ctx.edi = read32(ctx, sp);
    ctx.esi = read32(ctx, sp + 4);
    ctx.ebp = read32(ctx, sp + 8);
    ctx.ebx = read32(ctx, sp + 16);
    ctx.edx = read32(ctx, sp + 20);
    ctx.ecx = read32(ctx, sp + 24);
    ctx.eax = read32(ctx, sp + 28);
    ctx.esp = sp + 32;
}

// --- String instructions -------------------------------------------------------------------------------------

namespace {

constexpr uint64_t kSpace = uint64_t(1) << 32;

template <typename T>
inline T element_register(const CpuContext& ctx) {
    return static_cast<T>(ctx.eax);
}
template <typename T>
inline void set_element_register(CpuContext& ctx, T v) {
    if constexpr (sizeof(T) == 1) set_low8(ctx.eax, v);
    else if constexpr (sizeof(T) == 2) set_low16(ctx.eax, v);
    else ctx.eax = v;
}

template <typename T>
inline T host_load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
template <typename T>
inline void host_store(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof(T));
}

// The step of one element in 32-bit guest arithmetic: +size, or -size when the direction flag is set.
template <typename T>
inline uint32_t step_of(const CpuContext& ctx) {
    return ctx.df ? uint32_t(0) - uint32_t(sizeof(T)) : uint32_t(sizeof(T));
}
// The step of count elements, in 32-bit arithmetic.
template <typename T>
inline uint32_t steps(const CpuContext& ctx, uint64_t count) {
    return static_cast<uint32_t>(count * step_of<T>(ctx));
}

// Where count elements stepped from address lie entirely inside the space without wrapping, answers the
// lowest guest address they cover (as a 64-bit value); else answers kSpace.
template <typename T>
inline uint64_t unwrapped_low(uint32_t address, uint64_t count, bool down) {
    uint64_t bytes = count * sizeof(T);
    if (!down) return uint64_t(address) + bytes <= kSpace ? address : kSpace;
    uint64_t top = uint64_t(address) + sizeof(T);
    return bytes <= top ? top - bytes : kSpace;
}

// The element value repeated over 64 bits.
template <typename T>
inline uint64_t replicate(T value) {
    uint64_t v = value;
    for (unsigned width = sizeof(T) * 8; width < 64; width *= 2) v |= v << width;
    return v;
}

// Fills bytes (a multiple of the pattern's element size) with the 64-bit pattern, 32 bytes at a time.
inline void fill_pattern(uint8_t* p, uint64_t pattern, uint64_t bytes) {
    uint64_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        host_store<uint64_t>(p + i, pattern);
        host_store<uint64_t>(p + i + 8, pattern);
        host_store<uint64_t>(p + i + 16, pattern);
        host_store<uint64_t>(p + i + 24, pattern);
    }
    for (; i + 8 <= bytes; i += 8) host_store<uint64_t>(p + i, pattern);
    for (; i < bytes; ++i) p[i] = static_cast<uint8_t>(pattern >> (8 * (i % 8)));
}

// The flags of the subtraction first - second in the element's width (cmp, scas, cmps).
template <typename T>
inline void set_sub_flags(CpuContext& ctx, T first, T second) {
    constexpr unsigned kTop = sizeof(T) * 8 - 1;
    T diff = static_cast<T>(first - second);
    ctx.cf = first < second;
    ctx.zf = diff == 0;
    ctx.sf = static_cast<uint8_t>((diff >> kTop) & 1);
    ctx.of = static_cast<uint8_t>(((T(first ^ diff) & T(first ^ second)) >> kTop) & 1);
    ctx.parity_source = static_cast<uint8_t>(diff);
}

// Element-by-element copy over host pointers to the first element of each range, stepping by stride bytes.
template <typename T>
inline void copy_elements(uint8_t* dst, const uint8_t* src, uint64_t count, ptrdiff_t stride) {
    auto copy = [&](uint64_t i) {
        ptrdiff_t at = ptrdiff_t(i) * stride;
        host_store<T>(dst + at, host_load<T>(src + at));
    };
    uint64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        copy(i);
        copy(i + 1);
        copy(i + 2);
        copy(i + 3);
    }
    for (; i < count; ++i) copy(i);
}

// rep movs over ranges that do not wrap. The result is that of the processor's element-by-element copy:
// where the destination lies behind the source in the direction of the copy, or the ranges do not overlap,
// no element reads a byte already written, which is a plain memmove. Where the destination lies ahead by a
// distance of d bytes, blocks of whole elements no longer than d never read what the same block writes, so
// they are copied block by block in the direction of the copy.
template <typename T>
void movs_unwrapped(CpuContext& ctx, uint64_t src_low, uint64_t dst_low, uint64_t count, bool down) {
    constexpr uint64_t kSize = sizeof(T);
    uint64_t bytes = count * kSize;
    uint8_t* src = ctx.mem + src_low;
    uint8_t* dst = ctx.mem + dst_low;
    bool ahead = down ? dst_low < src_low : dst_low > src_low;
    uint64_t distance = dst_low > src_low ? dst_low - src_low : src_low - dst_low;
    if (!ahead || distance >= bytes) {
        std::memmove(dst, src, bytes);
        return;
    }
    uint64_t block = distance / kSize * kSize;
    if (block < 32) {
        ptrdiff_t stride = down ? -ptrdiff_t(kSize) : ptrdiff_t(kSize);
        uint64_t first = down ? bytes - kSize : 0;
        copy_elements<T>(dst + first, src + first, count, stride);
        return;
    }
    if (!down) {
        for (uint64_t at = 0; at < bytes; at += block) std::memcpy(dst + at, src + at, std::min(block, bytes - at));
    } else {
        for (uint64_t end = bytes; end > 0;) {
            uint64_t start = end > block ? end - block : 0;
            std::memcpy(dst + start, src + start, end - start);
            end = start;
        }
    }
}

template <typename T>
void movs(CpuContext& ctx, bool repeat) {
    uint32_t step = step_of<T>(ctx);
    if (!repeat) {
        guest_store<T>(ctx, ctx.edi, guest_load<T>(ctx, ctx.esi));
        ctx.esi += step;
        ctx.edi += step;
        return;
    }
    uint64_t count = ctx.ecx;
    if (count == 0) return;
    bool down = ctx.df != 0;
    uint64_t src_low = unwrapped_low<T>(ctx.esi, count, down);
    uint64_t dst_low = unwrapped_low<T>(ctx.edi, count, down);
    if (src_low != kSpace && dst_low != kSpace) {
        movs_unwrapped<T>(ctx, src_low, dst_low, count, down);
        ctx.esi += steps<T>(ctx, count);
        ctx.edi += steps<T>(ctx, count);
    } else {
        // A range that wraps around the top of the space: element by element in guest arithmetic.
        uint32_t si = ctx.esi, di = ctx.edi;
        for (uint64_t i = 0; i < count; ++i) {
            guest_store<T>(ctx, di, guest_load<T>(ctx, si));
            si += step;
            di += step;
        }
        ctx.esi = si;
        ctx.edi = di;
    }
    ctx.ecx = 0;
}

template <typename T>
void stos(CpuContext& ctx, bool repeat) {
    T value = element_register<T>(ctx);
    uint32_t step = step_of<T>(ctx);
    if (!repeat) {
        guest_store<T>(ctx, ctx.edi, value);
        ctx.edi += step;
        return;
    }
    uint64_t count = ctx.ecx;
    if (count == 0) return;
    uint64_t low = unwrapped_low<T>(ctx.edi, count, ctx.df != 0);
    if (low != kSpace) {
        // Every element gets the same value, so the order of the stores does not matter.
        uint8_t* p = ctx.mem + low;
        if constexpr (sizeof(T) == 1) {
            std::memset(p, value, count);
        } else {
            fill_pattern(p, replicate<T>(value), count * sizeof(T));
        }
        ctx.edi += steps<T>(ctx, count);
    } else {
        uint32_t di = ctx.edi;
        for (uint64_t i = 0; i < count; ++i) {
            guest_store<T>(ctx, di, value);
            di += step;
        }
        ctx.edi = di;
    }
    ctx.ecx = 0;
}

template <typename T>
void lods(CpuContext& ctx, bool repeat) {
    uint64_t count = 1;
    if (repeat) {
        count = ctx.ecx;
        if (count == 0) return;
        ctx.ecx = 0;
    }
    // Loads have no other effect: only the last one is visible.
    set_element_register<T>(ctx, guest_load<T>(ctx, ctx.esi + steps<T>(ctx, count - 1)));
    ctx.esi += steps<T>(ctx, count);
}

// Index of the first of count elements at which (first == second) equals stop_when_equal, or count when there
// is none. a and b point at the first element of each range (a unused for scas) and step by stride bytes.
template <typename T, bool kScas>
uint64_t find_stop(const uint8_t* a, const uint8_t* b, T value, uint64_t count, ptrdiff_t stride,
                   bool stop_when_equal) {
    auto first_at = [&](uint64_t i) { return kScas ? value : host_load<T>(a + ptrdiff_t(i) * stride); };
    auto stops_at = [&](uint64_t i) {
        return (first_at(i) == host_load<T>(b + ptrdiff_t(i) * stride)) == stop_when_equal;
    };
    uint64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        bool s0 = stops_at(i), s1 = stops_at(i + 1), s2 = stops_at(i + 2), s3 = stops_at(i + 3);
        if (s0 | s1 | s2 | s3) return s0 ? i : s1 ? i + 1 : s2 ? i + 2 : i + 3;
    }
    for (; i < count; ++i)
        if (stops_at(i)) return i;
    return count;
}

// Index of the first byte at which a forward range of n bytes differs from b (kPattern: from the 64-bit
// pattern repeated), or n. Compares 32 bytes per round.
template <bool kPattern>
uint64_t first_difference(const uint8_t* a, const uint8_t* b, uint64_t pattern, uint64_t n) {
    auto word = [&](uint64_t i) { return kPattern ? pattern : host_load<uint64_t>(b + i); };
    uint64_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t x0 = host_load<uint64_t>(a + i) ^ word(i);
        uint64_t x1 = host_load<uint64_t>(a + i + 8) ^ word(i + 8);
        uint64_t x2 = host_load<uint64_t>(a + i + 16) ^ word(i + 16);
        uint64_t x3 = host_load<uint64_t>(a + i + 24) ^ word(i + 24);
        if ((x0 | x1 | x2 | x3) != 0) break;
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t x = host_load<uint64_t>(a + i) ^ word(i);
        if (x != 0) return i + (__builtin_ctzll(x) >> 3);
    }
    for (; i < n; ++i)
        if (a[i] != (kPattern ? static_cast<uint8_t>(pattern >> (8 * (i % 8))) : b[i])) return i;
    return n;
}

// scas (kScas) and cmps with an optional repe/repne prefix.
template <typename T, bool kScas>
void compare(CpuContext& ctx, RepeatMode mode) {
    uint32_t step = step_of<T>(ctx);
    T value = element_register<T>(ctx);
    auto first_of = [&](uint32_t si) { return kScas ? value : guest_load<T>(ctx, si); };
    if (mode == RepeatMode::none) {
        set_sub_flags<T>(ctx, first_of(ctx.esi), guest_load<T>(ctx, ctx.edi));
        if (!kScas) ctx.esi += step;
        ctx.edi += step;
        return;
    }
    uint64_t count = ctx.ecx;
    if (count == 0) return;
    bool stop_when_equal = mode == RepeatMode::repne;
    bool down = ctx.df != 0;
    uint64_t done;  // elements compared
    uint64_t di_low = unwrapped_low<T>(ctx.edi, count, down);
    uint64_t si_low = kScas ? 0 : unwrapped_low<T>(ctx.esi, count, down);
    if (di_low != kSpace && si_low != kSpace) {
        uint64_t index;
        if (kScas && sizeof(T) == 1 && stop_when_equal && !down) {
            // repne scasb: the search for a byte.
            const void* hit = std::memchr(ctx.mem + ctx.edi, static_cast<uint8_t>(value), count);
            index = hit ? uint64_t(static_cast<const uint8_t*>(hit) - (ctx.mem + ctx.edi)) : count;
        } else if (!stop_when_equal && !down) {
            // repe cmps: the comparison of two blocks; repe scas: the test of a block against one value.
            uint64_t bytes = count * sizeof(T);
            index = (kScas ? first_difference<true>(ctx.mem + ctx.edi, nullptr, replicate<T>(value), bytes)
                           : first_difference<false>(ctx.mem + ctx.esi, ctx.mem + ctx.edi, 0, bytes)) /
                    sizeof(T);
        } else {
            ptrdiff_t stride = down ? -ptrdiff_t(sizeof(T)) : ptrdiff_t(sizeof(T));
            index = find_stop<T, kScas>(ctx.mem + ctx.esi, ctx.mem + ctx.edi, value, count, stride,
                                        stop_when_equal);
        }
        done = index < count ? index + 1 : count;
        uint32_t last = steps<T>(ctx, done - 1);
        set_sub_flags<T>(ctx, first_of(ctx.esi + last), guest_load<T>(ctx, ctx.edi + last));
    } else {
        // A range that wraps around the top of the space: element by element in guest arithmetic.
        uint32_t si = ctx.esi, di = ctx.edi;
        T first, second;
        done = 0;
        do {
            first = first_of(si);
            second = guest_load<T>(ctx, di);
            si += step;
            di += step;
            ++done;
        } while (done < count && (first == second) != stop_when_equal);
        set_sub_flags<T>(ctx, first, second);
    }
    if (!kScas) ctx.esi += steps<T>(ctx, done);
    ctx.edi += steps<T>(ctx, done);
    ctx.ecx = static_cast<uint32_t>(count - done);
}

}  // namespace

void string_movs(CpuContext& ctx, unsigned size, bool repeat) {
    if (size == 1) movs<uint8_t>(ctx, repeat);
    else if (size == 2) movs<uint16_t>(ctx, repeat);
    else movs<uint32_t>(ctx, repeat);
}

void string_stos(CpuContext& ctx, unsigned size, bool repeat) {
    if (size == 1) stos<uint8_t>(ctx, repeat);
    else if (size == 2) stos<uint16_t>(ctx, repeat);
    else stos<uint32_t>(ctx, repeat);
}

void string_lods(CpuContext& ctx, unsigned size, bool repeat) {
    if (size == 1) lods<uint8_t>(ctx, repeat);
    else if (size == 2) lods<uint16_t>(ctx, repeat);
    else lods<uint32_t>(ctx, repeat);
}

void string_scas(CpuContext& ctx, unsigned size, RepeatMode mode) {
    if (size == 1) compare<uint8_t, true>(ctx, mode);
    else if (size == 2) compare<uint16_t, true>(ctx, mode);
    else compare<uint32_t, true>(ctx, mode);
}

void string_cmps(CpuContext& ctx, unsigned size, RepeatMode mode) {
    if (size == 1) compare<uint8_t, false>(ctx, mode);
    else if (size == 2) compare<uint16_t, false>(ctx, mode);
    else compare<uint32_t, false>(ctx, mode);
}

// --- Untranslated instructions -------------------------------------------------------------------------------

void untranslated_instruction(CpuContext& ctx, uint32_t address, const char* mnemonic) {
    fail(std::string(mnemonic) + " at " + hex8(address) + " isn't translated yet");
}

}  // namespace recomp
