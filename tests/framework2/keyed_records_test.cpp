// KeyedName, ScheduleEntry and the framework's default operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "cpu/x87.h"
#include "framework2/framework2_fixture.h"

namespace recomp::test {
namespace {

using KeyedRecords = Framework2Test;

// Copying the bytes keeps the exact representation, so NaN and negative zero reach guest memory
// unchanged and a stored key can be compared as a word. For example 2.5f becomes 0x40200000.
uint32_t bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// A KeyedName takes 12 bytes here: the float key at +0 and a string object at +4, whose text
// pointer is the string's second word and therefore lies at +8.
constexpr uint32_t kKeyedNameConstruct = 0x483464, kKeyedNameKey = 0x4834e0, kKeyedNameName = 0x4834fb,
                   kKeyedNameGreater = 0x483517;
// A ScheduleEntry is three words: target at +0, time as a float at +4 and a pointer to its owned
// value at +8, where 0 means no value.
constexpr uint32_t kEntryInit = 0x483ce9, kEntryConstruct = 0x483d16, kEntryDestruct = 0x483d4c,
                   kEntryCopy = 0x483d99, kEntryAssign = 0x483dfd, kEntryTarget = 0x483ea4, kEntryTime = 0x483ebf,
                   kEntryValue = 0x483edb, kEntrySetValue = 0x483ef7, kEntryLater = 0x483f5e;

TEST_F(KeyedRecords, AKeyedNameCopiesItsNameAndKeepsTheKeyBits) {
    uint32_t name = make_string("north gate");
    uint32_t k = guest_alloc(ctx, 12);
    uint32_t fs_before = read32(ctx, fs_block);
    EXPECT_EQ(call_thiscall(kKeyedNameConstruct, k, {bits(2.5f), name}), k);
    EXPECT_EQ(read32(ctx, fs_block), fs_before);  // the frame is gone again
    EXPECT_EQ(read32(ctx, k), bits(2.5f));
    EXPECT_EQ(string_text(k + 4), "north gate");
    EXPECT_NE(read32(ctx, k + 8), read32(ctx, name + 4));  // its own buffer
    EXPECT_EQ(call_thiscall(kKeyedNameName, k, {}), k + 4);

    unsigned top = ctx.fpu_top;
    // The key comes back on the x87 stack, not in eax. A push lowers the top by one modulo 8, so a
    // top of 0 becomes 7.
    call_thiscall(kKeyedNameKey, k, {});
    EXPECT_EQ(ctx.fpu_top, (top - 1) & 7);
    // Popping also takes the result off again. 2.5 has an exact binary form, so plain equality is
    // enough.
    EXPECT_EQ(fpu_pop(ctx), 2.5);
}

TEST_F(KeyedRecords, BothOrderingTestsAnswerOneOnlyForAGreaterFirstKey) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity(),
                tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        float a, b;
        uint32_t expected;
    };
    // A NaN on either side is unordered and must answer 0, and the two zeros count as equal. The
    // denormal pairs answer 1 only if the comparison does not flush tiny values to zero.
    const Case cases[] = {{2.0f, 1.0f, 1}, {1.0f, 2.0f, 0}, {1.0f, 1.0f, 0},   {nan, 1.0f, 0},
                          {1.0f, nan, 0}, {nan, nan, 0},   {-0.0f, 0.0f, 0}, {0.0f, -0.0f, 0},
                          {inf, 1e38f, 1}, {-tiny, -2 * tiny, 1}, {tiny, 0.0f, 1}};
    for (const Case& c : cases) {
        uint32_t a = guest_alloc(ctx, 12), b = guest_alloc(ctx, 12);
        // KeyedName: key at +0; ScheduleEntry: time at +4.
        put_words(a, {bits(c.a), bits(c.a), 0});
        // The key is written to both of the first two words, so one pair of records serves both
        // routines although they read different offsets.
        put_words(b, {bits(c.b), bits(c.b), 0});
        for (uint32_t routine : {kKeyedNameGreater, kEntryLater}) {
            unsigned top = ctx.fpu_top;
            // The object pointer is 0 because both records travel as arguments; the answer must
            // not depend on it.
            EXPECT_EQ(call_thiscall(routine, 0, {a, b}), c.expected) << c.a << " " << c.b << " " << std::hex << routine;
            // A comparison has to pop whatever it loads. One value left behind per call would fill
            // the eight registers well before the 22 calls of this loop are done.
            EXPECT_EQ(ctx.fpu_top, top);
        }
    }
}

