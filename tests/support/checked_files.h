// Folders and files that the tests make under the temporary directory, each call checked: on a full disk a test
// fails naming the folder or file and the system's error, instead of going on with a folder it does not have or a
// file written short.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace recomp::test {

// Makes a new folder from `pattern` (a path ending in "XXXXXX", as mkdtemp takes it) and answers its path;
// throws std::runtime_error naming it and the system's error where it cannot be made.
std::string make_temp_folder(const std::string& pattern);

// A new folder of the test's own under the temporary directory ("<prefix>-XXXXXX"), removed with what it holds
// when it goes out of scope, however the test ends (a failed assertion returns early).
class ScopedTempFolder {
public:
    explicit ScopedTempFolder(const std::string& prefix);
    ~ScopedTempFolder();
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes the file whole, replacing what it held; throws std::runtime_error naming it and the system's error
// where it cannot be opened, written or closed (a full disk can show only when the file is closed).
void write_whole_file(const std::filesystem::path& path, const void* data, size_t size);
inline void write_whole_file(const std::filesystem::path& path, std::string_view text) {
    write_whole_file(path, text.data(), text.size());
}

}  // namespace recomp::test
