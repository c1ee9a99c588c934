// Table A (the entities' 3D objects) and table F (animation slots).
#include <gtest/gtest.h>

#include <cstring>

#include "support/world_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kInit = 0x405060, kSetPosition = 0x4050a0, kGetPosition = 0x405100, kGetAngles = 0x405180,
                   kSetAngles = 0x4051e0, kSetRotation = 0x405250, kSetModel = 0x4052b0, kSetActive = 0x405320,
                   kObjectRelease = 0x405350;
constexpr uint32_t kFInit = 0x405f70, kFValue = 0x405460, kFSignal = 0x4054d0, kFRelease = 0x406000,
                   kFReleaseAll = 0x405fb0, kFClear = 0x405d00, kAnimationStop = 0x405d40;
constexpr uint32_t kOut = 0x20800000, kName = 0x20800100;

class Tables : public WorldTest {
protected:
    Tables() { create_tables(); }
    // The base is read from its pointer on each call, and the records are 77 bytes apart, so their
    // words at +0x45 and +0x49 are not aligned.
    uint32_t a(uint32_t id) const { return read32(ctx, 0x4fa804) + 77 * id; }
    static uint32_t f(uint32_t slot) { return 0x4fa830 + 76 * slot; }
    // Leaving out the node writes 0, so activating a record again also takes away the node it had.
    void activate(uint32_t id, uint32_t node = 0) {
        write8(ctx, a(id) + 0x40, 1);
        write32(ctx, a(id) + 0x45, node);
    }
    // Slot s in use for the entity with object id `id`, its record's node as given.
    void fill_slot(uint32_t s, uint32_t entity_record, uint32_t id, float length = 0) {
        // The words are the in-use flag, the attachment, the address of the object's record in
        // table A, the countdown at +0x0c and the entity at +0x10.
        put_words(f(s), {1, kAttachmentDouble, a(id), 0, entity_record});
        uint32_t bits;
        // The float is copied bit for bit, because a cast would store 4.0 as the integer 4.
        std::memcpy(&bits, &length, 4);
        put32(f(s) + 0x14, bits);
        put_text(f(s) + 0x18, "anim" + std::to_string(s));
    }
};

TEST_F(Tables, InitFreesRecordsZeroTo199) {
    // The table has a record 200, but init runs only over 0 to 199, so 200 is planted to show
    // where it stops.
    for (uint32_t id : {0u, 199u, 200u}) {
        activate(id, kNodeDouble);
        write32(ctx, a(id) + 0x49, 5);
    }
    EXPECT_EQ(call_cdecl(kInit, {}), 1u);
    EXPECT_EQ(world_log().names(), (std::vector<std::string>{"scene_reset"}));
    for (uint32_t id : {0u, 199u}) {
        EXPECT_EQ(read8(ctx, a(id) + 0x40), 0);
        EXPECT_EQ(read32(ctx, a(id) + 0x45), 0u);
        EXPECT_EQ(read32(ctx, a(id) + 0x49), 0u);
    }
    EXPECT_EQ(read8(ctx, a(200) + 0x40), 1) << "record 200 is left as it was";
    EXPECT_EQ(read32(ctx, a(200) + 0x49), 5u);
}

TEST_F(Tables, OperationsRefuseBadIdsAndInactiveRecords) {
    activate(200);
    put_text(kName, "m");
    // Ids run to 200, so 201 is the first one out of range. Id 7 is in range but was never
    // activated.
    for (uint32_t id : {201u, 0xFFFFFFFFu, 0x10005u, 7u /* inactive */}) {
        EXPECT_EQ(call_cdecl(kSetPosition, {id, 1, 2, 3}), 0u) << id;
        EXPECT_EQ(call_cdecl(kGetPosition, {id, kOut, kOut + 4, kOut + 8}), 0u) << id;
        EXPECT_EQ(call_cdecl(kGetAngles, {id, kOut, kOut + 2, kOut + 4}), 0u) << id;
        EXPECT_EQ(call_cdecl(kSetAngles, {id, 1, 2, 3}), 0u) << id;
        EXPECT_EQ(call_cdecl(kSetRotation, {id, 1, 2, 3, 4, 5, 6}), 0u) << id;
        EXPECT_EQ(call_cdecl(kSetModel, {id, kName}), 0u) << id;
    }
    // Activation checks only the id, as it has to work on records that aren't active yet. The
    // value 3 is stored as given.
    EXPECT_EQ(call_cdecl(kSetActive, {7, 3}), 1u) << "an inactive record can be activated";
    EXPECT_EQ(read8(ctx, a(7) + 0x40), 3);
    EXPECT_EQ(call_cdecl(kSetActive, {201, 3}), 0u);
    EXPECT_EQ(call_cdecl(kSetPosition, {200, 1, 2, 3}), 1u);
    EXPECT_EQ(read32(ctx, a(200) + 0x14), 2u);
    // None of these refusals is reported. The result 0 is the only sign.
    EXPECT_TRUE(log().report_lines.empty());
}

