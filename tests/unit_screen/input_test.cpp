// The unit screen's window messages.
#include <gtest/gtest.h>

#include <vector>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "support/game_fixture_unit_screen.h"

namespace recomp::test {
namespace {

using namespace unit_at;

// Sends window messages to the unit screen's handler and checks its result, the request it writes
// for the caller, guest state and the calls it makes. A message passes shared services first, and
// one of them may consume it; otherwise it goes on by message number, page, focused record and key
// class. The fixture makes those services decline by default, so a test reaches the screen's own
// handling unless it changes an answer. State such as the selection, the right button and the
// typed code carries over from one message to the next, so the order of sends within a test
// matters.
constexpr uint32_t kInput = 0x454fb0, kRedrawEntry = 0x454390, kRedraw = 0x4543a0, kSceneClose = 0x457180,
                   kEnterMission = 0x45d0f0, kSelectionShow = 0x45c6d0, kPreset = 0x45d130, kClick = 0x45a770;
// Callees of the handler that tests answer, count or put in order.
constexpr uint32_t kFallback = 0x461d00, kOptionsMouse = 0x460520, kScreen1Redraw = 0x44b580, kMusic = 0x42c130,
                   kHandleMessage = 0x481530, kEndA = 0x4819f0, kEndB = 0x481a00, kTextClear = 0x481dc0,
                   kEditChar = 0x4392e0, kScriptTextB = 0x43d5c0, kCursorShape = 0x45f270, kReadPosition = 0x45ef50,
                   kRecordValue = 0x433950, kCursorShow = 0x45f200, kClientOrigin = 0x461e20,
                   kClassifyVirtual = 0x47eea0, kClassifyControl = 0x47efa0, kHandleKey = 0x4818f0,
                   kCursorSelect = 0x45f030, kOpE = 0x43e5e0, kNextRecord = 0x43abb0, kPreviousRecord = 0x43ac10,
                   kMarkCell = 0x4313e0, kSidePoints = 0x43b0a0, kMarkGroup = 0x4786e0, kCameraSet = 0x403560,
                   kPathScan = 0x431420, kPanelRedraw = 0x43c500, kSetPosition = 0x45eef0,
                   kMarkPosition = 0x45eed0, kSceneActive = 0x4658a0;

// Fixture that starts on the map page, 6, in a game of kind 3, with the shared services declining
// messages.
class Input : public UnitScreenTest {
protected:
    Input() {
        put_input_tables();
        for (uint32_t a : {kRedrawEntry, kRedraw, kSceneClose, kEnterMission, kSelectionShow})
            double_translation(a);
        // A zero here means "not handled". A nonzero answer from one of these can end the message
        // before the screen sees it.
        answer(kFallback, 0);
        answer(kHandleMessage, 0);
        answer(kEndA, 0);
        answer(kEndB, 0);
        answer(kEditChar, 0);
        answer(kSceneActive, 0);
        // This effect and the next one model the drag mark: one puts the pointer back on the mark,
        // the other records the pointer as the mark. The drag test depends on both.
        effect(kSetPosition, [](CpuContext& c) {
            write32(c, mouse_x, read32(c, mark_x));
            write32(c, mouse_y, read32(c, mark_y));
            return 1u;
        });
        effect(kMarkPosition, [](CpuContext& c) {
            write32(c, mark_x, read32(c, mouse_x));
            write32(c, mark_y, read32(c, mouse_y));
            return 1u;
        });
        write8(ctx, kind, 3);
        put32(page, 6);
        next = guest_alloc(ctx, 4);
    }
    // Clears the call record and the request first, so counts and next_request() describe only the
    // latest message. Guest state is kept, which lets a test build up a sequence.
    uint32_t send(uint32_t message, uint32_t wparam = 0, uint32_t lparam = 0) {
        forget_calls();
        put32(next, 0);
        return call_cdecl(kInput, {message, next, wparam, lparam});
    }
    uint32_t next_request() const { return read32(ctx, next); }
    // Makes both classifiers write the given class through their third argument, so that a test
    // picks an action directly and needs no real key code. The class is captured by value because
    // the effect outlives this call.
    void key_class(uint8_t k) {
        auto write_class = [k](CpuContext& c) {
            write8(c, arg(c, 2), k);
            return 1u;
        };
        effect(kClassifyVirtual, write_class);
        effect(kClassifyControl, write_class);
    }
    // Sends a key-down message, which goes through the virtual-key classifier. The class stays set
    // for later messages.
    uint32_t press_key(uint8_t action) {
        key_class(action);
        return send(0x100);
    }
    void mouse(int32_t x, int32_t y) {
        put32(mouse_x, static_cast<uint32_t>(x));
        put32(mouse_y, static_cast<uint32_t>(y));
    }
    // A map cell under the mouse with the object byte.
    uint32_t cell_with(uint8_t object, uint8_t x = 4, uint8_t y = 5) {
        // Cells are 32 bytes apart by object number, so different objects never share one: object
        // 9 is at 0x07000120 and object 12 at 0x07000180.
        uint32_t cell = 0x07000000 + 32 * object;
        write8(ctx, cell + 9, x);
        write8(ctx, cell + 10, y);
        write8(ctx, cell + 11, object);
        put32(hover_cell, cell);
        return cell;
    }
    // Guest address of the word through which the handler returns its request.
    uint32_t next = 0;
};

TEST_F(Input, AClickInsideTheMapViewPicksTheObject) {
    put32(selected, 0xFFFFFFFFu);
    struct Case {
        int32_t x, y;
        bool picks;
    };
    // The edges are inclusive: x from 65 to 583 and y from 57 to 363. The misses lie one step
    // outside each edge.
    for (Case c : {Case{583, 100, true}, Case{300, 363, true}, Case{65, 57, true}, Case{64, 100, false},
                   Case{300, 56, false}, Case{584, 100, false}, Case{300, 364, false}}) {
        // The selection is cleared for each case, because a second click on object 9 would enter
        // the mission and not pick it again.
        put32(selected, 0xFFFFFFFFu);
        cell_with(9, 4, 5);
        mouse(c.x, c.y);
        uint32_t result = send(0x201);
        EXPECT_EQ(result, c.picks ? 0u : 1u) << c.x << "," << c.y;
        EXPECT_EQ(read32(ctx, selected), c.picks ? 9u : 0xFFFFFFFFu) << c.x << "," << c.y;
        EXPECT_EQ(count(kSelectionShow), c.picks ? 1u : 0u);
        if (c.picks) {
            EXPECT_EQ(read8(ctx, selected_cell), 4u);
            EXPECT_EQ(read8(ctx, selected_cell + 1), 5u);
            EXPECT_EQ(calls_to(kSelectionShow)[0].args[0], 9u);
        }
    }
    // The pointer is inside the view from here on, so only the missing cell or the zero object
    // byte can prevent the pick.
    put32(hover_cell, 0);  // no cell under the mouse
    mouse(300, 200);
    EXPECT_EQ(send(0x201), 1u);
    cell_with(0);  // a cell without an object
    EXPECT_EQ(send(0x201), 1u);
    EXPECT_EQ(count(kSelectionShow), 0u);
}

// The first click selects and returns 0. A click on the object already selected tries to enter the
// mission and returns 1.
TEST_F(Input, TheSameObjectPickedTwiceEntersTheMission) {
    put32(selected, 0xFFFFFFFFu);
    mouse(300, 200);
    cell_with(9);
    EXPECT_EQ(send(0x201), 0u);
    EXPECT_EQ(send(0x201), 1u);
    EXPECT_EQ(count(kEnterMission), 1u);
    EXPECT_EQ(next_request(), 0xFFFFFFFFu);
    // The request follows the result of the entry: 0xFFFFFFFF when it succeeds, and still zero
    // when it is refused. The selection is still 9 here, so this third click tries to enter again.
    answer(kEnterMission, 0);
    send(0x201);
    EXPECT_EQ(next_request(), 0u);
    cell_with(12, 7, 8);  // another object replaces the selection
    EXPECT_EQ(send(0x201), 0u);
    EXPECT_EQ(read32(ctx, selected), 12u);
    EXPECT_EQ(read8(ctx, selected_cell), 7u);
    EXPECT_EQ(count(kEnterMission), 0u);
}

// With a record in focus, a left press goes to that record with the request pointer, and the
// record's action supplies the request.
TEST_F(Input, AFocusedRecordTakesTheClickFirst) {
    put32(focused, 3);
    effect(kClick, [](CpuContext& c) {
        write32(c, arg(c, 1), 16);
        return 1u;
    });
    EXPECT_EQ(send(0x201), 1u);
    auto click = calls_to(kClick);
    ASSERT_EQ(click.size(), 1u);
    EXPECT_EQ(click[0].args[0], 3u);
    EXPECT_EQ(next_request(), 16u);
    EXPECT_EQ(calls_to(kOpE).at(0).args[0], 1u);
    answer(kClick, 0);  // no action taken: the request stays
    effect(kClick, nullptr);
    world().effects.erase(kClick);
    send(0x201);
    // Nothing writes the request now, so it keeps the zero that send() put there.
    EXPECT_EQ(next_request(), 0u);
}

TEST_F(Input, ADragStepTurnsTheViewAndSwallowsExactlyTheNextMove) {
    mouse(200, 100);
    EXPECT_EQ(send(0x204), 1u);  // right press on the map page marks the position
    EXPECT_EQ(read8(ctx, right_button), 1u);
    EXPECT_EQ(calls_to(kCursorShape).at(0).args[0], 0u);
    // From the mark at 200, 100 the pointer moves 30 right and 10 up. That gives 30 * 2 = 60 for
    // the x step and -10 * -50 = 500 for the y step.
    mouse(230, 90);
    put32(map_redraw, 0);
    EXPECT_EQ(send(0x200), 1u);
    EXPECT_EQ(read32(ctx, map_redraw), 1u);
    EXPECT_EQ(static_cast<int32_t>(read32(ctx, view_dx)), 60);
    EXPECT_EQ(static_cast<int32_t>(read32(ctx, view_dy)), 500);
    // Moving the pointer back causes a move message of its own. pointer_warp marks that message so
    // that it is not taken for another step.
    EXPECT_EQ(read32(ctx, mouse_x), 200u);  // the pointer went back on the mark
    EXPECT_EQ(read32(ctx, pointer_warp), 1u);
    // Zeroing the step shows that the swallowed move neither reads the position nor writes a new
    // step.
    put32(view_dx, 0);
    EXPECT_EQ(send(0x200), 1u);  // the move that the warp caused
    EXPECT_EQ(count(kReadPosition), 0u);
    EXPECT_EQ(read32(ctx, view_dx), 0u);
    EXPECT_EQ(read32(ctx, pointer_warp), 0u);
    // The mark is still at x 200, so 190 is a step of -10 and gives -20.
    mouse(190, 100);
    send(0x200);
    EXPECT_EQ(static_cast<int32_t>(read32(ctx, view_dx)), -20);
    send(0x200);  // swallowed
    EXPECT_EQ(send(0x205), 1u);
    EXPECT_EQ(read8(ctx, right_button), 0u);
    EXPECT_EQ(calls_to(kCursorShape).at(0).args[0], 1u);
    // With the button up, a move leaves the last step at -20 and goes to the panel redraw.
    mouse(100, 100);
    send(0x200);  // no drag without the button
    EXPECT_EQ(static_cast<int32_t>(read32(ctx, view_dx)), -20);
    EXPECT_EQ(calls_to(kPanelRedraw).at(0).args[0], 100u);
}

TEST_F(Input, KeysAndButtonsOnTheScenePageEndIt) {
    put32(page, 8);
    for (uint32_t message : {0x100u, 0x102u, 0x201u, 0x204u}) {
        // A close that succeeds leaves the request at zero; one that answers 0 makes the handler
        // request 4.
        answer(kSceneClose, 1);
        EXPECT_EQ(send(message), 1u) << message;
        EXPECT_EQ(count(kSceneClose), 1u) << message;
        EXPECT_EQ(calls_to(kCursorSelect).at(0).args[0], 0u);
        EXPECT_EQ(next_request(), 0u);
        answer(kSceneClose, 0);
        send(message);
        EXPECT_EQ(next_request(), 4u) << message;
    }
    send(0x203);  // a double click goes the left press's way, not the scene's
    EXPECT_EQ(count(kSceneClose), 0u);
}

// Class 4 opens the entry with its starting text, 5 appends, and 6 to 9 each run an action if the
// text matches. A match also closes the entry, while a mismatch leaves text and entry open.
TEST_F(Input, TypedCodesOpenAppendAndAct) {
    put32(code_entry, 0);
    write_guest_cstr(ctx, code_buffer, "");
    // While the entry is closed, neither appending nor an action has any effect.
    press_key(5);  // append while closed: nothing
    EXPECT_EQ(get_cstr(code_buffer), "");
    press_key(6);  // an action while closed: nothing
    EXPECT_EQ(count(kMarkCell), 0u);
    press_key(4);
    EXPECT_EQ(read32(ctx, code_entry), 1u);
    EXPECT_EQ(get_cstr(code_buffer), "a");
    press_key(5);
    press_key(7);  // "ab" does not match: entry stays open
    EXPECT_EQ(count(kSidePoints), 0u);
    EXPECT_EQ(read32(ctx, code_entry), 1u);
    // The text grows from "a" to "ab" to "abb", and only the last one matches.
    press_key(5);
    EXPECT_EQ(get_cstr(code_buffer), "abb");
    press_key(7);
    auto points = calls_to(kSidePoints);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].args[0], 0u);
    EXPECT_EQ(points[0].args[1], 500u);
    EXPECT_EQ(read32(ctx, code_entry), 0u);
    struct Action {
        uint8_t key;
        uint32_t address;
    };
    // The match closed the entry, so each action needs the whole code typed again from the opening
    // key.
    for (Action a : {Action{6, kMarkCell}, Action{8, kMarkGroup}}) {
        press_key(4);
        press_key(5);
        press_key(5);
        press_key(a.key);
        EXPECT_EQ(count(a.address), 1u);
        EXPECT_EQ(read32(ctx, code_entry), 0u);
    }
}

