// Animations on entities: the ambient slots and the start of a chosen animation.
#include <gtest/gtest.h>

#include <bit>

#include "host/mod/guest_string.h"
#include "world2/world2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kAmbient = 0x4060b0, kStart = 0x4055e0;
constexpr uint32_t kTableF = 0x4fa830, kARecords = 0x4fa804;
constexpr uint32_t kControl = 0x20e00000, kSwitchObject = 0x20e00100, kArchiveObject = 0x20e00200;
// Guest code addresses for the doubles of virtual methods. They are registered as functions and
// stored in the hand-built method tables, so an indirect guest call lands in host code.
constexpr uint32_t kDoubles = 0x7E6D0000;

// What the doubles answer. The defaults let a start succeed, so a failure case changes one field
// and assigning {} restores the rest.
struct AnimLog {
    uint32_t options_f8 = 0, numbered_result = 1, name_result = 1, check_result = 1, release_result = 1;
    uint32_t attachment = kAttachmentDouble;
    // 24.9 tells truncation from rounding: the expected countdown is 24, where rounding would give
    // 25.
    double length = 24.9;
    bool archive_has_object = true;
};
// The state lives in the context because the doubles are plain functions that receive nothing but
// the context.
AnimLog& anim(CpuContext& ctx) { return ctx.host_state().group<AnimLog>(); }
// Calls go into the same log as those of the world doubles, so a test can check the order across
// both sets.
void note(CpuContext& ctx, const char* what, std::vector<uint32_t> args) {
    ctx.host_state().group<WorldLog>().calls.push_back({what, std::move(args)});
}
// Table F slots are 76 bytes apart: slot 3 is at 0x4fa830 + 228 = 0x4fa914.
uint32_t slot(uint32_t k) { return kTableF + 76 * k; }

void options_f8(CpuContext& ctx) { return_cdecl(ctx, anim(ctx).options_f8); }
// Guest argument 1 is the output buffer. The name is written even when the result is 0, so the
// caller has to go by the result and not by the buffer.
void write_name(CpuContext& ctx, const char* what, const char* name, uint32_t result) {
    note(ctx, what, {arg(ctx, 0)});
    for (uint32_t i = 0; name[i] != 0 || i == 0; ++i) {
        write8(ctx, arg(ctx, 1) + i, static_cast<uint8_t>(name[i]));
        if (name[i] == 0) break;
    }
    // For a non-empty name the loop stops before the terminator, so it is written here: "idle"
    // fills bytes 0 to 3 and the zero goes to byte 4.
    write8(ctx, arg(ctx, 1) + static_cast<uint32_t>(std::string(name).size()), 0);
    return_cdecl(ctx, result);
}
void numbered_name(CpuContext& ctx) { write_name(ctx, "numbered_name", "idle", anim(ctx).numbered_result); }
void name_a(CpuContext& ctx) { write_name(ctx, "name_a", "anim_a", anim(ctx).name_result); }
void name_b(CpuContext& ctx) { write_name(ctx, "name_b", "anim_b", anim(ctx).name_result); }
void check_file_b(CpuContext& ctx) {
    note(ctx, "check_data_file_b", {arg(ctx, 0)});
    return_cdecl(ctx, anim(ctx).check_result);
}
// The release as table F gives it: the slot free and the entity's slot byte cleared.
void table_f_release(CpuContext& ctx) {
    note(ctx, "table_f_release", {arg(ctx, 0)});
    // A refused release is still logged but changes neither the slot nor the entity.
    if (anim(ctx).release_result == 0) return return_cdecl(ctx, 0);
    uint32_t s = slot(arg(ctx, 0));
    uint32_t e = read32(ctx, s + 0x10);
    // Byte 86 of an entity holds the number of the slot that animates it, with 0 for none. A slot
    // without an entity has nothing to clear.
    if (e != 0) write8(ctx, e + 86, 0);
    write32(ctx, s, 0);
    return_cdecl(ctx, 1);
}
void string_make(CpuContext& ctx) {
    note(ctx, "string", {ctx.ecx, arg(ctx, 0)});
    write32(ctx, ctx.ecx, arg(ctx, 0));  // the doubles' string keeps its text's address
    // The object arrives in ecx and is returned. Two stack arguments are popped although only the
    // first is used, since the callee must leave the guest stack balanced.
    return_stdcall(ctx, 2, ctx.ecx);
}
void find(CpuContext& ctx) {
    std::string name = read_guest_bytes(ctx, read32(ctx, arg(ctx, 1)));
    note(ctx, "object_list_find", {ctx.ecx});
    uint32_t found = anim(ctx).archive_has_object ? kArchiveObject : 0;
    // The result goes through the pointer in argument 0, and that pointer is also the return
    // value. A zero word there means that nothing was found.
    write32(ctx, arg(ctx, 0), found);
    return_stdcall(ctx, 2, arg(ctx, 0));
}
void node_attach(CpuContext& ctx) {
    note(ctx, "attach", {ctx.ecx, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)});
    return_stdcall(ctx, 3, anim(ctx).attachment);
}
void ref_release(CpuContext& ctx) {
    // Logs the object the reference holds, not the address of the reference, which may be a
    // temporary on the guest stack.
    note(ctx, "counted_ref_release", {read32(ctx, ctx.ecx)});
    return_stdcall(ctx, 0, 0);
}
void ref_copy(CpuContext& ctx) {
    write32(ctx, ctx.ecx, read32(ctx, arg(ctx, 0)));
    return_stdcall(ctx, 1, ctx.ecx);
}
// One function per method table entry. Args must match the real argument count, because
// return_stdcall pops that many words. Slot goes into the logged name, as in "control_9".
template <unsigned Slot, unsigned Args>
void control_slot(CpuContext& ctx) {
    std::vector<uint32_t> args = {ctx.ecx};
    for (unsigned i = 0; i < Args; ++i) args.push_back(arg(ctx, i));
    note(ctx, ("control_" + std::to_string(Slot)).c_str(), args);
    // Entry 9 returns a floating-point length, which an x86 caller takes from the FPU stack and
    // not from eax.
    if (Slot == 9) fpu_push(ctx, anim(ctx).length);
    return_stdcall(ctx, Args, 0);
}
template <unsigned Slot, unsigned Args>
void switch_slot(CpuContext& ctx) {
    std::vector<uint32_t> args = {ctx.ecx};
    for (unsigned i = 0; i < Args; ++i) args.push_back(arg(ctx, i));
    note(ctx, ("switch_" + std::to_string(Slot)).c_str(), args);
    return_stdcall(ctx, Args, 0);
}
void glue_object_create(CpuContext& ctx) {
    // The second argument is a pointer, so the word it points to is logged, not the address.
    note(ctx, "glue_object_create", {arg(ctx, 0), read32(ctx, arg(ctx, 1))});
    return_cdecl(ctx, 1);
}

