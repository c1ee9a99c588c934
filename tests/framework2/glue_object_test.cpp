// GlueObject: construction, destruction, delivery of an event and creation under a node's scene; the three
// tiny entries beside it.
#include <gtest/gtest.h>

#include "framework2/frame_witness.h"
#include "framework2/framework2_fixture.h"
#include "support/game_fixture_framework2.h"

namespace recomp::test {
namespace {

constexpr uint32_t kConstruct = 0x42c3a0, kResetVtable = 0x42c400, kBaseDelete = 0x42c410, kDelete = 0x42c430,
                   kDestruct = 0x42c450, kHandle = 0x42c4a0, kCreate = 0x42c5d0, kReturnsOne = 0x42c490,
                   kJumpStub = 0x42c5c0, kHolderRelease = 0x42e680;
constexpr uint32_t kGlueVtable = 0x4b138c, kBaseVtable = 0x4b13a4;
constexpr uint32_t kEventTarget = 0x4c27e8, kControlTarget = 0x4c0228;

// The scene's add_handler (three arguments): notes the frames and answers 0x600d.
void witness_add_handler(CpuContext& ctx) {
    note_frames(ctx, 0);
    return_stdcall(ctx, 3, 0x600D);
}
constexpr uint32_t kAddHandlerDouble = 0x7E2F0000;

constexpr uint32_t kCopySlot = 0x525730, kStringEndSlot = 0x52571c, kIterStartSlot = 0x525738,
                   kIterAtEndSlot = 0x52573c, kIterReleaseSlot = 0x525708;
constexpr uint32_t kNoState = 0xFFFFFFFFu;

class GlueObjects : public Framework2Test {
protected:
    uint32_t make_glue(const std::string& name) {
        uint32_t g = guest_alloc(ctx, 12);
        call_thiscall(kConstruct, g, {make_string(name)});
        return g;
    }
    // The payload: a record whose list at +4 holds KeyedNames with these names.
    uint32_t make_payload(const std::vector<std::string>& names) {
        uint32_t payload = guest_alloc(ctx, 20);
        call_thiscall(0x110014d3, payload + 4, {});  // ToolList::ToolList
        for (const std::string& n : names) {
            uint32_t k = guest_alloc(ctx, 12);
            call_thiscall(0x483464, k, {0, make_string(n)});
            uint32_t node = guest_alloc(ctx, 12);
            call_thiscall(0x110011d1, node, {});
            put32(node + 8, k);
            call_thiscall(0x110011ae, payload + 4, {node});  // append
        }
        return payload;
    }
    // An event object whose cast to the event type gives `r`; r's lookup by name (vbtable entry 1, slot 1)
    // answers `c`, whose cast to the control type gives the control (0: no cast).
    struct Event {
        uint32_t object, r, control;
    };
    Event make_event(bool event_casts, bool control_casts) {
        Event e{guest_alloc(ctx, 8), guest_alloc(ctx, 0x40), 0};
        uint32_t base = with_virtual_base(e.r, 1, 0x10);
        uint32_t c = guest_alloc(ctx, 4);
        put_object(base, guest_alloc(ctx, 8), {0, recorder("lookup", 1, c)});
        if (event_casts) journal().casts[{e.object, kEventTarget}] = e.r;
        e.control = put_object(guest_alloc(ctx, 4), guest_alloc(ctx, 24),
                               {0, 0, recorder("slot2", 0, 0), 0, 0, recorder("slot5", 0, 0)});
        if (control_casts) journal().casts[{c, kControlTarget}] = e.control;
        return e;
    }
};

TEST_F(GlueObjects, ConstructionCopiesTheNameAndDestructionLeavesTheBase) {
    uint32_t name = make_string("door");
    uint32_t g = guest_alloc(ctx, 12);
    EXPECT_EQ(call_thiscall(kConstruct, g, {name}), g);
    EXPECT_EQ(read32(ctx, g), kGlueVtable);
    EXPECT_EQ(string_text(g + 4), "door");
    EXPECT_NE(read32(ctx, g + 8), read32(ctx, name + 4));
    call_thiscall(kDestruct, g, {});
    EXPECT_EQ(read32(ctx, g), kBaseVtable);

    put32(g, 0x1234);
    call_thiscall(kResetVtable, g, {});
    EXPECT_EQ(read32(ctx, g), kBaseVtable);
}

TEST_F(GlueObjects, DeletingDestructorsFreeOnlyWithBit0) {
    for (uint32_t routine : {kDelete, kBaseDelete}) {
        for (uint32_t flags : {0u, 1u, 2u, 3u}) {
            uint32_t g = make_glue("lamp");
            framework_log().freed.clear();
            framework_log().freed_words.clear();
            EXPECT_EQ(call_thiscall(routine, g, {flags}), g);
            if (flags & 1) {
                EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{g}));
                EXPECT_EQ(framework_log().freed_words, (std::vector<uint32_t>{kBaseVtable}));
            } else {
                EXPECT_TRUE(framework_log().freed.empty());
                EXPECT_EQ(read32(ctx, g), kBaseVtable);
            }
        }
    }
}