TEST_F(Input, TheCameraCodeMovesToTheNextMissionsPreset) {
    put32(mission_byte, 10);
    // Six different words show which camera values the preset replaces: the first three change and
    // 4, 5, 6 must reach the camera call untouched.
    put_words(camera_x, {1, 2, 3, 4, 5, 6});
    put32(view_turn, 9);
    double_translation(kPreset);
    effect(kPreset, [](CpuContext& c) {
        write32(c, arg(c, 1), 100);
        write32(c, arg(c, 2), 200);
        write32(c, arg(c, 3), 300);
        return 1u;
    });
    press_key(4);
    press_key(5);
    press_key(5);
    press_key(9);
    EXPECT_EQ(read32(ctx, mission_byte), 11u);
    // The mission byte is raised before the preset is chosen: 10 becomes 11, and 50 + 11 gives
    // code 61.
    EXPECT_EQ(calls_to(kPreset).at(0).args[0], 61u);
    auto cam = calls_to(kCameraSet).at(0);
    EXPECT_EQ(std::vector<uint32_t>(cam.args.begin(), cam.args.begin() + 6),
              (std::vector<uint32_t>{100, 200, 300, 4, 5, 6}));
    EXPECT_EQ(read32(ctx, view_turn), 0u);
    // The redraw has to follow the camera change to show the new position; the path scan comes
    // last and gets the new mission number.
    EXPECT_EQ(order_of({kCameraSet, kRedraw, kPathScan}), (std::vector<uint32_t>{kCameraSet, kRedraw, kPathScan}));
    EXPECT_EQ(calls_to(kPathScan)[0].args[0], 11u);
}