TEST_F(KeyedRecords, ScheduleEntryConstructionAndAccessors) {
    uint32_t e = guest_alloc(ctx, 12);
    // Nonzero filler makes each word that the initializer clears, or leaves alone, visible.
    put_words(e, {0x1111, 0x2222, 0x3333});
    EXPECT_EQ(call_thiscall(kEntryInit, e, {}), e);
    EXPECT_EQ(read32(ctx, e), 0x1111u);  // target untouched
    EXPECT_EQ(read32(ctx, e + 4), 0u);
    EXPECT_EQ(read32(ctx, e + 8), 0u);

    EXPECT_EQ(call_thiscall(kEntryConstruct, e, {0xABC0, bits(7.25f)}), e);
    EXPECT_EQ(call_thiscall(kEntryTarget, e, {}), 0xABC0u);
    EXPECT_EQ(call_thiscall(kEntryValue, e, {}), 0u);
    call_thiscall(kEntryTime, e, {});
    EXPECT_EQ(fpu_pop(ctx), 7.25);
    EXPECT_TRUE(journal().events.empty());
}

TEST_F(KeyedRecords, DestroyingAnEntryDeletesItsValueOnly) {
    uint32_t e = guest_alloc(ctx, 12), v = make_value();
    // The target 0x10 is a bare number, not an object, so the entry must not treat it as something
    // it owns.
    put_words(e, {0x10, 0, v});
    call_thiscall(kEntryDestruct, e, {});
    EXPECT_EQ(journal().events, (std::vector<std::string>{"delete " + hex_of(v) + " 1"}));
    journal().events.clear();
    // With no value there is nothing to delete, and the journal was cleared so the earlier
    // deletion cannot be mistaken for a new one.
    put_words(e, {0x10, 0, 0});
    call_thiscall(kEntryDestruct, e, {});
    EXPECT_TRUE(journal().events.empty());
}

TEST_F(KeyedRecords, CopiesCloneTheValueAndAssignmentDeletesTheOldOneFirst) {
    uint32_t v = make_value(), old = make_value();
    uint32_t source = guest_alloc(ctx, 12), copy = guest_alloc(ctx, 12);
    put_words(source, {0x77, bits(3.0f), v});
    EXPECT_EQ(call_thiscall(kEntryCopy, copy, {source}), copy);
    EXPECT_EQ(journal().events, (std::vector<std::string>{"clone " + hex_of(v)}));
    EXPECT_EQ(read32(ctx, copy), 0x77u);
    EXPECT_EQ(read32(ctx, copy + 4), bits(3.0f));
    EXPECT_NE(read32(ctx, copy + 8), v);
    // This is needed beside the previous check, since a copy that merely stored 0 would also
    // differ from v.
    EXPECT_NE(read32(ctx, copy + 8), 0u);

    // A value of 0 copies as 0 and calls nothing.
    journal().events.clear();
    put_words(source, {0x78, bits(1.0f), 0});
    call_thiscall(kEntryCopy, copy, {source});
    EXPECT_EQ(read32(ctx, copy + 8), 0u);
    EXPECT_TRUE(journal().events.empty());

    // Assignment: the old value goes before the clone is made.
    put_words(source, {0x79, bits(4.0f), v});
    put_words(copy, {0, 0, old});
    EXPECT_EQ(call_thiscall(kEntryAssign, copy, {source}), copy);
    // Comparing the whole list fixes the order as well as the calls.
    EXPECT_EQ(journal().events, (std::vector<std::string>{"delete " + hex_of(old) + " 1", "clone " + hex_of(v)}));
    EXPECT_EQ(read32(ctx, copy), 0x79u);

    // To itself: nothing changes, nothing is deleted.
    journal().events.clear();
    // Since assignment deletes before it clones, without a self check it would delete v and then
    // try to clone it.
    EXPECT_EQ(call_thiscall(kEntryAssign, source, {source}), source);
    EXPECT_EQ(read32(ctx, source + 8), v);
    EXPECT_TRUE(journal().events.empty());
}

