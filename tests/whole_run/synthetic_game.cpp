/*
 * Builds a game folder in memory and writes it out, its modules as PE files and its data files as
 * the bytes given. make_synthetic_game adds the executable first, then runs the parts in a fixed
 * order, each under its own lay name. The puts fill a module's memory through put8, which notes
 * which lay holds a byte and refuses conflicting values in the executable. PE headers and tables
 * come into being when write calls file_bytes, which works on a copy of the memory, so imports and
 * exports can still change up to then.
 */
#include "whole_run/synthetic_game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "cpu/registration.h"
#include "msvcrt/core/crt_exports.h"
#include "support/checked_files.h"
#include "whole_run/synthetic_modules.h"
#include "whole_run/synthetic_unit_kinds.h"

namespace whole_run {
namespace {

// The headers take 0x400 bytes in the file but a whole page in memory, so RVA r lies at file
// offset r - 0x1000 + 0x400: RVA 0x1234 is at 0x634.
constexpr uint32_t kHeadersSize = 0x400, kSectionRva = 0x1000;

// Little-endian store that grows the buffer when it is too short. file_bytes calls it on space
// that is already there, so nothing moves.
void le16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void le32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Space for the import and export tables, taken from the image's end downwards.
class TableSpace {
public:
    TableSpace(std::vector<uint8_t>& image, uint32_t used_end) : image_(image), next_(used_end) {}
    // Hands out space upwards from used_end and returns its RVA. Sizes round up to 4, so blocks
    // stay aligned when used_end is: a request for 5 bytes moves next_ by 8. The image is never
    // enlarged; running past its end throws.
    uint32_t take(uint32_t size) {
        uint32_t at = next_;
        next_ += (size + 3) & ~3u;
        if (next_ > image_.size()) throw std::runtime_error("a synthetic module's tables don't fit in its image");
        return at;
    }
    uint32_t text(std::string_view t) {
        uint32_t at = take(static_cast<uint32_t>(t.size() + 1));
        std::memcpy(image_.data() + at, t.data(), t.size());
        image_[at + t.size()] = 0;
        return at;
    }

private:
    std::vector<uint8_t>& image_;
    uint32_t next_;
};

// The end of the bytes the module's own content uses (its tables go after them).
uint32_t content_end(const std::vector<uint8_t>& image) {
    // Finds the last non-zero byte and rounds up to a page: a last byte at 0x2345 gives 0x3000.
    // Zeros laid on purpose at the end don't count as content, and an empty image gives 0x1000.
    uint32_t end = static_cast<uint32_t>(image.size());
    while (end > kSectionRva && image[end - 1] == 0) --end;
    return std::max<uint32_t>((end + 0xFFF) & ~0xFFFu, kSectionRva);
}

}  // namespace

ModuleImage::ModuleImage(std::string file_, uint32_t base_, uint32_t size, bool dll_)
    : file(std::move(file_)), base(base_), dll(dll_), memory(size, 0), laid_(size, 0), default_(size, false) {
    // Gives current_lay_ a number before any put; 0 in laid_ has to keep meaning that nothing laid
    // the byte.
    laying("the module's own values");
}

// The same name gets the same number again, so a part can resume its lay. Numbers start at 1.
size_t ModuleImage::lay_number(const std::string& name) {
    auto at = std::find(lay_names_.begin(), lay_names_.end(), name);
    if (at != lay_names_.end()) return static_cast<size_t>(at - lay_names_.begin()) + 1;
    // Numbers are kept in 16 bits, so 0xffff is the last one that fits.
    if (lay_names_.size() == 0xffff) throw std::runtime_error(file + ": too many lays");
    lay_names_.push_back(name);
    return lay_names_.size();
}

void ModuleImage::laying(std::string name) { current_lay_ = static_cast<uint16_t>(lay_number(name)); }

void ModuleImage::may_replace(uint32_t address, uint32_t size, std::string reason) {
    if (reason.empty()) throw std::runtime_error(file + ": a span to replace without its reason");
    if (address < base || address - base + size > memory.size())
        throw std::runtime_error(file + ": a span to replace outside the synthetic image");
    // Only bytes laid by now become defaults, so a span has to be named after its default values
    // are put.
    for (uint32_t at = address - base; at < address - base + size; ++at)
        if (laid_[at] != 0) default_[at] = true;
    replaceable_.push_back({address, address + size, std::move(reason)});
}

std::string ModuleImage::laid_by(uint32_t address) const {
    // An address below base wraps to a huge offset, which the size check turns into an empty name.
    const uint32_t at = address - base;
    return at < laid_.size() && laid_[at] != 0 ? lay_names_[laid_[at] - 1] : std::string();
}

std::string ModuleImage::replaced_because(uint32_t address) const {
    for (const Replaceable& r : replaceable_)
        if (address >= r.first && address < r.end) return r.reason;
    return {};
}

// Lays one byte under another name and then returns to the current lay, so the puts that follow
// still count as the running part's.
void ModuleImage::put_laid(uint32_t address, uint8_t v, const std::string& name) {
    const uint16_t current = current_lay_;
    current_lay_ = static_cast<uint16_t>(lay_number(name));
    put8(address, v);
    current_lay_ = current;
}

void ModuleImage::put8(uint32_t address, uint8_t v) {
    // The first page is refused because file_bytes writes the headers in its place and never
    // copies it. An address below base is caught by the first test, whatever its wrapped offset.
    uint32_t at = address - base;
    if (address < base + kSectionRva || at >= memory.size())
        throw std::runtime_error(file + ": an address outside the synthetic image");
    // Example: A lays 10 and the span is named; B lays 20 and takes the byte over; C laying 30
    // then clashes with B. The takeover counts even when B lays 10 again. A itself can't change
    // its default this way, as its number is still the one in laid_.
    if (default_[at] && laid_[at] != current_lay_) {
        // A span's default, taken over by this lay.
        default_[at] = false;
        laid_[at] = current_lay_;
        memory[at] = v;
        return;
    }
    // In the executable even one lay can't give a byte two values, while the same value again
    // passes. In a DLL the last value wins.
    if (!dll && laid_[at] != 0 && memory[at] != v) {
        auto hex = [](uint32_t n, int digits) {
            char text[16];
            std::snprintf(text, sizeof text, "%0*x", digits, n);
            return std::string(text);
        };
        const std::string clash = file + ": 0x" + hex(address, 1) + ": " + lay_names_[laid_[at] - 1] + " lays " +
                                  hex(memory[at], 2) + ", " + lay_names_[current_lay_ - 1] + " " + hex(v, 2);
        throw std::runtime_error(clash);
    }
    // A repeated put leaves the byte with its first lay, so a later clash names that one.
    if (laid_[at] == 0) laid_[at] = current_lay_;
    memory[at] = v;
}
// Multi-byte puts go byte by byte, so the ownership check falls on single bytes: two words that
// overlap are accepted where their common bytes agree.
void ModuleImage::put16(uint32_t address, uint16_t v) {
    put8(address, uint8_t(v));
    put8(address + 1, uint8_t(v >> 8));
}
void ModuleImage::put32(uint32_t address, uint32_t v) {
    for (int i = 0; i < 4; ++i) put8(address + i, uint8_t(v >> (8 * i)));
}
void ModuleImage::put_words(uint32_t address, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) {
        put32(address, w);
        address += 4;
    }
}
void ModuleImage::put_text(uint32_t address, std::string_view text) {
    for (char c : text) put8(address++, static_cast<uint8_t>(c));
    // The terminator is a laid byte too, so in the executable a text can't run up against another
    // lay's non-zero byte.
    put8(address, 0);
}
void ModuleImage::put_bytes(uint32_t address, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) put8(address++, b);
}

