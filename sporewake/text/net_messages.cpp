// The network messages of the mission and unit screens: one received message a frame, turned into a chat line,
// a message-log line or a game event; and the entity broadcast that answers a request for the entity table.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/text/chat_state.h"

namespace sporewake::text::chat {

using namespace recomp;

namespace {

// These are guest addresses, called through call_cdecl_at. kBroadcastEntities is the address
// net_broadcast_entities is registered under below, so the two numbers must stay equal.
constexpr uint32_t kMsgLogAdd = 0x45f420, kEntityScanAll = 0x47bc60, kProgressCheckC = 0x43b1f0,
                   kProgressCountA = 0x43b700, kProgressOpL = 0x43b960, kMisboxEntryUpdate = 0x45fdb0,
                   kUnitOrderALocal = 0x472890, kBroadcastEntities = 0x481490;
constexpr uint32_t kSleepSlot = 0x5255c4;
constexpr uint32_t kReceiveBuffer = 0x5233a0, kProgressByte261 = 0x509e1d;
// The word at kEntityTableBase holds a pointer to the table, not the table itself, so it is read
// before indexing. Record i starts 91 * i bytes in.
constexpr uint32_t kEntityTableBase = 0x5229c4, kEntityCount = 200, kEntitySize = 91;
constexpr uint32_t kLogStatusFormat = 0x4f66ec, kPlayerEventFormat = 0x4cd014;
constexpr uint32_t kLogStatusString = 199, kPlayerEventString = 128;
constexpr uint32_t kNoSlot = 99, kUnitOrderLine = 578;
// Message layout.
constexpr uint32_t kKindChat = 2, kKindLog = 3, kKindEvent = 4;
// Byte offsets from the start of a message. The recipients have the 8 bytes from 518 up to the out
// flag at 526.
constexpr uint32_t kMsgBody = 6, kMsgRecipients = 518, kMsgOutFlag = 526, kMsgSender = 534;
constexpr uint32_t kLogSlot = 10, kLogText = 14;
// The order's record is a whole entity record, so it takes bytes 48 to 138 of the message.
constexpr uint32_t kOrderX = 8, kOrderY = 12, kOrderDirection = 16, kOrderRecord = 48;
constexpr uint32_t kSubkindTableAnswer = 28, kSubkindOrder = 42;
constexpr uint32_t kFirstTableSubkind = 25, kLastTableSubkind = 42, kLowSubkinds = 20;

// A received text, from `from` up to the end of the receive buffer, into `dst` of `size` bytes: cut at the
// buffer's end when it has no NUL, and with each '%' doubled where `literal` asks (the log formats its line).
void received_text(CpuContext& ctx, uint32_t dst, uint32_t size, uint32_t from, bool literal) {
    uint32_t end = kReceiveBuffer + kMessageSize, n = 0;
    // n + 1 < size keeps one byte back for the NUL: a size of 8 takes at most 7 characters. The
    // size must be at least 1, since the NUL is written even for an empty text.
    for (uint32_t at = from; at < end && n + 1 < size; ++at) {
        uint8_t c = read8(ctx, at);
        if (c == 0) break;
        if (literal && c == '%') {
            // A doubled '%' needs two bytes and the NUL. With size 8 it still fits at n = 5, but
            // at n = 6 the text ends here, because half a pair would be read as a format
            // directive.
            if (n + 2 >= size) break;
            write8(ctx, dst + n++, '%');
        }
        write8(ctx, dst + n++, c);
    }
    write8(ctx, dst + n, 0);
}

void log_text(CpuContext& ctx, uint32_t here) {
    // Twice the message size, so that a text made up entirely of '%' still fits after doubling.
    GuestLocals line(ctx, 2 * kMessageSize);
    received_text(ctx, line.at, 2 * kMessageSize, kReceiveBuffer + kLogText, true);
    call_cdecl_at(ctx, kMsgLogAdd, here, {line.at});
}

void scan_player(CpuContext& ctx, uint32_t slot, uint32_t here) {
    call_cdecl_at(ctx, kEntityScanAll, here, {call_cdecl_at(ctx, kNetPlayerValue, here, {slot})});
}

bool name_of(CpuContext& ctx, uint32_t slot, uint32_t out, uint32_t here) {
    return call_cdecl_at(ctx, kNetPlayerNameGet, here, {slot, out}) == 1;
}

void chat_message(CpuContext& ctx, uint32_t here) {
    GuestLocals text(ctx, kTextSize), recipients(ctx, 8);
    received_text(ctx, text.at, kTextSize, kReceiveBuffer + kMsgBody, false);
    received_text(ctx, recipients.at, 8, kReceiveBuffer + kMsgRecipients, false);
    call_cdecl_at(ctx, kLineAdd, here,
                  {text.at, read16(ctx, kReceiveBuffer + kMsgSender), read32(ctx, kReceiveBuffer + kMsgOutFlag),
                   recipients.at});
}

void log_message(CpuContext& ctx, uint32_t here) {
    uint32_t code = read32(ctx, kReceiveBuffer + kMsgBody);
    // Code 49 sets the same flag as player event 25, so later player events and the scan below are
    // skipped while it stays set. The status text is formatted before the line is logged.
    if (code == 49) {
        write32(ctx, kFlag25, 1);
        with_word_table(ctx, here, [&] {
            format_cut(ctx, kStatusText, kTextSize, kLogStatusFormat, {word_string(ctx, kLogStatusString, here), 49},
                       here);
        });
        log_text(ctx, here);
        return;
    }
    log_text(ctx, here);
    if (code != 5 && code != 33) return;
    uint32_t slot = read32(ctx, kReceiveBuffer + kLogSlot);
    // Slot 99 stands for no player and must not reach the name lookup.
    if (slot == kNoSlot || read8(ctx, kProgressByte261) == 0 || read32(ctx, kFlag25) != 0 || read32(ctx, kFlag32) != 0)
        return;
    bool in_use = false;
    {
        GuestLocals name(ctx, kTextSize);
        // Only the lookup's result matters here: a slot without a name is not scanned. The name
        // itself is dropped.
        in_use = name_of(ctx, slot, name.at, here);
    }
    if (in_use) scan_player(ctx, slot, here);
}

void player_event(CpuContext& ctx, uint32_t subkind, uint32_t sender, uint32_t here) {
    // Tested before the flags are set below, so the first event 25 or 32 gets through and later
    // ones are ignored until both flags are zero again.
    if (read32(ctx, kFlag25) != 0 || read32(ctx, kFlag32) != 0) return;
    if (subkind == 25) write32(ctx, kFlag25, 1);
    if (subkind == 32) write32(ctx, kFlag32, 1);
    {
        GuestLocals name(ctx, kTextSize);
        // The lookup's result is not checked, so the name starts as an empty string that can be
        // formatted in any case.
        write8(ctx, name.at, 0);
        name_of(ctx, sender, name.at, here);
        with_word_table(ctx, here, [&] {
            // Slots count from 0 and the number passed to the format from 1: sender 0 goes in as
            // 1.
            format_cut(ctx, kStatusText, kTextSize, kPlayerEventFormat,
                       {name.at, word_string(ctx, kPlayerEventString, here), sender + 1}, here);
        });
    }
    scan_player(ctx, sender, here);
    if (call_cdecl_at(ctx, kProgressCheckC, here, {}) != 0) return;
    // The count is asked for again on each pass, so a change made by the calls in the body moves
    // the end of the loop.
    for (int32_t e = 0; e < static_cast<int32_t>(call_cdecl_at(ctx, kProgressCountA, here, {})); ++e) {
        // Each entry is first given 5, then updated, and only then given the value the update
        // returned; the update therefore runs with the 5 already in place.
        call_cdecl_at(ctx, kProgressOpL, here, {static_cast<uint32_t>(e), 5});
        uint32_t v = call_cdecl_at(ctx, kMisboxEntryUpdate, here, {static_cast<uint32_t>(e)});
        call_cdecl_at(ctx, kProgressOpL, here, {static_cast<uint32_t>(e), v});
    }
}

void game_event(CpuContext& ctx, uint32_t here) {
    uint32_t subkind = read16(ctx, kReceiveBuffer + kMsgBody);
    uint32_t sender = read16(ctx, kReceiveBuffer + kMsgSender);
    if (subkind < kLowSubkinds) {
        write32(ctx, kLowEvent, 1);
        return;
    }
    // Subkinds 20 to 24 and those above 42 are dropped. The check also keeps the index table
    // lookup within its 18 entries: 25 reads entry 0 and 42 reads entry 17.
    if (subkind < kFirstTableSubkind || subkind > kLastTableSubkind) return;
    switch (jump_block(ctx, kNetEventTable, read8(ctx, kNetEventIndex + subkind - kFirstTableSubkind))) {
        case NetEventBlock::player_event: player_event(ctx, subkind, sender, here); break;
        case NetEventBlock::table_request:
            call_cdecl_at(ctx, kBroadcastEntities, here, {sender});
            // The answer is built over the request in the receive buffer, so whatever is needed
            // from the request, such as the sender, must be read before this point.
            write16(ctx, kReceiveBuffer, kKindEvent);
            write16(ctx, kReceiveBuffer + kMsgBody, kSubkindTableAnswer);
            call_cdecl_at(ctx, kNetSend, here, {sender, kReceiveBuffer, kMessageSize});
            break;
        case NetEventBlock::player_left:
            call_cdecl_at(ctx, kLineAddLeft, here, {sender});
            scan_player(ctx, sender, here);
            break;
        case NetEventBlock::event_flag:
            if (read8(ctx, kProgressByte261) == 0) write32(ctx, kEvent524008, 1);
            break;
        case NetEventBlock::unit_order:
            // The record is passed as an address inside the receive buffer, which the next receive
            // is given to fill.
            if (call_cdecl_at(ctx, kUnitOrderALocal, here,
                              {read32(ctx, kReceiveBuffer + kOrderX), read32(ctx, kReceiveBuffer + kOrderY),
                               kReceiveBuffer + kOrderRecord, read32(ctx, kReceiveBuffer + kOrderDirection)}) == 0)
                report(ctx, here, {0, kUnitOrderLine, 0});
            break;
        case NetEventBlock::none:
        case NetEventBlock::count: break;
    }
}

}  // namespace

// int __cdecl netmsg_process(void): 1 when a message was taken, 0 when none was waiting.
GUEST_FUNCTION(0x4810c0, netmsg_process) {
    if (call_cdecl_at(ctx, kNetReceive, here, {kReceiveBuffer}) == 0) return return_cdecl(ctx, 0);
    // A message of an unknown kind is dropped but still counts as taken, so the result is 1.
    switch (read16(ctx, kReceiveBuffer)) {
        case kKindChat: chat_message(ctx, here); break;
        case kKindLog: log_message(ctx, here); break;
        case kKindEvent: game_event(ctx, here); break;
        default: break;
    }
    return_cdecl(ctx, 1);
}

// void __cdecl net_broadcast_entities(void): every entity in use to all players, 200 ms apart.
GUEST_FUNCTION(0x481490, net_broadcast_entities) {
    uint32_t table = read32(ctx, kEntityTableBase);
    for (uint32_t i = 0; i < kEntityCount; ++i) {
        uint32_t record = table + kEntitySize * i;
        // A zero at byte 22 marks an unused record; it costs neither a message nor a wait.
        if (read8(ctx, record + 22) == 0) continue;
        {
            GuestLocals message(ctx, kMessageSize + 2);
            uint32_t m = message.at;
            for (uint32_t b = 0; b < kMessageSize; ++b) write8(ctx, m + b, 0);  // nothing of the stack goes out
            write16(ctx, m, kKindEvent);
            write16(ctx, m + kMsgBody, kSubkindOrder);
            // Single bytes of the record are widened to 32-bit words, because the unit_order case
            // reads these fields with read32.
            write32(ctx, m + kOrderX, read8(ctx, record + 66));
            write32(ctx, m + kOrderY, read8(ctx, record + 67));
            write32(ctx, m + kOrderDirection, read8(ctx, record + 70));
            for (uint32_t b = 0; b < kEntitySize; ++b) write8(ctx, m + kOrderRecord + b, read8(ctx, record + b));
            call_cdecl_at(ctx, kNetSend, here, {kAllPlayers, m, kMessageSize});
        }
        // The wait follows each message sent, the last included, so a full table of 200 entities
        // holds the caller for at least 40 seconds.
        call_stdcall_at(ctx, import_target(ctx, kSleepSlot), here, {200});
    }
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::text::chat
