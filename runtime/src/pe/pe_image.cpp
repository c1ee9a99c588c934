#include "pe/pe_image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "host/mod/guest_string.h"

namespace recomp {
namespace {

// Little-endian fields of the file; callers check that the file holds them.
uint16_t file16(std::span<const uint8_t> f, uint64_t at) { return uint16_t(f[at] | f[at + 1] << 8); }
uint32_t file32(std::span<const uint8_t> f, uint64_t at) {
    return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
}

// Fields of the image: a field that does not lie wholly inside the image reads as 0.
bool image_holds(const PeImage& pe, uint64_t at, uint64_t size) { return at + size <= pe.image.size(); }
uint16_t image16(const PeImage& pe, uint64_t at) {
    return image_holds(pe, at, 2) ? file16(pe.image, at) : 0;
}
uint32_t image32(const PeImage& pe, uint64_t at) {
    return image_holds(pe, at, 4) ? file32(pe.image, at) : 0;
}

// The text at rva up to its NUL byte or the image's end; bytes that are not UTF-8 become U+FFFD.
std::string image_text(const PeImage& pe, uint32_t rva, uint64_t& budget) {
    if (rva >= pe.image.size()) return {};
    const uint8_t* start = pe.image.data() + rva;
    size_t room = pe.image.size() - rva;
    const void* nul = std::memchr(start, 0, room);
    size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - start) : room;
    budget -= std::min<uint64_t>(budget, length + 1);
    std::string_view raw(reinterpret_cast<const char*>(start), length);
    if (is_valid_utf8(raw)) return std::string(raw);
    return utf8_encode(utf8_decode(raw));
}

std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The file offset of the PE signature, or none when the file is too short, has no signature there, is not
// i386 or ends inside the fields the parser reads.
std::optional<uint64_t> pe_header(std::span<const uint8_t> file) {
    const uint64_t length = file.size();
    if (length < 64) return std::nullopt;
    const uint64_t pe_at = file32(file, 0x3C);
    if (pe_at + 4 > length || std::memcmp(file.data() + pe_at, "PE\0\0", 4) != 0) return std::nullopt;
    if (pe_at + 6 > length || file16(file, pe_at + 4) != 0x14C) return std::nullopt;
    if (pe_at + 88 > length) return std::nullopt;
    return pe_at;
}

}  // namespace

// A well-formed table reads each of its names from its own bytes of the image, so the names of one table never
// add up to more than the image. Tables whose entries all point at the same long text would otherwise make the
// lists grow with the square of the file's size.
bool parse_exports(PeImage& pe, uint32_t rva, uint32_t size) {
    if (size == 0) return true;
    uint64_t dir = rva;
    uint32_t base = image_holds(pe, dir + 16, 4) ? image32(pe, dir + 16) : 1;
    uint32_t function_count = image32(pe, dir + 20);
    uint32_t name_count = image32(pe, dir + 24);
    uint32_t functions = image32(pe, dir + 28);
    uint32_t names = image32(pe, dir + 32);
    uint32_t name_ordinals = image32(pe, dir + 36);
    if (function_count == 0) return true;

    // The first name-table index naming each function index; entries outside the image never match, and past
    // the image's end every further entry is outside too. The entries are 16 bits, so a table of every value
    // holds them, and a name table of millions of entries costs no allocation per entry.
    constexpr uint32_t kNoName = 0xFFFFFFFFu;
    std::vector<uint32_t> first_name(0x10000, kNoName);
    for (uint64_t k = 0; k < name_count && image_holds(pe, uint64_t(name_ordinals) + 2 * k, 2); ++k) {
        uint32_t& first = first_name[image16(pe, uint64_t(name_ordinals) + 2 * k)];
        if (first == kNoName) first = static_cast<uint32_t>(k);
    }

    uint64_t budget = pe.image.size() + 1;
    for (uint64_t i = 0; i < function_count; ++i) {
        uint64_t at = uint64_t(functions) + 4 * i;
        if (!image_holds(pe, at, 4)) break;
        uint32_t f = image32(pe, at);
        if (f == 0) continue;
        if (f >= rva && uint64_t(f) < uint64_t(rva) + size) continue;  // a forwarder
        PeExport e;
        if (i < first_name.size() && first_name[i] != kNoName) {
            e.name = image_text(pe, image32(pe, uint64_t(names) + 4 * uint64_t(first_name[i])), budget);
            if (budget == 0) return false;
        }
        e.address = pe.image_base + f;
        e.ordinal = base + static_cast<uint32_t>(i);
        pe.exports.push_back(std::move(e));
    }
    return true;
}

