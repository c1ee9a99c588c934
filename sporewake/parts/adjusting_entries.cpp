// The node classes' adjusting entries: the small pieces of code that the node classes' vtables hold for the
// operations a class inherits through a virtual base lying elsewhere in it. Each moves `this` from the virtual
// base, by the displacement word just before it and a fixed distance of the class, to where the operation's
// routine expects it, and continues in that routine. They lie between the node classes' own routines, one table
// per class, at places the game's layout decides; those whose address we know are translated with their
// routines. The others are run from the game's code where a call meets them: an entry of this shape is read from
// its bytes and its routine is entered as the entry would jump to it. Anything else there is not an adjusting
// entry and stops the run as untranslated code does.
#include <cstdint>

#include "cpu/dispatch.h"
#include "cpu/memory.h"
#include "sporewake/parts/adjusting_entries.h"

namespace sporewake::parts {

using namespace recomp;

std::optional<AdjustingEntry> read_adjusting_entry(const CpuContext& ctx, uint32_t at) {
    // ModR/M forms on ecx: sub ecx,[ecx-4]; sub/add ecx,imm8; sub/add ecx,imm32; then jmp rel32 or rel8.
    AdjustingEntry entry;
    uint32_t p = at;
    for (int steps = 0; p - at < kAdjustingEntrySize; ++steps) {
        const uint8_t op = read8(ctx, p), modrm = read8(ctx, p + 1);
        if (op == 0x2b && modrm == 0x49 && read8(ctx, p + 2) == 0xfc) {
            // The displacement word is read where the call left `this`: first, or not at all.
            if (steps > 0) return std::nullopt;
            entry.by_displacement = true;
            p += 3;
        } else if (op == 0x83 && (modrm == 0xe9 || modrm == 0xc1)) {
            const auto v = static_cast<int32_t>(static_cast<int8_t>(read8(ctx, p + 2)));
            entry.distance += modrm == 0xe9 ? v : -v;
            p += 3;
        } else if (op == 0x81 && (modrm == 0xe9 || modrm == 0xc1)) {
            const auto v = static_cast<int32_t>(read32(ctx, p + 2));
            entry.distance += modrm == 0xe9 ? v : -v;
            p += 6;
        } else if (op == 0xe9) {
            entry.target = p + 5 + read32(ctx, p + 1);
            return steps > 0 ? std::optional(entry) : std::nullopt;
        } else if (op == 0xeb) {
            entry.target = p + 2 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(modrm)));
            return steps > 0 ? std::optional(entry) : std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool run_adjusting_entry(CpuContext& ctx, uint32_t target) {
    const std::optional<AdjustingEntry> entry = read_adjusting_entry(ctx, target);
    // An entry continues in a translated routine, never in itself or another entry read from its bytes.
    if (!entry || (in_adjusting_stretch(entry->target) && !ctx.guest_functions.find(entry->target))) return false;
    if (entry->by_displacement) ctx.ecx -= read32(ctx, ctx.ecx - 4);
    ctx.ecx -= static_cast<uint32_t>(entry->distance);
    call_indirect(ctx, entry->target);
    return true;
}

namespace {

const UnplacedCodeRegistration kNodeClassEntries{kAdjustingStretches[0].begin, kAdjustingStretches[0].end,
                                                 run_adjusting_entry};
const UnplacedCodeRegistration kNodePartEntries{kAdjustingStretches[1].begin, kAdjustingStretches[1].end,
                                                run_adjusting_entry};

}  // namespace

}  // namespace sporewake::parts
