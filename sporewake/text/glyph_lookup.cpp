// The built-in 12 x 12 glyphs of the double-byte language: from a two-byte code to its glyph record in the
// executable's packed glyph tables, through the tables of runs ("pieces") of assigned codes.
#include "cpu/registration.h"
#include "sporewake/text/text_module.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kNarrowGlyphs = 0x4cd490, kNonkanjiGlyphs = 0x4ce090, kKanji1Glyphs = 0x4d11b0,
                   kKanji2Glyphs = 0x4e27a8;
constexpr uint32_t kNonkanjiPieces = 0x4f6578, kKanji1Pieces = 0x4f65c8, kKanji2Pieces = 0x4f6648;
constexpr uint32_t kNarrowSize = 12, kWideSize = 24;

// The first and last non-kanji piece of each lead byte 0x81 to 0x84, and each piece's last code.
struct LeadPieces {
    uint32_t first, last;
};
constexpr LeadPieces kNonkanjiLeads[4] = {{0, 6}, {7, 10}, {11, 14}, {15, 18}};
constexpr uint16_t kNonkanjiLastCodes[19] = {0x817e, 0x81ac, 0x81bf, 0x81ce, 0x81e8, 0x81f7, 0x81fc,
                                             0x8258, 0x8279, 0x829a, 0x82f1, 0x837e, 0x8396, 0x83b6,
                                             0x83d6, 0x8460, 0x847e, 0x8491, 0x84be};

// The index of code c in piece k of the table at pieces.
int32_t piece_index(CpuContext& ctx, uint32_t pieces, uint32_t k, uint32_t c) {
    uint32_t first_code = read16(ctx, pieces + 4 * k), first_index = read16(ctx, pieces + 4 * k + 2);
    return static_cast<int32_t>(c - first_code + first_index);
}

int32_t glyph_index(CpuContext& ctx, uint32_t c) {
    uint32_t lead = c >> 8, trail = c & 0xff;
    if (lead >= 0x81 && lead <= 0x84) {
        const LeadPieces& run = kNonkanjiLeads[lead - 0x81];
        for (uint32_t k = run.first; k <= run.last; ++k) {
            if (c >= read16(ctx, kNonkanjiPieces + 4 * k) && c <= kNonkanjiLastCodes[k])
                return piece_index(ctx, kNonkanjiPieces, k, c);
        }
        return -1;
    }
    if (lead < 0x88) return -1;
    if (!((trail >= 0x40 && trail <= 0x7e) || (trail >= 0x80 && trail <= 0xfc))) return -1;
    if (lead == 0x88 && trail < 0x9f) return -1;
    uint32_t f = trail < 0x7f ? 1 : 0;
    if (lead <= 0x97 || (lead == 0x98 && trail <= 0x72))
        return piece_index(ctx, kKanji1Pieces, 2 * (lead - 0x88) - f, c);
    if (!((c >= 0x989f && c <= 0x9ffc) || (c >= 0xe040 && c <= 0xeaa4))) return -1;
    uint32_t k = lead <= 0x9f ? 2 * (lead - 0x98) - f : 2 * (lead - 0xe0) + 16 - f;
    return piece_index(ctx, kKanji2Pieces, k, c);
}

}  // namespace

// int __cdecl dbcs_glyph_index(unsigned code): the glyph's index in the table of its range, -1 for a code that
// names no assigned character.
GUEST_FUNCTION(0x480870, dbcs_glyph_index) {
    return_cdecl(ctx, static_cast<uint32_t>(glyph_index(ctx, arg(ctx, 0) & 0xffff)));
}

// int __cdecl dbcs_glyph_lookup(unsigned code, const void** out): 1 with the glyph record's address in *out.
// A code inside a range that names no assigned character answers 0 like a code outside every range (the
// index -1 would point at the record before the table).
GUEST_FUNCTION(0x4807c0, dbcs_glyph_lookup) {
    uint32_t c = arg(ctx, 0) & 0xffff, out = arg(ctx, 1);
    if (c < 0x100) {
        write32(ctx, out, kNarrowGlyphs + kNarrowSize * c);
        return return_cdecl(ctx, 1);
    }
    uint32_t table = 0;
    if (c >= 0x8140 && c <= 0x84be) table = kNonkanjiGlyphs;
    else if (c >= 0x889f && c <= 0x9872) table = kKanji1Glyphs;
    else if ((c >= 0x989f && c <= 0x9ffc) || (c >= 0xe040 && c <= 0xeaa4)) table = kKanji2Glyphs;
    if (table == 0) return return_cdecl(ctx, 0);
    int32_t index = static_cast<int32_t>(call_cdecl_at(ctx, kDbcsGlyphIndex, here, {c}));
    if (index < 0) return return_cdecl(ctx, 0);
    write32(ctx, out, table + kWideSize * static_cast<uint32_t>(index));
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
