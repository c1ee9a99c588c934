// One strike of the entity on one cell against another cell: the look-ups, the mishap roll, the facing, the
// area marked, the striker's 3D object aimed, the hit passes over the marked cells (repeated while a chain marks
// new cells), then the presentation, the removal of the destroyed, the striker's counters and the mission script.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// These guest addresses are the targets that the steps of the strike reach through Strike::call.
constexpr uint32_t kTableAGet = 0x404bd0, kRulesActionEntryEffect = 0x46f7e0, kEntityDef67ValueB = 0x475340,
                   kRulesActionMishapRoll = 0x46d1b0, kEntityRuleI = 0x479370, kEntityTurnToDirection = 0x4792a0,
                   kRulesMarkEffectArea = 0x46aa10, kTableAApplyB = 0x405100, kTableAApplyE = 0x405250,
                   kGlueViewMatrixUpdate = 0x42cd80, kLogicEntityTurn = 0x46f210, kRulesSuccessValue = 0x46a270,
                   kRulesFlag41FriendNear = 0x46fad0, kMapCellSetAreaMark = 0x42f7d0, kEntityFlag51Test = 0x475590,
                   kEntityFlags5851Test = 0x4755b0, kRulesEntityTakeDamage = 0x46c960, kEntityMaxPoints = 0x475160,
                   kEntityChooseTarget = 0x4794b0, kProgressOpJ = 0x43b8d0, kProgressOpI = 0x43b860,
                   kProgressOpN = 0x43b810, kEntityRating = 0x47afd0, kEntityGainExperienceA = 0x47b090,
                   kEntityGainExperienceB = 0x47b100, kEntityAddField83 = 0x47af90,
                   kEntityField25Subtract = 0x47b150, kEntityVoicePlay = 0x47b660,
                   kPresentInteraction = 0x40bd70, kObjfwVisitGlobal = 0x4960f5, kEntityRemoveAtCell = 0x4779c0,
                   kPresentEventI = 0x410190, kGameScriptSetVariable = 0x4402a0, kGameScriptRun = 0x43f6e0;
// Globals: the presentation's event flag and the loaded mission script.
constexpr uint32_t kInteractionEventFlag = 0x4fea4c, kMissionScript = 0x4fd223;
// The handler stub of the strike's exception frame (see the frame below) and the name of the aimed part.
constexpr uint32_t kStrikeHandlerStub = 0x4b0632, kAimPartName = 0x4cc660;

// Type records are 126 bytes apart and picked by the entity's type byte, so type 2 starts 252
// bytes into the table. The other constants are byte offsets inside one record.
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeClass = 7, kTypeKind121 = 121,
                   kTypeKillValue = 122, kTypeRange = 124;
// Entries are 67 bytes apart and picked by the striker's byte 63.
constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kEntryChance = 48, kEntryDamage = 49,
                   kEntryClass = 55, kEntryStockFlag = 57, kEntryStockUsed = 65;
// Offsets of single bytes in an entity record. Values written to them are cut to 8 bits.
constexpr uint32_t kPoints = 21, kStrength = 22, kByte24 = 24, kNerve = 25, kStock = 61, kEntryCounter = 62,
                   kDef67Index = 63, kMishap = 64, kState = 65, kX = 66, kY = 67, kSide = 69, kDirection = 70,
                   kTableAId = 75, kType = 76;
// An offset in a table A object, not in an entity, although kSide has the same number.
constexpr uint32_t kTableANode = 69;

// The value 0xff has three separate meanings here, depending on the byte that holds it.
constexpr uint8_t kNoValue = 0xff, kUnlimitedNerve = 0xff, kDestroyedStrength = 0xff, kShieldState = 3;
// Marks 0x50..0x59 are cells still to be struck, and of these 0x50..0x55 have a base damage rule.
// The results 0x5a..0x5d lie above that range, so a struck cell drops out of the scan unless it is
// marked again.
constexpr uint8_t kReachedFirst = 0x50, kReachedLast = 0x59, kRuledLast = 0x55, kStopMark = 0x55,
                  kChainMark = 0x53, kMissed = 0x5a, kUnharmed = 0x5b, kDamaged = 0x5c, kDestroyedMark = 0x5d;
