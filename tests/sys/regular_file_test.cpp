// Opening and reading game-folder files: at once, regular files only, a file under another's lease as any other,
// and whole reads bounded. The names that are no regular file are opened in a child process of bounded memory that
// is ended as soon as it waits in an open (loader/bounded_child.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "loader/bounded_child.h"
#include "support/checked_files.h"
#include "support/file_kinds.h"
#include "support/held_lease.h"
#include "sys/regular_file.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = make_temp_folder((fs::temp_directory_path() / "recomp-regular-XXXXXX").string());
        // Open to every user, so that the user a locked file keeps out meets the file's own lock.
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override { fs::remove_all(root); }
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path root;
};

// What an open with the flags gives, as text: "open: " and the file's bytes, with "(non-blocking)" where the
// descriptor would not block and "(inherited)" where it has no close-on-exec; or the refusal's text.
std::string opened_text(const fs::path& path, int flags) {
    const OpenedFile file = open_regular_file(path.string(), flags, 0644);
    if (file.fd < 0) return file.refusal.text();
    std::string text = "open: ";
    char buffer[64];
    for (ssize_t n; (n = ::pread(file.fd, buffer, sizeof buffer, ssize_t(text.size() - 6))) > 0;)
        text.append(buffer, size_t(n));
    if ((::fcntl(file.fd, F_GETFL) & O_NONBLOCK) != 0) text += " (non-blocking)";
    if ((::fcntl(file.fd, F_GETFD) & FD_CLOEXEC) == 0) text += " (inherited)";
    ::close(file.fd);
    return text;
}

// A name that is no regular file is refused with what it is for every open, for reading, for writing and with
// creation, and stays what it was; the open for writing of a named pipe, which waits for a reader where it blocks,
// ends at once as the others do.
TEST_F(RegularFileTest, NamesThatAreNoRegularFileAreRefusedAtOnceWithWhatTheyAre) {
    const int forms[] = {O_RDONLY, O_RDWR, O_WRONLY | O_CREAT | O_TRUNC, O_RDWR | O_CREAT | O_TRUNC | O_APPEND};
    const fs::path name = root / "settings.dat";
    for (OtherKind kind : kOtherKinds) {
        for (int flags : forms) {
            SCOPED_TRACE(std::string(other_kind_label(kind)) + ", flags " + std::to_string(flags));
            make_other_kind(name, kind);
            EXPECT_EQ(text_of_bounded_child([&] { return opened_text(name, flags); }), other_kind_refusal(kind));
            EXPECT_EQ(fs::symlink_status(name).type(), other_kind_type(kind));
        }
    }
    // A link to a named pipe is taken for what it leads to.
    make_other_kind(root / "pipe", OtherKind::named_pipe);
    fs::create_symlink(root / "pipe", root / "link");
    EXPECT_EQ(text_of_bounded_child([&] { return opened_text(root / "link", O_RDONLY); }), "Is a named pipe");
}

