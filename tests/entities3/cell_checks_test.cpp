// Map-cell checks for entities over a 10 x 10 map: the footprint of a large entity, the class-2 neighbour, the
// cell ahead, the advance check, the kind-70 cell, the strength restore and the Def67 index set.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

// The constants are the addresses of the routines under test and of the helpers they call. The
// fixture registers small host functions at the helper addresses, so the answers for steps,
// terrain and strength come from this code. Tests then change single bytes of a uniform map or of
// an entity record, call a check with call_cdecl, and compare its answer. Answers that vary within
// a test go through a script object shared by the tests and the doubles.
constexpr uint32_t kRuleJ = 0x47a410, kNeighbour2 = 0x47a4b0, kAheadKind = 0x47a530, kAdvance = 0x47b250,
                   kUsable = 0x47b410, kKind2 = 0x47b480, kRestore = 0x47b4c0, kInSet = 0x47b600;
constexpr uint32_t kMapStepAt = 0x4308c0, kTerrainAAt = 0x42f6d0, kSwitchAAt = 0x46a930, kSwitchBAt = 0x46a9a0,
                   kFlag48At = 0x4753c0, kMaxStrengthAt = 0x475240, kCheckCAt = 0x43b1f0;
constexpr uint32_t kOut = 0x20400000, kNoKind = 0xFFFFFFFFu;

// check_c and flag48 are the answers two of the doubles give back; steps grows with each call of
// map_step until a test clears it.
struct CellScript {
    uint32_t check_c = 0, flag48 = 1;
    std::vector<uint32_t> steps;  // the directions asked
};
// The doubles are plain functions that receive nothing but the context, so the script lives in its
// host state, where the fixture finds the same object.
CellScript& script(CpuContext& ctx) { return ctx.host_state().group<CellScript>(); }

