// The script notes file writer, over doubles of the C runtime's file calls.
#include <gtest/gtest.h>

#include "support/action_fixture.h"
#include "support/game_fixture_presenters2.h"

namespace recomp::test {
namespace {

using presenters2_data::notes_code;

constexpr uint32_t kNotesWrite = 0x440300, kPath = 0x7E002000, kFile = 0x5150;

// The 75 format texts in the order the document prints them.
constexpr uint32_t kDocument[75] = {
    0x4c4fd8, 0x4c4f7c, 0x4c4f78, 0x4c4f60, 0x4c4f48, 0x4c4f30, 0x4c4f18, 0x4c4f78, 0x4c4f7c, 0x4c4f78, 0x4c4e88,
    0x4c4f78, 0x4c4e50, 0x4c4e18, 0x4c4de0, 0x4c4da8, 0x4c4d70, 0x4c4d38, 0x4c4d00, 0x4c4f78, 0x4c4ca4, 0x4c4f78,
    0x4c4c98, 0x4c4c88, 0x4c4f78, 0x4c4c80, 0x4c4c78, 0x4c4c6c, 0x4c4f78, 0x4c4c34, 0x4c4f78, 0x4c4c80, 0x4c4c28,
    0x4c4c18, 0x4c4f78, 0x4c4be8, 0x4c4c80, 0x4c4bdc, 0x4c4bcc, 0x4c4f78, 0x4c4b58, 0x4c4f78, 0x4c4c80, 0x4c4b4c,
    0x4c4b38, 0x4c4f78, 0x4c4b18, 0x4c4f78, 0x4c4c80, 0x4c4b08, 0x4c4af4, 0x4c4f78, 0x4c4ac8, 0x4c4f78, 0x4c4a60,
    0x4c4a48, 0x4c4a30, 0x4c4a2c, 0x4c49ec, 0x4c49d4, 0x4c49bc, 0x4c4a2c, 0x4c4994, 0x4c4984, 0x4c4a2c, 0x4c4970,
    0x4c4958, 0x4c493c, 0x4c4938, 0x4c4f78, 0x4c4c80, 0x4c492c, 0x4c491c, 0x4c4f78, 0x4c4914};

// Keeps the written files in a map from path to text. `open_path` links the doubles: fopen sets it
// and fprintf appends to that entry, so one file can be open at a time.
class ScriptNotes : public ActionTest {
protected:
    ScriptNotes() {
        presenters2_data::put_script_notes_data(ctx);
        // fopen: no file in a missing folder.
        import_stand_in<0x525600>("fopen", 2).text_arg = 0;
        // C runtime functions are cdecl, where the caller removes the arguments. A double that
        // removed them as well would leave the guest's stack pointer wrong, so the flag is turned
        // off for each of the four.
        plan(0x525600).stdcall = false;
        plan(0x525600).effect = [this](CpuContext& c) {
            std::string path = read_guest_bytes(c, arg(c, 0));
            // Returns before the map is touched, so a failed open leaves no entry that a test
            // could take for a file.
            if (path.find("missing\\") != std::string::npos) return 0u;
            // Indexing creates an empty entry for a new path, so a file that is opened but not
            // written to would still show up. Text already stored under the path is kept.
            files[path];
            open_path = path;
            return kFile;
        };
        import_stand_in<0x525604>("_strdate", 1);
        plan(0x525604).stdcall = false;
        plan(0x525604).effect = [](CpuContext& c) {
            write_guest_cstr(c, arg(c, 0), "12/17/97");
            return arg(c, 0);
        };
        // fprintf: the format with its one %s filled in, appended to the open file.
        import_stand_in<0x525608>("fprintf", 3);
        plan(0x525608).stdcall = false;
        plan(0x525608).effect = [this](CpuContext& c) {
            std::string format = read_guest_bytes(c, arg(c, 1));
            // The third argument is read only if the format has a %s, because the other formats
            // pass no text in that place.
            size_t s = format.find("%s");
            if (s != std::string::npos) format.replace(s, 2, read_guest_bytes(c, arg(c, 2)));
            if (arg(c, 0) == kFile) files[open_path] += format;
            return static_cast<uint32_t>(format.size());
        };
        import_stand_in<0x5256b8>("fclose", 1, 0);
        plan(0x5256b8).stdcall = false;
    }
    // The path has to lie in guest memory, as the writer takes its address. Each call overwrites
    // the one before.
    uint32_t write_notes(const std::string& path) {
        write_guest_cstr(ctx, kPath, path);
        return call_cdecl(kNotesWrite, {kPath});
    }
    std::map<std::string, std::string> files;
    std::string open_path;
};

TEST_F(ScriptNotes, TheDocumentPrintsItsFormatsInOrder) {
    EXPECT_EQ(write_notes("data\\notes.txt"), 1u);
    // An assertion that ends the test, as the loop below reads 75 recorded calls by index.
    ASSERT_EQ(count("fprintf"), 75u);
    std::string expected;
    for (size_t i = 0; i < 75; ++i) {
        EXPECT_EQ(calls_named("fprintf").at(i).args[1], kDocument[i]) << i;
        EXPECT_EQ(calls_named("fprintf").at(i).args[0], kFile);
        std::string line = notes_code(kDocument[i]);
        // Two of the formats take a text: number 3 prints the path that was passed in and number 5
        // the date that the _strdate double wrote. The others are expected to appear unchanged.
        if (i == 3) line = "Pdata\\notes.txt\n";
        if (i == 5) line = "D12/17/97\n";
        expected += line;
    }
    EXPECT_EQ(files.at("data\\notes.txt"), expected);
    EXPECT_EQ(calls_named("fopen").at(0).args[1], presenters2_data::kNotesMode);
    // The date is asked for once, after the open, and the file is closed once at the end.
    EXPECT_EQ(names_without({"fprintf"}), (std::vector<std::string>{"fopen", "_strdate", "fclose"}));
    EXPECT_EQ(calls_named("fclose").at(0).args[0], kFile);
}

TEST_F(ScriptNotes, TwoWritesDifferOnlyInThePathLine) {
    EXPECT_EQ(write_notes("data\\a.txt"), 1u);
    EXPECT_EQ(write_notes("data\\bb.txt"), 1u);
    std::string a = files.at("data\\a.txt"), b = files.at("data\\bb.txt");
    // "Pdata\a.txt" is 11 characters long. Replacing it with the longer path line must make the
    // two documents equal, which rules out anything left over from the first write.
    a.replace(a.find("Pdata\\a.txt"), 11, "Pdata\\bb.txt");
    EXPECT_EQ(a, b);
}

TEST_F(ScriptNotes, AMissingFolderGivesZeroAndNoFile) {
    EXPECT_EQ(write_notes("data\\missing\\notes.txt"), 0u);
    EXPECT_TRUE(files.empty());
    // After a failed open neither the date nor the close is called.
    EXPECT_EQ(names(), (std::vector<std::string>{"fopen"}));
}

}  // namespace
}  // namespace recomp::test