// A regular file opens as a plain open opens it: its reads block, the descriptor is not inherited by a program
// started from it, O_TRUNC empties it and O_CREAT makes a missing one (with the mode, as the process's mask limits
// it). A missing name without O_CREAT, a missing folder and a file the user may not open say the system's error.
TEST_F(RegularFileTest, RegularFilesOpenAsAPlainOpenOpensThem) {
    write_whole_file(root / "a.dat", "abc");
    fs::create_symlink(root / "a.dat", root / "link.dat");
    EXPECT_EQ(opened_text(root / "a.dat", O_RDONLY), "open: abc");
    EXPECT_EQ(opened_text(root / "link.dat", O_RDWR), "open: abc");
    EXPECT_EQ(opened_text(root / "a.dat", O_RDWR | O_CREAT), "open: abc");
    EXPECT_EQ(opened_text(root / "a.dat", O_WRONLY | O_TRUNC), "open: ");
    EXPECT_EQ(contents(root / "a.dat"), "");
    EXPECT_EQ(opened_text(root / "missing.dat", O_RDONLY), std::strerror(ENOENT));
    EXPECT_FALSE(fs::exists(root / "missing.dat"));
    EXPECT_EQ(opened_text(root / "no" / "b.dat", O_RDWR | O_CREAT), std::strerror(ENOENT));
    EXPECT_EQ(opened_text(root / "new.dat", O_RDWR | O_CREAT | O_TRUNC), "open: ");
    ASSERT_TRUE(fs::is_regular_file(root / "new.dat"));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat((root / "new.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);

    write_whole_file(root / "locked.dat", "x");
    fs::permissions(root / "locked.dat", fs::perms::none);
    EXPECT_EQ(text_of_bounded_child([&] { return opened_text(root / "locked.dat", O_RDONLY); }, true),
              std::strerror(EACCES));
}

// With O_NOFOLLOW a link is not followed, as a plain open with it refuses one (too many levels of links), whatever
// it leads to and with O_CREAT too: nothing is made where it points. The name itself, a regular file or none yet,
// opens as without it.
TEST_F(RegularFileTest, NoFollowRefusesALinkAsAPlainOpenDoes) {
    write_whole_file(root / "a.dat", "abc");
    fs::create_symlink(root / "a.dat", root / "link.dat");
    fs::create_symlink(root / "made.dat", root / "dangling.dat");
    make_other_kind(root / "pipe", OtherKind::named_pipe);
    fs::create_symlink(root / "pipe", root / "pipe-link");
    EXPECT_EQ(opened_text(root / "link.dat", O_RDONLY | O_NOFOLLOW), std::strerror(ELOOP));
    EXPECT_EQ(opened_text(root / "link.dat", O_WRONLY | O_TRUNC | O_NOFOLLOW), std::strerror(ELOOP));
    EXPECT_EQ(contents(root / "a.dat"), "abc");
    EXPECT_EQ(opened_text(root / "dangling.dat", O_WRONLY | O_CREAT | O_NOFOLLOW), std::strerror(ELOOP));
    EXPECT_FALSE(fs::exists(root / "made.dat"));
    EXPECT_EQ(text_of_bounded_child([&] { return opened_text(root / "pipe-link", O_WRONLY | O_NOFOLLOW); }),
              std::strerror(ELOOP));
    EXPECT_EQ(opened_text(root / "a.dat", O_RDONLY | O_NOFOLLOW), "open: abc");
    EXPECT_EQ(opened_text(root / "new.dat", O_WRONLY | O_CREAT | O_NOFOLLOW), "open: ");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / "new.dat")));
}

// A regular file under another's write lease (as a file server holds one for another machine) opens as a plain
// open opens it: once the holder has given the lease up, which the open's own break asks it to. An open that does
// not block would fail at once there, with "Resource temporarily unavailable". With O_NOFOLLOW too: the file is
// no link, and the open that waits for the lease follows none.
TEST_F(RegularFileTest, AFileUnderAnothersLeaseOpensOnceTheLeaseIsGivenUp) {
    write_whole_file(root / "leased.dat", "leased");
    for (int flags : {O_RDONLY, O_RDWR, O_RDWR | O_NOFOLLOW}) {
        SCOPED_TRACE(flags);
        HeldLease lease(root / "leased.dat");
        if (!lease.problem().empty()) GTEST_SKIP() << "no lease can be taken here (" << lease.problem() << ")";
        EXPECT_EQ(opened_text(root / "leased.dat", flags), "open: leased");
        EXPECT_TRUE(lease.given_up());
    }
}

