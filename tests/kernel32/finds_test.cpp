/*
 * Runs the file search services against real files in a temporary game folder and reads the
 * results back from guest memory. The tests share one 320-byte find record, which a successful
 * FindFirstFileA or FindNextFileA overwrites, so a name or size has to be read before the next
 * call. Offset 0 holds the attributes, 32 the size and 44 the name.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "host/kernel32/finds.h"
#include "host/kernel32/paths.h"
#include "kernel32/kernel_fixture.h"

namespace recomp::test {
namespace {

class FindTest : public KernelTest {
protected:
    uint32_t data = room(320);
    std::string name() const { return get_cstr(data + 44); }
    // Every name a search yields, in order.
    std::vector<std::string> all(std::string_view pattern) {
        std::vector<std::string> names;
        uint32_t h = k32("FindFirstFileA", {text(pattern), data});
        if (h == 0xFFFFFFFFu) return names;
        // FindFirstFileA has already put the first match in the record, so the name is taken
        // before FindNextFileA replaces it.
        do names.push_back(name());
        while (k32("FindNextFileA", {h, data}));
        k32("FindClose", {h});
        return names;
    }
};

TEST_F(FindTest, WildcardMatch) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"", "", true},          {"", "a", false},          {"*", "", true},          {"*", "anything", true},
        {"?", "a", true},        {"?", "", false},          {"?", "ab", false},       {"*.*", "noext", false},
        {"*.*", "a.b", true},    {"*.SAV", "game1.sav", true}, {"x*.dat", "X12.DAT", true}, {"x*.dat", "y.dat", false},
        {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYbZ", false}, {"?\xC3\xA9", "x\xC3\xA9", true},
        {"??", "\xC3\xA9", true}, {"\xC3\x89", "\xC3\xA9", false}, {"**?", "q", true},
    };
    for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FindTest, SortedSnapshotsFilteredWithoutCase) {
    make_file(host("save/b.sav"), "bb");
    make_file(host("save/A.SAV"), "a");
    make_file(host("save/c.txt"), "c");
    uint32_t h = k32("FindFirstFileA", {text("C:\\GAME\\SAVE\\*.sav"), data});
    EXPECT_EQ(h, 0x104u);
    EXPECT_EQ(name(), "A.SAV");
    EXPECT_EQ(read32(ctx, data), 32u);
    EXPECT_EQ(read32(ctx, data + 32), 1u);
    // In byte order a0.sav falls between A.SAV and b.sav, so a search that read the folder again
    // would yield it next.
    make_file(host("save/a0.sav"), "later");  // not in the snapshot
    EXPECT_EQ(k32("FindNextFileA", {h, data}), 1u);
    EXPECT_EQ(name(), "b.sav");
    EXPECT_EQ(read32(ctx, data + 32), 2u);
    EXPECT_EQ(k32("FindNextFileA", {h, data}), 0u);
    EXPECT_EQ(last_error(), 18u);
    EXPECT_EQ(k32("FindClose", {h}), 1u);
    // Cleared so that the 18 below must come from the call on the closed handle, not from the
    // earlier end of the search.
    ctx.host->last_error = 0;
    EXPECT_EQ(k32("FindNextFileA", {h, data}), 0u);
    EXPECT_EQ(last_error(), 18u);
    EXPECT_EQ(k32("FindClose", {h}), 1u);
}

TEST_F(FindTest, PatternsAndFolders) {
    make_file(host("x1.dat"), "");
    make_file(host("X2.DAT"), "");
    make_file(host("noext"), "");
    std::filesystem::create_directory(host("sub"));
    EXPECT_EQ(all("x*.dat"), (std::vector<std::string>{"X2.DAT", "x1.dat"}));
    // The service returns noext for this pattern although wildcard_match rejects a name without a
    // dot. Uppercase names sort before lowercase ones.
    EXPECT_EQ(all("*.*"), (std::vector<std::string>{"X2.DAT", "noext", "sub", "x1.dat"}));
    EXPECT_EQ(all("*"), all("*.*"));
    struct stat st;
    ASSERT_EQ(lstat(host("sub").c_str(), &st), 0);
    uint32_t h = k32("FindFirstFileA", {text("s*"), data});
    EXPECT_EQ(read32(ctx, data), 16u);
    EXPECT_EQ(read32(ctx, data + 32), static_cast<uint32_t>(st.st_size));
    k32("FindClose", {h});
    // A failed search must not use up a handle number.
    uint32_t next = ctx.host->next_handle;
    EXPECT_EQ(k32("FindFirstFileA", {text("C:\\GAME\\NOPE\\*.*"), data}), 0xFFFFFFFFu);
    EXPECT_EQ(last_error(), 2u);
    EXPECT_EQ(k32("FindFirstFileA", {text("*.zzz"), data}), 0xFFFFFFFFu);
    EXPECT_EQ(ctx.host->next_handle, next);
}

TEST_F(FindTest, FindDataIsClearedAndLinksCountAsFiles) {
    make_file(root + "/big", std::string(5000, 'x'));
    ASSERT_EQ(symlink((root + "/big").c_str(), host("link").c_str()), 0);
    fill_guest(ctx, data, 0xAA, 320);
    uint32_t h = k32("FindFirstFileA", {text("link"), data});
    ASSERT_NE(h, 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, data), 32u);
    // The size is that of the link itself, the length of its target path, not the 5000 bytes it
    // leads to.
    EXPECT_EQ(read32(ctx, data + 32), static_cast<uint32_t>((root + "/big").size()));
    EXPECT_EQ(get_bytes(data + 4, 24), std::vector<uint8_t>(24, 0));
    // "link" fills bytes 44 to 47, so its terminator and the rest of the record, 48 to 319, must
    // be zero over the 0xAA fill.
    EXPECT_EQ(get_bytes(data + 48, 272), std::vector<uint8_t>(272, 0));
}

TEST_F(FindTest, SearchesStayInsideTheFolder) {
    make_file(root + "/outside.txt", "x");
    EXPECT_EQ(k32("FindFirstFileA", {text("..\\*"), data}), 0xFFFFFFFFu);
    EXPECT_EQ(last_error(), ERROR_PATH_NOT_FOUND);
    // Here the path has no dots but the link leads out of the game folder, which gives a different
    // error from climbing with "..".
    ASSERT_EQ(symlink(root.c_str(), host("up").c_str()), 0);
    EXPECT_EQ(k32("FindFirstFileA", {text("up\\*"), data}), 0xFFFFFFFFu);
    EXPECT_EQ(last_error(), ERROR_ACCESS_DENIED);
}

}  // namespace
}  // namespace recomp::test
