// The unit screen's window messages: the services every screen shares, then its own keys, clicks, map picks,
// right-button drags of the map view, the model-scene page's end and the typed codes.
#include <string>

#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/unit_screen/unit_screen.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

// What the window procedure does with the handler's result.
constexpr uint32_t kNotConsumed = 0, kConsumed = 1, kConsumedZero = 2;
// The value left in *next when the object already selected on the map is clicked again and the
// mission is entered.
constexpr uint32_t kLeaveRequest = 4, kPickedAgain = kNone;
constexpr uint32_t kMapRedrawCode = 4;  // the settings bar's code that redraws the map page

// The button range covers left press, release and double-click, then right press and release. A
// right double-click (0x206) lies outside it and is not handled as a button.
constexpr uint32_t kPaint = 0x0f, kSetCursor = 0x20, kWindowPosChanged = 0x47, kKeyDown = 0x100, kChar = 0x102,
                   kMouseMove = 0x200, kFirstButton = 0x201, kLastButton = 0x205;

// The key switch: the class byte (0 to 120) picks an index into the action table; the actions are named by
// their blocks.
constexpr uint32_t kKeyIndex = 0x455854, kKeyActions = 0x455824, kLastKeyClass = 120;
// These are code addresses as they stand in the guest's table, so the switch in key() compares
// what it reads from there with them directly.
constexpr uint32_t kKeyTextEntry = 0x4551d0, kKeyActivate = 0x4551fc, kKeyNext = 0x4554f9, kKeyPrevious = 0x4554f2,
                   kKeyOpenCode = 0x45526a, kKeyAppend = 0x4552a3, kKeyMarkCell = 0x4552e7,
                   kKeySidePoints = 0x45534c, kKeyMarkGroup = 0x4553ba, kKeyCamera = 0x455425,
                   kKeyReport = 0x455148, kKeyNothing = 0x455813;
// The mouse-button switch (messages 0x201 to 0x205) and its blocks.
constexpr uint32_t kButtonActions = 0x4558d0;
constexpr uint32_t kLeftPress = 0x4555d3, kLeftRelease = 0x45576f, kRightPress = 0x45578d, kRightRelease = 0x4557f0;

// The typed codes: the opening text, the appended text and the code word.
constexpr uint32_t kCodeStart = 0x4ca864, kCodeAppend = 0x4ca860, kCodeWord = 0x4ca85c;
constexpr uint32_t kCheatSide = 0, kCheatPoints = 500, kCheatGroup = 0, kCheatGroupValue = 5;
constexpr uint32_t kPresetCodeBase = 50;

// A drag step: the turn and the height change per pixel of mouse movement.
constexpr int32_t kDragTurn = 2, kDragHeight = -50;
// The map's 3D view, inclusive bounds of a pick.
constexpr int32_t kPickLeft = 65, kPickRight = 583, kPickTop = 57, kPickBottom = 363;

struct Result {
    // One of the three results above; it is ignored when jump is set.
    uint32_t value;
    uint32_t jump = 0;  // a table entry naming a block of other code, which then ends the call
};

// Here next is the guest address of the caller's variable. It is written only when there is
// something to ask for, so otherwise the caller's own value stays.
void set_next(CpuContext& ctx, uint32_t next, uint32_t value) { write32(ctx, next, value); }

// The model-scene page's end on a key or a button: closing it, or leaving for the main menu.
uint32_t end_scene_page(CpuContext& ctx, uint32_t here, uint32_t next) {
    call_game(ctx, kCursorSelect, here, {0});
    // An answer of 0 from the close turns into a request to leave the screen; with any other
    // answer the unit screen goes on.
    if (call_game(ctx, kSceneClose, here) == 0) set_next(ctx, next, kLeaveRequest);
    return kConsumed;
}

// Hands the focused text record to the click dispatch.
void activate(CpuContext& ctx, uint32_t here, uint32_t next, uint32_t focused) {
    call_reported(ctx, kPanelOpE, here, {1});
    GuestLocals code(ctx, 4);
    // Cleared first, so that a click which answers nonzero without storing a code passes on 0 and
    // not leftover stack contents. When the click answers 0, *next is left alone.
    write32(ctx, code.at, 0);
    if (call_game(ctx, kClick, here, {focused, code.at}) != 0) set_next(ctx, next, read32(ctx, code.at));
}

