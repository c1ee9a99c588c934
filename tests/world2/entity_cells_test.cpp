// Entities on map cells, and the pass over the entities of absent sides.
#include <gtest/gtest.h>

#include "world2/world2_fixture.h"

namespace sporewake {
// Runs guest routines that mark, move, turn and redraw entities on the map, entering each by its
// guest address and then comparing guest memory, logged calls and report numbers. The fixture
// class registers two routines under test from sporewake, fills the map cells and table D, and
// puts doubles in place of the neighbouring routines. Those doubles append their arguments to the
// shared WorldLog and take their answers from CellLog, which a test edits before a call to force a
// branch. The log keeps growing through a test, so a test clears it before it compares a whole
// sequence.
void entity_mark_cells(recomp::CpuContext& ctx);
void entity_update_cell_object(recomp::CpuContext& ctx);
}  // namespace sporewake

namespace recomp::test {
namespace {

constexpr uint32_t kMark = 0x47a240, kMove = 0x47ad90, kTurn = 0x4792a0, kStep = 0x47abd0, kUpdate = 0x479ae0,
                   kFaces = 0x4790f0, kPrepare = 0x4783d0;
constexpr uint32_t kDx = 0x21000000, kDy = 0x21000004;

// Answers for the doubles. The defaults let the calls succeed; facing 3, switch_a 5 and switch_b
// 0xff are the values the FacesPoint cases are built on.
struct CellLog {
    uint32_t sight_result = 1, object_result = 17, facing = 3, switch_a = 5, switch_b = 0xff;
    uint32_t count_a = 2, check_c = 0, remove_result = 1;
};
CellLog& cells(CpuContext& ctx) { return ctx.host_state().group<CellLog>(); }
// Logs the first n stack arguments in order. The n a double passes fixes the length of the vector
// a test must compare with.
void note(CpuContext& ctx, const char* what, unsigned n) {
    std::vector<uint32_t> args;
    for (unsigned i = 0; i < n; ++i) args.push_back(arg(ctx, i));
    ctx.host_state().group<WorldLog>().calls.push_back({what, args});
}
void set_position(CpuContext& ctx) {
    note(ctx, "table_a_set_position", 4);
    return_cdecl(ctx, 1);
}
void set_angles(CpuContext& ctx) {
    note(ctx, "table_a_set_angles", 4);
    return_cdecl(ctx, 1);
}
void sight(CpuContext& ctx) {
    note(ctx, "entity_sight_from_cell", 3);
    return_cdecl(ctx, cells(ctx).sight_result);
}
void object_create(CpuContext& ctx) {
    note(ctx, "entity_object_create", 8);
    return_cdecl(ctx, cells(ctx).object_result);
}
// Adding 100 makes a looked-up angle distinguishable from the raw direction: direction 6 shows up
// as 106 in the logged arguments.
void logic_table_512(CpuContext& ctx) { return_cdecl(ctx, 100 + arg(ctx, 0)); }
void fixed_point(CpuContext& ctx) { return_cdecl(ctx, cells(ctx).facing); }
void switch_a(CpuContext& ctx) { return_cdecl(ctx, cells(ctx).switch_a); }
void switch_b(CpuContext& ctx) { return_cdecl(ctx, cells(ctx).switch_b); }
// The comparison is unsigned, so side 0xff counts as absent just like 2, 3 and 7.
void op_g(CpuContext& ctx) {
    uint32_t side = arg(ctx, 0);
    return_cdecl(ctx, side <= 1 ? 1 : 0);  // sides 0 and 1 take part
}
void count_a(CpuContext& ctx) { return_cdecl(ctx, cells(ctx).count_a); }
void check_c(CpuContext& ctx) { return_cdecl(ctx, cells(ctx).check_c); }
void reset_stats(CpuContext& ctx) {
    note(ctx, "entity_reset_stats", 1);
    return_cdecl(ctx, 0);
}
void remove_at_cell(CpuContext& ctx) {
    note(ctx, "entity_remove_at_cell", 2);
    return_cdecl(ctx, cells(ctx).remove_result);
}

class EntityCells : public World2Test {
protected:
    EntityCells() {
        create_tables();
        open_table();
        register_function(kMark, sporewake::entity_mark_cells);
        register_function(kUpdate, sporewake::entity_update_cell_object);
        register_function(0x4050a0, set_position);
        register_function(0x4051e0, set_angles);
        register_function(0x4794b0, sight);
        register_function(0x406500, object_create);
        register_function(0x46a6e0, logic_table_512);
        register_function(0x46a760, fixed_point);
        register_function(0x46a930, switch_a);
        register_function(0x46a9a0, switch_b);
        register_function(0x43b6e0, op_g);
        register_function(0x43b700, count_a);
        register_function(0x43b1f0, check_c);
        register_function(0x4759e0, reset_stats);
        register_function(0x4779c0, remove_at_cell);
        // Each cell carries its own coordinates at +9 and +10 and a row-by-row index at +5. That
        // index selects the table D record for the cell, so it has to agree with the layout of the
        // loop below.
        for (uint32_t y = 0; y < kMapWidth; ++y)
            for (uint32_t x = 0; x < kMapWidth; ++x) {
                write8(ctx, map_cell(x, y) + 9, static_cast<uint8_t>(x));
                write8(ctx, map_cell(x, y) + 10, static_cast<uint8_t>(y));
                write16(ctx, map_cell(x, y) + 5, static_cast<uint16_t>(y * kMapWidth + x));
            }
        put32(0x4fa7b0, 100);  // table D's count
        // Table D holds 70-byte records with a world position, 3200 units per cell. Record 43
        // stands for cell (3, 4) and gets 9600, 12800 and height 7. The 10 here must match the row
        // length used for the cell index.
        for (uint32_t i = 0; i < 100; ++i) {
            uint32_t d = read32(ctx, 0x4fa820) + 70 * i;
            put32(d + 16, 3200 * (i % 10));
            put32(d + 20, 3200 * (i / 10));
            put32(d + 24, 7);
        }
        write8(ctx, type_record(4) + 123, 1);  // type 4 covers three by three cells
        write8(ctx, type_record(5) + 123, 0);
        // Drops whatever the setup logged, so that tests see their own calls.
        world_log().calls.clear();
    }
    // Counts the map cells whose occupant word at +7 equals the id. Cells are 23 bytes apart;
    // 0xffff in that word means empty.
    size_t cells_with(uint32_t id) {
        size_t n = 0;
        for (uint32_t c = 0; c < kMapWidth * kMapWidth; ++c) n += read16(ctx, kMapCells + 23 * c + 7) == id;
        return n;
    }
};

TEST_F(EntityCells, MarkCoversTheAnchorAndItsNeighboursOnTheMap) {
    struct Case {
        uint8_t type, x, y;
        // The expected count is the three by three block cut off at the map's edge. At (0, 5) one
        // column falls outside, leaving 2 * 3 = 6; the corners (0, 0) and (9, 9) keep 2 * 2 = 4;
        // (5, 5) keeps all 9. Type 5 covers its anchor alone.
        size_t written;
    } cases[] = {{4, 0, 5, 6}, {4, 0, 0, 4}, {4, 5, 5, 9}, {4, 9, 9, 4}, {5, 3, 3, 1}};
    for (const Case& c : cases) {
        // Clears the marks of the previous case, since the count runs over the whole map.
        for (uint32_t i = 0; i < kMapWidth * kMapWidth; ++i) write16(ctx, kMapCells + 23 * i + 7, 0xffff);
        uint32_t e = put_entity(12, c.type, 0, c.x, c.y);
        (void)e;
        // put_entity has already written the id into the anchor cell. Emptying it again means the
        // count is right only if the routine marks the anchor itself.
        write16(ctx, map_cell(c.x, c.y) + 7, 0xffff);
        // The arguments are the entity's id, the word to write and a cell address. With address 0
        // the anchor comes from the entity's own coordinates.
        EXPECT_EQ(call_cdecl(kMark, {12, 12, 0}), 1u);
        EXPECT_EQ(cells_with(12), c.written) << int(c.x) << "," << int(c.y);
        // Writing 0xffff over the same block is how an entity is unmarked. 0x1000C cut to 16 bits
        // is 12, so the upper half of the id must be ignored.
        EXPECT_EQ(call_cdecl(kMark, {0x1000C, 0xffff, map_cell(c.x, c.y)}), 1u) << "only the low 16 bits";
        EXPECT_EQ(cells_with(12), 0u);
    }
}

// A refusal returns 0 and leaves the cells alone. Five reports come from four calls: 4243 for id
// 0xffff, 4343 for the size of 2, 528 then 4243 for the unused record, and 4243 for the anchor at
// x = 200.
TEST_F(EntityCells, MarkRefusals) {
    put_entity(12, 4, 0, 5, 5);
    write8(ctx, type_record(6) + 123, 2);
    put_entity(13, 6, 0, 7, 7);
    EXPECT_EQ(call_cdecl(kMark, {0xffff, 12, map_cell(1, 1)}), 0u);
    EXPECT_EQ(read16(ctx, map_cell(1, 1) + 7), 0xffffu);
    EXPECT_EQ(call_cdecl(kMark, {13, 99, 0}), 0u) << "a size of 2";
    // The cell still holds 13, which put_entity wrote, and not the 99 that was passed in.
    EXPECT_EQ(read16(ctx, map_cell(7, 7) + 7), 13u);
    EXPECT_EQ(call_cdecl(kMark, {40, 40, 0}), 0u) << "a record not in use";
    set(entity(12), 66, 200);
    EXPECT_EQ(call_cdecl(kMark, {12, 12, 0}), 0u) << "an anchor off the map";
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{4243, 4343, 528, 4243, 4243}))
        << "entity_by_id reports the free record (528) first";
}

