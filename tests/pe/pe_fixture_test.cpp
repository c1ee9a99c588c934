// The parser against real modules built by the mingw-w64 cross-compiler, checked against objdump's reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "pe/pe_image.h"

namespace recomp::test {
namespace {

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// What objdump -p says about a module.
struct Reading {
    uint32_t image_base = 0, entry_rva = 0, image_size = 0;
    std::vector<PeImport> imports;
    std::map<uint32_t, std::pair<uint32_t, std::string>> exports;  // ordinal -> (rva, name)
    std::vector<uint32_t> relocations;
};

Reading objdump(const std::string& path) {
    Reading r;
    std::istringstream in(run(std::string(RECOMP_OBJDUMP) + " -p '" + path + "'"));
    std::string line;
    const std::regex field(R"(^(ImageBase|AddressOfEntryPoint|SizeOfImage)\s+([0-9a-fA-F]+))");
    const std::regex descriptor(R"(^\s*[0-9a-f]{8}\s+([0-9a-f]{8}) [0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8} ([0-9a-f]{8})\s*$)");
    const std::regex dll_name(R"(^\s*DLL Name: (.*)$)");
    const std::regex thunk(R"(^\s+([0-9a-f]+)\s+(\d+)\s+(\S+))");
    const std::regex export_entry(R"(^\s*\[\s*(\d+)\] \+base\[\s*(\d+)\] ([0-9a-f]+) Export RVA)");
    const std::regex export_name(R"(^\s*\[\s*(\d+)\] (\S+)\s*$)");
    const std::regex reloc(R"(^\s*reloc\s+\d+ offset\s+[0-9a-f]+ \[([0-9a-f]+)\] (\S+))");
    std::smatch m;
    uint32_t first_thunk = 0, k = 0, export_base = 1;
    std::string dll;
    enum { none, thunks, names } section = none;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, field)) {
            uint32_t v = static_cast<uint32_t>(std::stoul(m[2], nullptr, 16));
            if (m[1] == "ImageBase") r.image_base = v;
            else if (m[1] == "AddressOfEntryPoint") r.entry_rva = v;
            else r.image_size = v;
        } else if (std::regex_search(line, m, descriptor)) {
            first_thunk = static_cast<uint32_t>(std::stoul(m[2], nullptr, 16));
        } else if (std::regex_search(line, m, dll_name)) {
            dll = m[1];
            for (char& c : dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            k = 0;
            section = none;
        } else if (line.find("Hint/Ord Member-Name") != std::string::npos) {
            section = thunks;
        } else if (line.find("Export Address Table -- Ordinal Base") != std::string::npos) {
            export_base = static_cast<uint32_t>(std::stoul(line.substr(line.rfind(' ') + 1)));
            section = none;
        } else if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
            section = names;
        } else if (line.find_first_not_of(" \t") == std::string::npos) {
            section = none;
        } else if (section == thunks && std::regex_search(line, m, thunk)) {
            uint32_t t = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
            PeImport imp;
            imp.dll = dll;
            if (t & 0x80000000u) imp.ordinal = static_cast<uint16_t>(std::stoul(m[2]));
            else imp.name = m[3];
            imp.slot = r.image_base + first_thunk + 4 * k++;
            r.imports.push_back(imp);
        } else if (std::regex_search(line, m, export_entry)) {
            r.exports[static_cast<uint32_t>(std::stoul(m[2]))].first =
                static_cast<uint32_t>(std::stoul(m[3], nullptr, 16));
        } else if (section == names && std::regex_search(line, m, export_name)) {
            r.exports[export_base + static_cast<uint32_t>(std::stoul(m[1]))].second = m[2];
        } else if (std::regex_search(line, m, reloc)) {
            if (m[2] == "HIGHLOW") r.relocations.push_back(r.image_base + static_cast<uint32_t>(std::stoul(m[1], nullptr, 16)));
        }
    }
    return r;
}

class PeFixtures : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (std::string(RECOMP_PE_FIXTURES).empty()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    }
    std::string path() const { return std::string(RECOMP_PE_FIXTURES) + "/" + GetParam(); }
};

