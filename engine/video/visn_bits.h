// The VISN bit reader and symbol decoding, shared by the code-table reader and the block decoders.
//
// The reader lives in three guest registers: ebp is the buffer (the next bit of the stream is bit 31), ch the
// number of valid bits in it and esi the address of the next unread 16-bit word. The routines load it into a
// BitReader, work on it and store it back.
#pragma once

#include <cstdint>

#include "cpu/kit.h"
#include "engine/video/visn_addresses.h"

namespace engine::visn {

// Where the frame being decoded ends for the reader: words at or past it read as 0. The frame driver sets it for
// the frame's block while it decodes the frame (FrameReadLimit); outside a frame nothing bounds the reader.
inline thread_local uint32_t frame_read_end = 0xFFFFFFFFu;

class FrameReadLimit {
public:
    explicit FrameReadLimit(uint32_t end) : saved_(frame_read_end) { frame_read_end = end; }
    ~FrameReadLimit() { frame_read_end = saved_; }
    FrameReadLimit(const FrameReadLimit&) = delete;
    FrameReadLimit& operator=(const FrameReadLimit&) = delete;

private:
    uint32_t saved_;
};

struct BitReader {
    uint32_t buffer;
    int8_t valid;
    uint32_t next;
    uint32_t end;

    static BitReader load(const recomp::CpuContext& ctx) {
        return {ctx.ebp, static_cast<int8_t>((ctx.ecx >> 8) & 0xff), ctx.esi, frame_read_end};
    }
    void store(recomp::CpuContext& ctx) const {
        ctx.ebp = buffer;
        ctx.ecx = (ctx.ecx & 0xffff00ffu) | (static_cast<uint32_t>(static_cast<uint8_t>(valid)) << 8);
        ctx.esi = next;
    }

    // Makes sure at least m (at most 16) bits are valid: one more word appended below the valid bits.
    void ensure(const recomp::CpuContext& ctx, int m) {
        if (valid < m) {
            append(next <= end - 2 ? recomp::read16(ctx, next) : 0);
            next += 2;
        }
    }
    // Appends a word below the valid bits. A corrupt code can take more bits than were valid, leaving the count
    // negative; the shift then counts modulo 32, as the processor's shift does.
    constexpr void append(uint32_t word) {
        buffer |= (word << 16) >> (static_cast<uint8_t>(valid) & 31);
        valid = static_cast<int8_t>(valid + 16);
    }
    constexpr uint32_t peek(int t) const { return buffer >> (32 - t); }
    constexpr void consume(int t) {
        buffer <<= t;
        valid = static_cast<int8_t>(valid - t);
    }
    uint32_t read(const recomp::CpuContext& ctx, int t) {
        ensure(ctx, t);
        uint32_t v = peek(t);
        consume(t);
        return v;
    }
};

// Decodes one symbol of a code of n symbols: the 8-bit lookup, then for longer codes a walk through the node
// tables one bit at a time.
inline uint32_t decode_symbol(const recomp::CpuContext& ctx, BitReader& bits, const CodeTables& code, uint32_t n) {
    bits.ensure(ctx, 8);
    uint32_t v = recomp::read8(ctx, code.lookup + bits.peek(8));
    if (v < n) {
        bits.consume(recomp::read8(ctx, code.lengths + v));
        return v;
    }
    bits.consume(8);
    bits.ensure(ctx, 8);
    while (v >= n) {
        uint32_t bit = bits.peek(1);
        bits.consume(1);
        v = recomp::read8(ctx, (bit ? code.one_branch : code.zero_branch) + (v - n));
    }
    return v;
}

}  // namespace engine::visn