uint32_t focused_record(const CpuContext& ctx) { return read32(ctx, kFocusedRecord); }

// --- Typed codes ---
std::string code_text(const CpuContext& ctx) {
    std::string text;
    // The read is bounded by the buffer's size, so a buffer without a NUL still gives a text of
    // limited length.
    for (uint32_t i = 0; i < S::code_buffer_size; ++i) {
        char c = static_cast<char>(read8(ctx, S::code_buffer + i));
        if (c == '\0') break;
        text += c;
    }
    return text;
}
bool code_matches(const CpuContext& ctx) {
    // The typed text must equal the code word exactly, including case, and code entry must still
    // be open. Leftover text in the buffer does nothing once the entry is closed.
    return read32(ctx, S::code_entry) != 0 && code_text(ctx) == read_guest_cstr(ctx, kCodeWord);
}
// The appended text when it fits behind the typed code (11 characters and the NUL); otherwise the code stays.
void append_code(CpuContext& ctx) {
    std::string text = code_text(ctx) + read_guest_cstr(ctx, kCodeAppend);
    if (text.size() >= S::code_buffer_size) return;
    write_guest_cstr(ctx, S::code_buffer, text);
}
void camera_code(CpuContext& ctx, uint32_t here) {
    // Each use moves on by one: a stored value of 2 becomes 3, loads preset 53 and scans the path
    // for 3.
    uint32_t mission_byte = read32(ctx, S::mission_byte) + 1;
    write32(ctx, S::mission_byte, mission_byte);
    // The preset fills the three camera coordinates through their addresses, so it has to run
    // before set_screen_camera. The turn is also cleared before the redraw, so that the new view
    // is drawn without the old rotation.
    call_game(ctx, kCameraPreset, here, {mission_byte + kPresetCodeBase, S::camera_x, S::camera_y, S::camera_z});
    set_screen_camera(ctx, here);
    write32(ctx, S::view_turn, 0);
    call_game(ctx, kRedraw, here);
    call_game(ctx, kMapPathScan, here, {read32(ctx, S::mission_byte)});
}
// Runs one action for a matching code. A code that doesn't match yet leaves the entry open, so
// typing can go on.
void code_action(CpuContext& ctx, uint32_t here, uint32_t block) {
    if (!code_matches(ctx)) return;
    switch (block) {
        case kKeyMarkCell: call_game(ctx, kMapMarkFirstByte11, here); break;
        case kKeySidePoints: call_game(ctx, kProgressSidePointsSet, here, {kCheatSide, kCheatPoints}); break;
        case kKeyMarkGroup: call_game(ctx, kEntityStoreMarkGroup, here, {kCheatGroup, kCheatGroupValue}); break;
        // key() passes only four blocks to this function, so what remains here is kKeyCamera.
        default: camera_code(ctx, here); break;
    }
    // Closing the entry makes each code good for one action; the next one needs the opening key
    // and the whole code again.
    write32(ctx, S::code_entry, 0);
}

// The helper changes the focused record, so the record is read only after it has run, and the text
// shown belongs to the new focus.
void move_focus(CpuContext& ctx, uint32_t here, uint32_t helper) {
    call_game(ctx, helper, here);
    call_reported(ctx, kPanelOpE, here, {0});
    call_game(ctx, kPanelScriptTextB, here, {focused_record(ctx)});
}

