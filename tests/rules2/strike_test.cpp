// One strike: the look-ups and the anchored target, the mishap step, the aiming table, the hit passes with their
// mark rules, class rules, protection and chains, the bookkeeping of kills, and the aftermath with its counters
// and the mission script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/registration.h"
#include "rules2/rules2_fixture.h"
#include "support/game_fixture_rules2.h"

namespace recomp::test {
namespace {

using namespace rules2_data;

constexpr uint32_t kStrike = 0x46b450;
constexpr uint32_t kEntryEffectFn = 0x46f7e0, kDef67ValueBFn = 0x475340,
                   kMishapRollFn = 0x46d1b0, kDirectionFn = 0x46a760, kTurnToFn = 0x4792a0,
                   kMarkAreaFn = 0x46aa10, kApplyBFn = 0x405100, kApplyEFn = 0x405250, kViewMatrixFn = 0x42cd80,
                   kSuccessFn = 0x46a270, kFriendNearFn = 0x46fad0, kFlag51Fn = 0x475590, kFlags5851Fn = 0x4755b0,
                   kTakeDamageFn = 0x46c960, kOpIFn = 0x43b860, kOpNFn = 0x43b810, kRatingFn = 0x47afd0,
                   kGainAFn = 0x47b090, kGainBFn = 0x47b100, kAddField83Fn = 0x47af90, kField25Fn = 0x47b150,
                   kVoicePlayFn = 0x47b660, kInteractionPresentFn = 0x40bd70, kVisitGlobalFn = 0x4960f5,
                   kPresentEventIFn = 0x410190, kStringMakeFn = 0x7E000010, kStringDropFn = 0x7E000020;
// World table A of the test (77-byte records from its pointer word): the striker's record is that of its id 7.
constexpr uint32_t kTableARecordsWord = 0x4fa804, kTableA = 0x22000000, kTableARecordSize = 77;
// The 7 has to match the id the fixture writes into the striker's byte +75; otherwise the view
// node stored at record +69 is not found.
constexpr uint32_t kStrikerObject = kTableA + kTableARecordSize * 7, kViewNode = 0x22100000,
                   kViewParam = 0x22200000;
constexpr uint32_t kEventFlag = 0x4fea4c;

struct Marked {
    uint32_t x, y;
    uint8_t mark;
};
// Holds the script for the doubles below, plus one recording, frame_state_at_view. It is kept in a
// static, so the fixture resets it before each test.
struct StrikeLog {
    std::vector<Marked> area;       // what the effect area marker writes
    uint32_t def67_value = 0xff;    // what entity_def67_value_b answers
    uint8_t mishap = 0;             // what the mishap roll leaves in the striker's +64
    uint32_t chance = 0;            // the success value's chance
    uint32_t measured = 0;          // its second out-value
    int32_t position[3] = {0, 0, 0};
    double rating = 0;
    std::map<uint32_t, uint8_t> protection;  // charges by entity
    std::vector<int32_t> frame_state_at_view;  // the strike's frame state word while the view part was made
};
StrikeLog& strike_log() {
    static StrikeLog log;
    return log;
}

void mark_area(CpuContext& ctx) {
    rules2_double<kMarkAreaFn, 6>(ctx);
    uint32_t cells = read32(ctx, 0x4feb6c), columns = read32(ctx, 0x4feb78);
    // Marks are placed by cell index, y * columns + x, with 23 bytes a cell. The strike reads them
    // back after this call returns.
    for (const Marked& m : strike_log().area) write8(ctx, cells + 23 * (m.y * columns + m.x), m.mark);
}
void def67_value(CpuContext& ctx) { return_cdecl(ctx, strike_log().def67_value); }
void mishap_roll(CpuContext& ctx) {
    // The outcome is written even when the roll is scripted to fail, so a result of 0 has to be
    // noticed by the return value and not by byte +64.
    write8(ctx, arg(ctx, 0) + 64, strike_log().mishap);
    rules2_double<kMishapRollFn, 1>(ctx);
}
void apply_b(CpuContext& ctx) {
    // Out-values are written before the shared double runs, because that double ends the guest
    // call with return_cdecl.
    for (unsigned k = 0; k < 3; ++k) write32(ctx, arg(ctx, 1 + k), static_cast<uint32_t>(strike_log().position[k]));
    rules2_double<kApplyBFn, 4>(ctx);
}
void success(CpuContext& ctx) {
    // Both out-values are filled in even if the answer is 0. That lets a test prove that a failed
    // call's chance is ignored.
    write32(ctx, arg(ctx, 5), strike_log().chance);
    write32(ctx, arg(ctx, 6), strike_log().measured);
    rules2_double<kSuccessFn, 7>(ctx);
}
void view_matrix(CpuContext& ctx) {
    // The double builds no guest frame of its own, so ebp still belongs to the strike and ebp - 4
    // is a word of the strike's frame.
    strike_log().frame_state_at_view.push_back(static_cast<int32_t>(read32(ctx, ctx.ebp - 4)));
    map_log().calls.push_back({kViewMatrixFn, {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4)}});
    return_cdecl(ctx, kViewParam);
}
void flag51(CpuContext& ctx) {
    map_log().calls.push_back({kFlag51Fn, {arg(ctx, 0)}});
    // Looking up an entity that was given no charges yields 0, so entities are unprotected unless
    // a test says otherwise.
    return_cdecl(ctx, strike_log().protection[arg(ctx, 0)] != 0 ? 1 : 0);
}
void flags5851(CpuContext& ctx) {
    map_log().calls.push_back({kFlags5851Fn, {arg(ctx, 0)}});
    uint8_t& charges = strike_log().protection[arg(ctx, 0)];
    if (charges != 0) --charges;
    return_cdecl(ctx, 1);
}
// The damage rule: the damage taken as it is, at most the strength.
void take_damage(CpuContext& ctx) {
    uint32_t e = arg(ctx, 0), amount = arg(ctx, 1);
    map_log().calls.push_back({kTakeDamageFn, {e, amount, arg(ctx, 2)}});
    uint8_t strength = read8(ctx, e + 22);
    // An amount above the strength is cut down to it: 1000 against 200 deals 200. The dealt value
    // therefore fits the byte written through the fourth argument, and strength never wraps.
    uint8_t dealt = amount >= strength ? strength : static_cast<uint8_t>(amount);
    write8(ctx, e + 22, static_cast<uint8_t>(strength - dealt));
    write8(ctx, arg(ctx, 3), dealt);
    auto found = rules2_log().results.find(kTakeDamageFn);
    return_cdecl(ctx, found == rules2_log().results.end() ? 1 : found->second);
}
// entity_remove_at_cell: the record freed (strength 0) and its id cleared from every cell.
void remove_at_cell(CpuContext& ctx) {
    uint32_t cells = read32(ctx, 0x4feb6c), columns = read32(ctx, 0x4feb78);
    // The id is taken from the cell before the shared double ends the guest call, and before the
    // loop below clears the cell.
    uint32_t id = read16(ctx, cells + 23 * (arg(ctx, 1) * columns + arg(ctx, 0)) + 7);
    rules2_double<kRemoveAtCellFn, 2>(ctx);
    // A scripted refusal leaves the record and the cells as they were.
    if (ctx.eax == 0) return;
    write8(ctx, MapTest::kEntities + 91 * id + 22, 0);
    for (uint32_t i = 0; i < read32(ctx, 0x4feb70); ++i)
        if (read16(ctx, cells + 23 * i + 7) == id) write16(ctx, cells + 23 * i + 7, 0xffff);
}
void rating(CpuContext& ctx) {
    map_log().calls.push_back({kRatingFn, {arg(ctx, 0), arg(ctx, 1)}});
    // The result is a floating-point value, which cdecl returns on the FPU stack; the 0 in eax
    // carries nothing.
    fpu_push(ctx, strike_log().rating);
    return_cdecl(ctx, 0);
}
void string_make(CpuContext& ctx) {
    // The object's address arrives in ecx and the two stack arguments are popped by the callee,
    // hence return_stdcall; the object's address is also the result.
    map_log().calls.push_back({kStringMakeFn, {ctx.ecx, arg(ctx, 0), arg(ctx, 1)}});
    return_stdcall(ctx, 2, ctx.ecx);
}
void string_drop(CpuContext& ctx) {
    map_log().calls.push_back({kStringDropFn, {ctx.ecx}});
    return_stdcall_void(ctx, 0);
}

using Calls = std::vector<std::vector<uint32_t>>;

class Strike : public Rules2Test {
protected:
    Strike() {
        strike_log() = {};
        put_rules2_data(ctx);
        make_flat_map(6, 6);
        for (uint32_t y = 0; y < 6; ++y)
            for (uint32_t x = 0; x < 6; ++x) {
                // Byte 0 is where marks and results go, so it starts at 1, a value outside the
                // 0x50 range used for them. Byte 16 at 0xff means that nothing shields the cell.
                set_byte(x, y, 0, 1);
                set_byte(x, y, 16, 0xff);
            }
        put32(kTableARecordsWord, kTableA);  // table_a_get is the table's own
        register_function(kEntryEffectFn, rules2_double<kEntryEffectFn, 4>);
        register_function(kDef67ValueBFn, def67_value);
        register_function(kMishapRollFn, mishap_roll);
        register_function(kDirectionFn, rules2_double<kDirectionFn, 5>);
        // Direction 2 is answered whatever the cells are; the test with the striker off the
        // diagonal puts the real routine back.
        answer(kDirectionFn, 2);
        register_function(kTurnToFn, rules2_double<kTurnToFn, 3>);
        register_function(kMarkAreaFn, mark_area);
        register_function(kApplyBFn, apply_b);
        register_function(kApplyEFn, rules2_double<kApplyEFn, 7>);
        register_function(kViewMatrixFn, view_matrix);
        register_function(kSuccessFn, success);
        register_function(kFriendNearFn, rules2_double<kFriendNearFn, 1>);
        // Without this the double would answer 1, and the chance would be doubled in each test.
        answer(kFriendNearFn, 0);
        register_function(kFlag51Fn, flag51);
        register_function(kFlags5851Fn, flags5851);
        register_function(kTakeDamageFn, take_damage);
        for (uint32_t f : {kOpIFn, kOpNFn})
            register_function(f, f == kOpIFn ? rules2_double<kOpIFn, 1> : rules2_double<kOpNFn, 1>);
        register_function(kRatingFn, rating);
        register_function(kRemoveAtCellFn, remove_at_cell);
        register_function(kGainAFn, rules2_double<kGainAFn, 2>);
        register_function(kGainBFn, rules2_double<kGainBFn, 2>);
        register_function(kAddField83Fn, rules2_double<kAddField83Fn, 2>);
        register_function(kField25Fn, rules2_double<kField25Fn, 2>);
        register_function(kVoicePlayFn, rules2_double<kVoicePlayFn, 3>);
        register_function(kInteractionPresentFn, rules2_double<kInteractionPresentFn, 6>);
        register_function(kVisitGlobalFn, rules2_double<kVisitGlobalFn, 2>);
        register_function(kPresentEventIFn, rules2_double<kPresentEventIFn, 3>);
        register_function(kStringMakeFn, string_make);
        register_function(kStringDropFn, string_drop);
        // The strike reaches the two string routines through these pointer words, so their
        // addresses have to be registered as functions and stored here as well.
        put32(0x525714, kStringMakeFn);
        put32(0x52571c, kStringDropFn);
        put32(kMissionScriptWord, 0x5c5c);
        put32(kStrikerObject + 69, kViewNode);
        // Starts at 1 on purpose: the aiming test expects the view part to be removed after the
        // presenter, which happens only if the strike clears this word first.
        put32(kEventFlag, 1);
        // The striker: entity 1 on (1, 1), type 3 (aims by height), entry 20 of damage 40 and class 1.
        striker = place_unit(1, 1, 1, 1, kAimHeight, 9);
        write8(ctx, striker + 63, 20);
        write8(ctx, striker + 70, 2);
        write8(ctx, striker + 75, 7);
        // Damage 40 at +49 and class 1 at +55 are the basis of the numbers expected below. The
        // 0xff at +57 keeps the stock out of play until the aftermath test sets it to 1.
        write8(ctx, entry(20) + 49, 40);
        write8(ctx, entry(20) + 55, 1);
        write8(ctx, entry(20) + 57, 0xff);
        write8(ctx, type_record(kAimHeight) + 124, 2);
    }
    uint32_t entry(uint32_t i) const { return 0x51b2c0 + 67 * i; }
    // Calling this again with the same id brings a struck or removed target back for the next
    // round. The defaults give an enemy of side 2 that survives one hit of 40, with nerve 0xff,
    // which a strike does not change. Table A ids start above the striker's 7, so the two cannot
    // be mixed up.
    uint32_t target(uint32_t id, uint32_t x, uint32_t y, uint8_t type = 5, uint8_t strength = 100, uint8_t side = 2) {
        uint32_t e = place_unit(id, x, y, side, type, 4);
        write8(ctx, e + 22, strength);
        write8(ctx, e + 25, 0xff);
        write8(ctx, e + 75, static_cast<uint8_t>(10 + id));
        return e;
    }
    uint32_t strike(uint32_t xb, uint32_t yb, uint32_t flag = 0) {
        return call_cdecl(kStrike, {1, 1, xb, yb, flag});
    }
    uint32_t table_d_of(uint32_t x, uint32_t y) const { return table_d_record(read16(ctx, cell(x, y) + 5)); }
    void place_object(uint32_t x, uint32_t y, int32_t wx, int32_t wy, int32_t wz) {
        write32(ctx, table_d_of(x, y) + 16, static_cast<uint32_t>(wx));
        write32(ctx, table_d_of(x, y) + 20, static_cast<uint32_t>(wy));
        write32(ctx, table_d_of(x, y) + 24, static_cast<uint32_t>(wz));
    }
    uint32_t striker = 0;
};

TEST_F(Strike, FlagOneMakesNoEntryEffectCalls) {
    uint32_t t = target(2, 3, 1);
    strike_log().area = {{3, 1, 0x50}};
    strike_log().measured = 6;
    EXPECT_EQ(strike(3, 1, 0), 1u);
    // The last argument tells the three calls apart: 0 before the hits, 2 for each target hit, and
    // 1 at the end, which passes on the measured 6.
    EXPECT_EQ(calls_to(kEntryEffectFn), (Calls{{striker, t, 0xffffffff, 0}, {striker, t, 0, 2}, {striker, 0, 6, 1}}));
    map_log().calls.clear();
    write8(ctx, t + 22, 100);
    EXPECT_EQ(strike(3, 1, 1), 1u);
    EXPECT_EQ(calls_to(kEntryEffectFn), (Calls{{striker, t, 0, 2}})) << "only the per-target call";
    map_log().calls.clear();
    // The chance is 0 + 10, so a roll of 100 misses and the per-target call drops out too.
    map_log().int_draws = {100};
    EXPECT_EQ(strike(3, 1, 1), 1u);
    EXPECT_TRUE(calls_to(kEntryEffectFn).empty()) << "a miss: no call at all";
    EXPECT_EQ(calls_to(kInteractionPresentFn)[0][4], 1u) << "the flag goes to the presenter";
}

TEST_F(Strike, AimingByCategoryEntryAndHeight) {
    // The tested difference is the striker's z less this 1000, and 3200 either way still counts as
    // near: 4200 and -2200 are near, 4201 and -2201 are far. Near aims stay level at the striker's
    // z. Far ones go to 1000 + 400 = 1400, or to 1000 + 9600 = 10600 for entries 8, 13 and 42.
    place_object(3, 1, 9600, 3200, 1000);
    write8(ctx, type_record(kAimByEntry) + 124, 5);  // lift 400
    write8(ctx, type_record(kAimLevel) + 124, 5);
    write8(ctx, type_record(kAimNone) + 124, 5);
    // The aimed cell holds no entity, so the lift can come only from the striker's type; that is
    // why this byte is set for each type under test.
    write8(ctx, type_record(kAimHeight) + 124, 5);
    struct Case {
        uint8_t type, entry;
        int32_t z;
        bool view;          // a view part made through glue_view_matrix_update
        int32_t aim_z;      // the aimed z; 0x7fffffff for no aiming call
    } cases[] = {
        {kAimByEntry, 20, 4200, false, 4200},       // dz exactly 3200: near
        {kAimByEntry, 3, 4201, false, 1400},        // far, entries 3, 5, 10, 14, 45, 47: lifted
        {kAimByEntry, 47, -2201, false, 1400},
        {kAimByEntry, 8, 4201, true, 10600},        // far, entries 8, 13, 42: the view part 9600 up
        {kAimByEntry, 42, 4201, true, 10600},
        {kAimByEntry, 20, 4201, true, 1400},        // far, any other entry: the view part lifted
        {kAimByEntry, 46, 4201, false, 0x7fffffff}, // far, entry 46: nothing
        {kAimHeight, 20, -2200, false, -2200},      // near
        {kAimHeight, 20, 4201, false, 1400},        // far: lifted
        {kAimLevel, 20, 9000, false, 9000},         // always level
        {kAimNone, 20, 1000, false, 0x7fffffff},    // never
    };
    for (const Case& c : cases) {
        map_log().calls.clear();
        strike_log().frame_state_at_view.clear();
        // The type and entry are changed on the same striker, so position, area and scripted
        // answers stay alike from case to case.
        write8(ctx, striker + 76, c.type);
        write8(ctx, striker + 63, c.entry);
        strike_log().position[0] = 3200;
        strike_log().position[1] = 3200;
        strike_log().position[2] = c.z;
        EXPECT_EQ(strike(3, 1), 1u);
        std::string what = "type " + std::to_string(c.type) + " entry " + std::to_string(c.entry);
        if (c.view) {
            ASSERT_EQ(calls_to(kViewMatrixFn).size(), 1u) << what;
            // The second argument, v[1], is the address of a temporary name, which the test cannot
            // know beforehand. It is therefore compared with the make and drop calls instead of a
            // constant.
            auto v = calls_to(kViewMatrixFn)[0];
            EXPECT_EQ(v[0], kViewNode) << what;
            EXPECT_EQ(std::vector<uint32_t>(v.begin() + 2, v.end()),
                      (std::vector<uint32_t>{9600, 3200, static_cast<uint32_t>(c.aim_z)})) << what;
            EXPECT_EQ(calls_to(kStringMakeFn), (Calls{{v[1], 0x4cc660, 1}})) << what;
            EXPECT_EQ(calls_to(kStringDropFn), (Calls{{v[1]}})) << "the name is destroyed: " << what;
            EXPECT_EQ(strike_log().frame_state_at_view, (std::vector<int32_t>{0})) << what;
            // The node and the value that view_matrix returned are handed on together, which ties
            // this call to the part made earlier.
            EXPECT_EQ(calls_to(kVisitGlobalFn), (Calls{{kViewNode, kViewParam}})) << what;
            EXPECT_TRUE(calls_to(kApplyEFn).empty()) << what;
        } else if (c.aim_z == 0x7fffffff) {
            EXPECT_TRUE(calls_to(kApplyEFn).empty()) << what;
            EXPECT_TRUE(calls_to(kViewMatrixFn).empty()) << what;
        } else {
            EXPECT_EQ(calls_to(kApplyEFn), (Calls{{7, 3200, 3200, static_cast<uint32_t>(c.z), 9600, 3200,
                                                   static_cast<uint32_t>(c.aim_z)}}))
                << what;
            EXPECT_TRUE(calls_to(kViewMatrixFn).empty()) << what;
        }
    }
}

TEST_F(Strike, TheViewPartStaysWhenThePresenterShowedAnEvent) {
    write8(ctx, striker + 76, kAimByEntry);
    strike_log().position[2] = 5000;
    // This presenter does what the default double does not: it sets the event word during the
    // call. It logs nothing, so its calls cannot be counted here.
    register_function(kInteractionPresentFn, [](CpuContext& c) {
        write32(c, 0x4fea4c, 1);
        return_cdecl(c, 1);
    });
    EXPECT_EQ(strike(3, 1), 1u);
    EXPECT_EQ(calls_to(kViewMatrixFn).size(), 1u);
    // With the word at 1 after the presenter, the strike skips the removal of the view part and
    // leaves the word as it is.
    EXPECT_TRUE(calls_to(kVisitGlobalFn).empty());
    EXPECT_EQ(read32(ctx, kEventFlag), 1u);
}

TEST_F(Strike, TheMishapStep) {
    target(2, 3, 1);
    strike_log().area = {{3, 1, 0x50}};
    // Any value but 0xff makes the strike ask for a mishap roll.
    strike_log().def67_value = 4;
    // Outcomes 2 and 5 both end the strike early but not as a failure: the result is 1 although
    // nothing was marked or shown.
    for (uint8_t mishap : {2, 5}) {
        map_log().calls.clear();
        strike_log().mishap = mishap;
        EXPECT_EQ(strike(3, 1), 1u);
        EXPECT_EQ(calls_to(kMishapRollFn), (Calls{{striker}}));
        EXPECT_TRUE(calls_to(kMarkAreaFn).empty()) << "stopped before marking";
        EXPECT_TRUE(calls_to(kInteractionPresentFn).empty());
    }
    // Entry 47 rolls every time: its counter is set to the entry's value first.
    map_log().calls.clear();
    strike_log().mishap = 0;
    write8(ctx, striker + 63, 47);
    // Starting from 0 shows that the strike itself raises the counter to the value 4.
    write8(ctx, striker + 62, 0);
    EXPECT_EQ(strike(3, 1), 1u);
    EXPECT_EQ(read8(ctx, striker + 62), 4) << "set to the value; the aftermath counts no further";
    EXPECT_EQ(calls_to(kMarkAreaFn).size(), 1u);
    // A failed roll ends the strike with 0; an entry without a value makes no roll.
    map_log().calls.clear();
    answer(kMishapRollFn, 0);
    EXPECT_EQ(strike(3, 1), 0u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{1623}));
    map_log().calls.clear();
    // The roll is still scripted to fail at this point, so a result of 1 proves that it was not
    // made.
    strike_log().def67_value = 0xff;
    EXPECT_EQ(strike(3, 1), 1u);
    EXPECT_TRUE(calls_to(kMishapRollFn).empty());
}