// The doubles' directions: 0 west, 1 south, 2 east, 3 north, 4 south-west, 5 north-west, 6 north-east,
// 7 south-east; a neighbour off the map answers 0.
void map_step(CpuContext& ctx) {
    static constexpr int kSteps[8][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    // The direction indexes the table without a mask, so the routine under test has to pass 0 to
    // 7.
    uint32_t d = arg(ctx, 0);
    script(ctx).steps.push_back(d);
    int x = arg_i32(ctx, 1) + kSteps[d][0], y = arg_i32(ctx, 2) + kSteps[d][1];
    bool on = x >= 0 && y >= 0 && x < static_cast<int>(kMapWidth) && y < static_cast<int>(kMapWidth);
    // The clamped position is written even when the step leaves the map: north-west from (0, 0)
    // writes (0, 0) and answers 0, so a caller must look at the result and not at the coordinates.
    write32(ctx, arg(ctx, 3), static_cast<uint32_t>(std::clamp(x, 0, 9)));
    write32(ctx, arg(ctx, 4), static_cast<uint32_t>(std::clamp(y, 0, 9)));
    return_cdecl(ctx, on ? 1 : 0);
}
// Terrain 9 is the impassable kind.
void terrain_a(CpuContext& ctx) { return_cdecl(ctx, read8(ctx, arg(ctx, 0) + 13) == 9 ? 2 : 0); }
// The two cells beside a diagonal: north-west gives west and north, and so on.
void switch_a(CpuContext& ctx) {
    // Read together with kB: south-west (4) gives 0 and 1, west and south; south-east (7) gives 2
    // and 1, east and south.
    static constexpr uint32_t kA[8] = {6, 3, 4, 2, 0, 0, 2, 2};
    return_cdecl(ctx, kA[arg(ctx, 0) & 7]);
}
void switch_b(CpuContext& ctx) {
    static constexpr uint32_t kB[8] = {5, 1, 7, 2, 1, 3, 3, 1};
    return_cdecl(ctx, kB[arg(ctx, 0) & 7]);
}
void flag48(CpuContext& ctx) { return_cdecl(ctx, script(ctx).flag48); }
void max_strength(CpuContext& ctx) { return_cdecl(ctx, 10); }
void check_c(CpuContext& ctx) { return_cdecl(ctx, script(ctx).check_c); }

class CellChecks : public EntityTest {
protected:
    CellChecks() {
        register_function(kMapStepAt, map_step);
        register_function(kTerrainAAt, terrain_a);
        register_function(kSwitchAAt, switch_a);
        register_function(kSwitchBAt, switch_b);
        register_function(kFlag48At, flag48);
        register_function(kMaxStrengthAt, max_strength);
        register_function(kCheckCAt, check_c);
        // A map with the same height, 50 at offset 1, and the same terrain, 1 at offset 13, passes
        // the checks by default, so a refusal can be traced to the one thing a test changes.
        for (uint32_t y = 0; y < kMapWidth; ++y)
            for (uint32_t x = 0; x < kMapWidth; ++x) {
                write32(ctx, map_cell(x, y) + 1, 50);
                write8(ctx, map_cell(x, y) + 13, 1);
            }
        open_table();
    }
    CellScript& cs() { return script(ctx); }
    uint32_t cell(uint32_t x, uint32_t y) const { return map_cell(x, y); }
};

TEST_F(CellChecks, FootprintOfALargeEntity) {
    EXPECT_EQ(call_cdecl(kRuleJ, {5, 5, 0xffff}), 1u);
    // The entity stands on (4, 4), a corner of the footprint around (5, 5), so a check of the
    // centre cell alone would miss it.
    put_entity(7, 1, 0, 4, 4);
    EXPECT_EQ(call_cdecl(kRuleJ, {5, 5, 7}), 1u) << "held by the id passed";
    EXPECT_EQ(call_cdecl(kRuleJ, {5, 5, 0x10007}), 1u) << "the id's low 16 bits";
    EXPECT_EQ(call_cdecl(kRuleJ, {5, 5, 0xffff}), 0u);
    // The 16-bit word at offset 7 holds the id of the entity on the cell, and 0xffff marks it
    // empty.
    write16(ctx, cell(4, 4) + 7, 0xffff);
    // One change at a time on the opposite corner: a height of 49 instead of 50, terrain 2, and
    // class 1. Even a lower height is refused here, unlike in the advance check. The old value is
    // put back after each case so the next starts from a fitting map.
    struct Case {
        uint32_t offset, width, value;
    } cases[] = {{1, 4, 49}, {13, 1, 2}, {16, 1, 1}};
    for (const Case& c : cases) {
        uint32_t at = cell(6, 4) + c.offset;
        uint32_t old = c.width == 4 ? read32(ctx, at) : read8(ctx, at);
        c.width == 4 ? write32(ctx, at, c.value) : write8(ctx, at, static_cast<uint8_t>(c.value));
        EXPECT_EQ(call_cdecl(kRuleJ, {5, 5, 0xffff}), 0u) << "offset " << c.offset;
        c.width == 4 ? write32(ctx, at, old) : write8(ctx, at, static_cast<uint8_t>(old));
    }
    write8(ctx, cell(6, 4) + 16, 2);
    write8(ctx, cell(6, 4) + 13, 0);
    EXPECT_EQ(call_cdecl(kRuleJ, {5, 5, 0xffff}), 1u) << "class 2 and terrain 0 fit";
    EXPECT_EQ(call_cdecl(kRuleJ, {0, 5, 0xffff}), 0u) << "a border cell never fits";
    EXPECT_EQ(call_cdecl(kRuleJ, {20, 5, 0xffff}), 0u) << "a centre off the map";
}

TEST_F(CellChecks, NeighbourOfClassTwoTakesTheLowerDirection) {
    write8(ctx, cell(6, 5) + 16, 2);  // direction 2
    write8(ctx, cell(5, 6) + 16, 2);  // direction 1
    write32(ctx, kOut, 0xAAAAAAAA);
    // Two neighbours qualify, and direction 1, the cell (5, 6), wins over direction 2. The outputs
    // are single bytes at adjacent addresses, so 5 and 6 read back as one 16-bit value.
    EXPECT_EQ(call_cdecl(kNeighbour2, {5, 5, kOut, kOut + 1}), 1u);
    EXPECT_EQ(read16(ctx, kOut), 5 | (6 << 8));
    EXPECT_EQ(read16(ctx, kOut + 2), 0xAAAA) << "one byte each";
    write32(ctx, kOut, 0xAAAAAAAA);
    // With no match, the outputs keep their old bytes.
    EXPECT_EQ(call_cdecl(kNeighbour2, {1, 1, kOut, kOut + 1}), 0u);
    EXPECT_EQ(read32(ctx, kOut), 0xAAAAAAAAu);
}

TEST_F(CellChecks, KindOfTheCellAhead) {
    uint32_t e = put_entity(3, 1, 0, 5, 5);
    set(e, 70, 2);  // east: cell (6, 5)
    // The kinds sit at the edges of what is accepted: 9 and 50 fall outside, 10 and 49 inside. 32
    // is refused even with the item byte set, and 33 counts only when that byte is non-zero.
    struct Case {
        uint8_t kind, item17;
        uint32_t expected;
    } cases[] = {{10, 0, 10}, {31, 0, 31}, {32, 1, kNoKind}, {33, 0, kNoKind}, {33, 1, 33},
                 {34, 0, 34}, {49, 0, 49}, {50, 0, kNoKind}, {9, 0, kNoKind}};
    for (const Case& c : cases) {
        write8(ctx, cell(6, 5) + 11, c.kind);
        set(e, 50, c.item17);
        write32(ctx, kOut, 0x55);
        write32(ctx, kOut + 4, 0x66);
        EXPECT_EQ(call_cdecl(kAheadKind, {3, kOut, kOut + 4}), c.expected) << int(c.kind);
        bool taken = c.expected != kNoKind;
        // On refusal the first output becomes 0xFFFFFFFF and the second keeps its 0x66, so only
        // the first tells whether a cell was found.
        EXPECT_EQ(read32(ctx, kOut), taken ? 6u : kNoKind) << int(c.kind);
        EXPECT_EQ(read32(ctx, kOut + 4), taken ? 5u : 0x66u) << int(c.kind);
    }
    write8(ctx, cell(6, 5) + 11, 20);
    put_entity(4, 1, 1, 6, 5);
    EXPECT_EQ(call_cdecl(kAheadKind, {3, kOut, kOut + 4}), kNoKind) << "a held cell";
    write32(ctx, kOut, 0x55);
    // Without a valid entity id the routine returns before touching the outputs, unlike the
    // refusals above.
    EXPECT_EQ(call_cdecl(kAheadKind, {0xffff, kOut, kOut + 4}), kNoKind);
    EXPECT_EQ(read32(ctx, kOut), 0x55u);
    EXPECT_EQ(call_cdecl(kAheadKind, {9, kOut, kOut + 4}), kNoKind) << "a free record";
    set(e, 70, 0);
    set(e, 66, 0);
    EXPECT_EQ(call_cdecl(kAheadKind, {3, kOut, kOut + 4}), kNoKind) << "off the map";
}

TEST_F(CellChecks, AdvanceLooksAtOneCellStraightAndThreeDiagonally) {
    uint32_t e = put_entity(2, 30, 0, 5, 5);
    cs().steps.clear();
    EXPECT_EQ(call_cdecl(kAdvance, {5, 5, 2}), 1u);
    // North passes because it looks at (5, 4) alone; north-west also looks at the west and north
    // cells beside the diagonal and is stopped.
    write8(ctx, cell(4, 5) + 13, 9);  // west impassable: only a diagonal north-west looks there
    EXPECT_EQ(call_cdecl(kAdvance, {5, 5, 3}), 1u);
    // 0x105 reduces to 5, north-west; map_step would index past its table if the high bits reached
    // it.
    EXPECT_EQ(call_cdecl(kAdvance, {5, 5, 0x105}), 0u) << "the direction's low byte";
    write8(ctx, cell(4, 5) + 13, 1);
    // Climbing by a single unit, 50 to 51, is enough to refuse, while going down 10 is allowed.
    write32(ctx, cell(5, 4) + 1, 51);  // north higher
    EXPECT_EQ(call_cdecl(kAdvance, {5, 5, 5}), 0u);
    write32(ctx, cell(5, 4) + 1, 40);  // lower is fine
    EXPECT_EQ(call_cdecl(kAdvance, {5, 5, 5}), 1u);
    put_entity(8, 1, 0, 4, 4);
    EXPECT_EQ(call_cdecl(kAdvance, {5, 5, 5}), 0u) << "the cell ahead held";
    EXPECT_EQ(call_cdecl(kAdvance, {0, 0, 5}), 0u) << "an entity of type 1";
    put_entity(9, 30, 0, 0, 0);
    // From the corner, the west, north and north-west steps all leave the map, and with nothing
    // left to object the answer is 1.
    EXPECT_EQ(call_cdecl(kAdvance, {0, 0, 5}), 1u) << "steps off the map are skipped";
    // The entity's type must suit as well: 31 and 36 are refused, 32 and 35 accepted in the next
    // loop, like the 30 used so far.
    for (uint8_t type : {31, 36}) {
        set(e, 76, type);
        EXPECT_EQ(call_cdecl(kAdvance, {5, 5, 2}), 0u) << int(type);
    }
    for (uint8_t type : {32, 35}) {
        set(e, 76, type);
        EXPECT_EQ(call_cdecl(kAdvance, {5, 5, 2}), 1u) << int(type);
    }
    EXPECT_EQ(call_cdecl(kAdvance, {7, 7, 2}), 0u) << "an empty cell";
    EXPECT_EQ(call_cdecl(kAdvance, {20, 7, 2}), 0u);
    // The list is compared whole, so the many ordinary refusals before it must not add reports of
    // their own.
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{6018}));
}