TEST_F(Tables, TheNodeFollowsTheRecord) {
    activate(3, kNodeDouble);
    EXPECT_EQ(call_cdecl(kSetPosition, {3, 10, 20, 30}), 1u);
    EXPECT_EQ(world_log().args_of("glue_matrix_op_a"), (std::vector<uint32_t>{kNodeDouble, 10, 20, 30}));
    EXPECT_EQ(call_cdecl(kGetPosition, {3, kOut, kOut + 4, kOut + 8}), 1u);
    // A record with a node asks the node for its position; the 30 stored a moment ago would show
    // if the record were read.
    EXPECT_EQ(read32(ctx, kOut + 8), 902u) << "the node's position, not the record's";
    // Angles are cut to 16 bits and then sign-extended for the node: 0x18000 becomes 0x8000 and so
    // 0xFFFF8000, while 0x7fff stays positive.
    EXPECT_EQ(call_cdecl(kSetAngles, {3, 0x18000, 0x7fff, 0xffff}), 1u);
    EXPECT_EQ(world_log().args_of("glue_matrix_op_b"),
              (std::vector<uint32_t>{kNodeDouble, 0xFFFF8000u, 0x7fff, 0xFFFFFFFFu}));
    EXPECT_EQ(call_cdecl(kGetAngles, {3, kOut, kOut + 2, kOut + 4}), 1u);
    // The angles come back as three 16-bit words, low byte first: 0x8000, 0x7fff, 0xffff.
    EXPECT_EQ(get_bytes(kOut, 6), (std::vector<uint8_t>{0x00, 0x80, 0xff, 0x7f, 0xff, 0xff}));
    EXPECT_EQ(call_cdecl(kSetRotation, {3, 1, 2, 3, 4, 5, 6}), 1u);
    EXPECT_EQ(world_log().args_of("glue_node_set_rotation"), (std::vector<uint32_t>{kNodeDouble, 1, 2, 3, 4, 5, 6}));

    // Without a node the same calls succeed on the record alone and nothing is passed on.
    activate(4);
    world_log().calls.clear();
    EXPECT_EQ(call_cdecl(kSetRotation, {4, 1, 2, 3, 4, 5, 6}), 1u);
    EXPECT_EQ(call_cdecl(kGetPosition, {4, kOut, kOut + 4, kOut + 8}), 1u);
    EXPECT_TRUE(world_log().calls.empty());
    EXPECT_EQ(read32(ctx, kOut), 0u);
}

TEST_F(Tables, SetModelStoresMinusOneForAnUnknownName) {
    activate(5);
    world_log().models["tank"] = 17;
    put_text(kName, "tank");
    EXPECT_EQ(call_cdecl(kSetModel, {5, kName}), 1u);
    EXPECT_EQ(read32(ctx, a(5) + 0x08), 17u);
    EXPECT_EQ(read32(ctx, a(5) + 0x41), 17u);
    // An unknown name isn't a failure: the call answers 1, reports 1539 and writes -1 over the 17
    // in both words.
    put_text(kName, "none");
    EXPECT_EQ(call_cdecl(kSetModel, {5, kName}), 1u);
    EXPECT_EQ(read32(ctx, a(5) + 0x08), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, a(5) + 0x41), 0xFFFFFFFFu);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{1539}));
}

