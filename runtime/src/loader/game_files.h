// Finding game files without regard to letter case, and checking that the game folder holds the expected
// release.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loader/game_description.h"

namespace recomp {

// The host path of the file or folder at path ("/" between components) under folder, each component matched
// without regard to ASCII letter case (the first match in directory-listing order), or none.
std::optional<std::string> find_game_file(const std::string& folder, const std::string& path);

// The largest file taken for a module. No module of a release this runtime runs comes near it (the largest is a
// few megabytes): a larger file is another version without being read, and no module file is read into memory
// beyond it.
inline constexpr uint64_t kLargestModuleFile = uint64_t(64) << 20;

// A game file opened for reading: a regular file (a link followed to one), or why it cannot be read.
class OpenGameFile {
public:
    // Opened as open_regular_file opens (sys/regular_file.h): at once, a regular file under another's lease as any
    // other. Anything but a regular file is refused, with what it is ("Is a directory", "Is a named pipe", "Is a
    // device", "Is a socket"); a file that cannot be opened, with the system's error.
    explicit OpenGameFile(const std::string& path);
    ~OpenGameFile();
    OpenGameFile(const OpenGameFile&) = delete;
    OpenGameFile& operator=(const OpenGameFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    const std::string& problem() const { return problem_; }  // why it is not open
    uint64_t size() const { return size_; }                    // its size when it was opened
    // Reads up to size bytes; the count read (0 at the end), or -1 with the system's error in problem().
    ssize_t read(uint8_t* into, size_t size);

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    std::string problem_;
};

// Reads the module file at path whole into bytes: nothing when that is done, else why it can't be (the problem of
// OpenGameFile, or "File too large" for a file of more than kLargestModuleFile bytes, which is not read) and bytes
// empty.
std::optional<std::string> read_module_file(const std::string& path, std::vector<uint8_t>& bytes);

// Nothing when every module is present and unchanged, else the message for the user: the modules missing, that
// cannot be read (with the system's error or what they are), changed or unchecked, or, for a folder that is there
// but cannot be listed, that it cannot be read and the system's reason.
std::optional<std::string> verify_game_files(const GameDescription& description, const std::string& folder);

}  // namespace recomp
