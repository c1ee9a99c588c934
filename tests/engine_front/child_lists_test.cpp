// Child lists of object records and draw_object_now, both engine builds.
#include "engine_front/stream_fixture.h"

namespace recomp::test {
namespace {

// Checks singly linked child lists, in which the parent's word at 0x70 leads to the first child, a
// child's first word leads to the next, and 0 ends the list. The helpers pass the parent in ESI
// and the child in EAX, with a replacement in EBX. Results are read back by walking guest memory
// directly, so a wrong link is not hidden by the routines under test. The last test runs an
// object's command stream into a caller's buffer.
class EngineChildLists : public StreamTest {
protected:
    uint32_t record() {
        uint32_t r = room(0x80);
        put32(r, 0xdddddddd);  // next: whatever it holds until the list sets it
        return r;
    }
    uint32_t count(uint32_t parent) { return run(at::child_list_count[build()], {.esi = parent}).eax; }
    uint32_t push(uint32_t parent, uint32_t child) {
        return run(at::child_list_push[build()], {.eax = child, .esi = parent}).eax;
    }
    void replace(uint32_t parent, uint32_t old, uint32_t now) {
        run(at::child_list_replace[build()], {.eax = old, .ebx = now, .esi = parent});
    }
    void remove(uint32_t parent, uint32_t child) { run(at::child_list_remove[build()], {.eax = child, .esi = parent}); }
    std::vector<uint32_t> list(uint32_t parent) {
        std::vector<uint32_t> l;
        // The limit of ten ends the helper's own walk on a cyclic list; a longer list would be cut
        // off there.
        for (uint32_t r = read32(ctx, parent + 0x70); r != 0 && l.size() < 10; r = read32(ctx, r)) l.push_back(r);
        return l;
    }
    // Parent with children a, b, c in this order.
    void abc() {
        head = room(0x80);
        a = record(), b = record(), c = record();
        // Pushing puts a record in front, so the reverse order c, b, a produces the list a, b, c.
        push(head, c), push(head, b), push(head, a);
    }
    uint32_t head = 0, a = 0, b = 0, c = 0;
};

TEST_P(EngineChildLists, PushPutsTheChildFirstAndAnswersTheFormerFirst) {
    head = room(0x80);
    EXPECT_EQ(count(head), 0u);
    uint32_t x = record(), y = record(), z = record();
    EXPECT_EQ(push(head, x), 0u);
    // The first push must overwrite the filler in the next word with 0, or the list would have no
    // end.
    EXPECT_EQ(read32(ctx, x), 0u);
    EXPECT_EQ(push(head, y), x);
    EXPECT_EQ(push(head, z), y);
    EXPECT_EQ(count(head), 3u);
    EXPECT_EQ(list(head), (std::vector<uint32_t>{z, y, x}));
    EXPECT_EQ(call_cdecl(at::rend_child_list_count[build()], {head}), 3u);
}

TEST_P(EngineChildLists, RemoveRelinksAroundTheChild) {
    abc();
    remove(head, a);
    EXPECT_EQ(list(head), (std::vector<uint32_t>{b, c}));
    EXPECT_EQ(read32(ctx, a), b);  // the removed record keeps its next
    remove(head, c);
    EXPECT_EQ(list(head), std::vector<uint32_t>{b});
    // Removing the last child hands its 0 to the record before it, so b now ends the list.
    EXPECT_EQ(read32(ctx, b), 0u);
    // The removed a still points to b, but removal searches from the parent and finds no link to
    // a, so nothing is written.
    remove(head, a);  // not in the list
    EXPECT_EQ(list(head), std::vector<uint32_t>{b});
}

TEST_P(EngineChildLists, ReplaceStoresTheNewRecordInTheOldOnesLink) {
    abc();
    uint32_t n = record();
    // Replacing changes just the link that led to the old record; the new one keeps its own next.
    // With 0 here the tail after b is lost, so a caller who wants to keep the tail must set the
    // new record's next first, as the case with m does.
    put32(n, 0);
    replace(head, b, n);
    EXPECT_EQ(list(head), (std::vector<uint32_t>{a, n}));  // c is no longer reachable
    EXPECT_EQ(read32(ctx, b), c);
    uint32_t m = record();
    put32(m, b);
    replace(head, a, m);
    EXPECT_EQ(list(head), (std::vector<uint32_t>{m, b, c}));
    uint32_t stranger = record();
    replace(head, stranger, a);
    EXPECT_EQ(list(head), (std::vector<uint32_t>{m, b, c}));
}

TEST_P(EngineChildLists, AListWithACycleEndsTheWalk) {
    abc();
    put32(c, a);  // c -> a: a cycle
    // The walk gives up after 1 << 20 = 1,048,576 steps, and that limit is the count returned.
    // Removing or replacing an absent record must end as well and leave the links alone.
    EXPECT_EQ(count(head), 1u << 20);
    uint32_t stranger = record();
    remove(head, stranger);
    replace(head, stranger, a);
    EXPECT_EQ(read32(ctx, head + 0x70), a);
    EXPECT_EQ(read32(ctx, c), a);
}

TEST_P(EngineChildLists, DrawObjectNowRunsTheAlternateStreamIntoTheBuffer) {
    int16_t object_matrix = opcode_for(13, at::cmd_matrix_object);
    int16_t save = opcode_for(14, at::save_object_state);
    uint32_t m = room(0x80);
    // The offset is relative to the field that holds it: 0x2e + 0x20 = 0x4e. From there each
    // command takes 6 bytes, a 16-bit opcode and a 32-bit operand, so they lie at 0x4e, 0x54 and
    // 0x5a, and 0xffff at 0x60 ends the stream.
    put32(m + 0x2e, 0x20);  // the alternate stream at m + 0x4e
    write16(ctx, m + 0x4e, static_cast<uint16_t>(object_matrix));
    put32(m + 0x50, 0);
    write16(ctx, m + 0x54, kNote);
    put32(m + 0x56, 0x99);
    write16(ctx, m + 0x5a, static_cast<uint16_t>(save));
    put32(m + 0x5c, 0);
    write16(ctx, m + 0x60, 0xffff);
    put32(at::handle_table[build()] + 4 * 5, m);

    uint32_t object = room(0x80);
    // With the top bit left out the value is 5, the handle table entry that was set to m above.
    put32(object + 8, 0x80000005);  // hidden: drawn all the same
    put_matrix(object + 0x10, {11, 12, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    uint32_t buffer = room(96);
    // The marker fills 24 words although the saved record has 12, so word 12, at byte 48, shows
    // whether the save wrote too far.
    for (uint32_t i = 0; i < 24; ++i) put32(buffer + 4 * i, 0xeeeeeeee);
    put32(at::current_model[build()], 0x1234);
    // The note handler spoils EDI: the next command gets the buffer all the same.
    register_function(kCommandHandlers, [](CpuContext& guest) {
        noted_operands().push_back(guest.eax);
        guest.edi = 0x5555;
        return_cdecl_void(guest);
    });
    run(at::draw_object_now[build()], {.esi = object, .edi = buffer});
    EXPECT_EQ(noted_operands(), std::vector<uint32_t>{0x99});
    std::vector<int32_t> record;
    for (uint32_t i = 0; i < 12; ++i) record.push_back(word(buffer, i));
    EXPECT_EQ(record, (std::vector<int32_t>{11, 12, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(read32(ctx, buffer + 48), 0xeeeeeeeeu);
    EXPECT_EQ(read32(ctx, at::current_object[build()]), object);
    EXPECT_EQ(read32(ctx, at::current_model[build()]), 0x1234u);  // left as it was

    // Cleared so that the values checked next must come from the second call, which takes the
    // object and buffer from the stack instead of ESI and EDI.
    for (uint32_t i = 0; i < 12; ++i) put32(buffer + 4 * i, 0);  // through the engine entry
    call_cdecl(at::rend_draw_object_now[build()], {object, buffer});
    EXPECT_EQ(word(buffer, 0), 11);
    EXPECT_EQ(word(buffer, 11), 9);
}

RECOMP_BOTH_BUILDS(EngineChildLists);

}  // namespace
}  // namespace recomp::test