TEST_F(EntityCells, MoveTakesTheEntityToAFreeCell) {
    uint32_t e = put_entity(12, 5, 0, 2, 2);
    set(e, 75, 9);
    put_entity(13, 5, 0, 4, 4);
    // An occupied target refuses the move before anything changes, so entity 12 must still be
    // found on (2, 2).
    EXPECT_EQ(call_cdecl(kMove, {2, 2, 4, 4}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{5590}));
    EXPECT_EQ(read16(ctx, map_cell(2, 2) + 7), 12u);

    EXPECT_EQ(call_cdecl(kMove, {2, 2, 3, 4}), 1u);
    EXPECT_EQ(read16(ctx, map_cell(2, 2) + 7), 0xffffu);
    EXPECT_EQ(read16(ctx, map_cell(3, 4) + 7), 12u);
    EXPECT_EQ(get(e, 66), 3u);
    EXPECT_EQ(get(e, 67), 4u);
    // The first value is the object number stored at entity +75. The position comes from table D
    // for (3, 4): 3 * 3200, 4 * 3200, and height 7 raised by 160.
    EXPECT_EQ(world_log().args_of("table_a_set_position"), (std::vector<uint32_t>{9, 9600, 12800, 167}));
    // Sight is worked out from the new cell, not from the one the entity left.
    EXPECT_EQ(world_log().args_of("entity_sight_from_cell"), (std::vector<uint32_t>{e, 3, 4}));

    struct Case {
        uint32_t x1, y1, x2, y2, line;
    } cases[] = {{20, 2, 5, 5, 5556}, {6, 6, 5, 5, 5568}, {3, 4, 20, 5, 5580}};
    for (const Case& c : cases) {
        log().report_lines.clear();
        EXPECT_EQ(call_cdecl(kMove, {c.x1, c.y1, c.x2, c.y2}), 0u);
        EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{c.line}));
    }
    log().report_lines.clear();
    // A failing sight update turns the whole move into a failure with its own report, even though
    // both cells were acceptable.
    cells(ctx).sight_result = 0;
    EXPECT_EQ(call_cdecl(kMove, {3, 4, 6, 6}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{5663}));
}

