/*
 * Builds the surroundings in which the unit screen's functions run on their own: doubles for their
 * neighbours, fixed answers for display, panel, fonts and strings, and the switch tables and texts
 * they read from guest memory. Recorded calls and configured answers live in one shared world that
 * the constructor resets. The screen's own functions stay real until a test swaps one for a double
 * prepared in the constructor. Tables are not laid down by the constructor, so a test calls the
 * put_ helper for the switch it is about to exercise.
 */
#include "support/game_fixture_unit_screen.h"

#include <array>

#include "host/mod/guest_string.h"

namespace recomp::test {

UnitWorld& unit_world() {
    static UnitWorld w;
    return w;
}

namespace {

UnitWorld& w() { return unit_world(); }

// The neighbours of the unit screen. The sprite set's accessors (count, frame width and height) only read the set
// in guest memory and run as they are, over the sets the tests lay down.
void register_neighbours(CpuContext& ctx) {
    register_recorders<unit_world,
        // shell, platform, mouse and cursor
        0x44b580, 0x44bc60, 0x44b070, 0x4472f0, 0x463150, 0x4632b0, 0x44b1b0, 0x44b1f0, 0x47f2c0, 0x47f2e0,
        0x42bd70, 0x42be50, 0x42bd80, 0x42c040, 0x42bc10, 0x42c130, 0x436b60, 0x436ef0, 0x433950, 0x436980,
        0x45ef10, 0x45ef20, 0x45ef50, 0x45eed0, 0x45eef0, 0x45f0c0, 0x45f030, 0x45f200, 0x45f270, 0x45f010,
        0x45f0f0,
        // display and drawing
        0x4617b0, 0x461880, 0x4618d0, 0x461f10, 0x461fe0, 0x461e60, 0x461e70, 0x461e80, 0x461e90, 0x461f00,
        0x461e20, 0x461d00, 0x462030, 0x447b20, 0x447b80, 0x447bb0, 0x447760, 0x463ea0, 0x463f00, 0x463d80,
        0x45f290, 0x460440, 0x4604d0, 0x4604f0, 0x460ed0, 0x460d30, 0x460520,
        // texts, fonts, text entry
        0x470b50, 0x470da0, 0x471090, 0x4710d0, 0x470fe0, 0x439e20, 0x439be0, 0x439c60, 0x439610, 0x481dc0,
        0x481530, 0x4818f0, 0x480d70, 0x4810c0, 0x4819f0, 0x481a00, 0x481a60, 0x481a70,
        // panel, text records, text pages, script
        0x43bf30, 0x43c280, 0x43e5d0, 0x43c650, 0x43c500, 0x43ccc0, 0x43e670, 0x43c6a0, 0x43c690, 0x43caf0,
        0x43e5e0, 0x43d5c0, 0x43a720, 0x43a7c0, 0x43ab70, 0x43ab30, 0x43aaf0, 0x43abb0, 0x43ac10, 0x4392e0,
        0x43f130, 0x43ecf0, 0x43e980, 0x43c450, 0x4402a0, 0x43f6e0, 0x47eea0, 0x47efa0,
        // world tables, engine binding, model scene
        0x4051e0, 0x406fc0, 0x4072e0, 0x407370, 0x406d70, 0x403560, 0x403780, 0x403750, 0x403460, 0x4032c0,
        0x403b30, 0x4041a0, 0x4039a0, 0x4034e0, 0x4653c0, 0x4653e0, 0x4658a0, 0x4658b0, 0x465b70, 0x465c00,
        // frame state, map, mission, progress, entities, rules, mission box, presentations
        0x40b670, 0x40b6b0, 0x42f730, 0x42fe30, 0x42ed60, 0x4313e0, 0x431420, 0x417bd0, 0x417d30, 0x419d50,
        0x419b20, 0x419b90, 0x418f40, 0x417510, 0x43b150, 0x43b2e0, 0x43b770, 0x43b960, 0x43b320, 0x43b490,
        0x43b700, 0x43b2a0, 0x43b0a0, 0x4786e0, 0x47a000, 0x47a120, 0x470ab0, 0x45ff00,
        // the screen's pages of other parts, and the mission-name lookup's replacement
        0x4578c0, 0x456cf0, 0x45a770, 0x45c0c0, 0x45c200>(ctx);
}

// The unit screen's own translations, doubled where a test asks for it.
void own_recorders(std::map<uint32_t, GuestFn>& into) {
    // These are only collected in a map, not registered, so the real functions run by default and
    // double_translation can pick out a single one.
    collect_recorders<unit_world, 0x453f80, 0x4542d0, 0x454390, 0x4543a0, 0x454f80, 0x454fb0, 0x4558f0, 0x455a40, 0x456f30,
                      0x456fc0, 0x457180, 0x4571f0, 0x457430, 0x457570, 0x457590, 0x45c680, 0x45c6d0, 0x45c750,
                      0x45c7d0, 0x45d070, 0x45d0f0, 0x45d130, 0x45d3e0>(into);
}

}  // namespace

// Cases count from 1. Blocks 1 to 60 are 10 bytes apart and 65 to 76 are 7 apart, so case 60 is at
// 0x45c219 + 590 = 0x45c467 and case 76 at 0x45c490 + 77 = 0x45c4dd. The spacing between 61 and 64
// alternates, which is why those are listed. Any n above 76 gives the block of case 77.
uint32_t unit_at::text_case_block(uint32_t n) {
    if (n <= 60) return 0x45c219 + 10 * (n - 1);
    if (n <= 64) return std::array<uint32_t, 4>{0x45c46e, 0x45c478, 0x45c47f, 0x45c489}[n - 61];
    if (n <= 76) return 0x45c490 + 7 * (n - 65);
    return 0x45c509;
}

UnitScreenTest::UnitScreenTest() {
    // Must precede the answers and effects below, which are stored in this object and would be
    // lost by a later reset.
    w() = UnitWorld{};
    own_doubles_ = std::make_shared<std::map<uint32_t, GuestFn>>();
    own_recorders(*own_doubles_);
    register_neighbours(ctx);
    bind_host_import(unit_at::wsprintf_slot, "user32.dll", "wsprintfA");
    bind_crt_import(unit_at::sprintf_slot, "msvcrt.dll", "sprintf");
    bind_import(unit_at::send_message_slot, import_recorder<unit_world, unit_at::send_message_slot, 4>);
    bind_import(unit_at::sleep_slot, import_recorder<unit_world, unit_at::sleep_slot, 1>);
    bind_import(unit_at::tick_slot, import_recorder<unit_world, unit_at::tick_slot, 0>);
    // An effect is used where the reply depends on the arguments, an answer where it is fixed.
    // String 3 is found at 0x0e100300, and font 0 answers 7, so a drawing call that receives 7
    // shows that font 0 was looked up through the double.
    effect(0x470fe0, [](CpuContext& c) { return unit_at::strings + 0x100 * arg(c, 0); });  // strtab_get
    effect(0x439e20, [](CpuContext& c) { return unit_at::font_base + arg(c, 0); });       // bitmap_font_get
    answer(0x4617b0, unit_at::screen);                                                     // display_begin
    answer(0x461e60, unit_at::pitch);                                                      // display_value_9c
    effect(0x461e90, [](CpuContext& c) { return arg(c, 0) == 2 ? 2u : 0u; });             // display_value_by_index
    answer(0x43c6a0, unit_at::panel);                                                      // panel_text_buffer
    answer(0x43c690, unit_at::panel_pitch);                                                // panel_value_a60
    answer(0x4710d0, 0);                                                                   // strtab_current
    for (auto [address, index] : std::initializer_list<std::pair<uint32_t, int>>{{0x439610, 1}, {0x439c60, 1}})
        w().text_arg[address] = index;
    put_text(unit_at::one_text_format, "%s");
    put32(unit_at::display_pitch_word, unit_at::pitch);
    put32(unit_at::focused, 0xFFFFFFFFu);
    // Strings 0 to 400 inclusive start empty, so a text appears in a recorded call only if the
    // test put it there.
    for (uint32_t n = 0; n <= 400; ++n) put_cstr(string_at(n), "");
}

// at() throws for an address that own_recorders does not list, so a mistyped address ends the test
// instead of quietly leaving the real function running.
void UnitScreenTest::double_translation(uint32_t address) { register_function(address, own_doubles_->at(address)); }

// The report hook's calls and the performances of it in place (the shell's report()) alike.
uint32_t UnitScreenTest::reports_during(const std::function<void()>& f) {
    // The two counters are separate, one for calls and one for work done in place, and are summed
    // so that the result does not depend on which way a report was made.
    auto reports = [&] { return ctx.function_call_counts[0x453e00] + ctx.in_place_counts[0x453e00]; };
    // Tracing is switched off again after f, even if the test had it on before.
    ctx.trace_calls = true;
    uint64_t before = reports();
    f();
    ctx.trace_calls = false;
    // The counters keep running across calls, so only the difference belongs to f.
    return static_cast<uint32_t>(reports() - before);
}

void UnitScreenTest::put_mission_names() {
    // The word index is the code minus 51, and so the case minus 1: code 51 reads word 0 for case
    // 1, code 127 reads word 76 for case 77.
    for (uint32_t n = 1; n <= 77; ++n) put32(unit_at::text_cases + 4 * (n - 1), unit_at::text_case_block(n));
    put32(unit_at::text_cases + 4 * 77, unit_at::text_exit);
    put32(unit_at::text_cases + 4 * 78, unit_at::text_exit);
    put_text(unit_at::shared_text1, "alpha");
    put_text(unit_at::shared_text19, "bravo");
    put_text(unit_at::shared_text38, "charlie");
    // Slots run downwards in memory, from 0x4cadbc for slot 0 to 0x4cab74 for slot 73. With 8
    // bytes each, a text can have at most 7 characters before it reaches into the slot above; the
    // longest here, such as "m73", has 3.
    for (uint32_t k = 0; k < 74; ++k) put_text(unit_at::name_slot(k), slot_text(k));
}

void UnitScreenTest::put_page_table() {
    using namespace unit_at;
    // Page p uses word p - 1, so page 6 reads the word at 0x454f70 and goes to page_map.
    put_words(page_table,
              {page_text, page_unit, page_default, page_default, page_direct, page_map, page_default, page_scene});
}

void UnitScreenTest::put_input_tables() { put_unit_screen_input_tables(); }

// Defined on the base class, so fixtures that do not derive from UnitScreenTest can lay down the
// same tables. A base class has no access to a derived class's protected members, so kClassOf has
// to stay public.
void GameTest::put_unit_screen_input_tables() {
    using namespace unit_at;
    // The order is the class number: class 0 goes to key_text_entry and class 11 to key_nothing.
    // The twelve words end exactly where key_index begins.
    put_words(key_actions, {key_text_entry, key_activate, key_next, key_previous, key_open_code, key_append,
                            key_mark_cell, key_side_points, key_mark_group, key_camera, key_report, key_nothing});
    // The switch has two steps: a byte here gives the class, and the class picks the word above.
    // Index 5 holds class 5, which leads to key_append; indexes 12 to 120 hold 11 and do nothing.
    for (uint32_t c = 0; c <= 120; ++c) write8(ctx, key_index + c, c < 12 ? UnitScreenTest::kClassOf[c] : 11);
    // Entries 0 and 2 share one target, so reaching that block does not tell the two apart.
    put_words(button_actions, {0x4555d3, 0x45576f, 0x4555d3, 0x45578d, 0x4557f0});
    // The word equals the start text followed by the appended text twice. With its terminator
    // "abb" fills the 4 bytes up to code_append, so a longer word would collide with the text put
    // there next.
    put_text(code_word, "abb");
    put_text(code_append, "b");
    put_text(code_start, "a");
}

void UnitScreenTest::put_string(uint32_t n, const std::string& text) { put_cstr(string_at(n), text); }

// Writes only the block address, at offset 4 of the record; a test that depends on the sizes or
// other fields must set them itself.
void UnitScreenTest::put_tracked(uint32_t handle, uint32_t block) { put32(unit_at::tracked(handle) + 4, block); }

}  // namespace recomp::test