std::vector<uint8_t> ModuleImage::file_bytes() const {
    std::vector<uint8_t> image = memory;
    uint32_t tables = content_end(image);
    // Slots may still be zero in memory, where content_end can't see them, so the tables must also
    // start past the last slot's page. In the tools library the texts end at 0xd606, giving
    // 0xe000, but the slot at 0xe288 moves the tables to 0xf000.
    for (const Import& imp : imports) tables = std::max(tables, (imp.slot - base + 4 + 0xFFF) & ~0xFFFu);
    TableSpace space(image, tables);

    // Imports: one descriptor for each run of consecutive slots of one DLL, with its own name list.
    uint32_t import_rva = 0, import_size = 0;
    if (!imports.empty()) {
        std::vector<std::pair<size_t, size_t>> runs;  // [first, last) of imports
        for (size_t i = 0; i < imports.size();) {
            size_t j = i + 1;
            // A descriptor describes one unbroken array of slots, so a gap or another DLL starts a
            // new run. Imports are taken in list order, not sorted. The tools library's slots form
            // six runs, as 0xe240 is followed by 0xe258.
            while (j < imports.size() && imports[j].dll == imports[i].dll && imports[j].slot == imports[j - 1].slot + 4)
                ++j;
            runs.emplace_back(i, j);
            i = j;
        }
        // One descriptor more than there are runs: the last stays zero and ends the table. Six
        // runs take 20 * 7 = 140 bytes.
        import_size = static_cast<uint32_t>(20 * (runs.size() + 1));
        import_rva = space.take(import_size);
        uint32_t d = import_rva;
        for (auto [first, last] : runs) {
            // The extra entry stays zero and ends the name list.
            uint32_t list = space.take(static_cast<uint32_t>(4 * (last - first + 1)));
            for (size_t k = first; k < last; ++k) {
                const Import& imp = imports[k];
                uint32_t thunk;
                if (imp.name.starts_with("#")) {
                    // The top bit marks an import by ordinal: "#17" becomes 0x80000011.
                    thunk = 0x80000000u | static_cast<uint32_t>(std::stoul(imp.name.substr(1)));
                } else {
                    // Two bytes of hint, left at 0, then the name and its terminator, hence size +
                    // 3.
                    thunk = space.take(static_cast<uint32_t>(imp.name.size() + 3));
                    std::memcpy(image.data() + thunk + 2, imp.name.c_str(), imp.name.size() + 1);
                }
                le32(image, list + 4 * (k - first), thunk);
                le32(image, imports[k].slot - base, thunk);  // the slot before binding
            }
            le32(image, d, list);
            le32(image, d + 12, space.text(imports[first].dll));
            le32(image, d + 16, imports[first].slot - base);
            d += 20;
        }
    }

    // Exports: numbered from 1; a number past the named ones may be given.
    uint32_t export_rva = 0, export_size = 0;
    if (!exports.empty()) {
        std::map<uint32_t, const Export*> numbered;
        uint32_t next = 1;
        for (const Export& e : exports) {
            // An automatic number is above all numbers given so far: ordinals 0, 5, 0 come out as
            // 1, 5, 6.
            uint32_t n = e.ordinal ? e.ordinal : next;
            numbered[n] = &e;
            next = std::max(next, n + 1);
        }
        // The function table runs to the highest number, and unused numbers keep a zero address.
        uint32_t count = numbered.rbegin()->first;
        std::vector<const Export*> named;
        for (const Export& e : exports)
            if (!e.name.empty()) named.push_back(&e);
        // Loaders look names up by binary search, so the name table has to be in ascending order.
        std::sort(named.begin(), named.end(), [](const Export* a, const Export* b) { return a->name < b->name; });
        export_rva = space.take(40);
        uint32_t functions = space.take(4 * count), names = space.take(4 * static_cast<uint32_t>(named.size())),
                 ordinals = space.take(2 * static_cast<uint32_t>(named.size()));
        le32(image, export_rva + 12, space.text(file));
        le32(image, export_rva + 16, 1);
        le32(image, export_rva + 20, count);
        le32(image, export_rva + 24, static_cast<uint32_t>(named.size()));
        le32(image, export_rva + 28, functions);
        le32(image, export_rva + 32, names);
        le32(image, export_rva + 36, ordinals);
        for (auto [n, e] : numbered) le32(image, functions + 4 * (n - 1), e->address - base);
        for (size_t k = 0; k < named.size(); ++k) {
            le32(image, names + 4 * static_cast<uint32_t>(k), space.text(named[k]->name));
            uint32_t n = 0;
            for (auto [number, e] : numbered)
                if (e == named[k]) n = number;
            // The ordinal table holds indexes into the function table, which are one less than the
            // numbers because the ordinal base is 1.
            le16(image, ordinals + 2 * k, static_cast<uint16_t>(n - 1));
        }
        // A loader takes a function address inside the export directory's range for a forwarder;
        // with a size of 40 that range covers the directory alone.
        export_size = 40;
    }

    // Headers: MZ, PE, one section from RVA 0x1000 holding the image up to its last used byte.
    std::vector<uint8_t> f(kHeadersSize, 0);
    f[0] = 'M';
    f[1] = 'Z';
    le32(f, 0x3C, 0x40);
    const size_t pe = 0x40;
    std::memcpy(f.data() + pe, "PE\0\0", 4);
    le16(f, pe + 4, 0x14C);
    le16(f, pe + 6, 1);
    le16(f, pe + 20, 0xE0);
    // The two values differ in bit 0x2000, which marks a DLL.
    le16(f, pe + 22, dll ? 0x2102 : 0x0102);
    le16(f, pe + 24, 0x10B);
    le32(f, pe + 40, entry ? entry - base : 0);
    le32(f, pe + 52, base);
    le32(f, pe + 56, 0x1000);
    le32(f, pe + 60, 0x200);
    le32(f, pe + 80, static_cast<uint32_t>(image.size()));
    le32(f, pe + 84, kHeadersSize);
    le16(f, pe + 92, 2);  // a Windows program
    le32(f, pe + 116, 16);
    le32(f, pe + 120, export_rva);
    le32(f, pe + 124, export_size);
    le32(f, pe + 128, import_rva);
    le32(f, pe + 132, import_size);
    // The section header follows the optional header: 0x40 + 24 + 0xE0 = 0x138, well inside the
    // 0x400 bytes.
    const size_t s = pe + 24 + 0xE0;
    std::memcpy(f.data() + s, ".data\0\0\0", 8);
    // The image now includes the tables, so they are counted here. The trailing zeros are cut and
    // the rest rounded up to the file alignment of 0x200: a last byte at RVA 0x2345 gives 0x1346,
    // then 0x1400. The loader fills the remaining virtual size with zeros.
    uint32_t used = image.size() > kSectionRva ? content_end(image) - kSectionRva : 0;
    while (used > 0 && image[kSectionRva + used - 1] == 0) --used;
    used = (used + 0x1FF) & ~0x1FFu;
    le32(f, s + 8, static_cast<uint32_t>(image.size()) - kSectionRva);
    le32(f, s + 12, kSectionRva);
    le32(f, s + 16, used);
    le32(f, s + 20, kHeadersSize);
    le32(f, s + 36, 0xE0000060);
    f.insert(f.end(), image.begin() + kSectionRva, image.begin() + kSectionRva + used);
    return f;
}

