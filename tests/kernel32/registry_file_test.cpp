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
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/kernel32/paths.h"
#include "host/registry/registry.h"
#include "kernel32/kernel_fixture.h"
#include "loader/bounded_child.h"
#include "loader/kept_out.h"
#include "support/default_signals.h"
#include "support/file_kinds.h"
#include "sys/regular_file.h"
#include "sys/write_signals.h"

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

// The save's temporary file is its own: made as a new file at recomp-registry.txt.<process id>-<n>.tmp, n counting
// from 0 the names the run has tried, and never opened over what stands at a name. Whatever stands at the names the
// save tries (a named pipe, which held the open for writing until something read it; a socket; a link to a device,
// to a file outside the folder or to another file of it, through which the save wrote; a folder; a temporary file
// of another process) is passed over for the next name and left as it was, and the save succeeds; so does a link
// left at recomp-registry.txt.tmp. (That one fixed name was every save's, opened over whatever stood there: the
// save failed on a pipe or a link, and two processes saving at once wrote into one file.) No temporary file is
// left in the folder.
TEST_F(RegistryFileTest, TheSavesTemporaryFileIsANewFileAndWhatStandsAtItsNamesIsLeftAlone) {
    make_file(file(), "software\\x\\y=4:02000000\n");
    const std::string outside = root + "/outside.txt", inside = folder + "/notes.txt";
    make_file(outside, "the player's own text\n");
    make_file(inside, "the player's own text\n");
    const std::string fixed = file() + ".tmp";
    fs::create_symlink(outside, fixed);
    // In the child, whose process id the names hold: the names the save tries first, each with something at it.
    const std::string text = text_of_bounded_child([&] {
        std::vector<std::string> taken;
        auto next = [&] {
            taken.push_back(file() + "." + std::to_string(::getpid()) + "-" + std::to_string(taken.size()) + ".tmp");
            return taken.back();
        };
        for (OtherKind kind : kOtherKinds) make_other_kind(next(), kind);
        for (const std::string& target : {outside, inside}) fs::create_symlink(target, next());
        write_whole_file(next(), "another's temporary\n");
        std::string names;
        for (const std::string& n : taken) names += n + "\n";
        return names + load_and_save(folder);
    });
    // The child's names, then what its load and save gave.
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), std::size(kOtherKinds) + 3) << text;
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "software\\d software\\x\\y saved");
    for (size_t i = 0; i < std::size(kOtherKinds); ++i)
        EXPECT_EQ(fs::symlink_status(lines[i]).type(), other_kind_type(kOtherKinds[i])) << lines[i];
    EXPECT_EQ(fs::read_symlink(lines[std::size(kOtherKinds)]), outside);
    EXPECT_EQ(fs::read_symlink(lines[std::size(kOtherKinds) + 1]), inside);
    EXPECT_EQ(contents_of(lines.back()), "another's temporary\n");
    EXPECT_EQ(fs::read_symlink(fixed), outside);
    EXPECT_EQ(contents_of(outside), "the player's own text\n");
    EXPECT_EQ(contents_of(inside), "the player's own text\n");
    EXPECT_EQ(contents_of(file()), "software\\d=1:6400\nsoftware\\x\\y=4:01000000\n");
    std::set<std::string> in_folder, expected(lines.begin(), lines.end());
    expected.insert({file(), inside, fixed});
    for (const auto& entry : fs::directory_iterator(folder)) in_folder.insert(entry.path().string());
    EXPECT_EQ(in_folder, expected);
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
// system that has no such rename, and every link (link, linkat) gets the filter's action `links`: allowed, an
// error (SECCOMP_RET_ERRNO | EPERM, as on a file system without second names for a file) or SIGSYS
// (SECCOMP_RET_TRAP). False where that cannot be set.
bool without_rename_that_never_replaces(uint32_t links = SECCOMP_RET_ALLOW) {
#if defined(__x86_64__)
    constexpr uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr uint32_t arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
#ifdef SYS_link
    constexpr uint32_t plain_link = SYS_link;
#else
    constexpr uint32_t plain_link = SYS_linkat;
#endif
    // The flags are the fifth argument; its low word comes first (both machines are little-endian).
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 6, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, plain_link, 5, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_NOREPLACE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, links),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// In a child, after without_rename_that_never_replaces: why the filter does not keep the child from the rename that
// never replaces, nor from a link where `links_fail`, as it should; none where it does.
std::optional<std::string> not_kept_from_them(const std::string& folder, bool links_fail) {
    const std::string probe = folder + "/probe";
    write_whole_file(probe, "");
    const bool kept_from_rename =
        ::renameat2(AT_FDCWD, probe.c_str(), AT_FDCWD, (probe + "2").c_str(), RENAME_NOREPLACE) != 0 && errno == EINVAL;
    const bool kept_from_link = ::link(probe.c_str(), (probe + "3").c_str()) != 0 && errno == EPERM;
    fs::remove(probe);
    fs::remove(probe + "3");
    if (!kept_from_rename) return "the filter does not keep the rename from the child";
    if (links_fail && !kept_from_link) return "the filter does not keep links from the child";
    return std::nullopt;
}

