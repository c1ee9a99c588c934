#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "host/kernel32/files.h"
#include "host/kernel32/paths.h"
#include "kernel32/kernel_fixture.h"
#include "loader/bounded_child.h"
#include "support/file_kinds.h"
#include "support/file_size_limit.h"

namespace recomp::test {
namespace {

constexpr uint32_t GENERIC_READ = 0x80000000u, GENERIC_WRITE = 0x40000000u;
constexpr uint32_t CREATE_NEW = 1, CREATE_ALWAYS = 2, OPEN_EXISTING = 3, OPEN_ALWAYS = 4, TRUNCATE_EXISTING = 5;

class FileTest : public KernelTest {
protected:
    uint32_t open(std::string_view name, uint32_t access, uint32_t disposition) {
        return k32("CreateFileA", {text(name), access, 0, 0, disposition, 0x80, 0});
    }
    uint32_t memory_file(std::string_view contents) {
        return open_memory_file(ctx, "merged.txt", std::vector<uint8_t>(contents.begin(), contents.end()));
    }
};

TEST_F(FileTest, HandlesComeFromTheOneCounterAndFailedOpensUseNone) {
    make_file(host("data/a.dat"), "0123456789");
    EXPECT_EQ(open("C:\\GAME\\missing.dat", GENERIC_READ, OPEN_EXISTING), 0xFFFFFFFFu);
    EXPECT_EQ(last_error(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(open("DATA\\A.DAT", GENERIC_READ, OPEN_EXISTING), 0x104u);
    EXPECT_EQ(open("missing", GENERIC_READ, OPEN_EXISTING), 0xFFFFFFFFu);
    EXPECT_EQ(open("data\\a.dat", GENERIC_READ, OPEN_EXISTING), 0x108u);
    EXPECT_EQ(k32("CreateFileW", {text("m\0\0"), GENERIC_READ, 0, 0, OPEN_EXISTING, 0, 0}), 0xFFFFFFFFu);
    uint32_t wide = room(32);
    write_guest_wstr(ctx, wide, "data\\A.dat");
    EXPECT_EQ(k32("CreateFileW", {wide, GENERIC_READ, 0, 0, OPEN_EXISTING, 0, 0}), 0x10Cu);
}

TEST_F(FileTest, FoldersAreNotOpenedAsFiles) {
    make_file(host("data/a.dat"), "0123456789");
    for (std::string_view name : {"", "data", "DATA\\"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(open(name, GENERIC_READ, OPEN_EXISTING), 0xFFFFFFFFu);
        EXPECT_EQ(last_error(), ERROR_ACCESS_DENIED);
    }
    EXPECT_NE(open("data\\a.dat", GENERIC_READ, OPEN_EXISTING), 0xFFFFFFFFu);
}

TEST_F(FileTest, DispositionsMapToHostOpens) {
    make_file(host("keep.dat"), "keep");
    uint32_t h = open("keep.dat", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, 0xFFFFFFFFu);
    EXPECT_EQ(k32("CloseHandle", {h}), 1u);
    EXPECT_EQ(contents_of(host("keep.dat")), "keep");
    EXPECT_EQ(open("keep.dat", GENERIC_READ, TRUNCATE_EXISTING), 0xFFFFFFFFu);
    EXPECT_EQ(contents_of(host("keep.dat")), "keep");
    h = open("keep.dat", GENERIC_WRITE, TRUNCATE_EXISTING);
    ASSERT_NE(h, 0xFFFFFFFFu);
    k32("CloseHandle", {h});
    EXPECT_EQ(contents_of(host("keep.dat")), "");
    h = open("new.dat", GENERIC_READ, OPEN_ALWAYS);
    ASSERT_NE(h, 0xFFFFFFFFu);
    EXPECT_TRUE(exists(host("new.dat")));
    make_file(host("full.dat"), "full");
    h = open("FULL.DAT", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, 0xFFFFFFFFu);
    EXPECT_EQ(contents_of(host("full.dat")), "");
    EXPECT_EQ(open("nodir\\x.dat", GENERIC_WRITE, CREATE_ALWAYS), 0xFFFFFFFFu);
}

TEST_F(FileTest, ReadingStopsAtTheEnd) {
    make_file(host("a.dat"), std::string(50, 'x') + "0123456789");
    uint32_t h = open("a.dat", GENERIC_READ, OPEN_EXISTING);
    uint32_t buf = room(128), got = room(4);
    EXPECT_EQ(k32("SetFilePointer", {h, 50, 0, 0}), 50u);
    ctx.host->last_error = 1234;
    EXPECT_EQ(k32("ReadFile", {h, buf, 100, got, 0}), 1u);
    EXPECT_EQ(read32(ctx, got), 10u);
    EXPECT_EQ(get_cstr(buf).substr(0, 10), "0123456789");
    EXPECT_EQ(k32("ReadFile", {h, buf, 100, got, 0}), 1u);
    EXPECT_EQ(read32(ctx, got), 0u);
    EXPECT_EQ(last_error(), 1234u);
    EXPECT_EQ(k32("_llseek", {h, static_cast<uint32_t>(-4), 2}), 56u);
    EXPECT_EQ(k32("_lread", {h, buf, 100}), 4u);
    EXPECT_EQ(k32("_hread", {h, buf, 100}), 0u);
    EXPECT_EQ(k32("SetFilePointer", {h, static_cast<uint32_t>(-100), 0, 1}), 0xFFFFFFFFu);
    EXPECT_EQ(k32("GetFileSize", {h, got}), 60u);
    EXPECT_EQ(k32("GetFileType", {h}), 1u);
    EXPECT_EQ(k32("_lclose", {h}), 0u);
    EXPECT_EQ(k32("GetFileType", {h}), 2u);
    EXPECT_EQ(k32("_lread", {h, buf, 100}), 0u);
}

TEST_F(FileTest, ReadsNeverPassTheTopOfGuestMemory) {
    make_file(host("big.dat"), std::string(4096, 'b'));
    uint32_t h = open("big.dat", GENERIC_READ, OPEN_EXISTING);
    uint32_t got = room(4);
    EXPECT_EQ(k32("ReadFile", {h, 0xFFFFFFF0u, 0xFFFFFFFFu, got, 0}), 1u);
    EXPECT_EQ(read32(ctx, got), 16u);
    uint32_t m = memory_file(std::string(100, 'm'));
    EXPECT_EQ(k32("_lread", {m, 0xFFFFFFF8u, 100}), 8u);
    EXPECT_EQ(read8(ctx, 0xFFFFFFFFu), 'm');
}

TEST_F(FileTest, UnknownHandles) {
    uint32_t buf = room(16), got = room(4), high = room(4);
    put32(got, 77);
    // A read through a handle that is not open fails as it does on Windows.
    EXPECT_EQ(k32("ReadFile", {0x999, buf, 10, got, 0}), 0u);
    EXPECT_EQ(read32(ctx, got), 0u);
    EXPECT_EQ(last_error(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(k32("_lread", {0x999, buf, 10}), 0u);
    put32(high, 5);
    EXPECT_EQ(k32("GetFileSize", {0x999, high}), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, high), 0u);
    EXPECT_EQ(k32("SetFilePointer", {0x999, 0, 0, 0}), 0xFFFFFFFFu);
    EXPECT_EQ(k32("SetEndOfFile", {0x999}), 0u);
    EXPECT_EQ(k32("CloseHandle", {0x999}), 1u);
    uint32_t info = room(52);
    fill_guest(ctx, info, 0xAA, 52);
    EXPECT_EQ(k32("GetFileInformationByHandle", {0x999, info}), 1u);
    EXPECT_EQ(read32(ctx, info), 32u);
    EXPECT_EQ(read32(ctx, info + 36), 0u);
    EXPECT_EQ(read32(ctx, info + 48), 0u);
}

TEST_F(FileTest, WritingToAStandardHandlePrints) {
    uint32_t bytes = text("hello \xE9\n"), done = room(4);
    testing::internal::CaptureStdout();
    EXPECT_EQ(k32("WriteFile", {0xFFFFFFF5u, bytes, 8, done, 0}), 1u);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello \xEF\xBF\xBD\n");
    EXPECT_EQ(read32(ctx, done), 8u);
}

TEST_F(FileTest, WritingSeekingAndTruncatingHostFiles) {
    uint32_t h = open("out.dat", GENERIC_WRITE, CREATE_ALWAYS);
    uint32_t done = room(4);
    EXPECT_EQ(k32("WriteFile", {h, text("0123456789"), 10, done, 0}), 1u);
    EXPECT_EQ(read32(ctx, done), 10u);
    EXPECT_EQ(k32("SetFilePointer", {h, 4, 0, 0}), 4u);
    EXPECT_EQ(k32("SetEndOfFile", {h}), 1u);
    EXPECT_EQ(k32("GetFileSize", {h, 0}), 4u);
    uint32_t info = room(52);
    EXPECT_EQ(k32("GetFileInformationByHandle", {h, info}), 1u);
    EXPECT_EQ(read32(ctx, info + 36), 4u);
    EXPECT_EQ(k32("CloseHandle", {h}), 1u);
    EXPECT_EQ(contents_of(host("out.dat")), "0123");
}

TEST_F(FileTest, FailedHostWritesAndTruncationsAreFailures) {
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    uint32_t h = new_handle(*ctx.host);
    GuestFile f;
    f.fd = full;
    ctx.host->group<FileTable>().files.insert_or_assign(h, std::move(f));
    uint32_t done = room(4);
    EXPECT_EQ(k32("WriteFile", {h, text("data"), 4, done, 0}), 0u);
    EXPECT_EQ(read32(ctx, done), 0u);
    EXPECT_EQ(last_error(), ERROR_DISK_FULL);
    make_file(host("ro.dat"), "read only");
    uint32_t r = open("ro.dat", GENERIC_READ, OPEN_EXISTING);
    EXPECT_EQ(k32("SetEndOfFile", {r}), 0u);
    EXPECT_EQ(contents_of(host("ro.dat")), "read only");
}

// Faults put in at the host file layer: a disk that fills after some bytes, a flush and a close that fail.
TEST_F(FileTest, WritesStopWhereTheDiskIsFull) {
    uint32_t h = open("out.dat", GENERIC_WRITE, CREATE_ALWAYS);
    uint32_t done = room(4);
    install_file_faults(ctx).write_room = 6;
    EXPECT_EQ(k32("WriteFile", {h, text("0123"), 4, done, 0}), 1u);
    EXPECT_EQ(k32("WriteFile", {h, text("456789"), 6, done, 0}), 0u);
    EXPECT_EQ(read32(ctx, done), 2u);
    EXPECT_EQ(last_error(), ERROR_DISK_FULL);
    EXPECT_EQ(k32("WriteFile", {h, text("x"), 1, done, 0}), 0u);
    EXPECT_EQ(read32(ctx, done), 0u);
    EXPECT_EQ(k32("CloseHandle", {h}), 1u);
    EXPECT_EQ(contents_of(host("out.dat")), "012345");
}

// A write past the process's file size limit (`ulimit -f`), in the program's own signal state (sys/write_signals.h,
// set from the default actions a shell starts it with): the game's WriteFile fails as on a full disk, the bytes up
// to the limit written, and the game goes on; its next write, which finds no room either, fails the same. Made in a
// child, since the limit is the whole process's. (The write ended the program by its signal; the game's system had
// no such limit, and its failure of a file that cannot grow is the full disk's.)
TEST_F(FileTest, AWritePastTheFileSizeLimitFailsAsOnAFullDisk) {
    constexpr rlim_t kLimit = 4096;
    const uint32_t h = open("limited.dat", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, 0xFFFFFFFFu);
    const uint32_t bytes = room(3 * kLimit), done = room(4);
    const std::string seen = text_of_bounded_child([&] {
        if (const auto failed = limit_file_size_as_the_program_runs(kLimit)) return *failed;
        std::string text;
        for (uint32_t count : {uint32_t(3 * kLimit), 1u}) {
            const uint32_t ok = k32("WriteFile", {h, bytes, count, done, 0});
            text += std::to_string(ok) + " " + std::to_string(read32(ctx, done)) + " " +
                    std::to_string(last_error()) + "; ";
        }
        return text + "went on";
    });
    EXPECT_EQ(seen, "0 " + std::to_string(kLimit) + " " + std::to_string(ERROR_DISK_FULL) + "; 0 0 " +
                        std::to_string(ERROR_DISK_FULL) + "; went on");
}

TEST_F(FileTest, ReadsFailWhereTheDiskFails) {
    make_file(host("in.dat"), "0123456789");
    uint32_t h = open("in.dat", GENERIC_READ, OPEN_EXISTING);
    uint32_t buf = room(16), got = room(4);
    install_file_faults(ctx).read_room = 6;
    EXPECT_EQ(k32("ReadFile", {h, buf, 4, got, 0}), 1u);
    EXPECT_EQ(k32("ReadFile", {h, buf, 4, got, 0}), 0u);
    EXPECT_EQ(read32(ctx, got), 2u);
    EXPECT_EQ(last_error(), ERROR_READ_FAULT);
    EXPECT_EQ(get_cstr(buf).substr(0, 2), "45");
}

TEST_F(FileTest, FailedFlushesAndClosesAreFailures) {
    uint32_t h = open("out.dat", GENERIC_WRITE, CREATE_ALWAYS);
    uint32_t done = room(4);
    EXPECT_EQ(k32("WriteFile", {h, text("data"), 4, done, 0}), 1u);
    EXPECT_EQ(k32("FlushFileBuffers", {h}), 1u);
    FileFaults& faults = install_file_faults(ctx);
    faults.flush_error = EIO;
    EXPECT_EQ(k32("FlushFileBuffers", {h}), 0u);
    EXPECT_EQ(last_error(), ERROR_WRITE_FAULT);
    faults.flush_error = ENOSPC;
    EXPECT_EQ(k32("FlushFileBuffers", {h}), 0u);
    EXPECT_EQ(last_error(), ERROR_DISK_FULL);
    EXPECT_EQ(k32("FlushFileBuffers", {h}), 1u) << "a fault is one flush";

    faults.close_error = EIO;
    ctx.host->last_error = 0;
    EXPECT_EQ(k32("CloseHandle", {h}), 0u);
    EXPECT_EQ(last_error(), ERROR_WRITE_FAULT);
    EXPECT_EQ(k32("GetFileType", {h}), 2u) << "the handle is closed all the same";
    EXPECT_EQ(k32("CloseHandle", {h}), 1u);

    uint32_t m = memory_file("abc");
    EXPECT_EQ(k32("FlushFileBuffers", {m}), 1u);
    faults.close_error = EIO;
    EXPECT_EQ(k32("CloseHandle", {m}), 1u) << "an in-memory file has no host close";
    faults.close_error = 0;
    EXPECT_EQ(k32("FlushFileBuffers", {0x999}), 0u);
    EXPECT_EQ(last_error(), ERROR_INVALID_HANDLE);
}

// The services never make faults of their own: they exist from a test's install to its removal, which puts
// every read and write back on the plain path.
TEST_F(FileTest, FaultsExistOnlyWhileInstalled) {
    make_file(host("in.dat"), "0123456789");
    uint32_t h = open("in.dat", GENERIC_READ, OPEN_EXISTING);
    uint32_t w = open("out.dat", GENERIC_WRITE, CREATE_ALWAYS);
    uint32_t buf = room(16), got = room(4);
    EXPECT_EQ(k32("ReadFile", {h, buf, 4, got, 0}), 1u);
    EXPECT_EQ(k32("WriteFile", {w, text("ab"), 2, got, 0}), 1u);
    EXPECT_EQ(k32("FlushFileBuffers", {w}), 1u);
    EXPECT_EQ(ctx.host->group<FileTable>().faults, nullptr);

    FileFaults& faults = install_file_faults(ctx);
    faults.read_room = 0;
    faults.write_room = 0;
    EXPECT_EQ(&install_file_faults(ctx), &faults) << "a second install keeps the faults set";
    EXPECT_EQ(k32("ReadFile", {h, buf, 4, got, 0}), 0u);
    EXPECT_EQ(k32("WriteFile", {w, text("cd"), 2, got, 0}), 0u);
    remove_file_faults(ctx);
    EXPECT_EQ(ctx.host->group<FileTable>().faults, nullptr);
    EXPECT_EQ(k32("ReadFile", {h, buf, 4, got, 0}), 1u);
    EXPECT_EQ(read32(ctx, got), 4u);
    EXPECT_EQ(get_cstr(buf).substr(0, 4), "4567");
    EXPECT_EQ(k32("WriteFile", {w, text("ef"), 2, got, 0}), 1u);
    EXPECT_EQ(k32("CloseHandle", {w}), 1u);
    EXPECT_EQ(contents_of(host("out.dat")), "abef");
}

TEST_F(FileTest, InMemoryFiles) {
    uint32_t m = memory_file("0123456789");
    EXPECT_EQ(m, 0x104u);
    uint32_t buf = room(32), done = room(4);
    EXPECT_EQ(k32("SetFilePointer", {m, 3, 0, 0}), 3u);
    EXPECT_EQ(k32("SetFilePointer", {m, static_cast<uint32_t>(-5), 0, 1}), 0xFFFFFFFFu);
    EXPECT_EQ(k32("ReadFile", {m, buf, 2, done, 0}), 1u);
    EXPECT_EQ(get_cstr(buf).substr(0, 2), "34");
    EXPECT_EQ(k32("SetFilePointer", {m, 0, 0, 2}), 10u);
    EXPECT_EQ(k32("SetFilePointer", {m, 20, 0, 0}), 20u);
    EXPECT_EQ(k32("WriteFile", {m, text("abcd"), 4, done, 0}), 1u);
    EXPECT_EQ(k32("GetFileSize", {m, 0}), 24u);
    EXPECT_EQ(k32("SetFilePointer", {m, 8, 0, 0}), 8u);
    fill_guest(ctx, buf, 0xAA, 32);
    EXPECT_EQ(k32("_lread", {m, buf, 32}), 16u);
    EXPECT_EQ(get_bytes(buf, 16), (std::vector<uint8_t>{'8', '9', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 'd'}));
    EXPECT_EQ(k32("SetFilePointer", {m, 5, 0, 0}), 5u);
    EXPECT_EQ(k32("SetEndOfFile", {m}), 1u);
    EXPECT_EQ(k32("GetFileSize", {m, 0}), 5u);
    EXPECT_EQ(k32("GetFileType", {m}), 1u);
    EXPECT_EQ(k32("CloseHandle", {m}), 1u);
    EXPECT_EQ(k32("GetFileType", {m}), 2u);
}

TEST_F(FileTest, OpenFileChecksExistence) {
    make_file(host("there.dat"), "x");
    uint32_t ofs = room(136);
    fill_guest(ctx, ofs, 0xAA, 136);
    EXPECT_EQ(k32("OpenFile", {text("THERE.DAT"), ofs, 0x4000}), 1u);
    EXPECT_TRUE(ctx.host->group<FileTable>().files.empty());
    EXPECT_EQ(read8(ctx, ofs), 0xAA);
    EXPECT_EQ(k32("OpenFile", {text("gone.dat"), ofs, 0x4000}), 0xFFFFFFFFu);
    uint32_t h = k32("OpenFile", {text("there.dat"), ofs, 0});
    EXPECT_EQ(ctx.host->group<FileTable>().files.count(h), 1u);
}

TEST_F(FileTest, OpensAreTracedWhenAsked) {
    make_file(host("data/a.dat"), "x");
    ctx.trace_imports = true;
    testing::internal::CaptureStdout();
    open("C:\\GAME\\DATA\\A.DAT", GENERIC_READ, OPEN_EXISTING);
    open("b.dat", GENERIC_READ, OPEN_EXISTING);
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("  opening C:\\GAME\\DATA\\A.DAT as " + host("data/a.dat") + " true\n"), std::string::npos);
    EXPECT_NE(out.find("  opening b.dat as " + host("b.dat") + " false\n"), std::string::npos);
}

// A name in the game folder that is no regular file is a file that cannot be opened, at once, for every open the
// game makes: CreateFileA and CreateFileW for reading, for writing its settings and saves, OpenFile and its check
// of a file's existence, and CopyFileA from it or onto it. A named pipe held a plain open for reading until
// something wrote to it, and one opened for writing became a handle whose reads waited for a writer. The error is
// the one of a file that cannot be opened (2) for a named pipe and a socket, as for a missing file, and access
// denied (5) for a folder (as Windows refuses one) and for the link to /dev/zero, which leads out of the game
// folder. Nothing is made of the name: it is what it was. Each open runs in a child process that is ended as soon
// as it waits in an open.
TEST_F(FileTest, NamesThatAreNoRegularFileCannotBeOpenedAndSayItAtOnce) {
    make_file(host("dir6/good.dat"), "good");
    struct Form {
        const char* name;
        std::function<uint32_t()> call;
        uint32_t refused;  // the answer of a refused open
    };
    uint32_t wide = room(64), ofs = room(136);
    write_guest_wstr(ctx, wide, "DIR6\\SETTINGS.DAT");
    const Form forms[] = {
        {"CreateFileA for reading", [&] { return open("dir6\\settings.dat", GENERIC_READ, OPEN_EXISTING); },
         0xFFFFFFFFu},
        {"CreateFileA for its settings",
         [&] { return open("dir6\\settings.dat", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS); }, 0xFFFFFFFFu},
        {"CreateFileA for a save", [&] { return open("dir6\\settings.dat", GENERIC_WRITE, CREATE_ALWAYS); },
         0xFFFFFFFFu},
        {"CreateFileW", [&] { return k32("CreateFileW", {wide, GENERIC_READ, 0, 0, OPEN_EXISTING, 0, 0}); },
         0xFFFFFFFFu},
        {"OpenFile", [&] { return k32("OpenFile", {text("dir6\\settings.dat"), ofs, 0}); }, 0xFFFFFFFFu},
        {"OpenFile's check", [&] { return k32("OpenFile", {text("dir6\\settings.dat"), ofs, 0x4000}); },
         0xFFFFFFFFu},
        {"CopyFileA from it", [&] { return k32("CopyFileA", {text("dir6\\settings.dat"), text("dir6\\c.dat"), 0}); },
         0},
        {"CopyFileA onto it", [&] { return k32("CopyFileA", {text("dir6\\good.dat"), text("dir6\\settings.dat"), 0}); },
         0},
    };
    const auto hex = [](uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", value);
        return std::string(text);
    };
    for (OtherKind kind : kOtherKinds) {
        const uint32_t error = kind == OtherKind::named_pipe || kind == OtherKind::socket ? ERROR_FILE_NOT_FOUND
                                                                                         : ERROR_ACCESS_DENIED;
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(other_kind_label(kind)) + ", " + form.name);
            make_other_kind(host("dir6/settings.dat"), kind);
            const bool copy = std::string(form.name).starts_with("CopyFileA");
            const std::string due = hex(form.refused) + (copy ? "" : ", error " + std::to_string(error));
            EXPECT_EQ(text_of_bounded_child([&] {
                          ctx.host->last_error = 0;
                          const uint32_t answer = form.call();
                          return hex(answer) + (copy ? "" : ", error " + std::to_string(last_error()));
                      }),
                      due);
            EXPECT_EQ(std::filesystem::symlink_status(host("dir6/settings.dat")).type(), other_kind_type(kind));
            EXPECT_EQ(contents_of(host("dir6/good.dat")), "good");
            EXPECT_FALSE(exists(host("dir6/c.dat")));
        }
    }
}

}  // namespace
}  // namespace recomp::test
