/*
 * Gives each test a temporary game folder, points the runtime's file services at it and removes it
 * afterwards. The constructor lays down the platform data, then makes a root with a game subfolder
 * and hands the subfolder to the host. Tests can therefore put files beside the game folder and
 * still have them deleted with the root. The file helpers work directly on the host's file system,
 * while translated code reaches the same files through the import slots that bind_file_services
 * fills.
 */
#include "game_platform/platform_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/kernel32/files.h"
#include "support/checked_files.h"

namespace recomp::test {
namespace {

void close_file_handle_double(CpuContext& ctx) {
    // The neighbour's body: CloseHandle of the one argument.
    uint32_t handle = arg(ctx, 0);
    // The import slot is read at the time of the call, so CloseHandle has to be bound there before
    // anything is closed.
    return_cdecl(ctx, call_stdcall_at(ctx, read32(ctx, 0x5255ec), 0x4041c0, {handle}));
}

}  // namespace

PlatformTest::PlatformTest() {
    put_platform_data();
    std::string pattern = (std::filesystem::temp_directory_path() / "platform-test-XXXXXX").string();
    root = recomp::test::make_temp_folder(pattern);
    folder = (std::filesystem::path(root) / "game").string();
    std::filesystem::create_directory(folder);
    ctx.host->game_folder = folder;
}

PlatformTest::~PlatformTest() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

void PlatformTest::bind_file_services() {
    const struct {
        uint32_t slot;
        const char* name;
    } services[] = {{0x5255c0, "DeleteFileA"}, {0x5255d4, "CreateFileA"},   {0x5255bc, "GetFileSize"},
                    {0x5255b8, "_llseek"},     {0x5255d0, "ReadFile"},      {0x5255b4, "WriteFile"},
                    {0x5255cc, "SetFilePointer"}, {0x5255a8, "GetDriveTypeA"}, {0x5255ec, "CloseHandle"}};
    for (const auto& s : services) bind_service(s.slot, "kernel32.dll", s.name);
    bind_service(0x52584c, "user32.dll", "wsprintfA");
    register_function(0x4041c0, close_file_handle_double);
}

void PlatformTest::make_file(const std::string& relative, const std::string& contents) {
    // Missing parent folders are made first, because opening a stream does not create them.
    std::filesystem::create_directories(std::filesystem::path(host(relative)).parent_path());
    std::ofstream(host(relative), std::ios::binary) << contents;
}

void PlatformTest::make_file(const std::string& relative, const std::vector<uint8_t>& contents) {
    make_file(relative, std::string(contents.begin(), contents.end()));
}

std::string PlatformTest::contents_of(const std::string& relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool PlatformTest::exists(const std::string& relative) const {
    std::error_code ec;
    return std::filesystem::exists(host(relative), ec);
}

// Counts the entries in the runtime's own file table, so it sees handles opened through the
// services but not the host streams used above.
size_t PlatformTest::open_files() { return ctx.host->group<FileTable>().files.size(); }

}  // namespace recomp::test