TEST_F(Input, AnAppendThatWouldNotFitLeavesTheCodeAsItWas) {
    put32(code_entry, 1);
    write_guest_cstr(ctx, code_buffer, "abcdefghij");  // 10 characters: one more fits
    // The block holds 12 bytes, 11 characters and the terminator. This byte is where the
    // terminator must land after the append; if it were not written, the text would run on past
    // the "b".
    write8(ctx, code_buffer + 11, 0x5a);
    press_key(5);
    EXPECT_EQ(get_cstr(code_buffer), "abcdefghijb");
    press_key(5);  // a twelfth character would not fit
    EXPECT_EQ(get_cstr(code_buffer), "abcdefghijb");
    // 9 characters, 3 more and the terminator need 13 bytes, so the append is refused as a whole
    // and not cut short.
    put_text(code_append, "xyz");
    write_guest_cstr(ctx, code_buffer, "abcdefghi");
    press_key(5);
    EXPECT_EQ(get_cstr(code_buffer), "abcdefghi");
    EXPECT_EQ(read8(ctx, code_buffer + 12), read8(ctx, 0x510e00));  // nothing past the block was written
    put_text(code_start, "a-very-long-start");  // the opening text is cut to the buffer
    press_key(4);
    // Opening differs from appending: a starting text that is too long is cut to its first 11
    // characters.
    EXPECT_EQ(get_cstr(code_buffer), "a-very-long");
}

