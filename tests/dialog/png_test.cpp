// The uncompressed PNG writer: exact bytes for small pictures, the stored-block split, and files that libpng
// reads back unchanged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "cpu/failure.h"
#include "host/script/png_writer.h"
#include "support/checked_files.h"
#include "support/file_calls_seen.h"
#include "support/own_mounts.h"
#include "support/png_reader.h"

namespace recomp {
namespace {

namespace fs = std::filesystem;

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
    uint32_t crc;
};

std::vector<Chunk> chunks_of(const std::vector<uint8_t>& file) {
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t length = be32(file, at);
        Chunk c;
        c.type.assign(file.begin() + ptrdiff_t(at + 4), file.begin() + ptrdiff_t(at + 8));
        c.data.assign(file.begin() + ptrdiff_t(at + 8), file.begin() + ptrdiff_t(at + 8 + length));
        c.crc = be32(file, at + 8 + length);
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size());
    return chunks;
}

TEST(PngWriter, OnePixelGivesTheExactFile) {
    const std::vector<uint8_t> file = png_file_bytes(1, 1, {0, 0, 0});
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    ASSERT_GE(file.size(), 8u);
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), file.begin()));
    auto chunks = chunks_of(file);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "IDAT");
    // zlib header, one final stored block of 4 bytes, the filtered data 00 00 00 00, Adler-32 0x00040001.
    EXPECT_EQ(chunks[1].data, (std::vector<uint8_t>{0x78, 0x01, 1, 4, 0, 0xFB, 0xFF, 0, 0, 0, 0, 0, 4, 0, 1}));
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());
    // The CRC of IEND is the format's well-known constant; the others cover type and data.
    EXPECT_EQ(chunks[2].crc, 0xAE426082u);
    for (const Chunk& c : chunks) {
        std::vector<uint8_t> covered(c.type.begin(), c.type.end());
        covered.insert(covered.end(), c.data.begin(), c.data.end());
        EXPECT_EQ(c.crc, png_crc32(covered.data(), covered.size())) << c.type;
    }
}

