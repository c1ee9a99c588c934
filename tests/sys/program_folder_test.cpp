#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/own_mounts.h"
#include "sys/program_folder.h"

namespace recomp::test {
namespace {

// The folder of the program's own file is the folder this test program was built into, where /proc is mounted and
// where it is not (a tmpfs over it, as in a container or a chroot): without /proc it was none, so nothing beside
// the program (SDL's library, the folder "game", the launcher's settings) was found there.
TEST(ProgramFolder, IsTheFolderOfTheProgramsOwnFileWithOrWithoutProc) {
    const std::string built_into = std::filesystem::canonical(RECOMP_TEST_PROGRAM_FOLDER).string();
    EXPECT_EQ(program_file_folder(), std::optional<std::string>(built_into));
    const bool ran = on_own_tmpfs("/proc", "size=64k", [&] {
        EXPECT_FALSE(std::filesystem::exists("/proc/self/exe"));
        EXPECT_EQ(program_file_folder(), std::optional<std::string>(built_into)) << "without /proc";
    });
    if (!ran) GTEST_SKIP() << "this machine gives the test no child process without /proc (a mount of its own over it)";
}

}  // namespace
}  // namespace recomp::test
