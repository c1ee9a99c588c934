// The effect area of an action: the area marks of the previous action cleared, the cells the action reaches
// marked in one of thirteen patterns, and every entity left marked on its anchor cell only.
#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Clears the old area marks, fetches the target and source cells, and lets the action kind choose
// a pattern that marks cells around one of them. The patterns mark through one AreaMarker, which
// holds the source position and the facing. A closing pass over the map then takes the mark off
// each entity cell that is not the entity's own position. A report in any step ends the call with
// 0, and marks already set then stay on the map.
constexpr uint32_t kMapResetMarkedCells = 0x431070, kMapCellSetAreaMark = 0x42f7d0, kMapStep = 0x4308c0,
                   kEntityTypeValue80 = 0x47ad30, kLineOfFire = 0x46c460, kSuccessValue = 0x46a270;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeSize = 123;
constexpr uint32_t kDef67Index = 63, kEntityX = 66, kEntityY = 67, kSide = 69, kType = 76;
constexpr uint8_t kOuterMark = 0x51, kInnerMark = 0x50, kMarkH = 0x55, kMarkK = 0x54, kTargetMarkFirst = 30,
                  kTargetMarkLast = 34, kSkippedSide = 0xfc;
// Patterns E and F pass this where the other patterns pass a cell's height.
constexpr uint32_t kAnyHeightReference = 0xffffffff;
constexpr uint32_t kScatterDraws = 18, kScatterLine = 0;  // the scatter's report line is not known
constexpr int32_t kScatterLow = -2, kScatterSpan = 5;

// The pattern an action kind selects: a byte table by kind (48 entries) and an address table by that byte
// (game data). Each address is the first block of a pattern, or of the default block.
constexpr uint32_t kPatternIndex = 0x46b420, kPatternBlocks = 0x46b3b0, kKindCount = 48;
// The value none stands both for a block address that is not listed below and for a kind outside
// the index table.
enum class Pattern { A, B, C, D, E, F, G, H, I, J, K, L, M, none };
struct PatternBlock {
    uint32_t block;
    Pattern pattern;
};
// The addresses serve only as keys to compare with. There are more kinds than patterns, so some
// kinds share an outcome.
constexpr PatternBlock kPatterns[] = {
    {0x46aa66, Pattern::A}, {0x46abc0, Pattern::B}, {0x46abd5, Pattern::C}, {0x46accd, Pattern::D},
    {0x46ad9f, Pattern::E}, {0x46adf8, Pattern::F}, {0x46ae0b, Pattern::G}, {0x46aebd, Pattern::H},
    {0x46aed2, Pattern::I}, {0x46af38, Pattern::J}, {0x46b0c3, Pattern::K}, {0x46b0d8, Pattern::L},
    {0x46b1c7, Pattern::M}};

// Two lookups: the kind gives a byte, and the byte picks a 4-byte address, so byte 3 reads the
// word at kPatternBlocks + 12. The kind must be below kKindCount, which the caller tests first, as
// nothing here bounds the read.
Pattern pattern_of(const CpuContext& ctx, uint32_t kind) {
    uint32_t block = read32(ctx, kPatternBlocks + 4 * read8(ctx, kPatternIndex + kind));
    for (const PatternBlock& p : kPatterns)
        if (p.block == block) return p.pattern;
    return Pattern::none;
}

// The offsets are signed but are added to unsigned coordinates, so the sum wraps: 5 with -1 gives
// 4, while 0 with -1 gives 0xffffffff, which goes to the marking call as it is.
struct Offset {
    int32_t dx, dy;
};
// Both rings hold the same eight neighbours and differ only in the order in which the cells are
// marked. Neither holds the centre, so a ring never overwrites the centre's mark.
constexpr Offset kRingA[8] = {{-1, 0}, {-1, -1}, {-1, 1}, {1, 0}, {1, -1}, {1, 1}, {0, 1}, {0, -1}};
constexpr Offset kRingG[8] = {{-1, 0}, {-1, -1}, {-1, 1}, {0, -1}, {1, -1}, {1, 1}, {1, 0}, {0, 1}};

class AreaMarker {
public:
    AreaMarker(CpuContext& ctx, uint32_t here, uint32_t sx, uint32_t sy, uint32_t facing)
        : ctx_(ctx), here_(here), sx_(sx), sy_(sy), facing_(facing) {}

