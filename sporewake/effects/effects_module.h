// Shared pieces of the effect table's translations: the table's globals and record layout, the neighbours the
// effect code calls, the random draws and the report of a failed check, and the behaviour handlers of the
// per-frame update.
#pragma once

#include <cstdint>

#include "cpu/guest_calls.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake::effects {

// --- Globals ----------------------------------------------------------------------------------------------
inline constexpr uint32_t kEffectsHandle = 0x4fe638, kDoneFlag = 0x4fe63c, kActiveCount = 0x4fe640,
                          kCreatedByte = 0x4fe648, kTrackedPosition = 0x4fe3f8;
// The game's empty text: the model name of every sprite effect.
inline constexpr uint32_t kEmptyName = 0x4fa524;
// The table's block tag.
inline constexpr uint32_t kTableTag = 0x4c20d4;

// --- The table ---------------------------------------------------------------------------------------------
inline constexpr uint32_t kRecordSize = 88, kRecordCount = 451, kUsableRecords = 450;
inline constexpr uint32_t kTableBytes = kRecordSize * kRecordCount;  // 39688

// EffectRecord fields.
namespace rec {
inline constexpr uint32_t kInUse = 0x00, kModel = 0x0c, kX = 0x14, kY = 0x18, kZ = 0x1c, kAge = 0x20,
                          kAngleA = 0x24, kAngleB = 0x26, kAngleC = 0x28, kKeptAngleA = 0x2a, kTurnSpan = 0x2c,
                          kKeptAngleC = 0x2e, kRandomAngle = 0x34, kKind = 0x44, kLife = 0x45, kVx = 0x48,
                          kVy = 0x4c, kVz = 0x50, kParam = 0x54, kDelay = 0x55, kRenderClass = 0x56;
// The engine's object view starts here.
inline constexpr uint32_t kObjectView = 0x04;
}  // namespace rec

inline constexpr uint8_t kEndlessLife = 255;
inline constexpr uint32_t kKindCount = 78;

// The table's block: the tracked-allocation entry of the handle at 0x4fe638.
inline uint32_t tracked_block(const recomp::CpuContext& ctx, uint32_t handle) {
    return read32(ctx, 0x50de54 + 74 * handle);
}
inline uint32_t effects_base(const recomp::CpuContext& ctx) { return tracked_block(ctx, read32(ctx, kEffectsHandle)); }
inline uint32_t record_at(uint32_t base, uint32_t index) { return base + kRecordSize * index; }

// --- Neighbours -------------------------------------------------------------------------------------------
inline constexpr uint32_t kTrackedAlloc = 0x44af30, kTrackedFree = 0x44b070, kRandomInt = 0x4638e0,
                          kEngineFindResource = 0x4038f0, kEngineDrawObject = 0x403cc0,
                          kEngineSpriteQueue = 0x4040a0, kEngineMapPoint3s = 0x4039a0, kEngineMapSpan = 0x403aa0,
                          kGeometryBetweenPoints = 0x46d400, kEntityById = 0x477ae0, kTableAPosition = 0x405100,
                          kDisplayMode = 0x461e80, kOptionsValueF8 = 0x4604d0, kSoundSampleFree = 0x4370d0;
// The table's own routines, called by address.
inline constexpr uint32_t kEffectAlloc = 0x420950, kEffectFree = 0x41e320, kEffectUpdate = 0x41e500,
                          kEffectsClear = 0x41dec0, kScriptedSlotsClear = 0x41def0,
                          kScriptedSlotUpdate = 0x41e1a0, kEffectPlace = 0x423720;
// Spawners of the follow-up effects.
inline constexpr uint32_t kSpawnEffectI = 0x42a9d0, kSpawnEffectK = 0x42b300, kSpawnK10 = 0x42a5e0,
                          kSpawnK16a = 0x42a410, kSpawnK16b = 0x42a480, kSpawnK19 = 0x42a7a0,
                          kSpawnK23a = 0x428e30, kSpawnK23b = 0x428ed0, kSpawnK25 = 0x42b150,
                          kSpawnK33 = 0x429430, kSpawnK40 = 0x429390, kSpawnK58 = 0x42a660,
                          kSpawnK72 = 0x428f70, kSpawnScriptedK41 = 0x42a4c0, kSpawnScriptedK42 = 0x42a760,
                          kSpawnScriptedK54 = 0x42a520, kSpawnScriptedK55 = 0x42a5a0,
                          kSpawnScriptedK57 = 0x42a560;

