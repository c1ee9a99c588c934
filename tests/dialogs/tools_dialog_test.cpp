// The tools dialog: its start-up, the command table, the file name chosen through the file dialog, and the
// builder's parameter record.
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "support/game_fixture_dialogs.h"

namespace recomp::test {
namespace {

// kCommand is the build command itself, called directly where its return value matters, because
// the dialog procedure answers 0 to the command either way.
constexpr uint32_t kProc = 0x4321a0, kCommand = 0x432600;
// This test's index bytes: ids of the four commands.
constexpr uint32_t kChooseId = 1014, kImageId = 1020, kCloseId = 1050, kBuildId = 1114;

// What the fakes observe. It sits in a function's static object since the fakes are lambdas
// without captures, and the fixture resets it so that nothing carries over between tests.
struct Seen {
    std::vector<uint32_t> params;  // the 22 words of the builder's record
    std::string path, face;
    uint32_t palette_head = 0;
    std::string chosen_path = "C:\\work\\pictures\\ab.bmp";
};
Seen& seen() {
    static Seen s;
    return s;
}

class ToolsDialog : public DialogsTest {
protected:
    ToolsDialog() {
        seen() = Seen{};
        put_jump_table(0x43257c, {0, 1, 2, 3, 4});
        // The 101 bytes cover ids 1014 to 1114, one each. Block 4 does nothing and is the default
        // for ids not set below.
        fill_guest(ctx, 0x432590, 4, 101);
        write8(ctx, 0x432590 + kChooseId - 1014, 0);
        write8(ctx, 0x432590 + kImageId - 1014, 1);
        write8(ctx, 0x432590 + kCloseId - 1014, 2);
        write8(ctx, 0x432590 + kBuildId - 1014, 3);
        put_text(0x4fa524, "");
        put_text(0x4c2eb4, "10");
        put_text(0x4c2eb0, "20");
        put_text(0x4c2eac, "-1");
        put_text(0x4c2e9c, "pal.bmp");
        put_text(0x4c2ec0, "bmp");
        put_text(0x4c2eb8, "name.spr");
        double_at(0x463150, "data_path", 1);
        fake_dialog().effects[0x463150] = [](CpuContext& c) {
            // Both path helpers answer in the same buffer at 0x513f3b, so a second call replaces
            // the text of the first and a caller has to use or copy a path before asking for
            // another.
            write_guest_cstr(c, 0x513f3b, "data4\\");
            return 0x513f3bu;
        };
        double_at(0x4632b0, "data_path_fmt", 2);
        fake_dialog().effects[0x4632b0] = [](CpuContext& c) {
            write_guest_cstr(c, 0x513f3b, "data0\\" + read_guest_cstr(c, arg(c, 1)));
            return 0x513f3bu;
        };
        double_at(0x42b5f0, "bmp_load_palette", 4);
        fake_dialog().effects[0x42b5f0] = [](CpuContext& c) {
            seen().palette_head = read32(c, arg(c, 1));
            return 0u;
        };
        import_at(0x525578, "GetCurrentDirectoryA", 2);
        fake_dialog().effects[0x525578] = [](CpuContext& c) {
            write_guest_cstr(c, arg(c, 1), "C:\\here");
            return 7u;
        };
        import_at(0x525584, "SetCurrentDirectoryA", 1);
        service_named("user32.dll!DlgDirListA", 5);
        // service_named gives back the address under which the service is known, which serves as
        // the key for its effect.
        fake_dialog().effects[service_named("user32.dll!DlgDirSelectExA", 4)] = [](CpuContext& c) {
            write_guest_cstr(c, arg(c, 1), "sub\\");
            // A nonzero answer means that the selected entry is a folder, not a file.
            return 1u;
        };
        import_at(0x525838, "DialogBoxParamA", 5);
        import_at(0x525888, "GetOpenFileNameA", 1);
        fake_dialog().effects[0x525888] = [](CpuContext& c) {
            // Offset 28 of the 32-bit OPENFILENAMEA structure is the pointer to the caller's file
            // name buffer, where the chosen path belongs.
            write_guest_cstr(c, read32(c, arg(c, 0) + 28), seen().chosen_path);
            return 1u;
        };
        import_at(0x525808, "GetDC", 1);
        fake_dialog().effects[0x525808] = [](CpuContext&) { return 0xdcu; };
        import_at(0x52580c, "GetWindowRect", 2);
        fake_dialog().effects[0x52580c] = [](CpuContext& c) {
            uint32_t rect = arg(c, 1);
            // The corners (100, 50) and (420, 290) make a preview of 320 by 240, the sizes
            // expected in the first two words of the builder's record.
            write32(c, rect, 100);
            write32(c, rect + 4, 50);
            write32(c, rect + 8, 420);
            write32(c, rect + 12, 290);
            return 1u;
        };
        import_at(0x525828, "ReleaseDC", 2);
        double_at(0x446260, "image_builder", 3);
        fake_dialog().effects[0x446260] = [](CpuContext& c) {
            uint32_t params = arg(c, 2);
            // The record is 88 bytes long. It is copied during the call, together with the two
            // strings it points to at offsets 8 and 60, because it need not outlive the call.
            for (uint32_t i = 0; i < 22; ++i) seen().params.push_back(read32(c, params + 4 * i));
            seen().path = read_guest_cstr(c, read32(c, params + 8));
            seen().face = read_guest_cstr(c, read32(c, params + 60));
            return 1u;
        };
        put32(0x523034, 0x400000);
        put32(0x523038, 0x99);
    }
    std::map<uint32_t, std::string>& texts() { return fake_dialog().texts; }
};

TEST_F(ToolsDialog, StartUpFillsTheFieldsListsTheFolderAndChecksThePalette) {
    EXPECT_EQ(dialog_proc(kProc, 0x110, 0), 0u);
    EXPECT_EQ(texts()[1015], "");
    EXPECT_EQ(texts()[1016], "");
    EXPECT_EQ(texts()[1018], "data4\\");
    EXPECT_EQ(texts()[1019], "");
    EXPECT_EQ(texts()[1112], "10");
    EXPECT_EQ(texts()[1113], "20");
    EXPECT_EQ(texts()[1360], "-1");
    EXPECT_EQ(seen().palette_head, 0x01000300u);
    auto calls = take_calls();
    EXPECT_EQ(calls[0], "center_window_on_screen 4d0");
    bool listed = false;
    // The address of the path lies in the middle of the logged call, so only its ends are
    // compared. 50d is 1293, the file list.
    for (const std::string& c : calls)
        listed = listed || (c.starts_with("DlgDirListA 4d0 ") && c.ends_with(" 50d 0 4030"));
    EXPECT_TRUE(listed);
}

TEST_F(ToolsDialog, ADoubleClickInTheFileListEntersTheFolderAndSelectsNoCommand) {
    // The 2 is the double click in the high word. The folder is read from the list first and then
    // listed anew.
    EXPECT_EQ(command(kProc, 1293, 2), 0u);
    auto calls = take_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].substr(0, 20), "DlgDirSelectExA 4d0 ");
    EXPECT_EQ(calls[1].substr(0, 16), "DlgDirListA 4d0 ");
    EXPECT_TRUE(fake_dialog().ended.empty());
}

