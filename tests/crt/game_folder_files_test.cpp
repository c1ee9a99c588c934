// The C runtime's opens of the game folder's files through the kernel's own file services (none stood in for): a
// name that is no regular file is a file that cannot be opened, at once, with the errno of the kernel's error.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "crt/crt_fixture.h"
#include "host/mod/guest_string.h"
#include "loader/bounded_child.h"
#include "support/checked_files.h"
#include "support/file_kinds.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

class CrtGameFolderTest : public CrtTest {
protected:
    CrtGameFolderTest() : root(make_temp_folder((fs::temp_directory_path() / "crt-files-XXXXXX").string())) {
        ctx.host->game_folder = root;
    }
    ~CrtGameFolderTest() override { fs::remove_all(root); }
    int32_t errno_value() { return static_cast<int32_t>(read32(ctx, call_cdecl(fn("_errno"), {}))); }
    std::string root;
};

// _sopen and _open for reading and for writing a new file, fopen for reading and for writing: each answers its
// failure (-1, or no FILE record) with ENOENT (2) for a named pipe and a socket, as for a missing file, and EACCES
// (13) for a folder and for the link to /dev/zero, which leads out of the game folder (the kernel's access denied).
// A named pipe held the open for reading until something wrote to it. Each open runs in a child process that is
// ended as soon as it waits in an open.
TEST_F(CrtGameFolderTest, NamesThatAreNoRegularFileCannotBeOpened) {
    put_cstr(0x1000, "SETTINGS.DAT");
    put_cstr(0x1100, "rb");
    put_cstr(0x1108, "wb");
    struct Form {
        const char* name;
        std::function<uint32_t()> call;
        uint32_t refused;
    };
    // _O_RDONLY | _O_BINARY; _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY; _SH_DENYNO
    const Form forms[] = {
        {"_sopen for reading", [&] { return call_cdecl(fn("_sopen"), {0x1000, 0x8000, 0x40, 0}); }, 0xFFFFFFFFu},
        {"_open for writing", [&] { return call_cdecl(fn("_open"), {0x1000, 0x8301, 0x1b6}); }, 0xFFFFFFFFu},
        {"fopen for reading", [&] { return call_cdecl(fn("fopen"), {0x1000, 0x1100}); }, 0},
        {"fopen for writing", [&] { return call_cdecl(fn("fopen"), {0x1000, 0x1108}); }, 0},
    };
    for (OtherKind kind : kOtherKinds) {
        const int32_t due = kind == OtherKind::named_pipe || kind == OtherKind::socket ? 2 : 13;
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(other_kind_label(kind)) + ", " + form.name);
            make_other_kind(fs::path(root) / "settings.dat", kind);
            EXPECT_EQ(text_of_bounded_child([&] {
                          const uint32_t answer = form.call();
                          return std::to_string(answer) + ", errno " + std::to_string(errno_value());
                      }),
                      std::to_string(form.refused) + ", errno " + std::to_string(due));
            EXPECT_EQ(fs::symlink_status(fs::path(root) / "settings.dat").type(), other_kind_type(kind));
        }
    }
}

}  // namespace
}  // namespace recomp::test
