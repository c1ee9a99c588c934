// The VISN Huffman codes: reading a code's lengths from the bitstream, building its decoding tables (an 8-bit
// lookup and, for longer codes, node tables walked one bit at a time) and the fixed length code that the code
// tables of every frame are written in. The routines take their arguments in registers and return with a
// plain ret.
#include <algorithm>
#include <array>

#include "cpu/processor.h"
#include "engine/video/visn_bits.h"

namespace engine {

using namespace recomp;
using visn::BitReader;

namespace {

constexpr uint32_t kRunSymbol = 16;

// What read_huffman_table answers for a code table it abandons: no frame has a symbol count of 0, so the frame
// driver, which expects 129, drops the frame.
constexpr uint32_t kAbandonedCount = 0;

}  // namespace

// The bit reader in ebp, ch and esi; edi = the lengths table to fill -> eax = the symbol count, edi past the last
// length written, the reader advanced; ebx and edx changed.
//
// A run of 0 (which would write 256 lengths without counting them) and lengths past the room of a frame code's
// table end the table early with a count of 0.
ENGINE_FUNCTION(read_huffman_table) {
    const visn::CodeTables length_code = visn::code_tables(at::visn_length_code[build], visn::kLengthSymbols);
    BitReader bits = BitReader::load(ctx);
    uint32_t out = ctx.edi;
    const uint32_t end = ctx.edi + visn::kFrameLengthsRoom;

    uint32_t count = bits.read(ctx, 12);
    uint8_t remaining = static_cast<uint8_t>(count);
    uint32_t previous = 0;
    uint32_t symbol = 0;
    for (;;) {
        symbol = visn::decode_symbol(ctx, bits, length_code, visn::kLengthSymbols);
        if (symbol < kRunSymbol) {
            if (out >= end) {
                count = kAbandonedCount;
                break;
            }
            previous = (previous + symbol) & 15;
            write8(ctx, out++, static_cast<uint8_t>(previous));
            remaining = static_cast<uint8_t>(remaining - 1);
        } else {
            uint32_t run = bits.read(ctx, 5);
            if (run == 0 || run > end - out) {
                count = kAbandonedCount;
                break;
            }
            remaining = static_cast<uint8_t>(remaining - run);
            for (uint32_t i = 0; i < run; ++i) write8(ctx, out++, 0);
        }
        if (remaining == 0) break;
    }
    bits.store(ctx);
    ctx.edi = out;
    ctx.ebx = symbol;
    ctx.edx = previous;
    ctx.eax = count;
    return_cdecl_void(ctx);
}

// eax = symbol count n, ebx = lookup bits k, ecx = lookup, edx = zero-branch, ebp = one-branch, esi = lengths ->
// eax = 0xFFFFFFFF with the zero flag clear, or eax = 0 with the zero flag set for a code it cannot build. Uses
// 192 bytes of stack below esp for the length counts and next codes.
//
// Besides a length above 15, a code whose lengths promise more codes than fit in their bits, a symbol count past
// what a byte-sized node number leaves room for, or more nodes than the byte numbers and the node tables hold are
// refused before they would write outside the code's tables. A long code's first node is always made anew, never
// taken over from what an earlier code left in the lookup.
ENGINE_FUNCTION(build_huffman_lookup) {
    const uint32_t n = ctx.eax;
    const uint32_t k = ctx.ebx;
    const uint32_t lookup = ctx.ecx;
    const uint32_t zero_base = ctx.edx - n;
    const uint32_t one_base = ctx.ebp - n;
    const uint32_t lengths = ctx.esi;
    write32(ctx, at::huffman_symbol_count[build], n);
    write32(ctx, at::huffman_lookup_table[build], lookup);
    write32(ctx, at::huffman_zero_branch_base[build], zero_base);
    write32(ctx, at::huffman_one_branch_base[build], one_base);
    write32(ctx, at::huffman_lookup_bits[build], k);

    // The two arrays the routine keeps on the stack below esp: the counts, then the next codes.
    const uint32_t counts_at = ctx.esp - 192;
    const uint32_t next_at = counts_at + 64;
    auto fail = [&] {
        ctx.eax = 0;
        ctx.zf = 1;
        return_cdecl_void(ctx);
    };

    if (n > 255 || k > 8) return fail();
    std::array<uint32_t, 16> count{};
    for (uint32_t s = 0; s < n; ++s) {
        uint8_t length = read8(ctx, lengths + s);
        if (length > 15) return fail();
        if (length != 0) ++count[length];
    }
    std::array<uint32_t, 16> next{};
    uint32_t code = 0;
    for (uint32_t length = 1; length <= 15; ++length) {
        code = (code + count[length - 1]) * 2;
        next[length] = code;
        // The canonical codes of this length run from next[length] up; past 2^length the code is over-full.
        if (count[length] != 0 && next[length] + count[length] > (1u << length)) {
            for (uint32_t i = 0; i < 16; ++i) write32(ctx, counts_at + 4 * i, count[i]);
            return fail();
        }
    }
    for (uint32_t i = 0; i < 16; ++i) {
        write32(ctx, counts_at + 4 * i, count[i]);
        write32(ctx, next_at + 4 * i, next[i]);
    }

    for (uint32_t i = 0; i <= 2 * n; ++i) {
        write8(ctx, zero_base + i, 0);
        write8(ctx, one_base + i, 0);
    }

    // Node numbers are bytes, and a node's entries must lie in the 2 x (n + 1) bytes of each branch table.
    const uint32_t node_limit = std::min<uint32_t>(256, 3 * n + 2);
    uint32_t next_node = n;
    std::array<bool, 256> fresh_prefix{};
    for (uint32_t s = 0; s < n; ++s) {
        uint32_t length = read8(ctx, lengths + s);
        if (length == 0) continue;
        uint32_t c = next[length]++;
        write32(ctx, next_at + 4 * length, next[length]);
        if (length <= k) {
            uint32_t first = c << (k - length);
            for (uint32_t i = 0; i < (1u << (k - length)); ++i) write8(ctx, lookup + first + i, static_cast<uint8_t>(s));
            continue;
        }
        const uint32_t prefix = c >> (length - k);
        uint32_t slot = lookup + prefix;
        bool at_lookup = true;
        for (uint32_t bit_index = length - k; bit_index-- > 0;) {
            // A lookup entry counts as a node of this code only once this build has put one there: the clearing
            // above reaches just the lookup's last n entries, and a node number left in the others by an earlier
            // code would join unrelated codes under one node.
            const bool stale = at_lookup && !fresh_prefix[prefix];
            if (read8(ctx, slot) == 0 || stale) {
                if (next_node >= node_limit) {
                    write32(ctx, at::huffman_next_node[build], next_node);
                    return fail();
                }
                write8(ctx, slot, static_cast<uint8_t>(next_node));
                write8(ctx, zero_base + next_node, 0);
                write8(ctx, one_base + next_node, 0);
                ++next_node;
            }
            if (at_lookup) fresh_prefix[prefix] = true;
            at_lookup = false;
            uint32_t node = read8(ctx, slot);
            slot = (((c >> bit_index) & 1) ? one_base : zero_base) + node;
        }
        write8(ctx, slot, static_cast<uint8_t>(s));
        write32(ctx, at::huffman_next_node[build], next_node);
    }
    ctx.eax = 0xFFFFFFFFu;
    ctx.zf = 0;
    return_cdecl_void(ctx);
}

// No arguments; keeps every register. Builds the length code's tables from its 17 fixed lengths.
ENGINE_FUNCTION(init_default_huffman) {
    pushad(ctx);
    const visn::CodeTables code = visn::code_tables(at::visn_length_code[build], visn::kLengthSymbols);
    for (uint32_t s = 0; s < visn::kLengthSymbols; ++s) {
        write8(ctx, code.lengths + s, read8(ctx, at::visn_length_code_default[build] + s));
    }
    ctx.eax = visn::kLengthSymbols;
    ctx.ebx = visn::kLookupBits;
    ctx.ecx = code.lookup;
    ctx.edx = code.zero_branch;
    ctx.ebp = code.one_branch;
    ctx.esi = code.lengths;
    call(ctx, at::build_huffman_lookup[build], here);
    popad(ctx);
    return_cdecl_void(ctx);
}

}  // namespace engine
