/*
 * Puts recording doubles at the functions the turn screen calls and lays down the guest memory its
 * code reads. The constructor empties the shared world, saves a few real functions, registers the
 * doubles over them and then gives the doubles their standard answers. A test then adjusts this
 * from its own body: use_translation brings a saved function back, double_translation replaces one
 * of the screen's own, and the put_ helpers write records, texts and jump tables. The doubles and
 * the fixture meet only in the world that turn_world returns, so answers set through one are seen
 * by the other.
 */
#include "support/game_fixture_turn_screen.h"

#include <gtest/gtest.h>

#include "host/mod/guest_string.h"

namespace recomp::test {

// The single instance lives for the whole process, because the doubles are plain functions that
// capture nothing and reach it by calling this. Its contents therefore outlast a test until the
// next constructor replaces them.
TurnWorld& turn_world() {
    static TurnWorld w;
    return w;
}

namespace {

TurnWorld& w() { return turn_world(); }

// The neighbours of the turn screen.
void register_neighbours(CpuContext& ctx) {
    // The addresses are template arguments: a double receives only the context, so the address it
    // records has to be compiled into it.
    register_recorders<turn_world,
        // progress record
        0x43b700, 0x43b1f0, 0x43b410, 0x43b320, 0x43b490, 0x43b2a0, 0x43b160, 0x43b600, 0x43b650, 0x43b6e0,
        0x43b930, 0x43b960, 0x43b770, 0x43aff0, 0x43b0a0, 0x43b270, 0x43b1e0, 0x43b240, 0x43b2d0,
        // mission, script, rules, action sequence
        0x419d50, 0x45ff00, 0x45ff60, 0x45fdb0, 0x45fa00, 0x470ab0, 0x42ed60, 0x4402a0, 0x43f6e0, 0x409940,
        0x417e10, 0x417e70, 0x4532a0, 0x419ba0, 0x419ce0, 0x43eab0, 0x43ecf0, 0x43f130,
        // network
        0x436980, 0x4368b0, 0x4369a0, 0x436780, 0x436930, 0x435b30, 0x435be0, 0x4368e0,
        // entities
        0x477ad0, 0x47a8c0, 0x4798c0, 0x477bf0, 0x477fb0, 0x479aa0, 0x479ac0, 0x47bc60,
        // text entry and chat
        0x480bc0, 0x481dc0, 0x4822f0, 0x4822e0, 0x481a10, 0x481a30, 0x481a40, 0x481a90, 0x481aa0, 0x481530,
        0x4818f0, 0x480cb0, 0x481af0, 0x481cb0, 0x481ab0, 0x481ad0, 0x481f00, 0x4820a0, 0x482130, 0x4821a0,
        0x482250, 0x481ec0, 0x481ee0, 0x482210, 0x482230, 0x482290,
        // sound, tracked blocks, files, pictures
        0x436ef0, 0x4370d0, 0x44af30, 0x44b070, 0x44b110, 0x4632b0, 0x42b800, 0x461e90, 0x463b70, 0x438bf0,
        0x438bd0,
        // drawing and display
        0x447b80, 0x439e20, 0x439be0, 0x439610, 0x4461c0, 0x447bb0, 0x4475d0, 0x44b1b0, 0x4617b0, 0x461880,
        0x4618d0,
        // string tables, message log
        0x471090, 0x4710d0, 0x470fe0, 0x470da0, 0x45f420,
        // unit orders, info box, map
        0x471230, 0x472890, 0x472920, 0x472d40, 0x472f10, 0x473080, 0x473250, 0x4735d0, 0x472b10, 0x472990,
        0x42f730,
        // input
        0x461d00, 0x42c130, 0x45f200, 0x461e20, 0x47eea0, 0x47efa0, 0x462ed0>(ctx);
}

}  // namespace

TurnScreenTest::TurnScreenTest() {
    // Drops the calls, answers and effects of the previous test. It has to come before the answer
    // and effect calls below, which write into this same object.
    w() = TurnWorld{};
    originals_ = std::make_shared<std::map<uint32_t, GuestFn>>();
    // These must be looked up before register_neighbours runs, since afterwards the same addresses
    // lead to the doubles.
    for (uint32_t address : {0x44af30u, 0x44b070u, 0x44b110u, 0x44b1b0u, 0x463b70u, 0x43aff0u})
        (*originals_)[address] = ctx.guest_functions.find(address);
    register_neighbours(ctx);
    bind_host_import(turn_at::wsprintf_slot, "user32.dll", "wsprintfA");
    bind_crt_import(turn_at::sprintf_slot, "msvcrt.dll", "sprintf");
    bind_crt_import(turn_at::ftol_slot, "msvcrt.dll", "_ftol");
    // Win32 functions are stdcall, where the callee removes the arguments, so the last number must
    // match the real signature: four for SendMessage, one each for Sleep and GetLocalTime.
    bind_import(turn_at::send_message_slot, import_recorder<turn_world, turn_at::send_message_slot, 4>);
    bind_import(turn_at::sleep_slot, import_recorder<turn_world, turn_at::sleep_slot, 1>);
    bind_import(turn_at::local_time_slot, import_recorder<turn_world, turn_at::local_time_slot, 1>);
    // SYSTEMTIME is a row of 16-bit words with the hour fifth and the minute sixth, hence offsets
    // 8 and 10. The fixed clock makes timed texts repeatable: the format at 0x4cd250 gives "end
    // 13:07" on each run.
    effect(turn_at::local_time_slot, [](CpuContext& c) {
        write16(c, arg(c, 0) + 8, 13);  // wHour
        write16(c, arg(c, 0) + 10, 7);  // wMinute
        return 0u;
    });
    effect(0x470fe0, [](CpuContext& c) { return turn_at::strings + 0x100 * arg(c, 0); });  // strtab_get
    effect(0x439e20, [](CpuContext& c) { return turn_at::font_base + arg(c, 0); });       // bitmap_font_get
    effect(0x4617b0, [](CpuContext&) { return turn_at::screen; });                         // display_begin
    effect(0x461e90, [](CpuContext& c) { return arg(c, 0) == 2 ? 2u : 0u; });             // display_value_by_index
    answer(0x4710d0, 0);  // strtab_current: table 0
    answer(0x435be0, 0);  // net_receive: nothing waiting
    // The index counts arguments from 0, so 1 selects the second one as the text to keep with the
    // call.
    for (auto [address, index] : std::initializer_list<std::pair<uint32_t, int>>{
             {0x439610, 1}, {0x45f420, 1}, {0x481ad0, 0}, {0x481af0, 0}})
        w().text_arg[address] = index;
    put32(0x512a9c, turn_at::display_pitch);  // DisplayState pitch
    // Covers strings 0 to 399, so a number the test has not set reads as an empty text. A higher
    // number has no text laid down here.
    for (uint32_t n = 0; n < 400; ++n) put_cstr(string_at(n), "");
}

// Works only for the six addresses saved by the constructor; for others at() throws. A null entry
// fails the assertion, which leaves this helper but not the calling test, so the double stays in
// place there.
void TurnScreenTest::use_translation(uint32_t address) {
    GuestFn fn = originals_->at(address);
    ASSERT_NE(fn, nullptr);
    register_function(address, fn);
}

// A run-time address cannot be a template argument, so each function that may be doubled needs its
// own case here.
void TurnScreenTest::double_translation(uint32_t address) {
    // The recorders exist only for listed addresses; the turn screen's own are listed here.
    switch (address) {
        case 0x47d600: register_function(address, recorder<turn_world, 0x47d600>); break;
        case 0x47dc60: register_function(address, recorder<turn_world, 0x47dc60>); break;
        case 0x47ea90: register_function(address, recorder<turn_world, 0x47ea90>); break;
        case 0x47da00: register_function(address, recorder<turn_world, 0x47da00>); break;
        case 0x47de90: register_function(address, recorder<turn_world, 0x47de90>); break;
        case 0x47c2c0: register_function(address, recorder<turn_world, 0x47c2c0>); break;
        case 0x47d090: register_function(address, recorder<turn_world, 0x47d090>); break;
        // A non-fatal failure: the test carries on with the function that was registered before.
        default: ADD_FAILURE() << "no double for " << std::hex << address;
    }
}

void TurnScreenTest::put_progress(uint8_t kind, uint8_t turn, uint8_t side) {
    write8(ctx, turn_at::kind, kind);
    write8(ctx, turn_at::turn, turn);
    write8(ctx, turn_at::side, side);
}

// The constructor does not call this, so a test whose code reads the formats, jump tables or
// background has to call it first.
void TurnScreenTest::put_turn_data() {
    // Each format with a clock opens with its own tag, so a recorded text shows which one was
    // used. The conversions must agree in number and order with the arguments the screen's code
    // passes.
    struct Format {
        uint32_t address;
        const char* text;
    } formats[] = {{0x4c12b4, "%s"},          {0x4c12f4, "%s %d"},        {0x4cd014, "%s|%s|%d"},
                   {0x4cd004, "%s|%s|%d|%s"}, {0x4c1bd0, "%s: %s"},       {0x4ccff0, "%s %s: %s"},
                   {0x4c11cc, "#%d"},         {0x4ccfe0, "%s %s %s %d"}, {0x4ccfd4, "%s"},
                   {0x4cd234, "b %d %d %02d:%02d"}, {0x4cd218, "a %d %d %02d:%02d"},
                   {0x4cd1e0, "c %d %d %d %d %02d:%02d"}, {0x4cd1a8, "d %d %d %d %d %02d:%02d"},
                   {0x4cd14c, "e %d %d %d %d %02d:%02d"}, {0x4cd184, "f %d %d %d %02d:%02d"},
                   {0x4cd11c, "cmd %d %d %02d:%02d"}, {0x4cd0ec, "sel %d %d %02d:%02d"},
                   {0x4cd0b0, "g %d %d %d %02d:%02d"}, {0x4cd250, "end %02d:%02d"}, {0x4cd28c, "hello %d %02d:%02d"},
                   {0x4cd268, "bye %d %02d:%02d"}, {0x4cd080, "from %d %02d:%02d"}, {0x4cd060, "clear %d %02d:%02d"},
                   {0x4cd034, "code %d %02d:%02d"}, {0x4cd2b0, "kind %d %02d:%02d"}};
    for (const Format& f : formats) put_text(f.address, f.text);
    // Indexed by phase: phase 4 takes the fifth word, 0x47c8ae, while 3, 5 and 6 share 0x47c985.
    // The seven words end at 0x47d080, where the next table begins, so an eighth would overwrite
    // its first entry.
    put_words(0x47d064, {0x47c357, 0x47c3ff, 0x47c7e5, 0x47c985, 0x47c8ae, 0x47c985, 0x47c985});
    put_words(0x47d080, {0x47cd0b, 0x47cd19, 0x47cd25, 0x47cd33});
    // Nineteen entries, of which indexes 3, 5, 8 and 16 share the target 0x47e86e.
    put_words(0x47ea38, {0x47df49, 0x47e7e6, 0x47e7a0, 0x47e86e, 0x47e049, 0x47e86e, 0x47e1a4, 0x47e83b,
                         0x47e86e, 0x47e335, 0x47e516, 0x47e63d, 0x47e6b8, 0x47e499, 0x47e3f3, 0x47e728,
                         0x47e86e, 0x47e2bb, 0x47e24b});
    put_tracked(kBackgroundHandle, kBackgroundPixels, 1280, 480, 1280);
    put32(turn_at::background, kBackgroundHandle);
}

// A text may have at most 255 characters, since the slots are 0x100 bytes apart and a longer one
// would run into string n + 1.
void TurnScreenTest::put_string(uint32_t n, const std::string& text) { put_cstr(string_at(n), text); }

void TurnScreenTest::put_tracked(uint32_t handle, uint32_t block, uint32_t width_bytes, uint32_t rows,
                                 uint32_t pitch) {
    // Records are 74 (decimal) bytes apart, so handle 3 is at 0x50de50 + 222 = 0x50df2e and fields
    // need not be 4-byte aligned. The word at offset 8 is not written and keeps its earlier value.
    uint32_t r = 0x50de50 + 74 * handle;
    put32(r, 1);
    put32(r + 4, block);
    put32(r + 0xc, width_bytes);
    put32(r + 0x10, rows);
    put32(r + 0x14, pitch);
}

}  // namespace recomp::test
