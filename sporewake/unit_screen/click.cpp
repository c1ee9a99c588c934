// The unit screen's click dispatch: the activated text record of the shown page carries out its action. The page
// picks a handler from the exe's page table, the handler an action from its item tables; both name our blocks by
// their guest addresses. This file holds the dispatch and the actions of the hub, mission, model-scene, offer,
// map, progress and end pages; the group, roster and refill pages' actions are in click_units.cpp.
#include "cpu/registration.h"
#include "sporewake/unit_screen/click.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

using namespace click;

// The page table (pages 0 to 11) and the handlers it names.
constexpr uint32_t kPageTable = 0x45bdb0, kLastPage = 11;
constexpr uint32_t kHubHandler = 0x45a78e, kMissionHandler = 0x45a84f, kGroupHandler = 0x45a951,
                   kRosterHandler = 0x45b663, kRefillHandler = 0x45b938, kSceneHandler = 0x45ba6f,
                   kOfferHandler = 0x45bb20, kMapHandler = 0x45bc9b, kProgressHandler = 0x45bd23,
                   kEndHandler = 0x45bd3f;
// The no-action block every table may name.
constexpr uint32_t kNoAction = 0x45bda3;

// A handler's item table: the last item, the index bytes (0 = none) and the word table.
struct ItemTable {
    uint32_t handler, last_item, index_bytes, words;
};
constexpr ItemTable kItemTables[] = {
    {kHubHandler, 5, 0, 0x45bde0},          {kMissionHandler, 3, 0, 0x45be08},
    {kGroupHandler, 21, 0x45be50, 0x45be18}, {kRosterHandler, 29, 0x45be88, 0x45be68},
    {kRefillHandler, 27, 0x45bec0, 0x45bea8}, {kOfferHandler, 29, 0x45befc, 0x45bedc},
};

// Hub actions.
constexpr uint32_t kKindStep = 0x45a7a5, kKindTable = 0x45bdf8, kLeaveA = 0x45a7bb, kLeaveB = 0x45a7d5,
                   kLeaveToMenu = 0x45a7ef, kOverview = 0x45a83e;
// Mission page actions.
constexpr uint32_t kMissionBack = 0x45a866, kMissionPart1 = 0x45a89f, kMissionPart0 = 0x45a8ba,
                   kMissionStart = 0x45a8d5;
// Offer page actions.
constexpr uint32_t kBuy = 0x45bb3f, kCategory1 = 0x45bc14, kCategory2 = 0x45bc2f, kCategory3 = 0x45bc4a,
                   kCategory4 = 0x45bc65, kCategory0 = 0x45bc80;
// The map page's saved-games switch.
constexpr uint32_t kSavedGames = 0x45bcb1;

constexpr uint32_t kRequestMenu = 4, kRequestMission = 16, kSavedGamesMode = 1, kSavedGamesRequest = 11;
// The message that tells the other players this one left: its kind and code words.
constexpr uint32_t kAllPlayers = 0x223ee, kNetMessageSize = 538, kLeftKind = 4, kLeftCode = 25;

struct Step {
    uint32_t result = kDone;
    uint32_t next_block = 0;  // another block to continue at
    uint32_t jump = 0;        // a table entry naming code of no block here
};

void set_next(CpuContext& ctx, uint32_t next, uint32_t value) { write32(ctx, next, value); }

uint32_t handler_block(CpuContext& ctx, uint32_t handler, uint32_t item) {
    for (const ItemTable& t : kItemTables) {
        if (t.handler != handler) continue;
        if (item > t.last_item) return kNoAction;
        uint32_t index = t.index_bytes != 0 ? read8(ctx, t.index_bytes + item) : item;
        return read32(ctx, t.words + 4 * index);
    }
    return 0;
}

void leave_for_the_menu(CpuContext& ctx, uint32_t here, uint32_t next) {
    if (call_game(ctx, kNetPlayerCount, here) != 0) {
        GuestLocals message(ctx, kNetMessageSize);
        for (uint32_t i = 0; i < kNetMessageSize; i += 2) write16(ctx, message.at + i, 0);
        write16(ctx, message.at, kLeftKind);
        write16(ctx, message.at + 6, kLeftCode);
        call_game(ctx, kNetSend, here, {kAllPlayers, message.at});
    }
    set_next(ctx, next, kRequestMenu);
}

// Frees the mission page's sample. Answers false (reported) when it could not.
bool free_mission_sample(CpuContext& ctx, uint32_t here) {
    return call_reported(ctx, kSoundSampleFree, here, {read32(ctx, kMissionSampleSlot)}) != 0;
}

void buy(CpuContext& ctx, uint32_t here, uint32_t item) {
    uint32_t code = read32(ctx, S::page9_codes + 4 * item);
    if (code != kNone) {
        GuestLocals locals(ctx, kRecordSize + 1 + 8);
        uint32_t record = locals.at, value = locals.at + 92, second = locals.at + 96;
        for (uint32_t i = 0; i < kRecordSize; ++i) write8(ctx, record + i, 0);
        write32(ctx, value, 0);
        write32(ctx, second, 0);
        call_game(ctx, kOfferRecordBuild, here, {record, code & 0xff, value, second});
        write8(ctx, record + 90, static_cast<uint8_t>(read_i32(ctx, value) / 10));
        if (call_reported(ctx, kEntityStoreAdd, here, {side(ctx), record}) == 0) return;
    }
    call_game(ctx, kOpenRosterPage, here);
}

