// The header of a library file beside the program: the length its loadable segments need, read from any bytes.
#include <elf.h>

#include <cstdint>
#include <cstring>

#include "support.h"
#include "sys/sdl_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace recomp;
    const std::optional<uint64_t> length = elf_mapped_length([&](uint64_t offset, void* into, size_t count) {
        if (offset > size || size - offset < count) return false;
        std::memcpy(into, data + offset, count);
        return true;
    });
    if (length) {
        // Only a 64-bit ELF file of this machine's byte order has one, and it holds its header and program headers.
        FUZZ_CHECK(size >= sizeof(Elf64_Ehdr) && std::memcmp(data, ELFMAG, SELFMAG) == 0);
        FUZZ_CHECK(data[EI_CLASS] == ELFCLASS64 && data[EI_DATA] == ELFDATA2LSB);
        Elf64_Ehdr header;
        std::memcpy(&header, data, sizeof header);
        for (uint32_t i = 0; i < header.e_phnum; ++i) {
            Elf64_Phdr segment;
            std::memcpy(&segment, data + header.e_phoff + uint64_t(i) * sizeof segment, sizeof segment);
            // A segment that maps nothing of the file (its memory all zeros) needs none of it.
            if (segment.p_type == PT_LOAD && segment.p_filesz > 0)
                FUZZ_CHECK(segment.p_offset + segment.p_filesz <= *length);
        }
    }
    return 0;
}
