// The close-view announcements.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kEventE = 0x40f420, kEventF = 0x40f8f0, kEventG = 0x40fbe0, kEventH = 0x40ff30;
constexpr uint32_t kLine = 0x4fcb54, kRunning = 0x4fe640;

class Announcements : public PresenterTest {
protected:
    Announcements() {
        presenter_neighbours();
        write8(ctx, 0x509e32, 1);
        put32(0x514328, 7);  // the current string table
        set_type(3, 0, 0, 0, 10);
        // Side 1 matches the byte at 0x509e32, which makes this an entity that is announced.
        e = place_entity(4, 2, 5, 3, 1);
        write32(ctx, object(5 * 8 + 2) + 24, 100);
        write_guest_cstr(ctx, kLine, "before");
        plan(0x4039a0).effect = [this](CpuContext& c) {
            angles.push_back(static_cast<int16_t>(read16(c, arg(c, 1) + 4)));
            for (uint32_t i = 0; i < 3; ++i) write32(c, arg(c, 2) + 4 * i, read32(c, arg(c, 0) + 4 * i));
            return 1u;
        };
        plan(0x40b6f0).effect = [](CpuContext& c) {
            if (read32(c, kRunning) != 0) write32(c, kRunning, read32(c, kRunning) - 1);
            return 1u;
        };
    }
    std::vector<uint32_t> tables() const {
        std::vector<uint32_t> out;
        for (const ActionCall& c : calls_named("strtab_select")) out.push_back(c.args[0]);
        return out;
    }
    std::vector<int16_t> angles;
    uint32_t e = 0;
    // The close view of the entity's cell: look at the object raised by the lift, eye `back` behind and 3200 up.
    std::array<int32_t, 6> view(int32_t back) const {
        return {6400, 16000 + back, 100 + 1600 + 3200, 6400, 16000, 100 + 1600};
    }
};

TEST_F(Announcements, KindFourFliesOrbitsWaitsAndFliesBackSilently) {
    put32(kRunning, 43);  // run_frame counts it down: the orbit leaves three effects running
    ASSERT_EQ(call_cdecl(kEventE, {2, 5, 0x104}), 1u) << "the low byte of the kind";
    EXPECT_EQ(six("camera_move_to", 0), view(3200));
    EXPECT_EQ(six("camera_move_to", 1), camera);
    EXPECT_EQ(angles, std::vector<int16_t>(40, 100));
    EXPECT_EQ(frames(), 43u) << "forty orbit frames and the wait for three effects";
    EXPECT_EQ(count("sample_load"), 0u);
    EXPECT_EQ(count("sample_play"), 0u);
    EXPECT_EQ(count("spawn_effect_d"), 1u);
    EXPECT_EQ(read_guest_bytes(ctx, kLine), "before");
    EXPECT_EQ(read16(ctx, 0x4fcbd4), 0xF800);
    EXPECT_EQ(read16(ctx, 0x4fcbd6), 0x6000);
    // Table 3 serves the presenter, then table 7, which the fixture made current, is put back.
    EXPECT_EQ(tables(), (std::vector<uint32_t>{3, 7}));
}

TEST_F(Announcements, KindOneShowsItsStringSoundAndEffects) {
    ASSERT_EQ(call_cdecl(kEventE, {2, 5, 1}), 1u);
    EXPECT_EQ(read_guest_bytes(ctx, kLine), "s14");
    EXPECT_EQ(calls_named("sample_load")[0].text, "d8/" + action2_data::sample_name(0x4c1154));
    EXPECT_EQ(calls_named("sample_load")[0].args[4], 63u);
    EXPECT_EQ(calls_named("spawn_effect_h")[0].args, (std::vector<uint32_t>{2, 5, 4}));
    EXPECT_EQ(calls_named("spawn_effect_a")[0].args, (std::vector<uint32_t>{2, 5, 2, 5, 0}));
    EXPECT_EQ(calls_named("table_a_set_active")[0].args, (std::vector<uint32_t>{5, 5}));
    EXPECT_EQ(count("sample_play"), 1u);
    EXPECT_EQ(count("sample_free"), 1u);
    EXPECT_EQ(count("report"), 0u);
}

