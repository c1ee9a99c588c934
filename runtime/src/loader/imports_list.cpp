#include "loader/imports_list.h"

#include <cstdlib>
#include <fstream>
#include <ios>

namespace recomp {
namespace {

// The list's file, opened once for the run and kept open: every name of the run goes out through the one open.
struct ImportsList {
    bool opened = false;
    std::ofstream out;
};

// Opens the file that RECOMP_IMPORTS names, in place of what it held; false where it is not set.
bool open_list(ImportsList& list) {
    const char* path = std::getenv("RECOMP_IMPORTS");
    if (!path) return false;
    list.out.close();
    list.out.clear();
    list.out.open(path, std::ios::binary | std::ios::trunc);
    list.opened = true;
    return true;
}

// Each name and its line end, sent on at once: a reader of a pipe sees every name as it is written.
void write_names(ImportsList& list, const std::vector<std::string>& names) {
    for (const std::string& name : names) list.out << name << '\n';
    list.out.flush();
}

}  // namespace

void write_imports_list(HostState& host, const std::vector<std::string>& names) {
    ImportsList& list = host.group<ImportsList>();
    if (open_list(list)) write_names(list, names);
}

void add_to_imports_list(HostState& host, const std::vector<std::string>& names) {
    if (names.empty()) return;
    ImportsList& list = host.group<ImportsList>();
    if (list.opened || open_list(list)) write_names(list, names);
}

}  // namespace recomp