TEST_F(Tables, ObjectReleaseStopsTheSlotAndGivesTheNodeBack) {
    uint32_t e = 0x20810000;
    set(e, 22, 1);
    set(e, 75, 6);
    set(e, 86, 2);
    activate(6, kNodeDouble);
    write32(ctx, a(6) + 0x49, 0x5555);
    fill_slot(2, e, 6);
    EXPECT_EQ(call_cdecl(kObjectRelease, {e}), 1u);
    // The animation slot gives up the node first, while the record still has it. Then the node is
    // visited with the word at +0x49, and last it goes back to the scene.
    EXPECT_EQ(world_log().names(),
              (std::vector<std::string>{"node_give_up", "objfw_visit_global", "scene_release"}));
    EXPECT_EQ(world_log().args_of("objfw_visit_global"), (std::vector<uint32_t>{kNodeDouble, 0x5555}));
    EXPECT_EQ(world_log().args_of("scene_release"), (std::vector<uint32_t>{kSceneDouble, kNodeDouble}));
    EXPECT_EQ(read32(ctx, a(6) + 0x45), 0u);
    EXPECT_EQ(read32(ctx, a(6) + 0x49), 0u);
    EXPECT_EQ(read8(ctx, a(6) + 0x40), 0);
    EXPECT_EQ(get(e, 86), 0);
    EXPECT_EQ(read32(ctx, f(2)), 0u);

    activate(6);  // no node: the parameter word stays
    write32(ctx, a(6) + 0x49, 0x5555);
    world_log().calls.clear();
    // The first release cleared byte +86, so there is no slot to stop this time, and a record
    // without a node is simply set inactive.
    EXPECT_EQ(call_cdecl(kObjectRelease, {e}), 1u);
    EXPECT_TRUE(world_log().calls.empty());
    EXPECT_EQ(read32(ctx, a(6) + 0x49), 0x5555u);

    struct Case {
        // In order: a null entity, a free record, an object id above 200, and a byte +86 that
        // names the free slot 3.
        uint32_t entity;
        uint8_t strength, object_id, slot;
        uint32_t line;
    } cases[] = {{0, 0, 0, 0, 1615}, {e, 0, 6, 0, 1621}, {e, 1, 201, 0, 1633}, {e, 1, 6, 3, 1653}};
    for (const Case& c : cases) {
        log().report_lines.clear();
        if (c.entity != 0) {
            set(e, 22, c.strength);
            set(e, 75, c.object_id);
            set(e, 86, c.slot);
        }
        activate(6, kNodeDouble);
        EXPECT_EQ(call_cdecl(kObjectRelease, {c.entity}), 0u) << c.line;
        // Only the last line is compared, because the refused slot in the last case first reports
        // a line of its own.
        EXPECT_EQ(log().report_lines.back(), c.line);
        EXPECT_EQ(read32(ctx, a(6) + 0x45), kNodeDouble) << "the record is untouched";
    }
}

// The event presentation's mark (byte +86 = 11, slot 11 left free) is not the release's to clear: stopping the
// entity's animation clears it, and the presentation stops the striker's animation when its strike is over. An
// entity that still holds it names a free slot, whose release is refused as any free slot's: the release answers
// 0 and leaves the record, its node and the byte as they were. A slot 11 that holds the entity's animation is
// released with the object.
TEST_F(Tables, ObjectReleaseRefusesTheMarkOfAFreeSlotAsAnyFreeSlot) {
    uint32_t e = 0x20810000;
    set(e, 22, 0xff);
    set(e, 75, 6);
    set(e, 86, 11);
    activate(6, kNodeDouble);
    EXPECT_EQ(call_cdecl(kObjectRelease, {e}), 0u);
    // Releasing the slot reports 2364 for a free slot, then the object's release reports 1653 and
    // stops.
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2364, 1653}));
    EXPECT_TRUE(world_log().calls.empty()) << "nothing is given back";
    EXPECT_EQ(get(e, 86), 11) << "the mark stays";
    EXPECT_EQ(read32(ctx, a(6) + 0x45), kNodeDouble);
    EXPECT_EQ(read8(ctx, a(6) + 0x40), 1);

    log().report_lines.clear();
    fill_slot(11, e, 6);
    EXPECT_EQ(call_cdecl(kObjectRelease, {e}), 1u);
    EXPECT_TRUE(log().report_lines.empty());
    // No word was set at +0x49 in this test, so the visit between the two calls is left out.
    EXPECT_EQ(world_log().names(), (std::vector<std::string>{"node_give_up", "scene_release"}));
    EXPECT_EQ(get(e, 86), 0);
    EXPECT_EQ(read32(ctx, f(11)), 0u) << "the slot's animation is released";
    EXPECT_EQ(read32(ctx, a(6) + 0x45), 0u);
    EXPECT_EQ(read8(ctx, a(6) + 0x40), 0);
}

