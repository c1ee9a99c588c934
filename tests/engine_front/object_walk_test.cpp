// The object-tree walk of both engine builds: visibility, clip flags, distance keys, the list an object goes to,
// and the world transforms of children.
#include "engine_front/front_test.h"

namespace recomp::test {
namespace {

// Bits of a model's flags word at +0x20. The first sends the object to list 1 instead of list 2,
// and the second has the children walked after a visible or culled parent.
constexpr uint32_t kFlagListOne = 1, kFlagWalkChildren = 2;

// Walks small object trees from guest memory and reads back what was queued. The default view
// accepts a wide range, and tests narrow one limit at a time to see it decide.
class EngineObjectWalk : public FrontTest {
protected:
    EngineObjectWalk() {
        // An identity camera at the origin makes world and camera coordinates the same, so
        // expected positions can be read straight from the objects; y is the depth.
        put_matrix(at::view_camera_matrix[build()], {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
        for (uint32_t i = 0; i < 3; ++i) put32(at::view_camera_position[build()] + 4 * i, 0);
        // 640 x 480 at distance 320: tangents 1 and 0.75, secants 92683 and 81921 (16.16).
        run_with_stack(at::set_viewport[build()], {.ecx = 640, .edx = 480, .esi = 320, .edi = 1280},
                       {0x20000000, 0x21000000});
        // The far distance and the box are set far out, so by default the sides of the view
        // decide.
        run(at::set_far_distance[build()], {.eax = 100000});
        set_cull_box(-1000000, 1000000);
        call_cdecl(at::rend_reset_draw_lists[build()], {});
    }

    void set_cull_box(int32_t low, int32_t high) {
        uint32_t l = static_cast<uint32_t>(low), h = static_cast<uint32_t>(high);
        // The three low faces go in eax, ebx and ecx and the three high faces in edx, esi and edi,
        // with the same interval for each axis.
        run(at::set_cull_box[build()], {.eax = l, .ebx = l, .ecx = l, .edx = h, .esi = h, .edi = h});
    }

    // A model under the handle: radius, sort bias and flags.
    void model(uint32_t handle, int32_t radius, int32_t sort_bias = 0, uint16_t flags = 0) {
        uint32_t m = room(0x40);
        put32(m, static_cast<uint32_t>(radius));
        put32(m + 0x1c, static_cast<uint32_t>(sort_bias));
        write16(ctx, m + 0x20, flags);
        put32(at::handle_table[build()] + 4 * handle, m);
    }
    // An ObjectRecord at a world position with an identity world matrix and no children.
    uint32_t object(uint32_t handle, int32_t x, int32_t y, int32_t z) {
        uint32_t o = room(0x74);
        put32(o + 0x08, handle);
        put32(o + 0x10, static_cast<uint32_t>(x));
        put32(o + 0x14, static_cast<uint32_t>(y));
        put32(o + 0x18, static_cast<uint32_t>(z));
        put_matrix(o + 0x1c, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
        return o;
    }
    // Walks a tree and checks on the way that the routine answers 1 and gives back the root in
    // esi.
    void walk(uint32_t root) {
        Registers r = run(at::draw_object_tree[build()], {.esi = root});
        EXPECT_EQ(r.eax, 1u);
        EXPECT_EQ(r.esi, root);
    }
    // Reads the slots from the list's start up to its end slot. That one is left out because it
    // names the free item, which is not part of the list.
    std::vector<uint32_t> items(int list) {
        uint32_t globals = list == 1 ? at::draw_list_1[build()] : at::draw_list_2[build()];
        std::vector<uint32_t> out;
        for (uint32_t slot = read32(ctx, globals); slot != read32(ctx, globals + 4); slot += 4)
            out.push_back(read32(ctx, slot));
        return out;
    }
    uint32_t only_item(int list = 2) {
        std::vector<uint32_t> all = items(list);
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? 0 : all[0];
    }
    uint8_t clip_flags(uint32_t item) { return read8(ctx, item + 0x10); }
};

TEST_P(EngineObjectWalk, QueuesAVisibleObjectInCameraSpace) {
    model(1, 100, 0, 0);
    uint32_t o = object(1, 30, 1000, -40);
    walk(o);
    uint32_t item = only_item();
    EXPECT_EQ(word(item, 0), 30);
    EXPECT_EQ(word(item, 1), 1000);
    EXPECT_EQ(word(item, 2), -40);
    EXPECT_EQ(static_cast<uint32_t>(word(item, 3)), o);
    EXPECT_EQ(clip_flags(item), 0);
    EXPECT_EQ(word(item, 5), 0);
    // The key is the squared distance: 1000000 + 900 + 1600 = 1002500. It fits in the low word, so
    // the high word is 0.
    EXPECT_EQ(word(item, 6), 1000 * 1000 + 30 * 30 + 40 * 40);
    EXPECT_EQ(read32(ctx, at::current_model[build()]), read32(ctx, at::handle_table[build()] + 4));
    EXPECT_TRUE(items(1).empty());
}

TEST_P(EngineObjectWalk, ModelFlagZeroChoosesListOne) {
    model(1, 100, 0, kFlagListOne);
    walk(object(1, 0, 1000, 0));
    only_item(1);
    EXPECT_TRUE(items(2).empty());
}

TEST_P(EngineObjectWalk, SideTestsAtTheirLimits) {
    // Depth 1000, radius 100: t = 1000 and a = 100 x 92683 >> 16 = 141 across; vertically t = 750, a = 125.
    struct Case {
        int32_t x, z;
        bool queued;
        uint8_t flags;
    } cases[] = {
        {1141, 0, false, 0},  // abs(x) - a equal to t
        {1140, 0, true, 1},
        {-1140, 0, true, 1},
        {859, 0, true, 1},  // abs(x) + a equal to t
        {858, 0, true, 0},
        {0, 875, false, 0},  // abs(z) - a equal to t
        {0, 625, true, 1},   // abs(z) + a equal to t
        {0, 624, true, 0},
        {1140, 5000, true, 1},  // above the view but crossing its right side: no vertical test
    };
    // For x, 1141 - 141 = 1000 reaches t and the object is dropped, while 1140 - 141 = 999 keeps
    // it. On the inner side 859 + 141 = 1000 sets the flag and 858 + 141 = 999 does not. For z,
    // 875 - 125 and 625 + 125 both meet t = 750.
    for (const Case& c : cases) {
        call_cdecl(at::rend_reset_draw_lists[build()], {});
        model(1, 100);
        walk(object(1, c.x, 1000, c.z));
        std::vector<uint32_t> queued = items(2);
        EXPECT_EQ(queued.size(), c.queued ? 1u : 0u) << c.x << " " << c.z;
        if (c.queued && !queued.empty()) {
            EXPECT_EQ(clip_flags(queued[0]), c.flags) << c.x << " " << c.z;
        }
    }
}

TEST_P(EngineObjectWalk, DepthAndCullBoxLimits) {
    run(at::set_far_distance[build()], {.eax = 1050});
    // The box is wide enough for all the cases, so the far distance and the projection distance
    // decide alone.
    set_cull_box(-2000, 2000);
    struct Case {
        int32_t x, y, z;
        bool queued;
        uint8_t flags;
    } cases[] = {
        {0, 1150, 0, true, 2},    // depth - r equal to far
        {0, 1151, 0, false, 0},
        {0, 220, 0, true, 2},     // depth + r equal to the projection distance
        {0, 219, 0, false, 0},
        {0, 950, 0, true, 0},     // depth + r equal to far: no depth clipping
        {0, 420, 0, true, 0},     // depth - r equal to the projection distance
        {0, 1000, 0, true, 2},
        {859, 1000, 0, true, 3},  // both kinds of clipping
    };
    // With radius 100, 1150 - 100 = 1050 is just within far and 1151 is out; 220 + 100 = 320 just
    // reaches the projection distance and 219 is out. Flag 2 means a depth limit cuts the object,
    // and 3 adds the side flag.
    for (const Case& c : cases) {
        call_cdecl(at::rend_reset_draw_lists[build()], {});
        model(1, 100);
        walk(object(1, c.x, c.y, c.z));
        std::vector<uint32_t> queued = items(2);
        EXPECT_EQ(queued.size(), c.queued ? 1u : 0u) << c.x << " " << c.y << " " << c.z;
        if (c.queued && !queued.empty()) {
            EXPECT_EQ(clip_flags(queued[0]), c.flags) << c.x << " " << c.y;
        }
    }
}

TEST_P(EngineObjectWalk, CullBoxFacesAreInclusive) {
    // A wide view, so that only the box decides.
    put32(at::edge_tan_x[build()], 0x7fff0000);
    put32(at::edge_tan_y[build()], 0x7fff0000);
    set_cull_box(-500, 1500);
    struct Case {
        int32_t x, y, z;
        bool queued;
    } cases[] = {{-600, 1000, 0, true}, {-601, 1000, 0, false}, {1600, 1000, 0, true}, {1601, 1000, 0, false},
                 {0, 1000, -600, true}, {0, 1000, -601, false}, {0, 1600, 0, true},   {0, 1601, 0, false},
                 {0, 1000, 1600, true}, {0, 1000, 1601, false}};
    // The box is tested against the sphere and not its centre: -600 + 100 touches the face at
    // -500, and -601 falls short by one; 1600 - 100 touches 1500.
    for (const Case& c : cases) {
        call_cdecl(at::rend_reset_draw_lists[build()], {});
        model(1, 100);
        walk(object(1, c.x, c.y, c.z));
        EXPECT_EQ(items(2).size(), c.queued ? 1u : 0u) << c.x << " " << c.y << " " << c.z;
    }
}

TEST_P(EngineObjectWalk, SortBiasCanMakeTheKeyZero) {
    model(1, 100, -1000);
    // The end slot names the item the walk will fill next. Its key gets a marker first, so the
    // zeros found later must have been written.
    uint32_t item = read32(ctx, read32(ctx, at::draw_list_2[build()] + 4));
    put32(item + 0x14, 0x5a5a5a5a);
    put32(item + 0x18, 0x5a5a5a5a);
    walk(object(1, 0, 1000, 0));
    EXPECT_EQ(only_item(), item);
    // The bias goes in before squaring: 1000 - 1000 = 0. Added to the square it would leave
    // 999000.
    EXPECT_EQ(word(item, 5), 0);
    EXPECT_EQ(word(item, 6), 0);
}

TEST_P(EngineObjectWalk, TheCameraMovesAndTurnsTheObject) {
    // Camera at (100, 200, 300) turned so that world x is forward: column 1 is (1, 0, 0).
    put_matrix(at::view_camera_matrix[build()], {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000});
    put32(at::view_camera_position[build()], 100);
    put32(at::view_camera_position[build()] + 4, 200);
    put32(at::view_camera_position[build()] + 8, 300);
    model(1, 10);
    walk(object(1, 1100, 250, 320));
    uint32_t item = only_item();
    // The object lies (1000, 50, 20) from the camera. As a row vector times the matrix, its y of
    // 50 becomes x = -50 and its x of 1000 becomes the depth.
    EXPECT_EQ(word(item, 0), -50);
    EXPECT_EQ(word(item, 1), 1000);
    EXPECT_EQ(word(item, 2), 20);
    // The published relative position is the plain difference, before the camera turns it: x is
    // 1100 - 100.
    EXPECT_EQ(word(at::walk_relative_position[build()], 0), 1000);
}

TEST_P(EngineObjectWalk, ChildrenTakeTheirParentsTransform) {
    model(1, 100, 0, kFlagWalkChildren);
    model(2, 100);
    uint32_t parent = object(1, 100, 1000, 0);
    // The parent turned a quarter: a row vector's x becomes its y.
    put_matrix(parent + 0x1c, {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000});
    uint32_t first = object(2, 0, 0, 0), second = object(2, 0, 0, 0);
    // The first child hangs at +0x70 of its parent and further children follow through word +0.
    // The local position is at +0x40 and the local matrix at +0x4c; the walk derives the world
    // ones at +0x10 and +0x1c.
    put32(parent + 0x70, first);
    put32(first, second);
    put32(first + 0x40, 10);  // local position (10, 0, 0)
    put_matrix(first + 0x4c, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    put32(second + 0x44, 20);  // local position (0, 20, 0)
    put_matrix(second + 0x4c, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    walk(parent);
    // The parent's turn takes (10, 0, 0) to (0, 10, 0) and (0, 20, 0) to (-20, 0, 0). Added to the
    // parent's (100, 1000) this gives (100, 1010) and (80, 1000).
    EXPECT_EQ(word(first + 0x10, 0), 100);
    EXPECT_EQ(word(first + 0x10, 1), 1010);
    EXPECT_EQ(word(second + 0x10, 0), 80);
    EXPECT_EQ(word(second + 0x10, 1), 1000);
    // The child's local matrix is the identity, so its world matrix is the parent's own.
    EXPECT_EQ(matrix(first + 0x1c), matrix(parent + 0x1c));
    EXPECT_EQ(items(2).size(), 3u);
}

TEST_P(EngineObjectWalk, HiddenAndCulledParentsStillWalkTheirChildren) {
    model(1, 100, 0, 0);                  // no children asked for
    model(2, 100, 0, kFlagWalkChildren);  // children asked for
    model(3, 100);
    struct Case {
        uint32_t handle;
        int32_t parent_y;
        size_t queued;
    } cases[] = {
        {0x80000001, 1000, 1},  // hidden: children walked whatever the model says
        {1, 1000, 1},           // drawn, no children
        {2, -5000, 1},          // culled, children walked
        {0x80000002, 1000, 1},
    };
    for (const Case& c : cases) {
        call_cdecl(at::rend_reset_draw_lists[build()], {});
        uint32_t parent = object(c.handle & 0x7fffffff, 0, c.parent_y, 0);
        // The handle is stored again with its top bit, which object() was given without.
        put32(parent + 0x08, c.handle);
        uint32_t child = object(3, 0, 0, 0);
        // The local offset makes up for the parent's place, so the child lands at depth 2000 in
        // each case: a parent at -5000 gets 7000.
        put32(child + 0x44, 2000 - c.parent_y);
        put_matrix(child + 0x4c, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
        put32(parent + 0x70, child);
        walk(parent);
        std::vector<uint32_t> queued = items(2);
        EXPECT_EQ(queued.size(), c.queued) << std::hex << c.handle;
        bool child_queued = !queued.empty() && read32(ctx, queued.back() + 0xc) == child;
        // One item is queued in each case, so the count cannot tell parent from child. For handle
        // 1 it is the parent; for the others it is the child.
        EXPECT_EQ(child_queued, c.handle != 1) << std::hex << c.handle;
        // A child that is not walked also gets no transform: its world y keeps the 0 it was made
        // with.
        EXPECT_EQ(word(child + 0x10, 1), c.handle == 1 ? 0 : 2000) << std::hex << c.handle;
    }
}

TEST_P(EngineObjectWalk, AFullListDropsFurtherObjects) {
    model(1, 10);
    const uint32_t count = 2001, stride = 0x74;
    uint32_t records = room(count * stride);
    for (uint32_t i = 0; i < count; ++i) {
        put32(records + i * stride + 0x08, 1);
        put32(records + i * stride + 0x14, 1000 + i);
    }
    // Takes the count in eax, the distance between records in ebx and the first record in esi,
    // which ends just past the last record.
    Registers r = run(at::draw_object_array[build()], {.eax = count, .ebx = stride, .esi = records});
    EXPECT_EQ(r.esi, records + count * stride);
    std::vector<uint32_t> queued = items(2);
    // Records 0 through 1998 fit. The end slot must still name a free item, so the list stops
    // growing with that one unused.
    ASSERT_EQ(queued.size(), 1999u);
    EXPECT_EQ(read32(ctx, queued.back() + 0xc), records + 1998 * stride);
    // The free item was built for the last object and abandoned.
    uint32_t free = read32(ctx, read32(ctx, at::draw_list_2[build()] + 4));
    EXPECT_EQ(free, at::draw_list_2_items[build()] + 1999 * 28);
    // Records 1999 and 2000 were both built in this same item, and the later one is what remains.
    EXPECT_EQ(read32(ctx, free + 0xc), records + 2000 * stride);
}

TEST_P(EngineObjectWalk, ArraysOfNoRecordsDoNothing) {
    put32(at::draw_object_array_stride[build()], 0x1234);
    // The count is taken as signed, so -1 means no records as well. The stride word keeps its
    // marker, which shows that the routine leaves before storing anything.
    for (uint32_t count : {0u, static_cast<uint32_t>(-1)}) {
        run(at::draw_object_array[build()], {.eax = count, .ebx = 0x74, .esi = 0x1000});
        EXPECT_EQ(read32(ctx, at::draw_object_array_stride[build()]), 0x1234u);
    }
}

TEST_P(EngineObjectWalk, ACycleInAChildListEnds) {
    model(1, 100, 0, kFlagWalkChildren);
    model(2, 10);
    // A sibling list that comes back to itself, and a record that is its own child.
    uint32_t parent = object(1, 0, 1000, 0), child = object(2, 0, 0, 0);
    put_matrix(child + 0x4c, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    put32(parent + 0x70, child);
    // The child is its own next sibling, so following the links does not reach an end.
    put32(child, child);
    walk(parent);
    // The list is filled to its limit: the parent once and the child 1998 times.
    EXPECT_EQ(items(2).size(), 1999u);

    call_cdecl(at::rend_reset_draw_lists[build()], {});
    uint32_t own = object(1, 0, 1000, 0);
    put_matrix(own + 0x4c, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    // The record is its own first child, so here the walk goes deeper instead of along. Its local
    // position is 0, which keeps it in place and visible at each level.
    put32(own + 0x70, own);
    walk(own);
    // No exact count is asserted, just that the record was queued again and the walk came back.
    EXPECT_GT(items(2).size(), 1u);
}

RECOMP_BOTH_BUILDS(EngineObjectWalk);

}  // namespace
}  // namespace recomp::test
