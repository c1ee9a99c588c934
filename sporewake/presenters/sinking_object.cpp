// The sinking object: a scene object at the cell the script names sinks and turns while the effects burst on
// every cell whose height it changed burn; then the object leaves table B.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_frame.h"

namespace sporewake::presenters {

using namespace recomp;
using action::kEffectsCurrentIndexFn, action::kMapAuxFn, action::kMapCellCount, action::kMapCells, action::kMapCellsFn,
      action::kRunningEffects, action::read_inlined, action::set_view_mode;
namespace cell = action::cell;
namespace table_d = action::table_d;

namespace {

constexpr uint32_t kSampleName = 0x4c159c, kLevel = 86;
constexpr uint32_t kArgNumbers = 0x50bef8, kMapCellObjectUpdate = 0x42f410, kTableBRemove = 0x406c30,
                   kSpawnEventEffectK5K10 = 0x4238c0;
// A cell moves from kChanged to kSeen once its effect has been spawned, so a later scan for
// kChanged passes over it.
constexpr uint8_t kChanged = 2, kSeen = 1;
constexpr int32_t kNear = 5000, kNearZ = 9600, kTurn = 102, kSink = 480;

// Answers 0 when the cell, its object, an effect spawn or the table B removal fails. An object
// with no table B record near it still answers 1: the function leaves before the sample is loaded,
// the view is changed or a cell is scanned.
uint32_t sink_object(CpuContext& ctx, uint32_t here) {
    uint32_t column = read8(ctx, kArgNumbers), row = read8(ctx, kArgNumbers + 4);
    uint32_t c = presenter_cell(ctx, here, column, row);
    if (c == 0) return 0;
    uint32_t object = placed_object(ctx, here, c);
    if (object == 0) return 0;
    uint32_t index = 0;
    uint32_t record = table_b_near(ctx, here, object_at(ctx, object, table_d::kX), object_at(ctx, object, table_d::kY),
                                   object_at(ctx, object, table_d::kZ), kNear, kNear, kNearZ, &index);
    if (record == 0) return 1;
    PresenterSample sample(ctx, here);
    sample.load(kSampleName, kLevel);
    set_view_mode(ctx, kPresenterView);
    call_cdecl_at(ctx, kMapCellObjectUpdate, here, {record, 1, 0, 1});
    uint32_t cells = read_inlined(ctx, kMapCellsFn, kMapCells);
    for (uint32_t i = 0; i < read_inlined(ctx, kMapAuxFn, kMapCellCount); ++i) {
        uint32_t m = cells + cell::kSize * i;
        if (read8(ctx, m + cell::kMark) != kChanged) continue;
        // A spawn that answers 0 ends the event here: cells handled earlier are already kSeen,
        // this one keeps kChanged, and the object has not begun to sink.
        if (call_cdecl_at(ctx, kSpawnEventEffectK5K10, here, {read8(ctx, m + cell::kX), read8(ctx, m + cell::kY)}) == 0) {
            report_failure(ctx, here);
            return sample.release_with(0);
        }
        write8(ctx, m + cell::kMark, kSeen);
    }
    sample.play(kPlayOnce);
    // One frame runs before the first test, so the object moves at least once even if no cell was
    // marked. Ten frames add 1020 to the 16-bit word, which wraps past 65535, and lower z by 4800.
    do {
        write16(ctx, record + 32, static_cast<uint16_t>(read16(ctx, record + 32) + kTurn));
        write32(ctx, record + table_b::kZ, static_cast<uint32_t>(wrap_add(object_at(ctx, record, table_b::kZ), -kSink)));
        run_frame(ctx, here);
    } while (read_inlined(ctx, kEffectsCurrentIndexFn, kRunningEffects) != 0);
    // The loop writes through record, so the entry may go only after the last frame; index was
    // filled in by table_b_near.
    if (call_cdecl_at(ctx, kTableBRemove, here, {index}) == 0) {
        report_failure(ctx, here);
        return sample.release_with(0);
    }
    return sample.release_with(1);
}

}  // namespace

// int __cdecl present_event_tail_a(int, int): the cell is the script's argument numbers 0 and 1, read in place.
GUEST_FUNCTION(0x415c70, present_event_tail_a) { return_cdecl(ctx, sink_object(ctx, here)); }

}  // namespace sporewake::presenters