// The striker's table-A record and each struck entity's come by their own ids (byte +75). An id past the table's
// 201 records has none: the strike ends with 0 at the report of whose record is missing.
TEST_F(Strike, EachTableARecordIsLookedUpByItsOwnId) {
    // The ids on either side of the limit are tried for both parties: 200 is the last with a
    // record, 201 the first without. When both ids are past the limit, the striker's report would
    // come first, because its record is looked up before the area is marked.
    struct Case {
        uint8_t striker_id, target_id;
        uint32_t result;
        std::vector<uint32_t> lines;
    } cases[] = {{7, 12, 1, {}},         {200, 12, 1, {}},      {7, 200, 1, {}},      {201, 12, 0, {1537}},
                 {255, 200, 0, {1537}},  {7, 201, 0, {1976}},   {200, 255, 0, {1976}}};
    for (const Case& c : cases) {
        map_log().calls.clear();
        uint32_t t = target(2, 3, 1);
        write8(ctx, striker + 75, c.striker_id);
        write8(ctx, t + 75, c.target_id);
        strike_log().area = {{3, 1, 0x50}};
        std::string what = "striker " + std::to_string(c.striker_id) + " target " + std::to_string(c.target_id);
        EXPECT_EQ(strike(3, 1), c.result) << what;
        EXPECT_EQ(report_lines(), c.lines) << what;
        bool striker_found = c.striker_id <= 200;
        // A target's missing record is noticed only after marking, so the marker has already run
        // once in those cases.
        EXPECT_EQ(calls_to(kMarkAreaFn).size(), striker_found ? 1u : 0u) << what;
        EXPECT_EQ(calls_to(kTakeDamageFn).size(), c.result) << "a hit only past both look-ups: " << what;
        EXPECT_EQ(calls_to(kInteractionPresentFn).size(), c.result) << what;
    }
}