// --- Reports ----------------------------------------------------------------------------------------------
// The game's report texts of the effect code are not known; the reports pass the common format and 0 for the
// rest (the hook reads nothing).
inline void effects_report(recomp::CpuContext& ctx, uint32_t return_to) {
    report(ctx, return_to, {kReportFormat, 0, 0, 0});
}

// --- Random draws -----------------------------------------------------------------------------------------
// random_int (base, width): its value is left on the x87 stack.
inline void draw_raw(recomp::CpuContext& ctx, uint32_t here, int32_t base, int32_t width) {
    call_cdecl_at(ctx, kRandomInt, here, {static_cast<uint32_t>(base), static_cast<uint32_t>(width)});
}
// r(base, width): the draw truncated toward zero by _ftol.
inline int32_t draw(recomp::CpuContext& ctx, uint32_t here, int32_t base, int32_t width) {
    draw_raw(ctx, here, base, width);
    return crt_ftol(ctx, here);
}

// --- One record ------------------------------------------------------------------------------------------------
// Signed arithmetic that wraps at 32 bits, as the guest's.
inline int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wrap_mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// a / b truncating toward zero (b a small positive constant, so no fault is possible).
inline int32_t quotient(int32_t a, int32_t b) { return a / b; }

// The fields of one EffectRecord in guest memory.
struct Record {
    recomp::CpuContext& ctx;
    uint32_t at;

    int32_t word(uint32_t field) const { return read_i32(ctx, at + field); }
    void set_word(uint32_t field, int32_t v) { write32(ctx, at + field, static_cast<uint32_t>(v)); }
    void add_word(uint32_t field, int32_t v) { set_word(field, wrap_add(word(field), v)); }
    int16_t angle(uint32_t field) const { return static_cast<int16_t>(read16(ctx, at + field)); }
    void set_angle(uint32_t field, int32_t v) { write16(ctx, at + field, static_cast<uint16_t>(v)); }
    void add_angle(uint32_t field, int32_t v) { set_angle(field, angle(field) + v); }
    uint8_t byte(uint32_t field) const { return read8(ctx, at + field); }
    void set_byte(uint32_t field, uint32_t v) { write8(ctx, at + field, static_cast<uint8_t>(v)); }

    int32_t x() const { return word(rec::kX); }
    int32_t y() const { return word(rec::kY); }
    int32_t z() const { return word(rec::kZ); }
    int32_t vx() const { return word(rec::kVx); }
    int32_t vy() const { return word(rec::kVy); }
    int32_t vz() const { return word(rec::kVz); }
    uint8_t life() const { return byte(rec::kLife); }
    uint8_t param() const { return byte(rec::kParam); }

    // x += vx, y += vy, z += vz.
    void move() {
        add_word(rec::kX, vx());
        add_word(rec::kY, vy());
        add_word(rec::kZ, vz());
    }
    // x += vx / 4, y += vy / 4, z += vz / 4.
    void quarter_move() {
        add_word(rec::kX, quotient(vx(), 4));
        add_word(rec::kY, quotient(vy(), 4));
        add_word(rec::kZ, quotient(vz(), 4));
    }
    void gravity(int32_t g) { set_word(rec::kVz, wrap_sub(vz(), g)); }
    // v -= v / n on one velocity word.
    void damp(uint32_t field, int32_t n) { set_word(field, wrap_sub(word(field), quotient(word(field), n))); }
    void spin(int32_t da, int32_t db, int32_t dc) {
        add_angle(rec::kAngleA, da);
        add_angle(rec::kAngleB, db);
        add_angle(rec::kAngleC, dc);
    }
};

// 7 - life / 2 and 7 - life: the animation cell of the last 16 and 8 frames.
inline int32_t cell_by_half_life(uint8_t life) { return 7 - (life >> 1); }
inline int32_t cell_by_life(uint8_t life) { return 7 - life; }

// The end signal the presentations wait for.
inline void set_done_flag(recomp::CpuContext& ctx, uint32_t v) { write32(ctx, kDoneFlag, v); }
// The end-of-life tail: the done flag when this update counted the life down to 0.
inline void end_of_life_tail(const Record& r) {
    if (r.life() == 0) set_done_flag(r.ctx, 1);
}

