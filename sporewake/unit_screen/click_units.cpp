// The click actions of the group, roster and refill pages: the chosen unit's entries, name, rank and picture, the
// group's rows, and the refill lists. Reached from screen2_click by the action's guest block.
#include "host/mod/guest_string.h"
#include "sporewake/unit_screen/click.h"

namespace sporewake::unit::click {

using namespace recomp;

namespace {

// Group page actions.
constexpr uint32_t kApply = 0x45a970, kRename = 0x45abfb, kKeepName = 0x45ad2d, kRaise = 0x45adb9,
                   kPreviousEntry = 0x45af03, kNextEntry = 0x45b07b, kPreviousUnit = 0x45b1c0,
                   kNextUnit = 0x45b23e, kToDef67Refill = 0x45b2d6, kToDef42Refill = 0x45b3c9,
                   kPictureToggle = 0x45b4bc, kUndoUnit = 0x45b507, kLeaveGroup = 0x45b583;
// Roster page actions.
constexpr uint32_t kChooseRow = 0x45b682, kDismissRow = 0x45b713, kScrollUp = 0x45b799, kScrollDown = 0x45b7c1,
                   kRecruit = 0x45b7f8, kUndoGroup = 0x45b8cb, kLeaveRoster = 0x45b919;
// Refill page actions.
constexpr uint32_t kSwitchList = 0x45b957, kChooseRefillRow = 0x45b9b3;

// Values of S::list_mode, which entry.cpp starts at 1. The list helpers test for these two
// explicitly, so with a third value list_step and refresh_list do nothing.
constexpr uint32_t kListDef67 = 1, kListDef42 = 2;
constexpr uint32_t kNameRecord = 3, kGroupApplyRecord = 18, kRosterUndoRecord = 28;
constexpr uint32_t kNameString = 110;
// Unit bytes.
constexpr uint32_t kRank = 24, kDef42Fixed = 40, kRaises = 56, kDef67Entry = 63, kNameLocked = 77, kValue = 90;
// raise tests the rank for equality with 144 and adds 12 at a time, so a rank has to be a multiple
// of 12 to stop there: 132 becomes 144, and the next click is refused.
constexpr uint8_t kTopRank = 144, kRankStep = 12, kLockedName = 2;
// The list wraps: backwards below entry 18 of the other table, forwards from its start.
constexpr uint32_t kWrapBelow = 18, kWrapBelowNone = 17;
// The roster shows nine rows; the dismiss buttons follow ten items after the rows.
constexpr uint32_t kRosterRows = 9, kDismissBase = 10, kRefillRowBase = 3, kRecruitExtra = 50;
constexpr uint32_t kRosterList = 1;
// The text-record edit state.
constexpr uint32_t kEditFlag = 0x5057f0, kEditByte = 0x5057f4, kEditWidth = 0x505800, kEditHeight = 0x505804,
                   kEditFont = 0x505808, kEditBufferA = 0x50580c, kEditBufferB = 0x5058ae, kEditPos = 0x505950;
// The two edit buffers lie back to back, so the distance between them is the size of the first:
// 0x5058ae - 0x50580c = 162 bytes. The same bound is used for the second.
constexpr uint32_t kEditBufferSize = kEditBufferB - kEditBufferA, kEditWidthValue = 160, kEditHeightValue = 18;
// 99 bytes, so a record's text holds at most 98 characters and the NUL.
constexpr uint32_t kTextRecordTextSize = 119 - 0x14;

uint32_t record_text(CpuContext& ctx, uint32_t here, uint32_t n) { return call_game(ctx, kTextRecord, here, {n}); }

// The text of record 3 becomes the unit's name, cut to its 20 characters.
void keep_name(CpuContext& ctx, uint32_t here) {
    // The target follows from S::chosen_entity and the current side, so this has to run before
    // either changes; otherwise the name lands in another unit's record.
    copy_text_cut(ctx, current_unit(ctx), record_text(ctx, here, kNameRecord), kUnitNameSize);
}
// False means the failure has already been reported. Nearly all callers stop there and leave the
// page as it is; undo_unit goes on regardless.
bool remove_model(CpuContext& ctx, uint32_t here) { return call_reported(ctx, kUnitModelRemove, here) != 0; }

void refresh_list(CpuContext& ctx, uint32_t here) {
    uint32_t mode = read32(ctx, S::list_mode);
    if (mode == kListDef67) call_game(ctx, kDef67EntryUpdate, here);
    if (mode == kListDef42) call_game(ctx, kDef42EntryUpdate, here);
}

// One of the four table walks from `start`: true with the found index, false leaving `found` as it is.
bool walk(CpuContext& ctx, uint32_t here, uint32_t walker, uint32_t start, uint32_t& found) {
    // The walker answers through a pointer, so it needs a word in guest memory. GuestLocals
    // provides it for this call, seeded with the caller's value.
    GuestLocals word(ctx, 4);
    write32(ctx, word.at, found);
    bool ok = call_game(ctx, walker, here,
                        {start, read8(ctx, S::class_low), read8(ctx, S::class_high), 0, word.at}) != 0;
    if (ok) found = read32(ctx, word.at);
    return ok;
}

// What one refill list needs, so that the stepping code is written once for both: its mode value,
// the address of the state word with its current entry, its two walkers and its redraw.
struct ListSide {
    uint32_t mode, field, next_walker, prev_walker, update;
};
constexpr ListSide kDef67Side{kListDef67, S::list_def67, kDef67NextDefined, kDef67PrevDefined, kDef67EntryUpdate};
constexpr ListSide kDef42Side{kListDef42, S::list_def42, kDef42NextDefined, kDef42PrevDefined, kDef42EntryUpdate};

// Moves to the neighbouring defined entry of the shown list. When its walker finds no more, the
// other list becomes the shown one and is entered from its near end: stepping forwards off Def67
// sets mode 2 and searches Def42 from before its entry 0.
void list_step(CpuContext& ctx, uint32_t here, bool forwards) {
    uint32_t mode = read32(ctx, S::list_mode);
    if (mode != kListDef67 && mode != kListDef42) return;
    const ListSide& own = mode == kListDef67 ? kDef67Side : kDef42Side;
    const ListSide& other = mode == kListDef67 ? kDef42Side : kDef67Side;
    uint32_t found = 0;
    if (walk(ctx, here, forwards ? own.next_walker : own.prev_walker, read32(ctx, own.field), found)) {
        write32(ctx, own.field, found);
        call_game(ctx, own.update, here);
        return;
    }
    write32(ctx, S::list_mode, other.mode);
    // Forwards the Def42 list starts before its entry 0, the Def67 list at its entry 0.
    uint32_t start = !forwards ? kWrapBelow : other.mode == kListDef42 ? kNone : 0;
    // The field holds the bare starting point only until the walk below is done; its result or the
    // fallback then replaces it.
    write32(ctx, other.field, start);
    found = 0;
    uint32_t fallback = forwards ? 0 : kWrapBelowNone;
    // The condition runs the walk before found is read, so found is the fresh index. If the walk
    // fails the entry becomes 0 forwards or 17 backwards, the one just below the starting point
    // 18.
    write32(ctx, other.field, walk(ctx, here, forwards ? other.next_walker : other.prev_walker, start, found)
                                  ? found
                                  : fallback);
    call_game(ctx, other.update, here);
}

// Recomputes the unit's value byte after its entries have changed. dismiss_row pays out by this
// byte, so a stale one would credit the wrong number of points. The result is cut to 8 bits.
void finish_apply(CpuContext& ctx, uint32_t here) {
    uint32_t unit = current_unit(ctx);
    write8(ctx, unit + kValue, static_cast<uint8_t>(call_game(ctx, kEntityValuePoints, here, {unit})));
    call_game(ctx, kPanelRedraw, here, {read32(ctx, kMouseX), read32(ctx, kMouseY)});
}

// Gives the current unit the entry chosen in the shown list, then redraws the page and that list.
// With neither list shown it goes straight to finish_apply.
void apply(CpuContext& ctx, uint32_t here) {
    call_game(ctx, kTextRecordMark, here, {kGroupApplyRecord});
    uint32_t unit = current_unit(ctx);
    uint32_t mode = read32(ctx, S::list_mode);
    if (mode == kListDef67) {
        uint32_t present = read8(ctx, unit + kDef67Entry);
        // Looks up the points of the entry the unit has now, so this has to come before the apply
        // call. For entry 2 the byte is at 2 * 67 + 62 = 196 in the table.
        call_game(ctx, kProgressSidePointsAdd, here,
                  {side(ctx), read8(ctx, kDef67Table + present * kDef67Size + kDef67Points)});
        GuestLocals word(ctx, 4);
        write32(ctx, word.at, 0);
        call_reported(ctx, kEntityApplyDef67, here, {unit, read32(ctx, S::list_def67), word.at});
        if (!remove_model(ctx, here)) return;
        call_game(ctx, kGroupPageUpdate, here);
        call_game(ctx, kDef67EntryUpdate, here);
    } else if (mode == kListDef42) {
        uint32_t entry = read32(ctx, S::list_def42);
        // Entry 0 is not applied to a unit whose byte 40 is 1; the page and the list are still
        // redrawn.
        if (!(entry == 0 && read8(ctx, unit + kDef42Fixed) == 1)) {
            GuestLocals word(ctx, 4);
            write32(ctx, word.at, 0);
            call_reported(ctx, kEntityApplyDef42, here, {unit, entry, word.at});
        }
        if (!remove_model(ctx, here)) return;
        call_game(ctx, kGroupPageUpdate, here);
        call_game(ctx, kDef42EntryUpdate, here);
    }
    finish_apply(ctx, here);
}

// Starts editing the name in text record 3, unless the unit's lock byte is 2. It only sets up the
// edit state and the record; the unit itself is written later by keep_name.
void rename(CpuContext& ctx, uint32_t here) {
    if (read8(ctx, current_unit(ctx) + kNameLocked) == kLockedName) return;
    write32(ctx, kEditFlag, 1);
    write8(ctx, kEditByte, 0);
    write32(ctx, kEditWidth, kEditWidthValue);
    write32(ctx, kEditHeight, kEditHeightValue);
    write32(ctx, kEditFont, font(ctx, here, 0));
    write32(ctx, kEditPos, 0);
    uint32_t text = record_text(ctx, here, kNameRecord);
    // Both buffers take the text before the marker is appended to the record below, so they hold
    // the plain name. Copying later would make the marker part of it.
    copy_text_cut(ctx, kEditBufferB, text, kEditBufferSize);
    copy_text_cut(ctx, kEditBufferA, text, kEditBufferSize);
    std::string joined = read_guest_cstr(ctx, text) + read_guest_cstr(ctx, kEditMarker);
    // Cuts to 98 characters so that the NUL still fits in the record. With a very long text it is
    // the marker at the end that gets lost.
    if (joined.size() >= kTextRecordTextSize) joined.resize(kTextRecordTextSize - 1);
    write_guest_cstr(ctx, text, joined);
    call_game(ctx, kCursorSetShape, here, {0});
    call_reported(ctx, kScreen1Redraw, here);
}

// Lifts the unit one rank step and counts the raise in its own byte. Each raise also calls the
// side count decrement once. The page and list are redrawn from the changed record only if the
// model could be removed.
void raise(CpuContext& ctx, uint32_t here) {
    uint32_t unit = current_unit(ctx);
    if (read8(ctx, unit + kRank) == kTopRank) return;
    call_reported(ctx, kStrtabCopy, here, {kNameString, unit});
    write8(ctx, unit + kRaises, static_cast<uint8_t>(read8(ctx, unit + kRaises) + 1));
    write8(ctx, unit + kRank, static_cast<uint8_t>(read8(ctx, unit + kRank) + kRankStep));
    call_reported(ctx, kProgressSideCountDecrement, here, {side(ctx)});
    call_game(ctx, kTextRecordMark, here, {kGroupApplyRecord});
    if (!remove_model(ctx, here)) return;
    call_game(ctx, kGroupPageUpdate, here);
    refresh_list(ctx, here);
}

// Goes to the unit `by` places on. The edited name is stored first, while chosen_entity still
// names the old unit. The sum is unsigned and wraps, so -1 works: 4 + 0xffffffff gives 3.
void step_unit(CpuContext& ctx, uint32_t here, int32_t by) {
    if (!remove_model(ctx, here)) return;
    keep_name(ctx, here);
    write32(ctx, S::chosen_entity, read32(ctx, S::chosen_entity) + static_cast<uint32_t>(by));
    call_game(ctx, kOpenGroupPage, here, {0});
}

void to_refill(CpuContext& ctx, uint32_t here, uint32_t mode) {
    if (!remove_model(ctx, here)) return;
    call_game(ctx, kPanelPictureLoad, here, {kPanelPictureName});
    keep_name(ctx, here);
    call_reported(ctx, kStrtabCopy, here, {kNameString, current_unit(ctx)});
    // The mode has to be in place for the refill page: choose_refill_row reads it to decide which
    // list a clicked row belongs to.
    write32(ctx, S::list_mode, mode);
    call_game(ctx, kOpenRefillPage, here);
}

// Puts the whole 91-byte record back from the backup. The progress backup is restored with it,
// since apply and raise change the side's progress as well as the unit.
void undo_unit(CpuContext& ctx, uint32_t here) {
    call_reported(ctx, kUnitModelRemove, here);
    uint32_t unit = current_unit(ctx);
    for (uint32_t i = 0; i < kRecordSize; ++i) write8(ctx, unit + i, read8(ctx, S::unit_backup + i));
    call_game(ctx, kProgressBackupRestore, here);
    call_game(ctx, kOpenGroupPage, here, {1});
}

void leave_to_next_page(CpuContext& ctx, uint32_t here) {
    call_game(ctx, game_kind(ctx) == kCampaignGame ? kMapPageOpen : kProgressPageOpen, here);
}

void leave_group(CpuContext& ctx, uint32_t here) {
    if (!remove_model(ctx, here)) return;
    call_game(ctx, kUnitPictureRelease, here);
    call_game(ctx, kPanelPictureLoad, here, {kPanelPictureName});
    // The name is stored and the page left only once this lookup succeeds; on a reported failure
    // the player stays on the group page.
    if (call_reported(ctx, kTableALookupRef, here, {S::unit_copy}) == 0) return;
    keep_name(ctx, here);
    leave_to_next_page(ctx, here);
}

// --- Roster ---
uint32_t choose_row(CpuContext& ctx, uint32_t here, uint32_t item) {
    // The item number serves both as the text record of the row and as its offset from the first
    // shown row: with roster_first 4, item 2 is entity 6. A row with the empty text opens nothing.
    if (read_guest_cstr(ctx, record_text(ctx, here, item)) == read_guest_cstr(ctx, kEmptyText)) return kDone;
    // Any one of the three conditions is enough, and they are tried in order, so the last check is
    // called only when the first two fail.
    bool may = call_game(ctx, kProgressCountA, here) == 1 || read32(ctx, kProgress + 0x1f8) == 0 ||
               call_game(ctx, kProgressCheckC, here) != 0;
    if (!may) return kStay;
    write32(ctx, S::chosen_entity, read32(ctx, S::roster_first) + item);
    call_game(ctx, kOpenGroupPage, here, {1});
    return kDone;
}

void dismiss_row(CpuContext& ctx, uint32_t here, uint32_t item) {
    // Dismiss buttons start at item 10: with roster_first 4, item 12 is row 6. The sum is
    // unsigned, so a result below zero wraps to a huge number and the range check catches it too.
    uint32_t row = read32(ctx, S::roster_first) + item - kDismissBase;
    if (row >= kGroupRecords) return;  // a row outside the group: nothing to dismiss
    uint32_t unit = group_address(ctx) + row * kRecordSize;
    // Ten points for each point of value, so a unit of value 7 gives 70. The byte has to be read
    // while the row still holds this unit.
    call_game(ctx, kProgressSidePointsAdd, here, {side(ctx), read8(ctx, unit + kValue) * 10u});
    if (call_reported(ctx, kEntityStoreRemove, here, {side(ctx), row}) == 0) return;
    call_game(ctx, kOpenRosterPage, here);
}

void scroll(CpuContext& ctx, uint32_t here, bool down) {
    int32_t first = read_i32(ctx, S::roster_first);
    if (down) {
        int32_t n = static_cast<int32_t>(call_game(ctx, kPanelListD, here, {kRosterList}));
        // Stops when the last row is already in view. With 12 entries, first can go from 2 to 3
        // since 2 + 9 < 12, but 3 + 9 = 12 ends it. Nothing is redrawn at either end.
        if (first + static_cast<int32_t>(kRosterRows) >= n) return;
        ++first;
    } else {
        if (first <= 0) return;
        --first;
    }
    write32(ctx, S::roster_first, static_cast<uint32_t>(first));
    call_game(ctx, kRosterPageUpdate, here, {static_cast<uint32_t>(first)});
}

uint32_t recruit(CpuContext& ctx, uint32_t here) {
    if (game_kind(ctx) != kCampaignGame && read32(ctx, kProgress + 0x1f8) != 0) {
        call_game(ctx, kPage9Open, here);
        return kStay;
    }
    // No entry index is added, so the price comes from entry 0 of the table, plus 50: a points
    // byte of 30 makes it 80. A side with less gets kDone and no change.
    int32_t cost = static_cast<int32_t>(read8(ctx, kDef67Table + kDef67Points) + kRecruitExtra);
    if (static_cast<int32_t>(call_game(ctx, kProgressSidePoints, here, {side(ctx)})) < cost) return kDone;
    call_game(ctx, kEntityStoreGenerateGroup, here, {side(ctx)});
    call_game(ctx, kRosterListFill, here);
    int32_t n = static_cast<int32_t>(call_game(ctx, kPanelListD, here, {kRosterList}));
    // Scrolls to the end of the refilled list: 12 entries give first row 3, and fewer than nine
    // give 0.
    int32_t first = n >= static_cast<int32_t>(kRosterRows) ? n - static_cast<int32_t>(kRosterRows) : 0;
    write32(ctx, S::roster_first, static_cast<uint32_t>(first));
    if (game_kind(ctx) == kCampaignGame) call_game(ctx, kTextRecordMark, here, {kRosterUndoRecord});
    call_game(ctx, kRosterPageUpdate, here, {static_cast<uint32_t>(first)});
    return kDone;
}

// Copies back all 31 records, 31 * 91 = 2821 bytes, along with the progress backup, so that the
// points match the restored units. The undo record marked by recruit is unmarked again.
void undo_group(CpuContext& ctx, uint32_t here) {
    uint32_t group = group_address(ctx);
    for (uint32_t i = 0; i < kGroupSize; ++i) write8(ctx, group + i, read8(ctx, S::group_backup + i));
    call_game(ctx, kProgressBackupRestore, here);
    call_game(ctx, kTextRecordUnmark, here, {kRosterUndoRecord});
    call_game(ctx, kOpenRosterPage, here);
}

// --- Refill ---
void switch_list(CpuContext& ctx, uint32_t here) {
    // Read once, so that both tests see the old mode. Reading it again for the second test would
    // turn a fresh switch to Def42 straight back.
    uint32_t mode = read32(ctx, S::list_mode);
    if (mode == kListDef67) write32(ctx, S::list_mode, kListDef42);
    if (mode == kListDef42) write32(ctx, S::list_mode, kListDef67);
    call_game(ctx, kOpenRefillPage, here);
}

// Turns a clicked row into a table index by walking the defined entries from the start, as
// undefined ones take no row. Item 3 is the row for no entry and stores kNone; item 5 walks twice
// and stores the second defined entry.
void choose_refill_row(CpuContext& ctx, uint32_t here, uint32_t item) {
    uint32_t mode = read32(ctx, S::list_mode);
    if (mode == kListDef67 || mode == kListDef42) {
        const ListSide& list = mode == kListDef67 ? kDef67Side : kDef42Side;
        int32_t n = static_cast<int32_t>(item) - static_cast<int32_t>(kRefillRowBase);
        uint32_t index = kNone;
        if (n > 0) {
            uint32_t found = 0, start = kNone;
            for (int32_t i = 0; i < n; ++i) {
                // The result is not needed: a failed walk leaves found alone, so the search stays
                // at the last entry it reached.
                walk(ctx, here, list.next_walker, start, found);
                start = found;
            }
            index = found;
        }
        write32(ctx, list.field, index);
    }
    call_game(ctx, kOpenGroupPage, here, {1});
}

}  // namespace

// Result is kDone unless choose_row or recruit answers otherwise. True says only that the block is
// one of these actions, even if the action gave up halfway.
bool unit_action(CpuContext& ctx, uint32_t here, uint32_t block, uint32_t item, uint32_t& result) {
    result = kDone;
    switch (block) {
        case kApply: apply(ctx, here); break;
        case kRename: rename(ctx, here); break;
        case kKeepName:
            if (!remove_model(ctx, here)) break;
            keep_name(ctx, here);
            call_game(ctx, kOpenRosterPage, here);
            break;
        case kRaise: raise(ctx, here); break;
        case kPreviousEntry: list_step(ctx, here, false); break;
        case kNextEntry: list_step(ctx, here, true); break;
        case kPreviousUnit: step_unit(ctx, here, -1); break;
        case kNextUnit: step_unit(ctx, here, 1); break;
        case kToDef67Refill: to_refill(ctx, here, kListDef67); break;
        case kToDef42Refill: to_refill(ctx, here, kListDef42); break;
        case kPictureToggle: {
            uint32_t hidden = read32(ctx, S::picture_hidden) + 1;
            // Flips between 0 and 1; the shown list is then redrawn to follow the new setting.
            write32(ctx, S::picture_hidden, hidden == 2 ? 0 : hidden);
            refresh_list(ctx, here);
            break;
        }
        case kUndoUnit: undo_unit(ctx, here); break;
        case kLeaveGroup: leave_group(ctx, here); break;
        case kChooseRow: result = choose_row(ctx, here, item); break;
        case kDismissRow: dismiss_row(ctx, here, item); break;
        case kScrollUp: scroll(ctx, here, false); break;
        case kScrollDown: scroll(ctx, here, true); break;
        case kRecruit: result = recruit(ctx, here); break;
        case kUndoGroup: undo_group(ctx, here); break;
        case kLeaveRoster: leave_to_next_page(ctx, here); break;
        case kSwitchList: switch_list(ctx, here); break;
        case kChooseRefillRow: choose_refill_row(ctx, here, item); break;
        default: return false;
    }
    return true;
}

}  // namespace sporewake::unit::click