Result key(CpuContext& ctx, uint32_t here, uint32_t message, uint32_t next, uint32_t wparam, uint32_t lparam) {
    // On the scene page every key message ends the scene, before the key is even classified.
    if (page(ctx) == kScenePage) return {end_scene_page(ctx, here, next)};
    uint32_t key_class = 0;
    {
        // The inner braces end the guest local before any action runs or a block is handed back
        // for the final jump. The cleared byte gives class 0 if the classifier stores nothing.
        GuestLocals class_byte(ctx, 4);
        write32(ctx, class_byte.at, 0);
        call_game(ctx, (message & 0xffff) == kKeyDown ? kClassifyVirtualKey : kClassifyControlKey, here,
                  {wparam, lparam, class_byte.at});
        key_class = read8(ctx, class_byte.at);
    }
    // The index table has entries for classes 0 to 120 only; a larger class would read past its
    // end, so the key is swallowed.
    if (key_class > kLastKeyClass) return {kConsumed};
    // Two lookups: the class picks a byte, and that byte picks a 4-byte block address. An index
    // byte of 3, for example, reads the address at kKeyActions + 12.
    uint32_t block = read32(ctx, kKeyActions + 4 * read8(ctx, kKeyIndex + key_class));
    switch (block) {
        case kKeyTextEntry:
            if (game_kind(ctx) == kNetworkGame) call_game(ctx, kTextinputHandleKey, here, {message, next, wparam, lparam});
            return {kConsumed};
        case kKeyActivate: {
            uint32_t focused = focused_record(ctx);
            if (focused == kNone) return {kConsumed};
            call_game(ctx, kCursorSelect, here, {1});
            activate(ctx, here, next, focused);
            return {kConsumed};
        }
        case kKeyNext: move_focus(ctx, here, kTextRecordNext); return {kConsumed};
        case kKeyPrevious: move_focus(ctx, here, kTextRecordPrevious); return {kConsumed};
        case kKeyOpenCode:
            // Opening again restarts the code: the buffer is overwritten with the opening text,
            // whatever was typed before.
            write32(ctx, S::code_entry, 1);
            copy_text_cut(ctx, S::code_buffer, kCodeStart, S::code_buffer_size);
            return {kConsumed};
        case kKeyAppend:
            if (read32(ctx, S::code_entry) != 0) append_code(ctx);
            return {kConsumed};
        case kKeyMarkCell:
        case kKeySidePoints:
        case kKeyMarkGroup:
        case kKeyCamera: code_action(ctx, here, block); return {kConsumed};
        // The one key action here that reports the message as not consumed.
        case kKeyReport: report(ctx, here, {}); return {kNotConsumed};
        case kKeyNothing: return {kConsumed};
        // A block not handled here goes back to screen2_input, which jumps to it; the 0 is not
        // used as a result.
        default: return {0, block};
    }
}