TEST_F(Strike, TheTargetIsAnchoredAndTheScriptSeesIt) {
    // Entity 2 covers (3, 1) and (3, 2), anchored at (3, 1); the strike is aimed at (3, 2).
    target(2, 3, 1);
    // The cell gets the id by hand because place_unit was given only the anchor cell.
    write16(ctx, cell(3, 2) + 7, 2);
    write8(ctx, striker + 66, 1);
    write8(ctx, striker + 67, 1);
    EXPECT_EQ(strike(3, 2), 1u);
    // The marker receives the entry, the anchored target cell (3, 1) instead of the aimed (3, 2),
    // the striker's cell and the direction.
    EXPECT_EQ(calls_to(kMarkAreaFn), (Calls{{20, 3, 1, 1, 1, 2}}));
    EXPECT_EQ(calls_to(kDirectionFn), (Calls{{1, 1, 3, 1, 1}, {1, 1, 3, 1, 1}}));
    EXPECT_EQ(calls_to(kTurnToFn), (Calls{{1, 1, 2}, {1, 1, 2}}));
    // B and C carry the anchored cell, so a script watching for the target sees (3, 1) whichever
    // of its cells was aimed at.
    EXPECT_EQ(variables(), (Calls{{'A', 3}, {'B', 3}, {'C', 1}}));
    EXPECT_EQ(calls_to(kScriptRunFn), (Calls{{0x5c5c}}));
    // Also when the presentation failed.
    map_log().calls.clear();
    // A failed presentation is reported as 2619 but does not stop the aftermath: the variables are
    // set and the result stays 1.
    answer(kInteractionPresentFn, 0);
    EXPECT_EQ(strike(3, 2), 1u);
    EXPECT_EQ(variables(), (Calls{{'A', 3}, {'B', 3}, {'C', 1}}));
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{2619}));
}

