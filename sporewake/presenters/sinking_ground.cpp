// The sinking ground: a group of cells turns to sunken terrain, the scenery model standing there spins and sinks
// with every entity on those cells, the entities leave the game and the camera glides back.
#include <vector>

#include "cpu/registration.h"
#include "sporewake/presenters/presenter_frame.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::ftol, action::kEntityById, action::kMapAuxFn, action::kMapCellCount, action::kMapCells,
      action::kMapCellsFn, action::kNoId, action::kRandomInt, action::read_inlined, action::set_view_mode;
namespace cell = action::cell;
namespace entity = action::entity;
namespace table_d = action::table_d;

namespace {

constexpr uint32_t kSampleName = 0x4c1544, kQuietLevel = 78, kLoudLevel = 100;
constexpr uint32_t kTableAGetAngles = 0x405180, kTableBRemove = 0x406c30;
constexpr uint32_t kSelectionId = 0x5162f8;
constexpr uint32_t kTerrain = 13, kKind = 11, kTableEId = 15, kTableEFlag = 16, kTableEByte = 14;
constexpr uint8_t kSunkenTerrain = 4, kNoTableE = 0xFF;
// The entities that tumble with the model: a 3 x 3 block holds no more.
constexpr size_t kTumbling = 9;
constexpr int32_t kRecordDrop = 3360, kEyeDrop = 2400, kTargetDrop = 3360, kEntityDrop = 3040;
constexpr int32_t kSpinC = 25, kSpinB = 17, kTumbleB = 12, kTumbleC = 25;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

struct Sunk {
    uint32_t record, id;
};

class Sinking {
public:
    Sinking(CpuContext& ctx, uint32_t here) : ctx_(ctx), here_(here), sample_(ctx, here) {}

    void start(bool with_sample, uint32_t level) {
        if (with_sample) sample_.load(kSampleName, level);
        kept_ = camera_read(ctx_, here_);
    }
    // Marks a cell sunken and gathers its entity; false after a reported failure.
    bool mark(uint32_t c, bool clear_kind) {
        write8(ctx_, c + kTerrain, kSunkenTerrain);
        if (clear_kind) write8(ctx_, c + kKind, 0);
        if (read8(ctx_, c + kTableEFlag) != kNoTableE) {
            if (call_cdecl_at(ctx_, kTableEMark, here_, {read8(ctx_, c + kTableEId)}) == 0) return failed();
            write8(ctx_, c + kTableEId, 0);
            write8(ctx_, c + kTableEFlag, kNoTableE);
            write8(ctx_, c + kTableEByte, 0);
        }
        uint32_t id = cell_id(ctx_, c, cell::kEntity);
        if (id != kNoId) {
            uint32_t e = call_cdecl_at(ctx_, kEntityById, here_, {id});
            if (e == 0) return failed();
            sunk_.push_back({e, id});
        }
        return true;
    }
    // A failure already reported: the sample is released and the answer is 0.
    uint32_t fail() { return sample_.release_loaded_with(0); }
    uint32_t report_and_fail() {
        report_failure(ctx_, here_);
        return fail();
    }
    bool failed() {
        report_failure(ctx_, here_);
        return false;
    }
    // The search for the scenery record; answers it or 0.
    uint32_t find(int32_t x, int32_t y, int32_t z, int32_t lx, int32_t ly, int32_t lz) {
        return table_b_near(ctx_, here_, x, y, z, lx, ly, lz, &index_);
    }
    // The sinking, the removals and the glide back.
    uint32_t finish(uint32_t record, int32_t frames) {
        if (record != 0) {
            camera_fly(ctx_, here_, {kept_[0], kept_[1], kept_[2], object_at(ctx_, record, table_b::kX),
                                     object_at(ctx_, record, table_b::kY), object_at(ctx_, record, table_b::kZ)});
            sample_.play(kPlayOnce);
            call_cdecl_at(ctx_, kRandomInt, here_, {u(-2), 4});
            int32_t r = ftol(fpu_pop(ctx_));
            if (r == 0) r = -1;
            set_view_mode(ctx_, kPresenterView);
            int32_t eye_z = kept_[2], target_z = kept_[5];
            for (int32_t f = 0; f < frames; ++f) {
                write16(ctx_, record + 36, static_cast<uint16_t>(read16(ctx_, record + 36) + kSpinC * r));
                write16(ctx_, record + 34, static_cast<uint16_t>(read16(ctx_, record + 34) + kSpinB * r));
                write32(ctx_, record + table_b::kZ, u(wrap_add(object_at(ctx_, record, table_b::kZ), -kRecordDrop)));
                eye_z = wrap_add(eye_z, -kEyeDrop);
                target_z = wrap_add(target_z, -kTargetDrop);
                for (size_t i = 0; i < sunk_.size() && i < kTumbling; ++i)
                    if (!tumble(i)) return fail();
                camera_put(ctx_, here_, {kept_[0], kept_[1], eye_z, object_at(ctx_, record, table_b::kX),
                                         object_at(ctx_, record, table_b::kY), target_z});
                run_frame(ctx_, here_);
            }
            if (call_cdecl_at(ctx_, kTableBRemove, here_, {index_}) == 0) return report_and_fail();
        }
        for (const Sunk& s : sunk_) {
            call_cdecl_at(ctx_, kProgressOpJ, here_, {s.record});
            if (call_cdecl_at(ctx_, kEntityRemoveAtCell, here_,
                              {read8(ctx_, s.record + entity::kX), read8(ctx_, s.record + entity::kY)}) == 0)
                return report_and_fail();
            GuestLocals selection(ctx_, 12);
            write32(ctx_, selection.at, 0);
            call_cdecl_at(ctx_, kUnitSelectionGet, here_, {selection.at, selection.at + 4, selection.at + 8});
            uint32_t selected = read16(ctx_, selection.at);
            if (selected != kNoId && selected == s.id)
                call_cdecl_at(ctx_, kUnitSelectionSet, here_, {kNoId, u(-1), u(-1)});
        }
        sample_.release_loaded_with(1);
        camera_fly(ctx_, here_, kept_);
        camera_put(ctx_, here_, kept_);
        return 1;
    }

private:
    // Entity i sinks by one step and tumbles, even entries one way and odd ones the other.
    bool tumble(size_t i) {
        uint32_t id = read8(ctx_, sunk_[i].record + entity::kTableA);
        GuestLocals room(ctx_, 20);
        uint32_t at = room.at, angles = room.at + 12;
        if (call_cdecl_at(ctx_, kTableAApplyB, here_, {id, at, at + 4, at + 8}) == 0) return failed();
        call_cdecl_at(ctx_, kTableAApplyPosition, here_,
                      {id, read32(ctx_, at), read32(ctx_, at + 4), u(wrap_add(read_i32(ctx_, at + 8), -kEntityDrop))});
        if (call_cdecl_at(ctx_, kTableAGetAngles, here_, {id, angles, angles + 2, angles + 4}) == 0) return failed();
        int32_t sign = i % 2 == 0 ? 1 : -1;
        auto angle = [&](uint32_t k, int32_t change) {
            return u(static_cast<int16_t>(static_cast<int16_t>(read16(ctx_, angles + 2 * k)) + sign * change));
        };
        if (call_cdecl_at(ctx_, kTableAApplyD, here_, {id, angle(0, 0), angle(1, kTumbleB), angle(2, kTumbleC)}) == 0)
            return failed();
        return true;
    }

