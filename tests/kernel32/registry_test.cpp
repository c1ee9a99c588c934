#include <filesystem>
#include <string>
#include <vector>

#include "host/registry/registry.h"
#include "kernel32/kernel_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t HKLM = 0x80000002u, HKCU = 0x80000001u;

class RegistryTest : public KernelTest {
protected:
    uint32_t reg(const char* name, std::initializer_list<uint32_t> args) { return service("advapi32.dll", name, args); }
    std::string file() const { return folder + "/recomp-registry.txt"; }
    uint32_t open_key(uint32_t top, std::string_view sub, uint32_t& handle) {
        uint32_t out = room(4);
        put32(out, 0xAAAAAAAAu);
        uint32_t r = reg("RegOpenKeyExA", {top, text(sub), 0, 0x20019, out});
        handle = read32(ctx, out);
        return r;
    }
    uint32_t create_key(uint32_t top, std::string_view sub, uint32_t& handle, uint32_t& disposition) {
        uint32_t out = room(4), disp = room(4);
        uint32_t r = reg("RegCreateKeyExA", {top, text(sub), 0, 0, 0, 0xF003F, 0, out, disp});
        handle = read32(ctx, out);
        disposition = read32(ctx, disp);
        return r;
    }
};

TEST_F(RegistryTest, CreatedKeysOpenInTheSameRun) {
    registry_load(ctx);
    uint32_t h = 0, d = 0;
    EXPECT_EQ(open_key(HKLM, "Software\\Maker", h), 2u);
    EXPECT_EQ(h, 0xAAAAAAAAu);
    EXPECT_EQ(create_key(HKLM, "Software\\Maker", h, d), 0u);
    EXPECT_EQ(h, 0x104u);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(create_key(HKCU, "software\\maker\\", h, d), 0u);
    EXPECT_EQ(d, 2u);
    EXPECT_EQ(open_key(HKLM, "SOFTWARE\\MAKER", h), 0u);
    EXPECT_EQ(h, 0x10Cu);
    EXPECT_EQ(reg("RegCloseKey", {h}), 0u);
    EXPECT_EQ(reg("RegCloseKey", {h}), 0u);
    EXPECT_FALSE(exists(file()));  // keys without values are never saved
}

TEST_F(RegistryTest, ValuesFromTheFile) {
    make_file(file(), "Software\\X\\Y=4:01000000\r\nsoftware\\x\\s=+1:+4142\nbad1=-4:00\nbad2=4:0G\nbad3=4\n"
                      "nocolon\nsoftware\\x\\odd=3:123\nSOFTWARE\\X\\Y=4:02000000\nsoftware\\x\\e=3:\nlast=1:ff");
    registry_load(ctx);
    const RegistryState& r = ctx.host->group<RegistryState>();
    EXPECT_EQ(r.values.size(), 5u);
    EXPECT_EQ(r.values.at("software\\x\\odd"), (RegistryValue{3, {0x12}}));
    EXPECT_EQ(r.values.at("software\\x\\s"), (RegistryValue{1, {0x04, 0x14}}));  // "+4", "14", the odd "2" ignored
    EXPECT_EQ(r.values.at("software\\x\\e"), (RegistryValue{3, {}}));
    EXPECT_EQ(r.values.at("last"), (RegistryValue{1, {0xFF}}));
    uint32_t h = 0;
    EXPECT_EQ(open_key(HKLM, "software\\x", h), 0u);
    uint32_t type = room(4), data = room(16), size = room(4);
    put32(size, 16);
    EXPECT_EQ(reg("RegQueryValueExA", {h, text("Y"), 0, type, data, size}), 0u);
    EXPECT_EQ(read32(ctx, type), 4u);
    EXPECT_EQ(read32(ctx, size), 4u);
    EXPECT_EQ(read32(ctx, data), 2u);  // the later line with the same path wins
    put32(size, 2);
    put32(data, 0xAAAAAAAAu);
    EXPECT_EQ(reg("RegQueryValueExA", {h, text("y"), 0, 0, data, size}), 234u);
    EXPECT_EQ(read32(ctx, size), 4u);
    EXPECT_EQ(read32(ctx, data), 0xAAAAAAAAu);
    put32(size, 0);
    EXPECT_EQ(reg("RegQueryValueExA", {h, text("y"), 0, 0, 0, size}), 0u);
    EXPECT_EQ(read32(ctx, size), 4u);
    EXPECT_EQ(reg("RegQueryValueExA", {h, text("missing"), 0, type, data, size}), 2u);
    uint32_t h2 = 0;
    EXPECT_EQ(open_key(HKCU, "\\Software\\X\\", h2), 0u);
    EXPECT_NE(h2, h);
    EXPECT_EQ(ctx.host->group<RegistryState>().open_keys.at(h2), "software\\x");
    EXPECT_EQ(open_key(HKLM, "software\\x\\y", h2), 2u);  // a value, not a key
}

