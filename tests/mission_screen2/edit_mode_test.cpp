/*
 * Runs the translated command handler at 0x41c010 against guest memory and checks what it leaves
 * behind. The fixture writes the handler's jump tables and puts recorders on the functions it
 * calls, so a test steers it with the stored tool number, a message and a character. Results are
 * read from three places: the answer in the return value, the edit globals near 0x4fe2c4, and the
 * list of recorded calls. Because that list and the scripted answers are shared, a test clears or
 * changes them between its steps.
 */
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "mission_screen2/panel_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kCommand = 0x41c010;
constexpr uint32_t kObjectChosen = 0x4fe2d4, kObjectName = 0x4fe2d8, kObjectAngles = 0x4fe2f8,
                   kUnitChosen = 0x4fe300, kEditHit = 0x4fe2c4, kEditCell = 0x4fe2c8, kEditX = 0x4fe2cc,
                   kCommandText = 0x4fe278;
constexpr uint32_t kRecordsTransformB = 0x406d70, kWorldHeaderApply = 0x404da0, kMapAdjustByte11 = 0x42f070,
                   kMsglogClear = 0x45f3b0, kMsglogAdd = 0x45f420, kLogicTable512 = 0x46a6e0,
                   kRotateByMouse = 0x451000, kMoveByMouse = 0x4511a0, kMapFillMark = 0x42eec0,
                   kProgressInit = 0x43ad20, kProgressOpC = 0x43b2e0, kProgressOpF = 0x43b6a0,
                   kScreen3Leave = 0x41a780, kScreen3Init = 0x419d90;
constexpr uint32_t kDialogCall = 0x7e5a0040;
constexpr uint32_t kExit0 = 0x41d2a0, kExit1 = 0x41d290;
enum : uint32_t { kKeyDown = 0x100, kChar = 0x102, kMouseMove = 0x200 };

// Stands in for an import that takes five stdcall arguments. The double has to pop those five
// itself, or the guest stack would be off when the handler goes on. The call is filed under
// kDialogCall, which serves here as a key for looking up its arguments and answer.
void dialog_double(CpuContext& ctx) {
    record_screen_call(ctx, kDialogCall);
    return_stdcall(ctx, 5, screen_result_of(kDialogCall));
}