// Equal numbers with different roles: 47 and 46 are entry indexes, while 66 is an entity type.
constexpr uint32_t kCountedEntry = 47, kConvertingEntry = 47, kAimSkippedEntry = 46, kStockFreeType = 66,
                   kHeavyType = 66;
constexpr uint8_t kHeavyEntryClass = 2, kPiercingEntryClass = 3, kArmouredClass = 10, kChainClass = 12,
                  kFragileClass = 13, kBurstClass = 16, kNoKillCountKind = 2;
// A damage of 255 doubles as a signal: hit_pass stores 0 instead of the strength lost when it sees
// this value.
constexpr int32_t kHeavyDamage = 1000, kCertainDamage = 255, kHitBonus = 10, kNearHeight = 3200,
                  kHighAimLift = 9600, kLiftPerRange = 80;
constexpr uint32_t kHitRollLimit = 100, kHitRollLine = 1994, kStepsPerLevel = 12, kResponseKind = 2,
                   kStruckEvent = 3, kNoFacingArgument = 1, kBeforePhase = 0, kHitPhase = 2, kAfterPhase = 1,
                   kTurnBefore = 0, kTurnAfter = 1;

// The aiming categories by striker type: a byte per type 0..66 at kAimIndex picks one of four block addresses
// at kAimTable. Types past 66, a byte past the four entries or an entry naming none of the blocks aim as
// category 2.
constexpr uint32_t kAimIndex = 0x46c400, kAimTable = 0x46c3d0, kAimEntries = 4, kLastAimedType = 66;
// These block addresses are compared as plain values to recognise a table entry; the strike does
// not call them.
constexpr uint32_t kAimBlockNear = 0x46b76a, kAimBlockLevel = 0x46b771, kAimBlockNone = 0x46b778,
                   kAimBlockHeight = 0x46b77f;
// near_or_view decides by height difference and entry, height by height difference alone, level
// keeps the striker object's own z, and none leaves the object as it is.
enum class Aim { near_or_view, height, level, none };

// The base damage by mark 0x50..0x55: one block address per mark at kMarkRuleTable. An entry naming none of the
// blocks is taken as the game's failure block.
constexpr uint32_t kMarkRuleTable = 0x46c444;
constexpr uint32_t kMarkFull = 0x46bacb, kMarkSeventy = 0x46baeb, kMarkHalf = 0x46bb27, kMarkHundred = 0x46bb61,
                   kMarkSureMiss = 0x46bb6c, kMarkSureHit = 0x46bb80;

// The frame: the state word is 0 while the part name's ToolString lives, -1 otherwise. The handler stub's
// function description and its unwind funclet are not known here, so the stub is not registered; nothing that
// the strike calls while the string lives throws.
constexpr uint32_t kNoFrameState = 0xFFFFFFFFu, kNameAliveState = 0;
// Distances below ebp, turned into guest addresses by local(). They live in guest memory because
// called functions receive their addresses and write results there.
constexpr uint32_t kNameLocal = 0x14, kChanceLocal = 0x18, kRangeLocal = 0x1c, kLostLocal = 0x20,
                   kPosXLocal = 0x24, kPosYLocal = 0x28, kPosZLocal = 0x2c, kScratchLocal = 0x30;
// 0x30 - 0xc = 0x24 bytes. A local placed deeper than kScratchLocal needs a larger value here.
constexpr uint32_t kFrameLocals = kScratchLocal - 0xc;

struct Offset {
    int32_t dx, dy;
};
// The eight neighbours of a cell, without the cell itself; chain() marks them in this order.
constexpr Offset kChainRing[8] = {{-1, 0}, {-1, -1}, {-1, 1}, {0, -1}, {1, -1}, {1, 1}, {1, 0}, {0, 1}};