TEST_F(EntityCells, TurnSetsTheDirectionAndTheObjectsAngle) {
    uint32_t e = put_entity(12, 5, 0, 2, 2);
    set(e, 75, 9);
    // Direction 0x106 is cut to its low byte 6, and that 6 is also what the angle lookup receives,
    // giving 106.
    EXPECT_EQ(call_cdecl(kTurn, {2, 2, 0x106, 1}), 1u);
    EXPECT_EQ(get(e, 70), 6u);
    EXPECT_EQ(world_log().args_of("table_a_set_angles"), (std::vector<uint32_t>{9, 0, 0, 106}));
    world_log().calls.clear();
    set(e, 76, 62);
    // The refusal to turn is not an error: the result is still 1, with no report and no angle
    // call.
    EXPECT_EQ(call_cdecl(kTurn, {2, 2, 3}), 1u);
    EXPECT_EQ(get(e, 70), 6u) << "type 62 never turns";
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(call_cdecl(kTurn, {3, 3, 3}), 0u);
    EXPECT_EQ(call_cdecl(kTurn, {30, 3, 3}), 0u);
    // 2824 belongs to the empty cell (3, 3) and 2814 to x = 30, off the map.
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2824, 2814}));
}

TEST_F(EntityCells, DirectionStepThroughTheGamesTable) {
    // The table's entries as the game might order them: direction d reaches block (d * 3) mod 8.
    const uint32_t blocks[8] = {0x47ac49, 0x47ac5c, 0x47ac6f, 0x47ac82, 0x47ac95, 0x47aca8, 0x47acbb, 0x47acce};
    // Indexed by block, not by direction. Direction 3 goes to block 9 mod 8 = 1 and so steps by
    // (-1, 0).
    const int32_t steps[8][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}, {-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    // Multiplying by 3 modulo 8 reaches each block once, and in an order that differs from the
    // direction's. A routine that ignored the table in guest memory would give wrong steps.
    for (uint32_t d = 0; d < 8; ++d) put32(0x47ad04 + 4 * d, blocks[(d * 3) % 8]);
    uint32_t e = put_entity(12, 5, 0, 2, 2);
    for (uint32_t d = 0; d < 8; ++d) {
        set(e, 70, static_cast<uint8_t>(d));
        EXPECT_EQ(call_cdecl(kStep, {e, kDx, kDy}), 1u);
        EXPECT_EQ(read_i32(ctx, kDx), steps[(d * 3) % 8][0]) << d;
        EXPECT_EQ(read_i32(ctx, kDy), steps[(d * 3) % 8][1]) << d;
    }
    set(e, 70, 9);
    put32(kDx, 5);
    // Direction 9 has no table entry. The step is zeroed before the failure is returned, so the 5
    // written above must be gone.
    EXPECT_EQ(call_cdecl(kStep, {e, kDx, kDy}), 0u);
    EXPECT_EQ(read32(ctx, kDx), 0u);
    set(e, 22, 0);
    put32(kDx, 5);
    put32(kDy, 6);
    EXPECT_EQ(call_cdecl(kStep, {e, kDx, kDy}), 0u);
    EXPECT_EQ(read32(ctx, kDx), 5u) << "a free record leaves the steps";
    EXPECT_EQ(read32(ctx, kDy), 6u);
    EXPECT_EQ(call_cdecl(kStep, {0, kDx, kDy}), 0u);
    // In call order: direction out of range, free record, null entity. The checks on the entity
    // come before the outputs are touched, which is why the free record left 5 and 6 in place.
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{5472, 5453, 5447}));
}