TEST_F(ToolsDialog, OnlyIds1014To1114WithoutAHighWordSelectACommand) {
    // The ids are the neighbours of the range, a working id with a high word, and 1015, which is
    // in range but has the block that does nothing.
    for (uint32_t wparam : {1013u, 1115u, 0x10000u + kCloseId, 1015u})
        EXPECT_EQ(dialog_proc(kProc, 0x111, wparam), 0u);
    EXPECT_TRUE(take_calls().empty());
    EXPECT_TRUE(fake_dialog().ended.empty());
    command(kProc, kCloseId);
    EXPECT_EQ(fake_dialog().ended, std::vector<uint32_t>{0xFFFFFFFFu});
}

TEST_F(ToolsDialog, TheChosenPathLosesItsLastTenCharactersAndTakesTheDefaultName) {
    struct Case {
        std::string path, name;
    } cases[] = {{"abcdefghijklmnopqrst0123456789", "abcdefghijklmnopqrstname.spr"},
                 {"C:\\a.bmp", "C:\\a.bmpname.spr"}};
    for (const Case& c : cases) {
        seen().chosen_path = c.path;
        command(kProc, kChooseId);
        EXPECT_EQ(texts()[1016], c.name);
    }
    texts()[1016] = "kept";
    // An answer of 0 means that the file dialog was cancelled, and then the field must stay as it
    // was.
    fake_dialog().effects[0x525888] = [](CpuContext&) { return 0u; };
    command(kProc, kChooseId);
    EXPECT_EQ(texts()[1016], "kept");
}