uint32_t mouse_move(CpuContext& ctx, uint32_t here) {
    // The flag is set below whenever a drag puts the pointer back. The next move message is then
    // dropped once, since it would otherwise be counted as a drag in the opposite direction.
    if (read32(ctx, kPointerWarp) != 0) {
        write32(ctx, kPointerWarp, 0);
        return kConsumed;
    }
    if (read32(ctx, kTextEditing) != 0) return kConsumed;
    call_game(ctx, kMouseReadPosition, here);
    int32_t x = read_i32(ctx, kMouseX), y = read_i32(ctx, kMouseY);
    call_game(ctx, kPanelRedraw, here, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
    if (page(ctx) == kMapPage && read8(ctx, kMouseRight) == 1) {
        write32(ctx, S::map_redraw, 1);
        // Movement is measured from the marked position. With the mark at (300, 200) and the mouse
        // at (303, 198), view_dx is 3 * 2 = 6 and view_dy is -2 * -50 = 100. Negative values are
        // stored as their 32-bit pattern.
        write32(ctx, S::view_dx, static_cast<uint32_t>((x - read_i32(ctx, kMouseMarkX)) * kDragTurn));
        write32(ctx, S::view_dy, static_cast<uint32_t>((y - read_i32(ctx, kMouseMarkY)) * kDragHeight));
        // The pointer is moved only after both differences are taken, and the flag makes the
        // following move message be ignored.
        call_game(ctx, kMouseSetPosition, here);
        write32(ctx, kPointerWarp, 1);
    }
    return kConsumed;
}

uint32_t left_press(CpuContext& ctx, uint32_t here, uint32_t next) {
    call_game(ctx, kCursorSelect, here, {1});
    write8(ctx, kMouseLeft, 1);
    call_game(ctx, kMouseMarkPosition, here);
    uint32_t focused = focused_record(ctx);
    // A focused text record takes the click on every page, so the map below it is never picked at
    // the same time.
    if (focused != kNone) {
        activate(ctx, here, next, focused);
        return kConsumed;
    }
    if (page(ctx) != kMapPage) return kConsumed;
    int32_t x = read_i32(ctx, kMouseX), y = read_i32(ctx, kMouseY);
    uint32_t cell = read32(ctx, S::hover_cell);
    // hover_cell holds the address of the cell under the mouse, with 0 for none, so it must be
    // tested before the object byte is read through it.
    if (x < kPickLeft || x > kPickRight || y < kPickTop || y > kPickBottom || cell == 0) return kConsumed;
    uint32_t object = read8(ctx, cell + kCellObject);
    if (object == 0) return kConsumed;
    // The first click on an object selects it and the second enters its mission. The leave value
    // is set only if entering answers nonzero.
    if (read32(ctx, S::selected) == object) {
        if (call_game(ctx, kEnterMission, here) != 0) set_next(ctx, next, kPickedAgain);
        return kConsumed;
    }
    write32(ctx, S::selected, object);
    write8(ctx, S::selected_cell, read8(ctx, cell + kCellX));
    write8(ctx, S::selected_cell + 1, read8(ctx, cell + kCellY));
    call_reported(ctx, kMapSelectionShow, here, {object});
    // A new selection is the one path of this function that answers not consumed.
    return kNotConsumed;
}

Result button(CpuContext& ctx, uint32_t here, uint32_t message, uint32_t next) {
    // The caller has already masked the message and checked its range, which keeps the index
    // between 0 and 4. Message 0x204 reads the fourth address, at offset 12.
    uint32_t block = read32(ctx, kButtonActions + 4 * (message - kFirstButton));
    switch (block) {
        case kLeftPress:
            if (read32(ctx, kTextEditing) != 0) return {kConsumed};
            // Only a plain left press ends the scene; another message that the table sends to this
            // block goes on to left_press.
            if (message == kFirstButton && page(ctx) == kScenePage) return {end_scene_page(ctx, here, next)};
            return {left_press(ctx, here, next)};
        case kLeftRelease:
            call_game(ctx, kCursorSelect, here, {0});
            write8(ctx, kMouseLeft, 0);
            return {kConsumed};
        case kRightPress:
            if (page(ctx) == kScenePage) return {end_scene_page(ctx, here, next)};
            // This flag is what makes mouse_move treat movement on the map page as a drag, until
            // the release clears it. The position marked below is the point the drag is measured
            // from.
            write8(ctx, kMouseRight, 1);
            if (page(ctx) == kMapPage) {
                call_game(ctx, kCursorSetShape, here, {0});
                call_game(ctx, kMouseMarkPosition, here);
            }
            return {kConsumed};
        case kRightRelease:
            call_game(ctx, kCursorSelect, here, {0});
            // Undoes the cursor shape set by a press on the map page. It runs on every page, so
            // the shape is restored even if the page changed while the button was down.
            call_game(ctx, kCursorSetShape, here, {1});
            write8(ctx, kMouseRight, 0);
            call_game(ctx, kMouseReadPosition, here);
            return {kConsumed};
        default: return {0, block};
    }
}

// The services every screen shares. Answers true with the result when one of them ends the handling.
bool shared_services(CpuContext& ctx, uint32_t here, uint32_t message, uint32_t next, uint32_t wparam,
                     uint32_t lparam, uint32_t& result) {
    // This service comes first, and a nonzero answer ends the message before the options, music,
    // text input or the screen's own handling see it.
    if (call_game(ctx, kDisplayFallbackUpdate, here, {message, wparam, kScreen1Redraw}) != 0) {
        result = kConsumed;
        return true;
    }
    if (call_game(ctx, kModelSceneActive, here) == 0) {
        GuestLocals code(ctx, 4);
        // Preset to kNone so that a call which stores no code can't be taken for the redraw code.
        // Even the redraw code doesn't end the handling; the message goes on.
        write32(ctx, code.at, kNone);
        call_game(ctx, kOptionsMouse, here, {message, wparam, lparam, code.at});
        if (read32(ctx, code.at) == kMapRedrawCode && page(ctx) == kMapPage) call_game(ctx, kScreen1Redraw, here);
    }
    call_game(ctx, kMusicPlayIfEnabled, here, {message, wparam, lparam});
    if (game_kind(ctx) == kNetworkGame) {
        if (call_game(ctx, kTextinputHandleMessage, here, {message, next, wparam, lparam}) != 0) {
            result = kConsumed;
            return true;
        }
        // The second test is not called when the first already answers nonzero. Either one clears
        // the text input and asks to leave the screen.
        if (call_game(ctx, kTextinputEndA, here) != 0 || call_game(ctx, kTextinputEndB, here) != 0) {
            call_game(ctx, kTextinputClear, here);
            set_next(ctx, next, kLeaveRequest);
            result = kConsumed;
            return true;
        }
    }
    // The focus is read before the edit, so that the text shown afterwards is that of the record
    // which received the message.
    uint32_t focused = focused_record(ctx);
    uint32_t text = call_game(ctx, kTextRecord, here, {focused});
    if (call_game(ctx, kTextEditChar, here, {message, wparam, lparam, text, font(ctx, here, 0)}) != 0) {
        // The message was handled and editing is now off, so the mouse position, which mouse_move
        // doesn't read during editing, is brought up to date and the cursor shape restored.
        if (read32(ctx, kTextEditing) == 0) {
            call_game(ctx, kMouseReadPosition, here);
            call_game(ctx, kCursorSetShape, here, {1});
        }
        call_game(ctx, kPanelScriptTextB, here, {focused});
        result = kConsumedZero;
        return true;
    }
    return false;
}

}  // namespace

