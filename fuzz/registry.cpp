// The registry file: loading it, and reading back what a save writes.
#include <cstdint>
#include <string>

#include "host/registry/registry.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace recomp;
    const auto& folder = fuzz::scratch_folder();
    const auto file = folder / kRegistryFileName;
    fuzz::write_file(file, data, size);
    RegistryState loaded = load_registry_file(folder.string(), {{"Software\\Default\\Name", "text"}});

    // Every value read from the file (and the default, whose path fits a line) can be written back: a save
    // writes them all, and loading that gives the same values.
    for (const auto& entry : loaded.values) FUZZ_CHECK(registry_path_writable(entry.first));
    fuzz::write_file(file, registry_file_text(loaded));
    RegistryState again = load_registry_file(folder.string(), {});
    FUZZ_CHECK(again.values == loaded.values);
    FUZZ_CHECK(!again.keep_aside);
    return 0;
}
