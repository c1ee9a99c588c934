/*
 * Builds the guest world that the panel tests run in: doubles for the functions around the panel,
 * their default answers, and the panel's own globals. A double records its call, fills the output
 * pointers from the shared PanelWorld, and returns by the guest's calling convention. Tests script
 * that world before a call and read it afterwards. The constructor must finish first, since a
 * derived fixture then swaps single doubles for real translations.
 */
#include "mission_screen2/panel_fixture.h"

#include <gtest/gtest.h>

#include "cpu/registration.h"

namespace recomp::test {

// One object serves the whole test run, built on first use. The doubles are plain functions
// without access to the fixture, so they reach their state through here, and whatever a test
// leaves in it stays until the next constructor resets it.
PanelWorld& panel_world() {
    static PanelWorld w;
    return w;
}

namespace {

PanelWorld& p() { return panel_world(); }

// A queued answer goes first and is used up. When the queue is missing or empty, the standing
// answer set through answer() applies. With 7 and 5 queued and 2 standing, the calls get 7, 5, 2,
// 2 and so on.
uint32_t answer_for(uint32_t address) {
    auto it = p().sequences.find(address);
    if (it != p().sequences.end() && !it->second.empty()) {
        uint32_t v = it->second.front();
        it->second.pop_front();
        return v;
    }
    return screen_result_of(address);
}
template <uint32_t A>
void recorder(CpuContext& ctx) {
    record_screen_call(ctx, A);
    return_cdecl(ctx, answer_for(A));
}

// The bytes are copied at the moment of the call, because the guest may reuse its buffer for the
// next message. Reading them after the run could show only the last one.
void net_send_double(CpuContext& ctx) {
    record_screen_call(ctx, kNetSendAddress);
    std::vector<uint8_t> bytes(kNetMessageSize);
    for (uint32_t i = 0; i < kNetMessageSize; ++i) bytes[i] = read8(ctx, arg(ctx, 1) + i);
    p().messages.push_back(bytes);
    return_cdecl(ctx, 1);
}
// Arguments 4 and 5 are guest addresses for results. Both are written on every call and the answer
// is 1, so a test controls the pick through option and option_distance alone.
void records_transform_a_double(CpuContext& ctx) {
    record_screen_call(ctx, screen_at::kRecord64Pick);
    write32(ctx, arg(ctx, 4), p().option);
    write32(ctx, arg(ctx, 5), p().option_distance);
    return_cdecl(ctx, 1);
}
// The cost goes out through argument 5. The cast keeps the bit pattern, so a negative cost reaches
// the guest as the same 32-bit value.
void area_scan_b_double(CpuContext& ctx) {
    record_screen_call(ctx, screen_at::kMapTracePath);
    write32(ctx, arg(ctx, 5), static_cast<uint32_t>(p().move_cost));
    return_cdecl(ctx, 1);
}
// Bytes are appended, so a block written in several calls ends up as one run in call order. Only a
// new PanelWorld or the test itself empties it.
void file_write_double(CpuContext& ctx) {
    record_screen_call(ctx, 0x438bf0);
    for (uint32_t i = 0; i < arg(ctx, 2); ++i) p().file_bytes.push_back(read8(ctx, arg(ctx, 1) + i));
    return_cdecl(ctx, 1);
}
// There is no file position: each call starts again at the first byte. A short file is copied as
// far as it goes and answers 0, so with 10 bytes held and 28 asked for, 10 are written and the
// rest of the target keeps its old content.
void file_read_double(CpuContext& ctx) {
    record_screen_call(ctx, 0x438bd0);
    for (uint32_t i = 0; i < arg(ctx, 2) && i < p().file_bytes.size(); ++i)
        write8(ctx, arg(ctx, 1) + i, static_cast<uint8_t>(p().file_bytes[i]));
    return_cdecl(ctx, p().file_bytes.size() >= arg(ctx, 2) ? 1 : 0);
}
// The low byte of the code becomes its class, so 'a' is simply class 97. Tests can then index the
// guest's class tables by character.
void classify_double(CpuContext& ctx) {
    record_screen_call(ctx, 0x47eea0);
    write8(ctx, arg(ctx, 2), static_cast<uint8_t>(arg(ctx, 0)));
    return_cdecl(ctx, 1);
}
void classify_char_double(CpuContext& ctx) {
    record_screen_call(ctx, 0x47efa0);
    write8(ctx, arg(ctx, 2), static_cast<uint8_t>(arg(ctx, 0)));
    return_cdecl(ctx, 1);
}
// Argument 3 always receives all ones, so the caller does not read a stale value there, and the
// answer is 0.
void options_mouse_double(CpuContext& ctx) {
    record_screen_call(ctx, 0x460520);
    write32(ctx, arg(ctx, 3), 0xffffffffu);
    return_cdecl(ctx, 0);
}
// Time moves on by 7 with each question, so two readings never match and guest code waiting for
// time to pass gets there. These calls are not recorded and do not disturb the counts.
void tick_double(CpuContext& ctx) {
    mission_screen_world().tick += 7;
    return_stdcall(ctx, 0, mission_screen_world().tick);
}
// wsprintf takes a variable number of arguments and leaves the stack to its caller, hence the
// cdecl return. Nothing is written to the output buffer, so tests must check the arguments and not
// the text.
void wsprintf_double(CpuContext& ctx) {
    record_screen_call(ctx, 0x7e5a0000);
    return_cdecl(ctx, 1);
}

}  // namespace

PanelTest::PanelTest() {
    // Drops the queues, messages and file bytes of the test before. It has to come ahead of any
    // scripting, which it would wipe out.
    p() = PanelWorld{};
    put_map(32, 24, 19200);
    // The address on the left and the template argument on the right must agree. The first decides
    // who is called, the second under which address the call is recorded and answered.
    for (auto [address, fn] : std::initializer_list<std::pair<uint32_t, GuestFn>>{
             {kViewLoadResourceFile, recorder<kViewLoadResourceFile>},
             {kViewSpriteDrawClipped, recorder<kViewSpriteDrawClipped>},
             {kViewClipSetXywh, recorder<kViewClipSetXywh>},
             {screen_at::kSoundSampleSet, recorder<screen_at::kSoundSampleSet>},
             {screen_at::kSoundSamplePlay, recorder<screen_at::kSoundSamplePlay>},
             {screen_at::kFillRecord64Table, recorder<screen_at::kFillRecord64Table>},
             {screen_at::kBitmapFontSetTarget, recorder<screen_at::kBitmapFontSetTarget>},
             {screen_at::kBitmapFontDrawText, recorder<screen_at::kBitmapFontDrawText>},
             {screen_at::kStrtabSelect, recorder<screen_at::kStrtabSelect>},
             {screen_at::kBottomStripRestore, recorder<screen_at::kBottomStripRestore>},
             {screen_at::kEntityStatusBlockDraw, recorder<screen_at::kEntityStatusBlockDraw>},
             {screen_at::kEntityCanActDef67, recorder<screen_at::kEntityCanActDef67>},
             {screen_at::kEntityCanRestoreStrength, recorder<screen_at::kEntityCanRestoreStrength>},
             {screen_at::kEntityClassChangeReady, recorder<screen_at::kEntityClassChangeReady>},
             {screen_at::kEntityCellAheadKind, recorder<screen_at::kEntityCellAheadKind>},
             {screen_at::kMapStepInDirection, recorder<screen_at::kMapStepInDirection>},
             {screen_at::kEntityAdvanceClear, recorder<screen_at::kEntityAdvanceClear>},
             {screen_at::kEntityCellUsable, recorder<screen_at::kEntityCellUsable>},
             {screen_at::kMapCellKind16Is2, recorder<screen_at::kMapCellKind16Is2>},
             {screen_at::kMapMarksReset, recorder<screen_at::kMapMarksReset>},
             {screen_at::kMapAreaScan, recorder<screen_at::kMapAreaScan>},
             {screen_at::kMapTracePath, area_scan_b_double},
             {screen_at::kMapAreaScanC, recorder<screen_at::kMapAreaScanC>},
             {screen_at::kCellTextShow, recorder<screen_at::kCellTextShow>},
             {kNetSendAddress, net_send_double},
             {screen_at::kEntityInsert, recorder<screen_at::kEntityInsert>},
             {screen_at::kEntityTurnToDirection, recorder<screen_at::kEntityTurnToDirection>},
             {screen_at::kEntityRemoveAtCell, recorder<screen_at::kEntityRemoveAtCell>},
             {screen_at::kEntityStartAction, recorder<screen_at::kEntityStartAction>},
             {screen_at::kEntityRefundPoints, recorder<screen_at::kEntityRefundPoints>},
             {screen_at::kRulesEntityRestoreStrength, recorder<screen_at::kRulesEntityRestoreStrength>},
             {screen_at::kEntitySetState7ClearPoints, recorder<screen_at::kEntitySetState7ClearPoints>},
             {screen_at::kRulesActOnCellAhead, recorder<screen_at::kRulesActOnCellAhead>},
             {screen_at::kRulesResolveStrike, recorder<screen_at::kRulesResolveStrike>},
             {screen_at::kLogicStateMachineB, recorder<screen_at::kLogicStateMachineB>},
             {screen_at::kLogicStateMachineC, recorder<screen_at::kLogicStateMachineC>},
             {screen_at::kRulesEntityScriptAction, recorder<screen_at::kRulesEntityScriptAction>},
             {screen_at::kMouseReadPosition, recorder<screen_at::kMouseReadPosition>},
             {screen_at::kEntityDirectionToNearest, recorder<screen_at::kEntityDirectionToNearest>},
             {screen_at::kEntityVoicePlay, recorder<screen_at::kEntityVoicePlay>},
             {screen_at::kViewStateRestore, recorder<screen_at::kViewStateRestore>},
             {screen_at::kEntityFirstOfSideWithPoints, recorder<screen_at::kEntityFirstOfSideWithPoints>},
             {screen_at::kEntityNearestOfSideWithPoints, recorder<screen_at::kEntityNearestOfSideWithPoints>},
             {screen_at::kEntityNextOfSideWithPoints, recorder<screen_at::kEntityNextOfSideWithPoints>},
             {screen_at::kEntityMaxPoints, recorder<screen_at::kEntityMaxPoints>},
             {screen_at::kOptionsValueF8, recorder<screen_at::kOptionsValueF8>},
             {screen_at::kSpawnEffectD, recorder<screen_at::kSpawnEffectD>},
             {screen_at::kRecord64Pick, records_transform_a_double},
             {screen_at::kMissionViewReapply, recorder<screen_at::kMissionViewReapply>},
             {screen_at::kScreen3SetValueA, recorder<screen_at::kScreen3SetValueA>},
             {screen_at::kEntityCountOfSide, recorder<screen_at::kEntityCountOfSide>},
             {kViewNetLocalPlayerValue, recorder<kViewNetLocalPlayerValue>},
             {screen_at::kProgressSidesCompete, recorder<screen_at::kProgressSidesCompete>},
             // The mission screen's input handler's neighbours.
             {0x461d00, recorder<0x461d00>}, {0x41c010, recorder<0x41c010>}, {0x460520, options_mouse_double},
             {0x451d50, recorder<0x451d50>}, {0x42c130, recorder<0x42c130>}, {0x481530, recorder<0x481530>},
             {0x4818f0, recorder<0x4818f0>}, {0x41a960, recorder<0x41a960>}, {0x461e20, recorder<0x461e20>},
             {0x47eea0, classify_double}, {0x47efa0, classify_char_double}, {0x450d50, recorder<0x450d50>},
             {0x450d70, recorder<0x450d70>}, {0x450ea0, recorder<0x450ea0>}, {0x450e80, recorder<0x450e80>},
             {0x450f10, recorder<0x450f10>}, {0x41da20, recorder<0x41da20>}, {0x451150, recorder<0x451150>},
             {0x4510a0, recorder<0x4510a0>}, {0x452390, recorder<0x452390>}, {0x452500, recorder<0x452500>},
             {0x41d960, recorder<0x41d960>}, {0x41d9d0, recorder<0x41d9d0>}, {0x478180, recorder<0x478180>},
             {0x463380, recorder<0x463380>}, {screen_at::kTextPageClose, recorder<screen_at::kTextPageClose>},
             // The goals' neighbours.
             {0x463870, recorder<0x463870>}, {0x43b600, recorder<0x43b600>}, {0x43b700, recorder<0x43b700>},
             {0x43b6e0, recorder<0x43b6e0>}, {0x438bf0, file_write_double}, {0x438bd0, file_read_double},
             {screen_at::kBitmapFontGet, recorder<screen_at::kBitmapFontGet>},
             {screen_at::kStrtabGet, recorder<screen_at::kStrtabGet>},
         })
        register_function(address, fn);
    // Imports are reached through a slot in the guest's import table, not by a function address,
    // so they are bound separately.
    bind_import(sporewake::kGetTickCountSlot, tick_double);
    bind_import(sporewake::kWsprintfASlot, wsprintf_double);
    // Standing defaults for neighbours whose answer steers the code under test. A test overrides
    // one with answer(), or for a few calls with answer_in_turn() where the double asks the queue.
    answer(screen_at::kProgressSidesCompete, 0);
    answer(kViewNetLocalPlayerValue, 2);
    answer(screen_at::kEntityDirectionToNearest, 255);
    answer(screen_at::kEntityCellAheadKind, 0xffffffffu);
    answer(screen_at::kOptionsValueF8, 0);
    answer(screen_at::kStrtabGet, 0);
    answer(0x461d00, 0);
    answer(screen_at::kTextPageClose, 0);
    answer(0x481530, 0);
    answer(0x4818f0, 0);
    answer(0x41da20, 0xffffffffu);
    answer(0x452390, 0);
    answer(0x41d9d0, 0);

    // The panel's blocks and its switch tables.
    put32(mv::kPanelSprites, kPanelSpritesHandle);
    put32(ms::tracked_record(kPanelSpritesHandle) + 4, kPanelSpriteSet);
    put32(mv::kPanelColours, kPanelColoursHandle);
    put32(ms::tracked_record(kPanelColoursHandle) + 4, kPanelColourTable);
    put32(mv::kPanelTarget, kPanelTarget);
    put32(mv::kPanelPitch, kPanelPitch);
    put32(mv::kPanelViewX, 60);
    put32(mv::kPanelViewY, 34);
    put32(mv::kPanelViewW, 520);
    put32(mv::kPanelViewH, 340);
    put_unit_panel_switch_tables(ctx);
    // All ones stands for nothing selected or hit, since 0 is a real column and row. The id fields
    // are 16 bits wide, the positions 32.
    write16(ctx, mv::kSelectedUnit, 0xffff);
    put32(mv::kSelectedX, 0xffffffffu);
    put32(mv::kSelectedY, 0xffffffffu);
    write16(ctx, mv::kNextId, 0xffff);
    put32(mv::kPanelEnabled, 1);
    for (uint32_t w : {mv::kHitCol, mv::kHitRow, mv::kHitFrame, mv::kPanelLitCol, mv::kPanelLitRow, mv::kPanelLitFrame})
        put32(w, 0xffffffffu);
    put_acting(1, 1, 0);
    // Setting up may have recorded calls, so the list is emptied last and every test counts from
    // zero.
    world().calls.clear();
}

// Replaces whatever double sits at the address with the translated function from the registry. If
// there is none, the test is marked as failed but runs on with the double still in place, so later
// failures may only be a result of this one.
void PanelTest::use_translation(uint32_t address) {
    for (const GuestFunctionEntry& e : registered_guest_functions())
        if (e.address == address) return register_function(address, e.fn);
    ADD_FAILURE() << "no translation at " << std::hex << address;
}

// Replaces the whole queue, including answers left over from an earlier step. An empty list takes
// the function back to its standing answer.
void PanelTest::answer_in_turn(uint32_t address, std::initializer_list<uint32_t> values) {
    p().sequences[address] = std::deque<uint32_t>(values);
}

// put_unit runs first because it lays down the record. The fields written afterwards then replace
// what it stored. The record's address is returned so that a test can change more fields.
uint32_t PanelTest::put_side_unit(uint32_t id, uint32_t x, uint32_t y, uint8_t side, uint8_t points) {
    put_unit(id, x, y, 0, 0);
    uint32_t e = unit_record(id);
    write8(ctx, e + mv::entity::kSide, side);
    write8(ctx, e + mv::entity::kPoints, points);
    write8(ctx, e + mv::entity::kReserve, 0xff);
    write8(ctx, e + mv::entity::kByte25, 5);
    return e;
}

void PanelTest::put_acting(uint8_t kind, uint8_t turn, uint8_t side) {
    write8(ctx, mv::kGameKind, kind);
    write8(ctx, mv::kTurnCounter, turn);
    write8(ctx, mv::kActingSide, side);
}

// The result follows the order of the calls, not of the addresses given, and leaves out other
// functions. Calls A, X, B, A filtered by A and B give A, B, A. An address listed twice would be
// counted twice.
std::vector<uint32_t> PanelTest::order_of(std::initializer_list<uint32_t> addresses) const {
    std::vector<uint32_t> out;
    for (const ScreenCall& c : mission_screen_world().calls)
        for (uint32_t a : addresses)
            if (c.address == a) out.push_back(a);
    return out;
}

// The frame number is the second argument of the clipped sprite draw. Frames come back in drawing
// order with repeats kept, so a test can check what covers what.
std::vector<uint32_t> PanelTest::frames_drawn() const {
    std::vector<uint32_t> out;
    for (const ScreenCall& c : calls_to(kViewSpriteDrawClipped)) out.push_back(c.args[1]);
    return out;
}

}  // namespace recomp::test
