// Where the VISN decoder's routines and globals sit in each engine build. The decoder is one block of code and
// data in both builds, so each 3dfx-build address is the software-build address less a fixed offset: one for
// code, one for the initialised data and one for the zero-initialised data. The entries are written as
// software-build addresses only; the helpers below give the pair.
#pragma once

#include "cpu/engine_builds.h"

namespace engine::at {

using recomp::BuildAddress;

namespace visn_layout {
inline constexpr uint32_t kCodeOffset = 0x10041a5;
inline constexpr uint32_t kDataOffset = 0x10041c4;
inline constexpr uint32_t kZeroDataOffset = 0x10028a0;
constexpr BuildAddress code(uint32_t software) { return {software, software - kCodeOffset}; }
constexpr BuildAddress data(uint32_t software) { return {software, software - kDataOffset}; }
constexpr BuildAddress zero_data(uint32_t software) { return {software, software - kZeroDataOffset}; }
}  // namespace visn_layout

// --- Routines --------------------------------------------------------------------------------------------------
inline constexpr BuildAddress read_huffman_table = visn_layout::code(0x16012d16);
inline constexpr BuildAddress build_huffman_lookup = visn_layout::code(0x16012df7);
inline constexpr BuildAddress init_default_huffman = visn_layout::code(0x16012f80);
inline constexpr BuildAddress idct_8x8_aan = visn_layout::code(0x1601301f);
inline constexpr BuildAddress huffman_decode_block_a = visn_layout::code(0x16012a22);  // luma
inline constexpr BuildAddress huffman_decode_block_b = visn_layout::code(0x16012b9c);  // chroma
inline constexpr BuildAddress scale_quant_table = visn_layout::code(0x16012fb7);
inline constexpr BuildAddress video_init_table_a = visn_layout::code(0x16013a07);
inline constexpr BuildAddress video_init_table_b = visn_layout::code(0x16013a2d);
inline constexpr BuildAddress video_init_table_b_fill = visn_layout::code(0x16013a74);
inline constexpr BuildAddress video_init_colour_tables = visn_layout::code(0x16013ab6);
inline constexpr BuildAddress video_init_colour_tables_fill = visn_layout::code(0x16013b5a);
inline constexpr BuildAddress output_macroblock_b = visn_layout::code(0x16013595);
inline constexpr BuildAddress output_macroblock_c = visn_layout::code(0x16013814);
inline constexpr BuildAddress output_block = visn_layout::code(0x160132d3);
inline constexpr BuildAddress output_converter_0 = visn_layout::code(0x16013333);
inline constexpr BuildAddress decode_macroblocks_a = visn_layout::code(0x16012749);  // 16 x 16 units
inline constexpr BuildAddress decode_macroblocks_b = visn_layout::code(0x16012868);  // 8 x 8 units, full size
inline constexpr BuildAddress decode_macroblocks_c = visn_layout::code(0x16012945);  // 8 x 8 units, half size
// The frame body both decode entries run after choosing their decoder; it lies at the entries' own offset.
inline constexpr BuildAddress visn_frame_body{0x16012648, 0x1500e4a8};
// The software build rewrites the row offsets of output_converter_0 for the pitch; the 3dfx build has no such
// routine.
inline constexpr uint32_t set_row_offsets = 0x16013570;
// The four row offsets of output_converter_0: 32-bit fields inside its code, 0x200, 0x204, 0x208 and 0x20c as the
// DLLs hold them.
inline constexpr BuildAddress converter_row_offsets[4] = {
    visn_layout::code(0x160133bd), visn_layout::code(0x16013443), visn_layout::code(0x160134c9),
    visn_layout::code(0x1601354f)};

// --- Initialised data ------------------------------------------------------------------------------------------
// The macroblock decoders of frame types 0, 1 and 2: entries 0 and 1 are the DLL's, entry 2 is written by the
// decode entry points.
inline constexpr BuildAddress visn_decoder_table = visn_layout::data(0x1601a97c);
inline constexpr BuildAddress visn_pitch = visn_layout::data(0x1601a988);           // pixels, of the last frame
inline constexpr BuildAddress visn_row_pair_bytes = visn_layout::data(0x1601a990);  // 4 x pitch
inline constexpr BuildAddress visn_decoder = visn_layout::data(0x1601a994);         // of the current frame
inline constexpr BuildAddress visn_quality = visn_layout::data(0x1601aa2c);         // of the dequantisation tables
inline constexpr BuildAddress visn_length_code_default = visn_layout::data(0x1601a998);  // 17 code lengths
inline constexpr BuildAddress visn_coefficient_index = visn_layout::data(0x1601a9ac);    // 64 bytes
inline constexpr BuildAddress visn_zigzag = visn_layout::data(0x1601a9ec);               // 64 bytes
inline constexpr BuildAddress visn_base_luma = visn_layout::data(0x1601aa30);            // 64 bytes
inline constexpr BuildAddress visn_base_chroma = visn_layout::data(0x1601aa70);          // 64 bytes
inline constexpr BuildAddress visn_prescale = visn_layout::data(0x1601aab0);             // 64 signed words
inline constexpr BuildAddress visn_row_bytes = visn_layout::data(0x1601a98c);            // 2 x pitch
inline constexpr BuildAddress visn_level_curve = visn_layout::data(0x1601abb0);          // 256 bytes
inline constexpr BuildAddress visn_colour_coefficients = visn_layout::data(0x1601acb0);  // 4 doubles

// --- Zero-initialised data -------------------------------------------------------------------------------------
// The unit walk: the next unit's destination, the counters, the frame's units across and down (doubled by the
// 8 x 8 decoders) and the bytes from the end of one unit row to the start of the next.
inline constexpr BuildAddress visn_dest = visn_layout::zero_data(0x160916c4);
inline constexpr BuildAddress visn_column_counter = visn_layout::zero_data(0x160916c8);
inline constexpr BuildAddress visn_row_counter = visn_layout::zero_data(0x160916cc);
inline constexpr BuildAddress visn_columns = visn_layout::zero_data(0x160916d0);
inline constexpr BuildAddress visn_rows = visn_layout::zero_data(0x160916d4);
inline constexpr BuildAddress visn_row_skip = visn_layout::zero_data(0x160916d8);
// For each block slot, the end its last block left: every coefficient at or past it is zero.
inline constexpr BuildAddress visn_previous_end = visn_layout::zero_data(0x160916e4);
// The end pointers of the luma and chroma block decoded last.
inline constexpr BuildAddress visn_luma_end = visn_layout::zero_data(0x160916dc);
inline constexpr BuildAddress visn_chroma_end = visn_layout::zero_data(0x160916e0);
inline constexpr BuildAddress visn_coefficients = visn_layout::zero_data(0x160916fc);  // 6 blocks, 0x100 apart
inline constexpr BuildAddress visn_samples = visn_layout::zero_data(0x16091cfc);       // 6 blocks, 0x100 apart

// A code's tables: lookup (256 bytes), zero-branch, one-branch and lengths, back to back.
inline constexpr BuildAddress visn_luma_code = visn_layout::zero_data(0x160922fc);
inline constexpr BuildAddress visn_chroma_code = visn_layout::zero_data(0x16092688);
inline constexpr BuildAddress visn_length_code = visn_layout::zero_data(0x16092a2c);

// Dequantisation tables: 64 entries of 8 bytes (multiplier, then the step to the coefficient's position).
inline constexpr BuildAddress visn_luma_dequant = visn_layout::zero_data(0x16092b88);
inline constexpr BuildAddress visn_chroma_dequant = visn_layout::zero_data(0x16092d88);

// Working globals of build_huffman_lookup.
inline constexpr BuildAddress huffman_symbol_count = visn_layout::zero_data(0x16092a14);
inline constexpr BuildAddress huffman_lookup_table = visn_layout::zero_data(0x16092a18);
inline constexpr BuildAddress huffman_zero_branch_base = visn_layout::zero_data(0x16092a1c);  // table - n
inline constexpr BuildAddress huffman_one_branch_base = visn_layout::zero_data(0x16092a20);   // table - n
inline constexpr BuildAddress huffman_lookup_bits = visn_layout::zero_data(0x16092a24);
inline constexpr BuildAddress huffman_next_node = visn_layout::zero_data(0x16092a28);

// Colour tables: 512 dwords each for the indices -128..383, named by the entry of index 0. The component tables
// hold pixel bits; the sample tables byte offsets into them (or their addresses plus an offset).
inline constexpr BuildAddress visn_top_table = visn_layout::zero_data(0x160931b4);
inline constexpr BuildAddress visn_middle_table = visn_layout::zero_data(0x160939b4);
inline constexpr BuildAddress visn_bottom_table = visn_layout::zero_data(0x160941b4);
inline constexpr BuildAddress visn_luma_table = visn_layout::zero_data(0x160949b4);
inline constexpr BuildAddress visn_cr_top_table = visn_layout::zero_data(0x160951b4);
inline constexpr BuildAddress visn_cb_middle_table = visn_layout::zero_data(0x160959b4);
inline constexpr BuildAddress visn_cr_middle_table = visn_layout::zero_data(0x160961b4);
inline constexpr BuildAddress visn_cb_bottom_table = visn_layout::zero_data(0x160969b4);
// Working globals of the colour tables' build (two doubles of 256.0 and the x87 code's integer scratch word) and
// of the output routines.
inline constexpr BuildAddress colour_scale_up = visn_layout::zero_data(0x16096fb4);
inline constexpr BuildAddress colour_scale_down = visn_layout::zero_data(0x16096fbc);
inline constexpr BuildAddress colour_scratch = visn_layout::zero_data(0x16096fc4);
inline constexpr BuildAddress converter_chroma = visn_layout::zero_data(0x16092f9c);   // output_converter_0
inline constexpr BuildAddress block_dest = visn_layout::zero_data(0x16092fa0);         // output_block
inline constexpr BuildAddress converter_luma_end = visn_layout::zero_data(0x16092fa4);  // output_converter_0
inline constexpr BuildAddress output_b_samples = visn_layout::zero_data(0x16092fa8);
inline constexpr BuildAddress output_b_samples_end = visn_layout::zero_data(0x16092fac);
inline constexpr BuildAddress output_c_samples_end = visn_layout::zero_data(0x16092fb0);

// Working globals of idct_8x8_aan: the end of the current pass's loop and the even part tmp0..tmp3.
inline constexpr BuildAddress idct_loop_end = visn_layout::zero_data(0x16092f88);
inline constexpr BuildAddress idct_even_part = visn_layout::zero_data(0x16092f8c);

}  // namespace engine::at

namespace engine::visn {

// The layout of a code's tables for a code of n symbols.
struct CodeTables {
    uint32_t lookup, zero_branch, one_branch, lengths;
};
constexpr CodeTables code_tables(uint32_t lookup, uint32_t n) {
    uint32_t branch = 2 * (n + 1);
    return {lookup, lookup + 256, lookup + 256 + branch, lookup + 256 + 2 * branch};
}

inline constexpr uint32_t kMagic = 0x4E534956;  // "VISN"
inline constexpr uint32_t kFrameSymbols = 129;  // the luma and chroma codes
inline constexpr uint32_t kLengthSymbols = 17;  // the length code: 0..15 deltas, 16 a run of zero lengths
inline constexpr uint32_t kLookupBits = 8;
// Room of the luma and chroma codes' lengths tables (up to the next table).
inline constexpr uint32_t kFrameLengthsRoom = 132;

}  // namespace engine::visn