TEST(PngWriter, ChecksumsMatchKnownValues) {
    const std::string text = "123456789";
    EXPECT_EQ(png_crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0xCBF43926u);
    const std::string wiki = "Wikipedia";
    EXPECT_EQ(adler32(reinterpret_cast<const uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
    EXPECT_EQ(adler32(nullptr, 0), 1u);
}

TEST(PngWriter, FullPictureIsSplitIntoStoredBlocks) {
    std::vector<uint8_t> pixels(640 * 480 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    auto chunks = chunks_of(png_file_bytes(640, 480, pixels));
    ASSERT_EQ(chunks.size(), 3u);
    const std::vector<uint8_t>& z = chunks[1].data;
    size_t at = 2, blocks = 0;
    std::vector<size_t> lengths;
    std::vector<uint8_t> filtered;
    while (at < z.size() - 4) {
        const bool last = z[at] == 1;
        const size_t n = z[at + 1] | size_t(z[at + 2]) << 8;
        const size_t complement = z[at + 3] | size_t(z[at + 4]) << 8;
        EXPECT_EQ(n ^ 0xFFFF, complement);
        filtered.insert(filtered.end(), z.begin() + ptrdiff_t(at + 5), z.begin() + ptrdiff_t(at + 5 + n));
        lengths.push_back(n);
        at += 5 + n;
        ++blocks;
        EXPECT_EQ(last, at == z.size() - 4) << "block " << blocks;
    }
    ASSERT_EQ(at, z.size() - 4);
    ASSERT_EQ(blocks, 15u);
    for (size_t i = 0; i < 14; ++i) EXPECT_EQ(lengths[i], 65535u);
    EXPECT_EQ(lengths[14], 4590u);
    ASSERT_EQ(filtered.size(), 480u * 1921);
    for (size_t y = 0; y < 480; ++y) {
        ASSERT_EQ(filtered[y * 1921], 0);
        ASSERT_TRUE(std::equal(pixels.begin() + ptrdiff_t(y * 1920), pixels.begin() + ptrdiff_t(y * 1920 + 1920),
                               filtered.begin() + ptrdiff_t(y * 1921 + 1)));
    }
    EXPECT_EQ(be32(z, z.size() - 4), adler32(filtered.data(), filtered.size()));
}

TEST(PngWriter, HeaderCrcDependsOnlyOnTheSize) {
    auto a = chunks_of(png_file_bytes(3, 2, std::vector<uint8_t>(18, 0x11)));
    auto b = chunks_of(png_file_bytes(3, 2, std::vector<uint8_t>(18, 0xEE)));
    auto c = chunks_of(png_file_bytes(2, 3, std::vector<uint8_t>(18, 0x11)));
    EXPECT_EQ(a[0].crc, b[0].crc);
    EXPECT_NE(a[0].crc, c[0].crc);
}

TEST(PngWriter, ShortPixelDataMakesAShortLastRow) {
    // Two full rows of 2 pixels and one pixel of a third; the header keeps the height it was given.
    auto chunks = chunks_of(png_file_bytes(2, 5, std::vector<uint8_t>(15, 9)));
    EXPECT_EQ(be32(chunks[0].data, 4), 5u);
    const std::vector<uint8_t>& z = chunks[1].data;
    EXPECT_EQ(z[3] | z[4] << 8, 18);  // rows of 7, 7 and 4 filtered bytes
}

TEST(PngWriter, LibpngReadsBackTheSamePixels) {
    const test::ScopedTempFolder scratch("png-test");
    const fs::path& dir = scratch.path();
    for (auto [w, h] : {std::pair{1u, 1u}, {17u, 9u}, {640u, 480u}, {300u, 301u}}) {
        std::vector<uint8_t> pixels(size_t(w) * h * 3);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 31) ^ (i >> 9));
        const std::string path = (dir / ("p" + std::to_string(w) + ".png")).string();
        ASSERT_TRUE(png_write(path, w, h, pixels));
        EXPECT_TRUE(test::png_reads_cleanly(path)) << w << "x" << h;
        auto decoded = test::read_png(path);
        ASSERT_TRUE(decoded) << w << "x" << h;
        EXPECT_EQ(decoded->width, w);
        EXPECT_EQ(decoded->height, h);
        EXPECT_EQ(decoded->rgb, pixels);
    }
}

TEST(PngWriter, ReplacesAnExistingFile) {
    const test::ScopedTempFolder scratch("png-test");
    const std::string path = (scratch.path() / "again.png").string();
    { std::ofstream(path) << std::string(5'000'000, 'x'); }
    ASSERT_TRUE(png_write(path, 1, 1, {1, 2, 3}));
    EXPECT_EQ(fs::file_size(path), png_file_bytes(1, 1, {1, 2, 3}).size());
}

// A picture's write, its close and the rename of its temporary file onto the target are each a file call, as the
// game's writes are (they end as the disk allows): the write begins with the temporary file empty, the close and
// the rename with it whole and the older picture still at the target's name.
TEST(PngWriter, TheWriteTheCloseAndTheRenameAreFileCalls) {
    const test::ScopedTempFolder scratch("png-test");
    const fs::path dir = scratch.path() / "file-calls";
    fs::create_directories(dir);
    test::write_whole_file(dir / "shot.png", "older");
    {
        test::FileCallsSeen calls(dir);
        EXPECT_EQ(write_file_checked((dir / "shot.png").string(), "a picture", 9), std::nullopt);
        EXPECT_EQ(calls.seen(R"(\.shot\.png\.[0-9]+-[0-9]+\.part)", "(temporary)"),
                  (std::vector<std::string>{"(temporary) 0, shot.png 5", "(temporary) 9, shot.png 5",
                                            "(temporary) 9, shot.png 5"}));
        EXPECT_EQ(calls.now(), "shot.png 9");
    }
}

TEST(PngWriter, MissingFolderPrintsTheLineAndGoesOn) {
    const std::string path = "/nonexistent-folder-for-png-test/out.png";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(png_write(path, 1, 1, {0, 0, 0}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "couldn't write " + path + ": No such file or directory\n");
}

// The names in a folder.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes a file of `size` bytes, or, for size 0, one that takes all the room the disk has left.
void take_room(const fs::path& path, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    const std::vector<char> block(64 * 1024, 'f');
    for (size_t done = 0; size == 0 || done < size;) {
        const ssize_t n = ::write(fd, block.data(), size == 0 ? block.size() : std::min(block.size(), size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            EXPECT_EQ(size, 0u) << path << ": " << std::strerror(errno);
            break;
        }
        done += size_t(n);
    }
    ::close(fd);
}

// A file that does not fit on a disk of 1 MB leaves no file behind, neither the file nor a part of it under another
// name, and a file of its name from before stays as it was: what a later reader finds is a whole file or none.
// Each write fails for want of room: one of more bytes than the disk holds, fewer bytes than the disk's size on a
// disk that other files fill (a write the system can refuse only at its close), a picture; with and without an
// older file of the name.
TEST(PngWriter, AFileThatDoesNotFitLeavesNoFileAndTheOlderOneAsItWas) {
    const test::ScopedTempFolder scratch("png-test");
    const fs::path& disk = scratch.path();
    const std::string no_room = std::strerror(ENOSPC);
    const bool mounted = test::on_own_tmpfs(disk.string(), "size=1m", [&] {
        const struct {
            const char* what;
            size_t bytes;  // the file's; 0 for the 640 x 480 picture (some 922 KB)
            size_t other;  // the room another file takes first; 0 for all there is
            bool older;    // a file of the name was there before
        } cases[] = {
            {"1.5 MiB on an empty disk", 1536 * 1024, 1, false},
            {"1.5 MiB over an older file", 1536 * 1024, 1, true},
            {"16 bytes on a full disk", 16, 0, false},
            {"16 bytes on a full disk over an older file", 16, 0, true},
            {"a picture on a disk a third full", 0, 340 * 1024, false},
            {"a picture on a disk a third full over an older one", 0, 340 * 1024, true},
        };
        const std::string older = "an older whole file";
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            for (const std::string& name : names_in(disk)) fs::remove(disk / name);
            const fs::path path = disk / (c.bytes == 0 ? "shot.png" : "dump.bin");
            std::set<std::string> before;
            if (c.older) {
                test::write_whole_file(path, older);
                before.insert(path.filename());
            }
            take_room(disk / "other", c.other);
            before.insert("other");
            if (c.bytes == 0) {
                testing::internal::CaptureStdout();
                EXPECT_FALSE(png_write(path.string(), 640, 480, std::vector<uint8_t>(640 * 480 * 3, 0x5a)));
                EXPECT_EQ(testing::internal::GetCapturedStdout(),
                          "couldn't write " + path.string() + ": " + no_room + "\n");
            } else {
                const std::vector<uint8_t> bytes(c.bytes, 0x33);
                EXPECT_EQ(write_file_checked(path.string(), bytes.data(), bytes.size()), no_room);
            }
            EXPECT_EQ(names_in(disk), before);
            if (c.older) {
                const std::string now = file_text(path);
                EXPECT_TRUE(now == older) << "the older file now holds " << now.size() << " bytes";
            }
        }
        // Once there is room, the file is written whole over the older one, and nothing else is left.
        for (const std::string& name : names_in(disk)) fs::remove(disk / name);
        test::write_whole_file(disk / "shot.png", older);
        ASSERT_TRUE(png_write((disk / "shot.png").string(), 640, 480, std::vector<uint8_t>(640 * 480 * 3, 0x5a)));
        EXPECT_EQ(names_in(disk), std::set<std::string>{"shot.png"});
        EXPECT_TRUE(test::png_reads_cleanly((disk / "shot.png").string()));
    });
    if (!mounted) GTEST_SKIP() << "this machine gives the test no file system of its own to fill";
}

TEST(PngWriter, WidthZeroStopsTheRun) { EXPECT_THROW(png_file_bytes(0, 1, {1, 2, 3}), RuntimeFailure); }

}  // namespace
}  // namespace recomp
