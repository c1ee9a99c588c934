// The game's bitmap fonts and dialog picture, read from its sprite-set files for the question dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "cpu/context.h"
#include "host/dialog/game_font.h"

namespace recomp::mods {

// An RGB565 colour widened to 8 bits a channel (rounding down).
Rgb8 rgb565(uint16_t colour);

// A font from a sprite-set file: frame i is the glyph of character 32 + i (a frame of width 0 gives none).
// None when the file breaks a rule of the game's font files: records at 20, at most 224 frames, the pixels right
// after the records, a file size between the pixels' start and the file's length, and for every frame a pixel
// size of width x height, width and height at most 256, and its pixels inside the file.
std::optional<GameFont> read_game_font(std::span<const uint8_t> file, uint16_t colour, uint16_t second_colour);

// Frame 0 of a sprite set (at most 640 x 480) through the palette of a BMP file's colour table: byte 0 and bytes
// past the table are clear, byte k is entry k, opaque. None when either file breaks its rules.
std::optional<DialogPicture> read_dialog_picture(std::span<const uint8_t> set, std::span<const uint8_t> palette_file);

// Reads the three fonts and the picture once and installs them for questions; unreadable fonts install nothing
// (a line on standard error says so) and are tried again at the next question.
void load_game_fonts(CpuContext& ctx);

}  // namespace recomp::mods
