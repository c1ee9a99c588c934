// The model stream runner and draw_object_list of both engine builds, over the fixture's synthetic command table.
#include "engine_front/front_test.h"

namespace recomp::test {
namespace {

// What a handler found on entry: the operand in eax, the operand's target in esi, the opcode in
// ebx, the published object and model, and the stream position the runner left on the stack.
struct HandlerCall {
    uint32_t handler, eax, esi, ebx, object, model, resume;
    bool operator==(const HandlerCall&) const = default;
};
std::vector<HandlerCall>& handler_calls() {
    static std::vector<HandlerCall> calls;
    return calls;
}
// Handlers are plain functions without a fixture, so the constructor leaves the build here for
// them to pick the right addresses.
EngineBuild& running_build() {
    static EngineBuild build;
    return build;
}

template <uint32_t k>
void handler(CpuContext& ctx) {
    EngineBuild b = running_build();
    // The word above the return address is the runner's place in the stream: the address of the
    // running command's operand.
    handler_calls().push_back({k, ctx.eax, ctx.esi, ctx.ebx, read32(ctx, at::current_object[b]),
                               read32(ctx, at::current_model[b]), read32(ctx, ctx.esp + 4)});
    // Done after recording. The runner gets no register back intact and has to go on from what it
    // keeps in memory.
    ctx.ebx = ctx.ecx = ctx.edx = ctx.esi = ctx.edi = ctx.ebp = 0xdead;  // handlers may change every register
    return_cdecl_void(ctx);
}

// Opcode 8: continues the stream at the main stream of the model whose address the operand holds.
void switch_handler(CpuContext& ctx) {
    // Object and model are logged as 0, since this handler does not read them; its number is fixed
    // at 2.
    handler_calls().push_back({2, ctx.eax, ctx.esi, ctx.ebx, 0, 0, read32(ctx, ctx.esp + 4)});
    // The runner adds 4 to this word to step over an operand. The main stream starts at +0x32, so
    // +0x2e makes it go on exactly there.
    write32(ctx, ctx.esp + 4, ctx.eax + 0x2e);
    return_cdecl_void(ctx);
}

// Builds small models and list 1 items in guest memory and draws them, with recording handlers
// behind the commands.
class EngineModelStream : public FrontTest {
protected:
    EngineModelStream() {
        running_build() = build();
        handler_calls().clear();
        // Opcodes go up in steps of 4: 0, 4 and 8 reach the handlers at +0x00, +0x10 and +0x20.
        register_function(kCommandHandlers + 0x00, handler<0>);
        register_function(kCommandHandlers + 0x10, handler<1>);
        register_function(kCommandHandlers + 0x20, switch_handler);
        call_cdecl(at::rend_reset_draw_lists[build()], {});
    }

