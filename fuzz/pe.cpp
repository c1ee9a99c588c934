// The PE parser and the rebasing of the module loader, over a module file's bytes.
#include <cstdint>
#include <span>

#include "loader/module_loader.h"
#include "pe/pe_image.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace recomp;
    // A DLL's room: the 16 MiB between two module bases.
    constexpr uint64_t kRoom = 0x1000000;
    auto pe = parse_pe(std::span<const uint8_t>(data, size), kRoom);
    if (!pe) return 0;
    const uint64_t image = pe->image.size();
    FUZZ_CHECK(image != 0 && image <= kRoom);
    // Every entry has bytes of its own in the image, so no list outgrows it.
    FUZZ_CHECK(pe->exports.size() <= image / 4 + 1);
    FUZZ_CHECK(pe->imports.size() <= image / 4);
    FUZZ_CHECK(pe->relocations.size() <= image);
    // The names of one table, each import with its own copy of its DLL's name, add up to no more than the image
    // (three times that when every byte is no UTF-8 and becomes U+FFFD).
    uint64_t export_text = 0, import_text = 0;
    for (const PeExport& e : pe->exports) export_text += e.name ? e.name->size() + 1 : 0;
    for (const PeImport& i : pe->imports) import_text += i.dll.size() + 1 + (i.name ? i.name->size() + 1 : 0);
    FUZZ_CHECK(export_text <= 3 * (image + 1) && import_text <= 3 * (image + 1));
    rebase_image(*pe, 0x11000000);
    FUZZ_CHECK(pe->image.size() == image && pe->image_base == 0x11000000u);
    return 0;
}
