// The map's tests: a map of the test's size in a block of its own, world tables D, B and E in blocks of their
// own, and recording doubles at the neighbours the map calls.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "support/game_fixture_map.h"

namespace recomp::test {

// A call that a double saw: its address and its stack arguments.
struct MapCall {
    uint32_t target;
    std::vector<uint32_t> args;
    bool operator==(const MapCall&) const = default;
};

struct MapLog {
    std::vector<MapCall> calls;           // every double's calls, in order
    std::deque<double> real_draws;        // what random_int leaves on the x87 stack, in order (then 0)
    std::deque<uint32_t> int_draws;       // what random_int_b answers, in order (then 0)
    std::vector<std::string> placed;      // the names table_e_op_b was given
    uint32_t next_slot = 0;               // table_e_op_b's next slot; 0xffffffff refuses
    std::vector<uint32_t> refused_slots;  // table_e_mark answers 0 for these
    uint32_t progress_check = 0;          // what progress_check_c answers
    uint32_t engine_answer = 1;           // what table_b_engine_update answers
    bool refuse_block = false;            // tracked_alloc fails
    bool refuse_free = false;             // tracked_free fails
    uint32_t refuse_object = 0xFFFFFFFFu; // table_d_add fails for the object of this cell index
    bool fail_file = false;               // file_read and file_write fail
    std::vector<uint8_t> file;            // what map_write wrote; what map_read reads
    uint32_t file_pos = 0;
    // The engine's collision test: the hits of the next collide calls (per call: planes' constants; an empty
    // list is a hit without planes), and whether each call hits.
    std::deque<bool> collide_hits;
    std::deque<std::vector<int32_t>> hit_planes;
    std::vector<int32_t> recorded;        // planes recorded since the segment was set
};
MapLog& map_log();

class MapTest : public GameTest {
public:
    static constexpr uint32_t kMapBlock = 0x20000000, kTableD = 0x20100000, kTableE = 0x20200000,
                              kTableB = 0x20300000, kEntities = 0x20400000;

protected:
    MapTest();

    // map_create on a header of columns x rows (through the real map_create and map_fill).
    void make_map(uint32_t columns, uint32_t rows);
    uint32_t cell(uint32_t x, uint32_t y) const;
    uint8_t byte(uint32_t x, uint32_t y, uint32_t offset) const;
    void set_byte(uint32_t x, uint32_t y, uint32_t offset, uint8_t v);
    int32_t height(uint32_t x, uint32_t y) const;
    void set_height(uint32_t x, uint32_t y, int32_t h);
    // The z of the placed object of a cell, and of table D record id.
    int32_t object_z(uint32_t x, uint32_t y) const;
    void set_object_z(uint32_t x, uint32_t y, int32_t z);
    uint32_t table_d_record(uint32_t id) const;
    uint32_t table_e_record(uint32_t slot) const;
    // Calls of one double, in order.
    std::vector<std::vector<uint32_t>> calls_to(uint32_t target) const;
};

// Addresses of the neighbours doubled.
inline constexpr uint32_t kTableEMarkFn = 0x406960, kTableEOpBFn = 0x4069c0, kRandomRealFn = 0x4638e0,
                          kRandomIntBFn = 0x463870, kDebugReportFn = 0x453e00, kPresentEventAbFn = 0x4147d0,
                          kPresentEventVFn = 0x4131c0, kPresentEventFocusFn = 0x414360,
                          kPresentEventAeFn = 0x4157b0, kPresentEventTailBFn = 0x415e90,
                          kPresentEventTailCFn = 0x4160f0, kTextPagesReadBFn = 0x43e850,
                          kTableBEngineUpdateFn = 0x404e30, kProgressCheckCFn = 0x43b1f0, kEntityByIdFn = 0x477ae0,
                          kTableDAddFn = 0x404ae0, kSetSegmentFn = 0x403e90, kCollideFn = 0x403ff0,
                          kPlanesFn = 0x403e20;

}  // namespace recomp::test
