/*
 * Runs the C runtime's file calls, from _sopen and _read up to fopen, fprintf and fgets, against a
 * disk held in memory. SetUp puts the fake services into state().kernel_overrides, so a runtime
 * call ends in a fake that works on g_disk and g_open. Those maps, the handle counter and the call
 * log are shared by the whole file, and SetUp resets them before each test. The tests then check
 * what the guest gets back, what errno holds and what text lies on the fake disk.
 */
#include <map>

#include "crt/crt_fixture.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

// A stand-in for the kernel's file services: files are texts by path, handles from 0x104 up.
struct FakeFile {
    // Points at the string inside g_disk. A std::map keeps its elements in place when others are
    // added, so the pointer holds until that entry is erased.
    std::string* data;
    uint32_t position = 0;
};
std::map<std::string, std::string> g_disk;
std::map<uint32_t, FakeFile> g_open;
uint32_t g_next_handle;
std::vector<std::string> g_calls;

void fake_create(CpuContext& ctx) {
    std::string path = read_guest_cstr(ctx, arg(ctx, 0));
    uint32_t disposition = arg(ctx, 4);
    // The top four bits of the access word tell reading from writing: GENERIC_READ (0x80000000) is
    // logged as 8, GENERIC_WRITE (0x40000000) as 4.
    g_calls.push_back("CreateFileA " + path + " " + std::to_string(arg(ctx, 1) >> 28) + " " +
                      std::to_string(arg(ctx, 2)) + " " + std::to_string(disposition));
    bool exists = g_disk.count(path) != 0;
    // OPEN_EXISTING (3) and TRUNCATE_EXISTING (5) need the file to be there. Error 2 is "file not
    // found", which the guest later sees as errno 2.
    if ((disposition == 3 || disposition == 5) && !exists) {
        ctx.host->last_error = 2;
        return_stdcall(ctx, 7, 0xFFFFFFFFu);
        return;
    }
    // CREATE_ALWAYS (2) and TRUNCATE_EXISTING (5) start from an empty file. The operator[] in the
    // next statement makes an empty entry for a new path, so opening is what creates a file.
    if (disposition == 2 || disposition == 5) g_disk[path].clear();
    g_open[g_next_handle] = FakeFile{&g_disk[path]};
    return_stdcall(ctx, 7, g_next_handle++);
}
void fake_read(CpuContext& ctx) {
    FakeFile& f = g_open.at(arg(ctx, 0));
    // Cuts the request to what is left: with 10 bytes and position 8, a read of 100 gives 2 and
    // the next gives 0. The end of the file is thus a success with a count of zero.
    uint32_t n = std::min<uint32_t>(arg(ctx, 2), static_cast<uint32_t>(f.data->size()) - f.position);
    copy_to_guest(ctx, arg(ctx, 1), f.data->data() + f.position, n);
    f.position += n;
    write32(ctx, arg(ctx, 3), n);
    return_stdcall(ctx, 5, 1);
}
void fake_write(CpuContext& ctx) {
    FakeFile& f = g_open.at(arg(ctx, 0));
    std::string bytes(reinterpret_cast<const char*>(ctx.mem + arg(ctx, 1)), arg(ctx, 2));
    // The string must grow first, because replace throws when its position is past the end. After
    // a seek beyond the end, the gap is filled with zero bytes.
    if (f.data->size() < f.position + bytes.size()) f.data->resize(f.position + bytes.size());
    f.data->replace(f.position, bytes.size(), bytes);
    f.position += static_cast<uint32_t>(bytes.size());
    write32(ctx, arg(ctx, 3), static_cast<uint32_t>(bytes.size()));
    return_stdcall(ctx, 5, 1);
}
void fake_seek(CpuContext& ctx) {
    FakeFile& f = g_open.at(arg(ctx, 0));
    // Method 0 counts from the start, 1 from the current position and any other from the end. The
    // distance is signed, so the base is held in 64 bits.
    int64_t base = arg(ctx, 3) == 0 ? 0 : arg(ctx, 3) == 1 ? f.position : static_cast<int64_t>(f.data->size());
    f.position = static_cast<uint32_t>(base + arg_i32(ctx, 1));
    return_stdcall(ctx, 4, f.position);
}
void fake_size(CpuContext& ctx) { return_stdcall(ctx, 2, static_cast<uint32_t>(g_open.at(arg(ctx, 0)).data->size())); }
void fake_close(CpuContext& ctx) {
    g_open.erase(arg(ctx, 0));
    return_stdcall(ctx, 1, 1);
}

