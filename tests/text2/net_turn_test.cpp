// The turn helpers: sound muting, judging a cell, a local unit nearby, the camera, the marks, the side request;
// and the member-function callback object.
#include <gtest/gtest.h>

#include "text2/text2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kSuspend = 0x481ec0, kResume = 0x481ee0, kTargetKind = 0x481f00, kHasNear = 0x482010,
                   kFindNear = 0x4820a0, kFocus = 0x482130, kFocusB = 0x4821a0, kRestore = 0x482250,
                   kClearMarks = 0x482210, kSetMarks = 0x482230, kSideRequest = 0x482290;
constexpr uint32_t kRuleB = 0x4798c0, kLocalSide = 0x436980, kCellAt = 0x42f730, kById = 0x477ae0,
                   kCameraGet = 0x403780, kCameraSet = 0x403560, kFocusUnit = 0x4529d0, kNetSend = 0x435b30;
constexpr uint32_t kSoundSwitch = 0x505594, kPlayerOut = 0x523ffc, kTypes = 0x51c020;
constexpr uint32_t kEntities = 0x2C000000, kCells = 0x2D000000;
// Cells are 23 bytes each and stored row by row, with the entity id as a word at +7.
constexpr int32_t kMapSize = 10;

class Turn : public Text2Test {
protected:
    Turn() {
        put32(0x5229c4, kEntities);
        for (uint32_t b = 0; b < 200 * 91; ++b) write8(ctx, kEntities + b, 0);
        // 0xffff means that nobody stands on the cell; zero would name entity 0.
        for (uint32_t c = 0; c < kMapSize * kMapSize; ++c) write16(ctx, kCells + 23 * c + 7, 0xffff);
        stand_in<kCellAt>(2, [](CpuContext& c) {
            int32_t x = arg_i32(c, 0), y = arg_i32(c, 1);
            if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize) return 0u;
            return kCells + 23 * static_cast<uint32_t>(y * kMapSize + x);
        });
        // Gives 0 for ids past the table and for free records, which also covers the 0xffff of an
        // empty cell.
        stand_in<kById>(1, [](CpuContext& c) {
            uint32_t id = arg(c, 0);
            return id < 200 && read8(c, kEntities + 91 * id + 22) != 0 ? kEntities + 91 * id : 0u;
        });
        stand_in<kLocalSide>(0, [](CpuContext&) { return 1u; });
        // The rule pass marks every entity of another side 4 and leaves the local ones at 0.
        stand_in<kRuleB>(1, [](CpuContext& c) {
            for (uint32_t i = 0; i < 200; ++i) {
                uint32_t r = kEntities + 91 * i;
                if (read8(c, r + 22) != 0) write8(c, r + 79, read8(c, r + 69) == arg(c, 0) ? 0 : 4);
            }
            return 1u;
        });
    }
    // Entity id on cell (x, y), of side and type, its mark byte set to 9.
    void unit(uint32_t id, int32_t x, int32_t y, uint8_t side, uint8_t type = 0) {
        uint32_t r = kEntities + 91 * id;
        write8(ctx, r + 22, 5);
        write8(ctx, r + 69, side);
        write8(ctx, r + 76, type);
        write8(ctx, r + 79, 9);
        write16(ctx, kCells + 23 * static_cast<uint32_t>(y * kMapSize + x) + 7, static_cast<uint16_t>(id));
    }
    // u passes a signed coordinate as a guest word, which lets a test ask for cells off the map.
    uint32_t kind_at(int32_t x, int32_t y) { return call_cdecl(kTargetKind, {u(x), u(y)}); }
};

