// rend_init in both builds on synthetic data files: its five results, its messages, the maths tables, the
// resource database, the texture directory, the x87 control words, and free_resources.
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <utility>

#include "engine/engine_addresses.h"
#include "engine_binding/startup_files.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "support/engine_fixture.h"

namespace recomp::test {
namespace {

namespace at = ::engine::at;

// Kept in the context's host state, where doubles and tests reach the same object through calls().
// The doubles append their own number to order; board is set by a test and is what the board
// double answers.
struct StartupCalls {
    std::vector<uint32_t> order;
    uint32_t board = 1;
    uint32_t far_distance = 0;
};
StartupCalls& calls(CpuContext& ctx) { return ctx.host_state().group<StartupCalls>(); }

void open_board(CpuContext& ctx) {
    calls(ctx).order.push_back(1);
    return_cdecl(ctx, calls(ctx).board);
}
void tables_a(CpuContext& ctx) {
    calls(ctx).order.push_back(2);
    return_cdecl_void(ctx);
}
void tables_b(CpuContext& ctx) {
    calls(ctx).order.push_back(3);
    return_cdecl_void(ctx);
}
// The distance arrives in eax and not on the stack, so the double reads the register.
void far_distance(CpuContext& ctx) {
    calls(ctx).order.push_back(4);
    calls(ctx).far_distance = ctx.eax;
    return_cdecl_void(ctx);
}

// The routines behind the frame's entries (its bracket, the two lists, the deferred queues and the three sprite
// queues), as doubles that count their calls.
struct FrameEntry {
    // The game calls entry; routine is what the entry passes on to while drawing is allowed. Both
    // hold one address for each build, indexed by EngineBuild.
    BuildAddress entry, routine;
};
// A row's position is also its index in FrameCalls::routine and in kDrawn, so the three must keep
// the same order.
const FrameEntry kFrameEntries[] = {
    {at::rend_begin_frame, at::begin_frame},
    {at::rend_sort_and_draw_list, at::sort_and_draw_list},
    {at::rend_draw_list, at::draw_list},
    {at::rend_queue_sprite_additive, at::queue_sprite_additive},
    {at::rend_queue_sprite_saturated, at::queue_sprite_saturated},
    {at::rend_queue_sprite_keyed, at::queue_sprite_keyed},
    {at::rend_flush_deferred_queue, at::flush_deferred_queue},
    {at::rend_flush_deferred_queue_2, at::flush_deferred_queue_2},
    {at::rend_end_frame, at::end_frame},
};
// The counters and the registration follow the table's length by themselves. kDrawn does not: a
// new row needs another 1 there, since a missing initialiser counts as 0.
constexpr size_t kFrameEntryCount = std::size(kFrameEntries);

struct FrameCalls {
    std::array<uint32_t, kFrameEntryCount> routine{};
};
// One instantiation for each table row, so a double knows its counter from n and needs no argument
// to tell it.
template <size_t n>
void frame_routine(CpuContext& ctx) {
    ++ctx.host_state().group<FrameCalls>().routine[n];
    // cdecl lets a caller rely on these three registers. Wrecking them here exposes an entry that
    // counts on its routine to preserve them.
    ctx.ebx = ctx.esi = ctx.edi = 0xBADBAD;
    return_cdecl_void(ctx);
}

// Runs rend_init on files made for the test, with the routines around it replaced by doubles. A
// test usually lays down good files, spoils one thing, calls start() and compares the status, the
// messages shown and the guest's tables.
class EngineStartup : public EngineTest {
protected:
    EngineStartup() {
        // The software build has no board to open, so this double is registered for the 3dfx build
        // alone.
        if (GetParam() == EngineBuild::glide) register_function(at::hw_open_board[GetParam()], open_board);
        register_function(at::startup_tables_a[GetParam()], tables_a);
        register_function(at::startup_tables_b[GetParam()], tables_b);
        register_function(at::set_far_distance[GetParam()], far_distance);
        register_frame_routines(std::make_index_sequence<kFrameEntryCount>{});
        // Tests change the configuration in place: bits per pixel at offset 0, the texture slot
        // count, 25 here, at offset 4.
        config = make_config("RES", "MATH", "TEX", 25, 0x30000000);
    }

