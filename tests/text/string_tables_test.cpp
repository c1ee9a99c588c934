// The string tables: loading through the script runner, setting, getting and releasing texts.
#include <gtest/gtest.h>

#include "text/text_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kLoad = 0x470b50, kRelease = 0x470da0, kSet = 0x470e60, kGet = 0x470fe0, kCheck = 0x471050,
                   kSelect = 0x471090, kCurrentFn = 0x4710d0;
// A table is 1620 bytes: a header of five words (20 bytes) followed by 400 four-byte slots, so the
// last valid index is 399.
constexpr uint32_t kTables = 0x51432c, kCurrent = 0x514328, kTableSize = 1620;
constexpr uint32_t kBuffer = 0x2F000000;

class StringTables : public TextTest {
protected:
    // 0xFFFFFFFF in the current word means that no table is selected.
    StringTables() { put32(kCurrent, 0xFFFFFFFFu); }

    uint32_t table(uint32_t t) const { return kTables + kTableSize * t; }
    uint32_t slot(uint32_t t, uint32_t i) const { return table(t) + 20 + 4 * i; }

    // Table t loaded over the buffer, current, with texts stored as a file would store them.
    void loaded(uint32_t t, uint32_t size, std::initializer_list<std::pair<uint32_t, const char*>> texts) {
        // The header words are the in-use flag, the buffer's size, its address, the allocation
        // handle that a release gives back, and the cursor where the next new text goes. The
        // cursor starts at the buffer.
        put32(table(t), 1);
        put32(table(t) + 4, size);
        put32(table(t) + 8, kBuffer);
        put32(table(t) + 12, 7);
        put32(table(t) + 16, kBuffer);
        // Must come before the texts are stored, because set takes no table number and works on
        // the current one.
        put32(kCurrent, t);
        for (auto [i, text] : texts) ASSERT_EQ(set(i, text), 1u);
    }
    uint32_t set(uint32_t index, const std::string& text) {
        // The extra byte is for the terminator, and each text gets a guest block of its own, apart
        // from the table's buffer.
        uint32_t at = guest_alloc(ctx, static_cast<uint32_t>(text.size() + 1));
        put_cstr(at, text);
        return call_cdecl(kSet, {index, at});
    }
};

TEST_F(StringTables, TextsArePackedInTheOrderTheirSlotsAreFirstSet) {
    loaded(2, 100, {{5, "hello"}, {6, "x"}});
    // "hello" takes six bytes with its terminator, so "x" starts at offset 6 and the cursor ends
    // at 8. Slot 7 was never set and gives 0.
    EXPECT_EQ(read32(ctx, slot(2, 5)), kBuffer);
    EXPECT_EQ(read32(ctx, slot(2, 6)), kBuffer + 6);
    EXPECT_EQ(read32(ctx, table(2) + 16), kBuffer + 8);
    EXPECT_EQ(get_cstr(call_cdecl(kGet, {5})), "hello");
    EXPECT_EQ(call_cdecl(kGet, {7}), 0u);
}

TEST_F(StringTables, AnOverwrittenTextMustEndTwoBytesBeforeTheNext) {
    loaded(2, 100, {{5, "hello"}, {6, "x"}});
    // Text 5 has the six bytes before offset 6. "hel" needs four of them and passes, while "hell",
    // which needs five, is already refused.
    EXPECT_EQ(set(5, "hel"), 1u);
    EXPECT_EQ(get_cstr(kBuffer), "hel");
    std::vector<uint32_t> lines;
    // Starts at the opposite of the expected answer, so a call that never ran could not pass the
    // check below.
    uint32_t result = 1;
    lines = reports_of([&] { result = set(5, "hell"); });
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(lines, (std::vector<uint32_t>{313}));
    EXPECT_EQ(get_cstr(kBuffer), "hell");  // the bytes written stay; the old terminator still ends text 5
    EXPECT_EQ(get_cstr(kBuffer + 6), "x");
    EXPECT_EQ(read32(ctx, table(2) + 16), kBuffer + 8);  // the cursor does not move
}

TEST_F(StringTables, ANewTextTakesRoomAtTheCursorAndSettingItAgainReusesIt) {
    loaded(0, 40, {{1, "ab"}});
    EXPECT_EQ(set(9, "new"), 1u);
    // "ab" fills offsets 0 to 2, so slot 9 gets offset 3, and "new" moves the cursor to 7. Setting
    // the slot again writes at 3 and leaves the cursor at 7.
    EXPECT_EQ(read32(ctx, slot(0, 9)), kBuffer + 3);
    EXPECT_EQ(set(9, "n"), 1u);
    EXPECT_EQ(read32(ctx, slot(0, 9)), kBuffer + 3);
    EXPECT_EQ(read32(ctx, table(0) + 16), kBuffer + 7);
    EXPECT_EQ(get_cstr(call_cdecl(kGet, {9})), "n");
}