TEST_F(Turn, CellTargetKindJudgesTheCellAndKeepsTheMarks) {
    unit(1, 4, 4, 1);
    EXPECT_EQ(kind_at(5, 5), 2u);  // empty, the local unit diagonally next to it
    EXPECT_EQ(read8(ctx, kEntities + 91 + 79), 9);
    // The local unit's own cell: the rule pass leaves its mark at 0, which gives kind 1.
    EXPECT_EQ(kind_at(4, 4), 1u);
    unit(2, 8, 8, 0);
    EXPECT_EQ(kind_at(7, 7), 0u);  // only an enemy around
    EXPECT_EQ(kind_at(8, 8), 0u);  // the enemy is marked by the rule pass
    // With this word set, the marks of the rule pass no longer count, so the enemy refused just
    // above is now accepted.
    put32(kPlayerOut, 1);
    EXPECT_EQ(kind_at(8, 8), 1u);  // all marks cleared first
    // Type records are 126 bytes; a 2 at +121 of type 3 refuses the cell even though the marks are
    // cleared.
    write8(ctx, kTypes + 126 * 3 + 121, 2);
    unit(3, 2, 2, 0, 3);
    EXPECT_EQ(kind_at(2, 2), 0u);
    // Every call must restore the marks it changed, on whichever path it returned.
    for (uint32_t id : {1u, 2u, 3u}) EXPECT_EQ(read8(ctx, kEntities + 91 * id + 79), 9) << id;
    EXPECT_EQ(kind_at(-1, 3), 0u);  // off the map: reported
}

TEST_F(Turn, NearbyUnitsAreFoundColumnsFirstWithinTheMap) {
    unit(1, 1, 0, 1);
    unit(2, 0, 1, 1);
    EXPECT_EQ(call_cdecl(kHasNear, {0, 0}), 1u);
    EXPECT_EQ(calls_to(kCellAt).size(), 6u);  // (-1, *) three misses, then (0, -1), (0, 0), (0, 1)
    // 77 is no coordinate on this map, so it shows whether an output was written.
    put32(0x2F000000, 77);
    put32(0x2F000004, 77);
    call_cdecl(kFindNear, {0, 0, 0x2F000000, 0x2F000004});
    // Unit 2 at (0, 1) has to win over unit 1 at (1, 0); a scan row by row would answer (1, 0).
    EXPECT_EQ(read32(ctx, 0x2F000000), 0u);
    EXPECT_EQ(read32(ctx, 0x2F000004), 1u);
    put32(0x2F000000, 77);
    call_cdecl(kFindNear, {8, 8, 0x2F000000, 0x2F000004});
    // When no unit is near, the output keeps its old value, so a caller can't take it for a
    // result.
    EXPECT_EQ(read32(ctx, 0x2F000000), 77u);
    EXPECT_EQ(call_cdecl(kHasNear, {8, 8}), 0u);
}

TEST_F(Turn, SoundAndCameraAreSavedAndPutBack) {
    put32(kSoundSwitch, 1);
    call_cdecl(kSuspend, {});
    EXPECT_EQ(read32(ctx, kSoundSwitch), 2u);
    // The old switch value is kept here until the resume, which puts it back and clears the copy.
    EXPECT_EQ(read32(ctx, 0x523ff8), 1u);
    call_cdecl(kResume, {});
    EXPECT_EQ(read32(ctx, kSoundSwitch), 1u);
    EXPECT_EQ(read32(ctx, 0x523ff8), 0u);

    stand_in<kCameraGet>(6, [](CpuContext& c) {
        // Six distinct numbers, so that a swapped component shows up in the calls below.
        for (uint32_t i = 0; i < 6; ++i) write32(c, arg(c, i), 100 + i);  // px, py, pz, tx, ty, tz
        return 0u;
    });
    stand_in<kCameraSet>(6);
    stand_in<kFocusUnit>(6);
    for (uint32_t routine : {kFocus, kFocusB}) {
        text2_calls().clear();
        call_cdecl(routine, {3, 4});
        // Both heights become 1600 while the other four components stay as they were read.
        EXPECT_EQ(calls_to(kCameraSet)[0].args, (std::vector<uint32_t>{100, 101, 1600, 103, 104, 1600}));
        EXPECT_EQ(calls_to(kFocusUnit)[0].args, (std::vector<uint32_t>{3, 4, 6, 5, 1, 1}));
    }
    // The saved copy is laid out with z first, so the restore has to reorder it to pass x, y, z
    // again.
    EXPECT_EQ(read32(ctx, 0x524010), 102u);  // position z first
    text2_calls().clear();
    call_cdecl(kRestore, {});
    EXPECT_EQ(calls_to(kCameraSet)[0].args, (std::vector<uint32_t>{100, 101, 102, 103, 104, 105}));
}

