// Opening CD images and reading their logical sectors.
#include "host/disc/disc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "sys/regular_file.h"

namespace recomp {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kLogicalSector = 2048;
// Far beyond any disc (2^40 bytes); keeps every offset computation inside 64 bits.
constexpr uint64_t kLimit = uint64_t{1} << 40;

std::string lower_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string extension_of(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    return lower_ascii(ext);
}

std::string with_extension(const std::string& path, const char* ext) {
    fs::path p(path);
    p.replace_extension(ext);
    return p.string();
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A data file named by a cue sheet must lie beside it: one plain name.
bool plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// The data file a cue sheet names on its first FILE line (the keyword in any case) that gives a plain name: in
// double quotes, or without them up to the next blank. The sheet is read line by line, as a regular file only: a
// sheet that is no regular file (a named pipe would hold its open) cannot be read, as a missing one.
std::string cue_data_file(const std::string& cue_path) {
    const OpenedFile sheet = open_regular_file(cue_path, O_RDONLY);
    std::FILE* in = sheet.fd >= 0 ? ::fdopen(sheet.fd, "rb") : nullptr;
    if (!in && sheet.fd >= 0) ::close(sheet.fd);
    std::string found;
    char* raw = nullptr;
    size_t room = 0;
    for (ssize_t got; in && found.empty() && (got = ::getline(&raw, &room, in)) >= 0;) {
        std::string line(raw, size_t(got));
        while (!line.empty() && is_blank(line.back())) line.pop_back();
        size_t begin = 0;
        while (begin < line.size() && is_blank(line[begin])) ++begin;
        if (line.size() - begin < 4 || lower_ascii(line.substr(begin, 4)) != "file") continue;
        const size_t after = begin + 4;
        std::string name;
        size_t quote = line.find('"', after);
        if (quote != std::string::npos) {
            size_t end = line.find('"', quote + 1);
            name = line.substr(quote + 1, end == std::string::npos ? std::string::npos : end - quote - 1);
        } else {
            if (after >= line.size() || !is_blank(line[after])) continue;
            size_t start = after;
            while (start < line.size() && is_blank(line[start])) ++start;
            size_t end = start;
            while (end < line.size() && !is_blank(line[end])) ++end;
            name = line.substr(start, end - start);
        }
        if (!plain_file_name(name)) continue;
        found = (fs::path(cue_path).parent_path() / name).string();
    }
    std::free(raw);
    if (in) std::fclose(in);
    return found.empty() ? with_extension(cue_path, "bin") : found;
}

bool read_exact(int fd, uint64_t offset, uint8_t* out, size_t count, int& error) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (got == 0) {
            error = 0;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

std::string read_error_text(int error) {
    return error == 0 ? std::string("unexpected end of file") : std::string(std::strerror(error));
}

}  // namespace

DiscImage::DiscImage(int fd, uint32_t sector_size_, uint32_t data_offset_, std::string data_path_)
    : sector_size(sector_size_), data_offset(data_offset_), data_path(std::move(data_path_)), fd_(fd) {}

DiscImage::DiscImage(DiscImage&& other) noexcept
    : sector_size(other.sector_size), data_offset(other.data_offset), data_path(std::move(other.data_path)),
      fd_(other.fd_) {
    other.fd_ = -1;
}

DiscImage& DiscImage::operator=(DiscImage&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        sector_size = other.sector_size;
        data_offset = other.data_offset;
        data_path = std::move(other.data_path);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

DiscImage::~DiscImage() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

bool has_image_extension(const std::string& path) {
    static constexpr std::array<const char*, 6> kExtensions = {"iso", "bin", "img", "mdf", "cue", "ccd"};
    std::string ext = extension_of(path);
    return std::any_of(kExtensions.begin(), kExtensions.end(), [&](const char* e) { return ext == e; });
}

}  // namespace

bool find_disc_image(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && has_image_extension(path);
}

std::optional<std::string> refused_disc_image(const std::string& path) {
    // The look at what the name is opens nothing: a named pipe does not hold it.
    struct stat info {};
    if (!has_image_extension(path)) return std::nullopt;
    if (::stat(path.c_str(), &info) != 0) {
        // A link at the name that leads to no file (its file removed, or round a loop of links) is the image it
        // names, which cannot be opened; a name that is not there at all is no image.
        const int error = errno;
        struct stat link {};
        if ((error == ENOENT || error == ELOOP) && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return path + " can't be opened: Is a link to nothing";
        return std::nullopt;
    }
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return std::nullopt;
    return path + " can't be opened: " + FileRefusal{0, info.st_mode & S_IFMT}.text();
}

DiscResult<DiscImage> open_disc_image(const std::string& image_path) {
    std::string ext = extension_of(image_path);
    std::string data_file = ext == "cue"   ? cue_data_file(image_path)
                            : ext == "ccd" ? with_extension(image_path, "img")
                                           : image_path;

    // Only a regular file, at once: the data file a sheet names lies beside it, where anything may stand under
    // that name, and a named pipe would hold the open (the start-up's, and the launcher's first look at the image)
    // without a word. A name that is no regular file says what it is, as the system's error of any other file
    // that cannot be opened: a folder as much as a named pipe, a socket or a device. So a device is not read
    // either, where the plain open read whatever it gave (a disc drive's device, or a device without end such as
    // /dev/zero): the images this reads are files, as the image itself must be one to be found at all.
    const OpenedFile data = open_regular_file(data_file, O_RDONLY);
    const int fd = data.fd;
    if (fd < 0) return DiscResult<DiscImage>::fail(data_file + " can't be opened: " + data.refusal.text());

    struct Layout {
        uint32_t sector_size;
        uint32_t data_offset;
    };
    static constexpr std::array<Layout, 4> kLayouts = {{{2048, 0}, {2352, 16}, {2352, 24}, {2336, 8}}};
    for (const Layout& layout : kLayouts) {
        uint8_t id[5];
        int error = 0;
        uint64_t at = uint64_t{layout.data_offset} + 16 * uint64_t{layout.sector_size} + 1;
        if (read_exact(fd, at, id, sizeof id, error) && std::memcmp(id, "CD001", 5) == 0) {
            DiscResult<DiscImage> result;
            result.value.emplace(fd, layout.sector_size, layout.data_offset, data_file);
            return result;
        }
    }
    ::close(fd);
    return DiscResult<DiscImage>::fail(data_file + " isn't a CD image this can read");
}

uint64_t disc_capacity(const DiscImage& image) {
    struct stat info {};
    if (image.fd() < 0 || ::fstat(image.fd(), &info) != 0 || info.st_size <= 0) return 0;
    uint64_t size = static_cast<uint64_t>(info.st_size);
    if (size <= image.data_offset) return 0;
    uint64_t sectors = (size - image.data_offset + image.sector_size - 1) / image.sector_size;
    return sectors * kLogicalSector;
}

DiscResult<std::vector<uint8_t>> read_disc_sectors(const DiscImage& image, uint64_t first_sector, uint64_t length) {
    using Result = DiscResult<std::vector<uint8_t>>;
    if (image.fd() < 0) return Result::fail(std::strerror(EBADF));
    if (length == 0) return Result{std::vector<uint8_t>{}, {}};

    // Where the last piece ends in the data file; an image that ends before it can't give the bytes, so nothing
    // is allocated for them.
    struct stat info {};
    if (::fstat(image.fd(), &info) != 0) return Result::fail(std::strerror(errno));
    if (first_sector >= kLimit || length >= kLimit) return Result::fail(read_error_text(0));
    uint64_t last = first_sector + (length - 1) / kLogicalSector;
    uint64_t last_piece = length - (length - 1) / kLogicalSector * kLogicalSector;
    uint64_t end = last * image.sector_size + image.data_offset + last_piece;
    if (info.st_size < 0 || end > static_cast<uint64_t>(info.st_size)) return Result::fail(read_error_text(0));

    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    uint64_t done = 0;
    for (uint64_t sector = first_sector; done < length; ++sector) {
        uint64_t piece = std::min<uint64_t>(kLogicalSector, length - done);
        uint64_t at = sector * image.sector_size + image.data_offset;
        int error = 0;
        if (!read_exact(image.fd(), at, bytes.data() + done, static_cast<size_t>(piece), error)) {
            return Result::fail(read_error_text(error));
        }
        done += piece;
    }
    return Result{std::move(bytes), {}};
}

}  // namespace recomp