// Keeps the bit pattern, so -1 becomes 0xFFFFFFFF as a guest argument.
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// State of one strike, shared by its steps. run() fills in the striker and both objects, aim() and
// the hit passes use them, and aftermath() reads what the passes collected. The guest frame must
// be open before run(), since local() counts from ebp.
struct Strike {
    CpuContext& ctx;
    uint32_t here;
    uint32_t args;  // the caller's stack arguments: x_a, y_a, x_b, y_b, flag
    uint32_t xa = 0, ya = 0, flag = 0;
    uint32_t striker = 0, striker_object = 0, target_object = 0;
    // Taken before the first effect call, so that aftermath() can compare it with the byte's value
    // after the hits.
    uint8_t byte24_at_start = 0;
    // Stays 0 unless aim_view() ran; aftermath() then passes a nonzero value on with the striker's
    // node.
    uint32_t view_param = 0;
    // Kept across targets: marks 0x56..0x59 have no base rule and start from the value the
    // previous target left, or from 0 at the first.
    int32_t damage = 0;
    // Counts the passes from 0; its low byte is stored in the nerve byte of targets that start a
    // chain.
    uint32_t pass_index = 0;
    bool rescan = false, kill_seen = false;
    int32_t rating_sum = 0;

    uint32_t call(uint32_t target, std::initializer_list<uint32_t> a) { return call_cdecl_at(ctx, target, here, a); }
    uint32_t local(uint32_t offset) const { return ctx.ebp - offset; }
    // Read from the caller's stack each time, because run() rewrites these two arguments to the
    // anchor cell.
    uint32_t xb() const { return read32(ctx, args + 8); }
    uint32_t yb() const { return read32(ctx, args + 12); }
    // Returns 0 so that a step can report and stop in one statement. Checks that let the strike go
    // on call rules_report_line directly instead.
    uint32_t fail(uint32_t line) {
        rules_report_line(ctx, here, line);
        return 0;
    }
    // Worked out anew at each use from the striker's current index byte. Index 47 gives the table
    // start plus 67 * 47 = 3149 bytes.
    uint32_t entry() const { return kDef67Table + kDef67Size * read8(ctx, striker + kDef67Index); }
    uint32_t type_record(uint32_t e) const { return kEntityTypes + kEntityTypeSize * read8(ctx, e + kType); }

    uint32_t run();
    void aim();
    void aim_at(int32_t x, int32_t y, int32_t z);
    void aim_view(int32_t x, int32_t y, int32_t z);
    uint32_t hit_pass();
    uint32_t base_damage(uint8_t mark, uint32_t chance, int32_t& roll);
    void chain(uint32_t c);
    uint32_t aftermath();
};

