// The VISN frame driver: the start-up build of every decoder table, and the two decode entry points with the frame
// body they share (the header, the pitch and quality state, the frame's two codes, then the macroblock decoder of
// the frame's type). The routines take their arguments in registers, keep every register and return with a plain
// ret.
#include "cpu/dispatch.h"
#include "cpu/processor.h"
#include "engine/engine_addresses.h"
#include "engine/video/visn_bits.h"

namespace engine {

using namespace recomp;

namespace {

// VisnFrame: the magic, width and height (16 bits each), quality and type (a byte each), then the bitstream.
constexpr uint32_t kWidth = 4, kHeight = 6, kQuality = 8, kType = 9, kStream = 10;
constexpr uint32_t kFrameTypes = 3;  // the entries of visn_decoder_table
// The game keeps each stored frame in a block of this size, the decoder's slot is 256 x 256 pixels: the reader
// stays inside the block, and a frame larger than the slot (or under one 16-pixel unit, which the unit loops
// cannot count down) is not decoded.
constexpr uint32_t kFrameBlock = 0x20000;
constexpr uint32_t kMinSide = 16, kMaxSide = 256;

constexpr uint32_t kSlots = 6;
constexpr uint32_t kBlockBytes = 0x100;

bool header_is_decodable(const CpuContext& ctx, uint32_t frame) {
    if (read32(ctx, frame) != visn::kMagic) return false;
    uint32_t width = read16(ctx, frame + kWidth), height = read16(ctx, frame + kHeight);
    return read8(ctx, frame + kType) < kFrameTypes && width >= kMinSide && width <= kMaxSide &&
           height >= kMinSide && height <= kMaxSide;
}

// Reads one of the frame's code tables into `code` and builds its decoding tables; false when the frame must be
// abandoned (a table of another count than the block decoders' 129 symbols, or a code the builder refuses).
template <EngineBuild build>
bool read_code(CpuContext& ctx, const visn::CodeTables& code, uint32_t here) {
    ctx.edi = code.lengths;
    call(ctx, at::read_huffman_table[build], here);
    const uint32_t count = ctx.eax;
    if (count != visn::kFrameSymbols) return false;
    pushad(ctx);
    ctx.eax = count;
    ctx.ebx = visn::kLookupBits;
    ctx.ecx = code.lookup;
    ctx.edx = code.zero_branch;
    ctx.ebp = code.one_branch;
    ctx.esi = code.lengths;
    call(ctx, at::build_huffman_lookup[build], here);
    popad(ctx);
    return ctx.zf == 0;
}

// esi = a VisnFrame, edi = destination, eax = pitch in pixels; entry 2 of the decoder table already chosen.
template <EngineBuild build>
void frame_body(CpuContext& ctx) {
    constexpr uint32_t here = at::visn_frame_body[build];
    pushad(ctx);
    const uint32_t frame = ctx.esi;
    if (!header_is_decodable(ctx, frame)) {
        popad(ctx);
        return;
    }
    write32(ctx, at::visn_dest[build], ctx.edi);
    const uint32_t pitch = ctx.eax;
    if (pitch != read32(ctx, at::visn_pitch[build])) {
        write32(ctx, at::visn_pitch[build], pitch);
        if constexpr (build == EngineBuild::software) call(ctx, at::set_row_offsets, here);
    }
    write32(ctx, at::visn_row_bytes[build], 2 * pitch);
    write32(ctx, at::visn_row_pair_bytes[build], 4 * pitch);
    write32(ctx, at::visn_columns[build], read16(ctx, frame + kWidth) >> 4);
    write32(ctx, at::visn_rows[build], read16(ctx, frame + kHeight) >> 4);

    const uint32_t quality = read8(ctx, frame + kQuality);
    if (quality != read32(ctx, at::visn_quality[build])) {
        write32(ctx, at::visn_quality[build], quality);
        pushad(ctx);
        ctx.eax = quality;
        ctx.esi = at::visn_base_luma[build];
        ctx.edi = at::visn_luma_dequant[build];
        call(ctx, at::scale_quant_table[build], here);
        ctx.esi = at::visn_base_chroma[build];
        ctx.edi = at::visn_chroma_dequant[build];
        call(ctx, at::scale_quant_table[build], here);
        popad(ctx);
    }
    const uint32_t decoder = read32(ctx, at::visn_decoder_table[build] + 4 * read8(ctx, frame + kType));
    write32(ctx, at::visn_decoder[build], decoder);

    const uint32_t block_end = frame > 0xFFFFFFFFu - kFrameBlock ? 0xFFFFFFFFu : frame + kFrameBlock;
    visn::FrameReadLimit limit(block_end);
    const uint32_t first = read32(ctx, frame + kStream);
    ctx.ebp = (first << 16) | (first >> 16);
    ctx.ecx = (ctx.ecx & 0xffff00ffu) | (32u << 8);
    ctx.esi = frame + kStream + 4;
    if (read_code<build>(ctx, visn::code_tables(at::visn_chroma_code[build], visn::kFrameSymbols), here) &&
        read_code<build>(ctx, visn::code_tables(at::visn_luma_code[build], visn::kFrameSymbols), here)) {
        call(ctx, read32(ctx, at::visn_decoder[build]), here);
    }
    popad(ctx);
}

}  // namespace

// eax = the pixel format word -> every decoder table: the colour tables, the dequantisation steps, the previous
// ends at the tables' starts, the length code and cleared coefficient blocks. Keeps every register.
ENGINE_FUNCTION(video_init_tables) {
    pushad(ctx);
    call(ctx, at::video_init_table_b[build], here);
    call(ctx, at::video_init_colour_tables[build], here);
    ctx.edi = at::visn_luma_dequant[build];
    call(ctx, at::video_init_table_a[build], here);
    ctx.edi = at::visn_chroma_dequant[build];
    call(ctx, at::video_init_table_a[build], here);
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        write32(ctx, at::visn_previous_end[build] + 4 * slot,
                slot < 2 ? at::visn_chroma_dequant[build] : at::visn_luma_dequant[build]);
    }
    call(ctx, at::init_default_huffman[build], here);
    ctx.eax = 0;
    ctx.ecx = kSlots * kBlockBytes / 4;
    ctx.edi = at::visn_coefficients[build];
    string_stos(ctx, 4, true);
    popad(ctx);
    return_cdecl_void(ctx);
}

// esi = a VisnFrame, edi = destination, eax = pitch in pixels -> the frame at half size (decoder c).
ENGINE_FUNCTION(decode_video_frame) {
    write32(ctx, at::visn_decoder_table[build] + 8, at::decode_macroblocks_c[build]);
    enter_in_place(ctx, at::visn_frame_body[build]);
    frame_body<build>(ctx);
    return_cdecl_void(ctx);
}

// esi = a VisnFrame, edi = destination, eax = pitch in pixels -> the frame at full size (decoder b). The game's
// texture loader decodes every frame through this entry.
ENGINE_FUNCTION(decode_video_frame_b) {
    write32(ctx, at::visn_decoder_table[build] + 8, at::decode_macroblocks_b[build]);
    enter_in_place(ctx, at::visn_frame_body[build]);
    frame_body<build>(ctx);
    return_cdecl_void(ctx);
}

// The frame body itself, for code that reaches it with entry 2 already chosen.
ENGINE_FUNCTION(visn_frame_body) {
    frame_body<build>(ctx);
    return_cdecl_void(ctx);
}

}  // namespace engine
