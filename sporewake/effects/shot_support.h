// What the shot spawners between two units share: points and directions, the products of a direction and a
// factor of the game's data truncated by _ftol, the aim of a segment, the anchors of the shooter's and the
// target's cells, and the firing node of the shooter's model.
#pragma once

#include <cstdint>

#include "sporewake/effects/effects_module.h"

namespace sporewake::effects::shots {

// --- Neighbours -----------------------------------------------------------------------------------------------
inline constexpr uint32_t kEntityGetByte86 = 0x477990, kTableAGet = 0x404bd0, kModelPointTransform = 0x42c660;
// The tools library's string: built from a text (text, copy flag) and released, through the import slots.
inline constexpr uint32_t kToolStringFromTextSlot = 0x525714, kToolStringReleaseSlot = 0x52571c;
inline constexpr uint32_t kToolStringSize = 8;
// EntityRecord's table A id; TableARecord's model object.
inline constexpr uint32_t kEntityTableA = 75, kTableAModel = 0x45;
inline constexpr uint16_t kNoEntity = 0xffff;
// The firing-node names (game data).
inline constexpr uint32_t kGunNode = 0x4c10d8, kSecondGunNode = 0x4c0fac;
inline constexpr int32_t kSpriteName = static_cast<int32_t>(kEmptyName);

struct Point {
    int32_t x = 0, y = 0, z = 0;
};
struct Direction {
    double x = 0, y = 0, z = 0;
};
struct Aim {
    int32_t elevation = 0, heading = 0;
};

inline Point object_position(const recomp::CpuContext& ctx, uint32_t object) {
    return {read_i32(ctx, object + kObjectX), read_i32(ctx, object + kObjectY), read_i32(ctx, object + kObjectZ)};
}
inline Point raised(Point p, int32_t h) { return {p.x, p.y, wrap_add(p.z, h)}; }
inline Point plus(Point a, Point b) { return {wrap_add(a.x, b.x), wrap_add(a.y, b.y), wrap_add(a.z, b.z)}; }
inline Point minus(Point a, Point b) { return {wrap_sub(a.x, b.x), wrap_sub(a.y, b.y), wrap_sub(a.z, b.z)}; }
inline int32_t magnitude(int32_t v) { return v < 0 ? wrap_sub(0, v) : v; }
// The larger of the two horizontal distances, a signed comparison.
inline int32_t axis_distance(Point a, Point b) {
    int32_t dx = magnitude(wrap_sub(a.x, b.x)), dy = magnitude(wrap_sub(a.y, b.y));
    return dx > dy ? dx : dy;
}

// A floating value truncated toward zero by _ftol.
inline int32_t truncated(recomp::CpuContext& ctx, uint32_t here, double value) {
    fpu_push(ctx, value);
    return crt_ftol(ctx, here);
}
// trunc(value x the f64 factor at `factor`).
inline int32_t scaled(recomp::CpuContext& ctx, uint32_t here, double value, uint32_t factor) {
    return truncated(ctx, here, value * read_f64(ctx, factor));
}
// trunc(g x K) per axis, x first.
inline Point scaled(recomp::CpuContext& ctx, uint32_t here, Direction g, uint32_t factor) {
    int32_t x = scaled(ctx, here, g.x, factor);
    int32_t y = scaled(ctx, here, g.y, factor);
    int32_t z = scaled(ctx, here, g.z, factor);
    return {x, y, z};
}
// trunc((g x j) x K) per axis, x first.
inline Point scaled_step(recomp::CpuContext& ctx, uint32_t here, Direction g, int32_t j, uint32_t factor) {
    double k = read_f64(ctx, factor);
    int32_t x = truncated(ctx, here, g.x * j * k);
    int32_t y = truncated(ctx, here, g.y * j * k);
    int32_t z = truncated(ctx, here, g.z * j * k);
    return {x, y, z};
}

// geometry_between_points (from, to, &gx, &gy, &gz, 1).
inline Direction direction(recomp::CpuContext& ctx, uint32_t here, Point from, Point to) {
    recomp::GuestLocals out(ctx, 24);
    call_cdecl_at(ctx, kGeometryBetweenPoints, here,
                  {static_cast<uint32_t>(from.x), static_cast<uint32_t>(from.y), static_cast<uint32_t>(from.z),
                   static_cast<uint32_t>(to.x), static_cast<uint32_t>(to.y), static_cast<uint32_t>(to.z), out.at,
                   out.at + 8, out.at + 16, 1});
    return {read_f64(ctx, out.at), read_f64(ctx, out.at + 8), read_f64(ctx, out.at + 16)};
}
// engine_map_span (from, to, 0, &elevation, &heading).
inline Aim aim(recomp::CpuContext& ctx, uint32_t here, Point from, Point to) {
    recomp::GuestLocals out(ctx, 8);
    call_cdecl_at(ctx, kEngineMapSpan, here,
                  {static_cast<uint32_t>(from.x), static_cast<uint32_t>(from.y), static_cast<uint32_t>(from.z),
                   static_cast<uint32_t>(to.x), static_cast<uint32_t>(to.y), static_cast<uint32_t>(to.z), 0, out.at,
                   out.at + 4});
    return {read_i32(ctx, out.at), read_i32(ctx, out.at + 4)};
}

// --- Anchors ------------------------------------------------------------------------------------------------------
// Each answers 0 (reported) when the thing looked up is missing.
inline uint32_t find_cell(recomp::CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y) {
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (cell == 0) effects_report(ctx, here);
    return cell;
}
inline uint32_t find_object(recomp::CpuContext& ctx, uint32_t here, uint32_t cell) {
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, cell + kCellObject)});
    if (object == 0) effects_report(ctx, here);
    return object;
}
inline uint32_t find_entity(recomp::CpuContext& ctx, uint32_t here, uint32_t cell) {
    uint32_t entity = call_cdecl_at(ctx, kEntityById, here, {read16(ctx, cell + kCellEntity)});
    if (entity == 0) effects_report(ctx, here);
    return entity;
}
// entity_type_value_80: how far above its object a unit is aimed at.
inline int32_t unit_height(recomp::CpuContext& ctx, uint32_t here, uint32_t entity) {
    return static_cast<int32_t>(call_cdecl_at(ctx, kEntityTypeValue80, here, {entity}));
}
// The target unit's height: `fallback` for a cell without a unit, else entity_type_value_80 of the unit. False
// (reported) when the cell names a unit that entity_by_id refuses.
inline bool target_height(recomp::CpuContext& ctx, uint32_t here, uint32_t cell, int32_t fallback, int32_t& h) {
    h = fallback;
    if (read16(ctx, cell + kCellEntity) == kNoEntity) return true;
    uint32_t unit = find_entity(ctx, here, cell);
    if (unit == 0) return false;
    h = unit_height(ctx, here, unit);
    return true;
}

