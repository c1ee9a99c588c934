// Cue sheets: the input is the sheet; beside it lie two small images, the data file a sheet may name and the bin
// of the sheet's own name, and one more image in a folder below and one above.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/disc/disc.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// Sixteen empty sectors, the volume descriptor and its terminator.
std::vector<uint8_t> small_image() {
    std::vector<uint8_t> bytes(18 * 2048, 0);
    const char id[] = "\x01" "CD001" "\x01";
    std::copy(id, id + 7, bytes.begin() + 16 * 2048);
    bytes[17 * 2048] = 0xFF;
    std::copy(id + 1, id + 7, bytes.begin() + 17 * 2048 + 1);
    return bytes;
}

const fs::path& sheet_folder() {
    static const fs::path folder = [] {
        fs::path cd = recomp::fuzz::scratch_folder() / "cd";
        fs::create_directories(cd / "sub");
        std::vector<uint8_t> image = small_image();
        for (const fs::path& p : {cd / "track.bin", cd / "sheet.bin", cd / "sub" / "inner.bin",
                                  recomp::fuzz::scratch_folder() / "outside.bin"})
            recomp::fuzz::write_file(p, image.data(), image.size());
        return cd;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace recomp;
    const fs::path& folder = sheet_folder();
    fuzz::write_file(folder / "sheet.cue", data, size);
    auto image = open_disc_image((folder / "sheet.cue").string());
    if (!image) return 0;
    // A sheet names only a file beside it.
    FUZZ_CHECK(fs::path(image.value->data_path).parent_path() == folder);
    (void)list_disc_files(*image.value);
    return 0;
}