TEST_F(Strike, OneRollPerResolvedCellInIndexOrder) {
    uint32_t a = target(2, 4, 1), b = target(3, 2, 3), c = target(4, 0, 4);
    target(5, 5, 5);  // not marked
    // The marks are listed out of order on purpose. By index, with 6 columns, (1, 0) is 1, (4, 1)
    // is 10, (2, 3) is 20 and (0, 4) is 24, so the entities are resolved as a, b, c. The empty (1,
    // 0) uses up no roll.
    strike_log().area = {{2, 3, 0x50}, {4, 1, 0x50}, {0, 4, 0x51}, {1, 0, 0x50}};  // (1, 0) holds no entity
    map_log().int_draws = {100, 100, 100};
    EXPECT_EQ(strike(4, 1), 1u);
    EXPECT_EQ(calls_to(kRandomIntBFn), (Calls{{0, 100, 1994, 0x4cc59c}, {0, 100, 1994, 0x4cc59c},
                                              {0, 100, 1994, 0x4cc59c}}));
    std::vector<uint32_t> order;
    for (const auto& s : calls_to(kSuccessFn)) order.push_back(s[1]);
    EXPECT_EQ(order, (std::vector<uint32_t>{a, b, c}));
    // The last two arguments are the addresses of the strike's own out-values; they are compared
    // with themselves because the test cannot know them.
    EXPECT_EQ(calls_to(kSuccessFn)[0], (std::vector<uint32_t>{striker, a, 20, 0, 0, calls_to(kSuccessFn)[0][5],
                                                              calls_to(kSuccessFn)[0][6]}));
    EXPECT_EQ(byte(4, 1, 0), 0x5a) << "chance 0 + 10 misses a roll of 100";
    EXPECT_TRUE(calls_to(kTakeDamageFn).empty());
}

