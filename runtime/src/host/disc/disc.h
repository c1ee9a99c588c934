// CD images of the game's disc: ISO 9660 file systems in images with 2048-, 2352- or 2336-byte sectors, given as
// a plain image, a cue sheet or a CloneCD control file; the check that an image holds this game, and its unpacking
// into the folder "game" beside the program.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "loader/game_description.h"

namespace recomp {

// A result, or the message that tells the user why there is none.
template <class T>
struct DiscResult {
    std::optional<T> value;
    std::string message;

    explicit operator bool() const { return value.has_value(); }
    static DiscResult fail(std::string text) { return DiscResult{std::nullopt, std::move(text)}; }
};

// An open image. Logical sector s begins at byte s * sector_size + data_offset of the data file.
class DiscImage {
public:
    DiscImage() = default;
    DiscImage(int fd, uint32_t sector_size, uint32_t data_offset, std::string data_path);
    DiscImage(DiscImage&& other) noexcept;
    DiscImage& operator=(DiscImage&& other) noexcept;
    DiscImage(const DiscImage&) = delete;
    DiscImage& operator=(const DiscImage&) = delete;
    ~DiscImage();

    uint32_t sector_size = 2048;  // 2048, 2352 or 2336
    uint32_t data_offset = 0;     // 0, 16, 24 or 8
    std::string data_path;        // the data file that was opened

    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// One file of the image: its path from the root ("/" between names, without ";" versions and trailing dots), the
// logical sector where its data begins and its length in bytes.
struct DiscFile {
    std::string path;
    uint64_t extent = 0;
    uint64_t length = 0;
};

// Called after each unpacked file with (bytes unpacked so far, total bytes of all files). May be empty.
using DiscProgress = std::function<void(uint64_t done, uint64_t total)>;

// True when the path names an existing regular file with the extension iso, bin, img, mdf, cue or ccd (any case).
bool find_disc_image(const std::string& path);

// For a path with one of those extensions that names something there, its links followed, that is neither a
// regular file nor a folder (a named pipe, a socket, a device): the message that names it with what it is,
// "{path} can't be opened: Is a named pipe"; for a link there that leads to no file (a dangling one, or one round
// a loop of links), "{path} can't be opened: Is a link to nothing"; none for any other path. Such a name is an
// image that cannot be opened, said as such by the start-up and the launcher, where it was taken for a game folder
// that cannot be read ("Not a directory"), or, a link to nothing, for one with all of its files missing, and a link
// to a device was shown as the folder it leads to.
std::optional<std::string> refused_disc_image(const std::string& path);

// Opens the image's data file and finds its sector layout.
DiscResult<DiscImage> open_disc_image(const std::string& image_path);

// Reads length bytes from the first logical sector on; the message is the system's error.
DiscResult<std::vector<uint8_t>> read_disc_sectors(const DiscImage& image, uint64_t first_sector, uint64_t length);

// The most file data the image can hold: its logical sectors (a last one cut short counted whole) times 2048.
uint64_t disc_capacity(const DiscImage& image);

// Every file of the primary volume's directory tree, in directory order, depth first.
std::vector<DiscFile> list_disc_files(const DiscImage& image);

// The folder of the game inside the image ("" or a path ending in "/"), or a message: the image must hold every
// module of the description, unchanged, in the shallowest folder that holds the executable.
DiscResult<std::string> check_disc_image(const GameDescription& description, const std::string& image_path);

// The game folder to use for the image: the folder "game" beside the program (program_folder) when it holds the
// image's game files already, else unpacked there now; or a message.
DiscResult<std::string> prepare_disc_folder(const GameDescription& description, const std::string& image_path,
                                            const DiscProgress& progress);

// Unpacks every file of the image into target (through the work folder target.unpacking). Nothing on success,
// else the message; an image whose files add up to more than it can hold is damaged and nothing is written.
std::optional<std::string> unpack_disc(const std::string& image_path, const std::string& target,
                                       const DiscProgress& progress);

}  // namespace recomp
