#include <gtest/gtest.h>

#include "sporewake/mission_screen/mission_screen_state.h"
#include "sporewake/mission_view/mission_view_state.h"
#include "support/game_fixture_mission_screen.h"

namespace recomp::test {
namespace {

namespace mv = sporewake::mission_view;
namespace ms = sporewake::mission_screen;
constexpr uint32_t kRadarDraw = 0x451e50, kCellPoint = 0x451e00;
constexpr uint32_t kRadarSet = 0x04000000 + 0x100000 * 70;
constexpr uint32_t kSide = 0x45, kMarker = 0x4f;

// The radar's sprite set as the game loads it: the 20-byte header, then a 36-byte record a frame, each frame with
// an anchor of its own (+28 x, +32 y). The real frame accessors read it, the frame their first argument and the set
// their second, as they take them; the radar's own description passes (set, frame), which would place each picture
// by the words of an unrelated address, and these tests fail that way.
constexpr uint32_t kRadarFrames = 12, kRecordsAt = 20, kRecordSize = 36;
int32_t anchor_x(uint32_t frame) { return 3 + 2 * static_cast<int32_t>(frame); }
int32_t anchor_y(uint32_t frame) { return 30 - 3 * static_cast<int32_t>(frame); }

class Radar : public MissionViewTest {
protected:
    Radar() {
        put_map(32, 24, 19200);
        call_cdecl(screen_at::kMissionViewReset, {});
        put32(mv::kRadarSprites, 70);
        put32(ms::tracked_record(70) + 4, kRadarSet);
        put32(mv::kRadarColours, 71);
        put32(ms::tracked_record(71) + 4, 0x04900000);
        for (uint32_t i = 0; i < 4; ++i) {
            static constexpr int32_t points[4][2] = {{546, 397}, {546, 447}, {521, 422}, {571, 422}};
            put32(mv::kCompassPoints + 8 * i, static_cast<uint32_t>(points[i][0]));
            put32(mv::kCompassPoints + 8 * i + 4, static_cast<uint32_t>(points[i][1]));
        }
        put_words(kRadarSet, {255, kRadarFrames, kRecordsAt + kRecordSize * kRadarFrames, kRecordsAt,
                              kRecordsAt + kRecordSize * kRadarFrames});
        for (uint32_t f = 0; f < kRadarFrames; ++f) {
            uint32_t record = kRadarSet + kRecordsAt + kRecordSize * f;
            put_words(record, {2, 8, 6, 0, 48 * f, f, 48});
            put32(record + 28, static_cast<uint32_t>(anchor_x(f)));
            put32(record + 32, static_cast<uint32_t>(anchor_y(f)));
        }
        write8(ctx, mv::kActingSide, 1);
        select(0xffff, 0xffffffffu, 0xffffffffu);
        world().calls.clear();
    }
    void unit(uint32_t id, uint32_t x, uint32_t y, uint8_t side, uint8_t marker) {
        put_unit(id, x, y, 0, 0);
        uint32_t e = kViewEntities + 91 * id;
        write8(ctx, e + kSide, side);
        write8(ctx, e + kMarker, marker);
    }
    std::vector<uint32_t> frames() {
        std::vector<uint32_t> out;
        for (const ScreenCall& c : calls_to(kViewSpriteDrawClipped)) out.push_back(c.args[1]);
        return out;
    }
    std::vector<uint32_t> last_clip() {
        auto a = calls_to(kViewClipSetXywh).back().args;
        return {a[0], a[1], a[2], a[3]};
    }
};

TEST_F(Radar, CellPointsScaleTheMapOntoTheRadar) {
    uint32_t out = 0x02800000;
    struct Case { uint32_t x, y, scale; int32_t px, py; };
    for (const Case& c : {Case{0, 0, 40, 501, 455}, Case{10, 20, 40, 523, 422}, Case{40, 40, 40, 591, 389},
                          Case{0x10a, 3, 80, 501 + 10 * 90 / 80, 455 - 3 * 66 / 80}}) {
        call_cdecl(kCellPoint, {c.x, c.y, out, out + 4, c.scale});
        EXPECT_EQ(read_i32(ctx, out), c.px) << c.x;
        EXPECT_EQ(read_i32(ctx, out + 4), c.py) << c.y;
    }
}

TEST_F(Radar, WithoutASelectionOnlyTheCompassIsDrawnAndTheClipStaysOnTheRadar) {
    unit(3, 5, 5, 2, 0);
    EXPECT_EQ(call_cdecl(kRadarDraw, {0x03000000, 1280}), 1u);
    EXPECT_EQ(frames(), (std::vector<uint32_t>{6, 7, 8, 9}));
    EXPECT_EQ(last_clip(), (std::vector<uint32_t>{501, 389, 90, 66}));
    auto first = calls_to(kViewSpriteDrawClipped)[0].args;
    EXPECT_EQ(first[0], kRadarSet);
    EXPECT_EQ(first[2], 0x03000000u);
    EXPECT_EQ(first[3], 1280u);
    // Heading 0: the north marker 25 above the centre, its frame's anchor on that point: frame 6's anchor is
    // (15, 12), so its corner is at (531, 385).
    EXPECT_EQ(static_cast<int32_t>(first[4]), 546 - anchor_x(6));
    EXPECT_EQ(static_cast<int32_t>(first[5]), 397 - anchor_y(6));
    EXPECT_EQ(first[4], 531u);
    EXPECT_EQ(first[5], 385u);
    // The other markers, each by its own frame's anchor: south 25 below, west and east 25 aside.
    auto drawn = calls_to(kViewSpriteDrawClipped);
    const int32_t points[4][2] = {{546, 397}, {546, 447}, {521, 422}, {571, 422}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<int32_t>(drawn[i].args[4]), points[i][0] - anchor_x(6 + i)) << i;
        EXPECT_EQ(static_cast<int32_t>(drawn[i].args[5]), points[i][1] - anchor_y(6 + i)) << i;
    }
    EXPECT_EQ(read32(ctx, mv::kBlitColourTable), 0x04900000u);
}

TEST_F(Radar, MarkedUnitsOfAnySideAndForeignUnitsAreDrawn) {
    unit(3, 10, 10, 1, 0);  // the selected unit, acting side
    unit(4, 11, 10, 1, 1);  // a marked unit of the acting side: drawn
    unit(5, 12, 10, 1, 0);  // an unmarked unit of the acting side: not drawn
    unit(6, 12, 12, 0xfc, 0);  // the hidden side: not drawn
    unit(7, 13, 10, 1, 2);  // another marker value: not drawn, not counted
    select(3, 10, 10);
    EXPECT_EQ(call_cdecl(kRadarDraw, {0x03000000, 1280}), 1u);
    EXPECT_EQ(frames(), (std::vector<uint32_t>{6, 7, 8, 9, 5, 10}));
    auto marked = calls_to(kViewSpriteDrawClipped)[4].args;
    // One cell to the right at scale 40: 2 radar pixels, frame 5's anchor on the point.
    EXPECT_EQ(static_cast<int32_t>(marked[4]), 546 + 2 - anchor_x(5));
    EXPECT_EQ(static_cast<int32_t>(marked[5]), 422 - anchor_y(5));
    auto indicator = calls_to(kViewSpriteDrawClipped).back().args;
    EXPECT_EQ(indicator[4], 616u);
    EXPECT_EQ(indicator[5], 453u);
    EXPECT_EQ(last_clip(), (std::vector<uint32_t>{0, 0, 640, 480}));
}

TEST_F(Radar, ATurnedCameraTurnsTheCompassAndTheUnitsAboutTheCentre) {
    view().camera = {{1, 2, 3}, {4, 5, 6}};
    unit(3, 10, 10, 1, 0);   // the selected unit
    unit(4, 20, 10, 2, 0);   // 23 radar pixels to the right
    unit(5, 10, 20, 2, 0);   // 17 radar pixels above
    select(3, 10, 10);
    // The heading is the low half of engine_map_span's second result; 1024 is a quarter turn.
    struct Case { int32_t heading; int32_t north[2], right[2], above[2]; };
    for (const Case& c : {Case{0x00010400, {25, 0}, {0, 23}, {17, 0}},
                          Case{0x00000800, {0, 25}, {-23, 0}, {0, 17}},
                          Case{0x0000fc00, {-25, 0}, {0, -23}, {-17, 0}}}) {
        world().calls.clear();
        view().heading = c.heading;
        EXPECT_EQ(call_cdecl(kRadarDraw, {0x03000000, 1280}), 1u);
        auto span = calls_to(kViewEngineMapSpan);
        ASSERT_EQ(span.size(), 1u);
        EXPECT_EQ((std::vector<uint32_t>(span[0].args.begin(), span[0].args.begin() + 7)),
                  (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 0}));
        auto drawn = calls_to(kViewSpriteDrawClipped);
        ASSERT_EQ(frames(), (std::vector<uint32_t>{6, 7, 8, 9, 2, 2, 11})) << c.heading;
        // A picture's offset from the centre: its corner plus its frame's anchor.
        auto at = [&](size_t i) {
            uint32_t frame = drawn[i].args[1];
            return std::vector<int32_t>{static_cast<int32_t>(drawn[i].args[4]) - 546 + anchor_x(frame),
                                        static_cast<int32_t>(drawn[i].args[5]) - 422 + anchor_y(frame)};
        };
        EXPECT_EQ(at(0), (std::vector<int32_t>{c.north[0], c.north[1]})) << c.heading;
        EXPECT_EQ(at(1), (std::vector<int32_t>{-c.north[0], -c.north[1]})) << c.heading;
        EXPECT_EQ(at(2), (std::vector<int32_t>{c.north[1], -c.north[0]})) << c.heading;
        EXPECT_EQ(at(3), (std::vector<int32_t>{-c.north[1], c.north[0]})) << c.heading;
        EXPECT_EQ(at(4), (std::vector<int32_t>{c.right[0], c.right[1]})) << c.heading;
        EXPECT_EQ(at(5), (std::vector<int32_t>{c.above[0], c.above[1]})) << c.heading;
    }
}

