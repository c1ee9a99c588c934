// The registry file is read as every file of the game folder is: only a regular file, at once, and no more of it than
// a registry file ever holds. Each load runs in a child process of bounded memory that is ended as soon as it waits
// in an open (loader/bounded_child.h). Whatever stands at its name and is not read is kept aside by the first save,
// never replaced.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/kernel32/paths.h"
#include "host/registry/registry.h"
#include "kernel32/kernel_fixture.h"
#include "loader/bounded_child.h"
#include "loader/kept_out.h"
#include "support/file_kinds.h"
#include "sys/regular_file.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

// What a load gives for the folder (its values' paths and whether the file is kept aside before the first save),
// then what the first save does, as text.
std::string load_and_save(const std::string& folder) {
    RegistryState r = load_registry_file(folder, {{"Software\\D", "d"}});
    std::string text;
    for (const auto& [path, value] : r.values) text += path + " ";
    text += r.keep_aside ? "(kept aside) " : "";
    r.values["software\\x\\y"] = RegistryValue{4, {1, 0, 0, 0}};
    text += save_registry_file(r) ? "saved" : "not saved";
    return text;
}

// What a check gives where it could not make its situation: "skip: " and why.
std::optional<std::string> why_not_made(const std::string& text) {
    if (text == "(root not given up)") return "root could not be given up for an unprivileged user";
    if (text.starts_with("skip: ")) return text.substr(6);
    return std::nullopt;
}

std::string system_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

class RegistryFileTest : public KernelTest {
protected:
    std::string file() const { return folder + "/recomp-registry.txt"; }
    // The name the n-th file kept aside takes: recomp-registry.txt.bad, .bad2, .bad3 ...
    std::string kept_aside(int n) const { return file() + ".bad" + (n == 1 ? std::string() : std::to_string(n)); }
    // load_and_save in a bounded child.
    std::string loaded_and_saved() {
        return text_of_bounded_child([&] { return load_and_save(folder); });
    }
    // The game folder and what it holds made the player's own, for a check run as the player (the user a locked
    // file keeps out): where the test runs as root, they are given to that user, and the test's own folder above
    // them may be passed through.
    void give_folder_to_player() {
        const KeptOutUser user = kept_out_user();
        if (!user.is_root) return;
        ASSERT_EQ(::chmod(root.c_str(), 0711), 0) << std::strerror(errno);
        ASSERT_EQ(::lchown(folder.c_str(), user.uid, user.gid), 0) << std::strerror(errno);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            ASSERT_EQ(::lchown(entry.path().c_str(), user.uid, user.gid), 0) << std::strerror(errno);
    }
    // What keep_each_aside_in_turn (below) leaves: each name kept under the next free name, none replaced, and the
    // file.
    void expect_each_kept_aside(const std::string& outside) {
        struct Kept {
            int n;
            fs::file_type type;
            const char* what;
        };
        const Kept kept[] = {{1, fs::file_type::regular, "first\xFF\n"},
                             {2, fs::file_type::regular, "second\xFF\n"},
                             {3, fs::file_type::directory, "inner"},
                             {4, fs::file_type::symlink, ""},
                             {5, fs::file_type::fifo, ""}};
        for (const Kept& k : kept) {
            const std::string name = kept_aside(k.n);
            SCOPED_TRACE(name);
            ASSERT_EQ(fs::symlink_status(name).type(), k.type);
            if (k.type == fs::file_type::regular) {
                EXPECT_EQ(contents_of(name), k.what);
            } else if (k.type == fs::file_type::directory) {
                EXPECT_EQ(contents_of(name + "/inner.txt"), k.what);
            } else if (k.type == fs::file_type::symlink) {
                EXPECT_EQ(fs::read_symlink(name), outside);
            }
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(kept_aside(6))));
        EXPECT_EQ(contents_of(outside), "outside");
        EXPECT_EQ(contents_of(file()), "software\\d=1:6400\nsoftware\\x\\y=4:01000000\n");
    }
};

