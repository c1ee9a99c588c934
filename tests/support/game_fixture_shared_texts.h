// The executable's data that the code of several areas reads, each item with the one test value that every
// fixture laying it lays: the image holds one value at an address, whichever area's code reads it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace recomp::test::shared_texts {

// The text entry's cursor mark, shown after the typed text and kept out of the final text (the chat line, the
// main menu's and the saved games' name entries, the password screen).
inline constexpr uint32_t kEntryCursor = 0x4c4104;
inline constexpr const char* kEntryCursorText = "_";
// The text that the text entry stores on a cancel, which the saved games and the password screen look for.
inline constexpr uint32_t kEntryCancelled = 0x4c40fc;
inline constexpr const char* kEntryCancelledText = "-";
// The no-password text of the progress record, which the password screen and the saved games look for too.
inline constexpr uint32_t kNoPassword = 0x4c208c;
inline constexpr const char* kNoPasswordText = "nopass";
// The copy format of a text ("%s") that many routines hand to sprintf.
inline constexpr uint32_t kCopyFormat = 0x4c12b4;
inline constexpr const char* kCopyFormatText = "%s";
// The debug report's format.
inline constexpr uint32_t kReportFormat = 0x4bfb5c;
inline constexpr const char* kReportFormatText = "%s %s %d %s";
// The script files' path format in data directory 11.
inline constexpr uint32_t kScriptPathFormat = 0x4c18e0;
inline constexpr const char* kScriptPathFormatText = "%s.scr";
// The end word of the script and page files.
inline constexpr uint32_t kEndWord = 0x4c4868;
inline constexpr const char* kEndWordText = "#END";
// The fixed names of the two campaigns' first missions (campaign choices 1 and 2).
inline constexpr uint32_t kFirstMissionBase = 0x4c4280, kFirstMissionAddOn = 0x4c4288;
inline constexpr const char* kFirstMissionBaseText = "base01";
inline constexpr const char* kFirstMissionAddOnText = "addon01";
// The six languages' folder texts (the start-up text WinMain stores), the fifth that of the double-byte language.
inline constexpr uint32_t kLanguageTexts[6] = {0x4c605c, 0x4c5e88, 0x4c5e80, 0x4c5e78, 0x4c4144, 0x4c5e70};
inline constexpr const char* kLanguageTextValues[6] = {"en\\", "de\\", "fr\\", "es\\", "it\\", "nl\\"};
// The texts of the numbers 1 to 86 ("1", "2", ...): the engine library's export numbers, which the chat
// markers, the voices' names, the credits' track list and a terrain's label read too.
inline constexpr uint32_t number_text(uint32_t n) { return n == 1 ? 0x4bfb90 : 0x4bfb58 - 0x20 * (n - 2); }
inline std::string number_text_value(uint32_t n) { return std::to_string(n); }
// The text the main menu's version line begins with, which the mission screen reads as a terrain's label too.
inline constexpr uint32_t kVersionStart = 0x4c18a8;
inline constexpr const char* kVersionStartText = "Ver";
// The scale of a plane's normal, which the map's zones read as their plane scale: 1/16384.
inline constexpr uint32_t kPlaneScale = 0x4b1480;
inline constexpr double kPlaneScaleValue = 1.0 / 16384.0;
// The effects' sprite cell extent, which the engine front's sprites subtract from their texel coordinates to
// find a frame's far edges: -32.0 (the sprite record's coordinates are texels and its frames step by 32 of them,
// so a sprite shows one frame of 32 x 32 texels).
inline constexpr uint32_t kSpriteExtent = 0x4b1018;
inline constexpr double kSpriteExtentValue = -32.0;
// The model of the first cell link and of the kind-54 scripted effect.
inline constexpr uint32_t kLinkAModel = 0x4c256c;
inline constexpr const char* kLinkAModelText = "fx_kind0";

// The map overlay's default label, which the archive's failure messages end with too.
inline constexpr uint32_t kDefaultLabel = 0x4c18b4;
inline constexpr const char* kDefaultLabelText = "-";
// The mark that an action's floating texts show, which the script check's fields are reset to.
inline constexpr uint32_t kMarkText = 0x4c11d0;
inline constexpr const char* kMarkTextValue = "ok";

// A sound sample's name: "w" and the hexadecimal address of its text.
inline std::string sample_name(uint32_t address) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "w%x", address);
    return buffer;
}

}  // namespace recomp::test::shared_texts