// A whole read gives every byte of a regular file of up to `largest` bytes, one that claims no size (as those of
// /proc do) too; a larger one is refused with EFBIG, a sparse file of 20 GB without being read, and a file that
// claims no size once it has given more. Names that are no regular file are refused at once, as the open refuses
// them.
TEST_F(RegularFileTest, WholeReadsAreBoundedAndTakeOnlyRegularFiles) {
    std::string bytes(100000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13);
    write_whole_file(root / "file", bytes);
    write_whole_file(root / "empty", "");
    write_whole_file(root / "sparse", "");
    fs::resize_file(root / "sparse", uint64_t(20) << 30);
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string own_command(std::istreambuf_iterator<char>(cmdline), {});
    struct Case {
        std::string path;
        uint64_t largest;
        std::string read;  // the bytes read, or the refusal's text
    };
    const std::string too_large = std::strerror(EFBIG);
    const Case cases[] = {
        {(root / "file").string(), bytes.size(), bytes},
        {(root / "file").string(), bytes.size() - 1, too_large},
        {(root / "empty").string(), 0, ""},
        {(root / "sparse").string(), uint64_t(1) << 20, too_large},
        {"/proc/self/cmdline", own_command.size(), own_command},
        {"/proc/self/cmdline", own_command.size() - 1, too_large},
        {(root / "missing").string(), 10, std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " of at most " + std::to_string(c.largest));
        std::vector<uint8_t> read(3, 1);
        const std::optional<FileRefusal> refusal = read_regular_file(c.path, c.largest, read);
        EXPECT_EQ(refusal ? refusal->text() : std::string(read.begin(), read.end()), c.read);
        if (refusal) {
            EXPECT_TRUE(read.empty());
        }
    }
    for (OtherKind kind : kOtherKinds) {
        SCOPED_TRACE(other_kind_label(kind));
        make_other_kind(root / "other", kind);
        EXPECT_EQ(text_of_bounded_child([&] {
                      std::vector<uint8_t> read;
                      const std::optional<FileRefusal> refusal =
                          read_regular_file((root / "other").string(), uint64_t(1) << 20, read);
                      return refusal ? refusal->text() : "read " + std::to_string(read.size()) + " bytes";
                  }),
                  other_kind_refusal(kind));
    }
}

// The reads and writes of a regular file, whole reads among them, are marked as under way for as long as each lasts
// (the quit watch takes a game inside one for not stuck, since such a call ends as the disk allows), and nothing
// else is: not the open, which may be that of a name that never answers, nor anything after the call. A mark inside
// another leaves the outer one standing, and a call made as a file call answers what the call answers. The test's
// pause, which every marked call makes as it begins, counts them from 0 at the test's start, each time it runs.
int g_marked_calls = 0;
bool g_each_inside = true;

void count_marked_call() {
    ++g_marked_calls;
    g_each_inside = g_each_inside && inside_regular_file_call();
}

TEST_F(RegularFileTest, ReadsAndWritesOfARegularFileAreMarkedAsUnderWayForTheirLength) {
    g_marked_calls = 0;
    g_each_inside = true;
    set_regular_file_pause(count_marked_call);
    EXPECT_FALSE(inside_regular_file_call());
    const OpenedFile file = open_regular_file((root / "file").string(), O_RDWR | O_CREAT);
    ASSERT_GE(file.fd, 0) << file.refusal.text();
    EXPECT_EQ(g_marked_calls, 0);
    EXPECT_EQ(write_regular(file.fd, "abc", 3), 3);
    EXPECT_FALSE(inside_regular_file_call());
    char back[4] = {};
    EXPECT_EQ(::pread(file.fd, back, 3, 0), 3);
    EXPECT_EQ(::lseek(file.fd, 1, SEEK_SET), 1);
    EXPECT_EQ(read_regular(file.fd, back, sizeof back), 2);
    EXPECT_EQ(std::string(back, 2), "bc");
    EXPECT_FALSE(inside_regular_file_call());
    EXPECT_EQ(g_marked_calls, 2);
    ::close(file.fd);
    std::vector<uint8_t> whole;
    EXPECT_FALSE(read_regular_file((root / "file").string(), 10, whole));
    EXPECT_EQ(std::string(whole.begin(), whole.end()), "abc");
    EXPECT_EQ(g_marked_calls, 4);  // its reads of the bytes and of the end
    EXPECT_FALSE(inside_regular_file_call());
    {
        const RegularFileCall outer;
        { const RegularFileCall inner; }
        EXPECT_TRUE(inside_regular_file_call());
    }
    EXPECT_FALSE(inside_regular_file_call());
    EXPECT_EQ(as_file_call([] { return inside_regular_file_call() ? 7 : 0; }), 7);
    EXPECT_FALSE(inside_regular_file_call());
    EXPECT_EQ(g_marked_calls, 7);  // and the outer, the inner and the call made as one
    set_regular_file_pause(nullptr);
    EXPECT_TRUE(g_each_inside);
}

}  // namespace
}  // namespace recomp::test