// Returns 0 at a failed check and 1 when the strike finished or a rule ended it early. The order
// matters: the anchor cell is fixed first, then the facing, the marks, the striker's position, the
// aim and at last the hits.
uint32_t Strike::run() {
    uint32_t cell_a = call(kMapCellAt, {xa, ya});
    if (cell_a == 0) return fail(1525);
    striker = call(kEntityById, {read16(ctx, cell_a + cell::kEntityId)});
    if (striker == 0) return fail(1531);
    striker_object = call(kTableAGet, {read8(ctx, striker + kTableAId)});
    if (striker_object == 0) return fail(1537);

    // The target cell is read unchecked by the game; one off the map ends the strike as a missing object would.
    uint32_t cell_b = call(kMapCellAt, {xb(), yb()});
    if (cell_b == 0) return fail(1709);
    uint16_t held = read16(ctx, cell_b + cell::kEntityId);
    // An entity may be hit through a cell other than the one in its own record, so the target
    // moves to the coordinates the entity holds. An id without an entity leaves the arguments as
    // given.
    if (held != kNoEntityId) {
        uint32_t anchor = call(kEntityById, {held});
        if (anchor != 0) {
            write32(ctx, args + 8, read8(ctx, anchor + kX));
            write32(ctx, args + 12, read8(ctx, anchor + kY));
        }
    }

    byte24_at_start = read8(ctx, striker + kByte24);
    // With flag 0 the entry's effect runs before and after the strike; other stays 0 when the
    // target cell holds no entity. The effect of the hit phase does not depend on the flag.
    if (flag == 0) {
        uint32_t c = call(kMapCellAt, {xb(), yb()});
        uint32_t other = 0;
        if (c != 0 && read16(ctx, c + cell::kEntityId) != kNoEntityId)
            other = call(kEntityById, {read16(ctx, c + cell::kEntityId)});
        call(kRulesActionEntryEffect, {striker, other, 0xFFFFFFFFu, kBeforePhase});
    }

    // A value of 0xff skips the mishap roll altogether. For entry 47 the counter is set to the
    // value first, so the roll already sees it.
    if (call(kEntityDef67ValueB, {striker}) != kNoValue) {
        if (read8(ctx, striker + kDef67Index) == kCountedEntry)
            write8(ctx, striker + kEntryCounter, static_cast<uint8_t>(call(kEntityDef67ValueB, {striker})));
        if (call(kRulesActionMishapRoll, {striker}) == 0) return fail(1623);
        // A striker that lost all strength or has its mishap byte set stops here with 1: the rule
        // ended the strike, no check failed.
        if (read8(ctx, striker + kStrength) == 0 || read8(ctx, striker + kMishap) != 0) return 1;
    }

    if (call(kEntityRuleI, {striker, 0}) == 0) rules_report_line(ctx, here, 1662);
    // The direction leads to the anchor cell. The turn comes before the area is marked, because
    // the marking call is given the striker's direction byte as it stands after the turn.
    uint32_t dir = call(kDirectionBetweenPoints, {xa, ya, xb(), yb(), kNoFacingArgument});
    call(kEntityTurnToDirection, {xa, ya, dir});
    call(kRulesMarkEffectArea, {read8(ctx, striker + kDef67Index), xb(), yb(), read8(ctx, striker + kX),
                                read8(ctx, striker + kY), read8(ctx, striker + kDirection)});
    // Fills the three position locals that aim() and aim_at() read, so it must come before the
    // aiming.
    if (call(kTableAApplyB, {read8(ctx, striker + kTableAId), local(kPosXLocal), local(kPosYLocal),
                             local(kPosZLocal)}) == 0)
        return fail(1697);
    // Looked up again because the arguments may now name the anchor cell instead of the cell first
    // given.
    uint32_t target_cell = call(kMapCellAt, {xb(), yb()});
    target_object = target_cell == 0 ? 0 : call(kTableDGet, {read16(ctx, target_cell + cell::kObjectId)});
    if (target_object == 0) return fail(1709);
    aim();

    // Cleared before the hits; aftermath() tests it after the presentation to see whether it was
    // set in between.
    write32(ctx, kInteractionEventFlag, 0);
    call(kLogicEntityTurn, {striker, 0, kTurnBefore});
    // Cleared once per strike, not per target. The range left by the last target is what
    // aftermath() hands to the closing effect.
    write32(ctx, local(kChanceLocal), 0);
    write32(ctx, local(kRangeLocal), 0);
    write8(ctx, local(kLostLocal), 0);
    // A chain can mark cells that the scan has already gone past, so another pass starts from cell
    // 0 until one ends without a chain. Chained cells further on in the map are struck within the
    // same pass.
    do {
        if (hit_pass() == 0) return 0;
        ++pass_index;
    } while (rescan);
    return aftermath();
}

void Strike::aim_at(int32_t x, int32_t y, int32_t z) {
    call(kTableAApplyE, {read8(ctx, striker + kTableAId), read32(ctx, local(kPosXLocal)),
                         read32(ctx, local(kPosYLocal)), read32(ctx, local(kPosZLocal)), u(x), u(y), u(z)});
}

// The frame state becomes 0 after the name is built and returns to -1 before it is destroyed, so
// the string counts as alive just while the view call uses it.
void Strike::aim_view(int32_t x, int32_t y, int32_t z) {
    uint32_t name = local(kNameLocal);
    make_text(ctx, name, kAimPartName, here);
    set_eh_state(ctx, kNameAliveState);
    view_param = call(kGlueViewMatrixUpdate, {read32(ctx, striker_object + kTableANode), name, u(x), u(y), u(z)});
    set_eh_state(ctx, kNoFrameState);
    destroy_string(ctx, name, here);
}