TEST_F(CellChecks, KindSeventyAndClassTwoCells) {
    uint32_t e = put_entity(1, 1, 0, 0, 0);
    set(e, 25, 1);
    set(e, 42, 1);
    write8(ctx, cell(3, 3) + 11, 70);
    // This check takes the entity's address and not its id. It needs both entity bytes non-zero, a
    // free cell and kind 70 at offset 11; the calls below take these away one at a time.
    EXPECT_EQ(call_cdecl(kUsable, {e, 3, 3}), 1u);
    EXPECT_EQ(call_cdecl(kUsable, {e, 3, 4}), 0u);
    set(e, 25, 0);
    EXPECT_EQ(call_cdecl(kUsable, {e, 3, 3}), 0u);
    set(e, 25, 1);
    set(e, 42, 0);
    EXPECT_EQ(call_cdecl(kUsable, {e, 3, 3}), 0u);
    set(e, 42, 2);
    EXPECT_EQ(call_cdecl(kUsable, {e, 3, 3}), 1u) << "any non-zero item byte";
    put_entity(2, 1, 0, 3, 3);
    EXPECT_EQ(call_cdecl(kUsable, {e, 3, 3}), 0u);
    EXPECT_EQ(call_cdecl(kUsable, {e, 30, 3}), 0u);
    write8(ctx, cell(2, 2) + 16, 2);
    EXPECT_EQ(call_cdecl(kKind2, {0, 2, 2}), 1u);
    EXPECT_EQ(call_cdecl(kKind2, {0, 2, 3}), 0u);
    EXPECT_EQ(call_cdecl(kKind2, {0, 2, 30}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{6215, 6272}));
}

