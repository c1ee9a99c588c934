// The sinking ground presenters: the block around a cell and every cell of an object kind.
#include <gtest/gtest.h>

#include "support/event_presenter_fixture.h"

namespace recomp::test {
namespace {

// Calls the two sinking ground functions by address and checks the guest memory they change and
// the calls they log. The shared fixture replaces the angle lookup, the record removal and the
// random draw with doubles, so the expected movement can be worked out by hand. SinkingKind reuses
// that setup for the function that picks its cells by the byte at offset 11. Positions rest on
// 3200 units to a cell, so cell (3, 3) lies at 9600, 9600.
constexpr uint32_t kBlock = 0x414a70, kKindFn = 0x415110;

class SinkingGround : public EventPresenterTest {
protected:
    SinkingGround() {
        // The double writes the same three angles through the caller's pointers on every call, so
        // a turn made in one frame doesn't carry into the next frame's expected values.
        stand_in<0x405180>("table_a_get_angles", 4).effect = [](CpuContext& c) {
            write16(c, arg(c, 1), 100);
            write16(c, arg(c, 2), 200);
            write16(c, arg(c, 3), 300);
            return 1u;
        };
        stand_in<0x406c30>("table_b_remove", 1);
        draw_value(2.7);
        camera = {1000, 2000, 30000, 4000, 5000, 600};
    }
    // The draw goes back on the FPU stack, as a cdecl floating-point result does; the 0 returned
    // here is not the draw.
    void draw_value(double v) {
        plan(0x4638e0).effect = [v](CpuContext& c) {
            fpu_push(c, v);
            return 0u;
        };
    }
    // The frame count is signed, and the cast passes its bits unchanged, so a test can hand over a
    // negative count.
    uint32_t block(uint32_t x, uint32_t y, int32_t frames, uint32_t variant = 0) {
        return call_cdecl(kBlock, {x, y, static_cast<uint32_t>(frames), variant});
    }
    // Both uses of at() throw when there were fewer calls, so a call that was never made fails the
    // test instead of reading past the end.
    std::vector<uint32_t> args(const std::string& name, size_t n) { return calls_named(name).at(n).args; }
};

TEST_F(SinkingGround, EachFrameSinksTheRecordTheEntitiesAndTheCamera) {
    uint32_t r = add_table_b(9600, 9600, 0);
    write16(ctx, r + 34, 10);
    write16(ctx, r + 36, 20);
    place_entity(1, 2, 2, 0, 1);
    place_entity(2, 3, 4, 0, 1);
    std::vector<int32_t> zs;
    // The height is sampled inside the frame callback because after the run only the final value
    // would be left.
    on_frame = [&](uint32_t) { zs.push_back(read_i32(ctx, r + 24)); };
    EXPECT_EQ(block(3, 3, 2), 1u);
    EXPECT_EQ(zs, (std::vector<int32_t>{-3360, -6720}));
    // The draw of 2.7 truncates to a spin of 2, so two frames add 2 * 25 * 2 = 100 here, giving
    // 120, and 2 * 17 * 2 = 68 at offset 34, giving 78.
    EXPECT_EQ(read16(ctx, r + 36), 20u + 2 * 25 * 2);
    EXPECT_EQ(read16(ctx, r + 34), 10u + 2 * 17 * 2);
    for (size_t f = 0; f < 2; ++f) {
        int32_t n = static_cast<int32_t>(f) + 1;
        // The eye drops 2400 a frame while the target follows the record's 3360: after frame 1
        // they stand at 27600 and -2760, after frame 2 at 25200 and -6120.
        EXPECT_EQ(six("camera_set", f), (std::array<int32_t, 6>{1000, 2000, 30000 - 2400 * n, 9600, 9600, 600 - 3360 * n}));
        // Entity 1 (table A id 2) first, then entity 2 (id 3): even tumbles forward, odd back.
        EXPECT_EQ(args("table_a_apply_position", 2 * f), (std::vector<uint32_t>{2, 6400, 9600, static_cast<uint32_t>(320 - 3040)}));
        // Two entities give two calls a frame, hence the index 2 * f. The second and third angles
        // move by 12 and 25: 200 and 300 become 212 and 325 for id 2, but 188 and 275 for id 3.
        EXPECT_EQ(args("table_a_apply_d", 2 * f), (std::vector<uint32_t>{2, 100, 212, 325}));
        EXPECT_EQ(args("table_a_apply_d", 2 * f + 1), (std::vector<uint32_t>{3, 100, 188, 275}));
    }
    // The glide in keeps the eye and changes only the target; the glide out returns to the
    // starting camera, and a last camera_set puts exactly that camera in place.
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{1000, 2000, 30000, 9600, 9600, 0}));
    EXPECT_EQ(six("camera_move_to", 1), (std::array<int32_t, 6>{1000, 2000, 30000, 4000, 5000, 600}));
    EXPECT_EQ(six("camera_set", 2), (std::array<int32_t, 6>{1000, 2000, 30000, 4000, 5000, 600}));
    EXPECT_EQ(count("table_b_remove"), 1u);
    EXPECT_EQ(count("entity_remove_at_cell"), 2u);
    EXPECT_EQ(args("progress_op_j", 0), (std::vector<uint32_t>{entity(1)}));
    EXPECT_EQ(args("progress_op_j", 1), (std::vector<uint32_t>{entity(2)}));
    for (uint32_t x = 2; x <= 4; ++x)
        for (uint32_t y = 2; y <= 4; ++y) EXPECT_EQ(read8(ctx, cell(x, y) + 13), 4u);
    // The diagonal neighbour just outside the 3 x 3 block shows that the marking stops at the
    // block's edge.
    EXPECT_EQ(read8(ctx, cell(1, 1) + 13), 0u);
    EXPECT_EQ(calls_named("sample_load").at(0).text, "d8/w4c1544");
    EXPECT_EQ(args("sample_load", 0)[4], 78u);
    EXPECT_EQ(read32(ctx, kViewMode), 4u);
    EXPECT_EQ(busy_slots(), 0u);
    EXPECT_EQ(names_without({"report"}).back(), "camera_set");
}