void saved_games(CpuContext& ctx, uint32_t here) {
    call_game(ctx, kCursorSetShape, here, {0});
    call_game(ctx, kTextRecordsReset, here);
    call_game(ctx, kRedrawEntry, here);
    call_game(ctx, kRedrawEntry, here);
    call_game(ctx, kSavedGamesSetMode, here, {kSavedGamesMode});
    call_game(ctx, kModeRequest, here, {kSavedGamesRequest});
    call_game(ctx, kSwitchMode, here);
}

// One block: a handler, or an action of the pages of this file.
Step run_block(CpuContext& ctx, uint32_t here, uint32_t block, uint32_t item, uint32_t next) {
    Step s;
    switch (block) {
        case kHubHandler: case kMissionHandler: case kGroupHandler: case kRosterHandler: case kRefillHandler:
        case kOfferHandler: s.next_block = handler_block(ctx, block, item); return s;
        case kSceneHandler:
            if (item == 0) {
                if (call_reported(ctx, kModelSceneClose, here) == 0) return s;
                call_game(ctx, kTextPageSelect, here);
                call_game(ctx, kMapPageOpen, here);
            } else if (item == 1) {
                uint32_t digit = read32(ctx, S::page_digit) + 1;
                write32(ctx, S::page_digit, digit);
                uint32_t selected = read8(ctx, S::selected);
                if (call_game(ctx, kReadLetteredPage, here, {selected, digit}) == 1)
                    call_reported(ctx, kSelectPage, here, {selected});
            }
            return s;
        case kMapHandler:
            if (item == 0) {
                set_next(ctx, next, kRequestMenu);
                s.result = kLeave;
            } else if (item == 1) {
                s.result = call_game(ctx, kEnterMission, here) == 0 ? kDone : kLeave;
            } else if (item == 2) {
                s.next_block = kSavedGames;
            }
            return s;
        case kProgressHandler:
            if (item == 0) call_game(ctx, kProgressPageOpen, here);
            return s;
        case kEndHandler:
            if (item != 0) return s;
            if (call_reported(ctx, kSoundSampleFree, here, {read32(ctx, S::end_sound_slot)}) == 0) return s;
            set_next(ctx, next, kRequestMenu);
            call_game(ctx, kMainMenuSetEntryFlag, here, {1});
            s.result = kLeave;
            return s;
        case kNoAction: return s;
        // The hub.
        case kKindStep: {
            uint8_t kind = game_kind(ctx);
            s.next_block = kind >= 1 && kind <= 4 ? read32(ctx, kKindTable + 4 * (kind - 1u)) : kSavedGames;
            return s;
        }
        case kLeaveA:
        case kLeaveB:
            set_next(ctx, next, kRequestMission);
            s.result = kLeave;
            return s;
        case kLeaveToMenu:
            leave_for_the_menu(ctx, here, next);
            s.result = kLeave;
            return s;
        case kOverview: call_game(ctx, kPage10Open, here); return s;
        // The mission page.
        case kMissionBack:
            if (!free_mission_sample(ctx, here)) return s;
            call_game(ctx, kTextPageSelect, here);
            call_game(ctx, kMapPageOpen, here);
            return s;
        case kMissionPart1:
        case kMissionPart0:
            write32(ctx, S::mission_part, block == kMissionPart1 ? 1 : 0);
            call_game(ctx, kMissionPageOpen, here);
            return s;
        case kMissionStart:
            call_game(ctx, kTextPageSelect, here);
            if (!free_mission_sample(ctx, here)) return s;
            call_reported(ctx, kEntityStoreCopyGroup, here, {0, 1});
            set_next(ctx, next, kRequestMission);
            s.result = kLeave;
            return s;
        // The offer page.
        case kBuy:
            if (item < 5) buy(ctx, here, item);
            return s;
        case kCategory1: case kCategory2: case kCategory3: case kCategory4: case kCategory0: {
            constexpr uint32_t blocks[] = {kCategory0, kCategory1, kCategory2, kCategory3, kCategory4};
            for (uint32_t c = 0; c < 5; ++c)
                if (blocks[c] == block) write32(ctx, S::page9_category, c);
            call_game(ctx, kRedrawEntry, here);
            return s;
        }
        case kSavedGames: saved_games(ctx, here); return s;
        default:
            if (!unit_action(ctx, here, block, item, s.result)) s.jump = block;
            return s;
    }
}

}  // namespace

// int __cdecl screen2_click(int item, int* next): 0 done, 1 stay without a request, -1 leave with *next.
GUEST_FUNCTION(0x45a770, screen2_click) {
    uint32_t item = arg(ctx, 0), next = arg(ctx, 1);
    uint32_t number = page(ctx);
    if (number > kLastPage) return return_cdecl(ctx, kDone);
    uint32_t block = read32(ctx, kPageTable + 4 * number);
    for (;;) {
        Step s = run_block(ctx, here, block, item, next);
        if (s.jump != 0) return call_indirect(ctx, s.jump);
        if (s.next_block == 0) return return_cdecl(ctx, s.result);
        block = s.next_block;
    }
}

}  // namespace sporewake::unit