    void mark(uint32_t x, uint32_t y, uint32_t reference, uint8_t value) {
        call_cdecl_at(ctx_, kMapCellSetAreaMark, here_, {x, y, reference, value});
    }
    // The result is unsigned here. Callers cast it to a signed value before they compare it with a
    // radius.
    uint32_t distance(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
        return call_cdecl_at(ctx_, kIntDistanceFn, here_, {x1, y1, x2, y2});
    }
    // The cell lies in the cone from the source towards the facing.
    bool in_cone(uint32_t c) {
        // The source goes in as point 1 and the cell as point 2, so d is the direction of the
        // source seen from the cell. The order matters: swapped points would give the opposite
        // code.
        uint32_t d = call_cdecl_at(ctx_, kDirectionBetweenPoints, here_,
                                   {sx_, sy_, read8(ctx_, c + cell::kX), read8(ctx_, c + cell::kY)});
        uint32_t b = call_cdecl_at(ctx_, kLogicByteSwitchB, here_, {d});
        uint32_t a = call_cdecl_at(ctx_, kLogicByteSwitchA, here_, {d});
        // Three codes pass: d itself and its two paired codes. For the source's own cell d is 0xff
        // and both pairs are 0xff too, so that cell passes only if the facing is 0xff.
        return facing_ == d || facing_ == b || facing_ == a;
    }
    uint32_t entity(uint16_t id) { return call_cdecl_at(ctx_, kEntityById, here_, {id}); }
    // Answers false so that a caller can report and record the failure in one expression, as in ok
    // = m.fail(line).
    bool fail(uint32_t line) {
        rules_report_line(ctx_, here_, line);
        return false;
    }

private:
    CpuContext& ctx_;
    uint32_t here_, sx_, sy_, facing_;
};

uint32_t cell_x(const CpuContext& ctx, uint32_t c) { return read8(ctx, c + cell::kX); }
uint32_t cell_y(const CpuContext& ctx, uint32_t c) { return read8(ctx, c + cell::kY); }
// Asked of a candidate cell before its id goes to entity(), where an answer of 0 counts as an
// error and not as an empty cell.
bool holds_entity(const CpuContext& ctx, uint32_t c) { return read16(ctx, c + cell::kEntityId) != kNoEntityId; }

// The neighbours of S holding an entity (patterns C and D); false after a report.
bool mark_source_neighbours(CpuContext& ctx, uint32_t here, AreaMarker& m, uint32_t sx, uint32_t sy,
                            uint32_t s_height, bool by_anchor) {
    // The map step writes its results to guest memory, so they need guest addresses: x in the
    // first word, y in the second.
    GuestLocals out(ctx, 8);
    for (uint32_t d = 0; d < 8; ++d) {
        // A step that answers 0 only drops this direction. Once a step has succeeded, a missing
        // cell is an error that ends the whole action.
        if (call_cdecl_at(ctx, kMapStep, here, {d, sx, sy, out.at, out.at + 4, 1}) == 0) continue;
        uint32_t nx = read32(ctx, out.at), ny = read32(ctx, out.at + 4);
        uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {nx, ny});
        if (c == 0) return m.fail(by_anchor ? 888 : 943);
        if (!holds_entity(ctx, c)) continue;
        uint32_t e = m.entity(read16(ctx, c + cell::kEntityId));
        if (e == 0) return m.fail(by_anchor ? 898 : 953);
        if (by_anchor) {
            // For a type whose size byte is 1, the mark goes to the position in the record and not
            // to the neighbour cell found. The closing pass would wipe a mark on another of its
            // cells. An entity met in two directions is simply marked twice.
            bool wide = read8(ctx, kEntityTypes + kEntityTypeSize * read8(ctx, e + kType) + kTypeSize) == 1;
            if (wide) m.mark(read8(ctx, e + kEntityX), read8(ctx, e + kEntityY), s_height, kOuterMark);
            else m.mark(nx, ny, s_height, kOuterMark);
        } else {
            // Only pattern D leaves this side out; pattern C marks entities whatever their side.
            if (read8(ctx, e + kSide) == kSkippedSide) continue;
            m.mark(nx, ny, s_height, kOuterMark);
        }
    }
    return true;
}

}  // namespace