    // Rewrites all five files, so a test can call it again to undo an earlier change. The resource
    // count sets the number of index records, with offsets 0x10 apart: model2 lies at 0x20.
    void good_files(uint32_t resources = 3) {
        folder.make_file("math/sine.tab", table_file(5120));
        folder.make_file("math/arc.tab", table_file(1026));
        folder.make_file("res/models.bin", std::string(0x400, 'm'));
        std::vector<IndexRecord> records;
        for (uint32_t i = 0; i < resources; ++i) records.push_back({"model" + std::to_string(i), 0x10 * i});
        folder.make_file("res/models.idx", index_file(records));
        // Number 1 is listed before number 0, so a reader that went by position in the file would
        // give "rock" the wrong number.
        folder.make_file("tex/tex.dir", directory_file({{1, "rock", 0x20000, 0x20000}, {0, "grass", 0, 0x20000}}, 2));
    }

    uint32_t start() { return call_cdecl(at::rend_init[build()], {config}); }
    // The game's frame, each entry once, and how often each routine behind them ran.
    std::array<uint32_t, kFrameEntryCount> frame() {
        // Cleared first, so the counts returned belong to this frame alone.
        ctx.host_state().group<FrameCalls>() = {};
        // Each entry gets the sprite record, whether it takes an argument or not; under cdecl the
        // caller removes it, so an unused one does no harm.
        for (const FrameEntry& e : kFrameEntries) call_cdecl(e.entry[build()], {sprite_record});
        return ctx.host_state().group<FrameCalls>().routine;
    }
    static constexpr std::array<uint32_t, kFrameEntryCount> kDrawn = {1, 1, 1, 1, 1, 1, 1, 1, 1}, kNotDrawn = {};
    // With a path, the expected message is the text, the path and the suffix joined; without one
    // it is the text alone, with no suffix.
    std::string message(uint32_t text, const std::string& path = "") const {
        return message_text(text) + (path.empty() ? "" : path + kSuffix);
    }

