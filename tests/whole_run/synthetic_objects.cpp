// The synthetic game's object data files (data directory 12), which the world tables' start-up check reads into
// the global object list: each an object archive of one named object of our own, in the folder and under the
// name that the executable's texts give its entry (the world fixture's "obj\" and "anm\", "f1" to "f134").
#include <string>
#include <vector>

#include "sporewake/world/data_files.h"
#include "whole_run/archive_bytes.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

using archive_bytes::text;
using archive_bytes::u16;
using archive_bytes::u32;

// An archive of one object of the registered class F4: the class name, then the body (version 0, the class's
// own text, then the NamedObject part: version 0, type name, name, kind, no children).
std::vector<uint8_t> one_object_archive(const std::string& name) {
    std::vector<uint8_t> b;
    u32(b, 1);
    text(b, "ClassF4");
    u16(b, 0);
    text(b, "synthetic");
    u16(b, 0);
    text(b, "data");
    text(b, name);
    u16(b, 1);
    u32(b, 0);
    return b;
}

}  // namespace

void add_object_files(SyntheticGame& game) {
    for (size_t i = 0; i < sporewake::kDataFiles.size(); ++i) {
        const std::string name = "f" + std::to_string(i + 1);
        const char* folder = sporewake::kDataFiles[i].kind == sporewake::DataFileKind::b ? "anm" : "obj";
        game.add_file("dir12/" + std::string(folder) + "/" + name, one_object_archive(name));
    }
}

}  // namespace whole_run