TEST_F(CellChecks, StrengthRestoreAheadOrOfItself) {
    uint32_t e = put_entity(1, 1, 0, 5, 5);
    set(e, 70, 2);
    set(e, 22, 10);
    // The entity ahead has 4 of the 10 that max_strength answers, while the first one is at its
    // full 10, so the yes can come only from the one ahead.
    uint32_t o = put_entity(2, 1, 0, 6, 5);
    set(o, 22, 4);
    EXPECT_EQ(call_cdecl(kRestore, {e}), 1u) << "a damaged entity of its side ahead";
    set(o, 69, 0xff);
    // check_c already says yes here, yet the neutral side 0xff is still refused; the same answer
    // then lets side 3 through.
    cs().check_c = 1;
    EXPECT_EQ(call_cdecl(kRestore, {e}), 0u) << "a damaged neutral entity";
    set(o, 69, 3);
    EXPECT_EQ(call_cdecl(kRestore, {e}), 1u) << "all sides as one";
    cs().check_c = 0;
    EXPECT_EQ(call_cdecl(kRestore, {e}), 0u);
    set(e, 22, 9);
    EXPECT_EQ(call_cdecl(kRestore, {e}), 1u) << "damaged itself";
    // Even with its own strength at 9 of 10, the entity is refused once flag48 answers 0.
    cs().flag48 = 0;
    EXPECT_EQ(call_cdecl(kRestore, {e}), 0u);
}

TEST_F(CellChecks, Def67IndexSetThroughTheGameTables) {
    constexpr uint32_t kTable = 0x47b624, kIndex = 0x47b638;
    // The lookup has two stages: index - 8 selects a byte at kIndex, and that byte selects one of
    // these two addresses. Entry 0 leads to the answer 1 and entry 1 to the answer 0.
    write32(ctx, kTable, 0x47b61b);
    write32(ctx, kTable + 4, 0x47b621);
    for (uint32_t i = 0; i < 39; ++i) write8(ctx, kIndex + i, i % 3 == 0 ? 0 : 1);
    // Entries 38 and 1 would be 1 by the pattern; setting them to 0 puts index 46, the last one
    // covered, and index 9 into the set.
    write8(ctx, kIndex + 38, 0);
    write8(ctx, kIndex + 1, 0);
    struct Case {
        uint32_t index, expected;
    } cases[] = {{7, 0}, {8, 1}, {9, 1}, {10, 0}, {11, 1}, {46, 1}, {45, 0}, {47, 0}, {0xFFFFFFFFu, 0}};
    for (const Case& c : cases) EXPECT_EQ(call_cdecl(kInSet, {c.index}), c.expected) << c.index;
    write8(ctx, kIndex, 200);  // an index byte past the table's entries
    EXPECT_EQ(call_cdecl(kInSet, {8}), 0u);
}

}  // namespace
}  // namespace recomp::test