TEST_F(EntityCells, UpdateCellObjectMakesTheObjectOnTheAnchor) {
    uint32_t e = put_entity(12, 5, 0, 2, 3);
    set(e, 70, 4);
    // Cell (2, 3) has index 32, whose table D record holds 6400, 9600 and 7. The height goes out
    // as 7 because the creating routine adds the 160 itself; 104 is the angle for direction 4.
    EXPECT_EQ(call_cdecl(kUpdate, {e}), 1u);
    EXPECT_EQ(world_log().args_of("entity_object_create"),
              (std::vector<uint32_t>{e, 6400, 9600, 7, 0, 0, 104, 1}));
    EXPECT_EQ(get(e, 75), 17u);
    // All ones is the creator's failure value. 3691 reports it, while 3661 reports the anchor
    // moved off the map to x = 50.
    cells(ctx).object_result = 0xFFFFFFFFu;
    EXPECT_EQ(call_cdecl(kUpdate, {e}), 0u);
    set(e, 66, 50);
    EXPECT_EQ(call_cdecl(kUpdate, {e}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{3691, 3661}));
}

TEST_F(EntityCells, FacesPoint) {
    uint32_t e = put_entity(12, 5, 0, 2, 3);
    struct Case {
        uint8_t direction;
        uint32_t result;
    } cases[] = {{3, 1}, {5, 1}, {4, 0}, {0xff, 0}};
    for (const Case& c : cases) {
        set(e, 70, c.direction);
        EXPECT_EQ(call_cdecl(kFaces, {e, 7, 7}), c.result) << int(c.direction);
    }
}