    CpuContext& ctx_;
    uint32_t here_;
    PresenterSample sample_;
    Camera kept_{};
    std::vector<Sunk> sunk_;
    uint32_t index_ = 0;
};

uint32_t sink_block(CpuContext& ctx, uint32_t here, uint32_t column, uint32_t row, int32_t frames, uint32_t variant) {
    Sinking s(ctx, here);
    s.start(variant <= 1, variant == 0 ? kQuietLevel : kLoudLevel);
    for (uint32_t x = column - 1; x != column + 2; ++x)
        for (uint32_t y = row - 1; y != row + 2; ++y) {
            uint32_t c = presenter_cell(ctx, here, x, y);
            if (c == 0 || !s.mark(c, false)) return s.fail();
        }
    uint32_t c = presenter_cell(ctx, here, column, row);
    if (c == 0) return s.fail();
    uint32_t object = placed_object(ctx, here, c);
    if (object == 0) return s.fail();
    constexpr int32_t kNear = 5000;
    uint32_t record = s.find(object_at(ctx, object, table_d::kX), object_at(ctx, object, table_d::kY),
                             object_at(ctx, object, table_d::kZ), kNear, kNear, kNear);
    return s.finish(record, frames);
}

// Every cell of the given object kind sinks. Nine entities tumble with the model; any further ones are removed
// with the rest at the end without tumbling. With a single matching cell only its object is searched.
uint32_t sink_kind(CpuContext& ctx, uint32_t here, uint32_t kind, int32_t frames) {
    Sinking s(ctx, here);
    s.start(true, kLoudLevel);
    uint32_t cells = read_inlined(ctx, kMapCellsFn, kMapCells);
    uint32_t matching[2] = {0, 0}, found = 0;
    for (uint32_t i = 0; i < read_inlined(ctx, kMapAuxFn, kMapCellCount); ++i) {
        uint32_t c = cells + cell::kSize * i;
        if (read8(ctx, c + kKind) != kind) continue;
        if (found < 2) matching[found] = c;
        ++found;
        if (!s.mark(c, true)) return s.fail();
    }
    if (found == 0) return s.report_and_fail();
    uint32_t objects[2] = {0, 0};
    for (uint32_t k = 0; k < 2 && k < found; ++k) {
        objects[k] = placed_object(ctx, here, matching[k]);
        if (objects[k] == 0) return s.fail();
    }
    constexpr int32_t kRaise = 160, kBelow = 4800, kNearXY = 500, kNearZ = 12800;
    uint32_t record = 0;
    for (uint32_t k = 0; k < 2 && objects[k] != 0 && record == 0; ++k)
        record = s.find(wrap_add(object_at(ctx, objects[k], table_d::kX), kRaise),
                        wrap_add(object_at(ctx, objects[k], table_d::kY), kRaise),
                        wrap_add(object_at(ctx, objects[k], table_d::kZ), -kBelow), kNearXY, kNearXY, kNearZ);
    return s.finish(record, frames);
}

}  // namespace

// int __cdecl present_event_ac(int column, int row, int frames, int sound): the 3 x 3 block around a cell sinks.
GUEST_FUNCTION(0x414a70, present_event_ac) {
    return_cdecl(ctx, sink_block(ctx, here, arg(ctx, 0), arg(ctx, 1), arg_i32(ctx, 2), arg(ctx, 3)));
}

// int __cdecl present_event_ad(u8 kind, int frames): every cell of an object kind sinks.
GUEST_FUNCTION(0x415110, present_event_ad) {
    return_cdecl(ctx, sink_kind(ctx, here, arg(ctx, 0) & 0xFF, arg_i32(ctx, 1)));
}

}  // namespace sporewake::presenters
