// Short volleys of model effects from the shooter toward a point scattered about the target cell's object: six
// of kind 27 (26 for the wide spread), or two of kind 61 with a model chosen at random.
#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/effects/shot_support.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

using namespace shots;

constexpr uint32_t kIntDistance = 0x44ae10;
// The velocity and start-offset scales and the model choice's threshold (game data).
constexpr uint32_t kVolleySpeed = 0x4b12d0, kVolleyStart = 0x4b12d8, kModelThreshold = 0x4b1230;
constexpr uint32_t kVolleyModel = 0x4c2490, kModelA = 0x4c249c, kModelB = 0x4c24ac;
// The spread selectors 0 to 5: a jump table of six case blocks (game data), each setting a fixed offset.
constexpr uint32_t kSpreadTable = 0x426484;
struct SpreadCase {
    uint32_t block;
    Point offset;
};
constexpr SpreadCase kSpreadCases[6] = {
    {0x426205, {-12800, -9600, 6400}}, {0x42621c, {6400, 3200, 12800}}, {0x426233, {-8000, -11200, 4800}},
    {0x42624a, {6400, 4800, 8000}},    {0x426261, {3200, 3200, 9600}},  {0x426275, {-12800, -11200, 12800}}};
constexpr uint8_t kWideSpread = 255;
constexpr int32_t kNearCells = 5;

Point fixed_spread(CpuContext& ctx, uint8_t selector) {
    uint32_t block = read32(ctx, kSpreadTable + 4u * selector);
    for (const SpreadCase& c : kSpreadCases)
        if (c.block == block) return c.offset;
    fail("the spread table of spawn_shot_k26_k27 names " + hex8(block) + ", which is no case");
}

// The cell distance of the two cells, each coordinate taken as a byte.
int32_t cell_distance(CpuContext& ctx, uint32_t here) {
    return static_cast<int32_t>(call_cdecl_at(ctx, kIntDistance, here,
                                              {arg(ctx, 0) & 0xff, arg(ctx, 1) & 0xff, arg(ctx, 2) & 0xff,
                                               arg(ctx, 3) & 0xff}));
}

// The model name copied with its terminating zero into the frame's 512-byte buffer; a longer name is cut to
// fit, so the copy never leaves the buffer.
void copy_name(CpuContext& ctx, uint32_t buffer, uint32_t name) {
    uint32_t i = 0;
    for (; i + 1 < kSpawnNameBuffer; ++i) {
        uint8_t c = read8(ctx, name + i);
        write8(ctx, buffer + i, c);
        if (c == 0) return;
    }
    write8(ctx, buffer + i, 0);
}

// The target side of both: the cell, its unit (which must exist when named) and its object.
bool find_target(CpuContext& ctx, uint32_t here, uint32_t& cell, uint32_t& object) {
    cell = find_cell(ctx, here, arg(ctx, 2), arg(ctx, 3));
    if (cell == 0) return false;
    if (read16(ctx, cell + kCellEntity) != kNoEntity && find_entity(ctx, here, cell) == 0) return false;
    object = find_object(ctx, here, cell);
    return object != 0;
}

}  // namespace

// int __cdecl spawn_shot_k26_k27(int sx, int sy, int tx, int ty, int unused, u8 selector)
GUEST_FUNCTION(0x426070, spawn_shot_k26_k27) {
    uint8_t selector = static_cast<uint8_t>(arg(ctx, 5));
    Shooter s;
    if (!find_shooter(ctx, here, arg(ctx, 0), arg(ctx, 1), s)) return fail_lookup(ctx);
    Point p = raised(s.position, s.height);
    uint32_t target_cell = 0, target_object = 0;
    if (!find_target(ctx, here, target_cell, target_object)) return fail_lookup(ctx);
    Point offset;
    if (selector == kWideSpread) {
        offset.x = draw(ctx, here, -4800, 9600);
        offset.y = draw(ctx, here, -4800, 9600);
        offset.z = draw(ctx, here, 0, 16000);
    } else if (selector > 5) {
        offset.x = draw(ctx, here, -8000, 16000);
        offset.y = draw(ctx, here, -8000, 16000);
        offset.z = draw(ctx, here, 0, 12800);
    } else {
        offset = fixed_spread(ctx, selector);
    }
    if (cell_distance(ctx, here) <= kNearCells && selector != kWideSpread) offset = {};
    Direction g = direction(ctx, here, p, plus(object_position(ctx, target_object), offset));
    GuestLocals buffer(ctx, kSpawnNameBuffer);
    copy_name(ctx, buffer.at, kVolleyModel);
    set_done_flag(ctx, 0);
    int32_t kind = selector == kWideSpread ? 26 : 27;
    Point start = minus(p, scaled(ctx, here, g, kVolleyStart));
    Point v = scaled(ctx, here, g, kVolleySpeed);
    int32_t param = read16(ctx, target_cell + kCellEntity) & 0xff;
    for (int32_t i = 0; i < 6; ++i)
        make(ctx, here, {.name = static_cast<int32_t>(buffer.at), .render_class = 0, .at = start, .kind = kind,
                         .life = 100, .v = v, .param = param, .delay = i});
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_shot_k61(int sx, int sy, int tx, int ty, int unused)
GUEST_FUNCTION(0x4264a0, spawn_shot_k61) {
    Shooter s;
    if (!find_shooter(ctx, here, arg(ctx, 0), arg(ctx, 1), s)) return fail_lookup(ctx);
    Point p = raised(s.position, s.height);
    if (!firing_node(ctx, here, s.unit, kGunNode, p)) return fail_lookup(ctx);
    uint32_t target_cell = 0, target_object = 0;
    if (!find_target(ctx, here, target_cell, target_object)) return fail_lookup(ctx);
    Point offset;
    offset.x = draw(ctx, here, -3200, 3200);
    offset.y = draw(ctx, here, -8000, 8000);
    if (cell_distance(ctx, here) <= kNearCells) offset = {};
    Direction g = direction(ctx, here, p, plus(object_position(ctx, target_object), offset));
    set_done_flag(ctx, 0);
    draw_raw(ctx, here, 0, 10);
    double r = fpu_pop(ctx);
    GuestLocals buffer(ctx, kSpawnNameBuffer);
    copy_name(ctx, buffer.at, r <= read_f64(ctx, kModelThreshold) ? kModelA : kModelB);
    Point v = scaled(ctx, here, g, kVolleySpeed);
    int32_t param = read16(ctx, target_cell + kCellEntity) & 0xff;
    for (int32_t i = 0; i < 2; ++i)
        make(ctx, here, {.name = static_cast<int32_t>(buffer.at), .render_class = 0, .at = p, .kind = 61, .life = 100,
                         .v = v, .param = param, .delay = i});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
