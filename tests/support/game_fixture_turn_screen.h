// Fixture for the turn screen's translations: a recording double at every neighbour the turn screen calls
// (each call kept in order with its arguments, and the texts its text arguments held), the real wsprintfA,
// sprintf and _ftol behind the executable's import slots, and the progress record's fields laid down.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "support/recording_doubles.h"

namespace recomp::test {

using TurnCall = RecordedCall;
using TurnWorld = RecordingWorld;
TurnWorld& turn_world();

// Addresses of the test values.
namespace turn_at {
inline constexpr uint32_t state = 0x5229d0, started = state, phase = state + 4, view_rect = state + 0x1c,
                          background = state + 0x2c, background_colours = state + 0x30, sprites = state + 0x34,
                          sprite_colours = state + 0x43c, sound_a = state + 0x440, sound_b = state + 0x444,
                          bar_value = state + 0x448;
inline constexpr uint32_t progress = 0x509d18, turn = progress + 0x105, present = progress + 0x108,
                          slots = progress + 0x118, side = progress + 0x11a, kind = progress + 0x1d0,
                          points = progress + 0x1d4;
inline constexpr uint32_t script_block = 0x4fced0 + 0x353;
inline constexpr uint32_t wsprintf_slot = 0x52584c, sprintf_slot = 0x5256c0, ftol_slot = 0x5256d0,
                          send_message_slot = 0x525820, local_time_slot = 0x525590, sleep_slot = 0x5255c4;
inline constexpr uint32_t window = 0x523038;
// What the doubles answer: the screen picture, the display pitch, the string texts, the fonts.
inline constexpr uint32_t screen = 0x03000000, display_pitch = 1280, font_base = 7;
inline constexpr uint32_t strings = 0x0e100000;  // strtab_get (n) answers strings + 0x100 x n, a text laid down
}  // namespace turn_at

class TurnScreenTest : public GameTest {
protected:
    TurnScreenTest();

    TurnWorld& world() { return turn_world(); }
    std::vector<TurnCall> calls_to(uint32_t address) const { return turn_world().calls_to(address); }
    size_t count(uint32_t address) const { return calls_to(address).size(); }
    // The addresses of the recorded calls to any of the given addresses, in order.
    std::vector<uint32_t> order_of(std::initializer_list<uint32_t> addresses) const {
        return turn_world().order_of(addresses);
    }
    void answer(uint32_t address, uint32_t value) { world().results[address] = value; }
    void effect(uint32_t address, std::function<uint32_t(CpuContext&)> fn) { world().effects[address] = std::move(fn); }
    void forget_calls() { world().calls.clear(); }
    // Puts a recording double at one of the turn screen's own translations.
    void double_translation(uint32_t address);
    // Puts the translation back at a doubled neighbour: tracked_alloc, tracked_free, tracked_set_picture_size,
    // copy_rect_words, convert_rect_8to16 or progress_side_points.
    void use_translation(uint32_t address);

    // Game kind, turn counter and current side.
    void put_progress(uint8_t kind, uint8_t turn, uint8_t side);
    // The exe's formats that the turn screen uses, with test values; and the phase-drawing table with the
    // drawings of the game's order (phases 0 to 6: notice, announcement, entry prompt, none, two-text prompt,
    // none, none), the caption colour table in side order, and the network handler table.
    void put_turn_data();
    // The background picture: tracked handle 3, 640 x 480 at 2 bytes a pixel.
    static constexpr uint32_t kBackgroundHandle = 3, kBackgroundPixels = 0x0c000000;
    // String n of the string table (what strtab_get answers for n).
    void put_string(uint32_t n, const std::string& text);
    uint32_t string_at(uint32_t n) const { return turn_at::strings + 0x100 * n; }
    // A tracked block: its record's block address and picture words.
    void put_tracked(uint32_t handle, uint32_t block, uint32_t width_bytes, uint32_t rows, uint32_t pitch);

private:
    std::shared_ptr<std::map<uint32_t, GuestFn>> originals_;
};

}  // namespace recomp::test