// The name must match in case too. The reference points into the modules vector, so it may not be
// kept across the adding of a module.
ModuleImage& SyntheticGame::module(std::string_view file) {
    for (ModuleImage& m : modules)
        if (m.file == file) return m;
    throw std::runtime_error("no synthetic module " + std::string(file));
}

void SyntheticGame::add_file(std::string path, std::string_view text) {
    files.push_back({std::move(path), std::vector<uint8_t>(text.begin(), text.end())});
}
void SyntheticGame::add_file(std::string path, std::vector<uint8_t> bytes) {
    files.push_back({std::move(path), std::move(bytes)});
}

// Changes the first file with this path. The part that adds the file has to run before the one
// that replaces it.
void SyntheticGame::replace_file(const std::string& path, std::vector<uint8_t> bytes) {
    for (GameFile& f : files) {
        if (f.path != path) continue;
        f.bytes = std::move(bytes);
        return;
    }
    throw std::runtime_error("no synthetic file " + path + " to replace");
}

void SyntheticGame::write(const std::string& folder) const {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    auto put = [&](const std::string& relative, const std::vector<uint8_t>& bytes) {
        fs::path path = fs::path(folder) / relative;
        fs::create_directories(path.parent_path());
        recomp::test::write_whole_file(path, bytes.data(), bytes.size());
    };
    // file_bytes throws when a module's tables don't fit, and by then the modules before it are
    // already written.
    for (const ModuleImage& m : modules) put(m.file, m.file_bytes());
    for (const GameFile& f : files) put(f.path, f.bytes);
}