// On a file system without a rename that never replaces, each name is kept aside as well (a second name made for
// it and the first removed, or for a folder an empty folder made and renamed over), and none replaced. The system
// here has that rename: a child is kept from it.
TEST_F(RegistryFileTest, WithoutARenameThatNeverReplacesEachNameIsStillKeptAsideUnderAFreeName) {
    const std::string outside = root + "/elsewhere.txt";
    make_file(outside, "outside");
    const std::string text = text_of_bounded_child([&] {
        if (!without_rename_that_never_replaces()) return "skip: " + system_error("no system call filter");
        if (auto why = not_kept_from_them(folder, false)) return "skip: " + *why;
        return keep_each_aside_in_turn(folder, outside);
    });
    if (auto why = why_not_made(text)) GTEST_SKIP() << *why;
    EXPECT_EQ(text, kEachKeptAside);
    expect_each_kept_aside(outside);
}

// On a file system with neither a rename that never replaces nor second names for a file (link answers EPERM, as on
// some network and FUSE mounts), each name is kept aside too, by a plain rename to the next free name, and none
// replaced. (Every move failed there, and with it every save, in this run and the next.) A child is kept from both.
TEST_F(RegistryFileTest, WithoutARenameThatNeverReplacesNorSecondNamesEachNameIsKeptAsideByAPlainRename) {
    const std::string outside = root + "/elsewhere.txt";
    make_file(outside, "outside");
    const std::string text = text_of_bounded_child([&] {
        if (!without_rename_that_never_replaces(SECCOMP_RET_ERRNO | EPERM))
            return "skip: " + system_error("no system call filter");
        if (auto why = not_kept_from_them(folder, true)) return "skip: " + *why;
        return keep_each_aside_in_turn(folder, outside);
    });
    if (auto why = why_not_made(text)) GTEST_SKIP() << *why;
    EXPECT_EQ(text, kEachKeptAside);
    expect_each_kept_aside(outside);
}

// What the link that the plain rename follows does in place of making a second name (below): the file at
// kSwapFrom takes the name kSwapTo, as another process's save takes the registry's name, and the link answers
// EPERM. Set in the child before the filter.
const char* g_swap_from = nullptr;
const char* g_swap_to = nullptr;

void save_of_another_instead_of_a_link(int, siginfo_t*, void* context) {
    if (g_swap_from) ::syscall(SYS_renameat, AT_FDCWD, g_swap_from, AT_FDCWD, g_swap_to);
    g_swap_from = nullptr;
    auto* machine = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    machine->uc_mcontext.gregs[REG_RAX] = -EPERM;
#elif defined(__aarch64__)
    machine->uc_mcontext.regs[0] = static_cast<uint64_t>(-EPERM);
#endif
}

// The plain rename moves whatever stands at the name, so it first looks again: where another process saved its own
// file there since the move looked at the name (here between that look and the rename), that file is not moved
// aside under the look's name: the save fails and replaces nothing, and the next save looks anew and keeps what it
// finds aside, so that nothing is lost. (The other's save was moved unseen.)
TEST_F(RegistryFileTest, APlainRenameMovesOnlyWhatTheMoveLookedAt) {
    const std::string others = folder + "/another's save";
    make_file(file(), "first\xFF\n");
    make_file(others, "software\\o=4:05000000\n");
    const std::string text = text_of_bounded_child([&] {
#if !defined(__x86_64__) && !defined(__aarch64__)
        return std::string("skip: no way to answer a trapped call on this machine");
#endif
        const std::string from = others, to = file();
        g_swap_from = from.c_str();
        g_swap_to = to.c_str();
        struct sigaction action {};
        action.sa_sigaction = save_of_another_instead_of_a_link;
        action.sa_flags = SA_SIGINFO;
        if (::sigaction(SIGSYS, &action, nullptr) != 0) return "skip: " + system_error("no SIGSYS handler");
        RegistryState r = load_registry_file(folder, {});
        if (!without_rename_that_never_replaces(SECCOMP_RET_TRAP))
            return "skip: " + system_error("no system call filter");
        std::string done = r.keep_aside ? "(kept aside) " : "";
        r.values["software\\x\\y"] = RegistryValue{4, {1, 0, 0, 0}};
        done += save_registry_file(r) ? "saved" : "not saved";
        done += g_swap_from ? " (no link was tried)" : "";
        done += ", " + contents_of(file());
        done += save_registry_file(r) ? "then saved" : "then not saved";
        return done;
    });
    if (auto why = why_not_made(text)) GTEST_SKIP() << *why;
    EXPECT_EQ(text, "(kept aside) not saved, software\\o=4:05000000\nthen saved");
    EXPECT_EQ(contents_of(kept_aside(1)), "software\\o=4:05000000\n");
    EXPECT_FALSE(exists(kept_aside(2)));
    EXPECT_FALSE(exists(others));
    EXPECT_EQ(contents_of(file()), "software\\x\\y=4:01000000\n");
}

