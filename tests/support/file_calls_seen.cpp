/*
 * Hooks the pause of the file calls and writes down the folder's listing each time it runs. The
 * pause takes a plain function, so the living object is reached through one global pointer.
 */
#include "support/file_calls_seen.h"

#include <algorithm>
#include <regex>
#include <utility>

#include "sys/regular_file.h"

namespace recomp::test {
namespace {

FileCallsSeen* g_noting = nullptr;

}  // namespace

FileCallsSeen::FileCallsSeen(std::filesystem::path folder) : folder_(std::move(folder)) {
    // The pointer is set before the pause and cleared after it, so note finds its object whenever
    // the pause is in place.
    g_noting = this;
    set_regular_file_pause(&FileCallsSeen::note);
}

FileCallsSeen::~FileCallsSeen() {
    set_regular_file_pause(nullptr);
    g_noting = nullptr;
}

std::string FileCallsSeen::now() const {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder_, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = std::filesystem::relative(it->path(), folder_).string();
        if (it->is_directory(error)) names.push_back(name + "/");
        else names.push_back(name + " " + std::to_string(it->file_size(error)));
    }
    if (names.empty()) return "nothing";
    // Directory iteration has no set order; sorting makes listings comparable as text.
    std::sort(names.begin(), names.end());
    std::string text = names.front();
    for (size_t i = 1; i < names.size(); ++i) text += ", " + names[i];
    return text;
}

std::vector<std::string> FileCallsSeen::seen(const std::string& pattern, const std::string& shown_as) const {
    const std::regex name(pattern);
    std::vector<std::string> shown;
    for (const std::string& folder : seen_) shown.push_back(std::regex_replace(folder, name, shown_as));
    return shown;
}

void FileCallsSeen::note() {
    // A pause outside a file call is listed too, under words that match no folder listing.
    if (g_noting) g_noting->seen_.push_back(inside_regular_file_call() ? g_noting->now() : "outside a file call");
}

}  // namespace recomp::test