TEST_P(PeFixtures, AgreesWithObjdump) {
    std::vector<uint8_t> bytes = read_file(path());
    ASSERT_FALSE(bytes.empty()) << path();
    auto pe = parse_pe(bytes);
    ASSERT_TRUE(pe);
    Reading r = objdump(path());
    ASSERT_NE(r.image_size, 0u) << "objdump gave no reading";
    EXPECT_EQ(pe->image_base, r.image_base);
    EXPECT_EQ(pe->image.size(), r.image_size);
    EXPECT_EQ(pe->entry_point, r.image_base + r.entry_rva);

    ASSERT_EQ(pe->imports.size(), r.imports.size());
    for (size_t i = 0; i < r.imports.size(); ++i) {
        EXPECT_EQ(pe->imports[i].dll, r.imports[i].dll) << i;
        EXPECT_EQ(pe->imports[i].name, r.imports[i].name) << i;
        EXPECT_EQ(pe->imports[i].ordinal, r.imports[i].ordinal) << i;
        EXPECT_EQ(pe->imports[i].slot, r.imports[i].slot) << i;
    }
    ASSERT_EQ(pe->exports.size(), r.exports.size());
    for (const PeExport& e : pe->exports) {
        auto it = r.exports.find(e.ordinal);
        ASSERT_NE(it, r.exports.end()) << e.ordinal;
        EXPECT_EQ(e.address, r.image_base + it->second.first);
        EXPECT_EQ(e.name.value_or(""), it->second.second);
    }
    EXPECT_EQ(pe->relocations, r.relocations);
    EXPECT_FALSE(pe->relocations.empty());
}

INSTANTIATE_TEST_SUITE_P(Modules, PeFixtures, ::testing::Values("fixbase.dll", "fixuser.dll", "fixapp.exe"));

TEST(PeFixtureModules, HoldWhatTheLoaderTestsRelyOn) {
    if (std::string(RECOMP_PE_FIXTURES).empty()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    auto base = parse_pe(read_file(std::string(RECOMP_PE_FIXTURES) + "/fixbase.dll"));
    auto user = parse_pe(read_file(std::string(RECOMP_PE_FIXTURES) + "/fixuser.dll"));
    auto app = parse_pe(read_file(std::string(RECOMP_PE_FIXTURES) + "/fixapp.exe"));
    ASSERT_TRUE(base && user && app);
    EXPECT_TRUE(base->is_dll);
    EXPECT_FALSE(app->is_dll);
    // fix_hidden is exported by ordinal 2 only, and fixuser.dll imports it so.
    bool hidden = false;
    for (const PeExport& e : base->exports) hidden |= e.ordinal == 2 && !e.name;
    EXPECT_TRUE(hidden);
    bool by_ordinal = false, absent = false;
    for (const PeImport& i : user->imports) {
        by_ordinal |= i.dll == "fixbase.dll" && i.ordinal == 2 && !i.name;
        absent |= i.dll == "absent.dll" && i.ordinal == 7;
    }
    EXPECT_TRUE(by_ordinal);
    EXPECT_TRUE(absent);
}

TEST(PeFixtureModules, DamagedModulesNeverBreakTheParser) {
    if (std::string(RECOMP_PE_FIXTURES).empty()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    const std::vector<uint8_t> good = read_file(std::string(RECOMP_PE_FIXTURES) + "/fixuser.dll");
    auto pe = parse_pe(good);
    ASSERT_TRUE(pe);
    const uint32_t pe_at = good[0x3C] | good[0x3D] << 8;
    std::mt19937 random(777);
    int parsed = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> f = good;
        for (int i = 0; i < 1 + round % 16; ++i) f[random() % f.size()] = static_cast<uint8_t>(random());
        // Keep SizeOfImage as it was, so that each round stays small.
        std::copy(good.begin() + pe_at + 80, good.begin() + pe_at + 84, f.begin() + pe_at + 80);
        if (auto damaged = parse_pe(f)) {
            ++parsed;
            EXPECT_EQ(damaged->image.size(), pe->image.size());
            EXPECT_LE(damaged->imports.size(), damaged->image.size() / 4);
        }
    }
    EXPECT_GT(parsed, 0);
}

}  // namespace
}  // namespace recomp::test
