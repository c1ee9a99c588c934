/*
 * Replaces the unit screen's page functions and their helpers with doubles that log into the
 * shared unit world, and lays down the tables through which a click is dispatched. Since the
 * constructor doubles the pages as well, a test first brings back the function it examines with
 * use_translation, fills the tables if the click path is involved, and then reads the logged
 * calls. The remaining helpers compute record addresses, place record texts and run the click
 * function itself.
 */
#include "support/game_fixture_unit_screen2.h"

#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"

namespace recomp::test {

namespace {

// Reads a fixed number of stack arguments whatever the callee takes, so entries past its real
// parameters hold unrelated stack contents and should not be compared.
void record(CpuContext& ctx, uint32_t address) {
    UnitCall c{address, {}, {}};
    for (unsigned i = 0; i < c.args.size(); ++i) c.args[i] = arg(ctx, i);
    auto t = unit_world().text_arg.find(address);
    // The text is copied at the moment of the call because the caller may reuse the buffer
    // afterwards. A null pointer leaves the text empty.
    if (t != unit_world().text_arg.end() && c.args[t->second] != 0) c.text = read_guest_cstr(ctx, c.args[t->second]);
    unit_world().calls.push_back(c);
}

template <uint32_t A>
void recorder(CpuContext& ctx) {
    // Recorded before the effect runs, so the log holds the arguments and text as the caller
    // passed them, even if the effect changes guest memory.
    record(ctx, A);
    auto e = unit_world().effects.find(A);
    // An effect takes precedence over a stored result, and with neither the double answers 1, not
    // 0.
    uint32_t result = 1;
    if (e != unit_world().effects.end()) {
        result = e->second(ctx);
    } else if (auto r = unit_world().results.find(A); r != unit_world().results.end()) {
        result = r->second;
    }
    return_cdecl(ctx, result);
}

template <uint32_t... As>
void register_recorders(CpuContext& ctx) {
    (ctx.guest_functions.insert(As, recorder<As>), ...);
}

}  // namespace

UnitScreen2Test::UnitScreen2Test() {
    register_recorders<
        // this part's own pages and lists
        0x4578c0, 0x457770, 0x456cf0, 0x456950, 0x457da0, 0x458044, 0x457b00, 0x458270, 0x458170, 0x458210,
        0x4584b0, 0x458550, 0x45bf20, 0x45c0c0, 0x45a170, 0x459500, 0x4595f0, 0x459a10, 0x459ca0, 0x456640,
        0x455fd0, 0x455c00, 0x4568d0, 0x4566c0, 0x45a770,
        // progress record, entities, tables, panel lists, modes, sound and network
        0x470e60, 0x43b120, 0x43bd40, 0x43b010, 0x43aff0, 0x43b1f0, 0x405350, 0x475680, 0x4755d0, 0x4776e0,
        0x478b70, 0x4789b0, 0x478c10, 0x478910, 0x476260, 0x47a090, 0x47a1b0, 0x43d7d0, 0x43aad0, 0x448770,
        0x42e8f0, 0x42e690, 0x4370d0, 0x4368a0, 0x435b30,
        // the progress page
        0x404ad0, 0x4798c0, 0x477bf0, 0x478960, 0x43b600, 0x43eab0, 0x45fa00,
        // the mission page
        0x43bee0, 0x43de90, 0x4643e0, 0x4647c0, 0x4647d0, 0x438980, 0x463cc0,
        // the group page
        0x43b2c0, 0x47a600, 0x47a6e0, 0x43c6e0, 0x43c720, 0x43c8b0, 0x43b0f0, 0x475550, 0x42d070, 0x406500,
        0x475100, 0x473ec0, 0x432b70, 0x432bd0, 0x42b5f0, 0x463a60, 0x474dd0, 0x474220, 0x474850, 0x474af0,
        0x475a60, 0x475120, 0x475160, 0x475240, 0x4752a0, 0x475340, 0x475490, 0x4754f0,
        // the page openers
        0x43bd20, 0x478630, 0x43cff0, 0x43ced0,
        // the roster and refill pages
        0x43d6c0, 0x43d6f0, 0x43d770, 0x4788c0, 0x474150, 0x474080,
        // the offer and overview pages
        0x474bd0, 0x417e70>(ctx);
    // text_record (n): the record's text in the table
    effect(0x43ab70, [](CpuContext& c) { return unit2_at::text_of(arg(c, 0)); });
    put_text(unit2_at::empty_text, "");
}

// Searches the list of registered translations rather than the context's table, where the double
// now stands. An address that is not in the list leaves the double in place without a failure.
void UnitScreen2Test::use_translation(uint32_t address) {
    for (const GuestFunctionEntry& e : registered_guest_functions())
        if (e.address == address) register_function(address, e.fn);
}

void UnitScreen2Test::put_click_tables() {
    using namespace unit2_at;
    // Twelve entries, with progress_handler in the first and eleventh and hub in the fourth and
    // eighth, so those pages react to a click through the same code.
    put_words(page_table, {progress_handler, mission, group, hub, roster, refill, map, hub, scene, offer,
                           progress_handler, end});
    put_words(hub_items, {0x45a7a5, 0x45a7bb, 0x45a7d5, 0x45a7ef, 0x45a83e, no_action});
    // Reuses four of the hub targets in another order: entries 0 to 3 match hub items 1, 2, 4 and
    // 3.
    put_words(kind_table, {0x45a7bb, 0x45a7d5, 0x45a83e, 0x45a7ef});
    put_words(mission_items, {0x45a866, 0x45a89f, 0x45a8ba, 0x45a8d5});
    put_words(group_words, {0x45a970, 0x45abfb, 0x45ad2d, 0x45adb9, 0x45af03, 0x45b07b, 0x45b1c0, 0x45b23e,
                            0x45b2d6, 0x45b3c9, 0x45b4bc, 0x45b507, 0x45b583, no_action});
    // Bytes 0 to 12 select their own word; 13 to 21 all select word 13, which is no_action.
    for (uint32_t i = 0; i < 22; ++i) write8(ctx, group_bytes + i, static_cast<uint8_t>(i < 13 ? i : 13));
    put_words(roster_words, {0x45b682, 0x45b713, 0x45b799, 0x45b7c1, 0x45b7f8, 0x45b8cb, 0x45b919, no_action});
    // Indexes 0 to 8 share word 0 and 10 to 18 share word 1, while 9 and 19 to 22 have one each.
    // Index 12 holds byte 1 and leads to 0x45b713, index 9 holds byte 2 and leads to 0x45b799, and
    // 23 to 29 fall to no_action.
    for (uint32_t i = 0; i < 30; ++i) {
        uint8_t b = i < 9 ? 0 : i == 9 ? 2 : i < 19 ? 1 : i == 19 ? 3 : i == 20 ? 4 : i == 21 ? 5 : i == 22 ? 6 : 7;
        write8(ctx, roster_bytes + i, b);
    }
    put_words(refill_words, {0x45b957, 0x45b9b3, no_action, no_action, no_action, no_action});
    // Index 0 leads to 0x45b957 and 1 to 27 to 0x45b9b3; no byte selects words 2 to 5.
    for (uint32_t i = 0; i < 28; ++i) write8(ctx, refill_bytes + i, static_cast<uint8_t>(i == 0 ? 0 : 1));
    put_words(offer_words, {0x45bb3f, 0x45bc14, 0x45bc2f, 0x45bc4a, 0x45bc65, 0x45bc80, no_action, no_action});
    // Indexes 0 to 4 share word 0, 5 to 9 take words 1 to 5, and the rest take no_action. Index 7
    // holds 3 and leads to 0x45bc4a.
    for (uint32_t i = 0; i < 30; ++i) write8(ctx, offer_bytes + i, static_cast<uint8_t>(i < 5 ? 0 : i < 10 ? i - 4 : 6));
}

// The side is read from guest memory on each call, so it must be set before the address is taken.
// The row is not checked: one past the group's end lands in the next side's records.
uint32_t UnitScreen2Test::unit_at(uint32_t row) const {
    uint32_t side = read8(ctx, unit_at::side);
    return unit2_at::entity_store + side * unit2_at::group_size + row * unit2_at::record_size;
}

void UnitScreen2Test::put_record_text(uint32_t record, const std::string& text) {
    put_cstr(unit2_at::text_of(record), text);
}

// The constructor puts a double at 0x45a770, so it has to be restored with use_translation first;
// otherwise the double's default answer of 1 comes back and next stays 0.
uint32_t UnitScreen2Test::click(uint32_t item, uint32_t& next) {
    uint32_t word = guest_alloc(ctx, 4);
    // Cleared so that a nonzero next can only have been written during the call.
    write32(ctx, word, 0);
    uint32_t result = call_cdecl(0x45a770, {item, word});
    next = read32(ctx, word);
    return result;
}

}  // namespace recomp::test
