/*
 * Sets the guest's memory and routines up for the result screen tests. The constructor runs after
 * SavedTest's, puts the progress accessors back as translated code, doubles the neighbouring
 * routines and writes the format texts the screen reads. The side helpers then fill the progress
 * record in guest memory, where the translated code finds it.
 */
#include "saved_games/result_fixture.h"

namespace recomp::test {

ResultTest::ResultTest() {
    for (uint32_t address : {0x43b6e0u, 0x43b700u, 0x43bd60u, 0x43b930u, 0x43b600u, 0x43aff0u, 0x43b0f0u,
                             0x43b160u, 0x43b2e0u, 0x47b1e0u, 0x477ae0u})
        translated(address);
    game_double<0x43ba10>("progress_setup_screen4");
    game_double<0x478e50>("entity_store_collect_map", 1);
    game_double<0x478910>("entity_store_copy_group", 2);
    game_double<0x43bbd0>("progress_entries_update");
    game_double<0x43c760>("panel_op_c", 2);
    game_double<0x43c630>("panel_set_colour");
    game_double<0x40b470>("sequence_text_release");
    game_double<0x43b1f0>("progress_check_c", 0, 0);
    game_double<0x419ba0>("mission_title_text", 2);
    plan(0x419ba0).effect = [](CpuContext& c) {
        write_guest_cstr(c, arg(c, 1), "#12345 " + read_guest_cstr(c, arg(c, 0)));
        return 1u;
    };
    game_double<0x419ce0>("mission_text_helper_a", 1);
    // Undoes the prefix of the title double above: for "#12345 Bridge" at address p it returns p +
    // 7, the "B", and a text without '#' comes back at p.
    plan(0x419ce0).effect = [](CpuContext& c) { return arg(c, 0) + (read8(c, arg(c, 0)) == '#' ? 7u : 0u); };
    game_double<0x43aaf0>("text_record_select", 1);
    plan(0x43aaf0).effect = [](CpuContext& c) {
        // Clearing a record's first word is what record_active later reads as 0; indices from 30
        // up write nothing.
        if (arg(c, 0) < 30) write32(c, 0x508bc0 + 119 * arg(c, 0), 0);
        return 1u;
    };
    put32(0x5229c4, result_at::entity_table);
    put_text(0x4caf50, "nobody");
    put_text(0x4c11cc, "%d");
    put_text(0x4caf08, "%d/%d");
    put_text(0x4c12f4, "%s %d");
    put_text(0x4caf10, "[%s]");
    put_text(0x4caf30, "%s %d");
    put_text(0x4caf3c, "%s %d %s");
    put_text(0x4cae40, "%sanim.spr");
    put_text(0x4cae34, "%sanim.bmp");
    put_text(0x4cae2c, "7,8");
}

void ResultTest::sides(uint32_t n, std::initializer_list<uint32_t> present_sides) {
    write8(ctx, result_at::side_count, static_cast<uint8_t>(n));
    // All four flags are cleared first, so that a side from an earlier call does not stay present.
    for (uint32_t i = 0; i < 4; ++i) put32(result_at::present + 4 * i, 0);
    for (uint32_t s : present_sides) put32(result_at::present + 4 * s, 1);
    for (uint32_t i = 0; i < 4; ++i) put_text(result_at::names + 20 * i, "Side " + std::to_string(i));
}

void ResultTest::side_total(uint32_t side, int32_t total) {
    // Entries lie 40 bytes apart: side 2's total is at entries + 80 + 0x1c.
    put32(result_at::entries + 40 * side + 0x1c, static_cast<uint32_t>(total));
}

void ResultTest::side_status(uint32_t side, uint32_t status) { put32(result_at::entries + 40 * side + 0x20, status); }

}  // namespace recomp::test