// The log stores plain words, so expected floats are compared as exact bit patterns: 1.5f becomes
// 0x3FC00000.
std::vector<uint32_t> bits(std::initializer_list<float> values) {
    std::vector<uint32_t> out;
    for (float v : values) out.push_back(std::bit_cast<uint32_t>(v));
    return out;
}

class EntityAnimation : public World2Test {
protected:
    EntityAnimation() {
        // The tables must exist before the lines below that read kARecords and write into record
        // 0.
        create_tables();
        open_table();
        register_function(0x4604d0, options_f8);
        register_function(0x42ddf0, numbered_name);
        register_function(0x42da40, name_a);
        register_function(0x42e220, name_b);
        register_function(0x409500, check_file_b);
        register_function(0x406000, table_f_release);
        register_function(0x483970, find);
        register_function(0x405cd0, ref_release);
        register_function(0x405cb0, ref_copy);
        register_function(0x42c5d0, glue_object_create);
        bind_import(0x525714, string_make);
        register_function(kDoubles + 0x00, node_attach);
        // The first word of the node double is its method table pointer, and offset 4 is entry 1,
        // the one called to attach an object.
        put32(read32(ctx, kNodeDouble) + 4, kDoubles + 0x00);
        std::pair<unsigned, GuestFn> controls[] = {{2, control_slot<2, 0>},   {6, control_slot<6, 0>},
                                                   {9, control_slot<9, 0>},   {11, control_slot<11, 1>},
                                                   {13, control_slot<13, 1>}, {17, control_slot<17, 1>}};
        // The method table is placed 0x80 bytes after the object. Entry n lies at 4 * n in it:
        // entry 9 is at offset 0x24 and points to 0x7E6D0190.
        put32(kControl, kControl + 0x80);
        for (auto [n, fn] : controls) {
            register_function(kDoubles + 0x100 + 0x10 * n, fn);
            put32(kControl + 0x80 + 4 * n, kDoubles + 0x100 + 0x10 * n);
        }
        register_function(kDoubles + 0x400, switch_slot<4, 1>);
        register_function(kDoubles + 0x410, switch_slot<2, 0>);
        put32(kSwitchObject, kSwitchObject + 0x80);
        // Offset 16 is entry 4 and offset 8 is entry 2, matching the numbers in the switch_slot
        // names.
        put32(kSwitchObject + 0x80 + 16, kDoubles + 0x400);
        put32(kSwitchObject + 0x80 + 8, kDoubles + 0x410);
        // The lookup double answers by key address. A test that empties this list makes the
        // control lookup fail.
        world_log().lookups = {{0x5242b0, kControl}, {0x5242b8, kSwitchObject}};
        // The selector tables: builders a, b, b (its second entry point), b again, the fixed name; set-ups held,
        // timed, random, none, none.
        put_words(0x405c80, {0x405700, 0x405710, 0x405720, 0x405710, 0x405730});
        put_words(0x405c94, {0x405800, 0x405810, 0x405820, 0x405830, 0x405830});
        put_text(0x4c030c, "fixed");
        write_f32(ctx, 0x4b116c, 2.0f);
        // Creation leaves a random wait in each slot's countdown. Zeroing it lets the first
        // ambient call start an animation at once.
        for (uint32_t k = 0; k < 20; ++k) put32(slot(k) + 0x0c, 0);
        e = put_entity(3, 4, 0, 1, 1);
        set(e, 75, 0);
        // Byte 75 of the entity is 0 and selects table A's record 0, so that record needs a node
        // at offset 0x45 to attach to.
        put32(read32(ctx, kARecords) + 0x45, kNodeDouble);
        // Drops the calls made during set-up, so that each test sees its own calls only.
        world_log().calls.clear();
    }
    uint32_t ambient(uint32_t k = 1, uint32_t type = 4) { return call_cdecl(kAmbient, {k, type}); }
    uint32_t start(uint32_t k, uint32_t selector) { return call_cdecl(kStart, {k, e, selector}); }
    std::vector<uint32_t> args(const std::string& what) { return world_log().args_of(what); }
    size_t count(const std::string& what) {
        std::vector<std::string> n = calls();
        return static_cast<size_t>(std::count(n.begin(), n.end(), what));
    }
    uint32_t e = 0;
};