// int __cdecl screen2_input(UINT message, int* next, WPARAM wparam, LPARAM lparam): 0 not consumed, 1 consumed,
// 2 consumed with the window procedure answering 0; *next may ask to leave the screen.
GUEST_FUNCTION(0x454fb0, screen2_input) {
    uint32_t message = arg(ctx, 0), next = arg(ctx, 1), wparam = arg(ctx, 2), lparam = arg(ctx, 3);
    uint32_t result = kNotConsumed;
    if (shared_services(ctx, here, message, next, wparam, lparam, result)) return return_cdecl(ctx, result);
    Result r{kNotConsumed};
    switch (message & 0xffff) {
        case kPaint:
            // Painting redraws only when the display record value is nonzero, and a window move
            // below only when it is 0. Both leave the message not consumed.
            if (read32(ctx, kRunFlag) != 0 && call_game(ctx, kDisplayRecordValue, here) != 0)
                call_game(ctx, kRedrawEntry, here);
            break;
        case kSetCursor:
            call_game(ctx, kCursorShow, here, {0});
            // Consumed because Windows' default handling of this message would set the window
            // class's cursor again.
            r.value = kConsumed;
            break;
        case kWindowPosChanged:
            if (call_game(ctx, kDisplayRecordValue, here) == 0) {
                call_game(ctx, kDisplayReadClientOrigin, here);
                call_game(ctx, kRedrawEntry, here);
            }
            break;
        case kKeyDown:
        case kChar: r = key(ctx, here, message, next, wparam, lparam); break;
        case kMouseMove: r.value = mouse_move(ctx, here); break;
        default:
            // The range test protects the five-entry button table, which button() indexes without
            // a check of its own.
            if ((message & 0xffff) >= kFirstButton && (message & 0xffff) <= kLastButton)
                r = button(ctx, here, message & 0xffff, next);
            break;
    }
    // The block takes over the rest of the call, including its return to the caller, so
    // return_cdecl must not run as well.
    if (r.jump != 0) return call_indirect(ctx, r.jump);
    return_cdecl(ctx, r.value);
}

}  // namespace sporewake::unit