class EditMode : public PanelTest {
protected:
    // The PanelTest constructor has already run and put a recorder at 0x41c010. use_translation
    // therefore has to come here, after it, to put the real handler back in place of that
    // recorder.
    EditMode() {
        use_translation(kCommand);
        for (uint32_t a : {kRecordsTransformB, kWorldHeaderApply, kMapAdjustByte11, kMsglogClear, kMsglogAdd,
                           kLogicTable512, kRotateByMouse, kMoveByMouse, kMapFillMark, kProgressInit, kProgressOpC,
                           kProgressOpF, kScreen3Leave, kScreen3Init, 0x46a930u, 0x46a9a0u, 0x42f100u, 0x4697b0u})
            register_function(a, recorder_at(a));
        bind_import(0x525838, dialog_double);
        // The two zeros are the quiet defaults: the pick finds nothing, and the adjust reports
        // that no marked cell took the change, so the handler goes on to the single edit cell.
        // Tests that need the other path answer with something else.
        answer(kRecordsTransformB, 0);
        answer(kMapAdjustByte11, 0);
        // Key classes to commands: 'a' and 'u' switch tools 1 and 2, 'e' and 'f' tools 4 and 5, the digits set
        // the edit value, '+' and 'p' adjust, 'c' chooses, 'q' leaves, 'Z' the exit answering 1, others the exit
        // answering 0.
        put_words(0x41d4fc, {kExit0, kExit1, 0x41c2db, 0x41c3a4, 0x41d1ae, 0x41ce4f, 0x41cced, 0x41c78a, 0x41c465,
                             0x41c530, 0x41d0ba, 0x41c19f});
        // The cell command by tool 1..6: terrain, mark, (exit), mark, terrain, place a unit.
        put_words(0x41d610, {0x41c1b5, 0x41c1d7, 0x41d2b0, 0x41c1d7, 0x41c1b5, 0x41c1f3});
        // All 120 classes start at index 0, the exit answering 0, and the calls below then
        // overwrite the keys in use. The table ends at 0x41d610, exactly where the cell command's
        // table begins, so it must not grow.
        for (uint32_t c = 0; c < 120; ++c) write8(ctx, 0x41d598 + c, 0);
        // The character code is the offset into the byte table, and the byte stored there is the
        // position in the target table at 0x41d4fc. For example 'a' is 97, its byte holds 2, and
        // entry 2 is 0x41c2db.
        auto index = [&](char c, uint8_t i) { write8(ctx, 0x41d598 + static_cast<uint8_t>(c), i); };
        index('Z', 1);
        index('a', 2);
        index('u', 3);
        for (char d = '0'; d <= '9'; ++d) index(d, 4);
        index('+', 5);
        index('p', 6);
        index('c', 7);
        index('e', 8);
        index('f', 9);
        index('q', 10);
        index('k', 11);
        // The adjusts by tool: '+' object angle -100, height +1600, (none), edit value +1, byte +11 +1, height;
        // 'p' object angle +1024, turn unit, height +160, byte +11 +5, byte +11 +5.
        put_words(0x41d650, {0x41ce65, 0x41cf0b, 0x41d2b0, 0x41cebd, 0x41ceda, 0x41cf0b});
        // These five words for 'p' fill 0x41d63c up to 0x41d650, where the six words for '+'
        // start. A sixth word here would overwrite the '+' target of tool 1.
        put_words(0x41d63c, {0x41cd66, 0x41cd06, 0x41cdee, 0x41cdbd, 0x41cdbd});
        // Mouse buttons: left, right and middle presses and releases, then the two exits.
        put_words(0x41d680, {0x41d484, 0x41d49f, kExit0, 0x41d444, 0x41d464, kExit1, 0x41d4b5, 0x41d4cb});
        // The rectangle is left, top, width and height, so the far edges lie at 60 + 520 = 580 and
        // 34 + 340 = 374.
        put_words(ms::kViewRect, {60, 34, 520, 340});
        world().calls.clear();
    }
    static GuestFn recorder_at(uint32_t a);
    // The cast through uint8_t keeps a character above 127 from being sign-extended into a huge
    // class number.
    uint32_t key(char c) { return call_cdecl(kCommand, {kChar, 0, static_cast<uint8_t>(c), 0}); }
    // The message itself carries zeros, so the handler can learn the position only from what
    // put_mouse stored before the call.
    uint32_t move(int32_t x, int32_t y) {
        put_mouse(x, y);
        return call_cdecl(kCommand, {kMouseMove, 0, 0, 0});
    }
    void put_tool(uint32_t tool) { put32(ms::kCommandState, tool); }
};

// A double is handed nothing but the context, so the address it records under has to be part of
// its type. That is why a run-time address needs the switch in recorder_at to find its instance.
template <uint32_t A>
void rec(CpuContext& ctx) {
    record_screen_call(ctx, A);
    return_cdecl(ctx, screen_result_of(A));
}
// Keep this switch in step with the constructor's list. An address added there without a case here
// falls to the default and is recorded under 0x4697b0, so counts for the new address would stay at
// zero.
GuestFn EditMode::recorder_at(uint32_t a) {
    switch (a) {
        case kRecordsTransformB: return rec<kRecordsTransformB>;
        case kWorldHeaderApply: return rec<kWorldHeaderApply>;
        case kMapAdjustByte11: return rec<kMapAdjustByte11>;
        case kMsglogClear: return rec<kMsglogClear>;
        case kMsglogAdd: return rec<kMsglogAdd>;
        case kLogicTable512: return rec<kLogicTable512>;
        case kRotateByMouse: return rec<kRotateByMouse>;
        case kMoveByMouse: return rec<kMoveByMouse>;
        case kMapFillMark: return rec<kMapFillMark>;
        case kProgressInit: return rec<kProgressInit>;
        case kProgressOpC: return rec<kProgressOpC>;
        case kProgressOpF: return rec<kProgressOpF>;
        case kScreen3Leave: return rec<kScreen3Leave>;
        case kScreen3Init: return rec<kScreen3Init>;
        case 0x46a930: return rec<0x46a930>;
        case 0x46a9a0: return rec<0x46a9a0>;
        case 0x42f100: return rec<0x42f100>;
        default: return rec<0x4697b0>;
    }
}

