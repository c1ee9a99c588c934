// Checking that an image holds this game, and unpacking it into the folder "game" beside the program. Its writes
// and changes of the folder's names are file calls (sys/regular_file.h), as the game's are.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cpu/format.h"
#include "host/disc/disc.h"
#include "loader/game_files.h"
#include "sys/program_folder.h"
#include "sys/regular_file.h"
#include "sys/sha256.h"

namespace recomp {

namespace fs = std::filesystem;

namespace {

char lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_ascii(std::string text) {
    for (char& c : text) c = lower_char(c);
    return text;
}

bool equal_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower_char(x) == lower_char(y); });
}

// Creates or truncates the file and writes all the bytes; the message is the system's error, or what the name is
// where it is no regular file. The work folder is cleared first, but what could not be cleared stays (a folder of
// it that this user may not change): a named pipe left there would hold the open for writing until something read
// it, so only a regular file, or none yet, is written, and a link is never followed.
std::optional<std::string> write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    const OpenedFile file = open_regular_file(path.string(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    const int fd = file.fd;
    if (fd < 0) return file.refusal.text();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = write_regular(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            return std::string(std::strerror(error));
        }
        done += static_cast<size_t>(put);
    }
    if (as_file_call([fd] { return ::close(fd); }) != 0) return std::string(std::strerror(errno));
    return std::nullopt;
}

}  // namespace

DiscResult<std::string> check_disc_image(const GameDescription& description, const std::string& image_path) {
    const std::vector<GameModule>& modules = description.modules;
    using Result = DiscResult<std::string>;
    auto opened = open_disc_image(image_path);
    if (!opened) return Result::fail("Not a disc image this can read");
    const DiscImage& image = *opened.value;
    std::vector<DiscFile> files = list_disc_files(image);

    // Folders that hold the executable, the shallowest first (listing order among equals).
    std::vector<std::string> candidates;
    if (!modules.empty()) {
        std::string exe = lower_ascii(modules[0].file);
        for (const DiscFile& file : files) {
            std::string path = lower_ascii(file.path);
            if (path == exe) {
                candidates.emplace_back();
            } else if (path.size() > exe.size() && path.compare(path.size() - exe.size(), exe.size(), exe) == 0 &&
                       path[path.size() - exe.size() - 1] == '/') {
                candidates.push_back(path.substr(0, path.size() - exe.size()));
            }
        }
    }
    if (candidates.empty())
        return Result::fail(std::string("Not this game's disc (").append(count_text(files.size(), "file")).append(")"));
    std::stable_sort(candidates.begin(), candidates.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '/') < std::count(b.begin(), b.end(), '/');
    });
    const std::string& chosen = candidates.front();
    std::string prefix;
    for (const DiscFile& file : files) {
        if (lower_ascii(file.path).starts_with(chosen)) {
            prefix = file.path.substr(0, chosen.size());
            break;
        }
    }

    for (const GameModule& module : modules) {
        std::string wanted = prefix + module.file;
        auto found = std::find_if(files.begin(), files.end(),
                                  [&](const DiscFile& file) { return equal_ignoring_case(file.path, wanted); });
        if (found == files.end()) return Result::fail("Not on the disc: " + module.file);
        auto data = read_disc_sectors(image, found->extent, found->length);
        if (!data) return Result::fail("The disc image is damaged");
        if (sha256_hex(*data.value) != module.sha256) return Result::fail("This disc is a different version");
    }
    return Result{prefix, {}};
}

DiscResult<std::string> prepare_disc_folder(const GameDescription& description, const std::string& image_path,
                                            const DiscProgress& progress) {
    using Result = DiscResult<std::string>;
    auto checked = check_disc_image(description, image_path);
    if (!checked) return Result::fail(checked.message);

    std::optional<std::string> program = program_folder();
    fs::path target = program ? fs::path(*program) / "game" : fs::path("game");
    std::string inside = *checked.value;
    while (!inside.empty() && inside.back() == '/') inside.pop_back();
    fs::path game_folder = inside.empty() ? target : target / inside;

    if (!verify_game_files(description, game_folder.string())) return Result{game_folder.string(), {}};

    std::error_code ec;
    if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) {
        return Result::fail(target.string() + " is in the way: it holds other files. Move or delete it.");
    }
    if (auto failed = unpack_disc(image_path, target.string(), progress)) return Result::fail(*failed);
    return Result{game_folder.string(), {}};
}

std::optional<std::string> unpack_disc(const std::string& image_path, const std::string& target,
                                       const DiscProgress& progress) {
    auto opened = open_disc_image(image_path);
    if (!opened) return opened.message;
    const DiscImage& image = *opened.value;
    std::vector<DiscFile> files = list_disc_files(image);
    uint64_t total = 0;
    for (const DiscFile& file : files) total += file.length;
    // Directory records may all point at the same data; a disc never holds more file data than its sectors, so
    // such an image is refused before anything is written.
    if (total > disc_capacity(image)) return std::string("The disc image is damaged");

    auto unpack_failure = [&](const std::string& error) {
        return "The disc couldn't be unpacked into " + target + ": " + error;
    };

    // The work folder beside the target; only this folder of ours is ever removed (remove_all takes symbolic
    // links away without following them).
    std::string target_name = target;
    while (target_name.size() > 1 && target_name.back() == '/') target_name.pop_back();
    fs::path work = fs::path(target_name).replace_extension("unpacking");
    std::error_code ec;
    as_file_call([&] { return fs::remove_all(work, ec); });

    uint64_t done = 0;
    for (const DiscFile& file : files) {
        fs::path destination = work / file.path;
        as_file_call([&] { return fs::create_directories(destination.parent_path(), ec); });
        if (ec) return unpack_failure(ec.message());
        auto data = read_disc_sectors(image, file.extent, file.length);
        if (!data) return "The image ends early or can't be read at " + file.path + ": " + data.message;
        if (auto failed = write_file(destination, *data.value)) return unpack_failure(*failed);
        done += file.length;
        if (progress) progress(done, total);
    }

    as_file_call([&] { fs::rename(work, target_name, ec); });
    if (ec) return unpack_failure(ec.message());
    return std::nullopt;
}

}  // namespace recomp