TEST_F(ToolsDialog, TheImageDialogRestoresTheFolder) {
    command(kProc, kImageId);
    auto calls = take_calls();
    // The first of the three calls asks for the current folder, which must happen before the
    // dialog runs, since that can change it.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], "DialogBoxParamA 400000 67 99 444f80 0");
    EXPECT_EQ(calls[2].substr(0, 21), "SetCurrentDirectoryA ");
}

TEST_F(ToolsDialog, BuildFillsTheParameterRecord) {
    texts()[1018] = "out\\";
    texts()[1019] = "font";
    texts()[1112] = "3";
    // The field is read into eight bytes, the last for the terminating zero, so 1234567 arrives
    // and the 89 is lost.
    texts()[1113] = "123456789";  // eight bytes: seven characters
    texts()[1299] = "Serif";
    const std::pair<uint32_t, const char*> numbers[] = {{1303, "16"}, {1304, "3"},  {1306, "65"}, {1307, "90"},
                                                        {1308, "2"},  {1309, "3"},  {1310, "4"},  {1360, "-1"}};
    for (auto [id, text] : numbers) texts()[id] = text;
    for (uint32_t id : {1296u, 1297u, 1298u, 1300u, 1302u, 1311u}) fake_dialog().ticks[id] = 1;
    // A box can be ticked (1), clear (0) or indeterminate (2). The italic box counts only when it
    // is exactly 1, the corners box whenever it is not 0.
    fake_dialog().ticks[1301] = 2;  // indeterminate: off
    fake_dialog().ticks[1465] = 2;  // indeterminate: on
    EXPECT_EQ(command(kProc, kBuildId), 0u);
    ASSERT_EQ(seen().params.size(), 22u);
    const auto& p = seen().params;
    EXPECT_EQ(p[0], 320u);
    EXPECT_EQ(p[1], 240u);
    EXPECT_EQ(seen().path, "out\\font");
    // Only the low byte of this word is compared, so the test says nothing about the other three.
    EXPECT_EQ(p[3] & 0xFF, 1u);
    EXPECT_EQ(p[4], 3u);
    EXPECT_EQ(p[5], 1234567u);
    const uint32_t expected[] = {1, 0xFFFFFFFFu, 1, 2, 3, 4, 1, 65, 90};
    // The message gives the byte offset in the record: word 6 is at 24. Word 7 is the "-1" of
    // field 1360, words 9 to 11 come from 1308 to 1310, and words 13 and 14 from 1306 and 1307.
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(p[6 + i], expected[i]) << 24 + 4 * i;
    EXPECT_EQ(seen().face, "Serif");
    EXPECT_EQ(p[16], 1u);   // bold
    EXPECT_EQ(p[17], 0u);   // italic, indeterminate
    EXPECT_EQ(p[18], 1u);   // corners, indeterminate
    EXPECT_EQ(p[19], 1u);   // edge
    EXPECT_EQ(p[20], 16u);
    EXPECT_EQ(p[21], 3u);
    // The device context must go back to the control it was taken from, 1027 (0x403), with the
    // same value that GetDC returned.
    EXPECT_EQ(calls_of("ReleaseDC"), std::vector<std::string>{"ReleaseDC 7e600403 dc"});
}

TEST_F(ToolsDialog, AFailedBuildStillReleasesTheDeviceContextAndAnswersZero) {
    fake_dialog().effects[0x446260] = [](CpuContext&) { return 0u; };
    // The second argument is the file list's handle, ending in 0x50d for 1293, and it is passed on
    // to the builder as its second argument.
    EXPECT_EQ(call_cdecl(kCommand, {kFakeDialog, 0x7E60050D}), 0u);
    EXPECT_EQ(calls_of("ReleaseDC").size(), 1u);
    auto builder = calls_of("image_builder");
    ASSERT_EQ(builder.size(), 1u);
    // The third argument is the address of the record and is left out of the comparison.
    EXPECT_TRUE(builder[0].starts_with("image_builder dc 7e60050d "));
    fake_dialog().effects[0x446260] = [](CpuContext&) { return 1u; };
    // With a builder that succeeds, the same call answers 1, so the command hands on the builder's
    // result.
    EXPECT_EQ(call_cdecl(kCommand, {kFakeDialog, 0x7E60050D}), 1u);
}

}  // namespace
}  // namespace recomp::test