TEST_F(Turn, MarksAndTheSideRequest) {
    unit(1, 0, 0, 1);
    call_cdecl(kSetMarks, {});
    EXPECT_EQ(read8(ctx, kEntities + 91 + 79), 3);
    EXPECT_EQ(read8(ctx, kEntities + 79), 0);  // a free record is left alone
    call_cdecl(kClearMarks, {});
    EXPECT_EQ(read8(ctx, kEntities + 91 + 79), 0);

    std::vector<uint8_t> sent;
    stand_in<kNetSend>(3, [&sent](CpuContext& c) {
        for (uint32_t i = 0; i < 538; ++i) sent.push_back(read8(c, arg(c, 1) + i));
        return 1u;
    });
    write8(ctx, 0x509e32, 2);
    // Word 2 of the table, picked by the 2 stored above, holds 3, which becomes the destination of
    // the request.
    put32(0x504628 + 8, 3);
    call_cdecl(kSideRequest, {});
    ASSERT_EQ(sent.size(), 538u);
    EXPECT_EQ(calls_to(kNetSend)[0].args[0], 3u);
    EXPECT_EQ(sent[0], 4);
    // Kind 4 with subkind 27 is the entity table request that the message handler answers with 28.
    EXPECT_EQ(sent[6], 27);
    EXPECT_EQ(sent[100], 0);
}

// The callback object.
uint32_t g_seen_this = 0, g_seen_a = 0, g_seen_b = 0;
// Stands for a thiscall method: the object comes in ecx and the two stack arguments are popped by
// the callee.
void member(CpuContext& ctx) {
    g_seen_this = ctx.ecx;
    g_seen_a = arg(ctx, 0);
    g_seen_b = arg(ctx, 1);
    return_stdcall(ctx, 2, 0);
}

class Callback : public Text2Test {};

TEST_F(Callback, InvokeCallsTheBoundMemberAndAnswersOne) {
    register_function(0x7E002000, member);
    // The object's three words are its method table, the bound object and the member function to
    // call on it.
    put_words(0x2F000000, {0x4b2000, 0x2F100000, 0x7E002000});
    EXPECT_EQ(call_thiscall(0x4807a0, 0x2F000000, {5, 6}), 1u);
    EXPECT_EQ(g_seen_this, 0x2F100000u);
    EXPECT_EQ(g_seen_a, 5u);
    EXPECT_EQ(g_seen_b, 6u);
}

// The argument decides about freeing: 0 only resets the method table to the base's and returns the
// object, 1 also passes the object to the release routine.
TEST_F(Callback, DestroyRestoresTheBaseAndFreesOnlyWhenAsked) {
    stand_in<0x4ae7a0>(1);
    put_words(0x2F000000, {0x4b2000, 0, 0});
    EXPECT_EQ(call_thiscall(0x480780, 0x2F000000, {0}), 0x2F000000u);
    EXPECT_EQ(read32(ctx, 0x2F000000), 0x4b13a4u);
    EXPECT_TRUE(calls_to(0x4ae7a0).empty());
    call_thiscall(0x480780, 0x2F000000, {1});
    ASSERT_EQ(calls_to(0x4ae7a0).size(), 1u);
    EXPECT_EQ(calls_to(0x4ae7a0)[0].args[0], 0x2F000000u);
}

}  // namespace
}  // namespace recomp::test