TEST_F(StringTables, ATextPastTheBufferStopsAtItsEnd) {
    loaded(1, 6, {{0, "abc"}});
    // A guard byte just past the six-byte buffer. "abc" uses four bytes, so only 'd' and 'e' of
    // the next text fit, and the guard must keep its value.
    put_bytes(kBuffer + 6, {0x55});
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = set(1, "defgh"); }), (std::vector<uint32_t>{307}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(get_bytes(kBuffer + 4, 3), (std::vector<uint8_t>{'d', 'e', 0x55}));
}

TEST_F(StringTables, RefusalsReportTheirLines) {
    struct Case {
        uint32_t target;
        std::vector<uint32_t> args;
        uint32_t line;
    };
    // Table 3 is current so that set and get reach their index checks. Table 4 is marked in use
    // for the load that must refuse it, table 5 stays free for the release that must refuse it,
    // and 6 is the first number past the tables.
    loaded(3, 50, {});
    put32(table(4), 1);
    std::vector<Case> cases = {
        {kSet, {400, 0x4c0000}, 262}, {kGet, {400}, 341},    {kGet, {0xFFFFFFFFu}, 341},
        {kSelect, {6}, 397},          {kLoad, {6, 0}, 62},   {kLoad, {4, 0}, 68},
        {kRelease, {6}, 198},         {kRelease, {5}, 204},
    };
    for (const Case& c : cases) {
        uint32_t result = 1;
        auto lines = reports_of([&] {
            if (c.args.size() == 1) result = call_cdecl(c.target, {c.args[0]});
            else result = call_cdecl(c.target, {c.args[0], c.args[1]});
        });
        EXPECT_EQ(result, 0u) << c.line;
        EXPECT_EQ(lines, (std::vector<uint32_t>{c.line}));
    }
    EXPECT_EQ(read32(ctx, kCurrent), 3u);  // loading a loaded table leaves the current one
}

TEST_F(StringTables, WithoutACurrentTableGetReportsAndCheckIsSilent) {
    uint32_t result = 1;
    // Get treats a missing current table as an error and reports it; check answers the same 0
    // without a report.
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kGet, {3}); }), (std::vector<uint32_t>{347}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kCheck, {3}); }), (std::vector<uint32_t>{}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(call_cdecl(kCurrentFn, {}), 0xFFFFFFFFu);
}

TEST_F(StringTables, CheckIndexAndSelect) {
    // 399 is the last slot. An empty slot and an index past the end both give 0 from check, so its
    // answer does not tell the two apart.
    loaded(2, 50, {{399, "last"}});
    EXPECT_EQ(call_cdecl(kCheck, {399}), 1u);
    EXPECT_EQ(call_cdecl(kCheck, {398}), 0u);
    EXPECT_EQ(call_cdecl(kCheck, {400}), 0u);
    EXPECT_EQ(call_cdecl(kSelect, {5}), 1u);  // an unloaded table can be selected
    EXPECT_EQ(call_cdecl(kCurrentFn, {}), 5u);
}

TEST_F(StringTables, ReleasingClearsTheCurrentTableOnlyWhenItIsThatOne) {
    // Release gives the buffer's handle back through the tracked free, so the doubles must be in
    // place before it is called.
    use_tracked_doubles();
    loaded(2, 50, {});
    put32(table(1), 1);
    EXPECT_EQ(call_cdecl(kRelease, {1}), 1u);
    // Table 1 was not the current one, so the selection of table 2 survives its release.
    EXPECT_EQ(read32(ctx, kCurrent), 2u);
    EXPECT_EQ(call_cdecl(kRelease, {2}), 1u);
    EXPECT_EQ(read32(ctx, kCurrent), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, table(2)), 0u);
    EXPECT_EQ(calls_to(0x44b070).back().args, (std::vector<uint32_t>{7}));
    // A refused free is reported, yet release still answers 1.
    free_refused = true;
    put32(table(2), 1);
    uint32_t result = 0;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kRelease, {2}); }), (std::vector<uint32_t>{226}));
    EXPECT_EQ(result, 1u);
}

