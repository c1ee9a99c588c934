// What the four replacements of game functions share: the user's choices for the game options, notes on the
// window, the question dialog, the game's command line, guest paths, in-memory files and the frame limiter's
// sleeping wait. The millisecond clock is the kernel's (mod_tick_count, host/kernel32/time.h).
//
// A replacement takes the guest address of a game function (GUEST_REPLACEMENT) and keeps its calling shape:
// it reads its arguments at [esp+4] and [esp+8], answers in eax and removes only the return address. When it
// lets the game function run it calls the translation by its name with the context as it received it and
// returns at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/context.h"
#include "host/dialog/game_font.h"
#include "host/kernel32/time.h"

namespace recomp::mods {

// The chosen choice of the game option `key` (the first entry whose key is equal byte for byte), or none.
std::optional<uint64_t> setting_value(const CpuContext& ctx, std::string_view key);
// The option's choice is not 0; an option the run does not know counts as on.
bool setting_enabled(const CpuContext& ctx, std::string_view key);

// "note: " + text on standard output, and the text on the window for a while when the window is open.
void mod_note(CpuContext& ctx, std::string_view text);

// The two-button question; true for the first button.
bool mod_ask_question(CpuContext& ctx, std::string_view title, std::string_view text, std::string_view first,
                      std::string_view second);

// The game's fonts and background for questions, from now on (replacing what stood before).
void install_question_fonts(CpuContext& ctx, GameDialogStyle fonts);

// RECOMP_COMMAND when it is set and valid UTF-8, else the command line the start-up built.
std::string game_command_line(const CpuContext& ctx);

// The host path of a guest path under the game folder; none for a path that would lead outside it.
std::optional<std::string> mod_host_path(const CpuContext& ctx, std::string_view guest_path);

// The most of a file that read_host_file reads. The replacements read the game's text files and its sprite sets
// of fonts and of a picture of the screen's size (640 x 480 pixels of a byte each, 300 kilobytes) with their
// palettes: 16 MiB is fifty times the largest of them.
inline constexpr uint64_t kLargestReadFile = uint64_t(16) << 20;

// A whole host file, or none when it cannot be read: a name that is no regular file (sys/regular_file.h), and a
// file of more than kLargestReadFile bytes, which is not read beyond that, are such files.
std::optional<std::vector<uint8_t>> read_host_file(const std::string& path);

// Waits for the next frame of a schedule of `rate` frames a second on the pacing clock (frame_pacing.h):
// fixed phase while the game keeps up, at most half a period behind when it is a little late, a new start when
// it is two periods late or the game's own flips paced the frame. A rate that is not above 0 changes nothing.
void frame_limiter_wait(CpuContext& ctx, double rate);

}  // namespace recomp::mods
