// Parsing of 32-bit Windows modules (Portable Executable files): the memory image at the preferred base, with
// the exports, imports and base relocations the loader needs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pe/pe_export.h"

namespace recomp {

struct PeImport {
    std::string dll;                  // lower case
    std::optional<std::string> name;  // none for an import by ordinal
    uint32_t slot = 0;                // address of the import address table entry
    uint16_t ordinal = 0;             // 0 for an import by name
};

struct PeImage {
    std::vector<uint8_t> image;  // SizeOfImage bytes: headers and sections at their RVAs, zero elsewhere
    std::vector<PeExport> exports;
    std::vector<PeImport> imports;
    std::vector<uint32_t> relocations;  // addresses of the 32-bit words that move with the base
    uint32_t image_base = 0;
    uint32_t entry_point = 0;  // 0 when the module has none
    bool is_dll = false;
};

// The image, or none when the bytes are not a 32-bit Windows module this runtime can place: too short, no PE
// signature, not i386, headers or sections the file does not hold, an empty image, or an image that does not
// fit below 4 GiB at its preferred base or is larger than room (the bytes free where it will be placed).
// Everything the header says is checked before the image is allocated. Malformed export, import and
// relocation tables shorten their lists; tables so entangled that they would read more than the image holds
// refuse the file.
std::optional<PeImage> parse_pe(std::span<const uint8_t> file, uint64_t room = uint64_t(1) << 32);

// SizeOfImage from the file's header, or 0 when the file holds no i386 PE header.
uint32_t pe_image_size(std::span<const uint8_t> file);

// Each appends to its list, reading from pe.image; false when the table is entangled beyond the image's size.
bool parse_exports(PeImage& pe, uint32_t rva, uint32_t size);
bool parse_imports(PeImage& pe, uint32_t rva, uint32_t size);
void parse_relocations(PeImage& pe, uint32_t rva, uint32_t size);

}  // namespace recomp
