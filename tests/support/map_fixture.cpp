/*
 * Runs map code against doubles registered at the guest addresses of the functions it calls. A
 * test scripts the doubles through one shared MapLog (refusals, queued draws, collision answers)
 * and reads from it what they recorded. The constructor resets that log, points the table words at
 * test blocks and registers the doubles; make_map must then build the map before the cell helpers
 * mean anything.
 */
#include "support/map_fixture.h"

#include "cpu/memory.h"
#include "cpu/x87.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

constexpr uint32_t kTableDRecordsWord = 0x4fa820, kTableDCountWord = 0x4fa7b0, kTableERecordsWord = 0x4fa828,
                   kTableBRecordsWord = 0x4fa80c, kTableBCountWord = 0x4fa7b4, kEntityTableWord = 0x5229c4;
// An entry is 74 bytes long, with the address of its block at offset 4.
constexpr uint32_t kTrackedTable = 0x50de50, kTrackedEntry = 74;

// Reads the arguments from the guest stack, so the doubles log before they return, while the
// call's frame is still in place.
std::vector<uint32_t> args_of(CpuContext& ctx, unsigned n) {
    std::vector<uint32_t> args;
    for (unsigned i = 0; i < n; ++i) args.push_back(arg(ctx, i));
    return args;
}
void log_call(CpuContext& ctx, uint32_t target, unsigned n) { map_log().calls.push_back({target, args_of(ctx, n)}); }

// The address is a template parameter because a guest function receives only the context and could
// not tell which address it stands in for.
template <uint32_t Target, unsigned N, uint32_t Result>
void recorder(CpuContext& ctx) {
    log_call(ctx, Target, N);
    return_cdecl(ctx, Result);
}

// Hands out handle 5 through the first argument and stores the block's address in entry 5 of the
// tracked table, at 0x50de50 + 74 * 5 + 4 = 0x50dfc6. A refusal writes neither.
void tracked_alloc(CpuContext& ctx) {
    log_call(ctx, 0x44af30, 3);
    if (map_log().refuse_block) return return_cdecl(ctx, 0);
    write32(ctx, arg(ctx, 0), 5);
    write32(ctx, kTrackedTable + kTrackedEntry * 5 + 4, MapTest::kMapBlock);
    return_cdecl(ctx, 1);
}

void tracked_free(CpuContext& ctx) {
    log_call(ctx, 0x44b070, 1);
    return_cdecl(ctx, map_log().refuse_free ? 0 : 1);
}

// Only the count goes to 0; the records keep their old bytes until table_d_add overwrites them.
void table_d_clear(CpuContext& ctx) {
    log_call(ctx, 0x404aa0, 0);
    write32(ctx, kTableDCountWord, 0);
    return_cdecl(ctx, 1);
}

// table_d_add: the record at the count, filled as the table's code fills it.
void table_d_add(CpuContext& ctx) {
    uint32_t n = read32(ctx, kTableDCountWord);
    // The count grows before the refusal is decided, so a refused object still uses up its number:
    // with refuse_object 3 and a count of 3, the count becomes 4 while record 3 and the caller's
    // id stay unwritten.
    write32(ctx, kTableDCountWord, n + 1);
    if (n == map_log().refuse_object) return return_cdecl(ctx, 0);  // the engine lacks the model
    uint32_t r = MapTest::kTableD + 70 * n;
    write32(ctx, r + 16, arg(ctx, 1));
    write32(ctx, r + 20, arg(ctx, 2));
    write32(ctx, r + 24, arg(ctx, 3));
    write8(ctx, r + 68, static_cast<uint8_t>(arg(ctx, 7)));
    write8(ctx, r + 69, static_cast<uint8_t>(arg(ctx, 8)));
    write16(ctx, arg(ctx, 9), static_cast<uint16_t>(n));
    return_cdecl(ctx, 1);
}

// Puts a slot back to 0xff at offset 64, the state the constructor gives all 81 slots. Slots above
// 80 lie outside the table and are refused, as are those a test lists.
void table_e_mark(CpuContext& ctx) {
    log_call(ctx, kTableEMarkFn, 1);
    uint32_t slot = arg(ctx, 0);
    for (uint32_t refused : map_log().refused_slots)
        if (refused == slot) return return_cdecl(ctx, 0);
    if (slot > 80) return return_cdecl(ctx, 0);
    write8(ctx, MapTest::kTableE + 66 * slot + 64, 0xff);
    return_cdecl(ctx, 1);
}

void table_e_op_b(CpuContext& ctx) {
    log_call(ctx, kTableEOpBFn, 15);
    // The logged argument is only a pointer, so the text itself is copied now, before the caller
    // can reuse its buffer.
    map_log().placed.push_back(read_guest_cstr(ctx, arg(ctx, 0)));
    uint32_t slot = map_log().next_slot;
    // A next_slot of 0xFFFFFFFF is answered as it is and not advanced, so the refusal lasts until
    // the test sets another slot.
    if (slot == 0xFFFFFFFFu) return return_cdecl(ctx, slot);
    map_log().next_slot = slot + 1;
    uint32_t r = MapTest::kTableE + 66 * slot;
    write32(ctx, r + 16, arg(ctx, 1));
    write32(ctx, r + 20, arg(ctx, 2));
    write32(ctx, r + 24, arg(ctx, 3));
    write8(ctx, r + 64, static_cast<uint8_t>(arg(ctx, 13)));
    write8(ctx, r + 65, static_cast<uint8_t>(arg(ctx, 14)));
    return_cdecl(ctx, slot);
}