TEST_F(Strike, MarkRulesAndTheHitTest) {
    // A roll hits when it is at most the chance plus 10: with 50, a roll of 60 hits and 61 misses.
    // Of the entry's damage of 40, mark 0x50 passes all, 0x51 passes 28 and 0x52 passes 20, while
    // 0x53 passes a fixed 100. Marks 0x54 and 0x55 hit without damage and end as 0x5b.
    struct Case {
        uint8_t mark;
        uint32_t chance, roll;
        uint8_t result;
        uint32_t damage;  // passed to the damage rule; 0xffff none
    } cases[] = {
        {0x50, 50, 60, 0x5c, 40},   {0x51, 50, 60, 0x5c, 28},    {0x52, 50, 60, 0x5c, 20},
        {0x53, 50, 60, 0x5c, 100},  {0x50, 50, 61, 0x5a, 0xffff}, {0x54, 90, 100, 0x5b, 0xffff},
        {0x55, 90, 100, 0x5b, 0xffff},
    };
    for (const Case& c : cases) {
        map_log().calls.clear();
        uint32_t t = target(2, 3, 1, 5, 200);
        // A value other than 0 is needed here to see that mark 0x55 clears the byte and that the
        // other marks leave it alone.
        write8(ctx, t + 21, 4);
        strike_log().area = {{3, 1, c.mark}};
        strike_log().chance = c.chance;
        map_log().int_draws = {c.roll};
        EXPECT_EQ(strike(3, 1), 1u);
        EXPECT_EQ(byte(3, 1, 0), c.result) << std::hex << int(c.mark);
        Calls expected;
        if (c.damage != 0xffff) expected.push_back({t, c.damage, 2});
        EXPECT_EQ(calls_to(kTakeDamageFn), expected) << std::hex << int(c.mark);
        if (c.mark == 0x55) {
            EXPECT_EQ(read8(ctx, t + 65), 5) << "a sure hit of damage 0 on mark 0x55 stops the target";
            EXPECT_EQ(read8(ctx, t + 21), 0);
        } else {
            EXPECT_EQ(read8(ctx, t + 21), 4);
        }
    }
    // The friend nearby doubles the chance: 30 doubled + 10 reaches 70.
    map_log().calls.clear();
    target(2, 3, 1, 5, 200);
    strike_log().area = {{3, 1, 0x50}};
    strike_log().chance = 30;
    answer(kFriendNearFn, 1);
    // Without doubling the limit would be 30 + 10 = 40, and this roll would miss.
    map_log().int_draws = {70};
    EXPECT_EQ(strike(3, 1), 1u);
    EXPECT_EQ(byte(3, 1, 0), 0x5c);
    // Without a success value the entry's default chance counts.
    map_log().calls.clear();
    answer(kFriendNearFn, 0);
    answer(kSuccessFn, 0);
    // The default 55 gives a limit of 65, so 66 misses and 65 hits. The success double still
    // writes its chance of 30, whose limit of 40 would make 65 miss, so the hit shows that value
    // is not used.
    write8(ctx, entry(20) + 48, 55);
    target(2, 3, 1, 5, 200);
    map_log().int_draws = {66};
    EXPECT_EQ(strike(3, 1), 1u);
    EXPECT_EQ(byte(3, 1, 0), 0x5a);
    map_log().int_draws = {65};
    target(2, 3, 1, 5, 200);
    EXPECT_EQ(strike(3, 1), 1u);
    EXPECT_EQ(byte(3, 1, 0), 0x5c);
}

TEST_F(Strike, AnUnrulledMarkFirstMeetsDamageZero) {
    uint32_t t = target(2, 3, 1);
    // 0x57 has no rule that sets a damage. Being the first mark resolved, it meets the initial 0
    // and ends as a hit without damage.
    strike_log().area = {{3, 1, 0x57}};
    strike_log().chance = 100;
    EXPECT_EQ(strike(3, 1), 1u);
    EXPECT_EQ(byte(3, 1, 0), 0x5b);
    EXPECT_TRUE(calls_to(kTakeDamageFn).empty());
    EXPECT_EQ(read8(ctx, t + 22), 100);
}

TEST_F(Strike, AFailureBlockOfTheMarkRulesEndsTheStrike) {
    target(2, 3, 1);
    // Mark 0x50 uses the first word of the table, so replacing that word sends it to a block that
    // reports 2245 and ends the strike with 0.
    put32(kMarkRuleTable, 0x46c0f2);
    strike_log().area = {{3, 1, 0x50}};
    EXPECT_EQ(strike(3, 1), 0u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{2245}));
    EXPECT_TRUE(calls_to(kInteractionPresentFn).empty());
}

