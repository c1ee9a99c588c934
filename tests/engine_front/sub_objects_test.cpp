// Sub-objects, the model switch, levels of detail, the threshold tables and the state records of the model
// streams, both engine builds.
#include <string>

#include "engine_front/stream_fixture.h"
#include "loader/module_hooks.h"

namespace recomp::test {
namespace {

class EngineSubObjects : public StreamTest {
protected:
    EngineSubObjects() {
        for (uint32_t k = 0; k < 4; ++k) {
            put32(at::lod_threshold_tables[build()] + 4 * k, at::lod_thresholds[build()] + 16 * k);
            for (uint32_t i = 0; i < 4; ++i) put32(at::lod_thresholds[build()] + 16 * k + 4 * i, 0x7fffffff);
        }
        put32(at::sub_object_stack_top[build()], frame_area());
        put32(at::primitive_switch_off[build()], 0);
        put_matrix(at::view_camera_matrix[build()], {0x4000, 0, 0, 0, 0, 0x4000, 0, -0x4000, 0});
    }
    // The start of the frame area that the engine images' data give (the engine fixture's value).
    uint32_t frame_area() { return kSubObjectFrameArea[build()]; }
    // The engine's image placed as the loader places it, with the stack top holding start.
    void place_engine_with_frames_at(uint32_t start) {
        put32(at::sub_object_stack_top[build()], start);
        const char* name = build() == EngineBuild::software ? "pyrvane.dll" : "holmrik.dll";
        run_module_loaded_hooks(ctx, RunningModule{name, {}, at::image_base[build()], 0, false});
    }
    void thresholds(uint32_t k, std::initializer_list<int32_t> values) {
        uint32_t i = 0;
        for (int32_t v : values) put32(at::lod_thresholds[build()] + 16 * k + 4 * i++, static_cast<uint32_t>(v));
    }
    // A LodList in guest memory.
    uint32_t lod_list(std::initializer_list<uint32_t> handles, uint16_t count = 0xffff) {
        uint32_t list = room(32);
        write16(ctx, list, count == 0xffff ? static_cast<uint16_t>(handles.size()) : count);
        uint32_t i = 0;
        for (uint32_t h : handles) put32(list + 2 + 4 * i++, h);
        return list;
    }
    // Three models noting 100, 101, 102, and one whose stream holds only the level-of-detail command (table 2),
    // followed by a note of 99 that the chosen model replaces.
    uint32_t lod_scene(std::initializer_list<uint32_t> handles, int32_t radius, uint16_t count = 0xffff) {
        for (uint32_t i = 0; i < 3; ++i) models[i] = model(10 + i, 7, {{kNote, 100 + i}});
        int16_t lod = opcode_for(5, at::cmd_lod_model_2);
        uint32_t list = lod_list(handles, count);
        uint32_t m = room(0x40);
        put32(m, static_cast<uint32_t>(radius));
        write16(ctx, m + 0x32, static_cast<uint16_t>(lod));
        put32(m + 0x34, list - (m + 0x34));
        write16(ctx, m + 0x38, kNote);
        put32(m + 0x3a, 99);
        write16(ctx, m + 0x3e, 0xffff);
        put32(at::handle_table[build()] + 4 * 1, m);
        return m;
    }
    uint32_t models[3] = {};
};

TEST_P(EngineSubObjects, TheLevelIsTheFirstWhoseThresholdTheDistanceIsBelow) {
    thresholds(2, {1000, 3000, 6000, 10000});
    struct Case {
        int32_t depth;
        uint32_t noted;
    } cases[] = {{999 + 50, 100},  {1000 + 50, 101}, {2999 + 50, 101}, {3000 + 50, 102},
                 {50000, 102},     {49, 100},        {-100000, 100}};
    for (const Case& c : cases) {
        lod_scene({10, 11, 12}, 50);
        noted_operands().clear();
        draw(1, 0, c.depth, 0);
        EXPECT_EQ(noted_operands(), std::vector<uint32_t>{c.noted}) << c.depth;
        EXPECT_EQ(read32(ctx, at::current_model[build()]), models[c.noted - 100]) << c.depth;
    }
}

TEST_P(EngineSubObjects, AListOfOneModelUsesItAtEveryDistance) {
    thresholds(2, {1000, 3000, 6000, 10000});
    for (int32_t depth : {0, 5000, 100000}) {
        lod_scene({12}, 0);
        noted_operands().clear();
        draw(1, 0, depth, 0);
        EXPECT_EQ(noted_operands(), std::vector<uint32_t>{102});
    }
}

TEST_P(EngineSubObjects, AnEmptyEntryOrCountLetsTheStreamGoOn) {
    thresholds(2, {1000, 3000, 6000, 10000});
    uint32_t m = lod_scene({10, 13}, 0);  // handle 13 has no model
    put32(at::handle_table[build()] + 4 * 13, 0);
    draw(1, 0, 5000, 0);
    EXPECT_EQ(noted_operands(), std::vector<uint32_t>{99});
    EXPECT_EQ(read32(ctx, at::current_model[build()]), m);

    m = lod_scene({10}, 0, 0);  // a count of 0 (not valid model data) chooses nothing
    noted_operands().clear();
    draw(1, 0, 0, 0);
    EXPECT_EQ(noted_operands(), std::vector<uint32_t>{99});

    lod_scene({10, 11, 12, 10, 11, 12, 10}, 0, 7);  // a count above 5 reads five models
    thresholds(2, {1, 2, 3, 4});
    noted_operands().clear();
    draw(1, 0, 1000000, 0);
    EXPECT_EQ(noted_operands(), std::vector<uint32_t>{101});  // the fifth (11), not the seventh (10)
}

TEST_P(EngineSubObjects, TheSwitchCommandContinuesInTheModelOfTheHandle) {
    int16_t sw = opcode_for(6, at::cmd_switch_model);
    uint32_t other = model(20, 5, {{kNote, 7}});
    model(1, 5, {{kNote, 1}, {sw, 20}, {kNote, 2}});
    draw(1, 0, 10, 0);
    EXPECT_EQ(noted_operands(), (std::vector<uint32_t>{1, 7}));
    EXPECT_EQ(read32(ctx, at::current_model[build()]), other);

    uint32_t self = model(1, 5, {{sw, 21}, {kNote, 3}});  // an empty entry: nothing happens
    put32(at::handle_table[build()] + 4 * 21, 0);
    noted_operands().clear();
    draw(1, 0, 10, 0);
    EXPECT_EQ(noted_operands(), std::vector<uint32_t>{3});
    EXPECT_EQ(read32(ctx, at::current_model[build()]), self);
}

TEST_P(EngineSubObjects, PrimitiveLevelsSwitchFromTheFirstThresholdOn) {
    thresholds(1, {500, 1, 1, 1});
    int16_t prims = opcode_for(7, at::cmd_lod_primitives_1);
    model(1, 100, {{prims, 0}, {prims, 0}});
    struct Case {
        int32_t depth;
        uint32_t off;
        uint32_t moved;
    } cases[] = {{599, 0, 0}, {600, 0, 0x160}, {600, 1, 0}};
    for (const Case& c : cases) {
        put32(at::primitive_switch_off[build()], c.off);
        draw(1, 0, c.depth, 0);
        EXPECT_EQ(read32(ctx, at::current_prim_table[build()]), kPrimitiveTables + c.moved) << c.depth;
    }
}

TEST_P(EngineSubObjects, SetLodThresholdStoresThroughThePointerTable) {
    uint32_t elsewhere = room(64);
    put32(at::lod_threshold_tables[build()] + 4 * 3, elsewhere);
    struct Case {
        int32_t table, index;
        uint32_t result;
    } cases[] = {{4, 0, 0xffffffff}, {0, 4, 0xffffffff}, {-1, 0, 0xffffffff}, {0, -1, 0xffffffff}, {3, 3, 0}};
    for (const Case& c : cases) {
        Registers r = run(at::set_lod_threshold[build()],
                          {.eax = static_cast<uint32_t>(c.table), .ebx = static_cast<uint32_t>(c.index), .ecx = 1234});
        EXPECT_EQ(r.eax, c.result) << c.table << " " << c.index;
    }
    EXPECT_EQ(word(elsewhere, 3), 1234);
    EXPECT_EQ(word(at::lod_thresholds[build()] + 48, 3), 0x7fffffff);  // the table itself is not written
    EXPECT_EQ(call_cdecl(at::rend_set_lod_threshold[build()], {3, 1, 77}), 0u);
    EXPECT_EQ(word(elsewhere, 1), 77);
}

// A push, a sub-object and a pop leave position, matrix and its contents as they were, and the bases at 0.
TEST_P(EngineSubObjects, PopRestoresWhatThePushSaved) {
    int16_t push = opcode_for(8, at::cmd_push_sub_object);
    int16_t sub = opcode_for(9, at::cmd_sub_object);
    int16_t pop = opcode_for(10, at::cmd_pop_sub_object);
    int16_t composite = opcode_for(11, at::cmd_matrix_param_composite);
    uint32_t m = model(1, 5, {{composite, 0}, {push, 0}, {sub, 6}, {kNote, 0}, {pop, 0}}, 0x40);
    uint32_t data = m + 0x32 + 6 * 5 + 2 + 8;
    put32(m + 0x34 + 6, data - (m + 0x34 + 6));
    const int32_t values[6] = {100, -200, 300, 7, 8, 9};
    for (uint32_t i = 0; i < 6; ++i) put32(data + 4 * i, static_cast<uint32_t>(values[i]));

    uint32_t object = room(0x80);
    write16(ctx, object + 0x20, 0x40);  // the composite's angles A, B, C
    write16(ctx, object + 0x22, 0x80);
    write16(ctx, object + 0x24, 0x100);
    write16(ctx, object + 0x26, 0x200);  // the sub-object's
    write16(ctx, object + 0x28, 0x10);
    write16(ctx, object + 0x2a, 0x20);

    // What the matrix and position are while the part is drawn: a note handler that copies them.
    static std::vector<int32_t> inside;
    static EngineBuild b;
    b = build();
    inside.clear();
    register_function(kCommandHandlers, [](CpuContext& c) {
        for (uint32_t i = 0; i < 3; ++i) inside.push_back(read_i32(c, at::current_position[b] + 4 * i));
        for (uint32_t i = 0; i < 3; ++i) inside.push_back(read_i32(c, at::vertex_base[b] + 4 * i));
        return_cdecl_void(c);
    });
    draw(1, 10, 2000, 30, object);

    const std::vector<int32_t> after = matrix(at::work_matrix[build()]);
    put32(at::current_object[build()], object);
    run(at::cmd_matrix_param_composite[build()], {.eax = 0});  // the parent's matrix, computed alone
    EXPECT_EQ(after, matrix(at::work_matrix[build()]));
    EXPECT_EQ(read32(ctx, at::current_matrix[build()]), at::work_matrix[build()]);
    EXPECT_EQ(word(at::current_position[build()], 0), 10);
    EXPECT_EQ(word(at::current_position[build()], 1), 2000);
    EXPECT_EQ(word(at::current_position[build()], 2), 30);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(word(at::vertex_base[build()], i), 0);
    EXPECT_EQ(read32(ctx, at::sub_object_stack_top[build()]), frame_area());

    // Inside the part: the position moved by the offset turned by the parent's matrix, the bases of the data.
    uint32_t offset = room(12), turned = room(12);
    put32(offset, 100);
    put32(offset + 4, static_cast<uint32_t>(-200));
    put32(offset + 8, 300);
    run(at::transform_vector[build()], {.ebx = at::work_matrix[build()], .esi = offset, .edi = turned});
    ASSERT_EQ(inside.size(), 6u);
    EXPECT_EQ(inside[0], 10 + word(turned, 0));
    EXPECT_EQ(inside[1], 2000 + word(turned, 1));
    EXPECT_EQ(inside[2], 30 + word(turned, 2));
    EXPECT_EQ((std::vector<int32_t>(inside.begin() + 3, inside.end())), (std::vector<int32_t>{7, 8, 9}));
}

TEST_P(EngineSubObjects, TheSubObjectTurnsTheMatrixByThePartsAngles) {
    uint32_t object = room(0x80);
    put32(at::current_object[build()], object);
    write16(ctx, object + 0x24, 0x123);
    write16(ctx, object + 0x26, 0x45);
    write16(ctx, object + 0x28, 0x300);
    uint32_t parent = room(36);
    put_matrix(parent, {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000});
    put32(at::current_matrix[build()], parent);
    put_matrix(at::sub_object_offset[build()], {5, 6, 7});
    put_matrix(at::current_position[build()], {1, 2, 3});
    run(at::cmd_sub_object[build()], {.eax = 4});

    uint32_t part = room(36), expected = room(36);
    run(at::rotation_matrix_reversed[build()], {.ebx = 0x123, .ecx = 0x45, .edx = 0x300, .edi = part});
    run(at::matrix_multiply[build()], {.ebx = parent, .esi = part, .edi = expected});
    EXPECT_EQ(matrix(at::part_matrix[build()]), matrix(part));
    EXPECT_EQ(matrix(at::work_matrix[build()]), matrix(expected));
    EXPECT_EQ(matrix(at::matrix_copy[build()]), matrix(parent));
    EXPECT_EQ(read32(ctx, at::current_matrix[build()]), at::work_matrix[build()]);
    // (5, 6, 7) by the parent's quarter turn: (-6, 5, 7).
    EXPECT_EQ(word(at::current_position[build()], 0), 1 - 6);
    EXPECT_EQ(word(at::current_position[build()], 1), 2 + 5);
    EXPECT_EQ(word(at::current_position[build()], 2), 3 + 7);
}

TEST_P(EngineSubObjects, PushesPastTheFrameAreaWriteNothingAndPopsBalanceThem) {
    uint32_t data = room(24);
    uint32_t guard = frame_area() + 40 * 52;  // the first word after the area
    const uint32_t guard_value = read32(ctx, guard);
    put_matrix(at::current_position[build()], {1, 2, 3});
    put32(at::current_matrix[build()], at::work_matrix[build()]);
    for (int i = 0; i < 42; ++i) run(at::cmd_push_sub_object[build()], {.esi = data});
    EXPECT_EQ(read32(ctx, guard), guard_value);
    EXPECT_EQ(read32(ctx, at::sub_object_stack_top[build()]), frame_area() + 42 * 52);
    put_matrix(at::current_position[build()], {9, 9, 9});
    for (int i = 0; i < 42; ++i) run(at::cmd_pop_sub_object[build()], {});
    EXPECT_EQ(read32(ctx, at::sub_object_stack_top[build()]), frame_area());
    EXPECT_EQ(word(at::current_position[build()], 0), 1);
    put_matrix(at::current_position[build()], {4, 4, 4});
    run(at::cmd_pop_sub_object[build()], {});  // no frame open: only the bases change
    EXPECT_EQ(read32(ctx, at::sub_object_stack_top[build()]), frame_area());
    EXPECT_EQ(word(at::current_position[build()], 0), 4);
}

// Wherever the engine's data starts the area within its writable data, a push writes its frame there (the matrix's
// address, its nine elements, the position) and the pop brings them back; the word after the stack top is left
// alone.
TEST_P(EngineSubObjects, TheFramesLieWhereTheEnginesDataStartsTheirArea) {
    const uint32_t base = at::image_base[build()];
    const uint32_t after_top = at::sub_object_stack_top[build()] + 4;
    const uint32_t starts[] = {base + 0x1000, frame_area() + 0x344, base + kEngineImageSize - 40 * 52};
    for (uint32_t start : starts) {
        place_engine_with_frames_at(start);
        put32(after_top, 0x5a5a5a5a);
        uint32_t data = room(24), parent = room(36);
        put_matrix(parent, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        put32(at::current_matrix[build()], parent);
        put_matrix(at::current_position[build()], {-7, 8, -9});
        run(at::cmd_push_sub_object[build()], {.esi = data});
        EXPECT_EQ(read32(ctx, start), parent) << std::hex << start;
        EXPECT_EQ(word(start + 4, 8), 9) << std::hex << start;
        EXPECT_EQ(word(start + 0x28, 0), -7) << std::hex << start;
        EXPECT_EQ(word(start + 0x28, 2), -9) << std::hex << start;
        EXPECT_EQ(read32(ctx, after_top), 0x5a5a5a5au) << std::hex << start;
        EXPECT_EQ(read32(ctx, at::sub_object_stack_top[build()]), start + 52) << std::hex << start;

        put_matrix(parent, {0, 0, 0, 0, 0, 0, 0, 0, 0});
        put_matrix(at::current_position[build()], {0, 0, 0});
        put32(at::current_matrix[build()], at::work_matrix[build()]);
        run(at::cmd_pop_sub_object[build()], {});
        EXPECT_EQ(read32(ctx, at::current_matrix[build()]), parent) << std::hex << start;
        EXPECT_EQ(matrix(parent), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << std::hex << start;
        EXPECT_EQ(word(at::current_position[build()], 0), -7) << std::hex << start;
        EXPECT_EQ(read32(ctx, at::sub_object_stack_top[build()]), start) << std::hex << start;
    }
}

// A start whose 40 frames would not lie in one writable section of the engine's image is another engine's data:
// the run stops as the image is placed, with a sentence.
TEST_P(EngineSubObjects, AFrameAreaOutsideTheEnginesDataStopsTheRunAsTheImageIsPlaced) {
    const uint32_t base = at::image_base[build()];
    const std::string engine = build() == EngineBuild::software ? "software" : "3dfx";
    auto sentence = [&](const char* start) {
        return "the " + engine + " engine's sub-object frames begin at " + start +
               ", outside its data: this copy of the engine is not one this program can run";
    };
    const bool software = build() == EngineBuild::software;
    struct Case {
        uint32_t start;
        const char* shown;
    } cases[] = {
        {base, software ? "0x16000000" : "0x15000000"},                          // the headers
        {base + kEngineImageSize - 40 * 52 + 4, software ? "0x160af7e4" : "0x150af7e4"},  // runs past the end
        {base + kEngineImageSize, software ? "0x160b0000" : "0x150b0000"},       // past the image
        {0x10000000, "0x10000000"},                                              // other guest memory
    };
    for (const Case& c : cases) EXPECT_FAILURE(place_engine_with_frames_at(c.start), sentence(c.shown));
    // The image's one section made read-only (code that may be read and run): the fixture's start is not data.
    put32(base + 0x40 + 24 + 0xe0 + 36, 0x60000020);
    EXPECT_FAILURE(place_engine_with_frames_at(frame_area()),
                   sentence(software ? "0x160a8000" : "0x150a8000"));
}

TEST_P(EngineSubObjects, SaveObjectStateWritesOneRecordOfTheBuffer) {
    uint32_t buffer = room(48 * 4);
    for (uint32_t i = 0; i < 48; ++i) put32(buffer + 4 * i, 0xeeeeeeee);
    uint32_t m = room(36);
    put_matrix(m, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    put32(at::current_matrix[build()], m);
    put_matrix(at::current_position[build()], {-1, -2, -3});
    run(at::save_object_state[build()], {.eax = 2, .edi = buffer});
    run(at::save_object_state[build()], {.eax = static_cast<uint32_t>(-1), .edi = buffer + 48});
    for (uint32_t i = 0; i < 24; ++i) EXPECT_EQ(read32(ctx, buffer + 4 * i), 0xeeeeeeeeu) << i;
    std::vector<int32_t> record;
    for (uint32_t i = 24; i < 36; ++i) record.push_back(word(buffer, i));
    EXPECT_EQ(record, (std::vector<int32_t>{-1, -2, -3, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (uint32_t i = 36; i < 48; ++i) EXPECT_EQ(read32(ctx, buffer + 4 * i), 0xeeeeeeeeu) << i;

    // In a stream drawn from the lists there is no buffer: the command writes nothing, whatever EDI held before.
    int16_t save = opcode_for(15, at::save_object_state);
    register_function(kCommandHandlers, [](CpuContext& guest) {
        guest.edi = 0x00001000;
        return_cdecl_void(guest);
    });
    put32(0x00001000, 0x12345678);
    put32(0, 0x12345678);
    model(1, 5, {{kNote, 0}, {save, 0}});
    draw(1, 0, 100, 0);
    EXPECT_EQ(read32(ctx, 0x00001000), 0x12345678u);
    EXPECT_EQ(read32(ctx, 0), 0x12345678u);
}

RECOMP_BOTH_BUILDS(EngineSubObjects);

}  // namespace
}  // namespace recomp::test
