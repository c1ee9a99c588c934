// One frame of the effect table: the scripted sources' step, then every record in use counted, handed to the
// engine when it is a model and advanced by effect_update, which runs the behaviour its kind's entry of the
// game's kind table names; effects_draw queues the sprites later in the frame.
#include <algorithm>
#include <array>
#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint32_t kScriptedSlots = 20, kScriptedSlotBase = 0x4fe408, kScriptedSlotSize = 28;
// The kind table: the first block of each kind's handler, 78 entries (game data).
constexpr uint32_t kKindTable = 0x420814;
constexpr uint32_t kHandlerBlocks = 72;

bool counted(uint8_t render_class) { return render_class == 0 || render_class == 2; }
bool sprite(uint8_t render_class) { return render_class == 2 || render_class == 3; }

// The 72 handler blocks in address order.
const std::array<HandlerBlock, kHandlerBlocks>& handler_blocks() {
    static const std::array<HandlerBlock, kHandlerBlocks> blocks = [] {
        std::array<HandlerBlock, kHandlerBlocks> all{};
        uint32_t filled = 0;
        for (auto group : {movers_blocks, emitters_blocks, behaviours_blocks}) {
            uint32_t count = 0;
            const HandlerBlock* part = group(count);
            for (uint32_t i = 0; i < count && filled < kHandlerBlocks; ++i) all[filled++] = part[i];
        }
        if (filled != kHandlerBlocks) fail("the effect update has " + std::to_string(filled) + " handler blocks");
        std::sort(all.begin(), all.end(), [](const HandlerBlock& a, const HandlerBlock& b) {
            return a.address < b.address;
        });
        return all;
    }();
    return blocks;
}

EffectHandler handler_at(uint32_t block) {
    const auto& blocks = handler_blocks();
    auto it = std::lower_bound(blocks.begin(), blocks.end(), block,
                               [](const HandlerBlock& b, uint32_t address) { return b.address < address; });
    if (it == blocks.end() || it->address != block)
        fail("the effect kind table names " + hex8(block) + ", which is no handler block of effect_update");
    return it->run;
}

}  // namespace

// int __cdecl effects_update_all(void): 1, or 0 when a scripted source fails (no record is then touched).
GUEST_FUNCTION(0x41e3d0, effects_update_all) {
    for (uint32_t slot = 0; slot < kScriptedSlots; ++slot) {
        if (read8(ctx, kScriptedSlotBase + kScriptedSlotSize * slot) == 0) continue;
        if (call_cdecl_at(ctx, kScriptedSlotUpdate, here, {slot}) == 0) {
            effects_report(ctx, here);
            return_cdecl(ctx, 0);
            return;
        }
    }
    write32(ctx, kActiveCount, 0);
    uint32_t base = effects_base(ctx);
    for (uint32_t i = 0; i < kUsableRecords; ++i) {
        uint32_t r = record_at(base, i);
        if (read32(ctx, r + rec::kInUse) == 0) continue;
        uint8_t render_class = read8(ctx, r + rec::kRenderClass);
        if (counted(render_class)) write32(ctx, kActiveCount, read32(ctx, kActiveCount) + 1);
        if (read8(ctx, r + rec::kDelay) == 0 && !sprite(render_class))
            call_cdecl_at(ctx, kEngineDrawObject, here, {r + rec::kObjectView});
        call_cdecl_at(ctx, kEffectUpdate, here, {i, r});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl effects_draw(void): every started sprite record queued as an additive sprite.
GUEST_FUNCTION(0x41e490, effects_draw) {
    uint32_t base = effects_base(ctx);
    for (uint32_t i = 0; i < kUsableRecords; ++i) {
        uint32_t r = record_at(base, i);
        if (read32(ctx, r + rec::kInUse) == 0 || read8(ctx, r + rec::kDelay) != 0 ||
            !sprite(read8(ctx, r + rec::kRenderClass)))
            continue;
        call_cdecl_at(ctx, kEngineSpriteQueue, here,
                      {read32(ctx, r + rec::kX), read32(ctx, r + rec::kY), read32(ctx, r + rec::kZ),
                       read8(ctx, r + rec::kAngleA), read8(ctx, r + rec::kAngleB), read8(ctx, r + rec::kAngleC),
                       read8(ctx, r + rec::kParam)});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl effect_update(int index, EffectRecord* record): the start delay, the end by life or height, the
// life's countdown, then the kind's behaviour.
GUEST_FUNCTION(0x41e500, effect_update) {
    uint32_t index = arg(ctx, 0), r = arg(ctx, 1);
    uint8_t delay = read8(ctx, r + rec::kDelay);
    if (delay != 0) {
        write8(ctx, r + rec::kDelay, static_cast<uint8_t>(delay - 1));
        return_cdecl(ctx, 1);
        return;
    }
    uint8_t life = read8(ctx, r + rec::kLife);
    if (life == 0 || read_i32(ctx, r + rec::kZ) < 0) {
        call_cdecl_at(ctx, kEffectFree, here, {index});
        return_cdecl(ctx, 1);
        return;
    }
    if (life != kEndlessLife) write8(ctx, r + rec::kLife, static_cast<uint8_t>(life - 1));
    uint8_t kind = read8(ctx, r + rec::kKind);
    if (kind >= kKindCount) {
        return_cdecl(ctx, 1);
        return;
    }
    EffectHandler run = handler_at(read32(ctx, kKindTable + 4 * kind));
    HandlerCall call{ctx, here, index, r};
    uint32_t result = run(call);
    return_cdecl(ctx, result);
}

}  // namespace sporewake::effects
