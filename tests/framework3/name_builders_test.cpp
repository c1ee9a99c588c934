// The entity object name builders: the walk through their switch tables (laid down by each test to reach the
// blocks it names), the copy and its register results, and the random choice of glue_build_name_c.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "host/mod/guest_heap.h"
#include "support/game_fixture.h"

namespace recomp::test {
namespace {

// The tests drive four guest functions that turn a record's type, index and side bytes into a name
// copied to a buffer. Control passes through a main switch on the type and, for some types,
// through a second switch on the index or a table of four sides, ending in a block that picks one
// text. The fixture first points every switch entry at the builder's failure block; a test then
// routes the single index it needs, writes the text that block copies and calls the builder.
// Besides the result and the buffer, the tests check ecx, edx and the argument's stack slot, which
// differ between builders and between the two copy tails.
constexpr uint32_t kNameA = 0x42da40, kNameC = 0x42ddf0, kNameB = 0x42e220, kSideName = 0x42d070;
constexpr uint32_t kRandomInt = 0x4638e0, kRandomLimit = 0x4b1380;

// A switch: its byte table of case numbers and its table of case addresses.
struct Switch {
    // A byte picks the case and the case picks the address: the target is the word at case_blocks
    // + 4 * (byte at case_numbers + index).
    uint32_t case_numbers, case_blocks;
};
struct BuilderTables {
    uint32_t entry;
    Switch main, def67_first, def67_second;
    uint32_t failure;
};
constexpr BuilderTables kA{kNameA, {0x42dc80, 0x42dc1c}, {0x42dd2c, 0x42dcc8}, {0x42ddc0, 0x42dd5c}, 0x42da4c};
constexpr BuilderTables kC{kNameC, {0x42e0a4, 0x42e03c}, {0x42e150, 0x42e0ec}, {0x42e1e4, 0x42e180}, 0x42ddfc};
constexpr BuilderTables kB{kNameB, {0x42e4ec, 0x42e488}, {0x42e5a4, 0x42e534}, {0x42e644, 0x42e5d4}, 0x42e22c};
constexpr BuilderTables kSide{kSideName, {0x42d788, 0x42d71c}, {0x42d840, 0x42d7d0}, {0x42da10, 0x42d9a0}, 0x42d082};

// The low byte of the ecx mark is 0, so a type loaded into it shows up as kEcxMark | type.
constexpr uint32_t kEcxMark = 0x12345600, kEdxMark = 0x0BADF00D;

struct RandomLog {
    std::vector<std::pair<int32_t, int32_t>> calls;
    double drawn = 0.0;
} g_random;

// random_int (lo, hi): records its arguments and leaves the planned double on the x87 stack.
void random_double(CpuContext& ctx) {
    g_random.calls.push_back({arg_i32(ctx, 0), arg_i32(ctx, 1)});
    fpu_push(ctx, g_random.drawn);
    ctx.ecx = 0xEEEEEEEE;  // a callee's scratch registers
    ctx.edx = 0xEEEEEEEE;
    return_cdecl(ctx, 7);
}

class NameBuilders : public GameTest {
protected:
    NameBuilders() {
        // g_random is global, so draws logged by an earlier test must be dropped here.
        g_random = RandomLog{};
        register_function(kRandomInt, random_double);
        record = guest_alloc(ctx, 0x5b);
        out = guest_alloc(ctx, 64);
        // 0xAA marks bytes the builder has not written.
        for (uint32_t i = 0; i < 64; ++i) write8(ctx, out + i, 0xAA);
        for (const BuilderTables* b : {&kA, &kC, &kB, &kSide}) {
            // The order matters. A def67 switch has 48 case bytes but 50 are cleared, and in all
            // four builders the bytes after def67_first's table belong to another table: the
            // address table of def67_second or, for kSide, the first side table. Those are written
            // afterwards, which repairs them. Example for kA: 0x42dd2c + 50 runs two bytes past
            // 0x42dd5c.
            clear(b->main, 70, b->failure);
            clear(b->def67_first, 50, b->failure);
            clear(b->def67_second, 50, b->failure);
        }
        // One table of four addresses per side block, indexed by side. The 19 tables fill 0x42d870
        // up to 0x42d9a0, where the addresses of kSide.def67_second start.
        for (uint32_t t = 0; t < 19; ++t) put_words(0x42d870 + 16 * t, {kSide.failure, kSide.failure,
                                                                          kSide.failure, kSide.failure});
    }

