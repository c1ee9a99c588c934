// Tables B and C: adding a scenery object, and the model code that table B model names may carry.
#include "cpu/registration.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kModelNameCode = 0x407430, kRendModelRadiusEntry = 0x4f9f38;
constexpr uint32_t kUpperCaseSlot = 0x5256a8, kAtoiSlot = 0x5256c4;
// The game's texts: the suffix of coded names, and the expressions of the failed checks.
constexpr uint32_t kCodeSuffix = 0x4c04a0, kCodeSuffixLength = 4;
constexpr uint32_t kTableBFullText = 0x4c0144, kTableCFullText = 0x4c0164, kNoModelText = 0x4c0134,
                   kNoCodeText = 0x4c011c, kNoLetterText = 0x4c0488;
constexpr int32_t kLastSlot = 150;
constexpr uint8_t kNoCode = 0xff;

void report(CpuContext& ctx, uint32_t return_to, uint32_t format, uint32_t expression, uint32_t line) {
    call_cdecl_at(ctx, kWorldDebugReport, return_to, {format, expression, line, kWorldSource});
}

// The fields both tables fill: position, the three values, the zero word, the model and its radius.
void fill_object(CpuContext& ctx, uint32_t r, uint32_t model, uint32_t return_to) {
    write32(ctx, r + world_object::kX, arg(ctx, 1));
    write32(ctx, r + world_object::kY, arg(ctx, 2));
    write32(ctx, r + world_object::kZ, arg(ctx, 3));
    write16(ctx, r + world_object::kAngleA, static_cast<uint16_t>(arg(ctx, 4)));
    write16(ctx, r + world_object::kAngleB, static_cast<uint16_t>(arg(ctx, 5)));
    write16(ctx, r + world_object::kAngleC, static_cast<uint16_t>(arg(ctx, 6)));
    write32(ctx, r + world_object::kZero, 0);
    write32(ctx, r + world_object::kModel, model);
    write32(ctx, r + world_object::kRadius, call_cdecl_at(ctx, read32(ctx, kRendModelRadiusEntry), return_to, {model}));
}

uint32_t text_length(const CpuContext& ctx, uint32_t text) {
    uint32_t n = 0;
    while (read8(ctx, text + n) != 0) ++n;
    return n;
}

}  // namespace

// int __cdecl table_b_add(const char* name, int x, int y, int z, int a, int b, int c): the count is raised
// before the model is looked up, so a refused model still takes a slot.
GUEST_FUNCTION(0x404e30, table_b_add) {
    uint32_t name = arg(ctx, 0);
    int32_t n = read_i32(ctx, kTableBCount);
    if (n > kLastSlot) {
        report(ctx, here, kWorldReportFormat, kTableBFullText, 946);
        return return_cdecl(ctx, 0);
    }
    uint32_t r = read32(ctx, kTableBRecords) + kTableBSize * static_cast<uint32_t>(n);
    write32(ctx, kTableBCount, static_cast<uint32_t>(n + 1));
    uint32_t model = call_cdecl_at(ctx, kEngineCallMarshalled, here, {name});
    if (model == kNoModel) {
        report(ctx, here, kWorldReportFormat, kNoModelText, 980);
        return return_cdecl(ctx, 0);
    }
    uint32_t code = 0;
    {
        GuestLocals out(ctx, 4);
        uint32_t ok = call_cdecl_at(ctx, kModelNameCode, here, {name, out.at});
        code = ok != 0 ? read16(ctx, out.at) : 0xFFFFFFFFu;
    }
    if (code == 0xFFFFFFFFu) {
        report(ctx, here, 0, kNoCodeText, 992);
        return return_cdecl(ctx, 0);
    }
    for (uint32_t w = 0; w < 9; ++w) write16(ctx, r + 0x26 + 2 * w, 0);
    fill_object(ctx, r, model, here);
    write8(ctx, r + 0x40, static_cast<uint8_t>(code));
    write8(ctx, r + 0x41, static_cast<uint8_t>(code >> 8));
    write32(ctx, kLastTableBRecord, r);
    return_cdecl(ctx, 1);
}

// int __cdecl table_c_add(const char* name, int x, int y, int z, int a, int b, int c)
GUEST_FUNCTION(0x404f80, table_c_add) {
    uint32_t name = arg(ctx, 0);
    int32_t n = read_i32(ctx, kTableCCount);
    if (n > kLastSlot) {
        report(ctx, here, kWorldReportFormat, kTableCFullText, 1081);
        return return_cdecl(ctx, 0);
    }
    uint32_t r = read32(ctx, kTableCRecords) + kTableCSize * static_cast<uint32_t>(n);
    write32(ctx, kTableCCount, static_cast<uint32_t>(n + 1));
    uint32_t model = call_cdecl_at(ctx, kEngineCallMarshalled, here, {name});
    if (model == kNoModel) {
        report(ctx, here, kWorldReportFormat, kNoModelText, 1115);
        return return_cdecl(ctx, 0);
    }
    fill_object(ctx, r, model, here);
    return_cdecl(ctx, 1);
}

// int __cdecl model_name_code(const char* name, u8 out[2]): names without the suffix, and names too short to
// carry it, have no code (0xff, 0xff).
GUEST_FUNCTION(0x407430, model_name_code) {
    uint32_t name = arg(ctx, 0), out = arg(ctx, 1);
    uint32_t length = text_length(ctx, name);
    bool coded = false;
    if (length >= kCodeSuffixLength) {
        GuestLocals tail(ctx, 8);
        for (uint32_t i = 0; i <= kCodeSuffixLength; ++i)
            write8(ctx, tail.at + i, read8(ctx, name + length - kCodeSuffixLength + i));
        call_cdecl_at(ctx, import_target(ctx, kUpperCaseSlot), here, {tail.at});
        coded = true;
        for (uint32_t i = 0; i <= kCodeSuffixLength && coded; ++i)
            coded = read8(ctx, tail.at + i) == (i < kCodeSuffixLength ? read8(ctx, kCodeSuffix + i) : 0);
    }
    if (!coded) {
        write8(ctx, out, kNoCode);
        write8(ctx, out + 1, kNoCode);
        return return_cdecl(ctx, 1);
    }
    uint8_t letter = read8(ctx, name);
    if (letter != 'L' && letter != 'l') {
        report(ctx, here, kWorldReportFormat, kNoLetterText, 4346);
        return return_cdecl(ctx, 0);
    }
    uint32_t number = 0;
    {
        GuestLocals digits(ctx, 4);
        uint32_t n = 0;
        for (; n < 3 && read8(ctx, name + 1 + n) != 0; ++n) write8(ctx, digits.at + n, read8(ctx, name + 1 + n));
        write8(ctx, digits.at + n, 0);
        number = call_cdecl_at(ctx, import_target(ctx, kAtoiSlot), here, {digits.at});
    }
    write8(ctx, out, read8(ctx, name + 4));
    write8(ctx, out + 1, static_cast<uint8_t>(number));
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