TEST_F(EntityAnimation, AnAmbientSlotRunsForItsTruncatedLength) {
    EXPECT_EQ(ambient(), 1u);
    uint32_t s = slot(1);
    EXPECT_EQ(read32(ctx, s), 1u);
    // The slot keeps the full length as a float, while the countdown next to it holds the
    // truncated 24.
    EXPECT_EQ(read_f32(ctx, s + 0x14), 24.9f);
    EXPECT_EQ(read32(ctx, s + 0x0c), 24u);
    EXPECT_EQ(read32(ctx, s + 0x04), kAttachmentDouble);
    EXPECT_EQ(read32(ctx, s + 0x08), read32(ctx, kARecords));
    EXPECT_EQ(read32(ctx, s + 0x10), e);
    EXPECT_EQ(get(e, 86), 1u);
    EXPECT_EQ(args("attach"), (std::vector<uint32_t>{kNodeDouble, kArchiveObject, 1, 0}));
    EXPECT_EQ(args("control_11"), (std::vector<uint32_t>{kControl, bits({1.5f})[0]}));
    EXPECT_EQ(count("control_6"), 1u);
    EXPECT_EQ(count("control_2"), 1u);
    // The reference obtained from the archive search must be given back exactly once per start.
    EXPECT_EQ(count("counted_ref_release"), 1u);

    world_log().calls.clear();
    // These calls take the countdown from 24 to 0 without touching the slot. The next call finds 0
    // in a slot in use, releases it and starts again in the same call.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(ambient(), 1u);
    EXPECT_TRUE(calls().empty()) << "24 calls only count down";
    EXPECT_EQ(read32(ctx, s + 0x0c), 0u);
    EXPECT_EQ(ambient(), 1u);
    EXPECT_EQ(args("table_f_release"), (std::vector<uint32_t>{1}));
    EXPECT_EQ(read32(ctx, s), 1u) << "another animation starts";
    EXPECT_EQ(read32(ctx, s + 0x0c), 24u);
}

