// The turn screen's receiver of network messages in the two-machine game: chat lines, the network layer's
// system messages about departed players, and the other machine's game messages, which are logged with the
// local time and replayed here: unit orders, the end of its turn, and the announcements of a player.
#include "cpu/registration.h"
#include "sporewake/turn_screen/turn_screen_parts.h"

namespace sporewake::turn {

using namespace recomp;

namespace {

// The message and its fields.
constexpr uint32_t kMessageRoom = 540;  // 538 bytes, rounded to words
// Offset 6 holds the text in a chat message, the type in a system message and the code in a game
// message, so the kind at offset 0 must be read first. The chat text fills bytes 6 to 517, right
// up to the field at 518, and the system text bytes 14 to 533, right up to the sender at 534.
constexpr uint32_t kKind = 0, kChatText = 6, kChatField = 518, kChatValue = 526, kChatTextEnd = 517;
constexpr uint32_t kSystemType = 6, kSystemPlayer = 10, kSystemText = 14, kSystemTextEnd = 533;
constexpr uint32_t kCode = 6, kX1 = 8, kX2 = 12, kX3 = 16, kX4 = 20, kX5 = 24, kOrderData = 48, kSender = 534;
enum : uint16_t { kChat = 2, kSystem = 3, kGame = 4 };
constexpr uint32_t kPlayerLeft = 5, kPlayerLeftGroup = 33, kUnknownPlayer = 99;

// Neighbours of this handler only.
constexpr uint32_t kInfoBoxClear = 0x471230, kNetConnected = 0x4368e0, kMsglogAdd = 0x45f420,
                   kMapCellAt = 0x42f730, kCellSideCheck = 0x481f00, kTargetEntity = 0x4820a0,
                   kSetArea = 0x482130, kSetArea2 = 0x4821a0, kRestoreArea = 0x482250, kSoundSuspend = 0x481ec0,
                   kSoundResume = 0x481ee0;
constexpr uint32_t kUnitOrderALocal = 0x472890, kUnitOrderB = 0x472920, kUnitOrderC = 0x472d40,
                   kUnitOrderD = 0x472f10, kUnitOrderE = 0x473080, kUnitOrderF = 0x473250, kUnitOrderG = 0x4735d0,
                   kUnitOrderSelectCell = 0x472b10, kMisuiCommand = 0x472990;
constexpr uint32_t kCellEntity = 7;
constexpr uint16_t kNoEntity = 0xffff;

// The handlers of codes 25 to 43 (the exe's table) and of every other code.
constexpr uint32_t kHandlerTable = 0x47ea38, kFirstCode = 25, kHandlers = 19;
// These addresses serve as case labels: game_message compares the table's entry with them and runs
// its own code for a match, without calling the address. An entry equal to none of them is handed
// back to be jumped to.
constexpr uint32_t kHandlerOrderB = 0x47e24b, kHandlerOrderA = 0x47e2bb, kHandlerOrderC = 0x47e335,
                   kHandlerOrderD = 0x47e3f3, kHandlerOrderE = 0x47e516, kHandlerOrderF = 0x47e499,
                   kHandlerCommand = 0x47e63d, kHandlerSelectCell = 0x47e6b8, kHandlerOrderG = 0x47e728,
                   kHandlerTurnEnd = 0x47e1a4, kHandlerAnnounce = 0x47df49, kHandlerAnnounceEvaluate = 0x47e049,
                   kHandlerLogOnly = 0x47e7a0, kHandlerClearFailure = 0x47e7e6, kHandlerDeparted = 0x47e83b,
                   kHandlerDefault = 0x47e86e;
constexpr uint32_t kDefaultSessionCodes = 20;

// Log formats.
constexpr uint32_t kLogOrderB = 0x4cd234, kLogOrderA = 0x4cd218, kLogOrderC = 0x4cd1e0, kLogOrderD = 0x4cd1a8,
                   kLogOrderE = 0x4cd14c, kLogOrderF = 0x4cd184, kLogCommand = 0x4cd11c, kLogSelectCell = 0x4cd0ec,
                   kLogOrderG = 0x4cd0b0, kLogTurnEnd = 0x4cd250, kLogAnnounce = 0x4cd28c,
                   kLogAnnounceEvaluate = 0x4cd268, kLogOnly = 0x4cd080, kLogClearFailure = 0x4cd060,
                   kLogDefault = 0x4cd034, kLogOtherKind = 0x4cd2b0, kStatusFormat = 0x4cd014;
constexpr uint32_t kLineSize = 512, kNameScratch = 128, kScratchSize = 1024, kSideWord = 128;

// What surrounds an order: nothing for none, a sound suspend and resume for silent, and for the
// other two an area set or a suspend, depending on the checks of the cells.
enum class Focus { none, one_cell, two_cells, silent };

struct Message {
    uint32_t at;
    uint32_t hour, minute;
    uint32_t x(uint32_t offset, const CpuContext& ctx) const { return read32(ctx, at + offset); }
};

// The line formatted with the exe's format (sprintf, or wsprintfA), cut to the 512-byte log line, added to the
// message log as a text, never as its format.
void log_line(CpuContext& ctx, uint32_t here, bool windows_format, uint32_t format,
              std::initializer_list<uint32_t> values) {
    GuestLocals line(ctx, kLineSize);
    if (windows_format) {
        format_cut(ctx, here, line.at, kLineSize, format, values);
    } else {
        // sprintf knows no limit, so it writes to a larger scratch and only the cut copy reaches
        // the line. The values are pushed first, to lie above the buffer and format as cdecl
        // wants, and are taken off here afterwards: four values are 16 bytes of esp.
        GuestLocals scratch(ctx, kScratchSize);
        push_args(ctx, values);
        call_crt(ctx, kSprintfSlot, here, {scratch.at, format});
        ctx.esp += 4 * static_cast<uint32_t>(values.size());
        copy_text_cut(ctx, line.at, scratch.at, kLineSize);
    }
    call_game(ctx, kMsglogAdd, here, {kOneTextFormat, line.at});
}

// A text of the message ends within its field.
void end_text_within(CpuContext& ctx, uint32_t start, uint32_t last) {
    // `last` is the field's own last byte, not one past it. It isn't tested: when no NUL comes
    // before it, it is overwritten with one. For a chat text bytes 6 to 516 are searched and byte
    // 517 becomes the end.
    for (uint32_t a = start; a < last; ++a)
        if (read8(ctx, a) == 0) return;
    write8(ctx, last, 0);
}

// The failure is reported in either case; the answer, which becomes the receiver's result, is 1
// when the sides-cleared word is set and 0 otherwise.
uint32_t failure_result(CpuContext& ctx, uint32_t here) {
    report(ctx, here, {});
    return call_game(ctx, kSidesClearedGet, here) != 0 ? 1 : 0;
}

// The common end of a handled game message. While the turn counter is still 0 the call is left
// out; the answer is 1 either way.
uint32_t tail(CpuContext& ctx, uint32_t here) {
    if (turn_counter(ctx) != 0) call_game(ctx, kMisboxEntryC, here);
    return 1;
}

bool cell_has_entity(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y) {
    // A cell address of 0 counts as no entity and must be tested before the read. The entity word
    // sits at the odd offset 7 of the cell, with 0xffff for none.
    uint32_t cell = call_game(ctx, kMapCellAt, here, {x, y});
    return cell != 0 && read16(ctx, cell + kCellEntity) != kNoEntity;
}

// The focus before an order; answers the check whose result picks the focus after it.
uint32_t focus_before(CpuContext& ctx, uint32_t here, Focus focus, uint32_t x1, uint32_t y1, uint32_t x2,
                      uint32_t y2) {
    switch (focus) {
        case Focus::none: return 0;
        case Focus::silent: call_game(ctx, kSoundSuspend, here); return 0;
        case Focus::one_cell: {
            // The same result is handed to focus_after, so an area set here is matched by a
            // restore and a suspend by a resume.
            uint32_t r = call_game(ctx, kCellSideCheck, here, {x1, y1});
            if (r != 0) call_game(ctx, kSetArea, here, {x1, y1});
            else call_game(ctx, kSoundSuspend, here);
            return r;
        }
        case Focus::two_cells: break;
    }
    // Both cells are checked before anything is chosen, and the order of the tests is the
    // priority: both checks 0 suspends the sound, then an entity on the second cell wins, then a
    // check of 2 for that cell, then an entity on the first cell.
    uint32_t r1 = call_game(ctx, kCellSideCheck, here, {x1, y1});
    uint32_t r2 = call_game(ctx, kCellSideCheck, here, {x2, y2});
    if (r1 == 0 && r2 == 0) {
        call_game(ctx, kSoundSuspend, here);
    } else if (cell_has_entity(ctx, here, x2, y2)) {
        call_game(ctx, kSetArea2, here, {x2, y2});
    } else if (r2 == 2) {
        // A neighbouring cell of the local player's side; when there is none the area stays as it is.
        GuestLocals words(ctx, 8);
        // Both words start as all ones, so a search that writes nothing can be told from one that
        // found a cell, even cell (0, 0).
        constexpr uint32_t kUnset = 0xFFFFFFFFu;
        write32(ctx, words.at, kUnset);
        write32(ctx, words.at + 4, kUnset);
        call_game(ctx, kTargetEntity, here, {x2, y2, words.at, words.at + 4});
        uint32_t a = read32(ctx, words.at), b = read32(ctx, words.at + 4);
        if (a != kUnset && b != kUnset) call_game(ctx, kSetArea2, here, {a, b});
    } else if (cell_has_entity(ctx, here, x1, y1)) {
        call_game(ctx, kSetArea2, here, {x1, y1});
    } else {
        call_game(ctx, kSoundSuspend, here);
    }
    return r1;
}

void focus_after(CpuContext& ctx, uint32_t here, Focus focus, uint32_t r) {
    if (focus == Focus::none) return;
    if (focus != Focus::silent && r != 0) call_game(ctx, kRestoreArea, here);
    else call_game(ctx, kSoundResume, here);
}

// An order of the other machine applied here.
uint32_t replay_order(CpuContext& ctx, uint32_t here, Focus focus, uint32_t operation,
                      std::initializer_list<uint32_t> args, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
    // The check is made before the operation runs, and its result is carried across it, so the
    // focus afterwards follows the state the order started from.
    uint32_t r = focus_before(ctx, here, focus, x1, y1, x2, y2);
    if (call_game(ctx, operation, here, args) == 0) return failure_result(ctx, here);
    focus_after(ctx, here, focus, r);
    return tail(ctx, here);
}

// The announcement of the sender in the status line.
void announce(CpuContext& ctx, uint32_t here, uint32_t sender) {
    // The name starts empty, so a lookup that writes nothing gives an empty name, and its last
    // byte is forced to NUL so that the formatting stops inside the buffer.
    GuestLocals name(ctx, kLineSize), status(ctx, kLineSize);
    write8(ctx, name.at, 0);
    call_game(ctx, kNetPlayerName, here, {sender, name.at});
    write8(ctx, name.at + kLineSize - 1, 0);
    {
        // Text 128 must be fetched and formatted while this object lives, since its destructor
        // selects the previous string table again. The sender is shown counted from 1: sender 0
        // appears as 1.
        TurnTable table(ctx, here);
        uint32_t text = call_game(ctx, kStrtabGet, here, {kSideWord});
        format_cut(ctx, here, status.at, kLineSize, kStatusFormat, {name.at, text, sender + 1});
    }
    call_game(ctx, kTextinputFormatStatus2, here, {status.at});
}

void move_phase_unless_waiting(CpuContext& ctx, uint32_t value) {
    // Phases 1, 5 and 6 are kept, so the first of two announcements decides: in phase 3 a value of
    // 6 is taken, and a later 5 then changes nothing.
    uint32_t p = phase(ctx);
    if (p != 5 && p != 6 && p != 1) set_phase(ctx, value);
}

uint32_t game_message(CpuContext& ctx, uint32_t here, const Message& m, uint32_t& jump) {
    uint32_t code = read16(ctx, m.at + kCode);
    // The fields are read for every code, though each case uses only some. For orders on cells, x1
    // and x2 are the first cell's x and y, and x3 and x4 the second's, so x2 is passed on as y1.
    uint32_t x1 = m.x(kX1, ctx), x2 = m.x(kX2, ctx), x3 = m.x(kX3, ctx), x4 = m.x(kX4, ctx);
    uint32_t x5 = read8(ctx, m.at + kX5), sender = read16(ctx, m.at + kSender);
    uint32_t h = m.hour, mi = m.minute;
    // The subtraction is unsigned, so one comparison covers both ends: code 25 takes entry 0 and
    // code 43 entry 18, while code 24 wraps to 0xFFFFFFFF and goes to the default with code 44.
    uint32_t handler = code - kFirstCode < kHandlers ? read32(ctx, kHandlerTable + 4 * (code - kFirstCode))
                                                     : kHandlerDefault;
    switch (handler) {
        case kHandlerOrderB:
            log_line(ctx, here, false, kLogOrderB, {x1, x2, h, mi});
            return replay_order(ctx, here, Focus::none, kUnitOrderB, {x1, x2}, 0, 0, 0, 0);
        case kHandlerOrderA:
            log_line(ctx, here, false, kLogOrderA, {x1, x2, h, mi});
            // The order data is passed as an address inside the received message, so the message
            // must stay in place until the operation returns.
            return replay_order(ctx, here, Focus::none, kUnitOrderALocal, {x1, x2, m.at + kOrderData, x3}, 0, 0, 0, 0);
        case kHandlerOrderC:
            log_line(ctx, here, false, kLogOrderC, {x1, x2, x3, x4, h, mi});
            return replay_order(ctx, here, Focus::one_cell, kUnitOrderC, {x1, x2, x3, x4, x5}, x1, x2, 0, 0);
        case kHandlerOrderD:
            log_line(ctx, here, false, kLogOrderD, {x1, x2, x3, x4, h, mi});
            return replay_order(ctx, here, Focus::one_cell, kUnitOrderD, {x1, x2, x3, x4}, x1, x2, 0, 0);
        case kHandlerOrderE:
            log_line(ctx, here, false, kLogOrderE, {x1, x2, x3, x4, h, mi});
            return replay_order(ctx, here, Focus::two_cells, kUnitOrderE, {x1, x2, x3, x4}, x1, x2, x3, x4);
        case kHandlerOrderF:
            log_line(ctx, here, false, kLogOrderF, {x1, x2, x3, h, mi});
            return replay_order(ctx, here, Focus::silent, kUnitOrderF, {x1, x2, x3}, 0, 0, 0, 0);
        case kHandlerCommand:
            log_line(ctx, here, false, kLogCommand, {x1, x2, h, mi});
            return replay_order(ctx, here, Focus::silent, kMisuiCommand, {x1, x2}, 0, 0, 0, 0);
        case kHandlerSelectCell:
            log_line(ctx, here, false, kLogSelectCell, {x1, x2, h, mi});
            return replay_order(ctx, here, Focus::none, kUnitOrderSelectCell, {x1, x2}, 0, 0, 0, 0);
        case kHandlerOrderG:
            log_line(ctx, here, false, kLogOrderG, {x1, x2, x3, h, mi});
            return replay_order(ctx, here, Focus::none, kUnitOrderG, {x1, x2, x3}, 0, 0, 0, 0);
        case kHandlerTurnEnd:
            log_line(ctx, here, false, kLogTurnEnd, {h, mi});
            // The sound is played only once the turn has advanced; a result of 0 leaves through
            // failure_result without it.
            if (call_game(ctx, kTurnAdvance, here) == 0) return failure_result(ctx, here);
            call_reported(ctx, kSoundSamplePlay, here, {read32(ctx, kSoundA), 0});
            return tail(ctx, here);
        case kHandlerAnnounce:
            log_line(ctx, here, true, kLogAnnounce, {x1, h, mi});
            announce(ctx, here, sender);
            call_game(ctx, kLoadFullscreenPicture, here);
            move_phase_unless_waiting(ctx, 6);
            return tail(ctx, here);
        case kHandlerAnnounceEvaluate:
            log_line(ctx, here, true, kLogAnnounceEvaluate, {x1, h, mi});
            announce(ctx, here, sender);
            // The side is removed before the progress check, which therefore sees the game without
            // it.
            call_game(ctx, kEntityRemoveSide, here, {call_game(ctx, kNetPlayerValue, here, {sender})});
            if (call_game(ctx, kProgressCheckC, here) == 0) {
                for (uint32_t i = 0; i < call_game(ctx, kProgressCountA, here); ++i) {
                    // Each side is first set to state 5 and only then evaluated, because the inner
                    // call runs before the outer one; its answer replaces the 5. evaluate_sides
                    // does without this first step.
                    call_game(ctx, kProgressOpL, here, {i, kSideOut});
                    call_game(ctx, kProgressOpL, here, {i, call_game(ctx, kMisboxEntryUpdate, here, {i})});
                }
            }
            call_game(ctx, kLoadFullscreenPicture, here);
            move_phase_unless_waiting(ctx, 5);
            return tail(ctx, here);
        case kHandlerLogOnly:
            log_line(ctx, here, false, kLogOnly, {sender, h, mi});
            return tail(ctx, here);
        case kHandlerClearFailure:
            log_line(ctx, here, false, kLogClearFailure, {sender, h, mi});
            call_game(ctx, kSidesClearedSet, here, {0});
            return tail(ctx, here);
        case kHandlerDeparted:
            call_game(ctx, kTextinputFormatLines2, here, {sender});
            call_game(ctx, kEntityRemoveSide, here, {call_game(ctx, kNetPlayerValue, here, {sender})});
            return tail(ctx, here);
        case kHandlerDefault:
            // Only codes below 20 ask about the connection. The message is logged whatever the
            // answer.
            if (code < kDefaultSessionCodes && call_game(ctx, kNetConnected, here) == 0)
                call_game(ctx, kWord524004Set, here, {1});
            log_line(ctx, here, false, kLogDefault, {code, h, mi});
            return tail(ctx, here);
        default:
            // The entry goes back to the receiver, which calls it after its own locals have ended;
            // the 1 returned here is then not used.
            jump = handler;
            return 1;
    }
}

uint32_t system_message(CpuContext& ctx, uint32_t here, const Message& m) {
    end_text_within(ctx, m.at + kSystemText, m.at + kSystemTextEnd);
    call_game(ctx, kMsglogAdd, here, {kOneTextFormat, m.at + kSystemText});
    uint32_t type = m.x(kSystemType, ctx);
    // Every system text is logged, but only types 5 and 33 go further, and then only for a player
    // other than 99 once the turn counter has left 0.
    if (type != kPlayerLeft && type != kPlayerLeftGroup) return 1;
    uint32_t player = m.x(kSystemPlayer, ctx);
    if (player == kUnknownPlayer || turn_counter(ctx) == 0) return 1;
    {
        GuestLocals scratch(ctx, kNameScratch);
        // Only the result of this lookup matters: 0 ends the handling before a side is removed,
        // and the name itself is dropped.
        if (call_game(ctx, kNetPlayerNameB, here, {player, scratch.at}) == 0) return 1;
    }
    uint32_t side = call_game(ctx, kNetPlayerValue, here, {player});
    call_game(ctx, kEntityRemoveSide, here, {side});
    // The turn passes on only when the departed player's side was the one to move; otherwise
    // removing the side is enough.
    if (current_side(ctx) != side) return 1;
    if (call_game(ctx, kTurnAdvance, here) == 0) return failure_result(ctx, here);
    call_reported(ctx, kSoundSamplePlay, here, {read32(ctx, kSoundA), 0});
    return 1;
}

}  // namespace

// int __cdecl screen6_net_receive(void): 1, or 0 for a failed replay while the sides-cleared word is 0.
GUEST_FUNCTION(0x47de90, screen6_net_receive) {
    // The message and the time live in the inner block, so they are gone before the final jump or
    // return.
    uint32_t result = 1, jump = 0;
    {
        GuestLocals message(ctx, kMessageRoom), time(ctx, 16);
        // With nothing received the answer is 1 at once, and neither the info box nor the clock is
        // touched.
        if (call_game(ctx, kNetReceive, here, {message.at}) == 0) return return_cdecl(ctx, 1);
        call_game(ctx, kInfoBoxClear, here, {0});
        call_import(ctx, kGetLocalTimeSlot, here, {time.at});
        // GetLocalTime fills a 16-byte SYSTEMTIME, whose hour is the word at offset 8 and minute
        // the word at offset 10.
        Message m{message.at, read16(ctx, time.at + 8), read16(ctx, time.at + 10)};
        switch (read16(ctx, message.at + kKind)) {
            case kChat:
                end_text_within(ctx, message.at + kChatText, message.at + kChatTextEnd);
                call_game(ctx, kTextinputFormatLines, here,
                          {message.at + kChatText, read16(ctx, message.at + kSender),
                           read32(ctx, message.at + kChatValue), message.at + kChatField});
                break;
            case kSystem: result = system_message(ctx, here, m); break;
            case kGame: result = game_message(ctx, here, m, jump); break;
            default:
                log_line(ctx, here, false, kLogOtherKind, {read16(ctx, message.at + kKind), m.hour, m.minute});
                break;
        }
    }
    if (jump != 0) return call_indirect(ctx, jump);  // a handler of another routine: it ends the call
    return_cdecl(ctx, result);
}

}  // namespace sporewake::turn
