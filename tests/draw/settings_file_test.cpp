// The settings file through the game's own file wrappers and the runtime's kernel file services.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/draw_fixture.h"
#include "host/kernel32/files.h"
#include "support/checked_files.h"

namespace recomp::test {
namespace {

constexpr uint32_t kSave = 0x4602e0, kLoad = 0x460390;
constexpr uint32_t kBlock = 0x5129d8, kPath = 0x20006000;

// Runs save and load against real files in a fresh temporary folder, so the tests see the bytes on
// disk.
class SettingsFile : public DrawTest {
protected:
    SettingsFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "draw-settings-XXXXXX").string();
        root = recomp::test::make_temp_folder(pattern);
        ctx.host->game_folder = root;
        // Each pair ties an import slot of the game to the runtime's own kernel32 service, so no
        // file call is faked here.
        for (auto [slot, name] : {std::pair{0x5255d4u, "CreateFileA"}, std::pair{0x5255d0u, "ReadFile"},
                                  std::pair{0x5255b4u, "WriteFile"}, std::pair{0x5255ecu, "CloseHandle"}})
            bind_service(slot, "kernel32.dll", name);
        put_text(kPath, "C:\\GAME\\settings.bin");
        // Only the path builder is doubled; it answers the guest path planted above.
        game_double<0x4632b0>("data_path_fmt", 2, kPath);
    }
    ~SettingsFile() override {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string file_path() const { return root + "/settings.bin"; }
    std::string contents() const {
        std::ifstream in(file_path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // game opens the file. An existing file is truncated first.
    void make(const std::string& bytes) const { std::ofstream(file_path(), std::ios::binary) << bytes; }
    size_t open_files() { return ctx.host->group<FileTable>().files.size(); }

    std::string root;
};

TEST_F(SettingsFile, TheBlockGoesOutAsItIsAndALongerFileKeepsItsTail) {
    std::vector<uint8_t> block(108);
    // Since 3 is odd, all 108 values differ, and a shifted or swapped byte would show.
    for (uint32_t i = 0; i < 108; ++i) block[i] = static_cast<uint8_t>(i * 3 + 1);
    put_bytes(kBlock, block.data(), block.size());
    EXPECT_EQ(call_cdecl(kSave, {}), 1u);
    EXPECT_EQ(contents(), std::string(block.begin(), block.end()));
    EXPECT_EQ(calls_named("data_path_fmt")[0].args, (std::vector<uint32_t>{6, 0x4cb0cc}));

    // Saving overwrites the first 108 bytes without truncating, so 200 - 108 = 92 old bytes
    // remain.
    make(std::string(200, 'x'));
    EXPECT_EQ(call_cdecl(kSave, {}), 1u);
    std::string written = contents();
    ASSERT_EQ(written.size(), 200u);
    EXPECT_EQ(written.substr(0, 108), std::string(block.begin(), block.end()));
    EXPECT_EQ(written.substr(108), std::string(92, 'x'));
    EXPECT_EQ(open_files(), 0u);
}

TEST_F(SettingsFile, LoadReadsBackAndAShortFileLeavesTheRest) {
    std::vector<uint8_t> block(108, 0x42);
    put_bytes(kBlock, block.data(), block.size());
    EXPECT_EQ(call_cdecl(kSave, {}), 1u);
    // Zeroing the block proves that the values compared below come from the file.
    fill_guest(ctx, kBlock, 0, 108);
    EXPECT_EQ(call_cdecl(kLoad, {}), 1u);
    EXPECT_EQ(get_bytes(kBlock, 108), block);

    // The explicit length keeps the zero byte, which would otherwise end the string.
    make(std::string("\x07\x00", 2));
    EXPECT_EQ(call_cdecl(kLoad, {}), 1u);
    EXPECT_EQ(read8(ctx, kBlock), 7u);
    EXPECT_EQ(read8(ctx, kBlock + 1), 0u);
    // Only two bytes were read, so the third still holds the value of the earlier load.
    EXPECT_EQ(read8(ctx, kBlock + 2), 0x42u);
    // An empty file counts as a successful load of nothing.
    make("");
    EXPECT_EQ(call_cdecl(kLoad, {}), 1u);
    EXPECT_EQ(read8(ctx, kBlock), 7u);

    // A missing file gives 0 and one report, and leaves no handle open.
    std::filesystem::remove(file_path());
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kLoad, {}), 0u); });
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(open_files(), 0u);
}

}  // namespace
}  // namespace recomp::test
