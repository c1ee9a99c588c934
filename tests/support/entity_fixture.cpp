/*
 * Stands recording doubles in for the routines around the entity table, so that its translations
 * run against answers that a test chooses. Test and doubles share one EntityLog: the test sets the
 * answers before a call, the doubles read them and note what they were given, and the test looks
 * at the notes afterwards. The constructor lays the data, registers the doubles and empties the
 * map's cells. A test then opens the table before it places entities, since record addresses are
 * counted from the pointer at 0x5229c4.
 */
#include "support/entity_fixture.h"

#include <algorithm>

#include "support/byte_results.h"

namespace recomp::test {
namespace {

// The log hangs on the context, not on the fixture object, because a double is a plain function
// that receives nothing but the context.
EntityLog& log_of(CpuContext& ctx) { return ctx.host_state().group<EntityLog>(); }

// The caller says how many argument words to copy, and they are noted before the double acts, so a
// call that is made to fail is listed too.
void record(CpuContext& ctx, uint32_t routine, unsigned args) {
    EntityLog::Call call{routine, {}};
    for (unsigned i = 0; i < args; ++i) call.args.push_back(arg(ctx, i));
    log_of(ctx).calls.push_back(call);
}

void debug_report(CpuContext& ctx) {
    log_of(ctx).report_lines.push_back(arg(ctx, 2));
    log_of(ctx).report_sources.push_back(arg(ctx, 3));
    log_of(ctx).reports.push_back({arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)});
    return_cdecl_void(ctx);
}
void tracked_alloc(CpuContext& ctx) {
    record(ctx, kTrackedAllocAt, 3);
    EntityLog& log = log_of(ctx);
    // A failed allocation writes neither the handle nor a block address, so the caller's variables
    // keep what they held.
    if (log.alloc_fails) return return_cdecl(ctx, 0);
    // Every allocation answers handle 7, whose block address lies at 0x50de50 + 74 * 7 + 4 =
    // 0x50e05a. A second allocation therefore replaces the first one's address there.
    uint32_t handle = 7;
    write32(ctx, arg(ctx, 0), handle);
    write32(ctx, 0x50de50 + 74 * handle + 4, log.next_block);
    // The fill also covers four bytes past the size asked for, so code that counts on zeros in a
    // new block meets 0xEE instead.
    for (uint32_t i = 0; i < arg(ctx, 1) + 4; ++i) write8(ctx, log.next_block + i, 0xEE);  // not cleared
    // Blocks start 0x100000 apart: the first at 0x30000000, the next at 0x30100000.
    log.next_block += 0x100000;
    return_cdecl(ctx, 1);
}
void tracked_free(CpuContext& ctx) {
    record(ctx, kTrackedFreeAt, 1);
    return_cdecl(ctx, 1);
}
// Copies no more than the smaller of the count asked for and the image's length. The answer is
// file_result either way, so a short image does not make the read fail by itself.
void file_read(CpuContext& ctx) {
    record(ctx, kFileReadAt, 3);
    EntityLog& log = log_of(ctx);
    uint32_t buffer = arg(ctx, 1), count = arg(ctx, 2);
    for (uint32_t i = 0; i < count && i < log.file_image.size(); ++i) write8(ctx, buffer + i, log.file_image[i]);
    return_cdecl(ctx, log.file_result);
}
// Keeps the last write's bytes only, and keeps them even when file_result is set to a failure.
void file_write(CpuContext& ctx) {
    record(ctx, kFileWriteAt, 3);
    EntityLog& log = log_of(ctx);
    log.written.clear();
    for (uint32_t i = 0; i < arg(ctx, 2); ++i) log.written.push_back(read8(ctx, arg(ctx, 1) + i));
    return_cdecl(ctx, log.file_result);
}
// Takes the low byte of each coordinate, so column 0x103 counts as 3, and answers 0 outside the 10
// x 10 cells. Cell (3, 2) is number 23 and lies at 0x20100000 + 23 * 23 = 0x20100211.
void map_cell_at(CpuContext& ctx) {
    uint32_t x = arg(ctx, 0) & 0xff, y = arg(ctx, 1) & 0xff;
    return_cdecl(ctx, x < kMapWidth && y < kMapWidth ? map_cell(x, y) : 0);
}
// The mark is the cell's first byte; the entity id at +7 stays. The coordinates are used as given
// here, without map_cell_at's masking or bounds, so they have to be 0 to 9.
void map_cell_set_mark(CpuContext& ctx) {
    record(ctx, kMapCellSetMarkAt, 3);
    write8(ctx, map_cell(arg(ctx, 0), arg(ctx, 1)), static_cast<uint8_t>(arg(ctx, 2)));
    return_cdecl_void(ctx);
}
// A byte result: AL over upper bytes that are not the value.
void progress_u8_261(CpuContext& ctx) {
    return_cdecl(ctx, al_result(static_cast<uint8_t>(log_of(ctx).progress_u8_261)));
}
void progress_entry(CpuContext& ctx) {
    record(ctx, kProgressEntryAt, 1);
    return_cdecl(ctx, kProgressEntries + 40 * arg(ctx, 0));
}
void object_release(CpuContext& ctx) {
    record(ctx, kObjectReleaseAt, 1);
    return_cdecl(ctx, log_of(ctx).object_release_result);
}
// Clears the entity's id from its anchor cell (the doubles' entities cover one cell).
void mark_cells(CpuContext& ctx) {
    record(ctx, kMarkCellsAt, 3);
    uint32_t id = arg(ctx, 0) & 0xffff;
    for (uint32_t c = 0; c < kMapWidth * kMapWidth; ++c) {
        uint32_t cell = kMapCells + c * kCellSize;
        // The new value is the call's second argument, not a fixed "no entity" value; the third
        // argument is only recorded.
        if (read16(ctx, cell + 7) == id) write16(ctx, cell + 7, static_cast<uint16_t>(arg(ctx, 1)));
    }
    return_cdecl(ctx, log_of(ctx).mark_cells_result);
}
void voice_release(CpuContext& ctx) {
    record(ctx, kVoiceReleaseAt, 0);
    return_cdecl(ctx, log_of(ctx).voice_release_result);
}
void options_set_f0(CpuContext& ctx) { return_cdecl(ctx, log_of(ctx).options_f0); }
void near_item8_holder(CpuContext& ctx) { return_cdecl(ctx, log_of(ctx).near_item8_holder); }
void table_a_set_model(CpuContext& ctx) {
    record(ctx, kTableASetModelAt, 2);
    return_cdecl(ctx, log_of(ctx).set_model_result);
}

void progress_u8_280(CpuContext& ctx) { return_cdecl(ctx, log_of(ctx).groups_in_play); }
void progress_u8_464(CpuContext& ctx) { return_cdecl(ctx, log_of(ctx).game_kind); }
void progress_488(CpuContext& ctx) { return_cdecl(ctx, log_of(ctx).progress_488); }
void progress_504(CpuContext& ctx) { return_cdecl(ctx, log_of(ctx).progress_504); }
void progress_count_a(CpuContext& ctx) { return_cdecl(ctx, log_of(ctx).sides_present); }
// The range asked for is recorded but not applied: the answer is die, whatever the bounds.
void random_int(CpuContext& ctx) {
    record(ctx, kRandomIntAt, 2);
    return_cdecl_float(ctx, log_of(ctx).die);
}
void strtab_current(CpuContext& ctx) { return_cdecl(ctx, log_of(ctx).string_table); }
// The choice becomes what strtab_current answers, so a routine that selects a table and then puts
// the earlier one back shows both steps in selected_tables, in order.
void strtab_select(CpuContext& ctx) {
    log_of(ctx).selected_tables.push_back(arg(ctx, 0));
    log_of(ctx).string_table = arg(ctx, 0);
    return_cdecl_void(ctx);
}
void strtab_get(CpuContext& ctx) {
    const std::vector<uint32_t>& strings = log_of(ctx).strings;
    // The subtraction is unsigned: string 62 gives strings[2], while 59 wraps to 0xFFFFFFFF, fails
    // the bound and answers 0.
    uint32_t k = arg(ctx, 0) - 60;
    return_cdecl(ctx, k < strings.size() ? strings[k] : 0);
}

}  // namespace