// Both far edges belong to the view: x runs from 60 to 580 and y from 34 to 374, all inclusive.
// One step outside on the left, right or bottom gives no pick, though the handler still answers 1.
TEST_F(EditMode, TheRightAndBottomViewEdgesPick) {
    struct Case {
        int32_t x, y;
        bool picks;
    };
    for (const Case& c : {Case{580, 374, true}, Case{60, 34, true}, Case{59, 200, false}, Case{581, 200, false},
                          Case{300, 375, false}}) {
        world().calls.clear();
        EXPECT_EQ(move(c.x, c.y), 1u);
        EXPECT_EQ(count(kRecordsTransformB), c.picks ? 1u : 0u) << c.x << "," << c.y;
    }
    // A hit gives the edit cell.
    put_object(4, 7, 8, 22400, 25600, 300);
    answer(kRecordsTransformB, kViewTableD + 70 * 4);
    EXPECT_EQ(move(580, 374), 1u);
    ASSERT_FALSE(calls_to(kRecordsTransformB).empty());
    // The pick gets the position relative to the view: 580 - 60 = 520 and 374 - 34 = 340.
    auto args = calls_to(kRecordsTransformB).back().args;
    EXPECT_EQ((std::vector<uint32_t>{args[0], args[1], args[2], args[3], args[4]}),
              (std::vector<uint32_t>{520, 340, 50, 50, 0}));
    EXPECT_EQ(read32(ctx, kEditCell), cell_at(7, 8));
    EXPECT_EQ(read32(ctx, kEditX), 7u);
    // A held left button turns the camera instead.
    write8(ctx, mv::kLeftButton, 1);
    world().calls.clear();
    EXPECT_EQ(move(300, 200), 1u);
    EXPECT_EQ(count(kRotateByMouse), 1u);
    EXPECT_EQ(count(kRecordsTransformB), 0u);
}

TEST_F(EditMode, ClassesFrom120OnGiveZeroWithoutTheTables) {
    // The byte table covers classes 0 to 119, so 120 is the first value that must be turned away
    // before any lookup. The bad word replaces entry 0, the target most classes lead to.
    for (uint32_t cls : {120u, 200u, 255u}) {
        put_words(0x41d4fc, {0x12345678});  // a table that would stop the run if it were read
        EXPECT_EQ(call_cdecl(kCommand, {kChar, 0, cls, 0}), 0u) << cls;
    }
}

// 'X' has no index of its own and takes entry 0. The mouse table counts from message 0x201, so
// 0x203 is its third entry, the exit answering 0, and 0x206 its sixth, the exit answering 1.
// 0x1234 lies beyond the table and gives 0.
TEST_F(EditMode, ExitsAnswerOneOrZero) {
    EXPECT_EQ(key('Z'), 1u);
    EXPECT_EQ(key('X'), 0u);
    EXPECT_EQ(call_cdecl(kCommand, {0x203, 0, 0, 0}), 0u);
    EXPECT_EQ(call_cdecl(kCommand, {0x206, 0, 0, 0}), 1u);
    EXPECT_EQ(call_cdecl(kCommand, {0x204, 0, 0, 0}), 1u);
    EXPECT_EQ(read8(ctx, mv::kRightButton), 1);
    EXPECT_EQ(call_cdecl(kCommand, {0x1234, 0, 0, 0}), 0u);
}

TEST_F(EditMode, TheEditValueReachesTenByPlusOneButNineByADigit) {
    put_tool(4);
    EXPECT_EQ(key('9'), 0u);
    EXPECT_EQ(read8(ctx, ms::kCommandByte), 9);
    // The first press takes 9 to 10 and the other two leave it there, so the limit is checked
    // before adding.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(key('+'), 0u);
    EXPECT_EQ(read8(ctx, ms::kCommandByte), 10);
    EXPECT_EQ(key('3'), 0u);
    EXPECT_EQ(read8(ctx, ms::kCommandByte), 3);
    // Tool 3 has no target in the table: 0, nothing changes.
    put_tool(3);
    EXPECT_EQ(key('+'), 0u);
    EXPECT_EQ(read8(ctx, ms::kCommandByte), 3);
}

