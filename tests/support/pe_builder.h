// Small Windows module images built byte by byte, for tests of the PE parser and the loader.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace recomp::test {

inline void put_le16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put_le32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void put_text(std::vector<uint8_t>& b, size_t at, std::string_view text) {
    if (b.size() < at + text.size() + 1) b.resize(at + text.size() + 1);
    std::memcpy(b.data() + at, text.data(), text.size());
    b[at + text.size()] = 0;
}

// A module with one section of data at RVA 0x1000 (file offset 0x200). Tables are written into `data` at
// (rva - 0x1000); build() lays out the headers and the section.
struct PeBuilder {
    static constexpr uint32_t kPeOffset = 0x40;
    static constexpr uint32_t kSectionRva = 0x1000;
    static constexpr uint32_t kSectionFile = 0x200;

    uint16_t machine = 0x14C;
    uint16_t characteristics = 0x2102;
    uint32_t image_base = 0x10000000;
    uint32_t image_size = 0x3000;
    uint32_t headers_size = 0x200;
    uint32_t entry_rva = 0x1000;
    uint32_t export_rva = 0, export_size = 0;
    uint32_t import_rva = 0, import_size = 0;
    uint32_t reloc_rva = 0, reloc_size = 0;
    uint32_t section_virtual_size = 0x1000;
    uint32_t section_rva = kSectionRva;
    uint32_t section_raw_size = 0;  // 0: the size of data
    uint32_t section_raw_pointer = kSectionFile;
    std::vector<uint8_t> data;

    // Helpers writing at an RVA inside the section.
    void put32(uint32_t rva, uint32_t v) { put_le32(data, rva - kSectionRva, v); }
    void put16(uint32_t rva, uint16_t v) { put_le16(data, rva - kSectionRva, v); }
    void text(uint32_t rva, std::string_view t) { put_text(data, rva - kSectionRva, t); }

    std::vector<uint8_t> build() const {
        std::vector<uint8_t> f(kSectionFile, 0);
        f[0] = 'M';
        f[1] = 'Z';
        put_le32(f, 0x3C, kPeOffset);
        const size_t pe = kPeOffset;
        std::memcpy(f.data() + pe, "PE\0\0", 4);
        put_le16(f, pe + 4, machine);
        put_le16(f, pe + 6, 1);       // NumberOfSections
        put_le16(f, pe + 20, 0xE0);   // SizeOfOptionalHeader
        put_le16(f, pe + 22, characteristics);
        put_le16(f, pe + 24, 0x10B);  // magic
        put_le32(f, pe + 40, entry_rva);
        put_le32(f, pe + 52, image_base);
        put_le32(f, pe + 80, image_size);
        put_le32(f, pe + 84, headers_size);
        put_le32(f, pe + 116, 16);  // NumberOfRvaAndSizes
        put_le32(f, pe + 120, export_rva);
        put_le32(f, pe + 124, export_size);
        put_le32(f, pe + 128, import_rva);
        put_le32(f, pe + 132, import_size);
        put_le32(f, pe + 160, reloc_rva);
        put_le32(f, pe + 164, reloc_size);
        const size_t s = pe + 24 + 0xE0;
        std::memcpy(f.data() + s, ".data\0\0\0", 8);
        uint32_t raw = section_raw_size ? section_raw_size : static_cast<uint32_t>(data.size());
        put_le32(f, s + 8, section_virtual_size);
        put_le32(f, s + 12, section_rva);
        put_le32(f, s + 16, raw);
        put_le32(f, s + 20, section_raw_pointer);
        put_le32(f, s + 36, 0xC0000040);
        f.resize(kSectionFile);
        f.insert(f.end(), data.begin(), data.end());
        return f;
    }
};

// The headers alone (the first PeBuilder::kSectionFile bytes) of a module of size bytes at base whose one section,
// writable, runs from RVA 0x1000 to the image's end: what the loader leaves at a module's base.
inline std::vector<uint8_t> writable_module_headers(uint32_t base, uint32_t size) {
    PeBuilder pe;
    pe.image_base = base;
    pe.image_size = size;
    pe.section_virtual_size = size - PeBuilder::kSectionRva;
    std::vector<uint8_t> file = pe.build();
    file.resize(PeBuilder::kSectionFile);
    return file;
}

}  // namespace recomp::test
