// Game messages: the 538-byte NetMessage sent to one player or all, and received one at a time; DirectPlay's
// system messages become records of kind 3 with a readable text and the slot concerned.
#include "cpu/registration.h"
#include "sporewake/platform/net_module.h"

namespace sporewake::platform::net {

using namespace recomp;

namespace {

// kAllPlayers is no slot index: net_send recognises it before any slot lookup and sends to
// DirectPlay id 0 instead.
constexpr uint32_t kMessageSize = 538, kAllPlayers = 0x223EE, kReceiveTag = 0x4c3bcc;
// The record's tail is a 32-bit size at 530, then a 16-bit sender at 534 and a 16-bit target at
// 536, which ends at 538.
constexpr uint32_t kOutReceivedSize = 530, kOutSender = 534, kOutTarget = 536;
// The text room is 530 - 14 = 516 bytes with the NUL, so a cut text stops just short of the
// received size.
constexpr uint32_t kOutType = 6, kOutSlot = 10, kOutText = 14, kOutTextRoom = kOutReceivedSize - kOutText;
constexpr uint32_t kSystemKind = 3, kPlayerDataLimit = 30;
constexpr uint32_t DPSEND_GUARANTEED_HIGHPRIORITY = 3, DPRECEIVE_ALL = 1;

// System message types and their texts and formats.
constexpr uint32_t DPSYS_CREATEPLAYERORGROUP = 3, DPSYS_DESTROYPLAYERORGROUP = 5, DPSYS_ADDPLAYERTOGROUP = 7,
                   DPSYS_DELETEPLAYERFROMGROUP = 0x21, DPSYS_SETPLAYERORGROUPDATA = 0x102,
                   DPSYS_SETPLAYERORGROUPNAME = 0x103;
constexpr uint32_t kCreatePlayerText = 0x4c3b4c, kCreateGroupText = 0x4c3b3c, kDestroyFormat = 0x4c3b5c,
                   kPlayerWordFormat = 0x4c3b98, kGroupWordFormat = 0x4c3b88, kOtherWordFormat = 0x4c3b68,
                   kAddToGroupFormat = 0x4c3bac, kDeleteFromGroupFormat = 0x4c3b18, kSetPlayerDataText = 0x4c3ae4,
                   kSetGroupDataText = 0x4c3ad0, kSetPlayerNameText = 0x4c3abc, kSetGroupNameText = 0x4c3aa8,
                   kUnknownTypeFormat = 0x4c3a10;
struct FixedText {
    uint32_t type, text;
};
// Types listed here need nothing but a text; system_message searches the table only after its own
// cases have failed to match.
constexpr FixedText kFixedTexts[] = {{0x31, 0x4c3b08},  {0x101, 0x4c3af8}, {0x104, 0x4c3a94}, {0x105, 0x4c3a7c},
                                     {0x106, 0x4c3a60}, {0x107, 0x4c3a4c}, {0x108, 0x4c3a3c}, {0x109, 0x4c3a2c}};
// DPMSG_CREATEPLAYERORGROUP and DPMSG_DESTROYPLAYERORGROUP.
constexpr uint32_t kMsgPlayerType = 4, kMsgId = 8, kCreateData = 16, kCreateDataSize = 20, kDestroyShortName = 36;
// DPMSG_ADDPLAYERTOGROUP and DPMSG_DELETEPLAYERFROMGROUP.
constexpr uint32_t kMsgGroup = 4, kMsgGroupPlayer = 8;

void set_text(CpuContext& ctx, uint32_t out, uint32_t text) { copy_text_cut(ctx, out + kOutText, text, kOutTextRoom); }

// Compares like strcmp but reads at most 256 bytes; two names equal that far count as equal even
// without a NUL. "AB" and "ABC" differ at index 2, where the NUL meets the C.
bool names_equal(const CpuContext& ctx, uint32_t a, uint32_t b) {
    for (uint32_t i = 0; i < kNameSize; ++i) {
        uint8_t x = read8(ctx, a + i);
        if (x != read8(ctx, b + i)) return false;
        if (x == 0) return true;
    }
    return true;
}

// Every used slot 0 to 3 with that player id puts its index into out+10: the last one wins.
void mark_slot_of(CpuContext& ctx, uint32_t out, uint32_t id) {
    // If no slot matches, out+10 keeps what it held, so the caller must have set it beforehand.
    for (uint32_t i = 0; i < kPlayerSlots; ++i)
        if (read32(ctx, slot(i) + kSlotUsed) != 0 && read32(ctx, slot(i) + kSlotId) == id)
            write32(ctx, out + kOutSlot, i);
}

// Fills the header with defaults first, then lets each type add its text and perhaps a slot. The
// sender and target fields of out are not written.
void system_message(CpuContext& ctx, uint32_t here, uint32_t out, uint32_t message, uint32_t size) {
    uint32_t type = read32(ctx, message);
    write16(ctx, out, kSystemKind);
    write32(ctx, out + kOutType, type);
    // 99 stands for "no slot concerned"; the destroy case below tests for it to see whether the
    // search by id succeeded.
    write32(ctx, out + kOutSlot, kNoSide);
    write32(ctx, out + kOutReceivedSize, size);
    // Read for every type, but it is a player type only in some messages: the group membership
    // ones have the group id at this offset, and their cases don't use this value.
    uint32_t player_type = read32(ctx, message + kMsgPlayerType);
    switch (type) {
        case DPSYS_CREATEPLAYERORGROUP: {
            set_text(ctx, out, player_type == 1 ? kCreatePlayerText : kCreateGroupText);
            uint32_t data = read32(ctx, message + kCreateData), data_size = read32(ctx, message + kCreateDataSize);
            // The enumeration comes first because it writes the new player's id into a slot, and
            // the loop below finds the slot by that id.
            if (data != 0 && call_cdecl_at(ctx, kNetEnumPlayers, here) != 0) {
                uint32_t id = read32(ctx, message + kMsgId);
                for (uint32_t i = 0; i < kPlayerSlots; ++i)
                    if (read32(ctx, slot(i) + kSlotId) == id && data_size < kPlayerDataLimit)
                        store_player_info(ctx, slot(i), data, data_size);
            }
            break;
        }
        case DPSYS_DESTROYPLAYERORGROUP: {
            uint32_t id = read32(ctx, message + kMsgId), short_name = read32(ctx, message + kDestroyShortName);
            {
                // The word is formatted into its own buffer first, because its address is one of
                // the values of the full text.
                GuestLocals word(ctx, 1024);
                if (player_type == 1) format_field(ctx, here, word.at, 1024, kPlayerWordFormat, {});
                else if (player_type == 0) format_field(ctx, here, word.at, 1024, kGroupWordFormat, {});
                else format_field(ctx, here, word.at, 1024, kOtherWordFormat, {player_type});
                format_field(ctx, here, out + kOutText, kOutTextRoom, kDestroyFormat, {word.at, id, short_name});
            }
            // No enumeration runs in this case, so the search relies on the slot still holding the
            // departed player's id.
            mark_slot_of(ctx, out, id);
            // The short name is only a fallback, tried when no used slot had the id.
            if (read32(ctx, out + kOutSlot) == kNoSide && short_name != 0) {
                for (uint32_t i = 0; i < kPlayerSlots; ++i)
                    if (read32(ctx, slot(i) + kSlotUsed) != 0 && names_equal(ctx, slot(i) + kSlotShortName, short_name))
                        write32(ctx, out + kOutSlot, i);
            }
            uint32_t k = read32(ctx, out + kOutSlot);
            // Keeps 99 from being used as an index. Only the info name and value are reset here;
            // the slot's used flag and id stay.
            if (k < kPlayerSlots) {
                copy_text_cut(ctx, slot(k) + kSlotInfoName, kDefaultSlotName, kInfoNameSize);
                write32(ctx, slot(k) + kSlotInfoValue, 0);
            }
            break;
        }
        case DPSYS_ADDPLAYERTOGROUP:
            // No slot is looked up here, so out+10 stays 99, unlike when a player leaves a group.
            format_field(ctx, here, out + kOutText, kOutTextRoom, kAddToGroupFormat,
                         {read32(ctx, message + kMsgGroupPlayer), read32(ctx, message + kMsgGroup)});
            break;
        case DPSYS_DELETEPLAYERFROMGROUP: {
            uint32_t player = read32(ctx, message + kMsgGroupPlayer);
            format_field(ctx, here, out + kOutText, kOutTextRoom, kDeleteFromGroupFormat,
                         {player, read32(ctx, message + kMsgGroup)});
            mark_slot_of(ctx, out, player);
            break;
        }
        case DPSYS_SETPLAYERORGROUPDATA:
            set_text(ctx, out, player_type == 1 ? kSetPlayerDataText : kSetGroupDataText);
            break;
        case DPSYS_SETPLAYERORGROUPNAME:
            set_text(ctx, out, player_type == 1 ? kSetPlayerNameText : kSetGroupNameText);
            break;
        default: {
            for (const FixedText& f : kFixedTexts) {
                // Returning here skips the unknown-type text below, which shows the number of a
                // type not in the table.
                if (f.type == type) return set_text(ctx, out, f.text);
            }
            format_field(ctx, here, out + kOutText, kOutTextRoom, kUnknownTypeFormat, {type});
            break;
        }
    }
}

// Answers 1 for player and system messages alike, and 0 for no interface, a failed allocation or a
// failed Receive. On 0, out is left untouched.
uint32_t receive(CpuContext& ctx, uint32_t here, uint32_t out) {
    if (dplay(ctx) == 0) return 0;
    GuestLocals locals(ctx, 16);
    uint32_t handle_word = locals.at, from_word = locals.at + 4, to_word = locals.at + 8, size_word = locals.at + 12;
    // A failed allocation returns before Receive is called, so no message is taken from the queue
    // and lost.
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {handle_word, kMessageSize, kReceiveTag}) == 0) {
        report(ctx, here, {});
        return 0;
    }
    uint32_t handle = read32(ctx, handle_word);
    uint32_t block = tracked_block(ctx, handle);
    // This word works both ways: Receive reads the buffer's capacity from it and writes the
    // message's size back, so it must be set before the call.
    write32(ctx, size_word, kMessageSize);
    uint32_t result = 0;
    // DPRECEIVE_ALL asks for the next message whoever sent it. An empty queue also gives a nonzero
    // result, so no failure here is reported.
    if (call_com(ctx, dplay(ctx), kPlayReceive, here, {from_word, to_word, DPRECEIVE_ALL, block, size_word}) == 0) {
        result = 1;
        // The block holds 538 bytes: a size above that is not believed.
        uint32_t size = read32(ctx, size_word);
        if (size > kMessageSize) size = kMessageSize;
        // DirectPlay gives sender id 0 to its own system messages; any other id means a player's
        // message, copied as it came.
        if (read32(ctx, from_word) != 0) {
            if (size != 0) call_cdecl_at(ctx, kCopyBytes, here, {block, out, size});
            // Written after the copy, because a full 538-byte message also covers offset 530 and
            // would overwrite the size.
            write32(ctx, out + kOutReceivedSize, size);
        } else {
            system_message(ctx, here, out, block, size);
        }
    }
    // The block is freed only now because system_message still reads from it. A failed free is
    // reported but does not change the result.
    if (call_cdecl_at(ctx, kTrackedFree, here, {handle}) == 0) report(ctx, here, {});
    return result;
}

}  // namespace