TEST_F(RegistryTest, SettingAValueRewritesTheWholeFile) {
    make_file(file(), "software\\maker\\game\\zeta=1:00\nsoftware\\a=4:00000000\nbroken line\n");
    uint32_t h = 0, d = 0;
    EXPECT_EQ(create_key(HKLM, "Software\\Maker\\Game", h, d), 0u);  // loads the file on first use
    EXPECT_EQ(d, 2u);
    uint32_t v = room(4);
    put32(v, 1000);
    EXPECT_EQ(reg("RegSetValueExA", {h, text("Volume"), 0, 4, v, 4}), 0u);
    EXPECT_EQ(contents_of(file()),
              "software\\a=4:00000000\nsoftware\\maker\\game\\volume=4:e8030000\nsoftware\\maker\\game\\zeta=1:00\n");
    // The save's temporary file took the registry's name: nothing else is left in the folder.
    std::vector<std::string> in_folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        in_folder.push_back(entry.path().filename().string());
    EXPECT_EQ(in_folder, std::vector<std::string>{"recomp-registry.txt"});
    // An unknown handle puts the value under a path beginning with a backslash.
    EXPECT_EQ(reg("RegSetValueExA", {0x999, text("Top"), 0, 1, text("hi"), 3}), 0u);
    EXPECT_TRUE(contents_of(file()).starts_with("\\top=1:686900\n"));
}

// Only a "=" or a line feed keeps a name from being written as one line and read back as it was given (a "=" ends
// the path early, a line feed would let the name write a line of its own): such a name is refused with
// ERROR_INVALID_PARAMETER where Windows would store it. Every other byte is stored and written as given.
TEST_F(RegistryTest, NamesCannotInjectLines) {
    registry_load(ctx);
    uint32_t h = 0, d = 0;
    create_key(HKLM, "software\\maker", h, d);
    uint32_t v = room(4);
    put32(v, 1);
    for (const char* name : {"a=4:01\nevil", "x=y", "=", "\n"}) {
        EXPECT_EQ(reg("RegSetValueExA", {h, text(name), 0, 4, v, 4}), 87u) << name;
    }
    uint32_t h2 = 0;
    create_key(HKLM, "software\\evil=1:00\nsoftware", h2, d);
    EXPECT_EQ(reg("RegSetValueExA", {h2, text("v"), 0, 4, v, 4}), 87u);
    EXPECT_FALSE(exists(file()));  // nothing was stored, so nothing was written
    for (const char* name : {"fine", "tab\there", "line\rbreak", "ends\r", "del\x7F", "\x01one", "col:on"}) {
        EXPECT_EQ(reg("RegSetValueExA", {h, text(name), 0, 4, v, 4}), 0u) << name;
    }
    EXPECT_EQ(contents_of(file()),
              "software\\maker\\\x01one=4:01000000\n"
              "software\\maker\\col:on=4:01000000\n"
              "software\\maker\\del\x7F=4:01000000\n"
              "software\\maker\\ends\r=4:01000000\n"
              "software\\maker\\fine=4:01000000\n"
              "software\\maker\\line\rbreak=4:01000000\n"
              "software\\maker\\tab\there=4:01000000\n");
    // The file reads back to the same store: seven values, each under its name as given.
    RegistryState again = load_registry_file(folder, {});
    EXPECT_EQ(again.values.size(), 7u);
    EXPECT_EQ(again.values, ctx.host->group<RegistryState>().values);
}