TEST_F(Radar, ForeignAndMarkedUnitsShowOnlyTheForeignIndicator) {
    unit(3, 10, 10, 1, 0);
    unit(4, 10, 12, 1, 1);
    unit(8, 12, 10, 2, 0);
    write8(ctx, cell_at(12, 10), 0);  // not a marked cell
    unit(9, 14, 10, 3, 0);            // on a marked cell (the map's cells are marked 1)
    select(3, 10, 10);
    EXPECT_EQ(call_cdecl(kRadarDraw, {0x03000000, 1280}), 1u);
    EXPECT_EQ(frames(), (std::vector<uint32_t>{6, 7, 8, 9, 5, 3, 2, 11}));
    // A larger map y is drawn above: y flipped.
    auto above = calls_to(kViewSpriteDrawClipped)[4].args;
    EXPECT_LT(static_cast<int32_t>(above[5]), 422 - anchor_y(5));
}

TEST_F(Radar, AForeignUnitOutsideTheMapIsReadAsUnmarked) {
    unit(3, 10, 10, 1, 0);
    unit(8, 12, 10, 2, 0);
    write8(ctx, kViewEntities + 91 * 8 + 0x42, 200);  // its place lies outside the map
    select(3, 10, 10);
    EXPECT_EQ(call_cdecl(kRadarDraw, {0x03000000, 1280}), 1u);
    EXPECT_EQ(frames(), (std::vector<uint32_t>{6, 7, 8, 9, 3, 11}));
}

TEST_F(Radar, AMissingSelectedUnitOrCellDrawsNoUnits) {
    unit(8, 12, 10, 2, 0);
    select(50, 10, 10);  // no record
    EXPECT_EQ(call_cdecl(kRadarDraw, {0x03000000, 1280}), 0u);
    EXPECT_EQ(frames(), (std::vector<uint32_t>{6, 7, 8, 9}));
    EXPECT_EQ(last_clip(), (std::vector<uint32_t>{501, 389, 90, 66}));
    world().calls.clear();
    unit(3, 10, 10, 1, 0);
    write8(ctx, kViewEntities + 91 * 3 + 0x43, 99);  // its place lies outside the map
    select(3, 10, 10);
    EXPECT_EQ(call_cdecl(kRadarDraw, {0x03000000, 1280}), 0u);
    EXPECT_EQ(frames(), (std::vector<uint32_t>{6, 7, 8, 9}));
}

}  // namespace
}  // namespace recomp::test