// int __cdecl rules_mark_effect_area(int kind, int tx, int ty, int sx, int sy, int facing)
GUEST_FUNCTION(0x46aa10, rules_mark_effect_area) {
    uint32_t kind = arg(ctx, 0), tx = arg(ctx, 1), ty = arg(ctx, 2), sx = arg(ctx, 3), sy = arg(ctx, 4);
    uint32_t facing = arg(ctx, 5);
    // The reset comes before any check, so a refused kind or position also leaves the previous
    // area cleared.
    call_cdecl_at(ctx, kMapResetMarkedCells, here, {});
    uint32_t t = call_cdecl_at(ctx, kMapCellAt, here, {tx, ty});
    uint32_t s = call_cdecl_at(ctx, kMapCellAt, here, {sx, sy});
    // The range test must come first, because it guards the table read in pattern_of.
    Pattern pattern = kind < kKindCount ? pattern_of(ctx, kind) : Pattern::none;
    if (pattern == Pattern::none) {
        rules_report_line(ctx, here, 1432);
        return return_cdecl(ctx, 0);
    }
    // The patterns read the heights of T and S: a target or source off the map is refused like an unknown kind.
    if (t == 0 || s == 0) {
        rules_report_line(ctx, here, 1432);
        return return_cdecl(ctx, 0);
    }
    // Read once, before any marking, so all marks that use T or S as reference in this call share
    // the same height.
    uint32_t t_height = read32(ctx, t + cell::kHeight), s_height = read32(ctx, s + cell::kHeight);
    AreaMarker m(ctx, here, sx, sy, facing);
    bool ok = true;

    switch (pattern) {
        case Pattern::A:
            // Nine cells with one value: the ring and then the centre.
            for (const Offset& o : kRingA) m.mark(tx + o.dx, ty + o.dy, t_height, kOuterMark);
            m.mark(tx, ty, t_height, kOuterMark);
            break;
        case Pattern::B: m.mark(tx, ty, t_height, kInnerMark); break;
        case Pattern::C:
        case Pattern::D:
            m.mark(sx, sy, s_height, kInnerMark);
            ok = mark_source_neighbours(ctx, here, m, sx, sy, s_height, pattern == Pattern::C);
            break;
        case Pattern::E:
            // Each draw takes the y offset before the x offset. The order is part of the result,
            // since swapping the two calls would hand the same random sequence to the other axis.
            // Nothing stops two draws from hitting the same cell.
            for (uint32_t i = 0; i < kScatterDraws; ++i) {
                int32_t oy = static_cast<int32_t>(call_cdecl_at(
                    ctx, kRandomIntB, here,
                    {static_cast<uint32_t>(kScatterLow), kScatterSpan, kScatterLine, kRulesSourceText}));
                int32_t ox = static_cast<int32_t>(call_cdecl_at(
                    ctx, kRandomIntB, here,
                    {static_cast<uint32_t>(kScatterLow), kScatterSpan, kScatterLine, kRulesSourceText}));
                m.mark(tx + static_cast<uint32_t>(ox), ty + static_cast<uint32_t>(oy), kAnyHeightReference, kInnerMark);
            }
            // The target comes last, so a draw with both offsets 0 is followed by the outer mark
            // on that cell.
            m.mark(tx, ty, kAnyHeightReference, kOuterMark);
            break;
        case Pattern::F: m.mark(tx, ty, kAnyHeightReference, kInnerMark); break;
        case Pattern::G:
            // The reverse of E's values: here the centre gets the inner mark and the cells around
            // it the outer one.
            m.mark(tx, ty, t_height, kInnerMark);
            for (const Offset& o : kRingG) m.mark(tx + o.dx, ty + o.dy, t_height, kOuterMark);
            break;
        case Pattern::H: m.mark(tx, ty, t_height, kMarkH); break;
        case Pattern::K: m.mark(tx, ty, t_height, kMarkK); break;
        case Pattern::I:
            for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
                uint32_t c = map_cell(ctx, i);
                if (!holds_entity(ctx, c)) continue;
                // Distance 3 is still inside, 4 is not. Each cell is marked against its own
                // height, whereas J, L and M use the target's height for every cell.
                if (static_cast<int32_t>(m.distance(tx, ty, cell_x(ctx, c), cell_y(ctx, c))) <= 3)
                    m.mark(cell_x(ctx, c), cell_y(ctx, c), read32(ctx, c + cell::kHeight), kInnerMark);
            }
            break;
        case Pattern::J: {
            GuestLocals code(ctx, 4);
            for (uint32_t i = 0; i < map_cell_total(ctx) && ok; ++i) {
                uint32_t c = map_cell(ctx, i);
                if (!holds_entity(ctx, c)) continue;
                uint32_t e = m.entity(read16(ctx, c + cell::kEntityId));
                if (e == 0) {
                    ok = m.fail(1109);
                    break;
                }
                // The same value is added to the candidate's height and to the source's, so both
                // ends of the line are raised equally.
                int32_t aim = static_cast<int32_t>(call_cdecl_at(ctx, kEntityTypeValue80, here, {e}));
                // A line that could not be traced (the call answers 0 and leaves the code word as it was) counts
                // as blocked, so that such a candidate is never marked. This departs from the game's code, which
                // never sets the word itself: it tested the code that the previous candidate's line left there,
                // and for the first candidate a word never set.
                write32(ctx, code.at, 0xff);
                call_cdecl_at(ctx, kLineOfFire, here,
                              {cell_x(ctx, c), cell_y(ctx, c), read32(ctx, c + cell::kHeight) + aim, sx, sy,
                               s_height + static_cast<uint32_t>(aim), 1, code.at});
                // Any code of 0xff or more is blocked. The call's own answer is not looked at, as
                // the preset word already covers a line that was not traced.
                if (read_i32(ctx, code.at) >= 0xff) continue;
                if (!m.in_cone(c)) continue;
                if (static_cast<int32_t>(m.distance(cell_x(ctx, c), cell_y(ctx, c), tx, ty)) <= 4)
                    m.mark(cell_x(ctx, c), cell_y(ctx, c), t_height, kInnerMark);
            }
            break;
        }
        case Pattern::L:
            for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
                uint32_t c = map_cell(ctx, i);
                uint8_t mark = read8(ctx, c + cell::kMark);
                // Chooses cells by the mark they still carry after the reset, with or without an
                // entity. The inner mark written below is 0x50, outside 30 to 34, so marking
                // during the loop cannot make a cell qualify.
                if (mark < kTargetMarkFirst || mark > kTargetMarkLast) continue;
                if (!m.in_cone(c)) continue;
                if (static_cast<int32_t>(m.distance(cell_x(ctx, c), cell_y(ctx, c), tx, ty)) <= 4)
                    m.mark(cell_x(ctx, c), cell_y(ctx, c), t_height, kInnerMark);
            }
            break;
        case Pattern::M: {
            int32_t r = static_cast<int32_t>(m.distance(sx, sy, tx, ty));
            // The radius grows with the distance from source to target: 2 gives radius 1, 3 and 25
            // give 2, and 26 gives 3.
            int32_t radius = r <= 2 ? 1 : r <= 25 ? 2 : 3;
            GuestLocals out(ctx, 8);
            for (uint32_t i = 0; i < map_cell_total(ctx) && ok; ++i) {
                uint32_t c = map_cell(ctx, i);
                if (static_cast<int32_t>(m.distance(cell_x(ctx, c), cell_y(ctx, c), tx, ty)) > radius) continue;
                if (!holds_entity(ctx, c) || !m.in_cone(c)) continue;
                uint32_t e = m.entity(read16(ctx, c + cell::kEntityId));
                if (e == 0) {
                    ok = m.fail(1378);
                    break;
                }
                // Looked up for each candidate, so an area without candidates succeeds even if the
                // source lookup would fail.
                uint32_t source = m.entity(read16(ctx, s + cell::kEntityId));
                if (source == 0) {
                    ok = m.fail(1386);
                    break;
                }
                // An answer of 0 is a failure that ends the action. A successful call with a value
                // of 0 or less merely leaves the candidate unmarked.
                if (call_cdecl_at(ctx, kSuccessValue, here,
                                  {source, e, read8(ctx, source + kDef67Index), 1, 1, out.at, out.at + 4}) == 0) {
                    ok = m.fail(1399);
                    break;
                }
                if (read_i32(ctx, out.at) > 0) m.mark(cell_x(ctx, c), cell_y(ctx, c), t_height, kInnerMark);
            }
            break;
        }
        case Pattern::none: break;
    }
    // Leaves before the closing pass, so after a failure marks can remain on cells away from an
    // entity's position.
    if (!ok) return return_cdecl(ctx, 0);

    // Covers the whole map and must run after the pattern. An entity recorded at (4, 7) that also
    // fills (5, 7) keeps the mark on (4, 7), while (5, 7) gets the plain mark, written straight
    // into the cell.
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        if (!holds_entity(ctx, c)) continue;
        uint32_t e = m.entity(read16(ctx, c + cell::kEntityId));
        if (e == 0) {
            rules_report_line(ctx, here, 1463);
            return return_cdecl(ctx, 0);
        }
        if (read8(ctx, e + kEntityX) != cell_x(ctx, c) || read8(ctx, e + kEntityY) != cell_y(ctx, c))
            write8(ctx, c + cell::kMark, kPlainMark);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
