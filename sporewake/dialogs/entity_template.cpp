// The entity template: the one spare entity record that the mission screen's entity editor works on, its reset
// and the application of an entity type.
#include "cpu/registration.h"
#include "sporewake/dialogs/entity_template.h"

namespace sporewake::dialogs {

using namespace recomp;

namespace {

constexpr uint32_t kEntityMaxStrength = 0x475240, kEntityMaxPoints = 0x475160, kEntityMaxByte25 = 0x475120,
                   kEntityStat54 = 0x475490, kEntityStat55 = 0x4754f0;

void apply_type(CpuContext& ctx, uint32_t here, uint32_t type) {
    uint32_t record = kEntityTypeTable + kEntityTypeSize * type;
    write8(ctx, kEntityTemplate + kSide, read8(ctx, record + 0));
    write8(ctx, kEntityTemplate + kDef67Index, read8(ctx, record + 6));
    // Each statistic sees the record as the ones before it left it.
    auto stat = [&](uint32_t fn) {
        return static_cast<uint8_t>(call_cdecl_at(ctx, fn, here, {kEntityTemplate}));
    };
    write8(ctx, kEntityTemplate + kStrength, stat(kEntityMaxStrength));
    write8(ctx, kEntityTemplate + kPoints, stat(kEntityMaxPoints));
    write8(ctx, kEntityTemplate + kByte25, stat(kEntityMaxByte25));
    write8(ctx, kEntityTemplate + kStat54, stat(kEntityStat54));
    write8(ctx, kEntityTemplate + kStat55, stat(kEntityStat55));
    // A type name longer than the field keeps its first 20 characters.
    copy_text_cut(ctx, kEntityTemplate + kName, record + kTypeName, kNameRoom);
}

}  // namespace

// EntityRecord* __cdecl entity_template_address(void)
GUEST_FUNCTION(0x469c00, entity_template_address) { return_cdecl(ctx, kEntityTemplate); }

// int __cdecl entity_template_set_type(int type)
GUEST_FUNCTION(0x469700, entity_template_set_type) {
    apply_type(ctx, here, arg(ctx, 0));
    return_cdecl(ctx, 1);
}

// void __cdecl entity_template_reset(void)
GUEST_FUNCTION(0x4697b0, entity_template_reset) {
    for (uint32_t offset = 21; offset <= 31; ++offset) write8(ctx, kEntityTemplate + offset, 0);
    for (uint32_t offset = kDef42Flags; offset < kDef42Flags + kDef42Count; ++offset)
        write8(ctx, kEntityTemplate + offset, 0);
    for (uint32_t offset : {54u, 55u, 56u, 61u, 62u, 63u, 66u, 67u, 68u, 69u, 70u, 76u, 77u})
        write8(ctx, kEntityTemplate + offset, 0);
    apply_type(ctx, here, 0);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::dialogs
