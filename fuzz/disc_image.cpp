// CD images: the sector layouts, the ISO 9660 walk, the check for the game and the unpacking. The first byte of
// the input chooses the image's extension (iso, bin, img, mdf, or a CloneCD control file beside an img) and the
// sector size of the sixteen empty sectors put in front of the rest, which begins with logical sector 16.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/disc/disc.h"
#include "support.h"
#include "sys/sha256.h"

namespace {

namespace fs = std::filesystem;

bool usable_component(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

bool usable_path(const std::string& path) {
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        if (!usable_component(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start)))
            return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::string digest(std::string_view text) {
    return recomp::sha256_hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

const recomp::GameDescription& description() {
    static const recomp::GameDescription d = [] {
        recomp::GameDescription out;
        out.title = "Fuzz";
        out.modules = {{"GAME.EXE", digest("game"), "", 0x400000}, {"Tools.dll", digest("tools"), "", 0x11000000}};
        return out;
    }();
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace recomp;
    if (size == 0) return 0;
    static const char* const kExtensions[] = {"iso", "bin", "img", "mdf", "ccd"};
    static const uint32_t kSectorSizes[] = {2048, 2352, 2352, 2336};
    const std::string extension = kExtensions[data[0] % 5];
    const uint32_t sector_size = kSectorSizes[data[0] / 5 % 4];

    const fs::path& scratch = fuzz::scratch_folder();
    const fs::path image_path = scratch / ("image." + extension);
    const fs::path data_path = scratch / (extension == "ccd" ? "image.img" : "image." + extension);
    std::vector<uint8_t> bytes(size_t{16} * sector_size, 0);
    bytes.insert(bytes.end(), data + 1, data + size);
    fuzz::write_file(data_path, bytes.data(), bytes.size());

    auto image = open_disc_image(image_path.string());
    if (!image) return 0;
    const uint64_t capacity = disc_capacity(*image.value);
    for (const DiscFile& file : list_disc_files(*image.value)) FUZZ_CHECK(usable_path(file.path));

    auto checked = check_disc_image(description(), image_path.string());
    if (checked) FUZZ_CHECK(checked.value->empty() || checked.value->back() == '/');

    // Unpacking writes only below its target, and never more than the image holds.
    const fs::path out = scratch / "out";
    if (!unpack_disc(image_path.string(), (out / "game").string(), {})) {
        uint64_t written = 0;
        for (const auto& entry : fs::recursive_directory_iterator(out)) {
            FUZZ_CHECK(entry.is_directory() || entry.is_regular_file());
            if (entry.is_regular_file()) written += entry.file_size();
        }
        FUZZ_CHECK(written <= capacity);
    }
    for (const auto& entry : fs::directory_iterator(scratch)) {
        std::string name = entry.path().filename().string();
        FUZZ_CHECK(name == "out" || name.starts_with("image."));
    }
    std::error_code ec;
    fs::remove_all(out, ec);
    return 0;
}