TEST_F(Strike, ClassRules) {
    // Byte +7 of a type record is the class that the rules look at. Type 14 is given class 10, so
    // the case table's types and classes differ there.
    write8(ctx, type_record(12) + 7, 12);
    write8(ctx, type_record(13) + 7, 13);
    write8(ctx, type_record(14) + 7, 10);
    // Classes 12 and 13 take 255 whatever the roll. Type 66 takes 40 * 25 = 1000 from an entry of
    // class 2, unless byte 16 of its cell holds something other than 0xff. Class 10 takes nothing
    // from an entry of class 1 but the plain 40 from classes 2 and 3.
    struct Case {
        uint8_t type, entry_class, shield;
        uint32_t damage;  // what the damage rule is given; 0xffff none
        uint8_t move_left;
    } cases[] = {
        {13, 1, 0xff, 255, 0},  {12, 1, 0xff, 255, 0}, {66, 2, 0xff, 1000, 200}, {66, 2, 3, 0xffff, 0},
        {14, 1, 0xff, 0xffff, 0}, {14, 3, 0xff, 40, 40}, {14, 2, 0xff, 40, 40},
    };
    for (const Case& c : cases) {
        map_log().calls.clear();
        uint32_t t = target(2, 3, 1, c.type, 200);
        set_byte(3, 1, 16, c.shield);
        write8(ctx, entry(20) + 55, c.entry_class);
        strike_log().area = {{3, 1, 0x50}};
        map_log().int_draws = {100};  // classes 12 and 13 are always hit
        strike_log().chance = c.damage == 255 ? 0 : 100;
        EXPECT_EQ(strike(3, 1), 1u);
        Calls expected;
        if (c.damage != 0xffff) expected.push_back({t, c.damage, 2});
        EXPECT_EQ(calls_to(kTakeDamageFn), expected) << int(c.type) << " class " << int(c.entry_class);
        // Cell byte 12 keeps the damage actually dealt: 40, or 200 out of 1000 because the target
        // had only 200. For classes 12 and 13 it is 0 although they were destroyed.
        EXPECT_EQ(byte(3, 1, 12), c.move_left) << int(c.type);
    }
}

TEST_F(Strike, ChainsSpreadPassByPass) {
    write8(ctx, type_record(12) + 7, 12);
    // A class-12 entity at (3, 2) is struck; its chain brings in its neighbours: (4, 3), at a higher index, is
    // resolved in the same pass, (3, 1), at a lower one, in the next.
    uint32_t chained = target(2, 3, 2, 12, 200);
    uint32_t before = target(3, 3, 1, 5, 200);
    uint32_t after = target(4, 4, 3, 5, 200);
    // Set to 9 so that the 0 written for the first pass can be told from the starting value.
    write8(ctx, chained + 25, 9);
    strike_log().area = {{3, 2, 0x50}};
    strike_log().chance = 100;
    EXPECT_EQ(strike(3, 2), 1u);
    EXPECT_EQ(read8(ctx, chained + 22), 0) << "destroyed and removed";
    EXPECT_EQ(read8(ctx, chained + 25), 0) << "nerve := the pass index";
    std::vector<uint32_t> hit;
    for (const auto& c : calls_to(kTakeDamageFn)) hit.push_back(c[0]);
    // The indices are 15 for the chained entity, 22 for after and 9 for before. The first pass has
    // already gone beyond 9 when the chain marks it, so that cell has to wait for the second pass.
    EXPECT_EQ(hit, (std::vector<uint32_t>{chained, after, before}));
    EXPECT_EQ(calls_to(kTakeDamageFn)[1][1], 100u) << "a chain mark 0x53 takes 100";
    // Neighbours without an entity are marked as well but never resolved, so they keep 0x53.
    for (auto [x, y] : {std::pair{2u, 1u}, {2u, 2u}, {2u, 3u}, {4u, 1u}, {4u, 2u}})
        EXPECT_EQ(byte(x, y, 0), 0x53) << x << "," << y;
    EXPECT_EQ(byte(3, 1, 0), 0x5c);
    EXPECT_EQ(byte(4, 3, 0), 0x5c);
    EXPECT_EQ(calls_to(kRemoveAtCellFn), (Calls{{3, 2}}));
}

TEST_F(Strike, ProtectionAndConversion) {
    uint32_t t = target(2, 3, 1, 5, 200);
    // Two charges are needed to see both outcomes: the first hit goes from 2 to 1 and leaves the
    // side alone, the second goes from 1 to 0 and converts the target.
    strike_log().protection[t] = 2;
    strike_log().area = {{3, 1, 0x50}};
    strike_log().chance = 100;
    write8(ctx, striker + 63, 47);
    write8(ctx, entry(47) + 49, 40);
    write8(ctx, entry(47) + 57, 0xff);
    rules_log().max_points = 12;
    EXPECT_EQ(strike(3, 1), 1u);
    // The damage rule is still called, but with 0, so a protected target loses no strength.
    EXPECT_EQ(calls_to(kTakeDamageFn), (Calls{{t, 0, 2}})) << "a charge takes the hit";
    EXPECT_EQ(read8(ctx, t + 69), 2);
    EXPECT_EQ(strike_log().protection[t], 1);
    map_log().calls.clear();
    strike_log().area = {{3, 1, 0x50}};
    EXPECT_EQ(strike(3, 1), 1u);
    EXPECT_EQ(strike_log().protection[t], 0);
    EXPECT_EQ(read8(ctx, t + 69), 1) << "the last charge spent: converted in the same hit";
    // A converted entity receives the maximum points scripted above, and its byte +65 is cleared.
    EXPECT_EQ(read8(ctx, t + 21), 12);
    EXPECT_EQ(read8(ctx, t + 65), 0);
    EXPECT_EQ(calls_to(kChooseTargetFn).size(), 1u);
    EXPECT_EQ(calls_to(kChooseTargetFn)[0][0], t);
}