// Classes 2 and 3 move the focus to the next or previous record, and class 1 activates the focused
// one as a click would, passing the record and the request pointer.
TEST_F(Input, FocusKeysAndActivation) {
    put32(focused, 2);
    EXPECT_EQ(press_key(2), 1u);
    EXPECT_EQ(order_of({kNextRecord, kOpE, kScriptTextB}), (std::vector<uint32_t>{kNextRecord, kOpE, kScriptTextB}));
    // Moving the focus by key passes 0 here, whereas a click on a focused record passes 1.
    EXPECT_EQ(calls_to(kOpE)[0].args[0], 0u);
    EXPECT_EQ(press_key(3), 1u);
    EXPECT_EQ(count(kPreviousRecord), 1u);
    effect(kClick, [](CpuContext& c) {
        write32(c, arg(c, 1), 4);
        return 1u;
    });
    EXPECT_EQ(press_key(1), 1u);
    EXPECT_EQ(calls_to(kClick).at(0).args[0], 2u);
    EXPECT_EQ(next_request(), 4u);
    // With no record in focus, activation is still consumed with 1 but does nothing.
    put32(focused, 0xFFFFFFFFu);
    EXPECT_EQ(press_key(1), 1u);
    EXPECT_EQ(count(kClick), 0u);
    EXPECT_EQ(count(kCursorSelect), 0u);
}