TEST_F(EditMode, ByteElevenOfOneCellStopsAt253ByFiveAnd254ByOneAndStaysWhileCellsAreMarked) {
    uint32_t c = cell_at(5, 5);
    put32(kEditCell, c);
    put_tool(5);
    write8(ctx, c + 11, 240);
    // Tool 5 adds 5 only while the byte is below 249, which is why five presses from 240 end at
    // 250.
    for (int i = 0; i < 5; ++i) key('p');
    EXPECT_EQ(read8(ctx, c + 11), 250);  // 240, 245, 250, then 250 is not below 249
    // 248 is the highest value that still takes a step of 5, giving 253. From there '+' can add
    // one more and then stops at 254, so neither key can wrap the byte round to 0.
    write8(ctx, c + 11, 248);
    for (int i = 0; i < 3; ++i) key('p');
    EXPECT_EQ(read8(ctx, c + 11), 253);
    for (int i = 0; i < 3; ++i) key('+');
    EXPECT_EQ(read8(ctx, c + 11), 254);
    // The adjust for marked cells is asked with the step as its argument, and its zero answer is
    // what lets the single edit cell change.
    EXPECT_EQ(calls_to(kMapAdjustByte11).at(0).args[0], 5u);
    answer(kMapAdjustByte11, 1);  // a marked cell took the change
    write8(ctx, c + 11, 7);
    key('+');
    key('p');
    EXPECT_EQ(read8(ctx, c + 11), 7);
}

TEST_F(EditMode, SwitchingToolOneOrTwoDropsTheObjectButKeepsTheUnit) {
    put32(kObjectChosen, 1);
    put32(kUnitChosen, 1);
    put_text(0x4c2034, "Scenery");
    EXPECT_EQ(key('a'), 1u);
    EXPECT_EQ(read32(ctx, ms::kCommandState), 1u);
    EXPECT_EQ(read_guest_cstr(ctx, kCommandText), "Scenery");
    EXPECT_EQ(read32(ctx, kObjectChosen), 0u);
    EXPECT_EQ(read32(ctx, kUnitChosen), 1u);
    EXPECT_EQ(count(kMsglogAdd), 5u);
    EXPECT_EQ(read32(ctx, 0x4fa76c), 0u);
    // The same switch again: no tool, no title.
    EXPECT_EQ(key('a'), 1u);
    EXPECT_EQ(read32(ctx, ms::kCommandState), 0u);
    EXPECT_EQ(read_guest_cstr(ctx, kCommandText), "");
    // Tool 4 keeps the object; a long title is cut to the 68-byte buffer.
    put32(kObjectChosen, 1);
    put_text(0x4c1f18, std::string(100, 'T'));
    // A guard byte right behind the 68-byte title buffer. The 100 characters must be cut to 67
    // plus the closing NUL, and 0x5a must survive.
    write8(ctx, kCommandText + 68, 0x5a);
    EXPECT_EQ(key('e'), 1u);
    EXPECT_EQ(read32(ctx, kObjectChosen), 1u);
    EXPECT_EQ(read_guest_cstr(ctx, kCommandText), std::string(67, 'T'));
    EXPECT_EQ(read8(ctx, kCommandText + 68), 0x5a);
}

TEST_F(EditMode, ChoosingASceneryObjectResetsOnlyTheThirdAngleAndBoundsTheName) {
    put_tool(1);
    write16(ctx, kObjectAngles, 11);
    write16(ctx, kObjectAngles + 2, 22);
    write16(ctx, kObjectAngles + 4, 33);
    // The 22 characters and their NUL take 23 bytes and end just before the word at 0x51425c, so
    // that word can be set without harming the name. The handler's own buffer is 20 bytes, leaving
    // 19 characters and a NUL.
    put_text(0x514245, "a_long_model_name_22ch");  // as long as the dialog's record holds
    put32(0x51425c, 1);
    write8(ctx, kObjectName + 20, 0x77);
    EXPECT_EQ(key('c'), 1u);
    EXPECT_EQ(read16(ctx, kObjectAngles), 11);
    EXPECT_EQ(read16(ctx, kObjectAngles + 2), 22);
    EXPECT_EQ(read16(ctx, kObjectAngles + 4), 0);
    EXPECT_EQ(read_guest_cstr(ctx, kObjectName), "a_long_model_name_2");
    EXPECT_EQ(read8(ctx, kObjectName + 20), 0x77);
    auto dialog = calls_to(kDialogCall).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{dialog[1], dialog[3]}), (std::vector<uint32_t>{0x7f, 0x4647e0}));
    EXPECT_EQ(read32(ctx, kObjectChosen), 1u);
    // A model that cannot be loaded cancels the choice.
    answer(kWorldHeaderApply, 0);
    EXPECT_EQ(key('c'), 1u);
    EXPECT_EQ(read32(ctx, kObjectChosen), 0u);
    EXPECT_EQ(read_guest_cstr(ctx, kObjectName), "");
}