// Needs the position locals and target_object. A type above 66 skips the index table, which holds
// a byte for types 0..66 and no more.
void Strike::aim() {
    Aim category = Aim::height;
    uint32_t type = read8(ctx, striker + kType);
    if (type <= kLastAimedType) {
        uint32_t index = read8(ctx, kAimIndex + type);
        uint32_t block = index < kAimEntries ? read32(ctx, kAimTable + 4 * index) : kAimBlockHeight;
        category = block == kAimBlockNear    ? Aim::near_or_view
                   : block == kAimBlockLevel ? Aim::level
                   : block == kAimBlockNone  ? Aim::none
                                             : Aim::height;
    }
    view_param = 0;
    int32_t z = read_i32(ctx, local(kPosZLocal));
    int32_t tx = read_i32(ctx, target_object + table_d::kX), ty = read_i32(ctx, target_object + table_d::kY),
            tz = read_i32(ctx, target_object + table_d::kZ);
    bool near = height_distance(z, tz) <= kNearHeight;
    // The lift grows with the type's range byte: a byte of 20 raises the aimed point by 80 * 20 =
    // 1600 above the target's z.
    int32_t lift = kLiftPerRange * read8(ctx, type_record(striker) + kTypeRange);
    switch (category) {
        case Aim::near_or_view: {
            // Up to a height difference of 3200 the aim stays at the striker's own z. This test
            // comes before the entry tests, so entry 46 skips aiming just for larger differences.
            if (near) return aim_at(tx, ty, z);
            uint32_t e = read8(ctx, striker + kDef67Index);
            if (e == 8 || e == 42 || e == 13) return aim_view(tx, ty, tz + kHighAimLift);
            if (e == 3 || e == 5 || e == 10 || e == 45 || e == 14 || e == 47) return aim_at(tx, ty, tz + lift);
            if (e == kAimSkippedEntry) return;
            return aim_view(tx, ty, tz + lift);
        }
        case Aim::height:
            return near ? aim_at(tx, ty, z) : aim_at(tx, ty, tz + lift);
        case Aim::level:
            return aim_at(tx, ty, z);
        case Aim::none:
            return;
    }
}

// The neighbours are marked with the height of the source cell. Mark 0x53 is in the struck range
// and takes its damage from word 3 of the mark rule table.
void Strike::chain(uint32_t c) {
    int32_t x = read8(ctx, c + cell::kX), y = read8(ctx, c + cell::kY);
    uint32_t height = read32(ctx, c + cell::kHeight);
    for (const Offset& o : kChainRing) call(kMapCellSetAreaMark, {u(x + o.dx), u(y + o.dy), height, kChainMark});
}

// The base damage of a mark 0x50..0x55 (0 for a failure block, reported); the rule may set the chance and roll.
uint32_t Strike::base_damage(uint8_t mark, uint32_t chance, int32_t& roll) {
    // The mark must be 0x50..0x55, as hit_pass ensures, because it indexes the table: 0x52 reads
    // word 2. The shares round down, so an entry damage of 45 gives 70 * 45 / 100 = 31 or 50 * 45
    // / 100 = 22.
    int32_t v = read8(ctx, entry() + kEntryDamage);
    switch (read32(ctx, kMarkRuleTable + 4 * (mark - kReachedFirst))) {
        case kMarkFull: damage = v; return 1;
        case kMarkSeventy: damage = 70 * v / 100; return 1;
        case kMarkHalf: damage = 50 * v / 100; return 1;
        case kMarkHundred: damage = 100; return 1;
        // This case and the next both set damage to 0. hit_pass adds 10 to the chance before
        // comparing, so 10 against roll 1 and 11 against roll 0 both reach the zero-damage branch,
        // as long as no class rule raises the damage.
        case kMarkSureMiss:
            damage = 0;
            roll = 1;
            write32(ctx, chance, 0);
            return 1;
        case kMarkSureHit:
            damage = 0;
            write32(ctx, chance, 1);
            roll = 0;
            return 1;
        default:
            return fail(2245);
    }
}

