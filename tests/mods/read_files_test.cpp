// The replacements' whole-file reads of the game's files (the German text fallback's texts, the question dialog's
// fonts and picture) take only a regular file, at once, and no more of it than kLargestReadFile: any other name is
// a file that cannot be read, as a missing one is. Each read runs in a child process of bounded memory that is
// ended as soon as it waits in an open (loader/bounded_child.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/dialog/game_font.h"
#include "loader/bounded_child.h"
#include "mods/question_fonts.h"
#include "mods/services.h"
#include "mods/sprite_set.h"
#include "support/file_kinds.h"
#include "support/game_fixture_mods.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kGerman = "%:1 eins\r\n[END]\r\n";
constexpr std::string_view kEnglish = "%:1 one\r\n%:2 two\r\n[END]\r\n";

// A name that cannot be read: one of the other kinds, or a regular file a byte larger than any the replacements read
// (sparse: nothing of it is on the disk).
struct Unreadable {
    const char* label;
    std::function<void(const fs::path&)> make;
};
std::vector<Unreadable> unreadable_names() {
    std::vector<Unreadable> names;
    for (OtherKind kind : kOtherKinds)
        names.push_back({other_kind_label(kind), [kind](const fs::path& path) { make_other_kind(path, kind); }});
    names.push_back({"a file larger than any the replacements read", [](const fs::path& path) {
                         fs::remove_all(path);
                         std::ofstream(path).put('x');
                         fs::resize_file(path, mods::kLargestReadFile + 1);
                     }});
    return names;
}

class ReplacementReads : public ModsTest {
protected:
    fs::path game(const std::string& relative) const { return fs::path(ctx.host->game_folder) / relative; }
    // The fallback's open of the German text, in the child: where its bytes come from and what they are.
    std::string opened_text() {
        return text_of_bounded_child([&] {
            auto [eax, handle] = open("TXT\\German\\a.lcl");
            if (handle == 0xFFFFFFFFu) return "eax " + std::to_string(eax) + ", no file";
            const std::vector<uint8_t> bytes = contents(handle);
            return std::string(in_memory(handle) ? "memory: " : "disk: ") + std::string(bytes.begin(), bytes.end());
        });
    }
};

// A German text that cannot be read is a missing one: the English text is served from memory. The link to
// /dev/zero leads out of the game folder, which is the game's own open to refuse. A named pipe held the read for
// good, a folder stopped the run with the read's error ("basic_filebuf::underflow error reading the file: Is a
// directory"), and a file larger than any text was read whole.
TEST_F(ReplacementReads, AGermanTextThatCannotBeReadIsAMissingOne) {
    folder.make_file("TXT/English/a.lcl", kEnglish);
    for (const Unreadable& name : unreadable_names()) {
        SCOPED_TRACE(name.label);
        fs::create_directories(game("TXT/German"));
        name.make(game("TXT/German/a.lcl"));
        const bool out_of_the_folder = std::string(name.label) == other_kind_label(OtherKind::link_to_dev_zero);
        EXPECT_EQ(opened_text(), out_of_the_folder ? "eax 1, no file" : "memory: " + std::string(kEnglish));
    }
}

// An English text that cannot be read leaves the German one to the game's own open, from the disk, as where there
// is no English text.
TEST_F(ReplacementReads, AnEnglishTextThatCannotBeReadLeavesTheGermanOneToTheGame) {
    folder.make_file("TXT/German/a.lcl", kGerman);
    for (const Unreadable& name : unreadable_names()) {
        SCOPED_TRACE(name.label);
        fs::create_directories(game("TXT/English"));
        name.make(game("TXT/English/a.lcl"));
        EXPECT_EQ(opened_text(), "disk: " + std::string(kGerman));
    }
}

// A question font that cannot be read installs no fonts (the questions use the runtime's own), and a picture that
// cannot be read leaves the fonts without a picture, as where they are missing.
TEST_F(ReplacementReads, QuestionFontsAndPicturesThatCannotBeReadAreMissingOnes) {
    const std::vector<uint8_t> font = mods::write_sprite_set({{1, 1, 0, 1, {2}}});
    const std::vector<uint8_t> picture = mods::write_sprite_set({{4, 4, 0, 0, std::vector<uint8_t>(16, 2)}});
    std::vector<uint8_t> palette(54 + 16, 0);
    palette[10] = 54 + 16;
    const auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    folder.make_file("Libs/font_0.LIB", text(font));
    folder.make_file("Libs/loadsave.LIB", text(picture));
    folder.make_file("Graphics/loadsave.pal", text(palette));
    const auto installed = [&] {
        return text_of_bounded_child([&] {
            testing::internal::CaptureStderr();
            mods::load_game_fonts(ctx);
            testing::internal::GetCapturedStderr();
            const std::optional<GameDialogStyle>& style = game_dialog_style(*ctx.host);
            return std::string(!style ? "no fonts" : style->picture ? "fonts and picture" : "fonts");
        });
    };
    for (const char* file : {"Libs/font_1.LIB", "Libs/loadsave.LIB", "Graphics/loadsave.pal"}) {
        for (const Unreadable& name : unreadable_names()) {
            SCOPED_TRACE(std::string(file) + " " + name.label);
            fs::remove_all(game(file));  // not written through: it may be a named pipe
            folder.make_file("Libs/font_1.LIB", text(font));
            folder.make_file("Libs/loadsave.LIB", text(picture));
            folder.make_file("Graphics/loadsave.pal", text(palette));
            ASSERT_EQ(installed(), "fonts and picture");
            name.make(game(file));
            EXPECT_EQ(installed(), std::string(file) == "Libs/font_1.LIB" ? "no fonts" : "fonts");
        }
    }
}

}  // namespace
}  // namespace recomp::test
