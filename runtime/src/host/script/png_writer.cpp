#include "host/script/png_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cpu/failure.h"
#include "sys/regular_file.h"

namespace recomp {
namespace {

const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

constexpr size_t kStoredBlock = 65535;

}  // namespace

uint32_t png_crc32(const uint8_t* bytes, size_t length, uint32_t crc) {
    const auto& table = crc_table();
    uint32_t c = ~crc;
    for (size_t i = 0; i < length; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

uint32_t adler32(const uint8_t* bytes, size_t length) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < length; ++i) {
        a = (a + bytes[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

void png_chunk(std::vector<uint8_t>& output, std::string_view type, const std::vector<uint8_t>& data) {
    put_be32(output, uint32_t(data.size()));
    const size_t start = output.size();
    output.insert(output.end(), type.begin(), type.end());
    output.insert(output.end(), data.begin(), data.end());
    put_be32(output, png_crc32(output.data() + start, output.size() - start));
}

std::vector<uint8_t> png_file_bytes(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels) {
    if (width == 0) fail("a picture of width 0 cannot be saved");
    const size_t row = size_t(width) * 3;

    std::vector<uint8_t> filtered;
    filtered.reserve(pixels.size() + pixels.size() / row + 1);
    for (size_t at = 0; at < pixels.size(); at += row) {
        const size_t n = std::min(row, pixels.size() - at);
        filtered.push_back(0);
        filtered.insert(filtered.end(), pixels.begin() + ptrdiff_t(at), pixels.begin() + ptrdiff_t(at + n));
    }

    std::vector<uint8_t> zlib;
    zlib.reserve(filtered.size() + filtered.size() / kStoredBlock * 5 + 16);
    zlib.push_back(0x78);
    zlib.push_back(0x01);
    for (size_t at = 0; at < filtered.size(); at += kStoredBlock) {
        const size_t n = std::min(kStoredBlock, filtered.size() - at);
        const bool last = at + n == filtered.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(uint8_t(n));
        zlib.push_back(uint8_t(n >> 8));
        zlib.push_back(uint8_t(~n));
        zlib.push_back(uint8_t(~n >> 8));
        zlib.insert(zlib.end(), filtered.begin() + ptrdiff_t(at), filtered.begin() + ptrdiff_t(at + n));
    }
    put_be32(zlib, adler32(filtered.data(), filtered.size()));

    std::vector<uint8_t> header;
    put_be32(header, width);
    put_be32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    file.reserve(zlib.size() + 64);
    png_chunk(file, "IHDR", header);
    png_chunk(file, "IDAT", zlib);
    png_chunk(file, "IEND", {});
    return file;
}

namespace {

// The temporary file a write goes to: a name of this process's own beside the target (the folder's file system,
// so that the rename over the target is one step), made exclusively, so that it is never a file that was there
// before. A long target name is cut in the temporary's name, which stays within the length a name may have.
struct Temporary {
    int fd = -1;
    std::string path;
    int error = 0;
};

Temporary make_temporary(const std::string& path) {
    static std::atomic<uint32_t> made{0};
    const std::filesystem::path target(path);
    const std::string name = target.filename().string().substr(0, 200);
    Temporary temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string own = "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(made++) + ".part";
        temporary.path = (target.parent_path() / own).string();
        temporary.fd = ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temporary.fd >= 0) return temporary;
        temporary.error = errno;
        if (temporary.error != EEXIST) break;
    }
    return temporary;
}

}  // namespace

// The bytes go to a temporary file beside the target, which takes the target's name only once every write and its
// close succeeded: a write that fails (a full disk, a file too large) removes the temporary and leaves no file that
// looks whole but is not, and an older file of the target's name stays as it was.
std::optional<std::string> write_file_checked(const std::string& path, const void* data, size_t size) {
    Temporary temporary = make_temporary(path);
    if (temporary.fd < 0) return std::strerror(temporary.error);
    const auto* bytes = static_cast<const uint8_t*>(data);
    int error = 0;
    for (size_t done = 0; done < size;) {
        const ssize_t n = write_regular(temporary.fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // A file system may tell of a write that failed only when the file is closed.
    {
        const RegularFileCall closing;
        if (::close(temporary.fd) != 0 && error == 0) error = errno;
    }
    const RegularFileCall renaming;  // the rename onto the target, or the removal, as the disk allows
    if (error == 0 && std::rename(temporary.path.c_str(), path.c_str()) != 0) error = errno;
    if (error == 0) return std::nullopt;
    ::unlink(temporary.path.c_str());
    return std::strerror(error);
}

std::string couldnt_write_line(const std::string& path, const std::string& problem) {
    return "couldn't write " + path + ": " + problem + "\n";
}

bool png_write(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels) {
    const std::vector<uint8_t> file = png_file_bytes(width, height, pixels);
    const std::optional<std::string> problem = write_file_checked(path, file.data(), file.size());
    if (problem) {
        const std::string line = couldnt_write_line(path, *problem);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    return !problem;
}

}  // namespace recomp