bool parse_imports(PeImage& pe, uint32_t rva, uint32_t size) {
    if (size == 0) return true;
    uint64_t text_budget = pe.image.size() + 1;
    uint64_t entry_budget = pe.image.size() / 4;  // every import has its own thunk word in the image
    for (uint64_t d = rva; image_holds(pe, d, 20); d += 20) {
        uint32_t first_thunk = image32(pe, d + 16);
        if (first_thunk == 0) break;
        std::string dll = ascii_lower(image_text(pe, image32(pe, d + 12), text_budget));
        uint32_t original = image32(pe, d);
        uint64_t list = original != 0 ? original : first_thunk;
        for (uint64_t k = 0; image_holds(pe, list + 4 * k, 4); ++k) {
            uint32_t t = image32(pe, list + 4 * k);
            if (t == 0) break;
            if (entry_budget == 0) return false;
            --entry_budget;
            PeImport imp;
            imp.dll = dll;
            // Every import holds its own copy of the DLL's name, so the copies count against the names' budget.
            text_budget -= std::min<uint64_t>(text_budget, dll.size() + 1);
            if (t & 0x80000000u) {
                imp.ordinal = static_cast<uint16_t>(t & 0xFFFF);
            } else {
                imp.name = image_text(pe, t + 2, text_budget);
            }
            if (text_budget == 0) return false;
            imp.slot = pe.image_base + first_thunk + static_cast<uint32_t>(4 * k);
            pe.imports.push_back(std::move(imp));
        }
    }
    return true;
}

void parse_relocations(PeImage& pe, uint32_t rva, uint32_t size) {
    uint64_t end = uint64_t(rva) + size;
    for (uint64_t o = rva; o + 8 <= end && image_holds(pe, o, 8);) {
        uint32_t page = image32(pe, o);
        uint32_t block = image32(pe, o + 4);
        if (block < 8) break;
        uint64_t entries = (uint64_t(block) - 8 + 1) / 2;
        for (uint64_t j = 0; j < entries && image_holds(pe, o + 8 + 2 * j, 2); ++j) {
            uint16_t e = image16(pe, o + 8 + 2 * j);
            if ((e >> 12) == 3) pe.relocations.push_back(pe.image_base + page + (e & 0xFFFu));
        }
        o += block;
    }
}

uint32_t pe_image_size(std::span<const uint8_t> file) {
    auto pe_at = pe_header(file);
    return pe_at ? file32(file, *pe_at + 80) : 0;
}

std::optional<PeImage> parse_pe(std::span<const uint8_t> file, uint64_t room) {
    const uint64_t length = file.size();
    const auto header = pe_header(file);
    if (!header) return std::nullopt;
    const uint64_t pe_at = *header;
    const uint16_t section_count = file16(file, pe_at + 6);
    const uint16_t optional_size = file16(file, pe_at + 20);
    const uint16_t characteristics = file16(file, pe_at + 22);
    const uint32_t entry_rva = file32(file, pe_at + 40);
    const uint32_t image_base = file32(file, pe_at + 52);
    const uint32_t image_size = file32(file, pe_at + 80);
    const uint32_t headers_size = file32(file, pe_at + 84);
    const uint64_t sections = pe_at + 24 + optional_size;

    // What the file must hold, then whether the image fits, all before the image is allocated: a header of a
    // few bytes can ask for 4 GiB.
    if (sections + 40 * uint64_t(section_count) > length) return std::nullopt;
    if (pe_at + 168 > length) return std::nullopt;
    if (length < headers_size || image_size < headers_size) return std::nullopt;
    if (image_size == 0) return std::nullopt;
    if (image_size > room) return std::nullopt;
    // The image must fit in the 32-bit address space at its preferred base.
    if (uint64_t(image_base) + image_size > (uint64_t(1) << 32)) return std::nullopt;

    PeImage pe;
    pe.image_base = image_base;
    try {
        pe.image.assign(image_size, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    std::memcpy(pe.image.data(), file.data(), headers_size);

    for (uint64_t i = 0; i < section_count; ++i) {
        uint64_t h = sections + 40 * i;
        uint32_t virtual_address = file32(file, h + 12);
        uint32_t raw_size = file32(file, h + 16);
        uint32_t raw_pointer = file32(file, h + 20);
        uint64_t raw = virtual_address < image_size ? std::min<uint64_t>(raw_size, image_size - virtual_address) : 0;
        if (raw == 0 || raw_pointer == 0) continue;
        uint64_t n = raw_pointer < length ? std::min<uint64_t>(raw, length - raw_pointer) : 0;
        if (uint64_t(virtual_address) + n > image_size) return std::nullopt;
        if (n) std::memcpy(pe.image.data() + virtual_address, file.data() + raw_pointer, n);
    }

    try {
        if (!parse_exports(pe, file32(file, pe_at + 120), file32(file, pe_at + 124))) return std::nullopt;
        if (!parse_imports(pe, file32(file, pe_at + 128), file32(file, pe_at + 132))) return std::nullopt;
        parse_relocations(pe, file32(file, pe_at + 160), file32(file, pe_at + 164));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }

    pe.entry_point = entry_rva == 0 ? 0 : image_base + entry_rva;
    pe.is_dll = (characteristics & 0x2000) != 0;
    return pe;
}

}  // namespace recomp
