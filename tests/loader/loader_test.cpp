/*
 * Checks the way a game's modules get from disk into guest memory: load_modules finds, reads,
 * parses and rebases them, place_and_bind copies the images in and fills their import slots, and
 * take_script_setup takes the leading set-up steps off a script. Images come from built fixture
 * files, or from PeBuilder where a test needs an odd layout. The Rebase tests compare an image
 * with an untouched copy; the BindTest tests read slots back through ctx and compare them with
 * export addresses or with host service addresses, which count up from 0xF0000000. LoadModulesTest
 * works on real files in a temporary folder, and a read that might hang or fill the memory runs in
 * a bounded child process.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cpu/dispatch.h"
#include "host/kernel32/time.h"
#include "host/script/frame_time.h"
#include "host/mod/service_registry.h"
#include "loader/bounded_child.h"
#include "loader/game_files.h"
#include "loader/module_loader.h"
#include "support/guest_fixture.h"
#include "support/pe_builder.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty vector, not an error: the iterator over a stream that
// failed to open is at its end from the start.
std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Tests that use the fixture files ask this first and skip themselves, so they must call it before
// fixture() or modules().
bool have_fixtures() { return !std::string(RECOMP_PE_FIXTURES).empty(); }

// A file that doesn't parse is reported by a non-fatal check, since ASSERT can't be used in a
// function that returns a value; the caller then goes on with an empty image.
PeImage fixture(const char* name) {
    auto pe = parse_pe(read_file(fs::path(RECOMP_PE_FIXTURES) / name));
    EXPECT_TRUE(pe) << name;
    return pe ? *pe : PeImage{};
}

// The offset counts from the start of the image, not from address 0, and isn't checked: offset + 4
// must lie within the image. The copy by memcpy allows for relocated words that aren't aligned.
uint32_t word_at(const std::vector<uint8_t>& image, uint32_t offset) {
    uint32_t w;
    std::memcpy(&w, image.data() + offset, 4);
    return w;
}

// Each of the three counts is 1 in one of these lines, so each word's singular is seen; 0 takes
// the plural.
TEST(LoadSummary, CountsOfOneTakeTheSingular) {
    EXPECT_EQ(load_summary(7, 9025, 1), "7 modules loaded, 9025 functions, 1 import for the runtime");
    EXPECT_EQ(load_summary(1, 1, 0), "1 module loaded, 1 function, 0 imports for the runtime");
    EXPECT_EQ(load_summary(3, 3, 3), "3 modules loaded, 3 functions, 3 imports for the runtime");
}

// rebase_image changes the image in place, so each base starts from a fresh copy and the original
// stays as the measure.
TEST(Rebase, MovesEveryRelocatedWordByTheBaseDifference) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    for (const char* name : {"fixbase.dll", "fixuser.dll", "fixapp.exe"}) {
        PeImage original = fixture(name);
        for (uint32_t base : {0x12000000u, 0x400000u, 0x10000u}) {
            PeImage pe = original;
            rebase_image(pe, base);
            // Unsigned, so a move to a lower base wraps and still adds up: from 0x10000000 to
            // 0x400000 the delta is 0xF0400000, and 0x10001000 plus that is 0x00401000.
            const uint32_t delta = base - original.image_base;
            // With no relocations the loop below would compare nothing and pass.
            ASSERT_FALSE(original.relocations.empty());
            std::vector<bool> moved(original.image.size(), false);
            for (uint32_t r : original.relocations) {
                // Relocations are held as addresses at the image's base, so the base comes off to
                // index the bytes.
                uint32_t offset = r - original.image_base;
                EXPECT_EQ(word_at(pe.image, offset), word_at(original.image, offset) + delta) << name;
                // A relocation covers a whole 32-bit word, so its four bytes are left out of the
                // unchanged-bytes check.
                for (int i = 0; i < 4; ++i) moved[offset + i] = true;
            }
            // Every byte outside a relocated word must stay as it was. This one is fatal, so that
            // a wrong image stops at its first bad byte instead of reporting thousands.
            for (size_t i = 0; i < moved.size(); ++i)
                if (!moved[i]) {
                    ASSERT_EQ(pe.image[i], original.image[i]) << name << " byte " << i;
                }
            EXPECT_EQ(pe.image_base, base);
            EXPECT_EQ(pe.entry_point, original.entry_point + delta);
            for (size_t i = 0; i < pe.exports.size(); ++i)
                EXPECT_EQ(pe.exports[i].address, original.exports[i].address + delta);
            for (size_t i = 0; i < pe.imports.size(); ++i)
                EXPECT_EQ(pe.imports[i].slot, original.imports[i].slot + delta);
            for (size_t i = 0; i < pe.relocations.size(); ++i)
                EXPECT_EQ(pe.relocations[i], original.relocations[i] + delta);
        }
    }
}

// One relocation block for the page at 0x2000: 8 bytes of header and four 2-byte entries. In an
// entry the top four bits are the type (3, a 32-bit word) and the rest the offset in the page, so
// 0x3FFC means 0x2FFC. The two zero entries are padding.
TEST(Rebase, SkipsRelocationsOutsideTheImageAndRefusesAnImagePast4GiB) {
    PeBuilder b;
    b.data.assign(0x100, 0);
    b.reloc_rva = 0x1000;
    b.reloc_size = 16;
    b.put32(0x1000, 0x2000);
    b.put32(0x1004, 16);
    b.put16(0x1008, 0x3FFE);  // the word at 0x2FFE runs past the image's end (0x3000)
    b.put16(0x100A, 0x3FFC);  // the last whole word
    b.put32(0x100C, 0);
    b.entry_rva = 0;
    auto pe = parse_pe(b.build());
    ASSERT_TRUE(pe);
    // The parser drops the padding but keeps the word that runs past the end, so it is
    // rebase_image that has to leave that one alone.
    ASSERT_EQ(pe->relocations.size(), 2u);
    PeImage moved = *pe;
    rebase_image(moved, 0x10010000);
    // The word was 0 and the image moved from 0x10000000 to 0x10010000, so it now holds the delta
    // alone.
    EXPECT_EQ(word_at(moved.image, 0x2FFC), 0x10000u);
    EXPECT_EQ(moved.image.size(), 0x3000u);
    // An entry point of 0 stays 0 and isn't moved by the delta.
    EXPECT_EQ(moved.entry_point, 0u);
    PeImage high = *pe;
    // 0xFFFFE000 + 0x3000 is 0x100001000, past the 32-bit address space.
    EXPECT_FAILURE(rebase_image(high, 0xFFFFE000), "a game file doesn't fit in the game's memory at its base");
}

class BindTest : public GuestTest {
protected:
    std::vector<LoadedModule> modules() {
        std::vector<LoadedModule> list;
        // The order matters: tests take the modules by index (app 0, user 1, base 2), and host
        // services are numbered as this order first meets them.
        const std::pair<const char*, uint32_t> table[] = {
            {"fixapp.exe", 0x400000}, {"fixuser.dll", 0x11000000}, {"fixbase.dll", 0x12000000}};
        for (const auto& [name, base] : table) {
            PeImage pe = fixture(name);
            rebase_image(pe, base);
            list.push_back(LoadedModule{name, std::move(pe)});
        }
        return list;
    }
    // Finds the guest address of an import's slot. An import by ordinal is asked for as "#7", and
    // the DLL name must match exactly as parsed. A missing import is reported and gives 0, so the
    // caller's read goes on at address 0.
    static uint32_t slot(const LoadedModule& m, const std::string& dll, const std::string& name) {
        for (const PeImport& i : m.pe.imports)
            if (i.dll == dll && (i.name ? *i.name : "#" + std::to_string(i.ordinal)) == name) return i.slot;
        ADD_FAILURE() << "no import " << dll << "!" << name;
        return 0;
    }
    // A given name chooses the export; without one, the ordinal does.
    static uint32_t export_address(const LoadedModule& m, const std::string& name, uint32_t ordinal = 0) {
        for (const PeExport& e : m.pe.exports)
            if (name.empty() ? e.ordinal == ordinal : e.name == name) return e.address;
        ADD_FAILURE() << "no export " << name;
        return 0;
    }
};

TEST_F(BindTest, BindsToExportsOrToOneServicePerName) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    std::vector<LoadedModule> list = modules();
    place_and_bind(ctx, list);
    const LoadedModule &app = list[0], &user = list[1], &base = list[2];
    // The images are in place.
    EXPECT_EQ(get_bytes(0x12000000, 2), (std::vector<uint8_t>{'M', 'Z'}));
    EXPECT_EQ(get_bytes(user.pe.image_base + 0x1000, 16),
              std::vector<uint8_t>(user.pe.image.begin() + 0x1000, user.pe.image.begin() + 0x1010));
    // Exports of loaded modules: by name, by ordinal, data.
    EXPECT_EQ(read32(ctx, slot(user, "fixbase.dll", "fix_add")), export_address(base, "fix_add"));
    EXPECT_EQ(read32(ctx, slot(user, "fixbase.dll", "#2")), export_address(base, "", 2));
    // For exported data the slot holds the address of the data, not its contents.
    EXPECT_EQ(read32(ctx, slot(user, "fixbase.dll", "fix_table")), export_address(base, "fix_table"));
    // fixapp.exe stands before fixuser.dll in the list, so an import must also find the exports of
    // a module placed after its own.
    EXPECT_EQ(read32(ctx, slot(app, "fixuser.dll", "user_sum")), export_address(user, "user_sum"));
    // Host services: one entry per display name, in binding order.
    ASSERT_EQ(ctx.host_imports.size(), 3u);
    EXPECT_EQ(ctx.host_imports[0].name, "kernel32.dll!GetLastError");
    EXPECT_NE(ctx.host_imports[0].handler, nullptr);
    EXPECT_EQ(ctx.host_imports[1].name, "kernel32.dll!GetVersion");
    EXPECT_EQ(ctx.host_imports[2].name, "absent.dll!#7");
    // An import that has no handler is still bound: it gets an entry and an address of its own,
    // and its name stays known.
    EXPECT_EQ(ctx.host_imports[2].handler, nullptr);
    EXPECT_EQ(read32(ctx, slot(app, "kernel32.dll", "GetLastError")), 0xF0000000u);
    // A second module importing the same service gets the same address; entry i of host_imports is
    // at 0xF0000000 + i.
    EXPECT_EQ(read32(ctx, slot(user, "kernel32.dll", "GetLastError")), 0xF0000000u);
    EXPECT_EQ(read32(ctx, slot(app, "kernel32.dll", "GetVersion")), 0xF0000001u);
    EXPECT_EQ(read32(ctx, slot(user, "absent.dll", "#7")), 0xF0000002u);
    // A service found by its import's name is what every slot of that name holds; a name nobody imports has none.
    EXPECT_EQ(bound_host_service(ctx, "kernel32.dll!GetVersion"), read32(ctx, slot(app, "kernel32.dll", "GetVersion")));
    EXPECT_EQ(bound_host_service(ctx, "absent.dll!#7"), read32(ctx, slot(user, "absent.dll", "#7")));
    EXPECT_EQ(bound_host_service(ctx, "kernel32.dll!GetVersionExA"), 0u);
    EXPECT_EQ(bound_host_service(ctx, "fixbase.dll!fix_add"), 0u) << "an export of a loaded module is no service";
}

// An export that a loaded module lacks doesn't stop the binding: the import becomes a host service
// under its full name.
TEST_F(BindTest, ExportMissingFromALoadedModuleGoesToTheHost) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    std::vector<LoadedModule> list = modules();
    for (PeExport& e : list[2].pe.exports)
        if (e.name == "fix_add") e.name = "renamed";
    place_and_bind(ctx, list);
    // After fixapp.exe's two kernel32 services and fixuser.dll's absent.dll!#7.
    EXPECT_EQ(read32(ctx, slot(list[1], "fixbase.dll", "fix_add")), 0xF0000003u);
    ASSERT_EQ(ctx.host_imports.size(), 4u);
    EXPECT_EQ(ctx.host_imports[3].name, "fixbase.dll!fix_add");
}

TEST_F(BindTest, SlotOutsideItsImageIsNotWritten) {
    PeBuilder b;
    b.data.assign(0x400, 0);
    b.import_rva = 0x1000;
    b.import_size = 40;
    b.put32(0x1000, 0x1100);            // names here
    b.put32(0x1000 + 12, 0x1300);
    b.put32(0x1000 + 16, 0x00100000);   // address table far past the image
    // An import by name points at a 2-byte hint with the text after it, so the name itself starts
    // at 0x1322.
    b.put32(0x1100, 0x1320);
    b.text(0x1300, "kernel32.dll");
    b.text(0x1322, "GetVersion");
    auto pe = parse_pe(b.build());
    ASSERT_TRUE(pe);
    rebase_image(*pe, 0x11000000);
    std::vector<LoadedModule> list{{"odd.dll", *pe}};
    place_and_bind(ctx, list);
    // The import still gets its service entry; only the write to the slot, at 0x11000000 +
    // 0x00100000, is left out.
    ASSERT_EQ(ctx.host_imports.size(), 1u);
    EXPECT_EQ(read32(ctx, 0x11100000), 0u);
}

TEST_F(BindTest, SameImportAtSeveralSlotsSharesOneService) {
    PeBuilder b;
    b.data.assign(0x400, 0);
    b.import_rva = 0x1000;
    b.import_size = 60;
    // Two descriptors of KERNEL32.DLL importing GetVersion, and dplayx.dll's ordinal 1.
    for (uint32_t d : {0u, 1u}) {
        // These descriptors have no separate names table (their first word stays 0), so the names
        // are read from the address table, whose words binding then overwrites.
        b.put32(0x1000 + 20 * d + 12, 0x1300);
        b.put32(0x1000 + 20 * d + 16, 0x1200 + 0x10 * d);
        b.put32(0x1200 + 0x10 * d, 0x1320);
    }
    b.put32(0x1000 + 40 + 12, 0x1340);
    b.put32(0x1000 + 40 + 16, 0x1240);
    // The top bit marks an import by ordinal; the low bits are the ordinal, 1.
    b.put32(0x1240, 0x80000001);
    b.text(0x1300, "KERNEL32.DLL");
    b.text(0x1322, "GetVersion");
    b.text(0x1340, "dplayx.dll");
    auto pe = parse_pe(b.build());
    ASSERT_TRUE(pe);
    std::vector<LoadedModule> list{{"game.exe", *pe}};
    place_and_bind(ctx, list);
    ASSERT_EQ(ctx.host_imports.size(), 2u);
    // The DLL name is put in lower case, so the spelling in the import table doesn't split one
    // service into two.
    EXPECT_EQ(ctx.host_imports[0].name, "kernel32.dll!GetVersion");
    EXPECT_EQ(ctx.host_imports[1].name, "dplayx.dll!#1");
    // Compared with the registry's own answer, so the check holds whether or not that service has
    // a handler.
    EXPECT_EQ(ctx.host_imports[1].handler, resolve_host_import("dplayx.dll", "#1"));
    EXPECT_EQ(read32(ctx, 0x10001200), 0xF0000000u);
    EXPECT_EQ(read32(ctx, 0x10001210), 0xF0000000u);
    EXPECT_EQ(read32(ctx, 0x10001240), 0xF0000001u);
}

// The set-up steps are errors:, watch: and clock:frames, each optional, taken from the front of
// the queue in that order.
TEST_F(BindTest, ScriptSetUpSteps) {
    PeImage pe;
    // One export has a name and one only an ordinal; a watch on the module takes both, hence the
    // counts of 2 below.
    pe.exports = {{std::string("first"), 0x11001000, 1}, {std::nullopt, 0x11002000, 2}};
    std::vector<LoadedModule> list{{"tools.dll", pe}};
    struct Case {
        std::vector<std::string> steps;
        bool trace;
        std::optional<uint32_t> error_function;
        size_t watched;
        size_t left;
    };
    // The errors: value is hexadecimal, in either case, with an optional plus sign. 123456789
    // doesn't fit in 32 bits, so tracing goes on with no error function, while 00000000FF is long
    // but fits. A watch: on a module that isn't loaded is still taken off the queue. Step names
    // are matched by case, module names aren't.
    const Case cases[] = {
        {{"errors:", "x"}, true, std::nullopt, 0, 1},
        {{"errors:+4A3f00", "watch:TOOLS.DLL", "x"}, true, 0x4a3f00, 2, 1},
        {{"errors:123456789"}, true, std::nullopt, 0, 0},
        {{"errors:00000000FF"}, true, 0xFF, 0, 0},
        {{"watch:tools.dll", "errors:1"}, false, std::nullopt, 2, 1},
        {{"watch:other.dll"}, false, std::nullopt, 0, 0},
        {{"ERRORS:1", "watch:tools.dll"}, false, std::nullopt, 0, 2},
        {{"wait:1"}, false, std::nullopt, 0, 1},
        {{"clock:frames", "errors:1"}, false, std::nullopt, 0, 1},
        {{"errors:1", "watch:tools.dll", "clock:frames", "x"}, true, 0x1, 2, 1},
        {{"watch:tools.dll", "clock:frames"}, false, std::nullopt, 2, 0},
        {{"clock:wall", "x"}, false, std::nullopt, 0, 1},
        // Each in its order and once: the first that comes out of that order, or again, ends the leading steps
        // (the runner ends the run when it comes to it), with the steps after it.
        {{"watch:tools.dll", "errors:1", "clock:frames"}, false, std::nullopt, 2, 2},
        {{"errors:1", "clock:frames", "watch:tools.dll"}, true, 0x1, 0, 1},
        {{"errors:1", "errors:2", "watch:tools.dll"}, true, 0x1, 0, 2},
        {{"watch:tools.dll", "watch:tools.dll"}, false, std::nullopt, 2, 1},
        {{"clock:frames", "clock:frames"}, false, std::nullopt, 0, 1},
    };
    for (const Case& c : cases) {
        // All cases share one ctx, so what the last one set is cleared first.
        ctx.trace_calls = false;
        ctx.error_function.reset();
        ctx.watched.clear();
        std::deque<std::string> steps(c.steps.begin(), c.steps.end());
        take_script_setup(ctx, steps, list);
        EXPECT_EQ(ctx.trace_calls, c.trace) << c.steps[0];
        EXPECT_EQ(ctx.error_function, c.error_function) << c.steps[0];
        EXPECT_EQ(ctx.watched.size(), c.watched) << c.steps[0];
        EXPECT_EQ(steps.size(), c.left) << c.steps[0];
        // "clock:frames" taken switches the run to frame time; nothing else does.
        const auto taken_end = c.steps.end() - static_cast<std::ptrdiff_t>(c.left);
        // Steps leave from the front, so those before taken_end were taken: of "errors:1",
        // "clock:frames", "watch:tools.dll" with one left, the first two, and frame time is on.
        const bool frames = std::find(c.steps.begin(), taken_end, "clock:frames") != taken_end;
        EXPECT_EQ(frame_time_on(), frames) << c.steps[0];
        if (frames) {
            EXPECT_EQ(mod_tick_count(ctx), kFrameTimeTicks) << c.steps[0];
        }
        // Frame time isn't part of ctx, so it would stay on into the next case and the tests after
        // it.
        stop_frame_time();
    }
    std::deque<std::string> steps{"watch:Tools.Dll"};
    ctx.watched.clear();
    take_script_setup(ctx, steps, list);
    // Watched functions are keyed by guest address, with the export's name as the value; one
    // without a name has an empty text.
    EXPECT_EQ(ctx.watched[0x11001000], "first");
    EXPECT_EQ(ctx.watched[0x11002000], "");
}

class LoadModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("recomp-load-" + std::to_string(getpid()));
        // A folder left by an earlier run with the same id would bring its files into this one.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(LoadModulesTest, FailuresNameTheProblem) {
    GameDescription d;
    d.modules = {{"Game.exe", "", "", 0x400000}};
    EXPECT_FAILURE(load_modules(d, root.string()), "Game.exe is missing from " + root.string());
    std::ofstream(root / "GAME.EXE") << "this is no Windows program, though it is long enough to be checked......";
    EXPECT_FAILURE(load_modules(d, root.string()), "a game file isn't a 32-bit Windows program");
    // File names are matched without regard to case, so the old file has to go before the
    // directory can be the one found.
    fs::remove(root / "GAME.EXE");
    fs::create_directories(root / "game.exe");
    EXPECT_FAILURE(load_modules(d, root.string()), "a game file can't be read: Is a directory");
}

// The loader reads a module as the check takes it, so that a name that has become a named pipe, a device or a huge
// file since the check stops the run with what it is, at once and in bounded memory (each read in a child process
// whose memory is bounded and whose time is guarded), rather than hanging it or filling the memory.
TEST_F(LoadModulesTest, TheReadTakesOnlyARegularFileNoLargerThanAnyModule) {
    GameDescription d;
    d.modules = {{"Game.exe", "", "", 0x400000}};
    const fs::path file = root / "GAME.EXE";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string failure;
    };
    const Case cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
         "a game file can't be read: Is a named pipe"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); },
         "a game file can't be read: Is a device"},
        {"a sparse file of 20 GB",
         [&] {
             std::ofstream(file).put('x');
             fs::resize_file(file, uint64_t(20) << 30);
         },
         std::string("a game file can't be read: ") + std::strerror(EFBIG)},
        {"a file a byte larger than the largest module",
         [&] {
             std::ofstream(file).put('x');
             fs::resize_file(file, kLargestModuleFile + 1);
         },
         std::string("a game file can't be read: ") + std::strerror(EFBIG)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the last case's file, since mkfifo and create_symlink fail on a name that exists.
        // A link is removed itself, not what it points to.
        fs::remove_all(file);
        c.make();
        // The child hands back the failure as text, because an exception can't cross from one
        // process to another.
        EXPECT_EQ(text_of_bounded_child([&] { return failure_of([&] { load_modules(d, root.string()); }); }),
                  c.failure);
    }
}

TEST_F(LoadModulesTest, NamesModulesInLowerCaseAndMovesThemToTheirBases) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    fs::create_directories(root / "bin");
    // The description below spells both the folder and the file differently from the disk, so each
    // part of the path has to be found without regard to case.
    fs::copy_file(fs::path(RECOMP_PE_FIXTURES) / "fixbase.dll", root / "bin" / "FixBase.DLL");
    GameDescription d;
    d.modules = {{"BIN/FIXBASE.dll", "", "", 0x15000000}};
    std::vector<LoadedModule> list = load_modules(d, root.string());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "fixbase.dll");
    EXPECT_EQ(list[0].pe.image_base, 0x15000000u);
    // Only 0x1000 bytes lie between this base and the end of the 32-bit address space.
    d.modules[0].base = 0xFFFFF000;
    EXPECT_FAILURE(load_modules(d, root.string()), "a game file doesn't fit in the game's memory at its base");
}

// An image may take the bytes up to the next module's base, and below the guest heap when it lies below it.
TEST_F(LoadModulesTest, AModuleReachingItsNeighbourDoesNotFit) {
    PeBuilder b;  // an image of 0x3000 bytes
    b.data.assign(0x100, 1);
    const std::vector<uint8_t> file = b.build();
    std::ofstream(root / "a.dll", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    std::ofstream(root / "b.dll", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    struct Case {
        uint64_t a, b;
        bool fits;
    };
    // Each image takes 0x3000 bytes, so one at 0x11000000 ends at 0x11003000: a neighbour there
    // fits and one at 0x11002000 doesn't, whichever is listed first. From 0x1FFFD000 it ends at
    // 0x20000000, just below the guest heap; from 0xFFFFD000 it ends exactly at 4 GiB, which is
    // allowed.
    const Case cases[] = {
        {0x11000000, 0x11003000, true},  {0x11000000, 0x11002000, false}, {0x11003000, 0x11000000, true},
        {0x1FFFD000, 0x11000000, true},  {0x1FFFE000, 0x11000000, false}, {0xFFFFD000, 0x11000000, true},
        {0xFFFFE000, 0x11000000, false},
    };
    for (const Case& c : cases) {
        GameDescription d;
        d.modules = {{"a.dll", "", "", c.a}, {"b.dll", "", "", c.b}};
        EXPECT_EQ(failure_of([&] { load_modules(d, root.string()); }),
                  c.fits ? "(no failure)" : "a game file doesn't fit in the game's memory at its base")
            << std::hex << c.a << " " << c.b;
    }
}

}  // namespace
}  // namespace recomp::test