TEST_F(GlueObjects, AnEmptyListAnswersOneWithoutACast) {
    uint32_t g = make_glue("door");
    Event e = make_event(true, true);
    EXPECT_EQ(call_thiscall(kHandle, g, {e.object, make_payload({})}), 1u);
    EXPECT_TRUE(journal().cast_calls.empty());
    EXPECT_TRUE(journal().events.empty());
}

TEST_F(GlueObjects, DeliveryActsOnTheFirstMatchWhoseCastsSucceed) {
    struct Case {
        std::vector<std::string> names;
        bool event_casts, control_casts;
        uint32_t result;
        size_t casts;  // __RTDynamicCast calls
    };
    const Case cases[] = {
        {{"wall", "door", "door"}, true, true, 0, 2},  // acts on the first match and stops
        {{"wall", "roof"}, true, true, 1, 0},          // no match: no cast
        {{"door", "wall", "door"}, false, true, 1, 2},  // the event object does not cast: goes on
        {{"door", "door"}, true, false, 1, 4},         // no control: goes on
        {{"Door"}, true, true, 1, 0},                  // names compare with case
    };
    for (const Case& c : cases) {
        journal() = GlueJournal{};
        uint32_t g = make_glue("door");
        Event e = make_event(c.event_casts, c.control_casts);
        journal().events.clear();
        EXPECT_EQ(call_thiscall(kHandle, g, {e.object, make_payload(c.names)}), c.result);
        EXPECT_EQ(journal().cast_calls.size(), c.casts);
        if (c.result == 0) {
            EXPECT_EQ(journal().events, (std::vector<std::string>{"lookup " + hex_of(e.r + 4 + 0x10),
                                                                  "slot5 " + hex_of(e.control),
                                                                  "slot2 " + hex_of(e.control)}));
            EXPECT_EQ(journal().cast_calls.front(), (std::pair<uint32_t, uint32_t>{e.object, kEventTarget}));
        } else {
            for (const std::string& ev : journal().events) EXPECT_EQ(ev.rfind("slot", 0), std::string::npos) << ev;
        }
    }
}

TEST_F(GlueObjects, TheControlIsLookedUpUnderTheInterfaceName) {
    uint32_t g = make_glue("door");
    Event e = make_event(true, true);
    call_thiscall(kHandle, g, {e.object, make_payload({"door"})});
    ASSERT_EQ(journal().events.front().rfind("lookup", 0), 0u);
    // The last recorded call is slot 2; check the lookup's argument through a second run without a control.
    journal() = GlueJournal{};
    Event f = make_event(true, false);
    call_thiscall(kHandle, g, {f.object, make_payload({"door"})});
    EXPECT_EQ(journal().last_args, (std::vector<uint32_t>{glue_data::kInterfaceNameA}));
}

