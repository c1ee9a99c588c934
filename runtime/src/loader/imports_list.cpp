#include "loader/imports_list.h"

#include <cstdlib>
#include <fstream>
#include <ios>

namespace recomp {
namespace {

// Whether the run has written a name to the list yet.
struct ImportsList {
    bool has_names = false;
};

void write_names(HostState& host, const std::vector<std::string>& names, std::ios::openmode how) {
    const char* path = std::getenv("RECOMP_IMPORTS");
    if (!path) return;
    ImportsList& list = host.group<ImportsList>();
    if (how & std::ios::trunc) list.has_names = false;
    std::ofstream out(path, std::ios::binary | how);
    for (const std::string& name : names) {
        if (list.has_names) out << '\n';
        out << name;
        list.has_names = list.has_names || static_cast<bool>(out);
    }
}

}  // namespace

void write_imports_list(HostState& host, const std::vector<std::string>& names) {
    write_names(host, names, std::ios::trunc);
}

void add_to_imports_list(HostState& host, const std::vector<std::string>& names) {
    if (!names.empty()) write_names(host, names, std::ios::app);
}

}  // namespace recomp
