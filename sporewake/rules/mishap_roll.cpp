// The mishap roll before a strike: once the striker's entry counter has reached its entry's value, a roll may
// spoil the strike (the mishap byte set) or destroy the striker on the spot, each outcome presented on its cell.
#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kEntityDef67ValueB = 0x475340, kPresentEventE = 0x40f420, kProgressOpJ = 0x43b8d0,
                   kEntityRemoveAtCell = 0x4779c0;
constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kEntryClass = 55;
constexpr uint32_t kEntryCounter = 62, kDef67Index = 63, kMishap = 64, kX = 66, kY = 67;
constexpr uint8_t kQuiet = 0, kSpoiled = 2, kStopped = 5, kShieldState = 3, kNoModel = 0xff;
constexpr uint32_t kRollLimit = 40, kRollLine = 4024, kLastRuledRoll = 30;
enum : uint32_t { kEventRemoved = 1, kEventSpoiled = 2, kEventStopped = 3 };

// The game's dispatch of a roll 0..30: a byte per roll at kRuleIndex picks one of the four block addresses at
// kRuleTable. A byte past the four entries, or an entry naming none of the four blocks, is taken as a quiet roll.
constexpr uint32_t kRuleIndex = 0x46d3d4, kRuleTable = 0x46d3c4, kRuleEntries = 4;
constexpr uint32_t kByClassBlock = 0x46d1fa, kStopBlock = 0x46d29b, kRemovalBlock = 0x46d2d8, kQuietBlock = 0x46d3b8;

uint32_t rule_block(const CpuContext& ctx, uint32_t roll) {
    uint32_t index = read8(ctx, kRuleIndex + roll);
    return index < kRuleEntries ? read32(ctx, kRuleTable + 4 * index) : kQuietBlock;
}

}  // namespace

// int __cdecl rules_action_mishap_roll(EntityRecord* striker): 1, or 0 when removing the striker failed.
GUEST_FUNCTION(0x46d1b0, rules_action_mishap_roll) {
    uint32_t striker = arg(ctx, 0);
    if (call_cdecl_at(ctx, kEntityDef67ValueB, here, {striker}) != read8(ctx, striker + kEntryCounter))
        return return_cdecl(ctx, 1);
    uint32_t roll = call_cdecl_at(ctx, kRandomIntB, here, {0, kRollLimit, kRollLine, kRulesSourceText});
    if (roll > kLastRuledRoll) {
        write8(ctx, striker + kMishap, kQuiet);
        return return_cdecl(ctx, 1);
    }
    uint32_t x = read8(ctx, striker + kX), y = read8(ctx, striker + kY);
    auto present = [&](uint32_t event, uint32_t line) {
        if (call_cdecl_at(ctx, kPresentEventE, here, {x, y, event}) == 0) rules_report_line(ctx, here, line);
    };
    auto fail = [&](uint32_t line) {
        rules_report_line(ctx, here, line);
        return_cdecl(ctx, 0);
    };
    switch (rule_block(ctx, roll)) {
        case kByClassBlock: {
            uint8_t entry_class = read8(ctx, kDef67Table + kDef67Size * read8(ctx, striker + kDef67Index) + kEntryClass);
            if (entry_class == 0 || entry_class == 2 || entry_class == 3 || entry_class == 4) {
                write8(ctx, striker + kMishap, kStopped);
                present(kEventStopped, 4076);
            } else {
                present(kEventSpoiled, 4087);
                write8(ctx, striker + kMishap, kSpoiled);
            }
            return return_cdecl(ctx, 1);
        }
        case kStopBlock:
            present(kEventStopped, 4114);
            write8(ctx, striker + kMishap, kStopped);
            return return_cdecl(ctx, 1);
        case kRemovalBlock: {
            present(kEventRemoved, 4138);
            uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
            if (c == 0) return fail(4149);
            call_cdecl_at(ctx, kProgressOpJ, here, {striker});
            if (call_cdecl_at(ctx, kEntityRemoveAtCell, here, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY)}) == 0)
                return fail(4165);
            if (read8(ctx, c + cell::kModelAState) == kShieldState) {
                if (call_cdecl_at(ctx, kTableEMark, here, {read8(ctx, c + cell::kModelASlot)}) == 0) return fail(4183);
                write8(ctx, c + cell::kModelAState, kNoModel);
                write8(ctx, c + cell::kModelAKind, 0);
                write8(ctx, striker + kMishap, kQuiet);
            }
            return return_cdecl(ctx, 1);
        }
        default:
            write8(ctx, striker + kMishap, kQuiet);
            return return_cdecl(ctx, 1);
    }
}

}  // namespace sporewake