TEST_F(Tables, TableFValueTruncatesTowardZero) {
    uint32_t e = 0x20810000;
    // 2.9 gives 2 and -2.9 gives -2 (0xFFFFFFFE), where rounding down would give -3. Slots 20 and
    // -1 are out of range (1733), and slot 4 is free (1743).
    struct Case {
        int32_t slot;
        float length;
        bool used;
        uint32_t value, line;
    } cases[] = {{19, 2.9f, true, 2, 0},   {19, -2.9f, true, 0xFFFFFFFEu, 0}, {3, 0.5f, true, 0, 0},
                 {20, 2.0f, true, 0, 1733}, {-1, 2.0f, true, 0, 1733},        {4, 7.0f, false, 0, 1743}};
    for (const Case& c : cases) {
        log().report_lines.clear();
        // Out-of-range slots must not be filled, as f() would then write outside the 20 slots.
        if (c.slot >= 0 && c.slot < 20) {
            fill_slot(static_cast<uint32_t>(c.slot), e, 1, c.length);
            // The length 7.0 stays in the slot, so the answer 0 comes from the in-use word being
            // checked first.
            if (!c.used) put32(f(static_cast<uint32_t>(c.slot)), 0);
        }
        EXPECT_EQ(call_cdecl(kFValue, {static_cast<uint32_t>(c.slot)}), c.value) << c.slot << " " << c.length;
        EXPECT_EQ(log().report_lines, c.line ? std::vector<uint32_t>{c.line} : std::vector<uint32_t>{});
    }
}

TEST_F(Tables, PlaybackSignalGoesThroughThePlaybackControl) {
    world_log().lookups[0x5242b0] = kInterfaceDouble;
    fill_slot(2, 0x20810000, 1);
    EXPECT_EQ(call_cdecl(kFSignal, {2}), 1u);
    // The looked-up interface is cast and signalled, and the use taken by the lookup is ended
    // last.
    EXPECT_EQ(world_log().names(), (std::vector<std::string>{"lookup", "cast", "signal", "end_use"}));
    EXPECT_EQ(world_log().args_of("lookup"), (std::vector<uint32_t>{kAttachmentDouble + 0x10, 0x5242b0}));
    EXPECT_EQ(world_log().args_of("cast"), (std::vector<uint32_t>{kInterfaceDouble, 0, 0x4c0208, 0x4c0228, 0}));

    world_log().cast_refused = kInterfaceDouble;
    EXPECT_EQ(call_cdecl(kFSignal, {2}), 0u);
    put32(f(2), 0);
    world_log().calls.clear();
    EXPECT_EQ(call_cdecl(kFSignal, {2}), 1u) << "a free slot";
    EXPECT_TRUE(world_log().calls.empty());
    // Slot 0 is refused just like 20, so the signal accepts 1 to 19. A 0 in byte +86 stands for no
    // animation.
    EXPECT_EQ(call_cdecl(kFSignal, {0}), 0u);
    EXPECT_EQ(call_cdecl(kFSignal, {20}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{1809, 1774, 1774}));
}

TEST_F(Tables, ReleaseKeepsTheCountdownLengthAndName) {
    open_table();
    uint32_t e = put_entity(3, 1, 0, 1, 1);
    set(e, 86, 5);
    activate(1, kNodeDouble);
    fill_slot(5, e, 1, 4.0f);
    put32(f(5) + 0x0c, 99);
    EXPECT_EQ(call_cdecl(kFRelease, {5}), 1u);
    // The node is asked to give up exactly the attachment this slot held.
    EXPECT_EQ(world_log().args_of("node_give_up"), (std::vector<uint32_t>{kNodeDouble, kAttachmentDouble}));
    EXPECT_EQ(get(e, 86), 0);
    // Flag, attachment and object are cleared, and so is the entity at +0x10. The countdown
    // between them, the length and the name stay.
    EXPECT_EQ(get_bytes(f(5), 12), std::vector<uint8_t>(12, 0));
    EXPECT_EQ(read32(ctx, f(5) + 0x10), 0u);
    EXPECT_EQ(read32(ctx, f(5) + 0x0c), 99u);
    EXPECT_EQ(read_f32(ctx, f(5) + 0x14), 4.0f);
    EXPECT_EQ(get_cstr(f(5) + 0x18), "anim5");

    // The slot is free after the first release, so a second one is refused with 2364. Slot 20 is
    // out of range and gives 2354.
    EXPECT_EQ(call_cdecl(kFRelease, {5}), 0u);
    EXPECT_EQ(call_cdecl(kFRelease, {20}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2364, 2354}));

    activate(2);  // a record without a node has nothing to give up
    fill_slot(6, e, 2);
    world_log().calls.clear();
    EXPECT_EQ(call_cdecl(kFRelease, {6}), 1u);
    EXPECT_TRUE(world_log().calls.empty());
}