// int __cdecl net_send(u32 target, NetMessage* msg, u32 size): always 538 bytes; a message to oneself is not
// sent and counts as sent.
GUEST_FUNCTION(0x435b30, net_send) {
    uint32_t target = arg(ctx, 0), msg = arg(ctx, 1);
    if (dplay(ctx) == 0) return return_cdecl(ctx, 0);
    uint32_t local = read32(ctx, kLocalSlot);
    // Both fields are written into the caller's message, even when it is then not sent. Only 16
    // bits are kept, so kAllPlayers is stored as 0x23EE.
    write16(ctx, msg + kOutTarget, static_cast<uint16_t>(target));
    write16(ctx, msg + kOutSender, static_cast<uint16_t>(local));
    uint32_t from = read32(ctx, slot(local) + kSlotId);
    // Any other target indexes the slots without a range check, so the caller must pass a valid
    // slot.
    uint32_t to = target == kAllPlayers ? 0 : read32(ctx, slot(target) + kSlotId);
    // Compares the low 16 bits, the same part the message stores. For kAllPlayers that is 0x23EE,
    // which matches no slot index.
    if ((local & 0xFFFF) == (target & 0xFFFF)) return return_cdecl(ctx, 1);
    uint32_t result =
        call_com(ctx, dplay(ctx), kPlaySend, here, {from, to, DPSEND_GUARANTEED_HIGHPRIORITY, msg, kMessageSize});
    if (result != 0) {
        // Turns the DirectPlay code into the text in the shared error buffer; the caller itself
        // gets only 0.
        error_text(ctx, here, result);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl net_receive(NetMessage* out): 1 when a message was taken.
GUEST_FUNCTION(0x435be0, net_receive) { return_cdecl(ctx, receive(ctx, here, arg(ctx, 0))); }

}  // namespace sporewake::platform::net