TEST_F(Strike, KillsAreBookedAndRemoved) {
    uint32_t enemy = target(2, 3, 1, 5, 30, 2);
    uint32_t friendly = target(3, 4, 1, 5, 30, 1);
    uint32_t uncounted = target(4, 2, 1, 6, 30, 2);
    write8(ctx, type_record(5) + 122, 7);
    // A type whose byte +121 is not 0 is destroyed and removed like the others but left out of the
    // kill calls.
    write8(ctx, type_record(6) + 121, 2);
    strike_log().rating = 12.75;
    strike_log().area = {{3, 1, 0x50}, {4, 1, 0x50}, {2, 1, 0x50}};
    strike_log().chance = 100;
    EXPECT_EQ(strike(3, 1), 1u);
    // A destroyed friend still reaches this call, while the calls below that credit the striker
    // are made for the enemy alone. The gain of 7 is byte +122 of the enemy's type.
    EXPECT_EQ(calls_to(kProgressOpJFn), (Calls{{enemy}, {friendly}}));
    EXPECT_EQ(calls_to(kOpIFn), (Calls{{enemy}}));
    EXPECT_EQ(calls_to(kOpNFn), (Calls{{striker}}));
    EXPECT_EQ(calls_to(kGainAFn), (Calls{{striker, 7}}));
    EXPECT_EQ(calls_to(kGainBFn), (Calls{{striker, 7}}));
    EXPECT_EQ(calls_to(kAddField83Fn), (Calls{{striker, 1}}));
    EXPECT_EQ(calls_to(kVoicePlayFn), (Calls{{1, 1, 2}}));
    // The rating of 12.75 reaches the presenter as 12; the fraction is cut off, not rounded.
    EXPECT_EQ(calls_to(kInteractionPresentFn), (Calls{{1, 1, 3, 1, 0, 12}}));
    // Removal comes by cell index, (2, 1), (3, 1), (4, 1), whatever order the marks were listed
    // in.
    EXPECT_EQ(calls_to(kRemoveAtCellFn), (Calls{{2, 1}, {3, 1}, {4, 1}}));
    for (uint32_t e : {enemy, friendly, uncounted}) EXPECT_EQ(read8(ctx, e + 22), 0) << "removed";
}

TEST_F(Strike, NerveAfterTheHit) {
    uint32_t damaged = target(2, 3, 1, 5, 200), missed = target(3, 4, 1, 5, 200);
    target(4, 2, 1, 5, 200);  // nerve 0xff
    write8(ctx, damaged + 25, 1);
    write8(ctx, missed + 25, 3);
    strike_log().area = {{3, 1, 0x50}, {4, 1, 0x50}, {2, 1, 0x50}};
    strike_log().chance = 50;
    map_log().int_draws = {0, 0, 100};  // (2, 1) steady: hit; (3, 1) damaged: hit; (4, 1) missed
    EXPECT_EQ(strike(3, 1), 1u);
    // A hit passes 2 and a miss passes 1. The steady entity on (2, 1) is hit as well but makes no
    // call.
    EXPECT_EQ(calls_to(kField25Fn), (Calls{{damaged, 2}, {missed, 1}})) << "nerve 0xff never changes";
}

TEST_F(Strike, TheAftermathCounters) {
    target(2, 3, 1);
    strike_log().area = {{3, 1, 0x50}};
    strike_log().def67_value = 3;
    write8(ctx, striker + 62, 2);
    write8(ctx, striker + 61, 2);
    write8(ctx, entry(20) + 57, 1);
    // Byte +57 of 1 brings the stock into play and byte +65 is the amount used. Byte arithmetic
    // gives 2 - 5 = 253.
    write8(ctx, entry(20) + 65, 5);
    write8(ctx, striker + 24, 11);
    EXPECT_EQ(strike(3, 1), 1u);
    EXPECT_EQ(read8(ctx, striker + 62), 3);
    EXPECT_EQ(read8(ctx, striker + 61), 253) << "stock 2 less 5 wraps";
    EXPECT_EQ(calls_to(kEntityTurnFn), (Calls{{striker, 0, 0}, {striker, 0, 1}}));
    EXPECT_TRUE(calls_to(kPresentEventIFn).empty());

    // The counter stops at the value; byte +24 passing 12 and 24 during the strike is presented once, 2 steps.
    map_log().calls.clear();
    register_function(kEntryEffectFn, [](CpuContext& c) {
        // The byte rises during the strike, in the per-target call, so the aftermath has to
        // compare it with a value taken earlier. 11 / 12 is 0 and 25 / 12 is 2, which makes the
        // two steps presented.
        if (arg(c, 3) == 2) write8(c, arg(c, 0) + 24, 25);
        return_cdecl(c, 1);
    });
    target(2, 3, 1);
    // The hit has to be certain, because a miss makes no per-target call and byte +24 would stay
    // at 11.
    strike_log().chance = 100;
    EXPECT_EQ(strike(3, 1), 1u);
    EXPECT_EQ(read8(ctx, striker + 62), 3);
    EXPECT_EQ(calls_to(kPresentEventIFn), (Calls{{1, 1, 2}}));

    // A type of kind121 not 0 is not presented; type 66 uses no stock.
    map_log().calls.clear();
    write8(ctx, striker + 24, 11);
    write8(ctx, striker + 76, 66);
    write8(ctx, type_record(66) + 121, 1);
    write8(ctx, striker + 61, 2);
    target(2, 3, 1);
    EXPECT_EQ(strike(3, 1), 1u);
    EXPECT_TRUE(calls_to(kPresentEventIFn).empty());
    EXPECT_EQ(read8(ctx, striker + 61), 2);
}

TEST_F(Strike, AStrikerDestroyedByItsOwnStrikeStopsAfterTheRemoval) {
    write8(ctx, type_record(12) + 7, 12);
    target(2, 2, 1, 12, 200);  // its chain reaches the striker on (1, 1)
    // Only the target's cell is marked. The striker on (1, 1) is drawn in by the chain mark 0x53,
    // whose 100 is more than its strength of 50.
    strike_log().area = {{2, 1, 0x50}};
    strike_log().chance = 100;
    write8(ctx, striker + 22, 50);
    EXPECT_EQ(strike(2, 1), 1u);
    EXPECT_EQ(calls_to(kRemoveAtCellFn), (Calls{{1, 1}, {2, 1}}));
    EXPECT_TRUE(variables().empty());
    // Other strikes make two turn calls of each kind. Only the first of each remains here, because
    // the second belongs to the aftermath, which needs a living striker.
    EXPECT_EQ(calls_to(kEntityTurnFn).size(), 1u);
    EXPECT_EQ(calls_to(kTurnToFn).size(), 1u);
}