// Answers the queued draws in order, then 0 once the queue is empty. The value goes back on the
// x87 stack, where a floating-point result belongs, while random_int_b answers in eax.
void random_real(CpuContext& ctx) {
    log_call(ctx, kRandomRealFn, 2);
    double v = 0;
    if (!map_log().real_draws.empty()) {
        v = map_log().real_draws.front();
        map_log().real_draws.pop_front();
    }
    fpu_push(ctx, v);
    return_cdecl(ctx, 0);
}

void random_int_b(CpuContext& ctx) {
    log_call(ctx, kRandomIntBFn, 4);
    uint32_t v = 0;
    if (!map_log().int_draws.empty()) {
        v = map_log().int_draws.front();
        map_log().int_draws.pop_front();
    }
    return_cdecl(ctx, v);
}

void progress_check_c(CpuContext& ctx) {
    log_call(ctx, kProgressCheckCFn, 0);
    return_cdecl(ctx, map_log().progress_check);
}

void table_b_engine_update(CpuContext& ctx) {
    log_call(ctx, kTableBEngineUpdateFn, 7);
    return_cdecl(ctx, map_log().engine_answer);
}

// entity_by_id: records of the test's entity block; a strength of 0 is refused.
void entity_by_id(CpuContext& ctx) {
    log_call(ctx, kEntityByIdFn, 1);
    // Only the low 16 bits of the argument count as the id: 0x10003 finds entity 3, at 273 bytes
    // into the block.
    uint32_t id = arg(ctx, 0) & 0xffff;
    uint32_t e = MapTest::kEntities + 91 * id;
    return_cdecl(ctx, id < 200 && read8(ctx, e + 22) != 0 ? e : 0);
}

void file_write(CpuContext& ctx) {
    log_call(ctx, 0x438bf0, 3);
    if (map_log().fail_file) return return_cdecl(ctx, 0);
    uint32_t buffer = arg(ctx, 1), n = arg(ctx, 2);
    for (uint32_t i = 0; i < n; ++i) map_log().file.push_back(read8(ctx, buffer + i));
    return_cdecl(ctx, 1);
}

// Reads from its own position in the bytes file_write appended, so a test can save and then load
// from the start. When the bytes run out, the rest of the buffer stays untouched and the answer is
// still 1.
void file_read(CpuContext& ctx) {
    log_call(ctx, 0x438bd0, 3);
    if (map_log().fail_file) return return_cdecl(ctx, 0);
    uint32_t buffer = arg(ctx, 1), n = arg(ctx, 2);
    MapLog& log = map_log();
    for (uint32_t i = 0; i < n && log.file_pos < log.file.size(); ++i) write8(ctx, buffer + i, log.file[log.file_pos++]);
    return_cdecl(ctx, 1);
}

// The engine's collision test: the segment set clears the recorded hits; each collide call takes its answer
// and planes from the queues; the planes read back what was recorded, with a horizontal normal of 1.0.
void set_segment(CpuContext& ctx) {
    log_call(ctx, kSetSegmentFn, 3);
    map_log().recorded.clear();
    return_cdecl(ctx, 0);
}
void collide(CpuContext& ctx) {
    log_call(ctx, kCollideFn, 2);
    MapLog& log = map_log();
    bool hit = false;
    if (!log.collide_hits.empty()) {
        hit = log.collide_hits.front();
        log.collide_hits.pop_front();
    }
    // Planes leave their queue only on a hit: with hits {false, true} and one list queued, the
    // second call records it. Several hits add up until the next segment is set.
    if (hit && !log.hit_planes.empty()) {
        for (int32_t d : log.hit_planes.front()) log.recorded.push_back(d);
        log.hit_planes.pop_front();
    }
    return_cdecl(ctx, hit ? 1 : 0);
}
// Writes 16 bytes a plane, the distance at offset 12, and stops at ten. Recorded distances {100,
// 200} land at offsets 12 and 28, and the answer is 2.
void planes(CpuContext& ctx) {
    log_call(ctx, kPlanesFn, 1);
    uint32_t buffer = arg(ctx, 0);
    uint32_t n = 0;
    for (int32_t d : map_log().recorded) {
        if (n == 10) break;
        uint32_t p = buffer + 16 * n++;
        write32(ctx, p, 0);
        write32(ctx, p + 4, 0);
        write32(ctx, p + 8, 16384);
        write32(ctx, p + 12, static_cast<uint32_t>(d));
    }
    return_cdecl(ctx, n);
}

}  // namespace