    // Every case number 0, case 0 the failure block.
    void clear(Switch s, uint32_t entries, uint32_t failure) {
        for (uint32_t i = 0; i < entries; ++i) write8(ctx, s.case_numbers + i, 0);
        put32(s.case_blocks, failure);
        // Case 0 stays the failure block, so routed cases count from 1.
        next_case_[s.case_blocks] = 1;
    }
    // Index `index` of the switch leads to `block`.
    void route(Switch s, uint32_t index, uint32_t block) {
        // Each call takes a new case number, even for an index routed before; the latest route
        // wins. The address table is finite: kA.main has room for 25 addresses before it runs into
        // its byte table (0x42dc1c to 0x42dc80).
        uint32_t k = next_case_[s.case_blocks]++;
        write8(ctx, s.case_numbers + index, static_cast<uint8_t>(k));
        put32(s.case_blocks + 4 * k, block);
    }
    void entity(uint8_t type, uint8_t def67, uint8_t side) {
        write8(ctx, record + 0x4c, type);
        write8(ctx, record + 0x3f, def67);
        write8(ctx, record + 0x45, side);
    }
    // Calls the builder with ecx and edx marked; answers eax.
    uint32_t build(uint32_t entry) {
        ctx.ecx = kEcxMark;
        ctx.edx = kEdxMark;
        uint32_t result = call_cdecl(entry, {record, out});
        // The arguments are pushed right to left, so after the call the slot of `record` lies 8
        // bytes below esp and that of `out` 4 below. It must be read before another call reuses
        // that stack.
        type_slot = read32(ctx, ctx.esp - 8);
        return result;
    }
    std::string out_text() { return get_cstr(out); }

