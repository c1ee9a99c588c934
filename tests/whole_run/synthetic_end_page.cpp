// The synthetic executable's data of the unit screen's closing page, which a campaign's last unit screen (the one
// of mission number 180) opens in place of a scene: its picture, its sound and the lines of its text.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "whole_run/synthetic_modules.h"

namespace whole_run {

void put_new_text(ModuleImage& m, uint32_t address, const char* text) {
    for (size_t i = 0; i <= std::strlen(text); ++i)
        if (m.memory.at(address - m.base + i) != 0)
            throw std::runtime_error("the synthetic text " + std::string(text) + " would overwrite another");
    m.put_text(address, text);
}

void add_end_page(SyntheticGame& game) {
    ModuleImage& exe = game.module("Sporewake.exe");
    // The page's picture and the name of its sound in data directory 14 (the directory's path the argument).
    put_new_text(exe, 0x4ca928, "end.bmp");
    put_new_text(exe, 0x4ca91c, "%send.wav");
    // Each line of the text (string table 3 from string 230) is taken through the executable's format of a
    // copied text (the one the command line is copied through); the string that equals the marker, the text
    // that ends a script, ends the text.
    if (std::string(reinterpret_cast<const char*>(&exe.memory.at(0x4c12b4 - exe.base))) != "%s")
        throw std::runtime_error("the closing page's lines need the copy format");
    if (std::string(reinterpret_cast<const char*>(&exe.memory.at(0x4c4868 - exe.base))) != "#END")
        throw std::runtime_error("the closing page's text needs its end marker");
    // The line kind of each first character "0" to "4": bright, ruled, plain, light and none, in that order.
    constexpr uint32_t kBright = 0x457305, kRuled = 0x45733a, kPlain = 0x457387, kLight = 0x4573a3, kNone = 0x4573c7;
    exe.put_words(0x457410, {kBright, kRuled, kPlain, kLight, kNone});
}

}  // namespace whole_run