    uint32_t config = 0;
    const uint32_t sprite_record = room(40);

private:
    template <size_t... n>
    void register_frame_routines(std::index_sequence<n...>) {
        (register_function(kFrameEntries[n].routine[GetParam()], frame_routine<n>), ...);
    }
};

TEST_P(EngineStartup, StartsFromGoodFiles) {
    good_files();
    put32(config, 15);
    // The word rendering uses: 0x0c7f rounds toward zero at single precision. Entering with it
    // shows that the start-up does not keep the word it finds as the caller's, but stores and
    // leaves 0x037f, which rounds to nearest at extended precision.
    ctx.fpu_control = 0x0c7f;
    EXPECT_EQ(start(), 100000u);
    EXPECT_TRUE(log().shown.empty());
    // The numbers are those the doubles push; the board, where there is one, must come before the
    // rest.
    std::vector<uint32_t> expected_order = {2, 3, 4};
    if (build() == EngineBuild::glide) expected_order.insert(expected_order.begin(), 1);
    EXPECT_EQ(calls(ctx).order, expected_order);
    EXPECT_EQ(calls(ctx).far_distance, 0x7fffffffu);
    EXPECT_EQ(read16(ctx, at::fpu_caller_word[build()]), 0x037f);
    EXPECT_EQ(read16(ctx, at::fpu_render_word[build()]), 0x0c7f);
    EXPECT_EQ(ctx.fpu_control, 0x037f);
    EXPECT_EQ(read32(ctx, at::engine_bits_per_pixel[build()]), 15u);
    EXPECT_EQ(read32(ctx, at::texture_loader_address[build()]), kLoaderDouble);
    EXPECT_EQ(read32(ctx, at::texture_memory_base[build()]), 0x30000000u);
    // the tables, the models by handle and name, and the textures
    EXPECT_EQ(read16(ctx, at::sine_table[build()] + 2 * 5119), 5120);
    // Entry i of a table file holds i + 1, so checking the last of the 1026 words shows that the
    // whole file was read.
    EXPECT_EQ(read16(ctx, at::arctangent_table[build()] + 2 * 1025), 1026);
    uint32_t models = read32(ctx, at::model_data[build()]);
    EXPECT_EQ(read32(ctx, at::resource_count[build()]), 3u);
    // Handles take four bytes each, so offset 8 is handle 2: the model data's address plus the
    // record's offset, 0x10 * 2.
    EXPECT_EQ(read32(ctx, at::handle_table[build()] + 8), models + 0x20);
    EXPECT_EQ(read32(ctx, at::handle_table[build()] + 12), 0u);
    EXPECT_EQ(call_cdecl(at::rend_find_resource[build()], {text("model2")}), 2u);
    EXPECT_EQ(read16(ctx, read32(ctx, at::resource_table[build()]) + 6), 6u);
    EXPECT_EQ(read32(ctx, at::texture_count[build()]), 2u);
    EXPECT_EQ(read32(ctx, at::texture_slot_count[build()]), 25u);
    EXPECT_EQ(call_cdecl(at::rend_find_texture[build()], {text("rock")}), 1u);
    EXPECT_EQ(read16(ctx, at::texture_records[build()] + 32 + 0x10), 0xffff);
}

// The maths files are read before the resources, so a failure here leaves the resource table
// unallocated.
TEST_P(EngineStartup, AMissingMathsFileFailsWithOneMessage) {
    good_files();
    folder.remove_file("math/sine.tab");
    EXPECT_EQ(start(), 100002u);
    EXPECT_EQ(log().shown,
              (std::vector<std::string>{message(at::sine_failed_text[build()], "C:\\GAME\\MATH\\sine.tab")}));
    EXPECT_EQ(read32(ctx, at::resource_table[build()]), 0u);
    // the mark is set: a later start-up reads neither file
    folder.make_file("math/sine.tab", table_file(5120));
    folder.remove_file("math/arc.tab");
    log().shown.clear();
    EXPECT_EQ(start(), 100000u);
    EXPECT_TRUE(log().shown.empty());
}

TEST_P(EngineStartup, MathsFilesLongerThanTheirAreasAreRefused) {
    good_files();
    // One word too many: 1027 words are 2054 bytes, for an area of 1026 words or 2052 bytes.
    folder.make_file("math/arc.tab", table_file(1027));
    // A marker in the first word past the area, which must survive the refusal.
    write16(ctx, at::arctangent_table[build()] + 2052, 0xBEEF);
    EXPECT_EQ(start(), 100002u);
    EXPECT_EQ(log().shown,
              (std::vector<std::string>{message(at::arctangent_failed_text[build()], "C:\\GAME\\MATH\\arc.tab")}));
    EXPECT_EQ(read16(ctx, at::arctangent_table[build()] + 2052), 0xBEEF);
}

// A path that does not fit is refused before a file is opened. The message is then the bare text,
// without path or suffix.
TEST_P(EngineStartup, PathsTooLongForTheirBuffersAreRefused) {
    good_files();
    struct Case {
        std::string math, texture;
        uint32_t status, text;
    } cases[] = {{std::string(245, 'm'), "TEX", 100002, at::sine_failed_text[build()]},
                 {"MATH", std::string(245, 't'), 100004, at::directory_open_failed_text[build()]}};
    for (const Case& c : cases) {
        // With the mark set, the maths files would be skipped, and the overlong maths path with
        // them.
        write16(ctx, at::math_tables_loaded[build()], 0);
        log().shown.clear();
        config = make_config("RES", c.math, c.texture, 25, 0x30000000);
        EXPECT_EQ(start(), c.status);
        EXPECT_EQ(log().shown, std::vector<std::string>{message_text(c.text)});
    }
}

// No files are made, so the start-up fails at the first maths file; the status still comes back,
// and just the message is held back.
TEST_P(EngineStartup, ReportsStayQuietWhileSwitchedOff) {
    call_cdecl(at::rend_error_reports_off[build()], {});
    EXPECT_EQ(start(), 100002u);
    EXPECT_TRUE(log().shown.empty());
}

// 2499 records are the most accepted, and an empty index is valid too.
TEST_P(EngineStartup, ResourceIndexLimits) {
    struct Case {
        uint32_t records;
        uint32_t status;
    } cases[] = {{2499, 100000}, {2500, 100003}, {0, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        good_files(c.records);
        log().shown.clear();
        EXPECT_EQ(start(), c.status);
        // The count is stored before it is checked, so the refused 2500 can be read back as well.
        EXPECT_EQ(read32(ctx, at::resource_count[build()]), c.records);
        if (c.status == 100003)
            EXPECT_EQ(log().shown, (std::vector<std::string>{message(at::resource_count_failed_text[build()])}));
        else
            EXPECT_TRUE(log().shown.empty());
    }
}

TEST_P(EngineStartup, ResourceIndexFaults) {
    std::string long_name = index_file({{"a", 0}});
    // The length 4 has to be given: the bytes begin with a zero, and a string built from the bare
    // literal would end there.
    long_name.replace(0, 4, std::string("\x00\x00\x01\x00", 4));  // a length of 0x10000
    std::string cut = index_file({{"hull", 0}, {"mast", 4}});
    // The six bytes are the four letters of "mast" and a tail of two.
    cut.resize(cut.size() - 6);  // the second record's name and tail missing
    struct Case {
        std::string index;
        std::string expected;
    } cases[] = {
        {long_name,
         message_text(at::name_length_failed_text[build()]) + message_text(at::name_length_failed_tail[build()])},
        {cut, message(at::count_read_tail_failed_text[build()], "C:\\GAME\\RES\\models.idx")},
    };
    for (const Case& c : cases) {
        // Restores the other files first, so the damaged index is the one fault in each case.
        good_files();
        folder.make_file("res/models.idx", c.index);
        log().shown.clear();
        EXPECT_EQ(start(), 100003u);
        EXPECT_EQ(log().shown, std::vector<std::string>{c.expected});
    }
    good_files();
    folder.remove_file("res/models.bin");
    log().shown.clear();
    EXPECT_EQ(start(), 100003u);
    EXPECT_EQ(log().shown,
              (std::vector<std::string>{message(at::model_file_failed_text[build()], "C:\\GAME\\RES\\models.bin")}));
}

// Both records keep a handle of their own though they share an address, and a lookup by name gives
// the first match, handle 0.
TEST_P(EngineStartup, DuplicateNamesAndASharedOffset) {
    good_files();
    folder.make_file("res/models.idx", index_file({{"hull", 8, 0xff}, {"hull", 8}}));
    EXPECT_EQ(start(), 100000u);
    uint32_t models = read32(ctx, at::model_data[build()]);
    EXPECT_EQ(read32(ctx, at::handle_table[build()]), models + 8);
    EXPECT_EQ(read32(ctx, at::handle_table[build()] + 4), models + 8);
    EXPECT_EQ(call_cdecl(at::rend_find_resource[build()], {text("hull")}), 0u);
}

TEST_P(EngineStartup, TextureDirectoryLimits) {
    std::vector<DirectoryEntry> entries;
    // The entries run backwards: position i holds number 299 - i and carries i as its first loader
    // argument. Number 7 thus sits at position 292, which the last check of this test finds in its
    // record.
    for (uint32_t i = 0; i < 300; ++i) entries.push_back({299 - i, "t" + std::to_string(299 - i), i, 0x20000});
    // The limits are 300 entries and numbers 0 to 299. A number of 300 and a directory with fewer
    // entries than its count promises end in the same read message, while a wrong count and a
    // wrong magic have their own.
    struct Case {
        std::string directory;
        uint32_t status;
        std::string message;
    } cases[] = {
        {directory_file(entries, 300), 100000, ""},
        {directory_file({}, 301), 100004, message_text(at::directory_count_failed_text[build()])},
        {directory_file({}, 0, "DBIX"), 100004,
         message(at::directory_magic_failed_text[build()], "C:\\GAME\\TEX\\tex.dir")},
        {directory_file({{300, "far", 0, 0}}, 1), 100004,
         message(at::directory_read_failed_text[build()], "C:\\GAME\\TEX\\tex.dir")},
        {directory_file({{0, "one", 0, 0}}, 2), 100004,
         message(at::directory_read_failed_text[build()], "C:\\GAME\\TEX\\tex.dir")},
    };
    for (const Case& c : cases) {
        good_files();
        folder.make_file("tex/tex.dir", c.directory);
        log().shown.clear();
        EXPECT_EQ(start(), c.status);
        if (c.message.empty())
            EXPECT_TRUE(log().shown.empty());
        else
            EXPECT_EQ(log().shown, std::vector<std::string>{c.message});
    }
    // a number listed twice: the later entry's name and loader arguments
    good_files();
    folder.make_file("tex/tex.dir", directory_file({{0, "first", 1, 2}, {0, "second", 3, 4}}, 2));
    EXPECT_EQ(start(), 100000u);
    EXPECT_EQ(get_cstr(at::texture_records[build()] + 0x13), "second");
    EXPECT_EQ(read32(ctx, at::texture_records[build()] + 4), 3u);
    EXPECT_EQ(read32(ctx, at::texture_records[build()] + 8), 4u);
    // the full directory: every number finds its record by name
    good_files();
    folder.make_file("tex/tex.dir", directory_file(entries, 300));
    EXPECT_EQ(start(), 100000u);
    EXPECT_EQ(call_cdecl(at::rend_find_texture[build()], {text("t7")}), 7u);
    // Records are 32 bytes each, indexed by texture number and not by place in the file.
    EXPECT_EQ(read32(ctx, at::texture_records[build()] + 32 * 7 + 4), 292u);
}

// 300 slots are the most accepted, and 0 is allowed. As with the resource count, the value is
// stored before the check, so the refused 301 can be read back.
TEST_P(EngineStartup, SlotCounts) {
    good_files();
    struct Case {
        int32_t slots;
        uint32_t status;
    } cases[] = {{300, 100000}, {301, 100004}, {0, 100000}, {25, 100000}};
    for (const Case& c : cases) {
        put32(config + 4, static_cast<uint32_t>(c.slots));
        log().shown.clear();
        EXPECT_EQ(start(), c.status) << c.slots;
        EXPECT_EQ(read_i32(ctx, at::texture_slot_count[build()]), c.slots);
        if (c.status == 100004)
            EXPECT_EQ(log().shown, (std::vector<std::string>{message(at::slot_count_failed_text[build()])}));
        else
            EXPECT_TRUE(log().shown.empty());
    }
}

// Starting twice with the same sizes must give the same addresses. Then the model file grows from
// 0x400 to 0x800 bytes and the slots from 5 to 30, which needs 4 * 30 = 120 bytes, so the old
// blocks no longer do.
TEST_P(EngineStartup, HeldBlocksAreReusedOnlyWhenTheyHaveRoom) {
    good_files();
    put32(config + 4, 5);
    ASSERT_EQ(start(), 100000u);
    uint32_t models = read32(ctx, at::model_data[build()]);
    uint32_t slots = read32(ctx, at::texture_slot_table[build()]);
    ASSERT_EQ(start(), 100000u);
    EXPECT_EQ(read32(ctx, at::model_data[build()]), models);
    EXPECT_EQ(read32(ctx, at::texture_slot_table[build()]), slots);
    // a larger model file and a larger slot count get blocks of their own size
    folder.make_file("res/models.bin", std::string(0x800, 'M'));
    put32(config + 4, 30);
    ASSERT_EQ(start(), 100000u);
    uint32_t bigger = read32(ctx, at::model_data[build()]);
    EXPECT_GE(guest_block_length(ctx, bigger), 0x800u);
    // The new file is made of capital letters, so an 'M' in its last byte shows that it was read
    // in full and is not left over from the old one.
    EXPECT_EQ(read8(ctx, bigger + 0x7ff), 'M');
    EXPECT_GE(guest_block_length(ctx, read32(ctx, at::texture_slot_table[build()])), 4u * 30);
    // The handles must be rebuilt as well: record 1 points into the new block, not the one held
    // before.
    EXPECT_EQ(read32(ctx, at::handle_table[build()] + 4), bigger + 0x10);
}

TEST_P(EngineStartup, FreeResourcesGivesBackTheTablesButNotTheMaths) {
    good_files();
    ASSERT_EQ(start(), 100000u);
    // Noted before the call, because the cell that holds it is cleared; the table's own contents
    // are checked through this address afterwards.
    uint32_t table = read32(ctx, at::resource_table[build()]);
    EXPECT_EQ(call_cdecl(at::rend_free_resources[build()], {}), 0u);
    EXPECT_EQ(read32(ctx, at::resource_table[build()]), 0u);
    EXPECT_EQ(read32(ctx, at::texture_slot_table[build()]), 0u);
    EXPECT_EQ(read32(ctx, at::model_data[build()]), 0u);
    EXPECT_EQ(read32(ctx, table + 2), 0u);
    EXPECT_EQ(read32(ctx, at::resource_count[build()]), 3u);
    EXPECT_EQ(read16(ctx, at::sine_table[build()]), 1);
    // The maths tables stay loaded, so the next start-up must succeed without this file.
    folder.remove_file("math/sine.tab");
    EXPECT_EQ(start(), 100000u);
    EXPECT_NE(read32(ctx, at::model_data[build()]), 0u);
}

// A start-up that fails leaves the engine partly set up (after the models are read, the software build's back end
// is not): until one succeeds, the frame's entries return at once and the frame draws nothing.
TEST_P(EngineStartup, AnEngineWhoseStartUpFailedDrawsNoFrameUntilOneSucceeds) {
    good_files();
    // Drawing is allowed from the beginning; it is a failed start-up that turns it off.
    EXPECT_EQ(frame(), kDrawn) << "before any start-up";
    // One file for each stage that reads files: maths, resources, textures.
    const struct Case {
        const char* file;
        uint32_t status;
    } cases[] = {{"math/sine.tab", 100002}, {"res/models.idx", 100003}, {"tex/tex.dir", 100004}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        good_files();
        // A start-up in an earlier round has set the mark; left set, it would hide a missing
        // sine.tab.
        write16(ctx, at::math_tables_loaded[build()], 0);
        folder.remove_file(c.file);
        EXPECT_EQ(start(), c.status);
        EXPECT_EQ(frame(), kNotDrawn);
        // Asked twice, because the refusal must last until a start-up succeeds and not just skip
        // one frame.
        EXPECT_EQ(frame(), kNotDrawn);
        good_files();
        EXPECT_EQ(start(), 100000u);
        EXPECT_EQ(frame(), kDrawn);
    }
    // Giving the resources back does not stop the drawing: the game asks for no frame before it starts the engine
    // again.
    call_cdecl(at::rend_free_resources[build()], {});
    EXPECT_EQ(frame(), kDrawn);
}

// The object's address is passed in eax and its handle in edx; handle 5 is the cell at 4 * 5 = 20.
// One message for two calls shows that the first, into an empty cell, was silent.
TEST_P(EngineStartup, ATakenHandleIsReportedAndOverwritten) {
    ctx.eax = 0x1111;
    ctx.edx = 5;
    call_cdecl(at::register_object_handle[build()], {});
    ctx.eax = 0x2222;
    ctx.edx = 5;
    call_cdecl(at::register_object_handle[build()], {});
    EXPECT_EQ(read32(ctx, at::handle_table[build()] + 20), 0x2222u);
    EXPECT_EQ(log().shown, (std::vector<std::string>{message_text(at::handle_taken_text[build()])}));
}

RECOMP_BOTH_BUILDS(EngineStartup);

// Only the 3dfx build opens a board.
using EngineStartupWithoutBoard = EngineStartup;

// The board is tried first, so its failure gives 100001 without a message and before a maths or
// resource file is read. 0x10000 is not zero as a 32-bit value, so it also shows that only the low
// half counts.
TEST_P(EngineStartupWithoutBoard, FailsBeforeTouchingAnything) {
    good_files();
    calls(ctx).board = 0x10000;  // low 16 bits 0: no board
    EXPECT_EQ(start(), 100001u);
    EXPECT_TRUE(log().shown.empty());
    EXPECT_EQ(read16(ctx, at::math_tables_loaded[build()]), 0);
    EXPECT_EQ(read32(ctx, at::resource_table[build()]), 0u);
    EXPECT_EQ(frame(), kNotDrawn);
    calls(ctx).board = 1;
    EXPECT_EQ(start(), 100000u);
    EXPECT_EQ(frame(), kDrawn);
}

// Instantiated for the 3dfx build alone, as the other one would start without asking for a board.
INSTANTIATE_TEST_SUITE_P(GlideBuild, EngineStartupWithoutBoard, ::testing::Values(EngineBuild::glide),
                         engine_build_test_name);

}  // namespace
}  // namespace recomp::test
