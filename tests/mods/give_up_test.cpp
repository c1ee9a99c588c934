// The give-up question and the game's fonts for questions.
#include <gtest/gtest.h>

#include "host/dialog/game_font.h"
#include "host/script/script_state.h"
#include "mods/question_fonts.h"
#include "mods/sprite_set.h"
#include "support/game_fixture_mods.h"
#include "support/scoped_env.h"

namespace recomp::test {
namespace {

using recomp::mods::read_dialog_picture;
using recomp::mods::read_game_font;
using recomp::mods::rgb565;
using recomp::mods::SpriteFrameImage;
using recomp::mods::write_sprite_set;

// Checks the question asked before giving up a game, and the reading of the fonts and picture that
// question is drawn with. The GameFonts tests build small sprite-set and palette files in memory,
// damage single header words and pass them straight to the readers. The GiveUp tests put the same
// files in the game folder and send commands through the game's dispatch entry. The result is then
// seen in eax, the notice count, the printed lines and the dialog style kept with the host.
std::string text_of(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

// Writes one little-endian word over bytes that must already be there; the file does not grow.
void set_word(std::vector<uint8_t>& file, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A font of three glyphs: "!" is 2 x 3, '"' is empty, "#" is 1 x 1.
std::vector<uint8_t> font_file() {
    // Frame n is the glyph of code 32 + n, so the empty first frame is the space and "!" (33) is
    // frame 1. The file has 20 + 4 * 36 + 7 = 171 bytes.
    return write_sprite_set({{0, 0, 0, 0, {}}, {2, 3, 1, 3, {1, 2, 0, 1, 2, 1}}, {0, 0, 0, 0, {}}, {1, 1, 0, 1, {2}}});
}

// A palette file of n entries (entry k = (k, 2k, 3k) as blue, green, red) with its data start.
std::vector<uint8_t> palette_file(uint32_t entries, uint32_t data_start) {
    // The data start is written as given, whatever the real size, so a test can claim a wrong one.
    // Four entries make a file of 54 + 16 = 70 bytes.
    std::vector<uint8_t> file(54 + 4 * entries, 0);
    set_word(file, 10, data_start);
    for (uint32_t k = 0; k < entries; ++k) {
        file[54 + 4 * k] = static_cast<uint8_t>(k);
        file[54 + 4 * k + 1] = static_cast<uint8_t>(2 * k);
        file[54 + 4 * k + 2] = static_cast<uint8_t>(3 * k);
    }
    return file;
}

TEST(GameFonts, ColoursWidenRoundingDown) {
    struct Case {
        uint16_t colour;
        uint8_t r, g, b;
    } cases[] = {{0xCE59, 205, 202, 205}, {0x632C, 98, 101, 98}, {0xAD34, 172, 165, 164}, {0x4227, 65, 68, 57},
                 {0xFFFF, 255, 255, 255}, {0x0000, 0, 0, 0}};
    for (const Case& c : cases) {
        // Each part is scaled by 255 and divided by its own maximum, dropping the fraction. In
        // 0xCE59 red is 25 of 31, 205.6, hence 205; green is 50 of 63, 202.4, hence 202. Widening
        // by repeating the high bits would give 206 for that red.
        Rgb8 rgb = rgb565(c.colour);
        EXPECT_EQ(rgb.r, c.r) << std::hex << c.colour;
        EXPECT_EQ(rgb.g, c.g) << std::hex << c.colour;
        EXPECT_EQ(rgb.b, c.b) << std::hex << c.colour;
    }
}

TEST(GameFonts, GlyphsFromFramesFromCodeThirtyTwoOn) {
    std::optional<GameFont> font = read_game_font(font_file(), 0xCE59, 0x632C);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs.size(), 256u);
    EXPECT_FALSE(font->glyphs[32]);  // a frame of width 0 has no glyph
    ASSERT_TRUE(font->glyphs[33]);
    const GameGlyph& g = *font->glyphs[33];
    EXPECT_EQ(g.width, 2u);
    EXPECT_EQ(g.height, 3);
    EXPECT_EQ(g.x_offset, 1);
    EXPECT_EQ(g.ascent, 3);
    EXPECT_EQ(g.pixels, (std::vector<uint8_t>{1, 2, 0, 1, 2, 1}));
    EXPECT_FALSE(font->glyphs[34]);
    EXPECT_TRUE(font->glyphs[35]);
    EXPECT_FALSE(font->glyphs[36]);
    EXPECT_EQ(font->space_width, 4);
    EXPECT_EQ(font->spacing, 1);
    EXPECT_EQ(font->colour.g, 202);
    EXPECT_EQ(font->second_colour.r, 98);
}

TEST(GameFonts, RefusesFilesThatBreakTheRules) {
    std::vector<SpriteFrameImage> many(225);
    std::vector<uint8_t> too_many = write_sprite_set(many);
    std::vector<uint8_t> offset = font_file();
    // The records end at 20 + 36 * 4 = 164, where the pixels begin; the header now says 165.
    set_word(offset, 16, 20 + 36 * 4 + 1);
    std::vector<uint8_t> wide = write_sprite_set({{257, 1, 0, 0, std::vector<uint8_t>(257, 1)}});
    std::vector<uint8_t> size_word = font_file();
    set_word(size_word, 20 + 36 + 24, 5);  // frame 1's pixel size is not 2 x 3
    std::vector<uint8_t> short_file = font_file();
    short_file.pop_back();  // the last frame's pixel lies outside
    std::vector<uint8_t> records_at = font_file();
    set_word(records_at, 12, 24);
    std::vector<uint8_t> big_size = font_file();
    set_word(big_size, 8, static_cast<uint32_t>(big_size.size() + 1));

    // 224 frames fill the codes 32 to 255 exactly; a 225th would need code 256, past the end of
    // the 256 glyphs. Empty frames alone are no reason to refuse a font.
    EXPECT_TRUE(read_game_font(write_sprite_set(std::vector<SpriteFrameImage>(224)), 0, 0));
    for (const auto& [what, file] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
             {"225 frames", too_many}, {"pixels_offset", offset}, {"257 wide", wide}, {"pixel size", size_word},
             {"short", short_file}, {"records_offset", records_at}, {"file_size", big_size},
             {"19 bytes", std::vector<uint8_t>(19, 0)}}) {
        EXPECT_FALSE(read_game_font(file, 0, 0)) << what;
    }
}

TEST(GameFonts, PictureThroughThePalette) {
    std::vector<uint8_t> set = write_sprite_set({{3, 2, 0, 0, {0, 1, 2, 3, 9, 1}}});
    // Index 0 becomes a fully clear pixel, although the palette has an entry 0. Index 1 is blue 1,
    // green 2, red 3, which gives the opaque 0xFF030201. Index 9 lies past the four entries and
    // comes out clear as well, without the picture being refused.
    std::optional<DialogPicture> picture = read_dialog_picture(set, palette_file(4, 54 + 16));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3u);
    EXPECT_EQ(picture->height, 2u);
    EXPECT_EQ(picture->pixels,
              (std::vector<uint32_t>{0, 0xFF030201u, 0xFF060402u, 0xFF090603u, 0, 0xFF030201u}));