// The entry takes over the pointer it is given: no clone is recorded, and the stored word equals
// the argument. Setting the value already held must not delete it, or the entry would keep a dead
// pointer.
TEST_F(KeyedRecords, SetValueDeletesTheReplacedValueUnlessItIsTheSame) {
    uint32_t v = make_value(), w = make_value();
    struct Case {
        uint32_t current, next;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {v, v, {}},
        {v, w, {"delete " + hex_of(v) + " 1"}},
        {v, 0, {"delete " + hex_of(v) + " 1"}},
        {0, w, {}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        journal().events.clear();
        uint32_t e = guest_alloc(ctx, 12);
        put_words(e, {1, 2, c.current});
        EXPECT_EQ(call_thiscall(kEntrySetValue, e, {c.next}), c.next);
        EXPECT_EQ(read32(ctx, e + 8), c.next);
        EXPECT_EQ(journal().events, c.events);
    }
}

TEST_F(KeyedRecords, DefaultOperationsAnswerTheirConstants) {
    struct Case {
        uint32_t routine;
        // Aggregate initialization keeps each argument list's backing array alive as long as the
        // array of cases; a Case copied out of it would not extend that lifetime.
        std::initializer_list<uint32_t> args;
        uint32_t expected;  // 0xFFFFFFFF: eax is not looked at
    };
    uint32_t self = guest_alloc(ctx, 12);
    // The third word is what the routine at 0x483769 must return, so its expected answer is read
    // from the object, unlike the fixed 0 and 1 answers.
    put_words(self, {0, 0, 0x5150});
    const Case cases[] = {
        {0x4833fe, {0x1234}, 0}, {0x483418, {0x1234}, 0}, {0x483432, {0x1234}, 0}, {0x48344c, {1, 2}, 0xFFFFFFFFu},
        {0x4836c8, {}, 0},       {0x483769, {}, 0x5150},  {0x483fa8, {}, 1},       {0x483fc3, {}, 0xFFFFFFFFu},
        {0x483ff1, {}, 0xFFFFFFFFu}, {0x484007, {}, 0xFFFFFFFFu}, {0x48401d, {}, 0xFFFFFFFFu},
        {0x483fd9, {9}, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        uint32_t eax = call_thiscall(c.routine, self, c.args);  // checks the arguments removed
        if (c.expected != 0xFFFFFFFFu) {
            EXPECT_EQ(eax, c.expected) << std::hex << c.routine;
        }
    }
    EXPECT_TRUE(journal().events.empty());
}

TEST_F(KeyedRecords, DeleteSelfAndTheSlotOneForwarder) {
    // Called on a null object, the routine must return without deleting anything.
    call_thiscall(0x48368b, 0, {});
    EXPECT_TRUE(journal().events.empty());
    uint32_t v = make_value();
    call_thiscall(0x48368b, v, {});
    EXPECT_EQ(journal().events, (std::vector<std::string>{"delete " + hex_of(v) + " 1"}));

    uint32_t slot1 = recorder("slot1", 2, 0xFACE);
    // Only slot 1 holds a function, so forwarding through slot 0 could not produce the expected
    // event.
    uint32_t o = put_object(guest_alloc(ctx, 4), guest_alloc(ctx, 8), {0, slot1});
    EXPECT_EQ(call_thiscall(0x483785, o, {0xA, 0xB}), 0xFACEu);
    // The journal still holds the deletion from above, hence the look at the last event alone.
    EXPECT_EQ(journal().events.back(), "slot1 " + hex_of(o));
    // The forwarder must pass both arguments on in their original order.
    EXPECT_EQ(journal().last_args, (std::vector<uint32_t>{0xA, 0xB}));
}

}  // namespace
}  // namespace recomp::test