TEST_F(Input, KeyClassesAndUnassignedActions) {
    // Class 121 is accepted without an action, while class 10 is reported and returns 0. Key-down
    // and character messages each use their own classifier.
    key_class(121);
    EXPECT_EQ(send(0x100), 1u);
    EXPECT_EQ(count(kClassifyVirtual), 1u);
    uint32_t result = 1;
    key_class(10);
    EXPECT_EQ(reports_during([&] { result = send(0x102); }), 1u);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(count(kClassifyControl), 1u);
    EXPECT_EQ(press_key(11), 1u);
    EXPECT_EQ(press_key(0), 1u);  // the text-entry key outside a network game
    EXPECT_EQ(count(kHandleKey), 0u);
    // The same key reaches the text handler only in a game of kind 2.
    write8(ctx, kind, 2);
    press_key(0);
    EXPECT_EQ(count(kHandleKey), 1u);
}

TEST_F(Input, WindowMessages) {
    put32(run_flag, 1);
    // A paint message returns 0 either way; the record value decides only whether the screen is
    // redrawn.
    answer(kRecordValue, 1);
    EXPECT_EQ(send(0x0f), 0u);
    EXPECT_EQ(count(kRedrawEntry), 1u);
    answer(kRecordValue, 0);
    EXPECT_EQ(send(0x0f), 0u);
    EXPECT_EQ(count(kRedrawEntry), 0u);
    // A position change redraws even though the record value is still 0, and updates the client
    // origin first so that the redraw uses the new one.
    EXPECT_EQ(send(0x47), 0u);
    EXPECT_EQ(order_of({kClientOrigin, kRedrawEntry}), (std::vector<uint32_t>{kClientOrigin, kRedrawEntry}));
    EXPECT_EQ(send(0x20), 1u);
    EXPECT_EQ(count(kCursorShow), 1u);
    // An unknown message takes the fallback's answer: 0 here.
    EXPECT_EQ(send(0x1234), 0u);
    answer(kFallback, 1);
    EXPECT_EQ(send(0x1c), 1u);
    EXPECT_EQ(count(kMusic), 0u);
}

// Services that run ahead of the screen's own handling, tried one at a time. Message 0x1234 has no
// handling of its own, so what is recorded comes from these services.
TEST_F(Input, SharedServicesComeFirst) {
    effect(kOptionsMouse, [](CpuContext& c) {
        write32(c, arg(c, 3), 4);
        return 1u;
    });
    send(0x1234);
    EXPECT_EQ(count(kScreen1Redraw), 1u);
    // The shared redraw runs on page 6 but not on page 2.
    put32(page, 2);
    send(0x1234);
    EXPECT_EQ(count(kScreen1Redraw), 0u);
    answer(kSceneActive, 1);
    put32(page, 6);
    send(0x1234);
    EXPECT_EQ(count(kOptionsMouse), 0u);  // not while a model scene is active
    answer(kSceneActive, 0);

    // In a game of kind 2 an end signal consumes the message, clears the text and leaves request
    // 4.
    write8(ctx, kind, 2);
    answer(kEndB, 1);
    EXPECT_EQ(send(0x1234), 1u);
    EXPECT_EQ(count(kTextClear), 1u);
    EXPECT_EQ(next_request(), 4u);
    answer(kEndB, 0);
    // A key taken by the message handler never reaches classification.
    answer(kHandleMessage, 1);
    EXPECT_EQ(send(0x100), 1u);
    EXPECT_EQ(count(kClassifyVirtual), 0u);
    answer(kHandleMessage, 0);

    // A character taken by the focused record's editor returns 2, which sets it apart from the
    // usual 0 and 1.
    put32(focused, 5);
    answer(kEditChar, 1);
    put32(editing, 0);
    EXPECT_EQ(send(0x102, 'a'), 2u);
    EXPECT_EQ(count(kReadPosition), 1u);
    EXPECT_EQ(calls_to(kCursorShape).at(0).args[0], 1u);
    EXPECT_EQ(calls_to(kScriptTextB).at(0).args[0], 5u);
    // The pointer position is read only when editing was not yet on, so the second character skips
    // that step.
    put32(editing, 1);
    EXPECT_EQ(send(0x102, 'a'), 2u);
    EXPECT_EQ(count(kReadPosition), 0u);
}

}  // namespace
}  // namespace recomp::test