    struct Command {
        int16_t opcode;
        uint32_t operand;
    };
    // A model with this radius and main stream (ended by -1).
    uint32_t model(uint32_t handle, int32_t radius, std::vector<Command> stream) {
        uint32_t m = room(0x40 + 6 * static_cast<uint32_t>(stream.size()));
        put32(m, static_cast<uint32_t>(radius));
        // A command is 6 bytes, a 16-bit opcode and then a 32-bit operand, so the first operand
        // lies at +0x34.
        uint32_t p = m + 0x32;
        for (const Command& c : stream) {
            write16(ctx, p, static_cast<uint16_t>(c.opcode));
            put32(p + 2, c.operand);
            p += 6;
        }
        write16(ctx, p, 0xffff);
        if (handle != 0) put32(at::handle_table[build()] + 4 * handle, m);
        return m;
    }
    // An item of list 1 for a new object of this handle.
    uint32_t item(uint32_t handle, uint8_t clip = 0, int32_t x = 1, int32_t depth = 2, int32_t z = 3) {
        uint32_t o = room(0x74);
        put32(o + 8, handle);
        uint32_t end = read32(ctx, at::draw_list_1[build()] + 4);
        uint32_t i = read32(ctx, end);
        put32(i, static_cast<uint32_t>(x));
        put32(i + 4, static_cast<uint32_t>(depth));
        put32(i + 8, static_cast<uint32_t>(z));
        put32(i + 0xc, o);
        write8(ctx, i + 0x10, clip);
        put32(at::draw_list_1[build()] + 4, end + 4);
        put32(end + 4, i + 28);
        return o;
    }
    void draw_list_1() { call_cdecl(at::rend_draw_list[build()], {}); }
};

TEST_P(EngineModelStream, HandlersGetTheOperandItsTargetAndTheOpcode) {
    uint32_t m = model(1, 100, {{0, 0x10}, {4, static_cast<uint32_t>(-6)}, {0, 0}});
    uint32_t o = item(1);
    draw_list_1();
    const uint32_t p = m + 0x34;
    // The value in esi is the operand's own address plus the operand: p + 0x10 for the first
    // command and (p + 6) - 6 = p for the second. The operand is therefore signed and counts from
    // where it is stored.
    EXPECT_EQ(handler_calls(), (std::vector<HandlerCall>{{0, 0x10, p + 0x10, 0, o, m, p},
                                                         {1, static_cast<uint32_t>(-6), p, 4, o, m, p + 6},
                                                         {0, 0, p + 12, 0, o, m, p + 12}}));
}

TEST_P(EngineModelStream, TheModelRadiusChoosesTheDepthTable) {
    struct Case {
        int32_t radius;
        // The limits belong to the lower table: 24000 is still near and 80000 still middle. The
        // radius is compared as signed, since -5 picks the near table.
        const BuildAddress* table;
    } cases[] = {{-5, &at::depth_table_near},      {24000, &at::depth_table_near},  {24001, &at::depth_table_middle},
                 {80000, &at::depth_table_middle}, {80001, &at::depth_table_far}};
    for (const Case& c : cases) {
        call_cdecl(at::rend_reset_draw_lists[build()], {});
        model(1, c.radius, {});
        item(1);
        // A marker instead of the previous case's table, so that a draw that leaves the word alone
        // cannot pass.
        put32(at::current_depth_table[build()], 0x5a5a5a5a);
        draw_list_1();
        EXPECT_EQ(read32(ctx, at::current_depth_table[build()]), (*c.table)[build()]) << c.radius;
    }
    if (build() == EngineBuild::glide) {
        EXPECT_EQ(read32(ctx, 0x15041c64), 0x15041c64u);  // the shared word holds its own address
    }
}

TEST_P(EngineModelStream, PublishesTheItemAndChoosesThePrimitiveTables) {
    uint32_t m = model(1, 100, {});
    for (uint8_t clip = 0; clip < 4; ++clip) {
        call_cdecl(at::rend_reset_draw_lists[build()], {});
        uint32_t o = item(1, clip, -7, 800, 9);
        draw_list_1();
        EXPECT_EQ(read8(ctx, at::current_clip_flags[build()]), clip);
        EXPECT_EQ(word(at::current_position[build()], 0), -7);
        EXPECT_EQ(word(at::current_position[build()], 1), 800);
        EXPECT_EQ(word(at::current_position[build()], 2), 9);
        EXPECT_EQ(read32(ctx, at::current_object[build()]), o);
        EXPECT_EQ(read32(ctx, at::current_model[build()]), m);
        // The clip flags number the primitive tables, 0x100 bytes apart: flags 3 give
        // kPrimitiveTables + 0x300.
        EXPECT_EQ(read32(ctx, at::current_prim_table[build()]), kPrimitiveTables + 0x100u * clip);
    }
    EXPECT_TRUE(handler_calls().empty());  // a stream that starts with its end runs nothing
}

TEST_P(EngineModelStream, AnEmptyHandleIsSkippedAndAHiddenObjectStillDrawn) {
    uint32_t m = model(1, 100, {{0, 1}});
    // An empty table entry: the object with handle 2 has no model.
    put32(at::handle_table[build()] + 4 * 2, 0);
    put32(at::current_model[build()], 0x1234);
    uint32_t empty = item(2);
    // The top bit marks a hidden object and is dropped for the table lookup, so this handle still
    // finds model 1. Hiding is decided by the object walk and not when the list is drawn.
    uint32_t hidden = item(0x80000001);
    draw_list_1();
    ASSERT_EQ(handler_calls().size(), 1u);
    EXPECT_EQ(handler_calls()[0].object, hidden);
    EXPECT_EQ(handler_calls()[0].model, m);
    (void)empty;

    call_cdecl(at::rend_reset_draw_lists[build()], {});
    // With the empty handle alone in the list, the marker shows how far its item gets: the object
    // is published before the lookup, but the model word keeps its old value.
    put32(at::current_model[build()], 0x1234);
    uint32_t alone = item(2);
    draw_list_1();
    EXPECT_EQ(read32(ctx, at::current_model[build()]), 0x1234u);
    EXPECT_EQ(read32(ctx, at::current_object[build()]), alone);
}

TEST_P(EngineModelStream, AHandlerCanContinueTheStreamInAnotherModel) {
    uint32_t other = model(0, 100, {{4, 0x77}});
    // The second command, 0 with 0x99, must not run, because opcode 8 leaves this stream for good.
    uint32_t m = model(1, 100, {{8, other}, {0, 0x99}});
    item(1);
    draw_list_1();
    ASSERT_EQ(handler_calls().size(), 2u);
    EXPECT_EQ(handler_calls()[0].resume, m + 0x34);
    EXPECT_EQ(handler_calls()[1].handler, 1u);  // model + 0x2e resumes at model + 0x32: the other's first command
    EXPECT_EQ(handler_calls()[1].eax, 0x77u);
    EXPECT_EQ(handler_calls()[1].resume, other + 0x34);
}

TEST_P(EngineModelStream, EveryItemOfTheListIsDrawnInSlotOrder) {
    model(1, 100, {{0, 5}});
    uint32_t a = item(1), b = item(1), c = item(1);
    draw_list_1();
    ASSERT_EQ(handler_calls().size(), 3u);
    EXPECT_EQ(handler_calls()[0].object, a);
    EXPECT_EQ(handler_calls()[1].object, b);
    EXPECT_EQ(handler_calls()[2].object, c);
    // Nothing is mapped out for address 0x1000 here; with equal ends the range is tested before
    // the first slot is read.
    Registers r = run(at::draw_object_list[build()], {.eax = 0x1000, .ebx = 0x1000});  // empty: nothing read
    (void)r;
    EXPECT_EQ(handler_calls().size(), 3u);
}

RECOMP_BOTH_BUILDS(EngineModelStream);

}  // namespace
}  // namespace recomp::test
