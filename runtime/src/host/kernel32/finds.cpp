// FindFirstFileA, FindNextFileA and FindClose over sorted snapshots of host directories.
#include "host/kernel32/finds.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <tuple>

#include "cpu/kit.h"
#include "host/kernel32/paths.h"
#include "host/kernel32/text_case.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"

namespace recomp {

// Splits the guest's search path into a folder and a wildcard, reads the whole folder in one go
// and hands the matches out one per call. The first call writes entry 0 and stores the list under
// a new handle with the index of the next entry; later calls advance that index, and closing drops
// the list. Files created or deleted between calls therefore do not change a running search.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || ascii_lower(pattern[p]) == ascii_lower(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // Gives the last star one more byte and retries the rest after it: "*ab" on "aab"
            // fails at the second "a", then resumes there and matches.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<FoundEntry> find_files_matching(const std::string& directory, std::string_view pattern) {
    std::vector<FoundEntry> found;
    DIR* d = opendir(directory.empty() ? "." : directory.c_str());
    // A folder that cannot be opened looks the same as one without matches.
    if (!d) return found;
    while (dirent* e = readdir(d)) {
        std::string raw = e->d_name;
        if (raw == "." || raw == "..") continue;
        // The converted name is matched and reported; lstat below needs the raw bytes to find the
        // file.
        std::string name = is_valid_utf8(raw) ? raw : utf8_encode(utf8_decode(raw));
        if (!wildcard_match(pattern, name)) continue;
        FoundEntry entry{name, false, 0};
        struct stat st;
        std::string full = directory.empty() || directory.back() == '/' ? directory + raw : directory + "/" + raw;
        // When lstat fails, the entry stays listed as a file of size 0.
        if (lstat(full.c_str(), &st) == 0) {
            entry.is_directory = S_ISDIR(st.st_mode);
            entry.size = static_cast<uint64_t>(st.st_size);
        }
        found.push_back(std::move(entry));
    }
    closedir(d);
    // readdir promises no order, so sorting keeps the answers repeatable.
    std::sort(found.begin(), found.end(), [](const FoundEntry& a, const FoundEntry& b) {
        return std::tie(a.name, a.is_directory, a.size) < std::tie(b.name, b.is_directory, b.size);
    });
    return found;
}

namespace {

constexpr uint32_t ERROR_NO_MORE_FILES = 18;

void write_find_data(CpuContext& ctx, uint32_t at, const FoundEntry& entry) {
    // Also supplies the name's terminating 0: the longest name ends at offset 302, and this clears
    // through 319.
    fill_guest(ctx, at + 4, 0, 316);
    write32(ctx, at, entry.is_directory ? 16 : 32);
    write32(ctx, at + 32, static_cast<uint32_t>(entry.size));
    std::string bytes = utf8_to_latin1(entry.name);
    if (bytes.size() > 259) bytes.resize(259);  // cFileName holds 260 bytes with the 0
    copy_to_guest(ctx, at + 44, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void find_first_file_a(CpuContext& ctx) {
    std::string pattern = read_guest_cstr(ctx, arg(ctx, 0));
    std::replace(pattern.begin(), pattern.end(), '\\', '/');
    size_t slash = pattern.rfind('/');
    std::string dir = slash == std::string::npos ? "." : pattern.substr(0, slash);
    std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    // The matcher would demand a dot, but on Windows "*.*" also finds names without one.
    if (name == "*.*") name = "*";
    HostPath host = map_guest_path(ctx, dir);
    uint32_t result = 0xFFFFFFFFu;
    if (!host.ok()) {
        ctx.host->last_error = host.refusal;
    } else if (std::vector<FoundEntry> entries = find_files_matching(host.path, name); entries.empty()) {
        ctx.host->last_error = ERROR_FILE_NOT_FOUND;
    } else {
        write_find_data(ctx, arg(ctx, 1), entries.front());
        result = new_handle(*ctx.host);
        // Starts at 1, since entry 0 has just been written.
        ctx.host->group<FindTable>().finds[result] = FileSearch{std::move(entries), 1};
    }
    return_stdcall(ctx, 2, result);
}

void find_next_file_a(CpuContext& ctx) {
    auto& finds = ctx.host->group<FindTable>().finds;
    auto it = finds.find(arg(ctx, 0));
    uint32_t ok = 0;
    // An unknown handle is answered like a finished search.
    if (it == finds.end() || it->second.next >= it->second.entries.size()) {
        ctx.host->last_error = ERROR_NO_MORE_FILES;
    } else {
        write_find_data(ctx, arg(ctx, 1), it->second.entries[it->second.next++]);
        ok = 1;
    }
    return_stdcall(ctx, 2, ok);
}

void find_close(CpuContext& ctx) {
    ctx.host->group<FindTable>().finds.erase(arg(ctx, 0));
    return_stdcall(ctx, 1, 1);
}

HOST_SERVICE("kernel32.dll", "FindFirstFileA", find_first_file_a);
HOST_SERVICE("kernel32.dll", "FindNextFileA", find_next_file_a);
HOST_SERVICE("kernel32.dll", "FindClose", find_close);

}  // namespace
}  // namespace recomp