TEST_F(EntityCells, PrepareSidesTakesAbsentSidesOffTheMap) {
    // Type 8 gets the value 2 at +121, which keeps entity 2 on the map although its side 3 is
    // absent.
    write8(ctx, type_record(8) + 121, 2);
    struct Entity {
        uint32_t id;
        uint8_t type, side;
    } entities[] = {{0, 5, 0}, {1, 5, 2}, {2, 8, 3}, {3, 5, 7}, {4, 5, 0xff}, {5, 5, 1}};
    // Using the id as x and 0 as y makes the logged removal arguments {id, 0} name the entity.
    for (const Entity& en : entities) put_entity(en.id, en.type, en.side, static_cast<uint8_t>(en.id), 0);
    // Entity 6 belongs to an absent side but its record is freed on the next line, so the pass
    // must skip it without either call.
    put_entity(6, 5, 2, 6, 0);
    set(entity(6), 22, 0);
    // The removal double takes nothing off the map, so a second pass meets the same entities and
    // must return the same value.
    EXPECT_EQ(call_cdecl(kPrepare, {}), call_cdecl(kPrepare, {}));
    world_log().calls.clear();
    call_cdecl(kPrepare, {});
    // One call for each used record, in id order: statistics are reset for those that stay, the
    // others are removed by cell.
    std::vector<std::pair<std::string, std::vector<uint32_t>>> expected = {
        {"entity_reset_stats", {entity(0)}}, {"entity_remove_at_cell", {1, 0}}, {"entity_reset_stats", {entity(2)}},
        {"entity_remove_at_cell", {3, 0}},   {"entity_remove_at_cell", {4, 0}}, {"entity_reset_stats", {entity(5)}}};
    ASSERT_EQ(world_log().calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(world_log().calls[i].what, expected[i].first) << i;
        EXPECT_EQ(world_log().calls[i].args, expected[i].second) << i;
    }

    // Neutral entities stay when the progress check says so, or in a one-side game.
    for (auto [count, check] : {std::pair<uint32_t, uint32_t>{2, 1}, {1, 0}}) {
        // Entity 4 has side 0xff, the neutral one. It was removed with count 2 and check 0;
        // changing either value must keep it, and its call stays at index 4.
        cells(ctx).count_a = count;
        cells(ctx).check_c = check;
        world_log().calls.clear();
        call_cdecl(kPrepare, {});
        EXPECT_EQ(world_log().calls[4].what, "entity_reset_stats");
        EXPECT_EQ(world_log().calls[4].args, (std::vector<uint32_t>{entity(4)}));
    }

    cells(ctx).count_a = 2;
    cells(ctx).check_c = 0;
    cells(ctx).remove_result = 0;
    log().report_lines.clear();
    call_cdecl(kPrepare, {});
    // Failed removals are reported and the pass carries on. Entities 1 and 3 of absent sides give
    // 1530, the neutral entity 4 gives 1504, and the two kinds differ in their second report word.
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{1530, 1530, 1504}));
    EXPECT_EQ(log().reports[0][1], 0x4ccc68u);
    EXPECT_EQ(log().reports[2][1], 0x4c0bbcu);
}

}  // namespace
}  // namespace recomp::test
