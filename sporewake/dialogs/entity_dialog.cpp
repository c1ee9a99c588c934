// The entity editor's dialog procedure (template 0x70): the template's fields shown in its controls, list and
// button commands that change the template at once, and the fields read back on OK.
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/dialogs/entity_template.h"
#include "sporewake/jump_tables.h"

namespace sporewake::dialogs {

using namespace recomp;

namespace {

// Shows one shared entity record, the template, in the dialog's controls and stores the user's
// changes in it. The dialog procedure turns a command's control id into a block through a byte
// index and a jump table, then hands it to the list or the button handler. Those handlers write
// the template at once, while typed text reaches it only when OK runs the read step. After a
// change that can touch several fields, the whole dialog is filled again from the template. The
// steps reach each other by guest address and share nothing but guest memory and the dialog
// handle.
constexpr uint32_t kEntityMaxStrength = 0x475240, kEntityMaxPoints = 0x475160, kEntityMaxByte25 = 0x475120,
                   kEntityToggleDef42 = 0x4755d0, kEntitySetDef67 = 0x475680;
// These must equal the addresses under which the functions at the end are registered (kFill is
// entity_dialog_fill), because the calls go by address.
constexpr uint32_t kFill = 0x468f40, kRead = 0x469400, kFillDef67List = 0x469890, kFillModeLists = 0x469990,
                   kFillDef42List = 0x469c10, kFillTypeList = 0x469ce0, kFillByte85List = 0x469de0;

// Controls.
constexpr uint32_t kNameField = 1211, kSideField = 1254, kDirectionField = 1255, kTicksOne = 1374,
                   kTicksTwo = 1396;
constexpr uint32_t kTypeList = 1234, kDef67List = 1284, kCurrentModeList = 1287, kRestoreModeList = 1288,
                   kDef42List = 1366, kByte85List = 1470;
constexpr uint32_t kFirstListId = 1234, kFirstButtonId = 1209;

// Texts of the executable.
constexpr uint32_t kPlainRow = 0x4cc460, kMarkedRow = 0x4cc468, kPlaceholder = 0x4c2ce4;
constexpr uint32_t kSideTexts[] = {0x4c11d0, 0x4bfb90, 0x4bfb58, 0x4bfb38, 0x4cc45c};
// Runs parallel to kSideTexts: the fifth side button stores 255, not its position 4.
constexpr uint8_t kSideValues[] = {0, 1, 2, 3, 255};
constexpr uint32_t kDirectionTexts[] = {0x4cc43c, 0x4cc454, 0x4cc440, 0x4cc448,
                                        0x4cc444, 0x4cc450, 0x4cc44c, 0x4cc458};
// The row number is the mode value kept in the template, so the order of these texts is part of
// the data.
constexpr uint32_t kModeTexts[] = {0x4cc504, 0x4cc4f4, 0x4cc4e4, 0x4cc4d4, 0x4cc4c4, 0x4cc4b8,
                                   0x4cc4a8, 0x4cc4a0, 0x4cc48c, 0x4cc478, 0x4cc470};
// The row number is the value of kByte85. Rows 0, 8 and 9 show the placeholder text and must stay,
// or the rows after them would stand for other values.
constexpr uint32_t kByte85Texts[] = {0x4c2ce4, 0x4cc564, 0x4cc558, 0x4cc550, 0x4cc544, 0x4cc53c, 0x4cc534,
                                     0x4cc528, 0x4c2ce4, 0x4c2ce4, 0x4cc520, 0x4cc514, 0x4cc50c};
constexpr uint32_t kRowRoom = 256;

uint8_t field(CpuContext& ctx, uint32_t offset) { return read8(ctx, kEntityTemplate + offset); }
// Only the low 8 bits are kept, which is how LB_ERR turns into 255 when a missing selection is
// stored.
void set_field(CpuContext& ctx, uint32_t offset, uint32_t value) {
    write8(ctx, kEntityTemplate + offset, static_cast<uint8_t>(value));
}
uint8_t template_stat(CpuContext& ctx, uint32_t here, uint32_t fn) {
    return static_cast<uint8_t>(call_cdecl_at(ctx, fn, here, {kEntityTemplate}));
}

// Row i of a list replaced by the marker and a name (appended where the list has no row i yet).
void replace_row(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t list, uint32_t row, bool marked,
                 uint32_t name) {
    GuestLocals text(ctx, kRowRoom);
    copy_text_cut(ctx, text.at, marked ? kMarkedRow : kPlainRow, kRowRoom);
    uint32_t used = static_cast<uint32_t>(read_guest_cstr(ctx, text.at).size());
    // The name gets the room that the marker left: after a marker of 2 characters that is 254
    // bytes, terminator included.
    copy_text_cut(ctx, text.at + used, name, kRowRoom - used);
    // On the first fill the delete finds no such row and the insert appends. That works because
    // callers go up from row 0 without gaps. LB_INSERTSTRING does not sort, so a row number stays
    // the index of its record.
    send_to_control(ctx, here, dialog, list, LB_DELETESTRING, row, 0);
    send_to_control(ctx, here, dialog, list, LB_INSERTSTRING, row, text.at);
}

// Rows are only inserted here, so the caller must empty the list first; old rows would otherwise
// be pushed down below the new ones.
void fill_texts(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t list, const uint32_t* texts,
                uint32_t count, uint32_t selected) {
    for (uint32_t row = 0; row < count; ++row)
        send_to_control(ctx, here, dialog, list, LB_INSERTSTRING, row, texts[row]);
    send_to_control(ctx, here, dialog, list, LB_SETCURSEL, selected, 0);
}

// _itoa(value, buffer, 10) into the control.
void show_number(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t control, uint8_t value) {
    GuestLocals digits(ctx, 20);
    call_crt(ctx, kItoaSlot, here, {value, digits.at, 10});
    set_control_text(ctx, here, dialog, control, digits.at);
}

// The low 8 bits of atoi of the control's text, fetched into a buffer of `room` bytes.
uint8_t read_number(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t control, uint32_t room) {
    GuestLocals text(ctx, room);
    // Should the message write nothing, atoi sees an empty string and the result is 0.
    write8(ctx, text.at, 0);
    // WM_GETTEXT counts the terminator in its size, so a room of 10 takes 9 characters.
    send_to_control(ctx, here, dialog, control, WM_GETTEXT, room, text.at);
    // Text that does not start with a number gives 0, and values beyond a byte wrap: 300 becomes
    // 44 and -1 becomes 255.
    return static_cast<uint8_t>(call_crt(ctx, kAtoiSlot, here, {text.at}));
}

void fill(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    for (uint32_t filler : {kFillDef67List, kFillModeLists, kFillDef42List, kFillTypeList, kFillByte85List})
        call_cdecl_at(ctx, filler, here, {dialog});
    set_control_text(ctx, here, dialog, kNameField, kEntityTemplate + kName);
    struct Shown {
        uint32_t control;
        uint32_t offset;  // a field of the template, or 0 with a statistic
        uint32_t stat;
    };
    // A nonzero stat decides that the value is computed from the template; otherwise the byte at
    // offset is shown. The computed maxima (1212, 1218, 1214) are display only, as read_back does
    // not fetch them.
    const Shown shown[] = {{1215, kExperience, 0}, {1294, kPoints, 0},         {1212, 0, kEntityMaxPoints},
                           {1216, kRefillPool, 0}, {1217, kByte25, 0},         {1218, 0, kEntityMaxByte25},
                           {1219, 26, 0},          {1220, 27, 0},              {1221, 28, 0},
                           {1222, 29, 0},          {1223, 30, 0},              {1213, kStrength, 0},
                           {1214, 0, kEntityMaxStrength}};
    for (const Shown& s : shown)
        show_number(ctx, here, dialog, s.control, s.stat ? template_stat(ctx, here, s.stat) : field(ctx, s.offset));
    show_number(ctx, here, dialog, 1231, field(ctx, kByte61));
    // Shows the byte of the chosen Def67 record itself, beside the entity's own copy in 1231. For
    // index 3 it is read at 67 * 3 + 57 = 258 bytes into the table.
    show_number(ctx, here, dialog, 1230, read8(ctx, kDef67Table + kDef67Size * field(ctx, kDef67Index) + 57));
    // Of these, the Def67 index, x, y and direction are not fetched by read_back, so text typed
    // into their controls does not reach the template.
    const uint32_t rest[][2] = {{1239, kDef67Index},       {1256, kByte68},    {1252, kX},
                                {1253, kY},                {1289, kCurrentModeValue},
                                {1290, kRestoreModeValue}, {1255, kDirection}, {1254, kSide},
                                {1313, kGroup}};
    for (const auto& r : rest) show_number(ctx, here, dialog, r[0], field(ctx, r[1]));
    // Any value other than 1 or 2 leaves both boxes without a tick.
    check_button(ctx, here, dialog, kTicksOne, field(ctx, kByte77) == 1 ? 1 : 0);
    check_button(ctx, here, dialog, kTicksTwo, field(ctx, kByte77) == 2 ? 1 : 0);
}

void read_back(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    {
        GuestLocals name(ctx, 20);
        write8(ctx, name.at, 0);
        // At most 19 characters and the terminator come back.
        send_to_control(ctx, here, dialog, kNameField, WM_GETTEXT, 20, name.at);
        copy_text_cut(ctx, kEntityTemplate + kName, name.at, 20);
    }
    const uint32_t wide[][2] = {{1215, kExperience}, {1294, kPoints}, {1216, kRefillPool}, {1217, kByte25},
                                {1219, 26},          {1220, 27},      {1221, 28},          {1222, 29},
                                {1223, 30}};
    for (const auto& w : wide) set_field(ctx, w[1], read_number(ctx, here, dialog, w[0], 20));
    // Differs from the group above only in its smaller text buffer.
    const uint32_t narrow[][2] = {{1213, kStrength}, {1231, kByte61},           {1256, kByte68},
                                  {1254, kSide},     {1289, kCurrentModeValue}, {1290, kRestoreModeValue}};
    for (const auto& n : narrow) set_field(ctx, n[1], read_number(ctx, here, dialog, n[0], 10));
    // No selection (LB_ERR) is stored as 255.
    set_field(ctx, kCurrentMode, list_selection(ctx, here, dialog, kCurrentModeList));
    set_field(ctx, kRestoreMode, list_selection(ctx, here, dialog, kRestoreModeList));
    set_field(ctx, kGroup, read_number(ctx, here, dialog, 1313, 10));
    // With neither box ticked the old value stays; with both ticked the second write wins and 2 is
    // stored.
    if (button_ticked(ctx, here, dialog, kTicksOne)) set_field(ctx, kByte77, 1);
    if (button_ticked(ctx, here, dialog, kTicksTwo)) set_field(ctx, kByte77, 2);
}

// A Def42 or Def67 refill takes its cost from refill_pool; the editor gives it back.
void refill_keeping_pool(CpuContext& ctx, uint32_t here, uint32_t fn, uint32_t index) {
    // The pool must be saved before the call, which changes it in the template. The cost reported
    // through the 4-byte slot is dropped.
    uint8_t pool = field(ctx, kRefillPool);
    GuestLocals cost(ctx, 4);
    call_cdecl_at(ctx, fn, here, {kEntityTemplate, index & 0xFF, cost.at});
    set_field(ctx, kRefillPool, pool);
}

void list_command(CpuContext& ctx, uint32_t here, uint32_t dialog, EntityListBlock block) {
    // Indexed by the block's number, so the order here must follow EntityListBlock.
    static constexpr uint32_t lists[] = {kTypeList, kDef67List, kCurrentModeList, kRestoreModeList,
                                         kDef42List, kByte85List};
    // Must come before the lookup below, since none has no list in the array.
    if (block == EntityListBlock::none) return;
    uint32_t s = list_selection(ctx, here, dialog, lists[static_cast<uint32_t>(block)]);
    // Unlike read_back, a command without a selection changes nothing, so 255 is not stored here.
    if (s == LB_ERR) return;
    switch (block) {
        case EntityListBlock::type:
            // The type number is stored here because entity_template_set_type fills in the side,
            // Def67 index, statistics and name but not this byte.
            set_field(ctx, kType, s);
            call_cdecl_at(ctx, kEntityTemplateSetType, here, {s});
            // The refill overwrites every control it shows, so numbers typed since the last fill
            // and not yet read back by OK are lost. The same holds for the Def67 and Def42 cases.
            call_cdecl_at(ctx, kFill, here, {dialog});
            break;
        case EntityListBlock::def67:
            refill_keeping_pool(ctx, here, kEntitySetDef67, s);
            // The entity's copy is renewed before the fill, so 1230 and 1231 show the same number
            // afterwards.
            set_field(ctx, kByte61, read8(ctx, kDef67Table + kDef67Size * s + 57));
            call_cdecl_at(ctx, kFill, here, {dialog});
            break;
        case EntityListBlock::current_mode: set_field(ctx, kCurrentMode, s); break;
        case EntityListBlock::restore_mode: set_field(ctx, kRestoreMode, s); break;
        case EntityListBlock::def42:
            refill_keeping_pool(ctx, here, kEntityToggleDef42, s);
            call_cdecl_at(ctx, kFill, here, {dialog});
            break;
        case EntityListBlock::byte85: set_field(ctx, kByte85, s); break;
        default: break;
    }
}

void button_command(CpuContext& ctx, uint32_t here, uint32_t dialog, EntityButtonBlock block) {
    uint32_t b = static_cast<uint32_t>(block);
    constexpr uint32_t first_side = static_cast<uint32_t>(EntityButtonBlock::side0);
    constexpr uint32_t first_direction = static_cast<uint32_t>(EntityButtonBlock::direction0);
    if (block == EntityButtonBlock::ok) {
        // The controls are read while the dialog still exists, and only then is it ended with
        // result 1.
        call_cdecl_at(ctx, kRead, here, {dialog});
        end_dialog(ctx, here, dialog, 1);
    } else if (b >= first_side && b < first_direction) {
        // On OK read_back takes the side from this control's text through atoi, so each text must
        // give the same byte as its entry in kSideValues for the choice to last.
        set_control_text(ctx, here, dialog, kSideField, kSideTexts[b - first_side]);
        set_field(ctx, kSide, kSideValues[b - first_side]);
    } else if (b >= first_direction && block != EntityButtonBlock::none) {
        // The direction's value is its button's distance from direction0: the fourth button shows
        // kDirectionTexts[3] and stores 3. The none block is excluded above because it has no
        // text.
        set_control_text(ctx, here, dialog, kDirectionField, kDirectionTexts[b - first_direction]);
        set_field(ctx, kDirection, b - first_direction);
    }
}

}  // namespace

// BOOL __stdcall entity_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
GUEST_FUNCTION(0x4687b0, entity_dialog_proc) {
    uint32_t dialog = arg(ctx, 0), message = arg(ctx, 1), wparam = arg(ctx, 2);
    if (message == WM_PAINT) {
        paint_nothing(ctx, here, dialog);
        return return_stdcall(ctx, 4, 1);
    }
    if (message == WM_CLOSE) {
        // Closing skips the read step, so typed text is dropped, but changes already made by lists
        // and buttons stay in the template.
        end_dialog(ctx, here, dialog, 0xFFFFFFFFu);
    } else if (message == WM_INITDIALOG) {
        call_cdecl_at(ctx, kCenterWindowOnScreen, here, {dialog});
        call_cdecl_at(ctx, kFill, here, {dialog});
    } else if (message == WM_COMMAND) {
        // An id below 1234 wraps to a huge unsigned number and fails the size test: 1209 gives
        // 0xFFFFFFE7.
        uint32_t list_index = (wparam & 0xFFFF) - kFirstListId;
        if ((wparam >> 16) == LBN_SELCHANGE && list_index < kEntityListIndexSize) {
            uint32_t entry = read8(ctx, kEntityListIndex + list_index);
            // The whole wparam is used here, so a nonzero notification code in the high word puts
            // the difference out of range and only plain clicks get through.
            list_command(ctx, here, dialog, jump_block(ctx, kEntityListTable, entry));
        } else if (wparam - kFirstButtonId < kEntityButtonIndexSize) {
            uint32_t entry = read8(ctx, kEntityButtonIndex + (wparam - kFirstButtonId));
            button_command(ctx, here, dialog, jump_block(ctx, kEntityButtonTable, entry));
        }
    }
    return_stdcall(ctx, 4, 0);
}

GUEST_FUNCTION(0x468f40, entity_dialog_fill) {
    fill(ctx, here, arg(ctx, 0));
    return_cdecl(ctx, 1);
}

GUEST_FUNCTION(0x469400, entity_dialog_read) {
    read_back(ctx, here, arg(ctx, 0));
    return_cdecl(ctx, 1);
}

GUEST_FUNCTION(0x469890, entity_dialog_fill_def67_list) {
    uint32_t dialog = arg(ctx, 0);
    uint32_t chosen = field(ctx, kDef67Index);
    for (uint32_t i = 0; i < kDef67Count; ++i) {
        uint32_t record = kDef67Table + kDef67Size * i;
        // A record whose first byte is 0 is unused and shows the placeholder, but keeps its row so
        // that row i remains record i.
        replace_row(ctx, here, dialog, kDef67List, i, i == chosen, read8(ctx, record) ? record + 1 : kPlaceholder);
    }
    // Needed after the loop, because deleting a selected row drops the list's selection.
    send_to_control(ctx, here, dialog, kDef67List, LB_SETCURSEL, chosen, 0);
    return_cdecl(ctx, 1);
}

GUEST_FUNCTION(0x469990, entity_dialog_fill_mode_lists) {
    uint32_t dialog = arg(ctx, 0);
    send_to_control(ctx, here, dialog, kCurrentModeList, LB_RESETCONTENT, 0, 0);
    send_to_control(ctx, here, dialog, kRestoreModeList, LB_RESETCONTENT, 0, 0);
    for (uint32_t list : {kCurrentModeList, kRestoreModeList})
        for (uint32_t row = 0; row < 11; ++row)
            send_to_control(ctx, here, dialog, list, LB_INSERTSTRING, row, kModeTexts[row]);
    // A stored 255 matches none of the 11 rows, so the freshly emptied list stays without a
    // selection, and reading it back gives 255 again.
    send_to_control(ctx, here, dialog, kCurrentModeList, LB_SETCURSEL, field(ctx, kCurrentMode), 0);
    send_to_control(ctx, here, dialog, kRestoreModeList, LB_SETCURSEL, field(ctx, kRestoreMode), 0);
    return_cdecl(ctx, 1);
}

GUEST_FUNCTION(0x469c10, entity_dialog_fill_def42_list) {
    uint32_t dialog = arg(ctx, 0);
    // Several flags can be set at once, so the state is shown by the row marker and no row is
    // selected. For i = 4 the flag is at offset 37 and the name 170 bytes into the table.
    for (uint32_t i = 0; i < kDef42Count; ++i)
        replace_row(ctx, here, dialog, kDef42List, i, field(ctx, kDef42Flags + i) == 1,
                    kDef42Table + kDef42Size * i + 2);
    return_cdecl(ctx, 1);
}

GUEST_FUNCTION(0x469ce0, entity_dialog_fill_type_list) {
    uint32_t dialog = arg(ctx, 0);
    uint32_t type = field(ctx, kType);
    // The name of type 2 lies 126 * 2 + 8 = 260 bytes into the table.
    for (uint32_t i = 0; i < kEntityTypeCount; ++i)
        replace_row(ctx, here, dialog, kTypeList, i, i == type, kEntityTypeTable + kEntityTypeSize * i + kTypeName);
    send_to_control(ctx, here, dialog, kTypeList, LB_SETCURSEL, type, 0);
    return_cdecl(ctx, 1);
}

GUEST_FUNCTION(0x469de0, entity_dialog_fill_byte85_list) {
    uint32_t dialog = arg(ctx, 0);
    send_to_control(ctx, here, dialog, kByte85List, LB_RESETCONTENT, 0, 0);
    // The 13 must match the length of kByte85Texts.
    fill_texts(ctx, here, dialog, kByte85List, kByte85Texts, 13, field(ctx, kByte85));
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::dialogs