// The firing node: when the shooter's byte +86 is set, `p` moves to the world position of the node `name` of the
// shooter's model (model_point_transform through a temporary string, copy flag 1, released after the call); a
// model without that node leaves `p`. False (reported) when the shooter's table A record is missing.
inline bool firing_node(recomp::CpuContext& ctx, uint32_t here, uint32_t shooter, uint32_t name, Point& p) {
    if ((call_cdecl_at(ctx, kEntityGetByte86, here, {shooter}) & 0xff) == 0) return true;
    uint32_t record = call_cdecl_at(ctx, kTableAGet, here, {read8(ctx, shooter + kEntityTableA)});
    if (record == 0) {
        effects_report(ctx, here);
        return false;
    }
    recomp::GuestLocals frame(ctx, kToolStringSize + 12);
    uint32_t text = frame.at, px = frame.at + kToolStringSize;
    write32(ctx, px, static_cast<uint32_t>(p.x));
    write32(ctx, px + 4, static_cast<uint32_t>(p.y));
    write32(ctx, px + 8, static_cast<uint32_t>(p.z));
    call_thiscall_at(ctx, import_target(ctx, kToolStringFromTextSlot), text, here, {name, 1});
    call_cdecl_at(ctx, kModelPointTransform, here, {read32(ctx, record + kTableAModel), text, px, px + 4, px + 8});
    call_thiscall_at(ctx, import_target(ctx, kToolStringReleaseSlot), text, here);
    p = {read_i32(ctx, px), read_i32(ctx, px + 4), read_i32(ctx, px + 8)};
    return true;
}

// The shooter's side: the source cell, its object, its unit and the unit's height.
struct Shooter {
    uint32_t cell = 0, object = 0, unit = 0;
    int32_t height = 0;
    Point position;  // the object's position
};
inline bool find_shooter(recomp::CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y, Shooter& s) {
    s.cell = find_cell(ctx, here, x, y);
    if (s.cell == 0) return false;
    s.object = find_object(ctx, here, s.cell);
    if (s.object == 0) return false;
    s.unit = find_entity(ctx, here, s.cell);
    if (s.unit == 0) return false;
    s.height = unit_height(ctx, here, s.unit);
    s.position = object_position(ctx, s.object);
    return true;
}

// effect_alloc of one effect from named values.
struct Effect {
    int32_t name = kSpriteName, render_class = 2;
    Point at{};
    int32_t a = 0, b = 0, c = 0, kind = 0, life = 0;
    Point v{};
    int32_t param = 0, delay = 0;
};
inline void make(recomp::CpuContext& ctx, uint32_t here, const Effect& e) {
    alloc_effect(ctx, here, {e.name, e.render_class, e.at.x, e.at.y, e.at.z, e.a, e.b, e.c, e.kind, e.life, e.v.x, e.v.y,
                             e.v.z, e.param, e.delay});
}
// effect_place (x, y, z, row, param, life): a kind-50 sprite; answers its result.
inline uint32_t place(recomp::CpuContext& ctx, uint32_t here, Point p, int32_t row, int32_t param, int32_t life) {
    return call_cdecl_at(ctx, kEffectPlace, here,
                         {static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y), static_cast<uint32_t>(p.z),
                          static_cast<uint32_t>(row), static_cast<uint32_t>(param), static_cast<uint32_t>(life)});
}
// A spawner called with 32-bit words (cdecl); answers eax.
inline uint32_t spawn(recomp::CpuContext& ctx, uint32_t here, uint32_t target, std::initializer_list<int32_t> args) {
    for (auto it = args.end(); it != args.begin();) push32(ctx, static_cast<uint32_t>(*--it));
    call(ctx, target, here);
    ctx.esp += 4 * static_cast<uint32_t>(args.size());
    return ctx.eax;
}

// The end of a spawner after a failed look-up (the look-up has reported it): 0.
inline void fail_lookup(recomp::CpuContext& ctx) { return_cdecl(ctx, 0); }

}  // namespace sporewake::effects::shots