    uint32_t record = 0, out = 0, type_slot = 0;

private:
    std::map<uint32_t, uint32_t> next_case_;
};

TEST_F(NameBuilders, Side252ReturnsNothingAndLeavesTheBufferWhateverTheType) {
    for (const BuilderTables* b : {&kA, &kC, &kB, &kSide}) {
        for (uint8_t type : {0, 23, 40, 69}) {
            route(b->main, type, b->failure + 1);  // never reached
            entity(type, 3, 252);
            EXPECT_EQ(build(b->entry), 0u) << std::hex << b->entry << " type " << int{type};
            EXPECT_EQ(read8(ctx, out), 0xAA);
            // kSide leaves ecx alone on this path, while the other three have loaded the record's
            // address into it.
            EXPECT_EQ(ctx.ecx, b == &kSide ? kEcxMark : record);
            EXPECT_EQ(type_slot, record);  // nothing kept in the argument's slot
        }
    }
}

// A name block of each builder, reached from type 5; then type 23 reads as type 0.
struct NameCase {
    const BuilderTables* builder;
    uint32_t block, text;
    // True for blocks whose copy tail leaves the copied length in edx; the other tail doesn't
    // touch edx.
    bool tail_b;
};
const NameCase kNameCases[] = {
    {&kA, 0x42daa9, 0x4c2974, true},  {&kA, 0x42db4f, 0x4c28f0, false}, {&kC, 0x42de4f, 0x4c0a68, false},
    {&kC, 0x42df6d, 0x4c0694, true},  {&kB, 0x42e289, 0x4c2b00, true},  {&kB, 0x42e42f, 0x4c298c, false},
    {&kSide, 0x42d0fe, 0x4c092c, true}, {&kSide, 0x42d6bf, 0x4c05fc, false},
};

TEST_F(NameBuilders, ANameBlockCopiesItsNameWithTheRegistersOfItsTail) {
    for (const NameCase& c : kNameCases) {
        put_text(c.text, "name of " + std::to_string(c.block));
        route(c.builder->main, 5, c.block);
        entity(5, 0, 2);
        EXPECT_EQ(build(c.builder->entry), 1u) << std::hex << c.block;
        EXPECT_EQ(out_text(), "name of " + std::to_string(c.block));
        EXPECT_EQ(read8(ctx, out + 16), 0xAA) << "only the name and its 0 are copied";
        // "name of " has 8 characters and each block address 7 decimal digits, so with the closing
        // 0 the length is 16.
        EXPECT_EQ(ctx.edx, c.tail_b ? 16u : kEdxMark) << std::hex << c.block;
        if (c.builder == &kSide) {
            // kSide keeps the type in the low byte of ecx and the side in the argument's slot; the
            // others put the type in the slot and end the copy with ecx at 0.
            EXPECT_EQ(ctx.ecx, kEcxMark | 5);
            EXPECT_EQ(type_slot & 0xFF, 2u);
        } else {
            EXPECT_EQ(ctx.ecx, 0u);
            EXPECT_EQ(type_slot, (record & 0xFFFFFF00u) | 5);
        }
    }
}

TEST_F(NameBuilders, Type23ActsAsType0) {
    for (const BuilderTables* b : {&kA, &kC, &kB}) {
        put_text(0x4c2974, "zero");
        put_text(0x4c0a68, "zero");
        put_text(0x4c2b00, "zero");
        uint32_t block = b == &kA ? 0x42daa9 : b == &kC ? 0x42de4f : 0x42e289;
        route(b->main, 0, block);
        // Type 23's own entry leads to failure, so a name can only come from the entry of type 0.
        route(b->main, 23, b->failure);
        entity(23, 0, 1);
        EXPECT_EQ(build(b->entry), 1u);
        EXPECT_EQ(out_text(), "zero");
        // The replaced type, 0 and not 23, is what ends up in the slot.
        EXPECT_EQ(type_slot & 0xFF, 0u);
    }
}

TEST_F(NameBuilders, TheSideBuilderReadsType23AsType0OfSide1) {
    put_text(0x4c092c, "side one");
    route(kSide.main, 0, 0x42d0db);
    // Only side 1 leads to a name. The record's side is 3, whose entry is failure, so the result
    // proves that the side was replaced along with the type.
    put_words(0x42d870, {kSide.failure, 0x42d0fe, kSide.failure, kSide.failure});
    entity(23, 0, 3);
    EXPECT_EQ(build(kSideName), 1u);
    EXPECT_EQ(out_text(), "side one");
    EXPECT_EQ(ctx.ecx, kEcxMark | 0);
    EXPECT_EQ(type_slot & 0xFF, 1u);
}

TEST_F(NameBuilders, ASideAbove3EndsASideBlockWithNothing) {
    route(kSide.main, 7, 0x42d112);
    // This is the second side table (0x42d870 + 16), and all four of its entries lead to a name,
    // so the 0 returned below can't come from one of them.
    put_words(0x42d880, {0x42d0fe, 0x42d0fe, 0x42d0fe, 0x42d0fe});
    put_text(0x4c092c, "never");
    for (uint8_t side : {4, 255}) {
        entity(7, 0, side);
        EXPECT_EQ(build(kSideName), 0u);
        EXPECT_EQ(read8(ctx, out), 0xAA);
        EXPECT_EQ(ctx.ecx, kEcxMark | 7);
    }
}

TEST_F(NameBuilders, TypesAbove68TakeTheDefaultNameWithoutTheTable) {
    struct Default {
        const BuilderTables* builder;
        uint32_t text;
        bool tail_b;
    };
    for (Default d : {Default{&kA, 0x4c2980, false}, Default{&kC, 0x4c0a8c, true}, Default{&kB, 0x4c2b0c, true},
                      Default{&kSide, 0x4c0ab4, true}}) {
        put_text(d.text, "fallback");
        route(d.builder->main, 69, d.builder->failure + 1);  // the byte past the table is not consulted
        for (uint8_t type : {69, 200}) {
            entity(type, 0, 0);
            EXPECT_EQ(build(d.builder->entry), 1u);
            EXPECT_EQ(out_text(), "fallback");
            // "fallback" and its closing 0 make 9 bytes.
            EXPECT_EQ(ctx.edx, d.tail_b ? 9u : kEdxMark);
        }
    }
}

TEST_F(NameBuilders, Def67IndicesPickThroughTheSubSwitch) {
    struct Def67Case {
        const BuilderTables* builder;
        uint32_t def67_block;
        Switch sub;
        uint32_t block, text;
    };
    const Def67Case cases[] = {
        {&kA, 0x42da82, kA.def67_first, 0x42dad0, 0x4c2968}, {&kA, 0x42dab3, kA.def67_second, 0x42db3e, 0x4c28fc},
        {&kC, 0x42de32, kC.def67_first, 0x42de94, 0x4c080c}, {&kC, 0x42de77, kC.def67_second, 0x42dfe4, 0x4c05f0},
        {&kB, 0x42e262, kB.def67_first, 0x42e2a7, 0x4c2ae8}, {&kB, 0x42e30b, kB.def67_second, 0x42e3f9, 0x4c29e0},
        {&kSide, 0x42d0be, kSide.def67_first, 0x42d52c, 0x4c082c},
        {&kSide, 0x42d55e, kSide.def67_second, 0x42d635, 0x4c0748},
    };
    for (const Def67Case& c : cases) {
        put_text(c.text, "by index");
        route(c.builder->main, 11, c.def67_block);
        // Index 47 is the last one the sub-switch covers, so this also pins the upper bound.
        route(c.sub, 47, c.block);
        entity(11, 47, 0);
        EXPECT_EQ(build(c.builder->entry), 1u) << std::hex << c.def67_block;
        EXPECT_EQ(out_text(), "by index");
    }
}

TEST_F(NameBuilders, Def67IndicesAbove47GiveNothing) {
    // kB is left out because it goes on to a fallback name instead of returning 0.
    for (const BuilderTables* b : {&kA, &kC, &kSide}) {
        uint32_t def67_block = b == &kA ? 0x42da82 : b == &kC ? 0x42de77 : 0x42d55e;
        route(b->main, 11, def67_block);
        for (uint8_t index : {48, 49}) {
            entity(11, index, 0);
            EXPECT_EQ(build(b->entry), 0u);
            EXPECT_EQ(read8(ctx, out), 0xAA);
            if (b != &kSide) {
                EXPECT_EQ(ctx.ecx, record);
            }
        }
    }
}

TEST_F(NameBuilders, NameBPassesOverBothDef67SwitchesToItsFallback) {
    put_text(0x4c2a40, "last resort");
    put_text(0x4c2a88, "second switch");
    route(kB.main, 30, 0x42e262);
    route(kB.def67_second, 10, 0x42e328);
    // Index 48 is above the range of both def67 switches, so control falls from the first to the
    // second and on to the fallback text.
    entity(30, 48, 0);
    EXPECT_EQ(build(kNameB), 1u);
    EXPECT_EQ(out_text(), "last resort");
    EXPECT_EQ(ctx.edx, kEdxMark);  // tail A

    // Type 31 enters at the second def67 switch directly, where index 10 is routed to a name.
    route(kB.main, 31, 0x42e30b);
    entity(31, 10, 0);
    EXPECT_EQ(build(kNameB), 1u);
    EXPECT_EQ(out_text(), "second switch");
}

TEST_F(NameBuilders, TheRandomBlockDrawsAfreshAtEveryCall) {
    put_text(0x4c066c, "low");
    put_text(0x4c0678, "high");
    write_f64(ctx, kRandomLimit, 5.0);
    route(kC.main, 12, 0x42df77);
    entity(12, 0, 0);
    struct Draw {
        double drawn;
        const char* name;
    };
    // Only a value strictly above the limit gives "high": 5.0 equals it and stays "low", and so
    // does NaN, which compares as neither greater nor less.
    for (Draw d : {Draw{5.0, "low"}, Draw{5.5, "high"}, Draw{-1.0, "low"},
                   Draw{std::numeric_limits<double>::quiet_NaN(), "low"}}) {
        g_random.drawn = d.drawn;
        // The x87 stack has eight registers, so a value left behind at each call would soon
        // overflow it.
        auto top = ctx.fpu_top;
        EXPECT_EQ(build(kNameC), 1u);
        EXPECT_EQ(out_text(), d.name) << d.drawn;
        EXPECT_EQ(ctx.fpu_top, top) << "the drawn value is popped";
    }
    // Four builds must make four draws; a builder that kept its first choice would log fewer.
    ASSERT_EQ(g_random.calls.size(), 4u);
    EXPECT_EQ(g_random.calls[0], (std::pair<int32_t, int32_t>{0, 10}));
}

TEST_F(NameBuilders, TheCopyMovesDwordsThenTheRemainingBytes) {
    // With the closing 0 these are 1, 2, 4, 5, 9 and 13 bytes. "abc" is exactly one dword with
    // nothing left over, "a" has no dword at all, and "twelve chars" takes three dwords and one
    // byte.
    for (std::string name : {"", "a", "abc", "abcd", "abcdefgh", "twelve chars"}) {
        put_text(0x4c2974, name);
        route(kA.main, 4, 0x42daa9);
        entity(4, 0, 0);
        // Refilled each time, so the check of the byte after the closing 0 can't be upset by an
        // earlier name.
        for (uint32_t i = 0; i < 64; ++i) write8(ctx, out + i, 0xAA);
        EXPECT_EQ(build(kNameA), 1u);
        EXPECT_EQ(out_text(), name);
        EXPECT_EQ(read8(ctx, out + static_cast<uint32_t>(name.size()) + 1), 0xAA);
        EXPECT_EQ(ctx.edx, name.size() + 1);
    }
}

TEST_F(NameBuilders, ATableThatLeadsOffTheListedBlocksGoesToTheDispatcher) {
    route(kA.main, 9, 0x42dbf4);  // a tail, never a table's target
    entity(9, 0, 0);
    // The target is looked up at run time, and an address with no function or known block behind
    // it must stop with an error that names it.
    EXPECT_FAILURE(build(kNameA), "no recompiled code at 0x0042dbf4: discovery missed it");
}

}  // namespace
}  // namespace recomp::test