    EXPECT_FALSE(read_dialog_picture(set, palette_file(4, 53)));
    EXPECT_FALSE(read_dialog_picture(set, palette_file(4, 54 + 17)));  // past the file
    EXPECT_FALSE(read_dialog_picture(write_sprite_set({{641, 1, 0, 0, std::vector<uint8_t>(641, 1)}}),
                                     palette_file(4, 70)));
    EXPECT_FALSE(read_dialog_picture(write_sprite_set({}), palette_file(4, 70)));
}

// Sends commands with ScriptState answering the question in place of a player: true gives up,
// false plays on. The constructor only prepares the font's bytes; a test that wants readable fonts
// calls put_fonts first.
class GiveUp : public ModsTest {
protected:
    GiveUp() {
        ctx.host->group<ScriptState>().answer = true;
        font = text_of(font_file());
    }
    void put_fonts() {
        folder.make_file("Libs/font_0.LIB", font);
        folder.make_file("Libs/font_1.LIB", font);
    }
    // One command through the table's entry; answers eax and the lines printed.
    uint32_t command(uint32_t code) {
        // Captured anew for each command, so out and err hold the lines of the last one alone.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        uint32_t eax = call_cdecl(mods_at::kDispatch, {code});
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return eax;
    }
    std::string font, out, err;
    // Keeps a command line from the surrounding environment, which might ask for German, from
    // changing the expected wording.
    ScopedEnv command_line{"RECOMP_COMMAND", std::nullopt};
};

TEST_F(GiveUp, OtherCommandsAndTheOptionOffPassThrough) {
    EXPECT_EQ(command(7), 6u);
    EXPECT_EQ(give_up_notices, 0u);
    EXPECT_EQ(out, "");
    set_setting("give_up", 0);
    EXPECT_EQ(command(9), 1u);
    EXPECT_EQ(give_up_notices, 1u);
    EXPECT_EQ(out, "");
}

TEST_F(GiveUp, AsksFirst) {
    put_fonts();
    ctx.host->group<ScriptState>().answer = false;
    // Playing on holds the command back: eax is 0 and no notice is counted. The printed line ends
    // with the chosen answer.
    EXPECT_EQ(command(9), 0u);
    EXPECT_EQ(give_up_notices, 0u);
    EXPECT_EQ(out, "question: Give up? Keep playing\n");
    ctx.host->group<ScriptState>().answer = true;
    EXPECT_EQ(command(9), 1u);
    EXPECT_EQ(give_up_notices, 1u);
    EXPECT_EQ(out, "question: Give up? Give up\n");
}

TEST_F(GiveUp, AsksInGermanWhenTheCommandLineSaysSo) {
    ScopedEnv german{"RECOMP_COMMAND", "Sporewake.exe -GERMAN -3dfx"};
    put_fonts();
    ctx.host->group<ScriptState>().answer = false;
    EXPECT_EQ(command(9), 0u);
    EXPECT_EQ(out, "question: Aufgeben? Weiterspielen\n");
}

TEST_F(GiveUp, LoadsTheGameFontsOnceWithTheirLook) {
    put_fonts();
    folder.make_file("Libs/loadsave.LIB", text_of(write_sprite_set({{4, 4, 0, 0, std::vector<uint8_t>(16, 2)}})));
    folder.make_file("Graphics/loadsave.pal", text_of(palette_file(4, 70)));
    command(9);
    const std::optional<GameDialogStyle>& style = game_dialog_style(*ctx.host);
    ASSERT_TRUE(style);
    EXPECT_EQ(err, "");
    EXPECT_EQ(style->fonts[0].colour.r, 205);
    EXPECT_EQ(style->fonts[2].colour.r, 172);
    EXPECT_EQ(style->fonts[2].second_colour.b, 57);
    ASSERT_TRUE(style->picture);
    // The picture is index 2 throughout, and palette entry 2 is blue 2, green 4, red 6.
    EXPECT_EQ(style->picture->pixels[0], 0xFF060402u);
    EXPECT_EQ(style->area_x, 20);
    EXPECT_EQ(style->area_y, 80);
    EXPECT_EQ(style->area_width, 207);
    EXPECT_EQ(style->area_height, 158);
    EXPECT_EQ(style->title_line, 47);
    EXPECT_EQ(style->selected_colour.g, 250);

    folder.remove_file("Libs/font_1.LIB");  // kept once loaded
    command(9);
    EXPECT_TRUE(game_dialog_style(*ctx.host));
    EXPECT_EQ(err, "");
}

TEST_F(GiveUp, APaletteStartingAt53LeavesTheBackgroundOut) {
    put_fonts();
    folder.make_file("Libs/loadsave.LIB", text_of(write_sprite_set({{4, 4, 0, 0, std::vector<uint8_t>(16, 2)}})));
    folder.make_file("Graphics/loadsave.pal", text_of(palette_file(4, 53)));
    command(9);
    // A refused picture costs only itself: the style is still there with its fonts.
    ASSERT_TRUE(game_dialog_style(*ctx.host));
    EXPECT_FALSE(game_dialog_style(*ctx.host)->picture);
}

TEST_F(GiveUp, UnreadableFontsAreSaidAndTriedAgain) {
    // One of the two font files is not enough, so no style is kept. The failure is not remembered
    // either: the second command tries again and prints the line again, and the third, with both
    // files present, loads the fonts silently.
    folder.make_file("Libs/font_0.LIB", font);
    const std::string line = "The game's fonts couldn't be read; questions use the runtime's own.\n";
    EXPECT_EQ(command(9), 1u);  // the question is still asked
    EXPECT_EQ(err, line);
    EXPECT_FALSE(game_dialog_style(*ctx.host));
    command(9);
    EXPECT_EQ(err, line);
    folder.make_file("Libs/font_1.LIB", font);
    command(9);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(game_dialog_style(*ctx.host));
}

}  // namespace
}  // namespace recomp::test