// Strikes each marked cell that holds an entity, in map order. For one target the chance is found
// first, then the mark rule, the class rules, the comparison, the damage and the resulting mark.
// Returns 0 at a failed check, which ends the whole strike.
uint32_t Strike::hit_pass() {
    rescan = false;
    uint32_t chance = local(kChanceLocal), range = local(kRangeLocal), lost = local(kLostLocal);
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        uint8_t mark = read8(ctx, c + cell::kMark);
        if (mark < kReachedFirst || mark > kReachedLast || read16(ctx, c + cell::kEntityId) == kNoEntityId) continue;
        uint32_t again = call(kMapCellAt, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY)});
        if (again == 0) return fail(1964);
        uint32_t target = call(kEntityById, {read16(ctx, again + cell::kEntityId)});
        if (target == 0) return fail(1970);
        if (call(kTableAGet, {read8(ctx, target + kTableAId)}) == 0) return fail(1976);
        if (call(kEntityRuleI, {target, 0}) == 0) rules_report_line(ctx, here, 1988);

        // Drawn for each target before any rule, even if the mark rule then replaces it. Moving
        // the draw into a branch would change the sequence of random numbers.
        int32_t roll = static_cast<int32_t>(call(kRandomIntB, {0, kHitRollLimit, kHitRollLine, kRulesSourceText}));
        // A result of 0 means that the entry's own chance byte is used.
        if (call(kRulesSuccessValue, {striker, target, read8(ctx, striker + kDef67Index), 0, 0, chance, range}) == 0)
            write32(ctx, chance, read8(ctx, entry() + kEntryChance));
        // Doubled before the mark rule, so marks that set the chance themselves override the
        // doubling.
        if (call(kRulesFlag41FriendNear, {striker}) != 0) write32(ctx, chance, 2 * read32(ctx, chance));
        if (mark <= kRuledLast && base_damage(mark, chance, roll) == 0) return 0;

        uint32_t type = type_record(target);
        uint8_t target_class = read8(ctx, type + kTypeClass);
        uint8_t entry_class = read8(ctx, entry() + kEntryClass);
        // The order of these rules decides the result: class 10 cancels the damage of entry
        // classes other than 2 and 3, type 66 against entry class 2 then gets 1000, and the cell's
        // model A state 3 cancels even that.
        if (target_class == kArmouredClass && entry_class != kPiercingEntryClass && entry_class != kHeavyEntryClass)
            damage = 0;
        if (read8(ctx, target + kType) == kHeavyType && entry_class == kHeavyEntryClass) damage = kHeavyDamage;
        if (read8(ctx, c + cell::kModelAState) == kShieldState) damage = 0;
        // A chance of roll + 1 cannot miss: with a roll of 70 it becomes 71, then 81 after the
        // bonus. Damage cancelled above keeps this rule and the next from applying.
        if (target_class == kFragileClass && damage != 0) {
            damage = kCertainDamage;
            write32(ctx, chance, u(roll + 1));
        }
        // Class 12 spreads as soon as damage reaches it, before its own strength is touched,
        // whereas class 16 further down spreads when it is destroyed.
        if (target_class == kChainClass && damage != 0) {
            write32(ctx, chance, u(roll + 1));
            write8(ctx, target + kNerve, static_cast<uint8_t>(pass_index));
            damage = kCertainDamage;
            chain(c);
            rescan = true;
        }

        // An equal roll hits: a chance of 60 becomes 70, so 70 still hits and 71 misses.
        int32_t final_chance = read_i32(ctx, chance) + kHitBonus;
        write32(ctx, chance, u(final_chance));
        if (final_chance < roll) {
            write8(ctx, c + cell::kMark, kMissed);
            write8(ctx, lost, 0);
        } else if (damage == 0) {
            write8(ctx, lost, 0);
            // Mark 0x55 without damage still acts on the target: unless the flag 51 test holds,
            // the target goes to state 5 and loses its points.
            if (mark == kStopMark) {
                uint32_t protected_target = call(kEntityFlag51Test, {target});
                write8(ctx, c + cell::kMark, kUnharmed);
                if (protected_target != 0) {
                    call(kEntityFlags5851Test, {target});
                } else {
                    enter_in_place(ctx, 0x46cc80);  // entity_set_state5_clear_points, performed in place
                    write8(ctx, target + kState, 5);
                    write8(ctx, target + kPoints, 0);
                }
            } else {
                write8(ctx, c + cell::kMark, kUnharmed);
            }
        } else {
            // A first result, replaced below by 0x5c or 0x5d when strength was lost.
            write8(ctx, c + cell::kMark, kUnharmed);
            // The damage call is still made for such a target, but with 0 damage.
            if (call(kEntityFlag51Test, {target}) != 0) {
                damage = 0;
                call(kEntityFlags5851Test, {target});
            }
            write8(ctx, lost, 0);
            if (call(kRulesEntityTakeDamage, {target, u(damage), read8(ctx, striker + kDirection), lost}) == 0)
                return fail(2318);
            // Entry 47 takes over a target that survived the damage: it joins the striker's side
            // with full points and state 0. The strength test keeps destroyed targets out.
            if (read8(ctx, striker + kDef67Index) == kConvertingEntry && call(kEntityFlag51Test, {target}) == 0 &&
                read8(ctx, target + kStrength) != 0) {
                write8(ctx, target + kSide, read8(ctx, striker + kSide));
                write8(ctx, target + kPoints, static_cast<uint8_t>(call(kEntityMaxPoints, {target})));
                write8(ctx, target + kState, 0);
                if (call(kEntityChooseTarget, {target, read8(ctx, target + kX), read8(ctx, target + kY),
                                               local(kScratchLocal)}) == 0)
                    rules_report_line(ctx, here, 2336);
            }
            if (read8(ctx, lost) != 0) call(kRulesActionEntryEffect, {striker, target, 0, kHitPhase});
        }

        uint8_t strength_lost = read8(ctx, lost);
        // During a strike this cell byte carries the strength lost. A loss of 12 is stored as 12,
        // but as 0 when the damage was the certain 255.
        write8(ctx, c + cell::kMoveLeft, damage == kCertainDamage ? 0 : strength_lost);
        if (strength_lost != 0) {
            if (read8(ctx, target + kStrength) != 0) {
                write8(ctx, c + cell::kMark, kDamaged);
            } else {
                write8(ctx, c + cell::kMark, kDestroyedMark);
                if (target_class == kBurstClass) {
                    write8(ctx, target + kNerve, static_cast<uint8_t>(pass_index));
                    chain(c);
                    rescan = true;
                }
            }
        }

        // The 0 is replaced by 0xff at once, so the kill is counted here; aftermath() finds the
        // destroyed by cell mark 0x5d, not by strength. Without damage nothing is credited.
        if (read8(ctx, target + kStrength) == 0) {
            write8(ctx, target + kStrength, kDestroyedStrength);
            if (damage > 0) {
                kill_seen = true;
                if (read8(ctx, type + kTypeKind121) != kNoKillCountKind) {
                    call(kProgressOpJ, {target});
                    // Rating and experience are earned just for targets of another side, while the
                    // call above also counts the striker's own side.
                    if (read8(ctx, target + kSide) != read8(ctx, striker + kSide)) {
                        call(kProgressOpI, {target});
                        call(kProgressOpN, {striker});
                        uint32_t value = read8(ctx, type + kTypeKillValue);
                        // The rating comes back on the floating-point stack, so crt_ftol must
                        // follow directly to take it off and truncate it to an integer.
                        call(kEntityRating, {striker, value});
                        rating_sum += crt_ftol(ctx, here);
                        call(kEntityGainExperienceA, {striker, value});
                        call(kEntityGainExperienceB, {striker, value});
                        call(kEntityAddField83, {striker, 1});
                    }
                }
            }
        } else if (read8(ctx, target + kNerve) != kUnlimitedNerve) {
            // A damaged target passes 2. Otherwise nonzero damage passes 1, and this includes a
            // miss, since a miss leaves the damage value unchanged.
            if (read8(ctx, c + cell::kMark) == kDamaged) call(kEntityField25Subtract, {target, 2});
            else if (damage != 0) call(kEntityField25Subtract, {target, 1});
        }
    }
    return 1;
}

