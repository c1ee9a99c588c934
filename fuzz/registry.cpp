// The registry file: loading it, and reading back what a save writes.
#include <cstdint>
#include <map>
#include <string>

#include "host/registry/registry.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace recomp;
    const auto& folder = fuzz::scratch_folder();
    const auto file = folder / kRegistryFileName;
    fuzz::write_file(file, data, size);
    RegistryState loaded = load_registry_file(folder.string(), {{"Software\\Default\\Name", "text"}});

    // A save writes every value whose path fits on a line, and loading that gives the same values.
    std::map<std::string, RegistryValue> saved;
    for (const auto& [path, value] : loaded.values)
        if (registry_path_writable(path)) saved[path] = value;
    fuzz::write_file(file, registry_file_text(loaded));
    RegistryState again = load_registry_file(folder.string(), {});
    FUZZ_CHECK(again.values == saved);
    FUZZ_CHECK(!again.keep_aside);
    return 0;
}