TEST_F(Announcements, AnotherSidesEntityIsNotAnnounced) {
    // Byte 69 holds the entity's side, and 2 differs from the fixture's 1. E leaves before it
    // touches the string table, F only after selecting table 3, and both return 1 because an event
    // that is not shown is no failure.
    write8(ctx, e + 69, 2);
    EXPECT_EQ(call_cdecl(kEventE, {2, 5, 1}), 1u);
    EXPECT_EQ(tables(), std::vector<uint32_t>{});
    EXPECT_EQ(call_cdecl(kEventF, {2, 5}), 1u);
    EXPECT_EQ(tables(), std::vector<uint32_t>{3}) << "f leaves table 3 selected";
    EXPECT_EQ(frames(), 0u);
}

TEST_F(Announcements, EventFTurnsTheOtherWayAndStaysClose) {
    ASSERT_EQ(call_cdecl(kEventF, {2, 5}), 1u);
    EXPECT_EQ(read_guest_bytes(ctx, kLine), "s5");
    EXPECT_EQ(six("camera_move_to", 0), view(6400));
    EXPECT_EQ(count("camera_move_to"), 1u) << "no flight back";
    EXPECT_EQ(angles, std::vector<int16_t>(40, -40));
    EXPECT_EQ(read32(ctx, 0x4fae80), 3u);
    EXPECT_EQ(tables(), (std::vector<uint32_t>{3, 7}));
    // The lookups and the per-frame calls are filtered out, which leaves the order that matters:
    // the sample starts before the flight in and is freed after it, and the old string table comes
    // back last.
    EXPECT_EQ(names_without({"run_frame", "engine_map_point3s", "camera_set", "map_cell_at", "entity_by_id",
                             "table_d_get", "entity_type_value_160", "data_path_fmt", "strtab_get"}),
              (std::vector<std::string>{"strtab_select", "camera_get", "sample_load", "spawn_event_effect_k37b",
                                        "sample_play", "camera_move_to", "sample_free", "strtab_select"}));
}

TEST_F(Announcements, EventGNamesTheEntityAndTheAmount) {
    // The amount is also a low byte: 0x305 gives the 5 that ends the line.
    ASSERT_EQ(call_cdecl(kEventG, {2, 5, 0x305}), 1u);
    EXPECT_EQ(read_guest_bytes(ctx, kLine), "Ork4 s4 5");
    EXPECT_EQ(six("camera_move_to", 1), camera);
    EXPECT_EQ(calls_named("sample_load")[0].args[4], 85u);
    write8(ctx, e + 69, 3);
    calls().clear();
    EXPECT_EQ(call_cdecl(kEventG, {2, 5, 1}), 1u);
    EXPECT_EQ(frames(), 0u) << "another side without the progress check";
    plan(0x43b1f0).result = 1;
    EXPECT_EQ(call_cdecl(kEventG, {2, 5, 1}), 1u);
    EXPECT_EQ(frames(), 40u) << "with the check any side below 4";
}

TEST_F(Announcements, EventHLooksFromTheScriptsHeightWithAnEmptyLine) {
    // Cell (3, 1): its object stands at (9600, 3200, 0).
    ASSERT_EQ(call_cdecl(kEventH, {3, 1, 4800}), 1u);
    EXPECT_EQ(calls_named("spawn_effect_d").at(0).args, (std::vector<uint32_t>{3, 1}));
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{9600, 6400, 4800, 9600, 3200, 0}));
    EXPECT_EQ(read_guest_bytes(ctx, kLine), "");
    EXPECT_EQ(angles, std::vector<int16_t>(40, 100));
    EXPECT_EQ(count("entity_by_id"), 0u);
    EXPECT_EQ(calls_named("sample_load")[0].args[4], 73u);
    EXPECT_EQ(six("camera_move_to", 1), camera);
}

TEST_F(Announcements, FailedLookupsReportTheirLines) {
    struct Case {
        uint32_t fn, x, line;
    } cases[] = {{kEventE, 20, 4534}, {kEventE, 3, 4558}, {kEventF, 20, 4817}, {kEventF, 3, 4829},
                 {kEventG, 20, 5022}, {kEventG, 3, 5034}, {kEventH, 20, 5241}};
    // x 20 has no cell and x 3 has a cell without an entity, each with its own report; H has just
    // the first case because it needs no entity. The extra third argument does not disturb F,
    // since under cdecl the caller clears the stack.
    for (const Case& c : cases) {
        calls().clear();
        EXPECT_EQ(call_cdecl(c.fn, {c.x, 5, 1}), 0u) << c.line;
        EXPECT_EQ(calls_named("report")[0].args[1], c.line);
    }
}

}  // namespace
}  // namespace recomp::test