TEST_F(GlueObjects, CreationRegistersANewHandlerWithTheNodesScene) {
    for (bool refuse : {false, true}) {
        journal() = GlueJournal{};
        uint32_t scene = put_object(guest_alloc(ctx, 4), guest_alloc(ctx, 0x60), {});
        put32(read32(ctx, scene) + 0x50, recorder("add_handler", 3, 0x600D));
        uint32_t node = guest_alloc(ctx, 0x30);
        uint32_t base = with_virtual_base(node, 2, 0x20);
        put_object(base, guest_alloc(ctx, 0x20), {});
        put32(read32(ctx, base) + 0x1c, recorder("scene", 0, scene));
        framework_log().refuse_size = refuse ? 12 : 0xFFFFFFFFu;

        uint32_t hatch = make_string("hatch");
    g_witness.seen.clear();
    EXPECT_EQ(call_cdecl(kCreate, {node, hatch}), 0x600Du);
        ASSERT_EQ(journal().events,
                  (std::vector<std::string>{"scene " + hex_of(base), "add_handler " + hex_of(scene)}));
        ASSERT_EQ(journal().last_args.size(), 3u);
        EXPECT_EQ(journal().last_args[0], 1u);
        EXPECT_EQ(journal().last_args[1], base);
        uint32_t handler = journal().last_args[2];
        if (refuse) {
            EXPECT_EQ(handler, 0u);
        } else {
            ASSERT_NE(handler, 0u);
            EXPECT_EQ(read32(ctx, handler), kGlueVtable);
            EXPECT_EQ(string_text(handler + 4), "hatch");
            EXPECT_TRUE(framework_log().freed.empty());  // the handler stays registered
        }
    }
}

// Each of the four routines keeps an exception frame while it calls out: a record linked into fs:[0] above the
// caller's, in state 0 while its unwind action is owed (the base to destroy while the name is copied or
// destroyed, the new block to free while it is constructed, the iterator to destroy while it lives) and -1
// otherwise, keeping this or the new block at [ebp-0x10]; fs:[0] is the caller's again when it returns. The
// game's handler stubs are not known here: each record holds 0 in the stub's place.
TEST_F(GlueObjects, EachRoutineKeepsItsFrameWhileItCalls) {
    g_witness = FrameWitness{};
    g_witness.outer = read_fs32(ctx, 0);
    auto take = [&](uint32_t slot, GuestFn fn) {
        g_witness.origin[slot] = read32(ctx, slot);
        bind_import(slot, fn);
    };
    take(kCopySlot, witness<kCopySlot>);
    take(kStringEndSlot, witness<kStringEndSlot>);
    take(kIterStartSlot, witness<kIterStartSlot>);
    take(kIterAtEndSlot, witness<kIterAtEndSlot>);
    take(kIterReleaseSlot, witness<kIterReleaseSlot>);
    auto one_frame = [](const Sighting& s) {
        EXPECT_EQ(s.frames.size(), 1u) << std::hex << s.slot;
        return s.frames.empty() ? SeenFrame{} : s.frames[0];
    };

    // The constructor: state 0 while the name is copied, this kept.
    uint32_t g = guest_alloc(ctx, 12), door = make_string("door");
    uint32_t esp = ctx.esp;
    call_thiscall(kConstruct, g, {door});
    EXPECT_EQ(read_fs32(ctx, 0), g_witness.outer);
    ASSERT_EQ(g_witness.seen.size(), 1u);
    SeenFrame f = one_frame(g_witness.seen[0]);
    EXPECT_EQ(f.state, 0u);
    EXPECT_EQ(f.kept, g);
    EXPECT_EQ(f.handler, 0u);
    EXPECT_LT(f.record, esp) << "the record lies on the guest stack below the caller's";
    EXPECT_EQ(g_witness.seen[0].ecx, g + 4);

    // The delivery: -1 while the iterator is built, 0 while it walks, -1 again for the iterator's release; the
    // iterator lies in the frame, just below the record.
    Event e = make_event(true, true);
    uint32_t payload = make_payload({"wall", "door"});
    g_witness.seen.clear();
    EXPECT_EQ(call_thiscall(kHandle, g, {e.object, payload}), 0u);
    EXPECT_EQ(read_fs32(ctx, 0), g_witness.outer);
    std::vector<std::pair<uint32_t, uint32_t>> states;  // (slot, state)
    for (const Sighting& s : g_witness.seen) {
        SeenFrame top = one_frame(s);
        states.push_back({s.slot, top.state});
        EXPECT_EQ(s.ecx, top.record - 12) << std::hex << s.slot;
        EXPECT_EQ(top.handler, 0u);
    }
    EXPECT_EQ(states, (std::vector<std::pair<uint32_t, uint32_t>>{{kIterStartSlot, kNoState},
                                                                  {kIterAtEndSlot, 0},
                                                                  {kIterAtEndSlot, 0},
                                                                  {kIterReleaseSlot, kNoState}}));

    // The destructor: state 0 while the name is destroyed (the base is still to destroy), this kept.
    g_witness.seen.clear();
    call_thiscall(kDestruct, g, {});
    EXPECT_EQ(read_fs32(ctx, 0), g_witness.outer);
    ASSERT_EQ(g_witness.seen.size(), 1u);
    EXPECT_EQ(g_witness.seen[0].slot, kStringEndSlot);
    f = one_frame(g_witness.seen[0]);
    EXPECT_EQ(f.state, 0u);
    EXPECT_EQ(f.kept, g);

    // The creation: while the constructor copies the name, the constructor's frame lies on the creation's,
    // which is in state 0 and keeps the new block; -1 once the handler is built, while the scene takes it.
    g_witness.seen.clear();
    uint32_t scene = put_object(guest_alloc(ctx, 4), guest_alloc(ctx, 0x60), {});
    register_function(kAddHandlerDouble, witness_add_handler);
    put32(read32(ctx, scene) + 0x50, kAddHandlerDouble);
    uint32_t node = guest_alloc(ctx, 0x30);
    uint32_t base = with_virtual_base(node, 2, 0x20);
    put_object(base, guest_alloc(ctx, 0x20), {});
    put32(read32(ctx, base) + 0x1c, recorder("scene", 0, scene));
    uint32_t hatch = make_string("hatch");
    g_witness.seen.clear();
    EXPECT_EQ(call_cdecl(kCreate, {node, hatch}), 0x600Du);
    EXPECT_EQ(read_fs32(ctx, 0), g_witness.outer);
    ASSERT_EQ(g_witness.seen.size(), 2u);
    const Sighting& copy = g_witness.seen[0];
    ASSERT_EQ(copy.slot, kCopySlot);
    uint32_t block = copy.ecx - 4;
    ASSERT_EQ(copy.frames.size(), 2u);
    EXPECT_EQ(copy.frames[0].state, 0u);  // the constructor's
    EXPECT_EQ(copy.frames[0].kept, block);
    EXPECT_EQ(copy.frames[1].state, 0u);  // the creation's: the block to free
    EXPECT_EQ(copy.frames[1].kept, block);
    EXPECT_EQ(copy.frames[1].handler, 0u);
    EXPECT_GT(copy.frames[1].record, copy.frames[0].record);
    const Sighting& taken = g_witness.seen[1];
    ASSERT_EQ(taken.frames.size(), 1u);
    EXPECT_EQ(taken.frames[0], (SeenFrame{copy.frames[1].record, 0, kNoState, block}));
}