class CrtFilesTest : public CrtTest {
protected:
    void SetUp() override {
        g_disk.clear();
        g_open.clear();
        g_calls.clear();
        g_next_handle = 0x104;
        auto& k = state().kernel_overrides;
        k["CreateFileA"] = fake_create;
        k["ReadFile"] = fake_read;
        k["WriteFile"] = fake_write;
        k["SetFilePointer"] = fake_seek;
        k["GetFileSize"] = fake_size;
        k["CloseHandle"] = fake_close;
    }
    // _errno answers the guest address of the error number, not the number, hence the read.
    int32_t errno_value() { return static_cast<int32_t>(read32(ctx, call_cdecl(fn("_errno"), {}))); }
};

TEST_F(CrtFilesTest, DescriptorsReadThroughTheKernel) {
    g_disk["DATA\\A.BIN"] = "0123456789";
    put_cstr(0x1000, "DATA\\A.BIN");
    // _O_RDONLY | _O_BINARY | _O_SEQUENTIAL, _SH_DENYWR
    int32_t fd = static_cast<int32_t>(call_cdecl(fn("_sopen"), {0x1000, 0x8020, 0x20, 0}));
    // Descriptors 0 to 2 belong to the standard streams, so the first file gets 3.
    EXPECT_EQ(fd, 3);
    // Read access (8), shared for reading (1), which is what _SH_DENYWR leaves to others, and
    // OPEN_EXISTING (3).
    EXPECT_EQ(g_calls.back(), "CreateFileA DATA\\A.BIN 8 1 3");
    EXPECT_EQ(call_cdecl(fn("_filelength"), {3}), 10u);
    EXPECT_EQ(call_cdecl(fn("_read"), {3, 0x2000, 4}), 4u);
    EXPECT_EQ(get_bytes(0x2000, 4), (std::vector<uint8_t>{'0', '1', '2', '3'}));
    EXPECT_EQ(call_cdecl(fn("_lseek"), {3, 8, 0}), 8u);
    EXPECT_EQ(call_cdecl(fn("_read"), {3, 0x2000, 100}), 2u);
    EXPECT_EQ(call_cdecl(fn("_read"), {3, 0x2000, 100}), 0u);
    EXPECT_EQ(call_cdecl(fn("_close"), {3}), 0u);
    // The descriptor is free after the first close, so the second fails with EBADF (9).
    EXPECT_EQ(call_cdecl(fn("_close"), {3}), 0xFFFFFFFFu);
    EXPECT_EQ(errno_value(), 9);
}

TEST_F(CrtFilesTest, AMissingFileSetsErrno) {
    put_cstr(0x1000, "NOPE.BIN");
    EXPECT_EQ(call_cdecl(fn("_sopen"), {0x1000, 0x8000, 0x40, 0}), 0xFFFFFFFFu);
    EXPECT_EQ(errno_value(), 2);
    put_cstr(0x1100, "r");
    EXPECT_EQ(call_cdecl(fn("fopen"), {0x1000, 0x1100}), 0u);
}

TEST_F(CrtFilesTest, FprintfWritesTextModeLines) {
    put_cstr(0x1000, "REPORT.TXT");
    put_cstr(0x1100, "w");
    uint32_t f = call_cdecl(fn("fopen"), {0x1000, 0x1100});
    ASSERT_NE(f, 0u);
    put_cstr(0x1200, "line %d\n");
    // The count is of the characters formatted, before text mode turns \n into \r\n: 7 here,
    // though 8 bytes reach the disk.
    EXPECT_EQ(call_cdecl(fn("fprintf"), {f, 0x1200, 1}), 7u);
    EXPECT_EQ(call_cdecl(fn("fprintf"), {f, 0x1200, 2}), 7u);
    EXPECT_EQ(call_cdecl(fn("fclose"), {f}), 0u);
    // Checked after fclose, by which time any text the stream still held must have been written.
    EXPECT_EQ(g_disk["REPORT.TXT"], "line 1\r\nline 2\r\n");
    put_cstr(0x1100, "rt");
    f = call_cdecl(fn("fopen"), {0x1000, 0x1100});
    EXPECT_EQ(call_cdecl(fn("fgets"), {0x3000, 100, f}), 0x3000u);
    EXPECT_EQ(get_cstr(0x3000), "line 1\n");
    call_cdecl(fn("fclose"), {f});
}

TEST_F(CrtFilesTest, WithoutTheKernelServiceTheRunStopsClearly) {
    state().kernel_overrides.clear();
    // A null entry makes the service count as absent, so the run must stop with a message that
    // names it.
    state().kernel_overrides["CreateFileA"] = nullptr;
    put_cstr(0x1000, "A.BIN");
    EXPECT_FAILURE(call_cdecl(fn("_sopen"), {0x1000, 0x8000, 0x40, 0}),
                   "the C runtime needs kernel32.dll!CreateFileA, which the runtime doesn't have yet");
}

}  // namespace
}  // namespace recomp::test
