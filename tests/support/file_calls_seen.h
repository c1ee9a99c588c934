// What a folder holds as each file call begins (sys/regular_file.h): for the tests of what is done inside one. A
// write, a close or a change of the folder's names made inside a file call finds the folder as it was just before
// it, since the pause that every file call makes as it begins notes the folder here.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace recomp::test {

// While it lives, notes the folder at the beginning of every file call (it sets the file calls' pause, and takes it
// away at its end). One object at a time.
class FileCallsSeen {
public:
    explicit FileCallsSeen(std::filesystem::path folder);
    ~FileCallsSeen();
    FileCallsSeen(const FileCallsSeen&) = delete;
    FileCallsSeen& operator=(const FileCallsSeen&) = delete;

    // The folder as each file call so far began, in order.
    const std::vector<std::string>& seen() const { return seen_; }
    // The same with the names that match the pattern (a regular expression: a temporary file's name of its own,
    // say) shown as `shown_as`.
    std::vector<std::string> seen(const std::string& pattern, const std::string& shown_as) const;
    // The folder now: its names below it too, in order and ", " between them, each file with its length
    // ("save/slot1.sav 120") and each folder with a slash ("save/"); "nothing" for an empty or missing folder.
    std::string now() const;

private:
    static void note();

    std::filesystem::path folder_;
    std::vector<std::string> seen_;
};

}  // namespace recomp::test
