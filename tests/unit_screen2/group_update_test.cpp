// The group page's entry texts and take condition, its buttons, and the unit's model and picture.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/mod/guest_string.h"
#include "sporewake/progress/progress_record.h"
#include "support/byte_results.h"
#include "support/game_fixture_unit_screen2.h"

namespace recomp::test {
namespace {

using namespace unit2_at;

constexpr uint32_t kDef67Update = 0x457da0, kDef67FromSide = 0x458044, kDef42Update = 0x457b00,
                   kGroupUpdate = 0x458270, kModelCreate = 0x458170, kModelRemove = 0x458210,
                   kPictureRelease = 0x4584b0;
// The side-points getter, where its translation is registered, typed under its own name.
constexpr uint32_t kProgressSidePoints = 0x43aff0;
constexpr uint32_t kMark = 0x43ab30, kUnmark = 0x43aaf0, kStrtabCopy = 0x470e60, kSideByte = 0x43b2c0,
                   kRefill67 = 0x47a600, kRefill42 = 0x47a6e0, kShowArea = 0x43c6e0,
                   kHideArea = 0x43c720, kAreaColours = 0x43c8b0, kSideCount = 0x43b0f0, kUsedCount = 0x478960,
                   kRank = 0x475550, kMeshBuild = 0x42d070, kEngineSync = 0x406500, kLookupRef = 0x405350,
                   kTrackedFree = 0x44b070, kRedrawEntry = 0x454390;
constexpr uint32_t kListDef67 = 0x510a3c, kListDef42 = 0x510a40, kChosen = 0x510a48, kModelShown = 0x510a94,
                   kModelObject = 0x510a4c, kPictureHandle = 0x510a98, kPictureName = 0x510a9c,
                   kPictureColours = 0x510ba4;

class GroupUpdate : public UnitScreen2Test {
protected:
    GroupUpdate() {
        for (uint32_t a : {kDef67Update, kDef67FromSide, kDef42Update, kGroupUpdate, kModelCreate, kModelRemove,
                           kPictureRelease})
            use_translation(a);
        double_translation(kRedrawEntry);
        bind_crt_import(unit_at::sprintf_slot, "msvcrt.dll", "sprintf");
        put_text(0x4c11cc, "%d");
        put_text(0x4ca964, "%d-%d");
        put_text(0x4ca95c, "n%d");
        put_text(0x4ca958, "fix");  // four bytes before the next format
        world().text_arg[kStrtabCopy] = 1;
        write8(ctx, unit_at::side, kActingSide);
        answer(kSideByte, al_result(kActingSide));  // a byte result: AL over upper bytes that are not the value
        put32(kChosen, 2);
    }
    // The current side, as the progress record's byte and its accessor give it.
    static constexpr uint8_t kActingSide = 1;
    // The sides' points in the progress record, read by the real side-points getter: the current side has the
    // points, every other side points of its own (5000 and its number), so points asked for a side taken from
    // anywhere else show in the page's number and in the take condition.
    void give_points(int32_t points) {
        use_translation(kProgressSidePoints);
        for (uint32_t side = 0; side < sporewake::progress::kSides; ++side) {
            const uint32_t own = side == kActingSide ? static_cast<uint32_t>(points) : 5000 + side;
            put32(sporewake::progress::side_points(side), own);
        }
    }
    std::string string_copied(uint32_t n) {
        std::string text = "<none>";
        for (const UnitCall& c : calls_to(kStrtabCopy))
            if (c.args[0] == n) text = c.text;
        return text;
    }
    // Record or area states after the calls: 1 marked or shown, 0 unmarked or hidden, -1 untouched.
    int state(uint32_t on, uint32_t off, uint32_t n) {
        int s = -1;
        for (const UnitCall& c : world().calls)
            if ((c.address == on || c.address == off) && c.args[0] == n) s = c.address == on;
        return s;
    }
    std::vector<uint32_t> colours() {
        auto c = calls_to(kAreaColours).at(0);
        return {c.args.begin(), c.args.begin() + 5};
    }
};

TEST_F(GroupUpdate, Def67TakeCondition) {
    constexpr uint32_t k = 4;
    put32(kListDef67, k);
    uint32_t e = def67 + 67 * k;
    struct Case {
        uint8_t own, cost;
        int32_t points;
        uint32_t refill;
        uint8_t store;
        bool take;
    } cases[] = {
        {4, 0, 1000, 0, 200, false},   // the unit's own entry: never
        {3, 50, 50, 0, 0, true},        // cost equal to the points; refill 0 fits store 0
        {3, 51, 50, 0, 0, false},
        {3, 10, 50, 1, 11, false},      // 12 x 1 is the store value + 1
        {3, 10, 50, 1, 12, true},
        {3, 10, -5, 0, 0, false},       // signed points
    };
    for (const Case& c : cases) {
        write8(ctx, unit_at(2) + 63, c.own);
        write8(ctx, unit_at(2) + 24, c.store);
        write8(ctx, e + 62, c.cost);
        give_points(c.points);
        answer(kRefill67, c.refill);
        forget_calls();
        EXPECT_EQ(call_cdecl(kDef67Update, {}), 1u);
        EXPECT_EQ(state(kMark, kUnmark, 0), c.take ? 1 : 0) << int(c.own) << " " << int(c.cost);
        EXPECT_EQ(state(kMark, kUnmark, 18), c.take ? 0 : -1);
        EXPECT_EQ(colours(), (c.take ? std::vector<uint32_t>{8, 1, 3, 0, 0} : std::vector<uint32_t>{8, 6, 7, 0, 0}));
        if (count(kRefill67) != 0) {
            auto r = calls_to(kRefill67)[0];
            EXPECT_EQ((std::vector<uint32_t>{r.args[0], r.args[1], r.args[2]}), (std::vector<uint32_t>{k, unit_at(2), 0}));
        }
        EXPECT_EQ(string_copied(107), std::to_string(c.points));
        EXPECT_EQ(count(kRedrawEntry), 1u);
    }
}

TEST_F(GroupUpdate, Def67TextsAndAreas) {
    put32(kListDef67, 1);
    uint32_t e = def67 + 67;
    put_cstr(e + 1, "Lancer");
    write8(ctx, e + 62, 40);
    write8(ctx, e + 46, 3);
    write8(ctx, e + 47, 9);
    write8(ctx, e + 48, 5);
    write8(ctx, e + 60, 77);
    for (uint8_t v : {254, 253, 255}) {
        write8(ctx, e + 49, v);
        forget_calls();
        call_cdecl(kDef67Update, {});
        EXPECT_EQ(string_copied(128), v == 254 ? "fix" : std::to_string(v));
    }
    EXPECT_EQ(string_copied(120), "Lancer");
    EXPECT_EQ(string_copied(122), "40");
    EXPECT_EQ(string_copied(124), "3-9");
    EXPECT_EQ(string_copied(126), "n5");
    EXPECT_EQ(string_copied(130), "77");
    for (uint32_t a = 8; a <= 19; ++a) EXPECT_EQ(state(kShowArea, kHideArea, a), a == 10 ? -1 : 1) << a;
}

TEST_F(GroupUpdate, Def42AreasAndTakeCondition) {
    put32(kListDef42, 3);
    uint32_t e = def42 + 42 * 3;
    put_cstr(e + 2, "Shield");
    write8(ctx, e + 32, 20);
    give_points(20);
    answer(kRefill42, 0);
    call_cdecl(kDef42Update, {});
    for (uint32_t a = 8; a <= 19; ++a) {
        int expected = a == 10 ? -1 : (a == 8 || a == 9 || a == 15) ? 1 : 0;
        EXPECT_EQ(state(kShowArea, kHideArea, a), expected) << a;
    }
    EXPECT_EQ(string_copied(120), "Shield");
    EXPECT_EQ(string_copied(122), "20");
    EXPECT_EQ(state(kMark, kUnmark, 0), 1);
    EXPECT_EQ(count(kStrtabCopy), 3u);  // 120, 122 and 107 only

    write8(ctx, unit_at(2) + 33 + 3, 1);  // the unit's byte blocks the entry
    forget_calls();
    call_cdecl(kDef42Update, {});
    EXPECT_EQ(state(kMark, kUnmark, 0), 0);
    EXPECT_EQ(count(kRefill42), 0u);
}

TEST_F(GroupUpdate, TheReturnPointGoesOnWithTheSideInEax) {
    put32(kListDef67, 2);
    write8(ctx, unit_at(2) + 63, 2);  // would block, but the return point is past that test
    write8(ctx, def67 + 67 * 2 + 62, 30);
    effect(kProgressSidePoints, [](CpuContext& c) { return arg(c, 0) == 3 ? 30u : 0u; });
    answer(kRefill67, 0);
    ctx.eax = 3;
    EXPECT_EQ(call_cdecl(kDef67FromSide, {}), 1u);
    EXPECT_EQ(calls_to(kProgressSidePoints).at(0).args[0], 3u);
    EXPECT_EQ(state(kMark, kUnmark, 0), 1);
    EXPECT_EQ(string_copied(107), "30");
    EXPECT_EQ(count(kShowArea), 0u);
}

TEST_F(GroupUpdate, ButtonsFollowTheUnitsPlaceAndRank) {
    struct Case {
        uint32_t chosen, used;
        int previous, next;
    } places[] = {{0, 5, 0, 1}, {4, 5, 1, 0}, {2, 5, 1, 1}, {0, 1, 0, 0}};
    for (const Case& c : places) {
        put32(kChosen, c.chosen);
        answer(kUsedCount, c.used);
        forget_calls();
        call_cdecl(kGroupUpdate, {});
        EXPECT_EQ(state(kMark, kUnmark, 20), c.previous);
        EXPECT_EQ(state(kMark, kUnmark, 21), c.next);
    }
    put32(kChosen, 2);
    struct Raise {
        uint32_t count;
        uint8_t raises;
        uint32_t rank;
        uint8_t store;
        int button;
    } raises[] = {{1, 2, 3, 119, 1}, {0, 2, 3, 119, 0}, {1, 3, 3, 119, 0}, {1, 2, 3, 120, 0}};
    for (const Raise& r : raises) {
        answer(kSideCount, al_result(static_cast<uint8_t>(r.count)));
        answer(kRank, r.rank);
        write8(ctx, unit_at(2) + 56, r.raises);
        write8(ctx, unit_at(2) + 24, r.store);
        forget_calls();
        call_cdecl(kGroupUpdate, {});
        EXPECT_EQ(state(kMark, kUnmark, 5), r.button);
    }
    EXPECT_EQ(state(kMark, kUnmark, 3), -1);
    write8(ctx, unit_at(2) + 77, 2);
    call_cdecl(kGroupUpdate, {});
    EXPECT_EQ(state(kMark, kUnmark, 3), 0);
}

// The page's numbers and buttons go by the current side and the chosen unit: the credits shown (109) are the current
// side's, and so is the used count that tells the last unit (no next button), each side with its own; the raise
// button needs the side's credits and raises below the chosen unit's experience rank (0 below 40 experience, 1 to
// 59, 2 to 99, 3 from 100), each unit with experience of its own. The credits and the rank are the real accessors,
// over the progress record and the units' records.
TEST_F(GroupUpdate, TheCountsAreTheCurrentSidesAndTheRankTheChosenUnits) {
    use_translation(kSideCount);
    use_translation(kRank);
    constexpr uint8_t kCredits[4] = {0, 6, 3, 9};
    for (uint32_t side = 0; side < sporewake::progress::kSides; ++side) {
        put32(sporewake::progress::side_present(side), 1);
        write8(ctx, sporewake::progress::side_credits(side), kCredits[side]);
    }
    effect(kUsedCount, [](CpuContext& c) {
        constexpr uint32_t kUsed[4] = {7, 3, 5, 2};
        const uint32_t group = arg(c, 0);
        return group < 4 ? kUsed[group] : 0u;
    });
    struct Case {
        uint8_t side;
        uint32_t chosen;
        uint8_t experience, raises;
        int next, raise;
    } cases[] = {
        {1, 2, 70, 1, 0, 1},   // the last of 3; raises 1 below rank 2
        {2, 2, 70, 2, 1, 0},   // 2 of 5; raises 2 not below rank 2
        {3, 1, 100, 2, 0, 1},  // the last of 2; rank 3
        {0, 4, 100, 0, 1, 0},  // 4 of 7; no credits
        {2, 4, 39, 0, 0, 0},   // the last of 5; rank 0
        {3, 0, 45, 0, 1, 1},   // rank 1
    };
    for (const Case& c : cases) {
        write8(ctx, unit_at::side, c.side);
        answer(kSideByte, al_result(c.side));
        put32(kChosen, c.chosen);
        // Every unit of the group its own experience; the chosen one the case's.
        for (uint32_t row = 0; row < 8; ++row) {
            write8(ctx, unit_at(row) + 23, static_cast<uint8_t>(row == c.chosen ? c.experience : 10 + 20 * row));
            write8(ctx, unit_at(row) + 56, c.raises);
            write8(ctx, unit_at(row) + 24, 0);
        }
        forget_calls();
        call_cdecl(kGroupUpdate, {});
        const std::string what = "side " + std::to_string(c.side) + ", unit " + std::to_string(c.chosen);
        EXPECT_EQ(string_copied(109), std::to_string(kCredits[c.side])) << what;
        EXPECT_EQ(state(kMark, kUnmark, 21), c.next) << what;
        EXPECT_EQ(state(kMark, kUnmark, 5), c.raise) << what;
    }
}

// The side's points and its unit credits, a byte of the progress record, as the page's numbers.
TEST_F(GroupUpdate, ThePageShowsTheSidesPointsAndCredits) {
    give_points(2500);
    for (uint8_t credits : {0, 7, 255}) {
        answer(kSideCount, al_result(credits));
        forget_calls();
        call_cdecl(kGroupUpdate, {});
        EXPECT_EQ(string_copied(107), "2500");
        EXPECT_EQ(string_copied(109), std::to_string(credits));
    }
}

TEST_F(GroupUpdate, ModelComesAndGoes) {
    uint32_t u = unit_at(2);
    write8(ctx, u + 5, 0x42);
    answer(kMeshBuild, 0);  // no model for the unit
    EXPECT_EQ(call_cdecl(kModelCreate, {u}), 1u);
    EXPECT_EQ(read32(ctx, kModelShown), 0u);
    answer(kMeshBuild, 1);
    answer(kEngineSync, 0x1234);
    EXPECT_EQ(call_cdecl(kModelCreate, {u}), 1u);
    EXPECT_EQ(read32(ctx, kModelShown), 1u);
    EXPECT_EQ(read32(ctx, kModelObject), 0x1234u);
    EXPECT_EQ(read8(ctx, unit_copy + 5), 0x42u);
    EXPECT_EQ(read8(ctx, unit_copy + 75), 0x34u);
    EXPECT_EQ(calls_to(kEngineSync).at(0).args[0], unit_copy);
    EXPECT_EQ(reports_during([&] { EXPECT_EQ(call_cdecl(kModelCreate, {u}), 0u); }), 1u);
    EXPECT_EQ(call_cdecl(kModelRemove, {}), 1u);
    EXPECT_EQ(calls_to(kLookupRef).at(0).args[0], unit_copy);
    EXPECT_EQ(read32(ctx, kModelShown), 0u);
    EXPECT_EQ(call_cdecl(kModelRemove, {}), 0u);
}

TEST_F(GroupUpdate, PictureRelease) {
    put_cstr(kPictureName, "pic.bmp");
    put32(kPictureHandle, 0xFFFFFFFFu);
    call_cdecl(kPictureRelease, {});
    EXPECT_EQ(read8(ctx, kPictureName), 0u);
    EXPECT_EQ(count(kTrackedFree), 0u);

    put_cstr(kPictureName, "pic.bmp");
    put32(kPictureHandle, 4);
    put32(kPictureColours, 5);
    answer(kTrackedFree, 0);  // a failed free stops the release
    call_cdecl(kPictureRelease, {});
    EXPECT_EQ(read32(ctx, kPictureHandle), 4u);
    EXPECT_EQ(read_guest_cstr(ctx, kPictureName), "pic.bmp");
    answer(kTrackedFree, 1);
    forget_calls();
    call_cdecl(kPictureRelease, {});
    EXPECT_EQ(read32(ctx, kPictureHandle), 0xFFFFFFFFu);
    EXPECT_EQ(read8(ctx, kPictureName), 0u);
    auto frees = calls_to(kTrackedFree);
    ASSERT_EQ(frees.size(), 2u);
    EXPECT_EQ(frees[0].args[0], 4u);
    EXPECT_EQ(frees[1].args[0], 5u);
}

}  // namespace
}  // namespace recomp::test
