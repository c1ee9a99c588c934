// The import listing over a real PE file: a small program built by the mingw-w64 i686 cross-compiler, which
// imports from msvcrt.dll, mapped into guest memory section by section.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "crt/crt_fixture.h"

namespace recomp::test {
namespace {

// Compiles a small program in dir and returns the bytes of the executable, or an empty vector when
// the compiler is missing or fails. The program calls functions that the runtime serves and one,
// _wcsupr, that the test expects to be unserved.
std::vector<uint8_t> build_program(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the source is complete on
    // disk before the compiler reads it.
    std::ofstream(dir / "p.c") << "#include <stdio.h>\n#include <string.h>\n#include <stdlib.h>\n"
                                  "#include <wchar.h>\n"
                                  "int main(int argc, char** argv) { char b[32]; wchar_t w[4] = L\"ab\";\n"
                                  "  _wcsupr(w); _vsnprintf(b, 4, argv[0], 0); sprintf(b, \"%d\", atoi(argv[0]));\n"
                                  "  return (int)strlen(b) + (int)w[0]; }\n";
    std::string command = "i686-w64-mingw32-gcc -O1 -o " + (dir / "p.exe").string() + " " + (dir / "p.c").string() +
                          " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(dir / "p.exe", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads a little-endian word; at + 3 must lie inside f. The last byte is widened to unsigned
// first, since 0x80 or more shifted by 24 would not fit an int.
uint32_t u32(const std::vector<uint8_t>& f, size_t at) {
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24;
}

using CrtPeFixtureTest = CrtTest;

TEST_F(CrtPeFixtureTest, ListsTheUnservedImportsOfAMingwProgram) {
    auto dir = std::filesystem::temp_directory_path() / ("crt_pe_" + std::to_string(::getpid()));
    std::vector<uint8_t> file = build_program(dir);
    std::filesystem::remove_all(dir);
    if (file.empty()) GTEST_SKIP() << "no i686-w64-mingw32-gcc";
    // The word at 0x3C gives the offset of the PE signature. The section count lies 6 bytes after
    // it, the optional header's size at 20 and that header itself at 24, with the image base at 28
    // and the size of all headers at 60 inside it.
    uint32_t pe = u32(file, 0x3C);
    uint32_t sections = file[pe + 6] | file[pe + 7] << 8;
    uint32_t optional_size = file[pe + 20] | file[pe + 21] << 8;
    uint32_t base = u32(file, pe + 24 + 28), headers = u32(file, pe + 24 + 60);
    put_bytes(base, file.data(), headers);
    for (uint32_t i = 0; i < sections; ++i) {
        // The section table follows the optional header, 40 bytes to an entry.
        size_t h = pe + 24 + optional_size + 40 * i;
        uint32_t rva = u32(file, h + 12), raw_size = u32(file, h + 16), raw = u32(file, h + 20);
        // Sections with no bytes in the file, such as .bss, are passed over.
        if (raw_size && raw + raw_size <= file.size()) put_bytes(base + rva, file.data() + raw, raw_size);
    }
    RunningModule exe;
    exe.name = "p.exe";
    exe.base = base;
    ctx.host->modules.insert(ctx.host->modules.begin(), exe);
    // The listing is given ctx alone, so it learns of the program through the module entry and the
    // headers mapped above.
    std::vector<std::string> unserved = crt::unserved_crt_imports(ctx);
    auto listed = [&](const std::string& n) {
        return std::find(unserved.begin(), unserved.end(), n) != unserved.end();
    };
    EXPECT_TRUE(listed("msvcrt.dll!_wcsupr"));
    EXPECT_FALSE(listed("msvcrt.dll!strlen"));
    EXPECT_FALSE(listed("msvcrt.dll!_vsnprintf"));
    EXPECT_FALSE(listed("msvcrt.dll!sprintf"));
    EXPECT_FALSE(listed("msvcrt.dll!atoi"));
    // rfind with position 0 tests for a prefix: imports from other libraries, such as
    // kernel32.dll, must not be listed.
    for (const std::string& n : unserved) EXPECT_EQ(n.rfind("msvcrt.dll!", 0), 0u) << n;
}

}  // namespace
}  // namespace recomp::test