// One static log, since the doubles are plain functions with no way to reach the fixture object.
MapLog& map_log() {
    static MapLog log;
    return log;
}

MapTest::MapTest() {
    // The log outlives a test, so queues and refusals left by the one before must go first.
    map_log() = {};
    put_map_data();
    put32(kTableDRecordsWord, kTableD);
    put32(kTableERecordsWord, kTableE);
    put32(kTableBRecordsWord, kTableB);
    put32(kEntityTableWord, kEntities);
    for (uint32_t slot = 0; slot < 81; ++slot) write8(ctx, kTableE + 66 * slot + 64, 0xff);
    register_function(0x44af30, tracked_alloc);
    register_function(0x44b070, tracked_free);
    register_function(0x404aa0, table_d_clear);
    register_function(kTableDAddFn, table_d_add);
    register_function(kTableEMarkFn, table_e_mark);
    register_function(kTableEOpBFn, table_e_op_b);
    register_function(kRandomRealFn, random_real);
    register_function(kRandomIntBFn, random_int_b);
    register_function(kDebugReportFn, recorder<kDebugReportFn, 4, 0>);
    register_function(kProgressCheckCFn, progress_check_c);
    register_function(kTableBEngineUpdateFn, table_b_engine_update);
    register_function(kEntityByIdFn, entity_by_id);
    register_function(0x438bf0, file_write);
    register_function(0x438bd0, file_read);
    register_function(kSetSegmentFn, set_segment);
    register_function(kCollideFn, collide);
    register_function(kPlanesFn, planes);
    register_function(kPresentEventAbFn, recorder<kPresentEventAbFn, 3, 1>);
    register_function(kPresentEventVFn, recorder<kPresentEventVFn, 2, 1>);
    register_function(kPresentEventFocusFn, recorder<kPresentEventFocusFn, 2, 1>);
    register_function(kPresentEventAeFn, recorder<kPresentEventAeFn, 3, 1>);
    register_function(kPresentEventTailBFn, recorder<kPresentEventTailBFn, 1, 1>);
    register_function(kPresentEventTailCFn, recorder<kPresentEventTailCFn, 5, 1>);
    register_function(kTextPagesReadBFn, recorder<kTextPagesReadBFn, 8, 1>);
}

void MapTest::make_map(uint32_t columns, uint32_t rows) {
    put32(0x4fd227, rows);
    put32(0x4fd22b, columns);
    // A cell byte that making the map leaves unset then reads 0xcd instead of passing for a 0. The
    // fill covers 1764 cells of 23 bytes.
    for (uint32_t i = 0; i < 40572; ++i) write8(ctx, kMapBlock + i, 0xcd);  // a fresh block's leftovers
    ASSERT_EQ(call_cdecl(0x42eb70, {}), 1u);
    // Only the calls are dropped, so that a test sees just its own; refusals and draws still
    // queued stay in force.
    map_log().calls.clear();
}

// Cells lie row by row, 23 bytes each; base and row length are read from guest memory at each
// call. With 10 cells a row, cell (3, 2) starts 23 * 23 = 529 bytes in. Coordinates are not
// checked.
uint32_t MapTest::cell(uint32_t x, uint32_t y) const {
    return read32(ctx, 0x4feb6c) + 23 * (y * read32(ctx, 0x4feb78) + x);
}
uint8_t MapTest::byte(uint32_t x, uint32_t y, uint32_t offset) const { return read8(ctx, cell(x, y) + offset); }
void MapTest::set_byte(uint32_t x, uint32_t y, uint32_t offset, uint8_t v) { write8(ctx, cell(x, y) + offset, v); }
int32_t MapTest::height(uint32_t x, uint32_t y) const { return read_i32(ctx, cell(x, y) + 1); }
void MapTest::set_height(uint32_t x, uint32_t y, int32_t h) { write32(ctx, cell(x, y) + 1, static_cast<uint32_t>(h)); }
uint32_t MapTest::table_d_record(uint32_t id) const { return kTableD + 70 * id; }
uint32_t MapTest::table_e_record(uint32_t slot) const { return kTableE + 66 * slot; }
// Follows the 16-bit table D id at offset 5 of the cell to the record's third coordinate, so the
// cell must already hold an object's id.
int32_t MapTest::object_z(uint32_t x, uint32_t y) const {
    return read_i32(ctx, table_d_record(read16(ctx, cell(x, y) + 5)) + 24);
}
void MapTest::set_object_z(uint32_t x, uint32_t y, int32_t z) {
    write32(ctx, table_d_record(read16(ctx, cell(x, y) + 5)) + 24, static_cast<uint32_t>(z));
}

// Argument lists come in call order. table_d_add logs nothing, so its effects show only in the
// table D records and count.
std::vector<std::vector<uint32_t>> MapTest::calls_to(uint32_t target) const {
    std::vector<std::vector<uint32_t>> out;
    for (const MapCall& c : map_log().calls)
        if (c.target == target) out.push_back(c.args);
    return out;
}

}  // namespace recomp::test