// A process that saves its own values `saves` times into the folder's registry file, in a child: its id and the
// end of a pipe that gives, when it ends, how many of its saves failed.
struct Saver {
    pid_t pid = -1;
    int from = -1;
};
Saver start_saver(const std::string& folder, const RegistryState& values, int saves) {
    Saver saver;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return saver;
    saver.pid = ::fork();
    if (saver.pid == 0) {
        ::close(ends[0]);
        ::alarm(kHangGuardSeconds);
        RegistryState r = load_registry_file(folder, {});
        r.values = values.values;
        int failed = 0;
        for (int i = 0; i < saves; ++i) failed += save_registry_file(r) ? 0 : 1;
        const std::string text = std::to_string(failed) + " failed";
        if (::write(ends[1], text.data(), text.size()) < 0) ::_exit(1);
        ::_exit(0);
    }
    ::close(ends[1]);
    saver.from = ends[0];
    return saver;
}

std::string said_by(Saver& saver) {
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::read(saver.from, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(saver.from);
    int status = 0;
    ::waitpid(saver.pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : text + " (ended badly)";
}

// Two processes on one folder saving the registry at the same time, many times each, each with values of its own:
// the registry's name always holds one whole file, one process's text or the other's, and every save succeeds.
// (Both wrote through one temporary file that each open emptied: the name held an empty file or both texts mixed,
// and saves failed where the other had renamed the temporary away.)
TEST_F(RegistryFileTest, TwoProcessesSavingAtOnceLeaveOneWholeFileAtTheNameEachTime) {
    constexpr int kSaves = 400;
    RegistryState values[2];
    for (int who = 0; who < 2; ++who)
        for (int line = 0; line < 100; ++line)
            values[who].values["software\\" + std::string(1, char('a' + who)) + "\\v" + std::to_string(line)] =
                RegistryValue{3, std::vector<uint8_t>(32, uint8_t(who + 1))};
    const std::string texts[2] = {registry_file_text(values[0]), registry_file_text(values[1])};
    write_whole_file(file(), texts[0]);
    Saver savers[2] = {start_saver(folder, values[0], kSaves), start_saver(folder, values[1], kSaves)};
    ASSERT_GT(savers[0].pid, 0);
    ASSERT_GT(savers[1].pid, 0);
    // Read while they save, until both are done.
    int reads = 0, not_whole = 0;
    std::string first_not_whole;
    // A saver that has not ended (it is left to said_by to wait for).
    auto running = [](const Saver& s) {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(s.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    };
    while (running(savers[0]) || running(savers[1])) {
        std::vector<uint8_t> bytes;
        const auto refusal = read_regular_file(file(), kLargestRegistryFile, bytes);
        const std::string text(bytes.begin(), bytes.end());
        ++reads;
        if (refusal || (text != texts[0] && text != texts[1])) {
            if (not_whole++ == 0)
                first_not_whole = refusal ? refusal->text() : std::to_string(text.size()) + " bytes, not one text";
        }
    }
    EXPECT_EQ(said_by(savers[0]), "0 failed");
    EXPECT_EQ(said_by(savers[1]), "0 failed");
    EXPECT_EQ(not_whole, 0) << "of " << reads << " reads; the first: " << first_not_whole;
    const std::string last = contents_of(file());
    EXPECT_TRUE(last == texts[0] || last == texts[1]);
    std::set<std::string> in_folder;
    for (const auto& entry : fs::directory_iterator(folder)) in_folder.insert(entry.path().filename().string());
    EXPECT_EQ(in_folder, std::set<std::string>{"recomp-registry.txt"}) << "a temporary file was left";
}

// What fails a save, made in a child and undone there: a game folder that cannot be written (run as the player: root
// writes in any folder), or a file size limit, as a disk that is full, below the registry file's size and above what
// standard error's capture holds. The limit is met in the program's own signal state, which its start-up sets
// (sys/write_signals.h), from the signal's default action as a shell starts the program: the write fails with
// EFBIG. (With the default action the save ended the program unsaid.)
struct SaveFailure {
    const char* situation;
    bool as_player;
    int error;  // the system's error of the failing save
};
constexpr size_t kFileSizeLimit = 4096;
// A value whose line is larger than the file size limit, there before the failure.
const RegistryValue kLargeValue{3, std::vector<uint8_t>(kFileSizeLimit, 0xab)};
constexpr SaveFailure kSaveFailures[] = {{"a read-only game folder", true, EACCES},
                                         {"a file size limit, as a full disk", false, EFBIG}};

std::optional<std::string> make_failure(const SaveFailure& failure, const std::string& folder, bool on) {
    if (failure.error == EACCES) {
        if (::chmod(folder.c_str(), on ? 0555 : 0755) != 0) return system_error("the game folder's mode stays");
        if (on && ::access(folder.c_str(), W_OK) == 0) return std::string("the user writes in a read-only folder");
        return std::nullopt;
    }
    if (on) {
        default_signal_actions({SIGXFSZ});
        take_write_signals_as_failed_writes();
    }
    const rlimit limit{on ? rlim_t(kFileSizeLimit) : RLIM_INFINITY, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return system_error("no file size limit");
    return std::nullopt;
}

// RegSetValueExA answers 0 whatever the save gives: the value is held, and the game reads it back. A save that
// fails is said once a run on standard error, with the registry file and the system's error; a later save that
// succeeds writes every value. (The failure was never said: the player's values died with the run unknown.)
TEST_F(RegistryFileTest, ASaveThatFailsIsSaidOnceAndTheValuesAreHeld) {
    for (const SaveFailure& failure : kSaveFailures) {
        SCOPED_TRACE(failure.situation);
        fs::remove(file());
        if (failure.as_player) give_folder_to_player();
        const std::string outcome = text_of_bounded_child(
            [&] {
                registry_load(ctx);
                ctx.host->group<RegistryState>().values["\\large"] = kLargeValue;
                if (auto why = make_failure(failure, folder, true)) return "skip: " + *why;
                auto set = [&](const char* name, uint32_t v) {
                    const uint32_t data = room(4);
                    put32(data, v);
                    const uint32_t result = service("advapi32.dll", "RegSetValueExA", {0x999, text(name), 0, 4, data, 4});
                    return std::to_string(result);
                };
                testing::internal::CaptureStderr();
                std::string done = set("one", 1) + " " + set("two", 2) + " " + set("three", 3);
                done += " | " + testing::internal::GetCapturedStderr();
                const uint32_t data = room(4), size = room(4);
                put32(size, 4);
                const uint32_t found =
                    service("advapi32.dll", "RegQueryValueExA", {0x999, text("two"), 0, 0, data, size});
                done += " | " + std::to_string(found) + " " + std::to_string(read32(ctx, data));
                if (auto why = make_failure(failure, folder, false)) return "skip: " + *why;
                testing::internal::CaptureStderr();
                done += " | " + set("four", 4);
                return done + " " + testing::internal::GetCapturedStderr();
            },
            failure.as_player);
        if (auto why = why_not_made(outcome)) {
            std::printf("skipped: %s\n", why->c_str());
            continue;
        }
        EXPECT_EQ(outcome, "0 0 0 | the registry file " + file() + " could not be saved: " + std::strerror(failure.error) +
                            "\n | 0 2 | 0 ");
        std::string large = "\\large=3:";
        for (size_t i = 0; i < kLargeValue.bytes.size(); ++i) large += "ab";
        EXPECT_EQ(contents_of(file()),
                  "\\four=4:04000000\n" + large + "\n\\one=4:01000000\n\\three=4:03000000\n\\two=4:02000000\n");
        std::set<std::string> in_folder;
        for (const auto& entry : fs::directory_iterator(folder)) in_folder.insert(entry.path().filename().string());
        EXPECT_EQ(in_folder, std::set<std::string>{"recomp-registry.txt"}) << "a temporary file was left";
    }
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