TEST_F(Tables, ReleaseAllAndClear) {
    open_table();
    uint32_t e = put_entity(3, 1, 0, 1, 1);
    uint32_t other = put_entity(4, 1, 0, 2, 1);
    set(other, 86, 11);
    activate(1);
    // Two slots for the same entity, with free ones between them, show that the walk doesn't end
    // at the first free slot.
    fill_slot(1, e, 1);
    fill_slot(7, e, 1);
    EXPECT_EQ(call_cdecl(kFClear, {}), 1u);
    EXPECT_EQ(read32(ctx, f(1)), 0u);
    EXPECT_EQ(read32(ctx, f(7)), 0u);
    EXPECT_EQ(get(other, 86), 0);

    fill_slot(2, e, 1);
    fill_slot(4, e, 1);
    EXPECT_EQ(call_cdecl(kFReleaseAll, {}), 1u);
    EXPECT_EQ(read32(ctx, f(4)), 0u);
}

TEST_F(Tables, AnimationStop) {
    open_table();
    uint32_t e = put_entity(3, 1, 0, 1, 1);
    set(e, 86, 11);
    world_log().calls.clear();
    EXPECT_EQ(call_cdecl(kAnimationStop, {e}), 1u);
    EXPECT_EQ(get(e, 86), 0);
    EXPECT_TRUE(world_log().calls.empty()) << "slot 11 is only a mark";

    // The switch is found under this key only, which lets the test tell it from the playback
    // control.
    world_log().lookups[0x5242b8] = kSwitchDouble;
    activate(1, kNodeDouble);
    fill_slot(6, e, 1);
    set(e, 86, 6);
    EXPECT_EQ(call_cdecl(kAnimationStop, {e}), 1u);
    // The switch is turned off and the object taken from the global list by the slot's name before
    // the node gives up the attachment. The use taken by the lookup ends last.
    EXPECT_EQ(world_log().names(), (std::vector<std::string>{"lookup", "cast", "signal", "global_object_list_remove",
                                                             "node_give_up", "end_use"}));
    EXPECT_EQ(world_log().args_of("signal"), (std::vector<uint32_t>{kSwitchDouble, 0}));
    EXPECT_EQ(world_log().args_of("global_object_list_remove"), (std::vector<uint32_t>{f(6) + 0x18}));
    EXPECT_EQ(get(e, 86), 0);

    activate(1);  // no node: no switch
    fill_slot(6, e, 1);
    set(e, 86, 6);
    world_log().calls.clear();
    // The removal by name now fails, and this setting stays for the cases below.
    world_log().list_remove = 0;
    EXPECT_EQ(call_cdecl(kAnimationStop, {e}), 0u);
    EXPECT_EQ(world_log().names(), (std::vector<std::string>{"global_object_list_remove"}));

    // Strength 0 gives 2192. Slot 9 is free and 200 is out of range, both 2234. The last case
    // reaches the failing list removal (2257), which shows that the failed stop above left slot 6
    // in use.
    struct Case {
        uint8_t strength, slot;
        uint32_t line;
    } cases[] = {{0, 6, 2192}, {1, 9, 2234}, {1, 200, 2234}, {1, 6, 2257}};
    for (const Case& c : cases) {
        log().report_lines.clear();
        set(e, 22, c.strength);
        set(e, 86, c.slot);
        EXPECT_EQ(call_cdecl(kAnimationStop, {e}), 0u) << int(c.slot);
        EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{c.line}));
    }
    log().report_lines.clear();
    EXPECT_EQ(call_cdecl(kAnimationStop, {0}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2182}));
}

TEST_F(Tables, InitGivesEverySlotAFrameCount) {
    // The frame count is the roll cut to a whole number: 150.7 gives 150, in slot 0 as in slot 19.
    log().die = 150.7;
    put_text(f(0) + 0x18, "kept");
    // The words cover +0 to +0x17, so the first three and the countdown all start out wrong and
    // must be written by init. The name behind them isn't touched.
    put_words(f(0), {1, 2, 3, 4, 5, 6});
    call_cdecl(kFInit, {});
    EXPECT_EQ(get_bytes(f(0), 12), std::vector<uint8_t>(12, 0));
    EXPECT_EQ(read32(ctx, f(0) + 0x0c), 150u);
    EXPECT_EQ(read32(ctx, f(19) + 0x0c), 150u);
    EXPECT_EQ(get_cstr(f(0) + 0x18), "kept");
    std::vector<uint32_t> rolls = log().calls_of(kRandomIntAt);
    EXPECT_EQ(rolls.size(), 40u) << "20 at creation, 20 here";
}

}  // namespace
}  // namespace recomp::test