std::vector<uint32_t> EntityLog::calls_of(uint32_t routine) const {
    std::vector<uint32_t> firsts;
    // Calls stay in the order made, and one recorded without arguments, such as voice_release,
    // still counts, as a 0.
    for (const Call& c : calls)
        if (c.routine == routine) firsts.push_back(c.args.empty() ? 0 : c.args[0]);
    return firsts;
}

EntityTest::EntityTest() {
    put_entity_data();
    register_function(0x453e00, debug_report);
    register_function(kTrackedAllocAt, tracked_alloc);
    register_function(kTrackedFreeAt, tracked_free);
    register_function(kFileReadAt, file_read);
    register_function(kFileWriteAt, file_write);
    register_function(kMapCellAtAt, map_cell_at);
    register_function(kMapCellSetMarkAt, map_cell_set_mark);
    register_function(kProgressU8At, progress_u8_261);
    register_function(kProgressEntryAt, progress_entry);
    register_function(kObjectReleaseAt, object_release);
    register_function(kMarkCellsAt, mark_cells);
    register_function(kVoiceReleaseAt, voice_release);
    register_function(kOptionsSetF0At, options_set_f0);
    register_function(kNearItem8HolderAt, near_item8_holder);
    register_function(kTableASetModelAt, table_a_set_model);
    register_function(0x43b310, progress_u8_280);
    register_function(0x43b740, progress_u8_464);
    register_function(0x43b0d0, progress_488);
    register_function(0x43b270, progress_504);
    register_function(0x43b700, progress_count_a);
    register_function(kRandomIntAt, random_int);
    register_function(0x4710d0, strtab_current);
    register_function(0x471090, strtab_select);
    register_function(0x470fe0, strtab_get);
    bind_crt_import(0x5256d0, "msvcrt.dll", "_ftol");
    bind_crt_import(0x5256c0, "msvcrt.dll", "sprintf");
    // An empty cell holds 0xffff because 0 is the id of record 0: cells left at 0 would all match
    // that entity in mark_cells.
    for (uint32_t c = 0; c < kMapWidth * kMapWidth; ++c) write16(ctx, kMapCells + c * kCellSize + 7, 0xffff);
}

EntityLog& EntityTest::log() { return log_of(ctx); }

uint32_t EntityTest::open_table() {
    EXPECT_EQ(call_cdecl(0x477750, {}), 1u);
    return read32(ctx, 0x5229c4);
}

// The base is read anew each time, so a table opened again at another block is followed. Record 2
// lies 182 bytes after it.
uint32_t EntityTest::entity(uint32_t id) const { return read32(ctx, 0x5229c4) + 91 * id; }

// Writes just these five bytes of the record and one cell. Placing the same id a second time
// leaves it in its earlier cell too.
uint32_t EntityTest::put_entity(uint32_t id, uint8_t type, uint8_t side, uint8_t x, uint8_t y) {
    uint32_t e = entity(id);
    set(e, 22, 1);
    set(e, 76, type);
    set(e, 69, side);
    set(e, 66, x);
    set(e, 67, y);
    write16(ctx, map_cell(x, y) + 7, static_cast<uint16_t>(id));
    return e;
}

}  // namespace recomp::test