// The presentation runs while the destroyed entities are still on the map; they are removed after
// it, and the striker's own bytes and the script come last.
uint32_t Strike::aftermath() {
    if (kill_seen) call(kEntityVoicePlay, {xa, ya, kResponseKind});
    if (call(kPresentInteraction, {xa, ya, xb(), yb(), flag, u(rating_sum)}) == 0) rules_report_line(ctx, here, 2619);
    uint32_t node = read32(ctx, striker_object + kTableANode);
    if (read32(ctx, kInteractionEventFlag) == 0 && node != 0 && view_param != 0)
        call(kObjfwVisitGlobal, {node, view_param});
    // The entity test is made as the loop reaches each cell, so a marked cell emptied by an
    // earlier removal is skipped.
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        if (read8(ctx, c + cell::kMark) != kDestroyedMark || read16(ctx, c + cell::kEntityId) == kNoEntityId) continue;
        if (call(kEntityRemoveAtCell, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY)}) == 0) return fail(2655);
    }
    // Without strength the striker gets no counters, no closing effect and no script run, yet the
    // strike counts as done.
    if (read8(ctx, striker + kStrength) == 0) return 1;

    // Whole steps of 12 are compared: going from 20 to 37 is 20 / 12 = 1 to 37 / 12 = 3, so the
    // event is shown with 2.
    uint32_t now = read8(ctx, striker + kByte24) / kStepsPerLevel, before = byte24_at_start / kStepsPerLevel;
    if (now > before && read8(ctx, type_record(striker) + kTypeKind121) == 0)
        call(kPresentEventI, {read8(ctx, striker + kX), read8(ctx, striker + kY), now - before});
    uint32_t dir = call(kDirectionBetweenPoints, {xa, ya, xb(), yb(), kNoFacingArgument});
    call(kEntityTurnToDirection, {xa, ya, dir});
    // The counter rises by one per strike up to the entry's value: with a value of 3 it goes from
    // 2 to 3 and stays there. A value of 0xff means no counting.
    uint32_t value = call(kEntityDef67ValueB, {striker});
    if (value != kNoValue && read8(ctx, striker + kEntryCounter) < value)
        write8(ctx, striker + kEntryCounter, static_cast<uint8_t>(read8(ctx, striker + kEntryCounter) + 1));
    // A flag byte of 0xff marks an entry that uses no stock, and type 66 pays none either.
    if (read8(ctx, entry() + kEntryStockFlag) != kNoValue && read8(ctx, striker + kType) != kStockFreeType)
        write8(ctx, striker + kStock,
               static_cast<uint8_t>(read8(ctx, striker + kStock) - read8(ctx, entry() + kEntryStockUsed)));
    if (flag == 0) call(kRulesActionEntryEffect, {striker, 0, read32(ctx, local(kRangeLocal)), kAfterPhase});
    call(kLogicEntityTurn, {striker, 0, kTurnAfter});
    // The script reads its input from these variables, so they are set before it runs; B and C
    // hold the anchor cell, not necessarily the cell first given.
    call(kGameScriptSetVariable, {'A', kStruckEvent});
    call(kGameScriptSetVariable, {'B', xb()});
    call(kGameScriptSetVariable, {'C', yb()});
    enter_in_place(ctx, 0x419a40);  // mission_script, performed in place
    // A script that returns 0 is reported, but the strike still succeeds.
    if (call(kGameScriptRun, {read32(ctx, kMissionScript)}) == 0) rules_report_line(ctx, here, 2764);
    return 1;
}

}  // namespace

// int __cdecl rules_resolve_strike(int x_a, int y_a, int x_b, int y_b, int flag): 1 when the strike ran or a rule
// stopped it, 0 at a failed check. x_b and y_b are rewritten in place to the target entity's anchor cell.
GUEST_FUNCTION(0x46b450, rules_resolve_strike) {
    // The address skips the return address to the first argument and is taken before the frame
    // opens, because opening it moves esp.
    Strike strike{ctx, here, ctx.esp + 4};
    strike.xa = arg(ctx, 0);
    strike.ya = arg(ctx, 1);
    strike.flag = arg(ctx, 4);
    open_frame(ctx, kStrikeHandlerStub, kFrameLocals);
    uint32_t result = strike.run();
    // run() returns its failures as 0 instead of leaving early, so the frame is closed on every
    // result before the return.
    close_frame(ctx);
    return_cdecl(ctx, result);
}

}  // namespace sporewake
