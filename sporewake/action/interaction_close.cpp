// The presentation of an action: the reactions of the marked entities, the effects of the floating texts, and the
// closing phase that places the texts, plays the text and group sounds, waits, frees the samples and restores
// the string table. Also the table entry inside the failure exit.
#include "cpu/registration.h"
#include "sporewake/action/interaction.h"

namespace sporewake::action {

using namespace recomp;

namespace {

// Mark 92 also lies inside the 80..94 and 90..93 ranges of kind_branch, so one cell can be shot at
// there and react here.
constexpr uint32_t kReactingMark = 92, kReactionCode = 4;
constexpr uint32_t kActiveOnReaction = 5;
// The first class is tested for kind-3 texts, the other two for kind-5 texts.
constexpr uint32_t kClassSpread = 16, kClassSound = 12, kClassEffect = 13;
constexpr uint32_t kOutcomeSoundName = 0x4c1188, kOutcomeSoundNumber = 81;

constexpr uint32_t kNoCellText = 0x4c0430, kSetActiveText = 0x4c0e94, kEffectText = 0x4c0e48,
                   kEffectHText = 0x4c10a8, kShotAText = 0x4c0df8, kEffectBText = 0x4c0e2c,
                   kK18Text = 0x4c0e10, kK3Text = 0x4c0e60, kK5bText = 0x4c0e78;
constexpr uint32_t kTextCellText = 0x4c0de4, kTextObjectText = 0x4c0dd0, kTableFBText = 0x4c0dbc,
                   kTableFCText = 0x4c0da8;

// An actor of this type adds no frames of its own to the closing wait, and kTableFValueC is not
// called for it.
constexpr uint32_t kUnanimatedType = 55;
constexpr uint32_t kNoAnimation = 0, kRuleAnimation = 11;
constexpr int kEffectWaitFrames = 20;

}  // namespace

// The marked entities turn first and the texts' effects follow, so an entity looked up in the
// second loop may no longer exist. A kind-3 text tolerates that; a kind-5 text answers false, and
// the effects launched for earlier texts stay launched.
bool Interaction::reactions() {
    for_each_cell([&](uint32_t c) {
        if (read8(ctx, c + cell::kMark) != kReactingMark) return;
        uint32_t e = call(kEntityById, {cell_id(ctx, c, cell::kEntity)});
        if (e == 0) report(kNoEntityText, 2884);
        call(kLogicEntityTurn, {e, actor, kReactionCode});
    });

    uint32_t ax = read8(ctx, actor_cell + cell::kX), ay = read8(ctx, actor_cell + cell::kY);
    for (int32_t i = 0; i < text_count; ++i) {
        // The text arrays are parallel: index u picks the kind and the cell of one text. With
        // text_count 0 the loop does nothing.
        uint32_t u = static_cast<uint32_t>(i);
        uint32_t cx = read8(ctx, floating::kCellX + u), cy = read8(ctx, floating::kCellY + u);
        switch (read8(ctx, floating::kKind + u)) {
            case 2: {
                // The type's size byte is read only if the side is not 0xFF. text_entity is one
                // entity for the whole presentation, so all kind-2 texts choose the same way.
                bool plain = read8(ctx, text_entity + entity::kSide) == 0xFF ||
                             read8(ctx, type_of(ctx, text_entity) + entity_type::kSizeByte) == 0;
                if (plain) checked(kEffectText, 3016, spawn::effect_a, {ax, ay, cx, cy, 0});
                else checked(kShotAText, 3000, spawn::shot_a, {ax, ay, cx, cy, 0});
                break;
            }
            case 3: {
                uint32_t c = call(kMapCellAt, {cx, cy});
                // A missing cell is folded into the missing entity: both give 0 and one report,
                // and the next text follows.
                uint32_t v = c != 0 ? call(kEntityById, {cell_id(ctx, c, cell::kEntity)}) : 0;
                if (v == 0) {  // the entity is gone (the reactions or the impact removed it): no effects for it
                    report(kNoEntityText, 3036);
                    break;
                }
                checked(kSetActiveText, 3048, kTableASetActive, {read8(ctx, v + entity::kTableA), kActiveOnReaction});
                uint32_t type = type_of(ctx, v);
                // This class gets its one effect whatever the outcome, but only after it has been
                // set active like the others.
                if (read8(ctx, type + entity_type::kClass) == kClassSpread) {
                    checked(kEffectText, 3062, spawn::effect_e, {cx, cy, 0});
                    break;
                }
                bool one = read8(ctx, type + entity_type::kSizeByte) == 1;
                // This test outranks the size: when it holds, one merely selects which line is
                // reported. The spread sits at the entity's own cell, while the beam runs from the
                // actor's cell to the text's cell.
                bool three = read8(ctx, type + entity_type::kKind121) == 3;
                uint32_t vx = read8(ctx, v + entity::kX), vy = read8(ctx, v + entity::kY);
                auto spread = [&](uint32_t line) { checked(kEffectHText, line, spawn::effect_h, {vx, vy, 2}); };
                auto beam = [&](uint32_t line, uint32_t n) {
                    checked(kEffectText, line, spawn::effect_a, {ax, ay, cx, cy, n});
                };
                // kind_branch sets 1, 2 or 3; the initial 0 takes the default, where a size byte
                // of 1 gets a beam and effect_b together.
                switch (outcome) {
                    case 1:
                        if (three) spread(one ? 3167 : 3188);
                        else if (one) beam(3173, 2);
                        else beam(3194, 1);
                        break;
                    case 2: checked(kEffectText, 3259, spawn::effect_j, {cx, cy}); break;
                    case 3:
                        if (three) spread(one ? 3225 : 3240);
                        else if (one) beam(3219, 2);
                        else checked(kEffectText, 3246, spawn::cell_k17_k43, {cx, cy});
                        break;
                    default:
                        if (three) {
                            spread(one ? 3121 : 3136);
                        } else if (one) {
                            beam(3105, 2);
                            checked(kEffectBText, 3111, spawn::effect_b, {cx, cy});
                        } else {
                            checked(kK18Text, 3142, spawn::cell_k18_k51, {cx, cy});
                        }
                        break;
                }
                break;
            }
            case 5: {
                uint32_t c = call(kMapCellAt, {cx, cy});
                // The comma operator makes the report first and then yields false as the answer.
                if (c == 0) return report(kNoCellText, 2928), false;
                uint32_t v = call(kEntityById, {cell_id(ctx, c, cell::kEntity)});
                if (v == 0) return report(kNoEntityText, 2938), false;
                checked(kSetActiveText, 2946, kTableASetActive, {read8(ctx, v + entity::kTableA), kActiveOnReaction});
                uint32_t cls = read8(ctx, type_of(ctx, v) + entity_type::kClass);
                if (cls == kClassSound) {
                    // Doubled and cut to 8 bits: a reserve of 100 gives 200, while 130 gives 260
                    // and so 4.
                    uint32_t delay = (2u * read8(ctx, v + entity::kReserve)) & 0xFF;
                    checked(kK3Text, 2958, spawn::cell_k3, {cx, cy, delay});
                    checked(kEffectHText, 2959, spawn::effect_h, {cx, cy, delay});
                    // The slot doubles as the "not loaded yet" flag. Once the load has put a
                    // sample in it, later texts of this class skip both load and play, and closing
                    // frees it.
                    if (sample(InteractionFrame::kOutcomeSound) == kNoSample) {
                        uint32_t path = call(kDataPathFmt, {8, kOutcomeSoundName});
                        if (call(kSampleLoadChecked, {slot(InteractionFrame::kOutcomeSound), path, 2,
                                                      settings_volume(ctx), kOutcomeSoundNumber}) == 0)
                            report(kSampleLoadText, 2965);
                        if (call(kSamplePlayChecked, {sample(InteractionFrame::kOutcomeSound), 0}) == 0)
                            report(kSamplePlayText, 2967);
                    }
                } else if (cls == kClassEffect) {
                    checked(kK5bText, 2976, spawn::cell_k5b, {cx, cy});
                }
                break;
            }
            default: break;
        }
    }
    return true;
}

// The early false answers leave before the frees and the string table switch at the end, so a step
// that must happen on failure too can't rely on being placed there.
bool Interaction::closing() {
    write32(ctx, floating::kCount, static_cast<uint32_t>(text_count));
    uint32_t point = slot(InteractionFrame::kPoint), screen = slot(InteractionFrame::kScreen);
    // A projection that fails leaves the pair as it was: the first text then gets x 0, a later one the x of the
    // text before it.
    write32(ctx, screen, 0);
    for (int32_t i = 0; i < text_count; ++i) {
        uint32_t u = static_cast<uint32_t>(i);
        // The text's position comes from the object placed in its cell: cell, then object, then
        // its X, Y and Z, then the screen pair. A missing cell or object ends the presentation.
        uint32_t c = call(kMapCellAt, {read8(ctx, floating::kCellX + u), read8(ctx, floating::kCellY + u)});
        if (c == 0) return report(kTextCellText, 3295), false;
        uint32_t o = call(kTableDGet, {cell_id(ctx, c, cell::kObject)});
        if (o == 0) return report(kTextObjectText, 3310), false;
        write32(ctx, point, read32(ctx, o + table_d::kX));
        write32(ctx, point + 4, read32(ctx, o + table_d::kY));
        write32(ctx, point + 8, read32(ctx, o + table_d::kZ));
        uint32_t r = call(kEngineTransformPoint, {point, screen});
        // Screen coordinates are 32-bit and cell coordinates are bytes, so text 3 lies at kScreenX
        // + 12 but at kCellX + 3.
        write32(ctx, floating::kScreenX + 4 * u, read32(ctx, screen));
        write32(ctx, floating::kScreenY + 4 * u, r != 0 ? read32(ctx, screen + 4) : 0);
    }
    if (sample(InteractionFrame::kTextSound) != kNoSample &&
        call(kSamplePlayChecked, {sample(InteractionFrame::kTextSound), 0}) == 0)
        report(kSamplePlayText, 3338);
    if (sample(InteractionFrame::kGroupSound) != kNoSample &&
        call(kSamplePlayChecked, {sample(InteractionFrame::kGroupSound), 0}) == 0)
        report(kSamplePlayText, 3344);
    call(kFrameStateSetFirst, {0});

    // Reads the guest's value anew on each call, so the loops below notice effects that end during
    // run_frame.
    auto effects_running = [&] { return read_inlined(ctx, kEffectsCurrentIndexFn, kRunningEffects) != 0; };
    if (wait_for_shot != 0) {
        run_frame();
        // With the frame just run this makes 1 to 21 frames, fewer when the effects end early.
        for (int i = 0; i < kEffectWaitFrames && effects_running(); ++i) run_frame();
    }

    bool animated = actor != 0 && read8(ctx, actor + entity::kType) != kUnanimatedType;
    int32_t frames = 0;
    if (animated) {
        uint32_t flag86 = call(kEntityGetByte86, {actor});
        // Values 0 and 11 add no frames. For others kTableFValueB must answer nonzero before the
        // frame count is asked for.
        if (flag86 != kNoAnimation && flag86 != kRuleAnimation && build_result != 0) {
            if (call(kTableFValueB, {flag86}) == 0) return report(kTableFBText, 3384), false;
            frames = static_cast<int32_t>(call(kTableFValue, {flag86}));
        }
    }
    // At least one frame runs, and the loop ends when the effects, the frame count and the fade
    // are all done. With frames 5 and effects over after 2, five frames still run. The count is
    // signed, so going below zero during a long effect does no harm.
    do {
        run_frame();
        --frames;
    } while (effects_running() || frames > 0 || read_i32(ctx, floating::kFade) > 0);

    // Called after the last frame, and also for the byte values 0 and 11 that added no frames.
    if (animated && build_result != 0 && call(kTableFValueC, {actor}) == 0)
        return report(kTableFCText, 3417), false;

    const uint32_t frees[4][2] = {{InteractionFrame::kTextSound, 3430},
                                  {InteractionFrame::kGroupSound, 3439},
                                  {InteractionFrame::kOutcomeSound, 3448},
                                  {InteractionFrame::kKindSound, 3468}};
    for (const auto& f : frees) {
        // Empty slots are skipped, except that the kind sound is handed to the free call without
        // this test.
        if (f[0] != InteractionFrame::kKindSound && sample(f[0]) == kNoSample) continue;
        if (call(kSampleFreeChecked, {sample(f[0])}) == 0) report(kSampleFreeText, f[1]);
    }
    call(kStrtabSelect, {saved_table});
    // Replaces the text count set at the start with the value that marks an empty sample slot.
    write32(ctx, floating::kCount, kNoSample);
    return true;
}

// The end of present_interaction's failure exit, entered at the return address of the report of a kind-5 text
// whose cell is missing: the report's three arguments dropped, result 0, the registers that the prologue saved
// (edi, esi, ebx, then ebp with the frame) restored, and back to the caller.
GUEST_FUNCTION(0x40e0cf, present_interaction_failure_tail) {
    ctx.esp += 12;
    // The pops run upward from the lowest saved register: with esp at 0x1000 on entry, edi comes
    // from 0x100C, esi from 0x1010 and ebx from 0x1014. They must precede the move of esp to ebp,
    // which discards this part of the stack.
    ctx.edi = pop32(ctx);
    ctx.esi = pop32(ctx);
    ctx.ebx = pop32(ctx);
    ctx.esp = ctx.ebp;
    ctx.ebp = pop32(ctx);
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::action
