// Fixture for the entity table's translations: the entity data laid down, recording doubles at the addresses
// of its neighbours (tracked blocks, files, map cells, progress record, table A, the rules and settings), and
// helpers to lay down entity records, types and definition entries.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "cpu/guest_calls.h"
#include "support/game_fixture.h"
#include "support/game_fixture_world.h"

namespace recomp::test {

// What the neighbours' doubles saw, and how they answer.
struct EntityLog {
    struct Call {
        uint32_t routine;
        std::vector<uint32_t> args;
    };
    std::vector<Call> calls;
    std::vector<uint32_t> report_lines;
    std::vector<uint32_t> report_sources;
    std::vector<std::vector<uint32_t>> reports;  // the first four words of each report

    bool alloc_fails = false;
    uint32_t next_block = 0x30000000;
    uint32_t file_result = 1;
    std::vector<uint8_t> file_image;   // what file_read delivers
    std::vector<uint8_t> written;      // what file_write was given
    uint32_t progress_u8_261 = 0;
    uint32_t object_release_result = 1;
    uint32_t mark_cells_result = 1;
    uint32_t options_f0 = 1;
    uint32_t near_item8_holder = 0;
    uint32_t set_model_result = 1;
    uint32_t voice_release_result = 1;
    // The store's neighbours.
    uint32_t groups_in_play = 4;   // progress_u8_280
    uint32_t game_kind = 1;        // progress_u8_464
    uint32_t progress_488 = 0, progress_504 = 0, sides_present = 1;
    double die = 3.0;              // random_int(1, 6) leaves this on the x87 stack
    uint32_t string_table = 0xFFFFFFFFu;
    std::vector<uint32_t> selected_tables;
    std::vector<uint32_t> strings;  // strtab_get(60 + k) answers strings[k], 0 past the end

    std::vector<uint32_t> calls_of(uint32_t routine) const;  // the first argument of each call of routine
};

// Neighbour addresses the doubles stand at.
inline constexpr uint32_t kTrackedAllocAt = 0x44af30, kTrackedFreeAt = 0x44b070, kFileReadAt = 0x438bd0,
                          kFileWriteAt = 0x438bf0, kMapCellAtAt = 0x42f730, kMapCellSetMarkAt = 0x42f790,
                          kProgressU8At = 0x43b280, kProgressEntryAt = 0x43ba00, kObjectReleaseAt = 0x405350,
                          kMarkCellsAt = 0x47a240, kVoiceReleaseAt = 0x47b5c0, kOptionsSetF0At = 0x460450,
                          kNearItem8HolderAt = 0x46fad0, kTableASetModelAt = 0x4052b0, kRandomIntAt = 0x4638e0,
                          kResetStatsAt = 0x4759e0;

// The doubles' map: 10 x 10 cells of 23 bytes, the entity id at +7; the progress entries of 40 bytes.
inline constexpr uint32_t kMapCells = 0x20100000, kMapWidth = 10, kCellSize = 23, kProgressEntries = 0x20200000;
inline constexpr uint32_t map_cell(uint32_t x, uint32_t y) { return kMapCells + (y * kMapWidth + x) * kCellSize; }

class EntityTest : public GameTest {
protected:
    EntityTest();

    EntityLog& log();

    // Opens the table through entity_table_open; answers record 0.
    uint32_t open_table();
    uint32_t entity(uint32_t id) const;
    // An entity in use: strength 1, the given type, side and cell; its id written into the cell.
    uint32_t put_entity(uint32_t id, uint8_t type, uint8_t side, uint8_t x, uint8_t y);
    // A byte of a record.
    void set(uint32_t record, uint32_t offset, uint8_t v) { write8(ctx, record + offset, v); }
    uint8_t get(uint32_t record, uint32_t offset) const { return read8(ctx, record + offset); }

    static uint32_t type_record(uint32_t t) { return 0x51c020 + 126 * t; }
    static uint32_t def42(uint32_t i) { return 0x517bb0 + 42 * i; }
    static uint32_t def67(uint32_t i) { return 0x51b2c0 + 67 * i; }
};

}  // namespace recomp::test