// Loading: the file's size gives the buffer; the script's string commands fill the table.
class StringTableLoad : public StringTables {
protected:
    // The doubles pass values along the loading chain, so the tests can follow each one: the open
    // gives 0x140, which ends up at 0x4041c0, the size query gives 64 for the buffer, and the
    // script load gives 33, which ends up at 0x43f6a0.
    StringTableLoad() {
        use_tracked_doubles();
        bind_crt_import(0x5256c0, "msvcrt.dll", "sprintf");
        put_text(0x4cc914, "%s\\%s");
        put_text(0x510780, "lang");
        stand_in<0x4632b0>(2).effect = [](CpuContext& c) { return arg(c, 1); };  // the path is the name
        stand_in<0x4389e0>(2).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), 0x140);
            return 1u;
        };
        stand_in<0x438b90>(2).effect = [](CpuContext& c) {
            write32(c, arg(c, 1), 64);
            return 1u;
        };
        stand_in<0x4041c0>(1);
        stand_in<0x43f540>(2).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), 33);
            return 1u;
        };
        // The script: two string commands.
        stand_in<0x43f6e0>(1).effect = [](CpuContext& c) {
            uint32_t text = guest_alloc(c, 16);
            copy_to_guest(c, text, "first", 6);
            // Calls the real set from inside the script run, so the loader must have made the new
            // table current and given it a buffer before it runs the script.
            call_cdecl_at(c, 0x470e60, 0x43f6e0, {4, text});
            // The guest block can be reused at once because set copies the text into the table's
            // buffer. The lengths 6 and 7 include the terminators.
            copy_to_guest(c, text, "second", 7);
            call_cdecl_at(c, 0x470e60, 0x43f6e0, {2, text});
            return 1u;
        };
        stand_in<0x43f6a0>(1);
        put_text(0x2F100000, "menu.lcl");
    }
};

TEST_F(StringTableLoad, RunsTheFileAsAScriptIntoTheNewTable) {
    EXPECT_EQ(call_cdecl(kLoad, {3, 0x2F100000}), 1u);
    EXPECT_EQ(read32(ctx, kCurrent), 3u);
    EXPECT_EQ(read32(ctx, table(3)), 1u);
    EXPECT_EQ(read32(ctx, table(3) + 4), 64u);
    uint32_t buffer = read32(ctx, table(3) + 8);
    // Slot 4 was set first and so lies at the buffer's start; slot 2 follows after the six bytes
    // of "first". The order of setting decides, not the slot number.
    EXPECT_EQ(read32(ctx, slot(3, 4)), buffer);
    EXPECT_EQ(read32(ctx, slot(3, 2)), buffer + 6);
    EXPECT_EQ(get_cstr(call_cdecl(kGet, {2})), "second");
    EXPECT_EQ(get_cstr(calls_to(0x4389e0)[0].args[1]), "lang\\menu.lcl");
    EXPECT_EQ(calls_to(0x44af30)[0].args[1], 64u);
    EXPECT_EQ(calls_to(0x43f6a0)[0].args, (std::vector<uint32_t>{33}));
    EXPECT_EQ(calls_to(0x4041c0)[0].args, (std::vector<uint32_t>{0x140}));
}

TEST_F(StringTableLoad, FailedStepsReportTheirLines) {
    struct Case {
        uint32_t address;
        uint32_t line;
        bool loaded_after;
    };
    for (Case c : {Case{0x4389e0, 92, false}, Case{0x438b90, 102, false}, Case{0x44af30, 118, false},
                   Case{0x43f540, 151, true}, Case{0x43f6e0, 159, true}, Case{0x43f6a0, 167, true}}) {
        // An earlier case may have left the table loaded, and a loaded table would be refused
        // before the step under test is reached.
        put32(table(3), 0);
        auto plan = text_doubles().plans[c.address];
        // With no effect set, the double answers its plain result, here 0 for failure. The saved
        // copy of the plan is put back at the end of the round.
        text_doubles().plans[c.address].effect = nullptr;
        text_doubles().plans[c.address].result = 0;
        uint32_t result = 1;
        EXPECT_EQ(reports_of([&] { result = call_cdecl(kLoad, {3, 0x2F100000}); }), (std::vector<uint32_t>{c.line}));
        EXPECT_EQ(result, 0u);
        // Once the buffer is allocated the table counts as loaded, so a failure in the script
        // steps leaves it in use. A failure before that leaves it free.
        EXPECT_EQ(read32(ctx, table(3)), c.loaded_after ? 1u : 0u) << c.line;
        // The load selects its table even when the very first step fails.
        EXPECT_EQ(read32(ctx, kCurrent), 3u);
        text_doubles().plans[c.address] = plan;
    }
}

TEST_F(StringTableLoad, AScriptThatFailsToRunIsFreedAllTheSame) {
    text_doubles().plans[0x43f6e0].effect = nullptr;
    text_doubles().plans[0x43f6e0].result = 0;
    EXPECT_EQ(reports_of([&] { EXPECT_EQ(call_cdecl(kLoad, {3, 0x2F100000}), 0u); }), (std::vector<uint32_t>{159}));
    // The loaded script 33 is given back exactly once, although running it failed.
    ASSERT_EQ(calls_to(0x43f6a0).size(), 1u);
    EXPECT_EQ(calls_to(0x43f6a0)[0].args, (std::vector<uint32_t>{33}));
    EXPECT_EQ(read32(ctx, table(3)), 1u);  // the table stays loaded for the caller's release
}

}  // namespace
}  // namespace recomp::test
