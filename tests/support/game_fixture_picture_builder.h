// Fixture for the picture builder: the fake dialog of the dialog tests (its list boxes are the builder's sources),
// and doubles of the builder's neighbours that keep their state here: picture files and written files by name, the
// GDI slots (pixels in guest memory, a memory device context each), the font slot drawing test glyphs, tracked
// blocks in the game's table. Every neighbour call is recorded, and any one of them can be made to fail.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/game_fixture_dialogs.h"

namespace recomp::test {

// The test values of the builder's texts.
inline constexpr const char* kPixelSuffixText = ".spr";
inline constexpr const char* kRecordSuffixText = ".rec";
inline constexpr const char* kGlyphFormatText = "%c";

// The list box the tests hand to the builder, in the fake dialog.
inline constexpr uint32_t kBuilderList = 1293;
inline constexpr uint32_t kBuilderListWindow = kControlWindowBase + kBuilderList;
inline constexpr uint32_t kBuilderDc = 0x7e5d0000;
// A slot's memory device context is this plus the slot's index.
inline constexpr uint32_t kSlotDcBase = 0x7e5e0000;

// A picture file: width x height pixels, rows top first.
struct TestPicture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
// What the font draws for a character: ink (value 0xff) in rows top to bottom - 1, columns left to right - 1.
struct TestInk {
    int32_t top, bottom, left, right;
};

struct BuilderWorld {
    std::map<std::string, TestPicture> pictures;  // by path as the builder names it
    std::map<char, TestInk> inks;                 // characters that draw nothing are not listed
    std::map<std::string, std::vector<uint8_t>> files;
    struct Open {
        std::string path;
        size_t position = 0;
    };
    std::map<uint32_t, Open> handles;
    uint32_t next_handle = 0x100;
    std::set<uint32_t> slots;   // GDI slots in use
    std::set<uint32_t> blocks;  // tracked handles in use
    bool font_held = false;
    std::vector<std::string> drawn;          // texts the font drew
    std::vector<std::vector<uint8_t>> previews;  // the preview's top-left 16 x 16 at each StretchBlt
    std::vector<std::vector<uint32_t>> palettes;  // the 256 entries handed to palette_create, in order
    unsigned overruns = 0;  // slots freed with a byte past their pixels changed
    // A neighbour answers 0 (and does nothing) at this call of it, counted from 1.
    std::map<std::string, unsigned> fail_at;
    std::map<std::string, unsigned> counts;
};
BuilderWorld& builder_world();

// The builder's parameter record, as the tools dialog fills it.
struct BuilderParams {
    int32_t preview_width = 200, preview_height = 100;
    std::string base_path = "out\\set";
    uint32_t trim = 1;
    int32_t reference_x = 0, reference_y = 0;
    uint32_t round = 0;
    int32_t key = -1;
    uint32_t outline = 0, colour1 = 0, colour2 = 0, colour3 = 0;
    uint32_t glyphs = 0;
    int32_t first_code = 'A', last_code = 'A';
    std::string face = "Face";
    uint32_t bold = 0, italic = 0, corners = 0, edge = 0;
    int32_t font_height = 20, rows_below = 0;
};

class PictureBuilderTest : public DialogsTest {
protected:
    PictureBuilderTest();

    // Runs image_builder over the parameters, with the fake dialog's list box. Answers its result.
    uint32_t build(const BuilderParams& params);
    // The list box's entries.
    void put_list(std::vector<std::string> entries) { fake_dialog().rows[kBuilderList] = std::move(entries); }
    // A written file; empty when there is none.
    std::vector<uint8_t> file(const std::string& path) const;
    bool has_file(const std::string& path) const { return builder_world().files.count(path) != 0; }
};

}  // namespace recomp::test