TEST_F(GlueObjects, TinyEntries) {
    EXPECT_EQ(call_cdecl(kReturnsOne, {}), 1u);

    // The jump stub reaches whatever the iterator release slot holds, with ecx unchanged.
    uint32_t release = recorder("release", 0, 0x5151);
    put32(0x525708, release);
    EXPECT_EQ(call_thiscall(kJumpStub, 0xC0DE, {}), 0x5151u);
    EXPECT_EQ(journal().events, (std::vector<std::string>{"release c0de"}));

    // The holder's release: nothing (eax kept) without an object, else a tail jump to its slot 2.
    uint32_t holder = guest_alloc(ctx, 8);
    put_words(holder, {0x1000, 0});
    ctx.eax = 0x7777;
    ctx.ecx = holder;
    uint32_t esp = ctx.esp;
    call(ctx, kHolderRelease, 0);
    EXPECT_EQ(ctx.eax, 0x7777u);
    EXPECT_EQ(ctx.esp, esp);

    uint32_t object = put_object(guest_alloc(ctx, 4), guest_alloc(ctx, 12), {0, 0, recorder("slot2", 0, 0x2222)});
    put32(holder + 4, object);
    EXPECT_EQ(call_thiscall(kHolderRelease, holder, {}), 0x2222u);
    EXPECT_EQ(journal().events.back(), "slot2 " + hex_of(object));
}

}  // namespace
}  // namespace recomp::test