// --- Behaviour handlers -------------------------------------------------------------------------------------
// One behaviour of effect_update: entered with the record's index and address after the head has counted its
// life; answers effect_update's result.
struct HandlerCall {
    recomp::CpuContext& ctx;
    uint32_t here;    // effect_update's address, the return address of the calls
    uint32_t index;   // the record's table index
    uint32_t record;  // the record's guest address
};
using EffectHandler = uint32_t (*)(HandlerCall&);
struct HandlerBlock {
    uint32_t address;  // the handler's first block, the value the kind table holds for it
    EffectHandler run;
};
// The handler blocks of each group, in address order.
const HandlerBlock* movers_blocks(uint32_t& count);
const HandlerBlock* emitters_blocks(uint32_t& count);
const HandlerBlock* behaviours_blocks(uint32_t& count);

}  // namespace sporewake::effects

namespace sporewake::effects {
// A spawner or engine service called with 32-bit words. Answers eax.
inline uint32_t call_with(HandlerCall& c, uint32_t target, std::initializer_list<int32_t> args) {

    for (auto it = args.end(); it != args.begin();) push32(c.ctx, static_cast<uint32_t>(*--it));
    call(c.ctx, target, c.here);
    c.ctx.esp += 4 * static_cast<uint32_t>(args.size());
    return c.ctx.eax;
}
}  // namespace sporewake::effects

namespace sporewake::effects {

// --- Spawners -------------------------------------------------------------------------------------------------
inline constexpr uint32_t kMapCellAt = 0x42f730, kTableDGet = 0x404c40, kEntityTypeValue80 = 0x47ad30;
// MapCell and TableDRecord fields the spawners read.
inline constexpr uint32_t kCellObject = 5, kCellEntity = 7, kObjectX = 0x10, kObjectY = 0x14, kObjectZ = 0x18;

// effect_alloc with its 15 words; the result (an index or -1) goes unexamined by the spawners.
inline void alloc_effect(recomp::CpuContext& ctx, uint32_t here, std::initializer_list<int32_t> args) {
    for (auto it = args.end(); it != args.begin();) push32(ctx, static_cast<uint32_t>(*--it));
    call(ctx, kEffectAlloc, here);
    ctx.esp += 4 * static_cast<uint32_t>(args.size());
}

// The placed object of a map cell (map_cell_at, then table_d_get of the cell's object id), or 0 when either is
// missing (reported). `cell` receives the MapCell's address.
inline uint32_t cell_object(recomp::CpuContext& ctx, uint32_t here, uint32_t cell_x, uint32_t cell_y, uint32_t& cell) {
    cell = call_cdecl_at(ctx, kMapCellAt, here, {cell_x, cell_y});
    if (cell == 0) {
        effects_report(ctx, here);
        return 0;
    }
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, cell + kCellObject)});
    if (object == 0) effects_report(ctx, here);
    return object;
}

}  // namespace sporewake::effects

namespace sporewake::effects {

// --- The cell spawners' shared reads ------------------------------------------------------------------------------
inline constexpr uint32_t kSettingsSelectorFn = 0x4604a0, kSettingsSelector = 0x512a00, kDisplayPath = 0x512a78;
inline constexpr uint32_t kSpawnEffectA = 0x420d80, kSpawnEffectB = 0x4216d0, kSpawnEffectG = 0x4297f0;
// EntityRecord side and type; the type's height byte.
inline constexpr uint32_t kEntitySide = 69, kEntityTypeByte = 76, kTypeHeights = 0x51c09c, kTypeRecordSize = 126;
inline constexpr uint8_t kNoSide = 0xff;
inline constexpr uint32_t kSpawnNameBuffer = 512;

// settings_selector performed in place: the detail selector 1..3.
inline int32_t settings_selector(recomp::CpuContext& ctx) {
    enter_in_place(ctx, kSettingsSelectorFn);
    return read_i32(ctx, kSettingsSelector);
}
// 80 x the height byte of the entity's type: how far above its object the spawners raise their effects.
inline int32_t entity_lift(const recomp::CpuContext& ctx, uint32_t entity) {
    return 80 * read8(ctx, kTypeHeights + kTypeRecordSize * read8(ctx, entity + kEntityTypeByte));
}

}  // namespace sporewake::effects
