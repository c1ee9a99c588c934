// The unit screen's map view.
#include <gtest/gtest.h>

#include "mission/mission_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kMapView = 0x418f40;
constexpr uint32_t kPixels = 0x30000000, kPitch = 1036, kLeft = 65, kTop = 57, kWidth = 518, kHeight = 306;
// 255 lies outside the 4 x 4 map, so a 255, 255 pair chooses no cell.
constexpr uint32_t kNo = 255;

class MapView : public MissionTest {
protected:
    MapView() {
        make_map(4, 4);
        put_sprite_sets();
        // This word comes back as the third argument of the font target call, where the label test
        // expects 2048 rather than kPitch.
        put32(0x512a9c, 2048);
    }
    uint32_t draw(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
        return call_cdecl(kMapView, {kPixels, kPitch, x1, y1, x2, y2, 0x99, kLeft, kTop, kWidth, kHeight});
    }
    // An object at world (10 * vx, 10 * vy) with mark 3 and the kind.
    void put_object(uint32_t column, uint32_t row, uint32_t id, int32_t vx, int32_t vy, uint8_t kind) {
        // The fixture's transform divides world coordinates by 10, so the object lands exactly on
        // view point (vx, vy).
        place(column, row, id, 10 * vx, 10 * vy, 0, 3);
        write8(ctx, cell(column, row) + 11, kind);
    }
    // put_sprite_sets gives frame f the offsets f and 100 + f, and the view subtracts them. Frame
    // 7 at (10, 20) is expected at x = 65 + 10 - 7 = 68 and y = 57 + 20 - 107 = -30.
    static Drawn frame_at(uint32_t f, int32_t vx, int32_t vy) {
        return {2, f, static_cast<int32_t>(kLeft) + vx - static_cast<int32_t>(f),
                static_cast<int32_t>(kTop) + vy - static_cast<int32_t>(100 + f)};
    }
};

TEST_F(MapView, WithoutPlacedObjectsOnlyTheClipIsSet) {
    write8(ctx, cell(1, 1), 2);  // marks other than 3 do not count
    EXPECT_EQ(draw(1, 1, kNo, kNo), 1u);
    EXPECT_TRUE(drawn().empty());
    EXPECT_TRUE(labels().empty());
    auto clip = calls_to(mission_at::kClip).at(0);
    EXPECT_EQ((std::vector<uint32_t>{clip.args[0], clip.args[1], clip.args[2], clip.args[3]}),
              (std::vector<uint32_t>{kLeft, kTop, kWidth, kHeight}));
}

TEST_F(MapView, MarkersThenChosenFramesThenLabels) {
    put_object(0, 0, 1, 10, 20, 5);
    put_object(2, 1, 2, 30, 40, 60);
    // Both cell pairs name (2, 1), so its object gets the first frame (9) and the second (8) but
    // only one label. Both markers come before either chosen frame.
    EXPECT_EQ(draw(2, 1, 2, 1), 1u);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{frame_at(7, 10, 20), frame_at(7, 30, 40), frame_at(9, 30, 40),
                                           frame_at(8, 30, 40)}));
    auto l = labels();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].text, "kind60");
    EXPECT_EQ(l[0].x, static_cast<int32_t>(kLeft + 30 + 15));
    EXPECT_EQ(l[0].y, static_cast<int32_t>(kTop + 40 + 4));
    EXPECT_EQ(l[0].colour, 0xffbdu);
    EXPECT_EQ(l[0].shadow, 0x632cu);
    EXPECT_EQ(l[0].alignment, 0u);
    auto target = calls_to(mission_at::kFontTarget).at(0);
    EXPECT_EQ((std::vector<uint32_t>{target.args[0], target.args[1], target.args[2]}),
              (std::vector<uint32_t>{7, kPixels, 2048}));
    EXPECT_EQ(calls_to(mission_at::kDrawText).at(0).args[0], 7u);
    for (const MissionCall& c : calls_to(mission_at::kSetColours)) EXPECT_EQ(c.args[0], world().colour_tables[2]);
}

TEST_F(MapView, FramesByObjectKind) {
    struct Case {
        uint8_t kind;
        uint32_t first, second;  // 0: none
    };
    // The kinds sit on both ends of each range and just outside it: 1..8 and 210..217 give 15 and
    // 14, 10..24 give 12 and 11, 50..129 give 9 and 8. The neighbours, 0 and 255 give no chosen
    // frame.
    for (Case c : {Case{1, 15, 14}, Case{8, 15, 14}, Case{10, 12, 11}, Case{24, 12, 11}, Case{50, 9, 8},
                   Case{129, 9, 8}, Case{210, 15, 14}, Case{217, 15, 14}, Case{0, 0, 0}, Case{9, 0, 0},
                   Case{25, 0, 0}, Case{49, 0, 0}, Case{130, 0, 0}, Case{209, 0, 0}, Case{218, 0, 0},
                   Case{255, 0, 0}}) {
        // drawn() and labels() read the whole log, so each draw needs an empty one.
        world().calls.clear();
        put_object(1, 2, 4, 50, 60, c.kind);
        EXPECT_EQ(draw(1, 2, kNo, kNo), 1u);
        std::vector<Drawn> want{frame_at(7, 50, 60)};
        if (c.first != 0) want.push_back(frame_at(c.first, 50, 60));
        EXPECT_EQ(drawn(), want) << int(c.kind);
        EXPECT_EQ(labels().size(), 1u) << int(c.kind);  // a label all the same
        world().calls.clear();
        EXPECT_EQ(draw(kNo, kNo, 1, 2), 1u);
        // Only the marker is kept, because the second cell pair selects the other frame of the
        // kind.
        want.resize(1);
        if (c.second != 0) want.push_back(frame_at(c.second, 50, 60));
        EXPECT_EQ(drawn(), want) << int(c.kind);
    }
}

TEST_F(MapView, NoChosenCellsDrawOnlyTheMarkers) {
    put_object(0, 0, 1, 10, 20, 5);
    put_object(3, 3, 2, 30, 40, 12);
    EXPECT_EQ(draw(kNo, kNo, kNo, kNo), 1u);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{frame_at(7, 10, 20), frame_at(7, 30, 40)}));
    EXPECT_TRUE(labels().empty());
}

TEST_F(MapView, AMissingObjectEndsTheCallInTheFirstPass) {
    put_object(0, 0, 1, 10, 20, 5);
    put_object(1, 0, 2, 10, 20, 5);
    // The fixture's object lookup answers 0 for ids above 2500. The marker of (0, 0) is already
    // drawn by then, and (2, 0) is never reached.
    write16(ctx, cell(1, 0) + 5, 2600);
    put_object(2, 0, 3, 10, 20, 5);
    EXPECT_EQ(draw(0, 0, kNo, kNo), 0u);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{frame_at(7, 10, 20)}));
}

}  // namespace
}  // namespace recomp::test