// entity_turn_to_direction as the entity table has it: the entity on cell (x, y) takes the direction.
void turn_entity_on_cell(CpuContext& ctx) {
    map_log().calls.push_back({kTurnToFn, {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)}});
    uint32_t cells = read32(ctx, 0x4feb6c), columns = read32(ctx, 0x4feb78);
    uint32_t id = read16(ctx, cells + 23 * (arg(ctx, 1) * columns + arg(ctx, 0)) + 7);
    // Unlike the shared double, this one stores the direction, so that the striker's final byte
    // +70 can be checked. An empty cell is passed over.
    if (id != 0xffff) write8(ctx, MapTest::kEntities + 91 * id + 70, static_cast<uint8_t>(arg(ctx, 2)));
    return_cdecl(ctx, 1);
}

// The striker's cell (x_a, y_a) off the diagonal: the striker is the entity found there; it is turned towards the
// target by the direction of the pair (the real direction_between_points), the area is marked from its column and
// row in that direction, and the kill sample, the presentation, the step of its byte +24 and the script see its
// cell and the target's. A striker found, turned or named by its cell with the coordinates swapped fails here.
TEST_F(Strike, TheStrikersCellReachesEveryCallThatNamesIt) {
    // The fixture's double answers 2 for each pair of cells, so the real routine is taken from the
    // registered functions and put back in its place.
    GuestFn real_direction = nullptr;
    for (const GuestFunctionEntry& f : registered_guest_functions())
        if (f.address == kDirectionFn) real_direction = f.fn;
    ASSERT_NE(real_direction, nullptr);
    register_function(kDirectionFn, real_direction);
    register_function(kTurnToFn, turn_entity_on_cell);
    register_function(kEntryEffectFn, [](CpuContext& c) {
        if (arg(c, 3) == 2) write8(c, arg(c, 0) + 24, 25);  // the strike raises byte +24 by two steps of 12
        return_cdecl(c, 1);
    });
    // The ratios |dy| / |dx| are 0, 2/3, 4 and 1/3 in order. Each case expects another direction,
    // and none is the 6 the striker starts with, so a turn that was not made shows up.
    struct Case {
        uint32_t xa, ya, xb, yb;
        uint32_t direction;  // of the pair (striker, target): dx = xa - xb, dy = ya - yb
    } cases[] = {
        {1, 4, 4, 4, 3},  // dx below 0, dy 0
        {4, 1, 1, 3, 5},  // dx above, dy below, |dy| / |dx| between the flat and the steep bounds
        {2, 5, 3, 1, 2},  // dx below, dy above, steep
        {5, 0, 2, 1, 1},  // dx above, dy below, flat
    };
    for (const Case& c : cases) {
        map_log().calls.clear();
        // The striker survives each round, so its id would otherwise remain on its old cell and
        // entity 1 would stand on two cells at once.
        for (uint32_t y = 0; y < 6; ++y)
            for (uint32_t x = 0; x < 6; ++x) write16(ctx, cell(x, y) + 7, 0xffff);
        // The striker as the fixture has it, on (xa, ya), facing 6 before the strike.
        striker = place_unit(1, c.xa, c.ya, 1, kAimHeight, 9);
        write8(ctx, striker + 63, 20);
        write8(ctx, striker + 70, 6);
        write8(ctx, striker + 75, 7);
        // Strength 30 is below the damage of 40, so the target is destroyed and the voice call for
        // a kill can be checked too.
        target(2, c.xb, c.yb, 5, 30);
        strike_log().area = {{c.xb, c.yb, 0x50}};
        strike_log().chance = 100;
        const std::string what = "(" + std::to_string(c.xa) + ", " + std::to_string(c.ya) + ") -> (" +
                                 std::to_string(c.xb) + ", " + std::to_string(c.yb) + ")";
        EXPECT_EQ(call_cdecl(kStrike, {c.xa, c.ya, c.xb, c.yb, 0}), 1u) << what;
        EXPECT_TRUE(report_lines().empty()) << what;
        EXPECT_EQ(calls_to(kTurnToFn), (Calls{{c.xa, c.ya, c.direction}, {c.xa, c.ya, c.direction}})) << what;
        EXPECT_EQ(calls_to(kMarkAreaFn), (Calls{{20, c.xb, c.yb, c.xa, c.ya, c.direction}})) << what;
        EXPECT_EQ(calls_to(kVoicePlayFn), (Calls{{c.xa, c.ya, 2}})) << "the target was destroyed: " << what;
        auto shown = calls_to(kInteractionPresentFn);
        ASSERT_EQ(shown.size(), 1u) << what;
        // Only the first five arguments are compared: both cells and the flag. The sixth comes
        // from the rating, which this test does not script.
        EXPECT_EQ(std::vector<uint32_t>(shown[0].begin(), shown[0].begin() + 5),
                  (std::vector<uint32_t>{c.xa, c.ya, c.xb, c.yb, 0}))
            << what;
        EXPECT_EQ(calls_to(kPresentEventIFn), (Calls{{c.xa, c.ya, 2}})) << what;
        EXPECT_EQ(variables(), (Calls{{'A', 3}, {'B', c.xb}, {'C', c.yb}})) << what;
        EXPECT_EQ(read8(ctx, striker + 70), c.direction) << what;
    }
}

TEST_F(Strike, FailedLookUps) {
    target(2, 3, 1);
    EXPECT_EQ(strike(9, 1), 0u) << "a target cell off the map";
    answer(kApplyBFn, 0);
    EXPECT_EQ(strike(3, 1), 0u);
    answer(kApplyBFn, 1);
    write16(ctx, cell(3, 1) + 5, 0xfff0);
    EXPECT_EQ(strike(3, 1), 0u);
    // The target cell's object is still missing from the step before, yet the report is 1531: the
    // striker's record is looked up first.
    write8(ctx, striker + 22, 0);
    EXPECT_EQ(strike(3, 1), 0u);
    // One report for each failed strike, in order: target cell off the map, position call refused,
    // target object missing, striker's record missing.
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{1709, 1697, 1709, 1531}));
    // Row 9 is off the map, so the strike fails on the striker's cell before it gets to an entity.
    EXPECT_EQ(call_cdecl(kStrike, {1, 9, 3, 1, 0}), 0u);
    EXPECT_EQ(report_lines().back(), 1525u);
}

TEST_F(Strike, TheDamageRuleFailingEndsTheStrike) {
    target(2, 3, 1);
    strike_log().area = {{3, 1, 0x50}};
    strike_log().chance = 100;
    answer(kTakeDamageFn, 0);
    // Unlike a failed presentation, a failed damage rule gives up at once with 0, before anything
    // is shown.
    EXPECT_EQ(strike(3, 1), 0u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{2318}));
    EXPECT_TRUE(calls_to(kInteractionPresentFn).empty());
}

}  // namespace
}  // namespace recomp::test
