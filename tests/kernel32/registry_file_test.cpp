// The registry file is read as every file of the game folder is: only a regular file, at once, and no more of it than
// a registry file ever holds. Each load runs in a child process of bounded memory that is ended as soon as it waits
// in an open (loader/bounded_child.h).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/registry/registry.h"
#include "kernel32/kernel_fixture.h"
#include "loader/bounded_child.h"
#include "support/file_kinds.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

class RegistryFileTest : public KernelTest {
protected:
    std::string file() const { return folder + "/recomp-registry.txt"; }
    // The store that the file gives (its values' paths and whether it is kept aside before the first save), then
    // what the first save left at the file's name, as text.
    std::string loaded_and_saved() {
        return text_of_bounded_child([&] {
            RegistryState r = load_registry_file(folder, {{"Software\\D", "d"}});
            std::string text;
            for (const auto& [path, value] : r.values) text += path + " ";
            text += r.keep_aside ? "(kept aside) " : "";
            r.values["software\\x\\y"] = RegistryValue{4, {1, 0, 0, 0}};
            text += save_registry_file(r) ? "saved" : "not saved";
            return text;
        });
    }
};

// A named pipe in place of the file held the start for good, and a link to /dev/zero read it until the memory ran
// out ("std::bad_alloc"). Every name that is no regular file is a file that cannot be read, as a missing one is: no
// lines, the defaults alone. The first save replaces it with the file, as it writes a missing one, except a folder,
// which a file cannot replace: that save fails, as any that cannot be written, and the folder stays.
TEST_F(RegistryFileTest, ANameThatIsNoRegularFileGivesNoLinesAndTheSaveReplacesIt) {
    for (OtherKind kind : kOtherKinds) {
        SCOPED_TRACE(other_kind_label(kind));
        make_other_kind(file(), kind);
        const bool folder_stays = kind == OtherKind::folder;
        EXPECT_EQ(loaded_and_saved(), std::string("software\\d ") + (folder_stays ? "not saved" : "saved"));
        // (Read only where it is a regular file: the test must not wait on a named pipe either.)
        if (folder_stays) {
            EXPECT_TRUE(fs::is_directory(file()));
        } else if (fs::symlink_status(file()).type() != fs::file_type::regular) {
            ADD_FAILURE() << "the save did not replace the name with the file";
        } else {
            EXPECT_EQ(contents_of(file()), "software\\d=1:6400\nsoftware\\x\\y=4:01000000\n");
        }
        EXPECT_FALSE(exists(file() + ".bad"));
        fs::remove_all(file());
    }
}

// The save's temporary file is opened as the game folder's files are: a named pipe at its name (which held the open
// for writing until something read it) makes the save fail at once, as a temporary file that cannot be made does,
// and the file stays as it was.
TEST_F(RegistryFileTest, ASaveWhoseTemporaryNameIsNoRegularFileFailsAtOnce) {
    make_file(file(), "software\\x\\y=4:02000000\n");
    for (OtherKind kind : kOtherKinds) {
        SCOPED_TRACE(other_kind_label(kind));
        make_other_kind(file() + ".tmp", kind);
        EXPECT_EQ(loaded_and_saved(), "software\\d software\\x\\y not saved");
        EXPECT_EQ(contents_of(file()), "software\\x\\y=4:02000000\n");
        EXPECT_EQ(fs::symlink_status(file() + ".tmp").type(), other_kind_type(kind));
    }
}

// A file of the largest size a registry file is read to is read; one a byte larger is none this program wrote: it
// gives no lines and is kept aside by the first save (as a file that is not UTF-8 text is), not replaced by it.
TEST_F(RegistryFileTest, AFileLargerThanAnyRegistryFileIsKeptAsideUnread) {
    const std::string line = "software\\x\\y=4:02000000\n";
    std::string largest = line + std::string(kLargestRegistryFile - line.size(), '\n');
    make_file(file(), largest);
    EXPECT_EQ(loaded_and_saved(), "software\\d software\\x\\y saved");
    make_file(file(), largest + "\n");
    EXPECT_EQ(loaded_and_saved(), "software\\d (kept aside) saved");
    EXPECT_TRUE(contents_of(file() + ".bad") == largest + "\n") << "the file kept aside is not the file as it was";
    EXPECT_EQ(contents_of(file()), "software\\d=1:6400\nsoftware\\x\\y=4:01000000\n");
}

}  // namespace
}  // namespace recomp::test