TEST_F(EditMode, TheCellCommandPlacesTheChosenUnitOnAFreeCellOnly) {
    uint32_t c = cell_at(6, 7);
    put32(kEditCell, c);
    put32(kEditX, 6);
    put32(0x4fe2d0, 7);
    put32(kEditHit, 0x02200000);
    put32(kUnitChosen, 1);
    put_tool(6);
    // The insert is a recorder that writes nothing to the map, so the 12 later found at offset 7
    // of the cell was stored there by the handler from this answer.
    answer(screen_at::kEntityInsert, 12);
    record_calls<0x407aa0>();  // world_load_step_c
    EXPECT_EQ(key('k'), 1u);
    EXPECT_EQ(count(0x407aa0), 1u);
    EXPECT_EQ(read16(ctx, c + 7), 12);
    EXPECT_EQ(read8(ctx, 0x5142c8 + 66), 6);
    EXPECT_EQ(read8(ctx, 0x5142c8 + 67), 7);
    auto rule = calls_to(screen_at::kEntityInsert).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{rule[0], rule[1], rule[2]}), (std::vector<uint32_t>{0x5142c8, c, 0xffffffffu}));
    // An occupied cell is left as it is.
    EXPECT_EQ(key('k'), 1u);
    // The first placement left 12 in the cell, so the second press finds it taken. The count
    // staying at 1 shows the insert was not even tried.
    EXPECT_EQ(count(screen_at::kEntityInsert), 1u);
    // Tool 2 marks the edit cell; tool 3 has no cell command.
    put_tool(2);
    EXPECT_EQ(key('k'), 1u);
    EXPECT_EQ(read8(ctx, c), 2);
    put_tool(3);
    EXPECT_EQ(key('k'), 1u);
}

TEST_F(EditMode, LeavingStartsAFreshGameOfKindThree) {
    put32(ms::kCommandMode, 1);
    put_words(ms::kViewRect, {0, 0, 640, 480});
    // Tracing is on just for this key press, since the counts read below come from it.
    ctx.trace_calls = true;
    EXPECT_EQ(key('q'), 1u);
    ctx.trace_calls = false;
    EXPECT_EQ(read32(ctx, ms::kCommandMode), 0u);
    EXPECT_EQ(read32(ctx, ms::kViewRect + 8), 520u);
    EXPECT_EQ(read8(ctx, mv::kGameKind), 3);
    // The kind is stored in place of the progress record's setter, whose own code does not run.
    EXPECT_EQ(ctx.in_place_counts[0x43b730], 1u);
    EXPECT_FALSE(ctx.function_call_counts.contains(0x43b730));
    EXPECT_EQ(read8(ctx, mv::kTurnCounter), 1);
    EXPECT_EQ(read32(ctx, 0x5229d0), 1u);
    // The filtered list keeps repeats, so equality proves one call each as well as the order: the
    // progress record is set up before the old screen is left and the next one started.
    EXPECT_EQ(
        order_of({kProgressInit, kProgressOpC, kProgressOpF, kScreen3Leave, kScreen3Init, screen_at::kScreen3Main}),
        (std::vector<uint32_t>{kProgressInit, kProgressOpC, kProgressOpF, kScreen3Leave, kScreen3Init,
                               screen_at::kScreen3Main}));
}

}  // namespace
}  // namespace recomp::test
