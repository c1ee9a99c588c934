// The VISN block decoders: one 8 x 8 block's coefficients from the bitstream into its coefficient buffer, in coded
// order, dequantised. Only the coded coefficients and those up to the end of the block decoded last in the same
// buffer are written; the rest of the buffer is already zero.
#include "engine/video/visn_bits.h"

namespace engine {

using namespace recomp;
using visn::BitReader;

namespace {

constexpr uint32_t kEntrySize = 8;        // multiplier, step
constexpr uint32_t kZeroLevelSymbol = 58;  // symbols 0..116 are the levels -58..58
constexpr uint32_t kLastLevelSymbol = 116;

// The bit reader in ebp, ch and esi; edi = the coefficient buffer; eax = the end the buffer's previous block left
// -> eax = this block's end; ebx, ecx (but ch), edx and edi changed.
void decode_block(CpuContext& ctx, uint32_t code_lookup, uint32_t dequant, uint32_t end_global) {
    const visn::CodeTables code = visn::code_tables(code_lookup, visn::kFrameSymbols);
    push32(ctx, ctx.eax);
    BitReader bits = BitReader::load(ctx);
    uint32_t out = ctx.edi;
    uint32_t p = dequant;

    uint32_t coded = bits.read(ctx, 6);
    const uint32_t end = p + kEntrySize * (coded + 1);
    write32(ctx, end_global, end);
    int32_t dc = static_cast<int32_t>(bits.read(ctx, 12)) - 2048;
    write32(ctx, out, static_cast<uint32_t>(dc));
    p += kEntrySize;

    uint32_t symbol = 0;
    while (p != end) {
        symbol = visn::decode_symbol(ctx, bits, code, visn::kFrameSymbols);
        int32_t multiplier = read_i32(ctx, p);
        int32_t level;
        if (symbol <= kLastLevelSymbol) {
            level = static_cast<int32_t>(symbol) - static_cast<int32_t>(kZeroLevelSymbol);
            if (level != 0) level = static_cast<int32_t>(static_cast<uint32_t>(level) * static_cast<uint32_t>(multiplier)) >> 14;
        } else {
            int width = static_cast<int>(symbol - kLastLevelSymbol);
            bits.ensure(ctx, width);
            level = static_cast<int32_t>(bits.buffer) >> (32 - width);
            bits.consume(width);
            level = static_cast<int32_t>(static_cast<uint32_t>(level) * static_cast<uint32_t>(multiplier)) >> 14;
        }
        out += read32(ctx, p + 4);
        write32(ctx, out, static_cast<uint32_t>(level));
        p += kEntrySize;
    }

    // Clear what the previous block coded past this one's end. The end is always inside the table; a previous end
    // past the table's last entry is not followed further.
    const uint32_t previous_end = pop32(ctx);
    const uint32_t table_end = dequant + 64 * kEntrySize;
    while (static_cast<int32_t>(p) < static_cast<int32_t>(previous_end) && p < table_end) {
        out += read32(ctx, p + 4);
        write32(ctx, out, 0);
        p += kEntrySize;
    }

    bits.store(ctx);
    ctx.edi = out;
    ctx.ebx = symbol;
    ctx.edx = p;
    ctx.eax = read32(ctx, end_global);
}

}  // namespace

// Luma blocks: the luma code and dequantisation table.
ENGINE_FUNCTION(huffman_decode_block_a) {
    decode_block(ctx, at::visn_luma_code[build], at::visn_luma_dequant[build], at::visn_luma_end[build]);
    return_cdecl_void(ctx);
}

// Chroma blocks: the chroma code and dequantisation table.
ENGINE_FUNCTION(huffman_decode_block_b) {
    decode_block(ctx, at::visn_chroma_code[build], at::visn_chroma_dequant[build], at::visn_chroma_end[build]);
    return_cdecl_void(ctx);
}

}  // namespace engine
