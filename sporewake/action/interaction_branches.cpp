// The presentation of an action: the branch of the action's kind, which launches its shots and effects, and the
// impact at the target cell. Which kind reaches which branch is the game's data: the two switches read their
// index bytes and jump tables at run time and continue at the block the table names.
#include "cpu/failure.h"
#include "sporewake/action/interaction.h"

namespace sporewake::action {

using namespace recomp;

namespace {

// The kind switch: kinds 2..47 through the index bytes and the 32-entry jump table; other kinds take the default.
constexpr uint32_t kKindIndex = 0x40e5a4, kKindTable = 0x40e524, kFirstKind = 2, kLastKind = 47,
                   kDefaultBranch = 0x40d42c;
// The impact switch: kinds 7..46 through the index bytes and the 16-entry jump table; other kinds go straight on
// to the reactions.
constexpr uint32_t kImpactIndex = 0x40e614, kImpactTable = 0x40e5d4, kFirstImpactKind = 7,
                   kLastImpactKind = 46, kNoImpact = 0x40da07;

// Expression texts of the shot branches' reports.
constexpr uint32_t kShotK0Text = 0x4c0fc8, kShotK77Text = 0x4c0fb0, kShotK15Text = 0x4c101c,
                   kShotPairText = 0x4c0f98, kShotMultiText = 0x4c0f80;
// Expression texts of the impact branches' reports.
constexpr uint32_t kK50Text = 0x4c0f50, kK8Text = 0x4c0f30, kK24Text = 0x4c0f10, kEffectCText = 0x4c0ef0,
                   kRuleBText = 0x4c0edc, kEffectIText = 0x4c0ec4, kK13Text = 0x4c1064, kEffectHText = 0x4c10a8,
                   kK20Text = 0x4c1094, kK5aText = 0x4c107c, kK36Text = 0x4c0eac;
// Unlike the texts above, this one is an argument of the kEntityRuleC call in impact, not the
// expression of a report.
constexpr uint32_t kRuleCText = 0x4c0f08;

// Both bounds are inclusive, and one unsigned comparison tests them: a mark below low wraps to a
// huge number. For 80..94, mark 94 gives 14 <= 14 and passes, while 79 gives 0xFFFFFFFF and fails.
// It needs low <= high.
bool marked(uint32_t mark, uint32_t low, uint32_t high) { return mark - low <= high - low; }

}  // namespace

// Besides launching, this leaves two values for later phases: reactions picks effects by outcome,
// and closing reads wait_for_shot. A branch that sets neither keeps what they held on entry, by
// default 0 and 1. A spawner's zero result is reported and the branch carries on, so there is no
// answer to return.
void Interaction::kind_branch() {
    // Kinds 0, 1 and those above 47 keep this value and skip the tables, whose first index byte
    // belongs to kind 2.
    uint32_t block = kDefaultBranch;
    // Two lookups: the kind's index byte, then a 4-byte table entry. Kind 5 reads the byte at
    // kKindIndex + 3; if that byte were 2, the block address would come from kKindTable + 8.
    if (kind >= kFirstKind && kind <= kLastKind) block = read32(ctx, kKindTable + 4 * read8(ctx, kKindIndex + kind - kFirstKind));
    // The labels are compared with block addresses read from the guest's table, so they must keep
    // their exact values; several kinds can share one.
    switch (block) {
        // --- the first group ---
        case 0x40cc66: checked(0, 2279, spawn::shot_b, {x1, y1, x2, y2, 3, 2, kShotText}); break;
        case 0x40ccb4:
            // With 0 here closing skips its first wait of up to 21 frames; its last loop still
            // runs until no effect is running.
            wait_for_shot = 0;
            outcome = 3;
            break;
        case 0x40ccc5:
            checked(0, 2301, spawn::effect_h, {x1, y1, 0});
            checked(0, 2302, spawn::cell_k20, {x1, y1});
            checked(0, 2303, spawn::cell_k5a, {x1, y1});
            checked(0, 2304, spawn::cell_k13, {x1, y1, 2});
            wait_for_shot = 0;
            outcome = 1;
            break;
        case 0x40cd74:
            checked(0, 2314, spawn::cell_k47, {x1, y1});
            outcome = 1;
            break;
        case 0x40cda9: checked(0, 2335, spawn::shot_k22, {x1, y1, x2, y2}); break;
        case 0x40cdee: checked(0, 2345, spawn::shot_k32, {x1, y1, x2, y2, 1, 0}); break;
        case 0x40ce35: checked(0, 2355, spawn::shot_k6a, {x1, y1, x2, y2, 5, 1}); break;
        case 0x40ce7d: checked(0, 2365, spawn::shot_k69, {x1, y1, x2, y2, 10, 1, kShotText}); break;
        case 0x40ceca: wait_for_shot = 0; break;
        case 0x40ced3: checked(0, 2387, spawn::shot_k15_k11, {x1, y1, x2, y2, 10, 1, kShotText}); break;
        case 0x40cf20: checked(0, 2397, spawn::shot_e, {x1, y1, x2, y2}); break;
        case 0x40cf65: {  // the volley: a shot at every marked, occupied cell, three targets per value
            // Counts the shots launched, not the cells visited: unmarked or empty cells return
            // before the increment.
            uint32_t n = 0;
            for_each_cell([&](uint32_t c) {
                if (!marked(read8(ctx, c + cell::kMark), 0x50, 0x5E) || cell_id(ctx, c, cell::kEntity) == kNoId) return;
                checked(0, 2417, spawn::shot_k61,
                        {x1, y1, read8(ctx, c + cell::kX), read8(ctx, c + cell::kY), n / 3});
                ++n;
            });
            outcome = 1;
            break;
        }
        case 0x40cff9:
            checked(0, 2433, spawn::shot_k49, {x1, y1, x2, y2, 4});
            // For a kind-3 text, reactions then uses effect_j whatever the type's size byte; class
            // 16 is dealt with before outcome is looked at.
            outcome = 2;
            break;
        case 0x40d02c:
            checked(0, 2444, spawn::shot_k49, {x1, y1, x2, y2, 10});
            outcome = 2;
            break;
        // --- the shot branches ---
        case 0x40d077: {
            // Takes the same marks as the volley above (0x50..0x5E is 80..94), but the running
            // number goes out undivided and cut to 8 bits, so it returns to 0 after 256 shots.
            uint32_t n = 0;
            for_each_cell([&](uint32_t c) {
                if (!marked(read8(ctx, c + cell::kMark), 80, 94) || cell_id(ctx, c, cell::kEntity) == kNoId) return;
                checked(kShotK0Text, 2463, spawn::shot_k0,
                        {x1, y1, read8(ctx, c + cell::kX), read8(ctx, c + cell::kY), 10, n & 0xFF});
                ++n;
            });
            outcome = 1;
            break;
        }
        case 0x40d0fd:
            // Five shots at the one target cell, carrying 255 where the branch above passes a
            // running number. A zero result is reported for that shot and the rest still follow.
            for (int i = 5; i > 0; --i) checked(kShotK0Text, 2477, spawn::shot_k0, {x1, y1, x2, y2, 10, 255});
            outcome = 1;
            break;
        case 0x40d160: checked(kShotK0Text, 2489, spawn::shot_k6b, {x1, y1, x2, y2, 1}); break;
        case 0x40d1a6: checked(kShotK77Text, 2500, spawn::shot_k77, {x1, y1, x2, y2}); break;
        case 0x40d1eb:
            checked(kShotK15Text, 2510, spawn::shot_k15_k11, {x1, y1, x2, y2, 9, 1, kShotText});
            checked(kShotK15Text, 2514, spawn::shot_k15_k11, {x1, y1, x2, y2, 9, 1, kSecondShotText});
            break;
        case 0x40d269:
            // The range is narrower than in the volleys and there is no test for an entity, so a
            // marked empty cell is shot at too.
            for_each_cell([&](uint32_t c) {
                if (!marked(read8(ctx, c + cell::kMark), 90, 93)) return;
                checked(kShotK15Text, 2530, spawn::shot_k15_k11,
                        {x1, y1, read8(ctx, c + cell::kX), read8(ctx, c + cell::kY), 9, 1, kShotText});
            });
            break;
        case 0x40d2d8: checked(kShotPairText, 2543, spawn::shot_k63_k64, {x1, y1, x2, y2, 1}); break;
        case 0x40d31e: checked(kShotPairText, 2553, spawn::shot_k70_k71, {x1, y1, x2, y2, 1}); break;
        case 0x40d364: checked(kShotPairText, 2563, spawn::shot_c, {x1, y1, x2, y2}); break;
        case 0x40d3a9: checked(kShotPairText, 2573, spawn::shot_d, {x1, y1, x2, y2}); break;
        case 0x40d3ee: checked(kShotMultiText, 2583, spawn::shot_k11_multi, {x1, y1, x2, y2}); break;
        case kDefaultBranch: checked(kShotK15Text, 2269, spawn::shot_k15_k11, {x1, y1, x2, y2, 5, 1, kShotText}); break;
        // The address is printed in decimal: 0x40cc66 would read 4246630.
        default: fail("the action's kind table names a block it doesn't have: " + std::to_string(block));
    }
}

// The answer is false in two places, on a zero from kEntityRuleB and on a zero from effect_i.
// Other zero results are at most reported, and the presentation goes on to the reactions.
bool Interaction::impact() {
    uint32_t block = kNoImpact;
    if (kind >= kFirstImpactKind && kind <= kLastImpactKind)
        block = read32(ctx, kImpactTable + 4 * read8(ctx, kImpactIndex + kind - kFirstImpactKind));
    // The reports take consecutive lines: first_line 2800 gives 2800, 2801 and 2802. The two
    // blocks that use this differ in that number alone.
    auto effect_h_k20_k5a = [&](uint32_t first_line) {
        checked(kEffectHText, first_line, spawn::effect_h, {x2, y2, 0});
        checked(kK20Text, first_line + 1, spawn::cell_k20, {x2, y2});
        checked(kK5aText, first_line + 2, spawn::cell_k5a, {x2, y2});
    };
    switch (block) {
        case 0x40d4fa: checked(kK50Text, 2651, spawn::cell_k50, {x2, y2, 0, 1}); break;
        case 0x40d52c: checked(kK50Text, 2658, spawn::cell_k50, {x2, y2, 0, 1}); break;
        case 0x40d55e: checked(kK50Text, 2665, spawn::cell_k50, {x2, y2, 0, 0}); break;
        case 0x40d590:
            for_each_cell([&](uint32_t c) {
                if (!marked(read8(ctx, c + cell::kMark), 80, 94) || cell_id(ctx, c, cell::kEntity) == kNoId) return;
                checked(kK8Text, 2682, spawn::cell_k8, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY)});
            });
            break;
        case 0x40d5f8:
            call(kMapCellAt, {x2, y2});
            call(kMapCellUpdateC, {x2, y2});
            checked(kK24Text, 2700, spawn::cell_k24, {x2, y2});
            break;
        case 0x40d63a:
            // Neither result is looked at, so a zero from these two spawners leaves no report.
            call(spawn::cell_k72, {x2, y2, 150, 0});
            call(spawn::cell_k75, {x2, y2, 0});
            break;
        case 0x40d65c: {
            // The rule step marks the actor; the same-cell case has none, and the branch is left out.
            if (actor == 0) {
                report(0, kOwnCheckLine);
                break;
            }
            call(kMapCellAt, {x2, y2});
            call(kEntityRuleC, {read_inlined8(ctx, kPlayerSideFn, kPlayerSide), 24, kRuleCText, 0, 0, x2, y2, 0,
                                slot(InteractionFrame::kScratch)});
            checked(kEffectCText, 2748, spawn::effect_c, {x2, y2});
            // A zero leaves before the mark and the recheck flag are written, though effect_c has
            // already been called by then.
            if (call(kEntityRuleB, {read_inlined8(ctx, kPlayerSideFn, kPlayerSide)}) == 0)
                return report(kRuleBText, 2752), false;
            // The byte 86 setter is inlined here: the step stores the mark itself.
            enter_in_place(ctx, kEntitySetByte86Fn);
            // closing compares the actor's byte 86 with 11 (kRuleAnimation) and then asks for no
            // extra frames, so the two numbers must stay equal.
            write8(ctx, actor + 86, 11);
            write32(ctx, kRulesRecheckedFlag, 1);
            break;
        }
        case 0x40d70b: {
            uint32_t object = call(kTableDGet, {cell_id(ctx, target_cell, cell::kObject)});
            if (object == 0) {  // no placed object to rise from: the branch is left out
                report(0, kOwnCheckLine);
                break;
            }
            // The effect starts 640 above the object's Z, so a Z of 100 becomes 740. A zero here
            // takes the failure exit, whereas the missing object above is reported and the phase
            // goes on.
            if (call(spawn::effect_i, {read32(ctx, object + table_d::kX), read32(ctx, object + table_d::kY),
                                       read32(ctx, object + table_d::kZ) + 640, 0}) == 0)
                return report(kEffectIText, 2771), false;
            break;
        }
        case 0x40d76a:
            call(kMapCellAt, {x2, y2});
            call(kMapCellUpdateB, {x2, y2});
            checked(kEffectCText, 2784, spawn::effect_c, {x2, y2});
            break;
        case 0x40d7ac:
            checked(kK13Text, 2792, spawn::cell_k13, {x2, y2, 2});
            checked(kEffectHText, 2793, spawn::effect_h, {x2, y2, 0});
            break;
        case 0x40d803: effect_h_k20_k5a(2800); break;
        case 0x40d87d: checked(kK36Text, 2810, spawn::cell_k36_k44, {x2, y2, 0}); break;
        case 0x40d8ad: effect_h_k20_k5a(2818); break;
        case 0x40d927: call(kMapCellUpdateA, {x2, y2, 3, read32(ctx, target_cell + cell::kHeight)}); break;
        case 0x40d93d: {
            uint32_t c = call(kMapCellAt, {x2, y2});
            struct Around {
                int32_t dx, dy;
                uint32_t level;
            };
            // The eight neighbours get level 3 and the centre level 4. The centre comes seventh,
            // so (0, -1) and (0, 1) are updated after it.
            static constexpr Around kAround[9] = {{-1, 0, 3}, {-1, -1, 3}, {-1, 1, 3}, {1, 0, 3}, {1, -1, 3},
                                                  {1, 1, 3},  {0, 0, 4},   {0, -1, 3}, {0, 1, 3}};
            for (const Around& a : kAround) {
                // Read again before each call: if an update changes the centre cell's height, the
                // calls after it pass the new one. With no cell the height is 0 for all nine.
                uint32_t height = c != 0 ? read32(ctx, c + cell::kHeight) : 0;
                // The casts turn -1 into 0xFFFFFFFF and the unsigned addition wraps, so x2 5 with
                // dx -1 gives 4.
                call(kMapCellUpdateA, {x2 + static_cast<uint32_t>(a.dx), y2 + static_cast<uint32_t>(a.dy), a.level,
                                       height});
            }
            break;
        }
        case kNoImpact: break;
        default: fail("the action's impact table names a block it doesn't have: " + std::to_string(block));
    }
    return true;
}

}  // namespace sporewake::action
