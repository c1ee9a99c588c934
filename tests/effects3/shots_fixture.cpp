// The shot spawners' fixture of shots_fixture.h.
#include "effects3/shots_fixture.h"

#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

// Builds the small guest world the shot tests share and replaces the calls that look up a firing
// node. The constructor lays down the map, both units and the shooter's model record, then binds
// the string doubles and the transform double. The string double stores the text's address in the
// guest object, the transform double reads it back from there and looks the name up in ShotWorld,
// and the release double closes the count. Tests call clear() between shots and read results
// through made() and of_kind().
constexpr uint32_t kStringFromTextSlot = 0x525714, kStringReleaseSlot = 0x52571c;
constexpr uint32_t kStringVtable = 0x02500000;
constexpr uint32_t kTableARecords = 0x02410000;

// ToolString::ToolString (text, copy flag): thiscall, two arguments.
void string_from_text(CpuContext& ctx) {
    ShotWorld& w = shot_world();
    ++w.strings_built;
    ++w.strings_live;
    w.string_flags.push_back(arg(ctx, 1));
    write32(ctx, ctx.ecx, kStringVtable);
    // The text pointer goes to offset 4, where the model_point_transform double expects it.
    write32(ctx, ctx.ecx + 4, arg(ctx, 0));
    effects_world().calls.push_back({"string_from_text", {arg(ctx, 0), arg(ctx, 1)}});
    // Drops the two stack arguments and answers the object's own address, as a constructor does.
    return_stdcall(ctx, 2, ctx.ecx);
}
// ToolString::~ToolString: thiscall, no argument.
void string_release(CpuContext& ctx) {
    ShotWorld& w = shot_world();
    ++w.strings_released;
    --w.strings_live;
    effects_world().calls.push_back({"string_release", {}});
    return_stdcall(ctx, 0, 0);
}

}  // namespace

ShotWorld& shot_world() {
    static ShotWorld world;
    return world;
}

ShotsTest::ShotsTest() {
    // The world is one static object, so nodes and counters of an earlier test have to be wiped
    // here.
    shot_world() = ShotWorld{};
    put_map(16, 16);
    put_cell(kShooterX, kShooterY, 1, kShooterEntity);
    put_object(1, kSourceX, kSourceY, kSourceZ);
    shooter_ = put_entity(kShooterEntity, kShooterTableA, 4);
    put_entity_type(4, 1, 5, "shooter");
    put_entity(kTargetEntity, 1, 5);
    put_entity_type(5, 1, 10, "target");
    // The shooter's table A record and its model object.
    put32(0x4fa804, kTableARecords);
    put32(0x4fa404, kTableARecords);
    // Records are 77 bytes long: record 9 starts at 693, and its model object lies 0x45 further,
    // at offset 762.
    put32(kTableARecords + 77 * kShooterTableA + 0x45, kModelObject);
    bind_import(kStringFromTextSlot, string_from_text);
    bind_import(kStringReleaseSlot, string_release);
    stand_in<0x42c660>("model_point_transform", 5).effect = [](CpuContext& c) {
        auto& nodes = shot_world().nodes;
        auto it = nodes.find(read_guest_cstr(c, read32(c, arg(c, 1) + 4)));
        // An unknown node answers 0 and leaves the caller's three outputs untouched.
        if (it == nodes.end()) return 0u;
        for (unsigned k = 0; k < 3; ++k) write32(c, arg(c, 2 + k), static_cast<uint32_t>(it->second[k]));
        return 1u;
    };
    effects_world().models["column1"] = 31;
    target_at(3200, 0);
}

void ShotsTest::target_at(int32_t dx, int32_t dy, int32_t dz, bool unit) {
    // Unit id 0xffff means none; the cell keeps its object either way.
    put_cell(kTargetX, kTargetY, 2, unit ? kTargetEntity : 0xffff);
    put_object(2, kSourceX + dx, kSourceY + dy, kSourceZ + dz);
}

void ShotsTest::use_node(bool on) { write8(ctx, shooter_ + 86, on ? 1 : 0); }

// Map, units, nodes and string_flags survive, so a target set earlier still holds, but fractions
// must be queued after this call. The flag gets 0x55, neither 0 nor 1, to show whether a shot
// wrote it.
void ShotsTest::clear() {
    fill_guest(ctx, kTable, 0, 88 * 451);
    forget();
    effects_world().fractions.clear();
    shot_world().strings_built = shot_world().strings_released = shot_world().strings_live = 0;
    put32(0x4fe63c, 0x55);
}

std::vector<uint32_t> ShotsTest::made() {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < 450; ++i)
        if (in_use(i)) out.push_back(i);
    return out;
}

std::vector<uint32_t> ShotsTest::of_kind(uint8_t kind) {
    std::vector<uint32_t> out;
    for (uint32_t i : made())
        if (field8(i, field::kKind) == kind) out.push_back(i);
    return out;
}

}  // namespace recomp::test