// A named pipe in place of the file held the start for good, and a link to /dev/zero read it until the memory ran
// out ("std::bad_alloc"). Every name that is no regular file is a file that cannot be read: no lines, the defaults
// alone. What stands at the name and is not read is never replaced by the first save: it is kept aside (as
// recomp-registry.txt.bad), the link as itself, and the file written in its place. (The registry's own rule has the
// save replace whatever stood there: this departs from it, as for every name below that is not read.)
TEST_F(RegistryFileTest, ANameThatIsNoRegularFileGivesNoLinesAndIsKeptAsideByTheFirstSave) {
    for (OtherKind kind : kOtherKinds) {
        SCOPED_TRACE(other_kind_label(kind));
        make_other_kind(file(), kind);
        EXPECT_EQ(loaded_and_saved(), "software\\d (kept aside) saved");
        EXPECT_EQ(fs::symlink_status(file() + ".bad").type(), other_kind_type(kind));
        // (Read only where it is a regular file: the test must not wait on a named pipe either.)
        if (fs::symlink_status(file()).type() != fs::file_type::regular) {
            ADD_FAILURE() << "the save did not put the file at the name";
        } else {
            EXPECT_EQ(contents_of(file()), "software\\d=1:6400\nsoftware\\x\\y=4:01000000\n");
        }
        fs::remove_all(file());
        fs::remove_all(file() + ".bad");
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

// A link at the temporary file's name is not written through either: the save wrote the registry's text into the
// file it leads to, outside the game folder or another file of the folder, and renamed the link onto the registry's
// name. The save fails at once, as for a named pipe there; the file it leads to and the registry file stay as they
// were.
TEST_F(RegistryFileTest, ASaveWhoseTemporaryNameIsALinkFailsAndWritesNothingThroughIt) {
    make_file(file(), "software\\x\\y=4:02000000\n");
    const std::string outside = root + "/outside.txt", inside = folder + "/notes.txt";
    for (const std::string& target : {outside, inside}) {
        SCOPED_TRACE(target);
        make_file(target, "the player's own text\n");
        fs::create_symlink(target, file() + ".tmp");
        EXPECT_EQ(loaded_and_saved(), "software\\d software\\x\\y not saved");
        EXPECT_EQ(contents_of(target), "the player's own text\n");
        EXPECT_EQ(contents_of(file()), "software\\x\\y=4:02000000\n");
        EXPECT_EQ(fs::symlink_status(file()).type(), fs::file_type::regular);
        EXPECT_EQ(fs::symlink_status(file() + ".tmp").type(), fs::file_type::symlink);
        fs::remove(file() + ".tmp");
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

// A registry file the player may not read (mode 000: the player's own file, locked) gives no lines, and the first
// save replaced it: its values were gone. It is kept aside as it was, mode and all, and the file written in its
// place. Where the test runs as root, who reads every file, the load runs in a child that has given root up.
TEST_F(RegistryFileTest, AFileThePlayerMayNotReadIsKeptAsideByTheFirstSave) {
    const std::string locked = "software\\x\\y=4:02000000\n";
    make_file(file(), locked);
    ASSERT_EQ(::chmod(file().c_str(), 0), 0);
    give_folder_to_player();
    const std::string text = text_of_bounded_child(
        [&] {
            if (::access(folder.c_str(), W_OK | X_OK) != 0)
                return "skip: " + system_error("the game folder is out of the user's reach");
            const int fd = ::open(file().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                return std::string("skip: the user the test runs as reads a file of mode 000");
            }
            return load_and_save(folder);
        },
        true);
    if (auto why = why_not_made(text)) GTEST_SKIP() << *why;
    EXPECT_EQ(text, "software\\d (kept aside) saved");
    struct stat st {};
    ASSERT_EQ(::lstat(kept_aside(1).c_str(), &st), 0) << "nothing was kept aside";
    EXPECT_EQ(st.st_mode & 07777, 0u) << "the file kept aside is not the file as it was";
    fs::permissions(kept_aside(1), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(contents_of(kept_aside(1)), locked);
    EXPECT_EQ(contents_of(file()), "software\\d=1:6400\nsoftware\\x\\y=4:01000000\n");
}

// A save that cannot move the file aside (the player's folder is read-only for a while) does not replace it either:
// it fails, the store keeps its values, and the next save that can move the file does so. (The first save gave up
// keeping the file aside after a move that failed, and a later one replaced it. The registry's own rule replaces
// the file and ignores a failed write: this departs from it.) Run as the player, as above: root writes in any
// folder.
TEST_F(RegistryFileTest, ASaveThatCannotMoveTheFileAsideFailsAndTheNextOneKeepsItAside) {
    const std::string bad = "software\\x\\y=4:02000000\n\xFF\n";
    make_file(file(), bad);
    give_folder_to_player();
    const std::string text = text_of_bounded_child(
        [&] {
            RegistryState r = load_registry_file(folder, {});
            std::string done = r.keep_aside ? "(kept aside) " : "";
            if (::chmod(folder.c_str(), 0555) != 0) return "skip: " + system_error("the game folder stays writable");
            if (::access(folder.c_str(), W_OK) == 0) return std::string("skip: the user writes in a read-only folder");
            r.values["software\\x\\z"] = RegistryValue{4, {3, 0, 0, 0}};
            done += save_registry_file(r) ? "saved" : "not saved";
            done += r.values.count("software\\x\\z") ? " (value kept)" : " (value lost)";
            if (::chmod(folder.c_str(), 0755) != 0) return "skip: " + system_error("the game folder stays read-only");
            done += save_registry_file(r) ? ", then saved" : ", then not saved";
            return done;
        },
        true);
    if (auto why = why_not_made(text)) GTEST_SKIP() << *why;
    EXPECT_EQ(text, "(kept aside) not saved (value kept), then saved");
    EXPECT_EQ(contents_of(kept_aside(1)), bad);
    EXPECT_FALSE(exists(kept_aside(2)));
    EXPECT_EQ(contents_of(file()), "software\\x\\z=4:03000000\n");
}

// In a child: a mount namespace of the process's own, whose mounts reach no other process; false where the system
// gives none. Where root may not make one (or the test does not run as root), a user namespace maps the user to
// root in it.
bool own_mount_namespace(std::string& why) {
    auto fails = [&](std::string reason) {
        why = std::move(reason);
        return false;
    };
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0 || ::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return fails(system_error("no mount namespace of its own, nor a user namespace"));
        auto put = [](const char* path, const std::string& text) {
            std::ofstream out(path);
            out << text;
            out.close();
            return bool(out);
        };
        if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            return fails("the user namespace's user cannot be mapped");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return fails(system_error("the mounts cannot be made private"));
    return true;
}

// In a child with a mount namespace of its own: a file at path whose read gives an I/O error (EIO). The process's
// own memory file, read at its start where nothing is mapped, gives one; it is bound over an empty file made there.
bool io_error_at(const std::string& path, std::string& why) {
    if (!own_mount_namespace(why)) return false;
    std::ofstream(path).close();
    if (::mount("/proc/self/mem", path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why = system_error("no bind mount");
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char byte = 0;
    const bool io_error = fd >= 0 && ::read(fd, &byte, 1) < 0 && errno == EIO;
    if (fd >= 0) ::close(fd);
    if (!io_error) why = "no I/O error from the memory file";
    return io_error;
}

// A registry file that gives an I/O error when read (a failing disk) gives no lines, and the first save replaced it.
// It is kept aside: here a link of the game folder that leads to the failing file, which is moved aside as itself.
// A name that a mount stands on cannot be moved (EBUSY): the save then fails, replaces nothing and keeps the values.
// The error is made in a mount namespace of a child's own; where the system gives none, the case is skipped.
TEST_F(RegistryFileTest, AFileThatGivesAnIoErrorIsKeptAsideByTheFirstSave) {
    fs::create_directory(folder + "/disk");
    fs::create_symlink("disk/failing", file());
    const std::string through_link = text_of_bounded_child([&] {
        std::string why;
        if (!io_error_at(folder + "/disk/failing", why)) return "skip: " + why;
        return load_and_save(folder);
    });
    if (auto why = why_not_made(through_link)) GTEST_SKIP() << *why;
    EXPECT_EQ(through_link, "software\\d (kept aside) saved");
    ASSERT_EQ(fs::symlink_status(kept_aside(1)).type(), fs::file_type::symlink) << "the link was not kept aside";
    EXPECT_EQ(fs::read_symlink(kept_aside(1)), "disk/failing");
    EXPECT_EQ(contents_of(file()), "software\\d=1:6400\nsoftware\\x\\y=4:01000000\n");

    fs::remove(file());
    fs::remove(kept_aside(1));
    const std::string at_the_name = text_of_bounded_child([&] {
        std::string why;
        if (!io_error_at(file(), why)) return "skip: " + why;
        std::string text = load_and_save(folder);
        std::vector<uint8_t> bytes;
        const auto refusal = read_regular_file(file(), kLargestRegistryFile, bytes);
        text += refusal && refusal->error == EIO ? ", the failing file still there" : ", the failing file replaced";
        return text;
    });
    EXPECT_EQ(at_the_name, "software\\d (kept aside) not saved, the failing file still there");
    EXPECT_FALSE(exists(kept_aside(1)));
    EXPECT_FALSE(exists(file() + ".tmp"));
}

// A registry file that is a link leading out of the game folder is not read, as the game's own file services do not
// read through one (they refuse it with error 5, access denied): no lines. The first save replaced the link with
// the file; the link is kept aside as itself, and what it leads to is left as it was (or not made, where it leads
// nowhere). A link that stays inside the folder is read as the file it leads to. (The registry's own rule reads
// whatever the name leads to: this departs from it, as the game's file services do.)
TEST_F(RegistryFileTest, ALinkOutOfTheGameFolderIsNotReadAndIsKeptAsideAsItself) {
    const std::string outside = root + "/elsewhere.txt";
    const std::string outside_text = "software\\x\\y=4:02000000\n";
    struct Case {
        const char* situation;
        std::string target;
        bool leads_out;
    };
    const Case cases[] = {
        {"a link to a file outside the folder", outside, true},
        {"a relative link that climbs out of the folder", "../elsewhere.txt", true},
        {"a link out of the folder to nothing", root + "/nowhere.txt", true},
        {"a link inside the folder to nothing", "inside/nowhere.txt", false},
        {"a link inside the folder to a file", "inside/registry.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        make_file(outside, outside_text);
        make_file(folder + "/inside/registry.txt", outside_text);
        fs::create_symlink(c.target, file());
        const bool reads = fs::exists(file()) && !c.leads_out;
        if (c.leads_out) {
            EXPECT_EQ(map_guest_path(ctx, kRegistryFileName).refusal, ERROR_ACCESS_DENIED);
        }
        EXPECT_EQ(loaded_and_saved(), reads ? "software\\d software\\x\\y saved" : "software\\d (kept aside) saved");
        if (reads) {
            EXPECT_FALSE(exists(kept_aside(1)));
        } else if (fs::symlink_status(kept_aside(1)).type() != fs::file_type::symlink) {
            ADD_FAILURE() << "the link was not kept aside";
        } else {
            EXPECT_EQ(fs::read_symlink(kept_aside(1)), c.target);
        }
        EXPECT_EQ(contents_of(outside), outside_text);
        EXPECT_EQ(contents_of(folder + "/inside/registry.txt"), outside_text);
        EXPECT_FALSE(exists(root + "/nowhere.txt"));
        EXPECT_FALSE(exists(folder + "/inside/nowhere.txt"));
        EXPECT_EQ(contents_of(file()), "software\\d=1:6400\nsoftware\\x\\y=4:01000000\n");
        fs::remove(file());
        fs::remove(kept_aside(1));
    }
}

// Names that are not read, put at the registry's name one after the other, each after the last was kept aside: a
// file that is not UTF-8 text, a second one, a folder holding a file, a link out of the game folder and a named
// pipe. What each load and first save do, one line each.
std::string keep_each_aside_in_turn(const std::string& folder, const std::string& outside) {
    const std::string file = folder + "/recomp-registry.txt";
    std::string text;
    auto step = [&](const char* label) { text += std::string(label) + ": " + load_and_save(folder) + "\n"; };
    write_whole_file(file, "first\xFF\n");
    step("first file");
    write_whole_file(file, "second\xFF\n");
    step("second file");
    fs::remove(file);
    fs::create_directory(file);
    write_whole_file(file + "/inner.txt", "inner");
    step("folder");
    fs::remove(file);
    fs::create_symlink(outside, file);
    step("link");
    fs::remove(file);
    make_other_kind(file, OtherKind::named_pipe);
    step("named pipe");
    return text;
}

// What keep_each_aside_in_turn gives where every name is kept aside in its turn and the file saved in its place.
constexpr char kEachKeptAside[] =
    "first file: software\\d (kept aside) saved\n"
    "second file: software\\d (kept aside) saved\n"
    "folder: software\\d (kept aside) saved\n"
    "link: software\\d (kept aside) saved\n"
    "named pipe: software\\d (kept aside) saved\n";

// Two files not read, one after the other, are both kept: the second takes the next free name
// (recomp-registry.txt.bad2) rather than replacing the first (recomp-registry.txt.bad), and so on for each name
// that is not read. (The second replaced the first.)
TEST_F(RegistryFileTest, EachNameKeptAsideTakesTheNextFreeNameAndNoneIsReplaced) {
    const std::string outside = root + "/elsewhere.txt";
    make_file(outside, "outside");
    EXPECT_EQ(text_of_bounded_child([&] { return keep_each_aside_in_turn(folder, outside); }), kEachKeptAside);
    expect_each_kept_aside(outside);
}

// In a child: every rename that must not replace (renameat2 with RENAME_NOREPLACE) fails with EINVAL, as on a file
// system that has no such rename; false where that cannot be set.
bool without_rename_that_never_replaces() {
#if defined(__x86_64__)
    constexpr uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr uint32_t arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // The flags are the fifth argument; its low word comes first (both machines are little-endian).
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_NOREPLACE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// On a file system without a rename that never replaces, each name is kept aside as well (a second name made for
// it and the first removed, or for a folder an empty folder made and renamed over), and none replaced. The system
// here has that rename: a child is kept from it.
TEST_F(RegistryFileTest, WithoutARenameThatNeverReplacesEachNameIsStillKeptAsideUnderAFreeName) {
    const std::string outside = root + "/elsewhere.txt";
    make_file(outside, "outside");
    const std::string text = text_of_bounded_child([&] {
        if (!without_rename_that_never_replaces()) return "skip: " + system_error("no system call filter");
        const std::string probe = folder + "/probe";
        write_whole_file(probe, "");
        const bool kept_from_it = ::renameat2(AT_FDCWD, probe.c_str(), AT_FDCWD, (probe + "2").c_str(),
                                              RENAME_NOREPLACE) != 0 && errno == EINVAL;
        fs::remove(probe);
        if (!kept_from_it) return std::string("skip: the filter does not keep the rename from the child");
        return keep_each_aside_in_turn(folder, outside);
    });
    if (auto why = why_not_made(text)) GTEST_SKIP() << *why;
    EXPECT_EQ(text, kEachKeptAside);
    expect_each_kept_aside(outside);
}

// With every name a file is kept aside under taken (recomp-registry.txt.bad up to .bad1000), a save cannot keep the
// file aside without replacing one: it fails, replaces nothing, and the store keeps its values; once a name is free,
// the next save keeps the file there. (The first save replaced recomp-registry.txt.bad.)
TEST_F(RegistryFileTest, WithEveryNameForAFileKeptAsideTakenTheSaveFailsAndReplacesNothing) {
    for (int n = 1; n <= kKeptAsideNames; ++n) write_whole_file(kept_aside(n), "kept " + std::to_string(n));
    const std::string bad = "software\\x\\y=4:02000000\n\xFF\n";
    make_file(file(), bad);
    const int freed = kKeptAsideNames / 2;
    const std::string text = text_of_bounded_child([&] {
        RegistryState r = load_registry_file(folder, {});
        std::string done = r.keep_aside ? "(kept aside) " : "";
        r.values["software\\x\\z"] = RegistryValue{4, {3, 0, 0, 0}};
        done += save_registry_file(r) ? "saved" : "not saved";
        done += r.values.count("software\\x\\z") ? " (value kept)" : " (value lost)";
        fs::remove(kept_aside(freed));
        done += save_registry_file(r) ? ", then saved" : ", then not saved";
        return done;
    });
    EXPECT_EQ(text, "(kept aside) not saved (value kept), then saved");
    for (int n = 1; n <= kKeptAsideNames; ++n) {
        if (n == freed) continue;
        if (contents_of(kept_aside(n)) != "kept " + std::to_string(n)) {
            ADD_FAILURE() << kept_aside(n) << " was replaced";
            break;
        }
    }
    EXPECT_EQ(contents_of(kept_aside(freed)), bad);
    EXPECT_FALSE(exists(kept_aside(kKeptAsideNames + 1)));
    EXPECT_EQ(contents_of(file()), "software\\x\\z=4:03000000\n");
}

}  // namespace
}  // namespace recomp::test
