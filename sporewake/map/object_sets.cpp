// Object set marks: the cells of the object kinds that belong to a set get mark 3 after all marks are cleared.
// An object kind names one place: a second cell of a kind is reported and ends the marking of that kind.
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// The set table (79 entries, index set - 1) and the case bodies it jumps to, with the kinds each marks in order.
constexpr uint32_t kSetTable = 0x431cb8, kSetCount = 79;
struct SetBody {
    uint32_t block;
    uint8_t kinds[5];
};
constexpr SetBody kSetBodies[] = {
    {0x43143a, {1, 51, 10}},   {0x431464, {1, 52}},        {0x431482, {1, 4, 53, 54, 11}}, {0x4314c4, {1, 4, 53, 54}},
    {0x4314fa, {1, 4, 58}},    {0x431524, {1, 4, 55}},     {0x43154e, {56}},              {0x431560, {57}},
    {0x431572, {8, 59, 60, 15}}, {0x4315a8, {8, 59, 60}},  {0x4315d2, {8, 61}},           {0x4315f0, {8, 62}},
    {0x43160e, {8, 63}},       {0x43162c, {8, 64}},        {0x43164a, {2, 65}},           {0x431668, {2, 66}},
    {0x431686, {2, 67}},       {0x4316a4, {2, 68}},        {0x4316c2, {69, 22}},          {0x4316e0, {70, 6, 23}},
    {0x43170a, {71, 72, 6}},   {0x431734, {73, 6}},        {0x431752, {74, 5, 6}},        {0x43177c, {75, 6}},
    {0x43179a, {76, 6}},       {0x4317b8, {77}},           {0x4317ca, {78}},              {0x4317dc, {79, 3}},
    {0x4317fa, {80, 3}},       {0x431818, {81}},           {0x43182a, {82, 7}},           {0x431848, {83, 7}},
    {0x431866, {84}},          {0x431878, {90}},           {0x43188a, {91, 210}},         {0x4318ab, {92, 210}},
    {0x4318cc, {93, 94, 210}}, {0x4318f9, {95, 211}},      {0x43191a, {96, 211}},         {0x43193b, {97, 211}},
    {0x43195c, {98, 211}},     {0x43197d, {99, 211}},      {0x43199e, {100, 211}},        {0x4319bf, {101, 212}},
    {0x4319e0, {102, 212}},    {0x431a01, {103, 212}},     {0x431a22, {104, 105, 212}},   {0x431a4f, {106}},
    {0x431a61, {107}},         {0x431a73, {108}},          {0x431a85, {110, 109}},        {0x431aa3, {111, 214}},
    {0x431ac4, {112, 214}},    {0x431ae5, {113, 214}},     {0x431b06, {114, 214}},        {0x431b27, {115, 214}},
    {0x431b48, {116, 213}},    {0x431b69, {117, 213}},     {0x431b8a, {118}},             {0x431b9c, {119, 120}},
    {0x431bba, {121, 215}},    {0x431bdb, {122, 215}},     {0x431bfc, {123, 215}},        {0x431c1d, {124, 215}},
    {0x431c3e, {125, 215}},    {0x431c5f, {126, 216}},     {0x431c65, {127, 216}},        {0x431c6b, {128, 216}},
    {0x431c74, {129, 216}},
};

const SetBody& set_body(const CpuContext& ctx, uint32_t index) {
    uint32_t block = read32(ctx, kSetTable + 4 * index);
    for (const SetBody& body : kSetBodies)
        if (body.block == block) return body;
    fail("the object set table at " + hex8(kSetTable) + " jumps to an unknown block");
}

}  // namespace

// void __cdecl map_marks_clear(void)
GUEST_FUNCTION(0x431e00, map_marks_clear) {
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) write8(ctx, map_cell(ctx, i) + cell::kMark, 0);
    return_cdecl_void(ctx);
}

// int __cdecl map_mark_object_kind(int kind, int highlight): the one cell of the kind gets mark 3 (1 without
// highlight); a second cell of the kind is reported and gives 0.
GUEST_FUNCTION(0x431350, map_mark_object_kind) {
    uint32_t kind = arg(ctx, 0);
    uint8_t mark = arg(ctx, 1) != 0 ? kHighlightMark : kPlainMark;
    bool found = false;
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        if (read8(ctx, c + cell::kObjectKind) != kind) continue;
        if (found) {
            map_report(ctx, here, 4227);
            return return_cdecl(ctx, 0);
        }
        found = true;
        write8(ctx, c + cell::kMark, mark);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl map_mark_object_set(int n): n from 1 to 79.
GUEST_FUNCTION(0x431420, map_mark_object_set) {
    uint32_t index = arg(ctx, 0) - 1;
    call_cdecl_at(ctx, kMapMarksClear, here, {});
    if (index >= kSetCount) {
        map_report(ctx, here, 4327);
        return return_cdecl(ctx, 0);
    }
    for (uint8_t kind : set_body(ctx, index).kinds) {
        if (kind == 0) break;
        call_cdecl_at(ctx, kMapMarkObjectKind, here, {kind, 1});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
