#include <gtest/gtest.h>

#include <random>

#include "pe/largest_allocation.h"
#include "pe/pe_image.h"
#include "support/pe_builder.h"

namespace recomp::test {
namespace {

std::optional<PeImage> parse(const std::vector<uint8_t>& file) { return parse_pe(file); }

TEST(PeParser, LaysOutHeadersAndSectionAtTheirRvas) {
    PeBuilder b;
    b.data.assign(0x100, 0xAB);
    auto pe = parse(b.build());
    ASSERT_TRUE(pe);
    ASSERT_EQ(pe->image.size(), 0x3000u);
    EXPECT_EQ(pe->image[0], 'M');
    EXPECT_EQ(pe->image[0x40], 'P');
    EXPECT_EQ(pe->image[0x1000], 0xAB);
    EXPECT_EQ(pe->image[0x10FF], 0xAB);
    EXPECT_EQ(pe->image[0x1100], 0);
    EXPECT_EQ(pe->image_base, 0x10000000u);
    EXPECT_EQ(pe->entry_point, 0x10001000u);
    EXPECT_TRUE(pe->is_dll);  // Characteristics 0x2102
}

TEST(PeParser, NoEntryPointAndProgramCharacteristics) {
    PeBuilder b;
    b.entry_rva = 0;
    b.characteristics = 0x0102;
    b.data.assign(16, 1);
    auto pe = parse(b.build());
    ASSERT_TRUE(pe);
    EXPECT_EQ(pe->entry_point, 0u);
    EXPECT_FALSE(pe->is_dll);
}

TEST(PeParser, RefusesFilesItCannotPlace) {
    struct Case {
        const char* what;
        void (*change)(PeBuilder&, std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"under 64 bytes", [](PeBuilder&, std::vector<uint8_t>& f) { f.resize(63); }},
        {"wrong signature", [](PeBuilder&, std::vector<uint8_t>& f) { f[0x41] = 'X'; }},
        {"signature past the file", [](PeBuilder&, std::vector<uint8_t>& f) { put_le32(f, 0x3C, 0xFFFFFFFE); }},
        {"not i386", [](PeBuilder&, std::vector<uint8_t>& f) { put_le16(f, 0x44, 0x8664); }},
        {"header cut short", [](PeBuilder&, std::vector<uint8_t>& f) { f.resize(0x40 + 60); }},
        {"headers past the file", [](PeBuilder&, std::vector<uint8_t>& f) { put_le32(f, 0x40 + 84, 0x100000); }},
        {"image smaller than headers", [](PeBuilder&, std::vector<uint8_t>& f) { put_le32(f, 0x40 + 80, 0x100); }},
        {"section table past the file",
         [](PeBuilder&, std::vector<uint8_t>& f) {
             put_le32(f, 0x40 + 84, 0x40);  // headers end early, so the file may end too
             put_le16(f, 0x40 + 6, 200);
             f.resize(0x200);
         }},
        {"image past 4 GiB at its base",
         [](PeBuilder&, std::vector<uint8_t>& f) { put_le32(f, 0x40 + 52, 0xFFFFF000); }},
        {"empty image",
         [](PeBuilder&, std::vector<uint8_t>& f) {
             put_le32(f, 0x40 + 80, 0);
             put_le32(f, 0x40 + 84, 0);
         }},
        {"data directories past the file",
         [](PeBuilder&, std::vector<uint8_t>& f) {
             put_le16(f, 0x40 + 6, 0);      // no sections
             put_le32(f, 0x40 + 84, 0x40);  // headers end before the directories
             f.resize(0x40 + 164);
         }},
    };
    for (const Case& c : cases) {
        PeBuilder b;
        b.data.assign(0x100, 1);
        std::vector<uint8_t> f = b.build();
        c.change(b, f);
        EXPECT_FALSE(parse(f)) << c.what;
    }
}

// A header of a few bytes can ask for an image of gigabytes; it must be refused for what the file lacks, or for
// the room it is given, before anything that large is allocated.
TEST(PeParser, HugeImagesAreRefusedBeforeTheyAreAllocated) {
    std::vector<uint8_t> bare(88, 0);  // the signature at offset 0, and the header ends at the file's end
    std::memcpy(bare.data(), "PE\0\0", 4);
    put_le16(bare, 4, 0x14C);
    PeBuilder complete;  // every table the parser reads is in the file
    complete.data.assign(0x100, 1);
    complete.image_base = 0;
    const std::vector<uint8_t> whole = complete.build();
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        uint32_t image_size;
        uint64_t room;
    };
    const Case cases[] = {
        {"2 GiB, header only", bare, 0x80000000u, uint64_t(1) << 32},
        {"4 GiB, header only", bare, 0xFFFFFFFFu, uint64_t(1) << 32},
        {"2 GiB, more than the room", whole, 0x80000000u, 0x1000000},
        {"4 GiB, more than the room", whole, 0xFFFFFFFFu, 0x1000000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = c.file;
        put_le32(f, (f.size() == 88 ? 0 : PeBuilder::kPeOffset) + 80, c.image_size);
        largest_allocation = 0;
        EXPECT_FALSE(parse_pe(f, c.room)) << c.what;
        EXPECT_LT(largest_allocation.load(), size_t(1) << 20) << c.what;
    }
    // The same file is placed when the room allows it.
    EXPECT_TRUE(parse_pe(whole, 0x3000));
    EXPECT_FALSE(parse_pe(whole, 0x2FFF));
}

TEST(PeParser, SectionStartingPastTheImageIsDropped) {
    PeBuilder b;
    b.data.assign(0x100, 7);
    b.section_rva = 0x5000;
    auto pe = parse(b.build());
    ASSERT_TRUE(pe);
    for (uint8_t byte : std::vector<uint8_t>(pe->image.begin() + 0x200, pe->image.end())) ASSERT_EQ(byte, 0);
}

TEST(PeParser, SectionCopiesRawSizeClippedToTheImage) {
    PeBuilder b;
    b.data.assign(0x2800, 9);
    b.section_virtual_size = 0x10;  // smaller than the raw size: the raw size counts
    b.section_rva = 0x1000;
    auto pe = parse(b.build());
    ASSERT_TRUE(pe);
    EXPECT_EQ(pe->image[0x1000 + 0x10], 9);
    EXPECT_EQ(pe->image[0x2FFF], 9);  // clipped at SizeOfImage 0x3000
}

TEST(PeParser, SectionWithoutFileDataStaysZero) {
    PeBuilder b;
    b.data.assign(0x100, 9);
    b.section_raw_pointer = 0;
    auto pe = parse(b.build());
    ASSERT_TRUE(pe);
    EXPECT_EQ(pe->image[0x1000], 0);
    // Raw data past the file's end is left zero too.
    PeBuilder c;
    c.data.assign(0x100, 9);
    c.section_raw_size = 0x800;
    auto pe2 = parse(c.build());
    ASSERT_TRUE(pe2);
    EXPECT_EQ(pe2->image[0x10FF], 9);
    EXPECT_EQ(pe2->image[0x1100], 0);
}

// Export directory at 0x1000: three functions, Base 5, names table with two names for function 0.
PeBuilder exports_module() {
    PeBuilder b;
    b.data.assign(0x400, 0);
    b.export_rva = 0x1000;
    b.export_size = 0x40;
    b.put32(0x1000 + 16, 5);       // Base
    b.put32(0x1000 + 20, 4);       // NumberOfFunctions
    b.put32(0x1000 + 24, 3);       // NumberOfNames
    b.put32(0x1000 + 28, 0x1100);  // AddressOfFunctions
    b.put32(0x1000 + 32, 0x1200);  // AddressOfNames
    b.put32(0x1000 + 36, 0x1300);  // AddressOfNameOrdinals
    b.put32(0x1100, 0x1800);       // function 0
    b.put32(0x1104, 0);            // function 1: empty slot
    b.put32(0x1108, 0x1010);       // function 2: inside the directory, a forwarder
    b.put32(0x110C, 0x1900);       // function 3: by ordinal only
    b.put32(0x1200, 0x1380);
    b.put32(0x1204, 0x1390);
    b.put32(0x1208, 0x13A0);
    b.put16(0x1300, 0);
    b.put16(0x1302, 0);
    b.put16(0x1304, 2);
    b.text(0x1380, "first");
    b.text(0x1390, "second");
    b.text(0x13A0, "Forwarded");
    return b;
}

TEST(PeParser, ExportsByNameAndByOrdinal) {
    auto pe = parse(exports_module().build());
    ASSERT_TRUE(pe);
    ASSERT_EQ(pe->exports.size(), 2u);
    EXPECT_EQ(pe->exports[0].name, std::optional<std::string>("first"));  // lower name-table index wins
    EXPECT_EQ(pe->exports[0].address, 0x10001800u);
    EXPECT_EQ(pe->exports[0].ordinal, 5u);
    EXPECT_EQ(pe->exports[1].name, std::nullopt);
    EXPECT_EQ(pe->exports[1].address, 0x10001900u);
    EXPECT_EQ(pe->exports[1].ordinal, 8u);
}

TEST(PeParser, ExportTablesPointingAnywhereShortenTheList) {
    PeBuilder b = exports_module();
    b.put32(0x1000 + 20, 0xFFFFFFFF);  // NumberOfFunctions far past the image
    b.put32(0x1000 + 24, 0xFFFFFFFF);
    b.put32(0x1000 + 32, 0xFFFFFF00);  // names outside: read as RVA 0
    auto pe = parse(b.build());
    ASSERT_TRUE(pe);
    EXPECT_GE(pe->exports.size(), 2u);
    EXPECT_EQ(pe->exports[0].name, std::optional<std::string>("MZ"));  // the text at RVA 0
    // A directory whose Base lies outside the image counts from 1.
    PeBuilder c = exports_module();
    c.export_rva = 0x2FF0;
    auto pe2 = parse(c.build());
    ASSERT_TRUE(pe2);
    EXPECT_TRUE(pe2->exports.empty());  // NumberOfFunctions reads 0 there
}

TEST(PeParser, ImportsByNameAndOrdinalWithLowerCaseDllNames) {
    PeBuilder b;
    b.data.assign(0x400, 0);
    b.import_rva = 0x1000;
    b.import_size = 60;
    // Descriptor 0: KERNEL32.DLL with a name table at 0x1100 and its address table at 0x1200.
    b.put32(0x1000, 0x1100);
    b.put32(0x1000 + 12, 0x1300);
    b.put32(0x1000 + 16, 0x1200);
    b.put32(0x1100, 0x1320);
    b.put32(0x1104, 0x80000004);
    b.put32(0x1108, 0);
    b.text(0x1300, "KERNEL32.DLL");
    b.put16(0x1320, 7);
    b.text(0x1322, "GetVersionExA");
    // Descriptor 1: no name table; the names come from the address table at 0x1240.
    b.put32(0x1014 + 12, 0x1340);
    b.put32(0x1014 + 16, 0x1240);
    b.put32(0x1240, 0x1360);
    b.put32(0x1244, 0);
    b.text(0x1340, "Mixed.Dll");
    b.text(0x1362, "Name");
    // Descriptor 2: FirstThunk 0 ends the walk.
    b.put32(0x1028 + 12, 0x1340);
    auto pe = parse(b.build());
    ASSERT_TRUE(pe);
    ASSERT_EQ(pe->imports.size(), 3u);
    EXPECT_EQ(pe->imports[0].dll, "kernel32.dll");
    EXPECT_EQ(pe->imports[0].name, std::optional<std::string>("GetVersionExA"));
    EXPECT_EQ(pe->imports[0].slot, 0x10001200u);
    EXPECT_EQ(pe->imports[0].ordinal, 0u);
    EXPECT_EQ(pe->imports[1].name, std::nullopt);
    EXPECT_EQ(pe->imports[1].ordinal, 4u);
    EXPECT_EQ(pe->imports[1].slot, 0x10001204u);
    EXPECT_EQ(pe->imports[2].dll, "mixed.dll");
    EXPECT_EQ(pe->imports[2].name, std::optional<std::string>("Name"));
    EXPECT_EQ(pe->imports[2].slot, 0x10001240u);
}

TEST(PeParser, NamesThatAreNotUtf8GetReplacementCharacters) {
    PeBuilder b;
    b.data.assign(0x400, 0);
    b.import_rva = 0x1000;
    b.import_size = 40;
    b.put32(0x1000 + 12, 0x1300);
    b.put32(0x1000 + 16, 0x1200);
    b.put32(0x1200, 0x1320);
    b.text(0x1300, "caf\xE9.dll");
    b.text(0x1322, "x\xFFy");
    auto pe = parse(b.build());
    ASSERT_TRUE(pe);
    ASSERT_EQ(pe->imports.size(), 1u);
    EXPECT_EQ(pe->imports[0].dll, "caf\xEF\xBF\xBD.dll");
    EXPECT_EQ(pe->imports[0].name, std::optional<std::string>("x\xEF\xBF\xBDy"));
}

TEST(PeParser, RelocationBlocks) {
    PeBuilder b;
    b.data.assign(0x400, 0);
    b.reloc_rva = 0x1000;
    b.reloc_size = 0x40;
    // Block of size 10: one entry.
    b.put32(0x1000, 0x2000);
    b.put32(0x1004, 10);
    b.put16(0x1008, 0x3010);
    // Block of size 8: no entries.
    b.put32(0x100A, 0x2000);
    b.put32(0x100E, 8);
    // Block of size 16: HIGHLOW, ABSOLUTE (ignored), type 10 (ignored), HIGHLOW.
    b.put32(0x1012, 0x1000);
    b.put32(0x1016, 16);
    b.put16(0x101A, 0x3004);
    b.put16(0x101C, 0x0000);
    b.put16(0x101E, 0xA008);
    b.put16(0x1020, 0x3FFC);
    // Block size below 8 ends the walk.
    b.put32(0x1022, 0x1000);
    b.put32(0x1026, 4);
    b.put16(0x102A, 0x3000);
    auto pe = parse(b.build());
    ASSERT_TRUE(pe);
    EXPECT_EQ(pe->relocations, (std::vector<uint32_t>{0x10002010, 0x10001004, 0x10001FFC}));
}

TEST(PeParser, EntangledImportTablesAreRefusedQuickly) {
    // Thousands of descriptors that all walk the same long thunk list would make the import list grow with
    // the square of the file's size.
    PeBuilder b;
    b.image_size = 0x81000;
    b.data.assign(0x80000, 0);
    b.import_rva = 0x1000;
    b.import_size = 0x40000;
    for (uint32_t d = 0; d < 0x2000; ++d) {
        b.put32(0x1000 + 20 * d + 12, 0x7F000);
        b.put32(0x1000 + 20 * d + 16, 0x40000);
    }
    for (uint32_t k = 0; k < 0x3F000 / 4; ++k) b.put32(0x40000 + 4 * k, 0x80000001);
    EXPECT_FALSE(parse(b.build()));
}

TEST(PeParser, ImportsThatEachCopyALongDllNameAreRefused) {
    // One descriptor naming a DLL of 20000 letters, with 2000 imports by ordinal: each import would hold its own
    // copy of the name, 40 MB from a file of 30 KB.
    PeBuilder b;
    b.image_size = 0x9000;
    b.data.assign(0x7000, 0);
    b.import_rva = 0x1000;
    b.import_size = 20;
    b.put32(0x1000 + 12, 0x1100);
    b.put32(0x1000 + 16, 0x6000);
    b.text(0x1100, std::string(20000, 'a'));
    for (uint32_t k = 0; k < 2000; ++k) b.put32(0x6000 + 4 * k, 0x80000001);
    EXPECT_FALSE(parse(b.build()));
    // Imports that a real module has stay well inside the budget.
    b.text(0x1100, "kernel32.dll");
    auto pe = parse(b.build());
    ASSERT_TRUE(pe);
    EXPECT_EQ(pe->imports.size(), 2000u);
}

TEST(PeParser, ALongNameOrdinalTableCostsNoAllocationPerEntry) {
    // A name table of a million entries in an image of zeros, every entry naming function 0.
    PeBuilder b = exports_module();
    b.image_size = 0x201000;
    b.put32(0x1000 + 24, 0xFFFFFFFF);  // NumberOfNames
    b.put32(0x1000 + 36, 0x2000);      // AddressOfNameOrdinals, past the section's data
    allocation_count = 0;
    auto pe = parse(b.build());
    ASSERT_TRUE(pe);
    EXPECT_LT(allocation_count.load(), 1000u);
    ASSERT_FALSE(pe->exports.empty());
    EXPECT_EQ(pe->exports[0].name, "first");  // the name at index 0 of the names table
}

TEST(PeParser, EntangledExportNamesAreRefused) {
    // Every export named by the same text, which runs to the image's end.
    PeBuilder b;
    b.image_size = 0x41000;
    b.data.assign(0x40000, 'a');
    b.export_rva = 0x1000;
    b.export_size = 0x40;
    b.put32(0x1000 + 16, 1);
    b.put32(0x1000 + 20, 0x1000);
    b.put32(0x1000 + 24, 0x1000);
    b.put32(0x1000 + 28, 0x2000);
    b.put32(0x1000 + 32, 0x6000);
    b.put32(0x1000 + 36, 0x9000);
    for (uint32_t i = 0; i < 0x1000; ++i) {
        b.put32(0x2000 + 4 * i, 0x20000);
        b.put32(0x6000 + 4 * i, 0x20000);
        b.put16(0x9000 + 2 * i, static_cast<uint16_t>(i));
    }
    EXPECT_FALSE(parse(b.build()));
}

TEST(PeParser, DirectoriesPointingPastTheImageGiveEmptyLists) {
    PeBuilder b;
    b.data.assign(0x100, 0);
    b.export_rva = 0xFFFFFFF0;
    b.export_size = 0xFFFFFFFF;
    b.import_rva = 0xFFFFFFF0;
    b.import_size = 100;
    b.reloc_rva = 0xFFFFFFFC;
    b.reloc_size = 0xFFFFFFFF;
    auto pe = parse(b.build());
    ASSERT_TRUE(pe);
    EXPECT_TRUE(pe->exports.empty());
    EXPECT_TRUE(pe->imports.empty());
    EXPECT_TRUE(pe->relocations.empty());
}

TEST(PeParser, SurvivesEveryTruncationAndRandomDamage) {
    PeBuilder b = exports_module();
    b.import_rva = 0x1040;
    b.import_size = 40;
    b.put32(0x1040 + 12, 0x1380);
    b.put32(0x1040 + 16, 0x1140);
    b.put32(0x1140, 0x1390);
    b.reloc_rva = 0x1200;
    b.reloc_size = 12;
    const std::vector<uint8_t> good = b.build();
    ASSERT_TRUE(parse(good));
    for (size_t n = 0; n < good.size(); n += 7) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        (void)parse(cut);
    }
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> f = good;
        int changes = 1 + round % 8;
        for (int i = 0; i < changes; ++i) {
            size_t at = random() % (round % 2 ? 0x200 : f.size());
            f[at] = static_cast<uint8_t>(random());
        }
        // Keep the image small so that each round stays quick.
        put_le32(f, 0x40 + 80, 0x3000);
        auto pe = parse(f);
        if (pe) {
            for (const PeImport& imp : pe->imports) EXPECT_LE(imp.dll.size(), pe->image.size() + 16);
        }
    }
}

}  // namespace
}  // namespace recomp::test