TEST_F(EntityAnimation, AmbientSlotsRestWhenTheSettingSaysSo) {
    anim(ctx).options_f8 = 1;
    // Slot 2 is counting and slot 1 is ready to start, so the setting is shown to stop both the
    // countdown and a new start.
    put32(slot(2) + 0x0c, 5);
    EXPECT_EQ(ambient(2), 1u);
    EXPECT_EQ(read32(ctx, slot(2) + 0x0c), 5u);
    EXPECT_EQ(ambient(1), 1u);
    EXPECT_EQ(read32(ctx, slot(1)), 0u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(EntityAnimation, AmbientPicksAndSkips) {
    // No entity of the type: the die (3.0) picks entity 3.
    EXPECT_EQ(ambient(1, 9), 1u);
    EXPECT_EQ(read32(ctx, slot(1) + 0x10), e);
    struct Case {
        const char* what;
    } cases[] = {{"empty"}, {"busy79"}, {"playing"}, {"no idle"}, {"no node"}};
    for (const Case& c : cases) {
        std::string what = c.what;
        // The previous call left slot 1 in use and counting. Both words are cleared so that each
        // case gets as far as picking an entity.
        put32(slot(1), 0);
        put32(slot(1) + 0x0c, 0);
        put_entity(3, 4, 0, 1, 1);
        set(e, 79, 0);
        set(e, 86, 0);
        anim(ctx).numbered_result = 1;
        put32(read32(ctx, kARecords) + 0x45, kNodeDouble);
        if (what == "empty") set(e, 22, 0);
        if (what == "busy79") set(e, 79, 1);
        // Byte 86 names slot 6, so the entity already has an animation and must not get a second
        // one.
        if (what == "playing") set(e, 86, 6);
        if (what == "no idle") anim(ctx).numbered_result = 0;
        if (what == "no node") put32(read32(ctx, kARecords) + 0x45, 0);
        world_log().calls.clear();
        // A skip is not a failure: the result is 1, the slot stays free and nothing is reported.
        EXPECT_EQ(ambient(1, 0xFFFFFFFFu), 1u) << what;
        EXPECT_EQ(read32(ctx, slot(1)), 0u) << what;
        EXPECT_EQ(count("attach"), 0u) << what;
    }
    EXPECT_TRUE(log().report_lines.empty());
}

TEST_F(EntityAnimation, AmbientFailuresAreReported) {
    struct Case {
        const char* what;
        uint32_t line;
    } cases[] = {{"release", 2446}, {"record", 2545}, {"archive", 2568}, {"attach", 2580}, {"control", 2601}};
    for (const Case& c : cases) {
        std::string what = c.what;
        anim(ctx) = {};
        world_log().lookups = {{0x5242b0, kControl}};
        put32(slot(1), 0);
        set(e, 75, 0);
        set(e, 86, 0);
        log().report_lines.clear();
        if (what == "release") {
            // A slot in use with a countdown of 0 takes the release path, which then fails.
            put32(slot(1), 1);
            anim(ctx).release_result = 0;
        }
        // Table A's highest id is 200, so 250 gives no record.
        if (what == "record") set(e, 75, 250);
        if (what == "archive") anim(ctx).archive_has_object = false;
        if (what == "attach") anim(ctx).attachment = 0;
        if (what == "control") world_log().lookups = {};
        EXPECT_EQ(ambient(), 0u) << what;
        EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{c.line})) << what;
        // The slot may be marked as in use only after the attachment and the control are both
        // obtained. Otherwise a failed start would block it.
        if (what == "attach" || what == "control") {
            EXPECT_EQ(read32(ctx, slot(1)), 0u) << "the slot stays free";
        }
    }
}

TEST_F(EntityAnimation, StartBuildsTheNameAndSetsUpThePlayback) {
    struct Case {
        uint32_t selector;
        const char* builder;
        const char* name;
    } cases[] = {{0, "name_a", "anim_a"}, {1, "name_b", "anim_b"}, {2, "name_b", "anim_b"},
                 {3, "name_b", "anim_b"}, {4, "", "fixed"}};
    for (const Case& c : cases) {
        world_log().calls.clear();
        // Slot and entity are freed between cases so that no release of the previous animation
        // mixes in.
        put32(slot(3), 0);
        set(e, 86, 0);
        EXPECT_EQ(start(3, c.selector), 1u) << c.selector;
        // Selector 4 takes the fixed text and calls no builder double, so there is no call to
        // count.
        if (*c.builder != 0) {
            EXPECT_EQ(count(c.builder), 1u) << c.selector;
        }
        EXPECT_EQ(read_guest_bytes(ctx, slot(3) + 0x18), c.name);
        EXPECT_EQ(read_guest_bytes(ctx, args("check_data_file_b")[0]), c.name);
        EXPECT_EQ(read32(ctx, slot(3)), 1u);
        EXPECT_EQ(get(e, 86), 3u);
        EXPECT_EQ(read32(ctx, slot(3) + 0x04), kAttachmentDouble);
    }
}