// A value the file holds is never lost by a save, whatever bytes its name holds: the next start reads it back.
TEST_F(RegistryTest, EveryValueOfTheFileSurvivesASave) {
    const std::string lines = "software\\m\\\x7F=4:02000000\n"
                              "software\\m\\a\tb=4:03000000\n"
                              "software\\m\\cr\rhere=1:00\n"
                              "software\\m\\end\r=3:\r\n"
                              "software\\m\\sp ace =3:ff\n";
    make_file(file(), lines);
    registry_load(ctx);
    EXPECT_EQ(ctx.host->group<RegistryState>().values.size(), 5u);
    EXPECT_EQ(ctx.host->group<RegistryState>().values.at("software\\m\\end\r"), (RegistryValue{3, {}}));
    uint32_t h = 0, d = 0;
    create_key(HKLM, "software\\m", h, d);
    uint32_t v = room(4);
    put32(v, 9);
    EXPECT_EQ(reg("RegSetValueExA", {h, text("new"), 0, 4, v, 4}), 0u);
    EXPECT_EQ(contents_of(file()),
              "software\\m\\a\tb=4:03000000\n"
              "software\\m\\cr\rhere=1:00\n"
              "software\\m\\end\r=3:\n"
              "software\\m\\new=4:09000000\n"
              "software\\m\\sp ace =3:ff\n"
              "software\\m\\\x7F=4:02000000\n");  // in byte order: DEL comes after the letters
    RegistryState again = load_registry_file(folder, {});
    EXPECT_EQ(again.values.size(), 6u);
    EXPECT_EQ(again.values, ctx.host->group<RegistryState>().values);
}

TEST_F(RegistryTest, DefaultsAndTextThatIsNotUtf8) {
    make_file(file(), "software\\x\\v=1:00\n\xFF\xFE\n");
    RegistryState r = load_registry_file(folder, {{"Software\\Maker\\Name", "Caf\xC3\xA9"}});
    EXPECT_TRUE(r.values.count("software\\x\\v") == 0);
    EXPECT_EQ(r.values.at("software\\maker\\name"), (RegistryValue{1, {'C', 'a', 'f', 0xC3, 0xA9, 0}}));
    EXPECT_TRUE(r.keep_aside);
    EXPECT_TRUE(save_registry_file(r));
    EXPECT_EQ(contents_of(file() + ".bad"), "software\\x\\v=1:00\n\xFF\xFE\n");
    EXPECT_EQ(contents_of(file()), "software\\maker\\name=1:436166c3a900\n");
}

}  // namespace
}  // namespace recomp::test

namespace recomp::test {
namespace {

// The start-up reads the file with registry_load before any guest code runs.
TEST_F(RegistryTest, RegistryLoadReadsTheFileWithDefaults) {
    make_file(file(), "software\\x\\v=4:05000000\n");
    ctx.host->game_folder = folder;
    registry_load(ctx, {{"Software\\D", "d"}});
    const RegistryState& r = ctx.host->group<RegistryState>();
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(r.file_path, file());
    EXPECT_EQ(r.values.size(), 2u);
    EXPECT_EQ(r.values.at("software\\x\\v"), (RegistryValue{4, {5, 0, 0, 0}}));
}

}  // namespace
}  // namespace recomp::test