// The spin is never 0: a draw that truncates to 0 spins the other way.
TEST_F(SinkingGround, TheSpinIsNeverZero) {
    struct Case {
        double draw;
        int32_t r;
    };
    // Truncation is toward zero, so 0.9, -0.9 and 0.0 all give 0 and become -1, while -1.5 reaches
    // -1 by itself and 3.9 gives 3.
    for (Case c : {Case{0.9, -1}, Case{-0.9, -1}, Case{0.0, -1}, Case{-1.5, -1}, Case{-2.0, -2}, Case{3.9, 3}}) {
        // Starting the table over leaves the new record as the only one the search can find, not
        // one sunk by an earlier case.
        table_b_count = 0;
        uint32_t rec = add_table_b(9600, 9600, 0);
        draw_value(c.draw);
        EXPECT_EQ(block(3, 3, 1), 1u);
        // The field is 16 bits wide: a spin of -1 stores -25 as 65511, and the signed cast turns
        // it back.
        EXPECT_EQ(static_cast<int16_t>(read16(ctx, rec + 36)), 25 * c.r) << c.draw;
        EXPECT_EQ(static_cast<int16_t>(read16(ctx, rec + 34)), 17 * c.r) << c.draw;
    }
}

TEST_F(SinkingGround, NoFramesStillRemoveTheRecordAndEntitiesAndGlideBack) {
    add_table_b(9600, 9600, 0);
    place_entity(1, 3, 3, 0, 1);
    EXPECT_EQ(block(3, 3, 0), 1u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(count("table_b_remove"), 1u);
    EXPECT_EQ(count("entity_remove_at_cell"), 1u);
    EXPECT_EQ(count("camera_move_to"), 2u);
    calls().clear();
    // A negative count runs no frames and still succeeds, just like 0.
    EXPECT_EQ(block(3, 3, -4), 1u);
    EXPECT_EQ(frames(), 0u);
}

// With no record to sink, the frame count of 5 is ignored: no glide in, no frames and no sound,
// yet the entity still goes and the answer is 1.
TEST_F(SinkingGround, NoRecordNearRemovesTheEntitiesAtOnceSilently) {
    place_entity(1, 3, 3, 0, 1);
    EXPECT_EQ(block(3, 3, 5), 1u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(count("sample_play"), 0u);
    EXPECT_EQ(count("table_b_remove"), 0u);
    EXPECT_EQ(count("entity_remove_at_cell"), 1u);
    EXPECT_EQ(count("camera_move_to"), 1u);  // back only
    EXPECT_EQ(busy_slots(), 0u);
}

TEST_F(SinkingGround, RemovingTheSelectedUnitClearsTheSelection) {
    struct Case {
        uint16_t selected;
        bool cleared;
    };
    // Only an id equal to the removed entity's clears the selection; 7 is another unit and 0xFFFF
    // already means none.
    for (Case c : {Case{2, true}, Case{7, false}, Case{0xFFFF, false}}) {
        calls().clear();
        place_entity(2, 3, 3, 0, 1);
        write16(ctx, 0x5162f8, c.selected);
        put32(0x5162fc, 3);
        put32(0x516300, 3);
        EXPECT_EQ(block(3, 3, 0), 1u);
        EXPECT_EQ(count("unit_selection_set"), c.cleared ? 1u : 0u);
        EXPECT_EQ(read16(ctx, 0x5162f8), c.cleared ? 0xFFFFu : c.selected);
        if (c.cleared) {
            // The cleared id is a 16-bit 0xFFFF, but both coordinates are full 32-bit -1 values.
            EXPECT_EQ(args("unit_selection_set", 0), (std::vector<uint32_t>{0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu}));
        }
    }
}

TEST_F(SinkingGround, ABlockOverTheMapsEdgeFailsWhereItLeavesTheMap) {
    // Column 0 makes the block begin at column -1, so it fails before any cell is marked.
    EXPECT_EQ(block(0, 3, 3), 0u);
    EXPECT_EQ(read8(ctx, cell(0, 3) + 13), 0u);
    EXPECT_EQ(count("report"), 1u);
    EXPECT_EQ(busy_slots(), 0u);
    // The block covers columns 6 to 8. Columns 6 and 7 are marked in full before column 8 leaves
    // the map, and the failure doesn't undo them.
    EXPECT_EQ(block(7, 3, 3), 0u);
    for (uint32_t x = 6; x <= 7; ++x)
        for (uint32_t y = 2; y <= 4; ++y) EXPECT_EQ(read8(ctx, cell(x, y) + 13), 4u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(busy_slots(), 0u);
}

TEST_F(SinkingGround, MarkedTableEReferencesAreClearedAndTheVariantChoosesTheSample) {
    write8(ctx, cell(3, 3) + 14, 9);
    write8(ctx, cell(3, 3) + 15, 42);
    write8(ctx, cell(3, 3) + 16, 1);
    EXPECT_EQ(block(3, 3, 0, 1), 1u);
    // The reference number 42 from offset 15 must be handed on before the bytes are cleared;
    // offset 16 is reset to 0xFF, not 0.
    EXPECT_EQ(args("table_e_mark", 0), (std::vector<uint32_t>{42}));
    EXPECT_EQ(read8(ctx, cell(3, 3) + 14), 0u);
    EXPECT_EQ(read8(ctx, cell(3, 3) + 15), 0u);
    EXPECT_EQ(read8(ctx, cell(3, 3) + 16), 0xFFu);
    // Variant 1 passes 100 as the fifth argument where variant 0 passes 78; variant 2 below loads
    // no sample and so frees none.
    EXPECT_EQ(args("sample_load", 0)[4], 100u);
    calls().clear();
    EXPECT_EQ(block(3, 3, 0, 2), 1u);
    EXPECT_EQ(count("sample_load"), 0u);
    EXPECT_EQ(count("sample_free"), 0u);
}

class SinkingKind : public SinkingGround {
protected:
    uint32_t sink(uint32_t kind, int32_t frames) { return call_cdecl(kKindFn, {kind, static_cast<uint32_t>(frames)}); }
};

// More entity cells than the nine that tumble: the rest are removed at the end without tumbling.
TEST_F(SinkingKind, NineEntitiesTumbleAndEveryOneIsRemoved) {
    // Twelve cells fill row 0 and the first four columns of row 1, each with kind 9 and an entity.
    for (uint32_t i = 0; i < 12; ++i) {
        write8(ctx, cell(i % 8, i / 8) + 11, 9);
        place_entity(i, i % 8, i / 8, 0, 1);
    }
    add_table_b(160, 160, -4800);  // near the first object
    EXPECT_EQ(sink(9, 2), 1u);
    // Nine tumbling entities over two frames make 18 calls, while removal covers all 12.
    EXPECT_EQ(count("table_a_apply_d"), 18u);
    EXPECT_EQ(count("entity_remove_at_cell"), 12u);
    EXPECT_EQ(count("progress_op_j"), 12u);
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(read8(ctx, cell(i % 8, i / 8) + 11), 0u);
        EXPECT_EQ(read8(ctx, cell(i % 8, i / 8) + 13), 4u);
    }
    // However many cells match, only two objects are looked up, the first and its fallback.
    EXPECT_EQ(count("table_d_get"), 2u);
    std::vector<uint32_t> search = args("table_b_find_near", 0);
    // The last argument is dropped, so only the position and the reaches are compared.
    search.pop_back();
    EXPECT_EQ(search, (std::vector<uint32_t>{160, 160, static_cast<uint32_t>(-4800), 500, 500, 12800}));
}

TEST_F(SinkingKind, TheSecondObjectIsAFallbackAndASingleCellLooksUpOne) {
    write8(ctx, cell(2, 0) + 11, 9);
    write8(ctx, cell(5, 0) + 11, 9);
    // The record lies at x 16160, next to the object in column 5. The object in column 2 searches
    // around 6560, which is 9600 away against a reach of 500, so a second search is needed.
    uint32_t r = add_table_b(5 * 3200 + 160, 160, -4800);
    EXPECT_EQ(sink(9, 1), 1u);
    EXPECT_EQ(count("table_b_find_near"), 2u);
    EXPECT_EQ(read_i32(ctx, r + 24), -4800 - 3360);
    calls().clear();
    // The kind is left in one cell only, so there is no second object to fall back on; finding no
    // record then still counts as success.
    write8(ctx, cell(5, 0) + 11, 0);
    write8(ctx, cell(2, 0) + 11, 9);
    EXPECT_EQ(sink(9, 1), 1u);
    EXPECT_EQ(count("table_d_get"), 1u);
    EXPECT_EQ(count("table_b_find_near"), 1u);
}

TEST_F(SinkingKind, NoMatchingCellIsAFailure) {
    EXPECT_EQ(sink(9, 1), 0u);
    EXPECT_EQ(count("report"), 1u);
    EXPECT_EQ(busy_slots(), 0u);
}

}  // namespace
}  // namespace recomp::test