TEST_F(EntityAnimation, TheThreeSetUps) {
    EXPECT_EQ(start(3, 0), 1u);
    EXPECT_EQ(args("control_17"), (std::vector<uint32_t>{kControl, 100000}));
    EXPECT_EQ(args("control_11"), (std::vector<uint32_t>{kControl, bits({2.0f})[0]}));
    EXPECT_EQ(args("switch_4"), (std::vector<uint32_t>{kSwitchObject, 1}));
    EXPECT_EQ(count("switch_2"), 1u);
    EXPECT_EQ(count("control_2"), 1u);

    world_log().calls.clear();
    anim(ctx).length = 3.0;
    // Slot 3 is still in use from the start before, so this call also ends that animation first.
    EXPECT_EQ(start(3, 1), 1u);
    EXPECT_EQ(args("control_11"), (std::vector<uint32_t>{kControl, bits({6.0f})[0]}));
    EXPECT_EQ(read_f32(ctx, slot(3) + 0x14), 6.0f) << "the length times the factor at 0x4b116c";
    EXPECT_EQ(args("glue_object_create")[0], kAttachmentDouble);
    EXPECT_EQ(count("control_17"), 0u);

    world_log().calls.clear();
    EXPECT_EQ(start(3, 2), 1u);
    // The random set-up takes the same 100000 as the held one but runs at 1.0 and passes a random
    // value to entry 13.
    EXPECT_EQ(args("control_17"), (std::vector<uint32_t>{kControl, 100000}));
    EXPECT_EQ(args("control_11"), (std::vector<uint32_t>{kControl, bits({1.0f})[0]}));
    EXPECT_EQ(args("control_13"), (std::vector<uint32_t>{kControl, bits({3.0f})[0]})) << "the die's value";

    world_log().calls.clear();
    // The start still succeeds here: the animation is attached, but no control method is called to
    // set it up.
    EXPECT_EQ(start(3, 3), 1u);
    EXPECT_EQ(count("control_2"), 0u) << "no set-up";
}

TEST_F(EntityAnimation, StartEndsTheEarlierAnimationFirst) {
    set(e, 86, 7);
    // The release double finds the entity through this word. Without it byte 86 would not be
    // cleared.
    put32(slot(7) + 0x10, e);
    put32(slot(7), 1);
    put32(slot(3), 1);
    // Both releases happen before the selector is rejected, so a bad selector still ends the
    // running animations, and it is not reported.
    EXPECT_EQ(start(3, 5), 0u) << "a selector above 4";
    EXPECT_EQ(world_log().calls[0].what, "table_f_release");
    EXPECT_EQ(world_log().calls[0].args, (std::vector<uint32_t>{7}));
    EXPECT_EQ(world_log().calls[1].args, (std::vector<uint32_t>{3}));
    EXPECT_EQ(get(e, 86), 0u);
    EXPECT_TRUE(log().report_lines.empty());
}

TEST_F(EntityAnimation, StartFailures) {
    // The two release failures have different lines, 1852 for the entity's earlier slot and 1871
    // for the target slot. A failed name is not reported, and a missing node counts as success.
    struct Case {
        const char* what;
        uint32_t result;
        std::vector<uint32_t> lines;
    } cases[] = {{"earlier", 0, {1852}}, {"slot", 0, {1871}},      {"name", 0, {}},
                 {"file", 0, {1941}},    {"record", 0, {1953}},    {"archive", 0, {1965}},
                 {"node", 1, {}},        {"attach", 0, {1977}},    {"control", 0, {2030}}};
    for (const Case& c : cases) {
        std::string what = c.what;
        anim(ctx) = {};
        world_log().lookups = {{0x5242b0, kControl}};
        put32(slot(3), 0);
        set(e, 75, 0);
        set(e, 86, 0);
        // The "node" case nulls this pointer. Without restoring it, the later "attach" and
        // "control" cases would end early with 1.
        put32(read32(ctx, kARecords) + 0x45, kNodeDouble);
        log().report_lines.clear();
        if (what == "earlier") {
            set(e, 86, 7);
            anim(ctx).release_result = 0;
        }
        if (what == "slot") {
            put32(slot(3), 1);
            anim(ctx).release_result = 0;
        }
        if (what == "name") anim(ctx).name_result = 0;
        if (what == "file") anim(ctx).check_result = 0;
        if (what == "record") set(e, 75, 250);
        if (what == "archive") anim(ctx).archive_has_object = false;
        if (what == "node") put32(read32(ctx, kARecords) + 0x45, 0);
        if (what == "attach") anim(ctx).attachment = 0;
        if (what == "control") world_log().lookups = {};
        EXPECT_EQ(start(3, 0), c.result) << what;
        EXPECT_EQ(log().report_lines, c.lines) << what;
    }
}

}  // namespace
}  // namespace recomp::test