SyntheticGame make_synthetic_game() {
    SyntheticGame game;
    // Has to come before the loop, which looks the executable up by name and throws when it isn't
    // there.
    add_executable(game);
    // The parts after the executable's own, each of whose lays in the executable goes by the part's name.
    using Part = void (*)(SyntheticGame&);
    const std::pair<const char*, Part> parts[] = {
        {"add_tools_library", add_tools_library},
        {"add_c_runtime", add_c_runtime},
        {"add_engine_library", add_engine_library},
        {"add_engine_builds", add_engine_builds},
        {"add_data_files", add_data_files},
        {"add_mission_files", add_mission_files},
        {"add_object_files", add_object_files},
        {"add_engine_data", add_engine_data},
        {"add_textures", add_textures},
        {"add_yard_data", add_yard_data},
        {"add_scenes", add_scenes},
        {"add_unit_pages", add_unit_pages},
        {"add_end_page", add_end_page},
        {"add_side_mission", add_side_mission},
        {"add_step_scenes", add_step_scenes},
        {"add_model_mission", add_model_mission},
        {"add_gunner_animation", add_gunner_animation},
    };
    for (auto [name, add] : parts) {
        // Looked up anew for each part, since parts such as add_tools_library append modules,
        // which can move the vector's elements.
        game.module("Sporewake.exe").laying(name);
        add(game);
    }
    return game;
}

}  // namespace whole_run
