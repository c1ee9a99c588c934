/*
 * Builds the guest world in which the mission screen and mission view are tested, with doubles
 * registered at the addresses of the engine routines they call. Nearly all doubles append the call
 * and its arguments to one shared log, then answer from a results map or with a computed value,
 * and the tests read counts and order from that log. The constructors reset the state, register
 * the doubles, bind import slots and lay the switch tables. The view fixture adds a second world
 * for map, camera and collision answers, but logs into the first.
 */
#include "support/game_fixture_mission_screen.h"

#include <algorithm>
#include <cmath>

#include "cpu/registration.h"
#include "sporewake/mission_screen/mission_screen_state.h"
#include "sporewake/mission_view/mission_view_state.h"

namespace recomp::test {

namespace ms = sporewake::mission_screen;

// The world is one object for the whole process, made on first use, because the doubles are plain
// functions with no fixture to reach. Its contents therefore outlive a test until a fixture
// constructor assigns a fresh world; the reference itself stays valid through that.
MissionScreenWorld& mission_screen_world() {
    static MissionScreenWorld w;
    return w;
}

namespace {

MissionScreenWorld& w() { return mission_screen_world(); }

// Copies as many argument words as ScreenCall has room for, whatever the routine really takes. The
// entries past the routine's own arguments are just what lay further up the stack, so a test
// should compare only the ones that belong to the call.
void record(CpuContext& ctx, uint32_t address) {
    ScreenCall c{address, {}};
    for (unsigned i = 0; i < c.args.size(); ++i) c.args[i] = arg(ctx, i);
    w().calls.push_back(c);
}
// An address with no entry in results answers 1, which the doubles use as success. An entry of 0
// is a real answer and makes the allocating doubles below fail. The lookup uses find, so asking
// does not add an entry.
uint32_t result_of(uint32_t address, uint32_t fallback = 1) {
    auto it = w().results.find(address);
    return it == w().results.end() ? fallback : it->second;
}

// A handler receives only the context and is not told which address was called. Making the address
// a template parameter gives each routine its own function that knows what to log.
template <uint32_t A>
void recorder(CpuContext& ctx) {
    record(ctx, A);
    return_cdecl(ctx, result_of(A));
}

// Hands out the next handle and marks its record as the engine would find it: first word 1, second
// word a pixel address 0x100000 apart for each handle, so handle 5 gets 0x04500000. With an answer
// of 0 it returns before it writes through the pointer or uses up a handle. The counter is shared
// with the colour table and resource doubles, so their handles do not collide.
void tracked_alloc_double(CpuContext& ctx) {
    record(ctx, screen_at::kTrackedAlloc);
    if (result_of(screen_at::kTrackedAlloc) == 0) return return_cdecl(ctx, 0);
    uint32_t handle = w().next_handle++;
    write32(ctx, arg(ctx, 0), handle);
    write32(ctx, ms::tracked_record(handle), 1);
    write32(ctx, ms::tracked_record(handle) + 4, 0x04000000 + 0x100000 * handle);
    return_cdecl(ctx, 1);
}
// Stores the three shape words at +12, +16 and +20, the places where put_picture_block() puts
// width, rows and pitch. The size word at +8 is left as it was.
void tracked_set_shape_double(CpuContext& ctx) {
    record(ctx, screen_at::kTrackedSetWords);
    uint32_t r = ms::tracked_record(arg(ctx, 0));
    write32(ctx, r + 12, arg(ctx, 1));
    write32(ctx, r + 16, arg(ctx, 2));
    write32(ctx, r + 20, arg(ctx, 3));
    return_cdecl(ctx, 1);
}
// Works like the allocation double, except that the handle goes out through the second argument
// instead of the first.
void colour_table_double(CpuContext& ctx) {
    record(ctx, screen_at::kColourTableBuild);
    if (result_of(screen_at::kColourTableBuild) == 0) return return_cdecl(ctx, 0);
    uint32_t handle = w().next_handle++;
    write32(ctx, arg(ctx, 1), handle);
    write32(ctx, ms::tracked_record(handle), 1);
    write32(ctx, ms::tracked_record(handle) + 4, 0x04000000 + 0x100000 * handle);
    return_cdecl(ctx, 1);
}
// Index 4 answers 640, index 3 answers 480, index 2 answers 2 and the rest 0. The view fixture
// registers a plain recorder at this address instead, which gives one answer for all indices.
void display_value_double(CpuContext& ctx) {
    record(ctx, screen_at::kDisplayValueByIndex);
    uint32_t index = arg(ctx, 0);
    return_cdecl(ctx, index == 4 ? 640 : index == 3 ? 480 : index == 2 ? 2 : 0);
}
// The answer carries the low 16 bits of the format's address: format 0x4c1808 gives 0x0e201808.
// The loading doubles can then log which format a path came from without any text being built.
// Formats that agree in those 16 bits would look the same.
void data_path_double(CpuContext& ctx) {
    record(ctx, screen_at::kDataPathFmt);
    return_cdecl(ctx, 0x0e200000 + (arg(ctx, 1) & 0xffff));  // a path that names its format
}
// A loaded sample gets the number 0x60 plus its slot's index in the sample array, so the slot at
// kSamples + 8 receives 0x62. The failing case leaves the slot untouched, which lets a test see
// whether the caller copes with an unset sample.
void sample_load_double(CpuContext& ctx) {
    record(ctx, screen_at::kSoundSampleLoad);
    // A failing_sample_format of 0 means that no load fails; otherwise the format is matched
    // through the path that data_path_double made from it.
    bool fails = w().failing_sample_format != 0 && arg(ctx, 1) == 0x0e200000 + (w().failing_sample_format & 0xffff);
    if (!fails) write32(ctx, arg(ctx, 0), 0x60 + (arg(ctx, 0) - ms::kSamples) / 4);
    return_cdecl(ctx, fails ? 0 : 1);
}
void font_get_double(CpuContext& ctx) {
    record(ctx, screen_at::kBitmapFontGet);
    return_cdecl(ctx, kScreenFontBase + arg(ctx, 0));
}
// The answer is an address that identifies the string's index, one byte further for each index:
// index 3 gives kScreenTimerLabel + 3. A test can check which string was drawn from the pointer
// alone.
void strtab_get_double(CpuContext& ctx) {
    record(ctx, screen_at::kStrtabGet);
    return_cdecl(ctx, kScreenTimerLabel + arg(ctx, 0));
}
void display_begin_double(CpuContext& ctx) {
    record(ctx, screen_at::kDisplayBegin);
    return_cdecl(ctx, kScreenSurface);
}
// The clock stands still at the world's tick until a test changes it. The call is not logged, so
// polling the time does not disturb the recorded order.
void tick_double(CpuContext& ctx) { return_stdcall(ctx, 0, w().tick); }
// Imports are reached through slots and not through a routine address, so these made-up addresses
// identify them in the log.
constexpr uint32_t kWsprintfRecord = 0x7e5a0000, kSprintfRecord = 0x7e5a0010;
// wsprintfA takes a variable number of arguments and so is cdecl, unlike most Win32 functions: the
// caller removes the arguments. No text is written to the buffer; only the call is logged.
void wsprintf_double(CpuContext& ctx) {
    record(ctx, kWsprintfRecord);
    return_cdecl(ctx, 1);
}
void sprintf_double(CpuContext& ctx) {
    record(ctx, kSprintfRecord);
    return_cdecl(ctx, 1);
}

// net_send: the target, the message and its length, then the message's class (+0), kind (+6), sender word (+8)
// and how many of its other bytes are not 0.
void net_send_double(CpuContext& ctx) {
    ScreenCall c{kNetSendAddress, {}};
    uint32_t message = arg(ctx, 1);
    c.args[0] = arg(ctx, 0);
    c.args[1] = message;
    c.args[2] = arg(ctx, 2);
    c.args[3] = read16(ctx, message);
    c.args[4] = read16(ctx, message + 6);
    c.args[5] = read32(ctx, message + 8);
    // Counts the nonzero bytes outside the class (0 to 1), the kind (6 to 7) and the sender word
    // (8 to 11). A count of 0 shows that the rest of the message was cleared.
    uint32_t others = 0;
    for (uint32_t i = 0; i < kNetMessageSize; ++i)
        if ((i >= 2 && i < 6) || i >= 12) others += read8(ctx, message + i) != 0 ? 1 : 0;
    c.args[6] = others;
    w().calls.push_back(c);
    return_cdecl(ctx, 1);
}

}  // namespace

// The game's switch tables of the mission screen and the head-up display, laid down with this fixture's
// assignment of indices to blocks (the header names the assignment the tests rely on).
void put_mission_screen_switch_tables(CpuContext& ctx) {
    auto words = [&](uint32_t at, std::initializer_list<uint32_t> list) {
        for (uint32_t v : list) {
            write32(ctx, at, v);
            at += 4;
        }
    };
    // Button positions to actions: left column 8, 7, 6, 5, 11, 15, 16, none, 9; right 1, 3, 4, 2, 12, 14, 13,
    // none, 10.
    words(0x451548, {0x4514f0, 0x4514f6, 0x4514fc, 0x451502, 0x451508, 0x45150e, 0x451514, 0x451520, 0x45151a});
    // This table ends where the left column's begins, 9 words on. Position 7 leads to 0x451520 in
    // both, the block for no action.
    words(0x451524, {0x4514b0, 0x4514b6, 0x4514bc, 0x4514c2, 0x4514c8, 0x4514ce, 0x4514d4, 0x451520, 0x4514da});
    // Actions to positions, the inverse: block 0x451585 + 0x1a n is the left column's n-th row of 0..6, 8.
    auto left = [](uint32_t n) { return 0x451585u + 0x1au * n; };
    // The right column's blocks start where a ninth left block would, at 0x451585 + 8 * 0x1a.
    // Since row 7 has no action, n = 7 stands for row 8: action 9 takes left(7) and action 10
    // takes right(7).
    auto right = [](uint32_t n) { return 0x451655u + 0x1au * n; };
    words(0x451728, {right(0), right(3), right(1), right(2), left(3), left(2), left(1), left(0), left(7), right(7),
                     left(4), right(4), right(6), right(5), left(5), left(6)});
    // Actions 1..16 to their availability rules, in the rules' address order.
    words(0x451d0c, {0x451a97, 0x451aba, 0x451ade, 0x451b27, 0x451b75, 0x451bb4, 0x451bbd, 0x451bed, 0x451c03,
                     0x451c0c, 0x451c22, 0x451c2b, 0x451c34, 0x451c61, 0x451c77, 0x451cc2});
    // Keys: 0x10 turns left, 0x11 right, 0x12.. 0x21 the actions 8, 7, 16, 10, 12, 9, 13, 14, 15, 1, 2, 3, 4,
    // 5, 6, 11; every other key no action.
    words(0x4513e4, {0x451312, 0x451328, 0x45133b, 0x451342, 0x451349, 0x451350, 0x451357, 0x45135e, 0x451365,
                     0x45136c, 0x451373, 0x45137a, 0x451381, 0x451388, 0x45138f, 0x451396, 0x45139d, 0x4513a4,
                     0x4513ab});
    // One byte for each key from 0 to 0x54 selects one of the 19 entries above. Key 0x12 gives
    // entry 2, block 0x45133b, which is action 8; keys outside 0x10 to 0x21 give 18, the last
    // entry.
    for (uint32_t key = 0; key <= 0x54; ++key)
        write8(ctx, 0x451430 + key, static_cast<uint8_t>(key >= 0x10 && key <= 0x21 ? key - 0x10 : 18));
    // The info line's strings, actions 1..16 in the blocks' address order (action 14 is the cursor mode's).
    words(0x4518a0, {0x4517e1, 0x4517e5, 0x4517e9, 0x4517ed, 0x4517f1, 0x4517f5, 0x4517f9, 0x4517fd, 0x451801,
                     0x451805, 0x451809, 0x45180d, 0x451811, 0x451815, 0x451826, 0x45182a});
    // The dispatcher: actions 1..16 (9 gives up).
    words(0x453cb0, {0x45391c, 0x453961, 0x4539d5, 0x453a16, 0x453a57, 0x453a98, 0x453ad9, 0x453ae6, 0x453b3f,
                     0x453af3, 0x453b00, 0x453b30, 0x453c56, 0x453c65, 0x453c82, 0x453c91});
    // The transitions: codes 0..8, then the end of a turn by game kind 1..4.
    words(0x41de04, {0x41da3c, 0x41db08, 0x41da68, 0x41da94, 0x41da98, 0x41da9c, 0x41dad0, 0x41dba6, 0x41dba6});
    // The game kind counts from 1, so kind 1 reads the first word; kinds 3 and 4 share a block.
    words(0x41de2c, {0x41dc2e, 0x41dd2e, 0x41dd61, 0x41dd61});
    // The view quadrants 0..3.
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, 0x452e80 + 4 * i, kViewQuadrantBlocks[i]);
}

// Neither constructor here lays these tables, so a test that runs the unit panel's routines has to
// call this itself.
void put_unit_panel_switch_tables(CpuContext& ctx) {
    auto words = [&](uint32_t at, std::initializer_list<uint32_t> list) {
        for (uint32_t v : list) {
            write32(ctx, at, v);
            at += 4;
        }
    };
    // Entries 3 and 5 share one block, as they do in the tables at 0x47275c and 0x4720f8. Counted
    // from 1, these are the positions of codes 4 and 6 in the action table at the end.
    words(0x4738c4, {0x473825, 0x473859, 0x47383f, 0x4738c1, 0x47388d, 0x4738c1, 0x473873, 0x4738a7});
    words(0x47275c, {0x4725d9, 0x47261c, 0x472670, 0x472755, 0x4725f4, 0x472755, 0x472641, 0x47268b});
    words(0x4737d4, {0x47375a, 0x473761, 0x473768, 0x47376f, 0x473776, 0x47377d, 0x473784});
    // The keys 'D' to 'W' select one of the seven entries above: 'D' to 'I' give 0 to 5, the later
    // letters 6. 'F' is 2 and reaches 0x473768.
    for (uint32_t key = 'D'; key <= 'W'; ++key)
        write8(ctx, 0x4737f0 + (key - 'D'), static_cast<uint8_t>(key <= 'I' ? key - 'D' : 6));
    words(0x4720f8, {0x472065, 0x472069, 0x47206d, 0x47207d, 0x472071, 0x47207d, 0x472075, 0x472079});
    // Each button's action, beside its availability rule above: 1 rule h (frame 2), 2 restore strength (frame 4,
    // the unit ahead), 3 the entry switch (frame 6, the entry's limit), 5 the refund (frame 8, points held back),
    // 7 state 7 (frame 10, not yet acted), 8 the events of the cell ahead (frame 12). Codes 4 and 6, which no
    // button hands over, repeat the blocks of codes 3 and 5.
    words(0x4735a4, {0x473331, 0x47338a, 0x473426, 0x473426, 0x47334e, 0x47334e, 0x47347a, 0x4734b6});
}

MissionScreenTest::MissionScreenTest() {
    // The reset comes first, because answers set or calls logged before it would be lost, and
    // without it those of the previous test would still be there.
    w() = MissionScreenWorld{};
    for (auto [address, fn] : std::initializer_list<std::pair<uint32_t, GuestFn>>{
             {screen_at::kStrtabLoad, recorder<screen_at::kStrtabLoad>},
             {screen_at::kStrtabRelease, recorder<screen_at::kStrtabRelease>},
             {screen_at::kStrtabGet, strtab_get_double},
             {screen_at::kStrtabSelect, recorder<screen_at::kStrtabSelect>},
             {screen_at::kSaveGame, recorder<screen_at::kSaveGame>},
             {screen_at::kSavedGameDiscardSlot32, recorder<screen_at::kSavedGameDiscardSlot32>},
             {screen_at::kSoundSampleLoad, sample_load_double},
             {screen_at::kSoundSampleFree, recorder<screen_at::kSoundSampleFree>},
             {screen_at::kDataPathFmt, data_path_double},
             {screen_at::kMsglogClear, recorder<screen_at::kMsglogClear>},
             {screen_at::kEntityStoreUsedCount, recorder<screen_at::kEntityStoreUsedCount>},
             {screen_at::kEntityCountOfSide, recorder<screen_at::kEntityCountOfSide>},
             {screen_at::kDisplayValueByIndex, display_value_double},
             {screen_at::kDisplayBegin, display_begin_double},
             {screen_at::kDisplayEnd, recorder<screen_at::kDisplayEnd>},
             {screen_at::kDisplayPresent, recorder<screen_at::kDisplayPresent>},
             {screen_at::kTrackedAlloc, tracked_alloc_double},
             {screen_at::kTrackedFree, recorder<screen_at::kTrackedFree>},
             {screen_at::kTrackedSetWords, tracked_set_shape_double},
             {screen_at::kCopyRectWords, recorder<screen_at::kCopyRectWords>},
             {screen_at::kBmpLoadPalette, recorder<screen_at::kBmpLoadPalette>},
             {screen_at::kBmpLoadPixels, recorder<screen_at::kBmpLoadPixels>},
             {screen_at::kColourTableBuild, colour_table_double},
             {screen_at::kConvertRow8to16, recorder<screen_at::kConvertRow8to16>},
             {screen_at::kProgressOptionFEffective, recorder<screen_at::kProgressOptionFEffective>},
             {screen_at::kProgressSidesCompete, recorder<screen_at::kProgressSidesCompete>},
             {screen_at::kUnitPanelSetup, recorder<screen_at::kUnitPanelSetup>},
             {screen_at::kLogicRuleB, recorder<screen_at::kLogicRuleB>},
             {screen_at::kCameraSet, recorder<screen_at::kCameraSet>},
             {screen_at::kTextPageReset, recorder<screen_at::kTextPageReset>},
             {screen_at::kTextPageShow, recorder<screen_at::kTextPageShow>},
             {screen_at::kTextPagesReadD, recorder<screen_at::kTextPagesReadD>},
             {screen_at::kTextPageClose, recorder<screen_at::kTextPageClose>},
             {screen_at::kBitmapFontGet, font_get_double},
             {screen_at::kBitmapFontSetTarget, recorder<screen_at::kBitmapFontSetTarget>},
             {screen_at::kBitmapFontDrawText, recorder<screen_at::kBitmapFontDrawText>},
             {screen_at::kCursorReset, recorder<screen_at::kCursorReset>},
             {screen_at::kCursorDraw, recorder<screen_at::kCursorDraw>},
             {screen_at::kOptionsValueF8, recorder<screen_at::kOptionsValueF8>},
             {screen_at::kOptionsDrawA, recorder<screen_at::kOptionsDrawA>},
             {screen_at::kOptionsDrawB, recorder<screen_at::kOptionsDrawB>},
             {screen_at::kSceneFrameStep, recorder<screen_at::kSceneFrameStep>},
             {screen_at::kHudDraw, recorder<screen_at::kHudDraw>},
             {screen_at::kEngineGuardedCallA, recorder<screen_at::kEngineGuardedCallA>},
             {screen_at::kEngineGuardedCallB, recorder<screen_at::kEngineGuardedCallB>},
             {screen_at::kTextinputDrawLines, recorder<screen_at::kTextinputDrawLines>},
             {screen_at::kTextinputStatusGet, recorder<screen_at::kTextinputStatusGet>},
             {screen_at::kNetmsgProcess, recorder<screen_at::kNetmsgProcess>},
             {screen_at::kGameFrameLimiter, recorder<screen_at::kGameFrameLimiter>},
             {screen_at::kMissionViewReset, recorder<screen_at::kMissionViewReset>},
             {screen_at::kMissionViewSetTactical, recorder<screen_at::kMissionViewSetTactical>},
             {screen_at::kMissionViewSetUnitFocus, recorder<screen_at::kMissionViewSetUnitFocus>},
             {screen_at::kMissionViewReapply, recorder<screen_at::kMissionViewReapply>},
             {screen_at::kMissionViewStartCamera, recorder<screen_at::kMissionViewStartCamera>},
             {screen_at::kMisauxGetD4, recorder<screen_at::kMisauxGetD4>},
             {screen_at::kMisauxInit, recorder<screen_at::kMisauxInit>},
             {screen_at::kMisauxRelease, recorder<screen_at::kMisauxRelease>},
             {screen_at::kMisauxDraw, recorder<screen_at::kMisauxDraw>},
             {screen_at::kHudDrawInfoText, recorder<screen_at::kHudDrawInfoText>},
             {screen_at::kHudRadarDraw, recorder<screen_at::kHudRadarDraw>},
             {screen_at::kMisuiInit, recorder<screen_at::kMisuiInit>},
             {screen_at::kMisuiRelease, recorder<screen_at::kMisuiRelease>},
             {screen_at::kMisuiSelectNextUnit, recorder<screen_at::kMisuiSelectNextUnit>},
             {screen_at::kMisuiDrawInfoText, recorder<screen_at::kMisuiDrawInfoText>},
             {screen_at::kScreen3StatusPanel, recorder<screen_at::kScreen3StatusPanel>},
             {screen_at::kMissionGoalsDraw, recorder<screen_at::kMissionGoalsDraw>},
         })
        register_function(address, fn);
    bind_import(sporewake::kGetTickCountSlot, tick_double);
    bind_import(sporewake::kWsprintfASlot, wsprintf_double);
    bind_import(ms::kSprintfSlot, sprintf_double);
    // These three would otherwise answer the default 1, so the tests start with them at 0 and
    // switch them on where needed.
    answer(screen_at::kOptionsValueF8, 0);
    answer(screen_at::kMisauxGetD4, 0);
    answer(screen_at::kProgressOptionFEffective, 0);
    write_f64(ctx, ms::kRateScale, kScreenRateScale);
    write_f64(ctx, ms::kRateSameTick, kScreenRateSameTick);
    write_f64(ctx, ms::kRateNumerator, kScreenRateNumerator);
    put32(ms::kDisplayPitchWord, kScreenDisplayPitch);
    put32(ms::kStrtabCurrentWord, 0xffffffffu);
    register_function(kNetSendAddress, net_send_double);
    put_mission_screen_switch_tables(ctx);
}

// record and result_of are local to this source. These two wrappers let doubles defined elsewhere
// use the same log and the same answers; the fallback is then fixed at 1.
void record_screen_call(CpuContext& ctx, uint32_t address) { record(ctx, address); }
uint32_t screen_result_of(uint32_t address) { return result_of(address); }

// The constructor leaves the frame routine's address alone. A test of code that calls it uses this
// to log the frames instead of running them.
void MissionScreenTest::record_frames() {
    register_function(screen_at::kScreen3Main, recorder<screen_at::kScreen3Main>);
}

// Puts a registered translation back at an address where the constructor placed a double, so a
// test can run that routine for real while its callees remain doubles. The first entry with the
// address wins. If there is none, the test is marked as failed but goes on, and the address keeps
// what it had.
void MissionScreenTest::use_translation(uint32_t address) {
    for (const GuestFunctionEntry& e : registered_guest_functions())
        if (e.address == address) return register_function(address, e.fn);
    ADD_FAILURE() << "no translation at " << std::hex << address;
}

// Returns copies in call order, so the result stays valid and unchanged while later calls are
// added to the log.
std::vector<ScreenCall> MissionScreenTest::calls_to(uint32_t address) const {
    std::vector<ScreenCall> out;
    for (const ScreenCall& c : mission_screen_world().calls)
        if (c.address == address) out.push_back(c);
    return out;
}

// Keeps repeats and leaves out all other routines: for the addresses A and B, a log of A, C, B, A
// gives A, B, A. A test can compare the order of a few calls without listing everything between
// them.
std::vector<uint32_t> MissionScreenTest::order_of(std::initializer_list<uint32_t> addresses) const {
    std::vector<uint32_t> out;
    for (const ScreenCall& c : mission_screen_world().calls)
        if (std::find(addresses.begin(), addresses.end(), c.address) != addresses.end()) out.push_back(c.address);
    return out;
}

void MissionScreenTest::put_progress(uint8_t kind, uint8_t turn, uint8_t side) {
    write8(ctx, ms::kGameKind, kind);
    write8(ctx, ms::kTurnCounter, turn);
    write8(ctx, ms::kActingSide, side);
}

// Lays a whole record by hand: the word 1 that the allocation double also writes, the pixels, the
// size in bytes, then the shape. 480 rows with a pitch of 1280 give a size of 614400. The handle
// is the caller's choice and does not advance next_handle, so a later allocation that reaches the
// same number would overwrite the first two words.
void MissionScreenTest::put_picture_block(uint32_t handle, uint32_t pixels, uint32_t width, uint32_t rows,
                                          uint32_t pitch) {
    uint32_t r = ms::tracked_record(handle);
    put_words(r, {1, pixels, rows * pitch, width, rows, pitch});
}

}  // namespace recomp::test

// --- The mission view's world -----------------------------------------------------------------------------------

namespace recomp::test {

namespace mv = sporewake::mission_view;

// Holds only what the view's doubles need to compute answers, such as map size, camera and hits.
// The log and the results stay in the mission screen's world.
MissionViewWorld& mission_view_world() {
    static MissionViewWorld w;
    return w;
}

namespace {

MissionViewWorld& v() { return mission_view_world(); }
// The strides of the entity and table D records. The lookup doubles and the put_ methods both
// compute addresses from them, so a record is found where it was laid.
constexpr uint32_t kEntitySize = 91, kTableDSize = 70;

void generic_recorder(CpuContext& ctx, uint32_t address) {
    record(ctx, address);
    return_cdecl(ctx, result_of(address));
}
// Has the same effect as recorder<A>, with the same log and the same answers, so the registration
// list below can mix the two.
template <uint32_t A>
void view_recorder(CpuContext& ctx) {
    generic_recorder(ctx, A);
}

// Coordinates are cut to a byte before the check, so -1 becomes 255 and is outside a map of up to
// 255 cells a side; such cells answer 0. Inside, cells run row by row: with width 10, cell (3, 2)
// is number 23.
void map_cell_at_double(CpuContext& ctx) {
    record(ctx, screen_at::kMapCellAt);
    uint32_t x = arg(ctx, 0) & 0xff, y = arg(ctx, 1) & 0xff;
    if (x >= v().width || y >= v().height) return return_cdecl(ctx, 0);
    return_cdecl(ctx, kViewCells + mv::kCellSize * (y * v().width + x));
}
// Ids at or above table_d_count answer 0. That covers 0xffff, the value put_map() writes into
// cells without an object.
void table_d_double(CpuContext& ctx) {
    record(ctx, screen_at::kTableDGet);
    uint32_t id = arg(ctx, 0) & 0xffff;
    return_cdecl(ctx, id < v().table_d_count ? kViewTableD + kTableDSize * id : 0);
}
void entity_by_id_double(CpuContext& ctx) {
    record(ctx, screen_at::kEntityById);
    uint32_t id = arg(ctx, 0) & 0xffff;
    // A zero byte at +22 means that the entity does not exist; put_unit() writes 10 there. The
    // range check comes first, so an id such as 0xffff does not lead to a read far beyond the
    // table.
    if (id >= 200 || read8(ctx, kViewEntities + kEntitySize * id + 22) == 0) return return_cdecl(ctx, 0);
    return_cdecl(ctx, kViewEntities + kEntitySize * id);
}
// Both outputs are cleared before the direction is looked at, so a failed call leaves the step (0,
// 0). A null entity is treated as direction 8 and fails like any other value above 7. Direction 3
// gives (1, 1), and its opposite, 7, gives (-1, -1).
void direction_step_double(CpuContext& ctx) {
    record(ctx, screen_at::kEntityDirectionStep);
    static constexpr int32_t kSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    uint32_t e = arg(ctx, 0);
    write32(ctx, arg(ctx, 1), 0);
    write32(ctx, arg(ctx, 2), 0);
    uint8_t d = e == 0 ? 8 : read8(ctx, e + 70);
    if (d >= 8) return return_cdecl(ctx, 0);
    write32(ctx, arg(ctx, 1), static_cast<uint32_t>(kSteps[d][0]));
    write32(ctx, arg(ctx, 2), static_cast<uint32_t>(kSteps[d][1]));
    return_cdecl(ctx, 1);
}
// Keeps the camera as well as logging the call, so that camera_get_double can hand it back to the
// guest and a test can read where it ended up. The camera changes even when the configured answer
// is 0.
void camera_set_double(CpuContext& ctx) {
    record(ctx, screen_at::kCameraSet);
    for (unsigned i = 0; i < 3; ++i) {
        v().camera.position[i] = arg_i32(ctx, i);
        v().camera.target[i] = arg_i32(ctx, 3 + i);
    }
    return_cdecl(ctx, result_of(screen_at::kCameraSet));
}
// The move arrives at once: position and target are the new ones as soon as the call returns.
// Unlike the set double, it answers 1 whatever results holds.
void camera_move_to_double(CpuContext& ctx) {
    record(ctx, screen_at::kCameraMoveTo);
    for (unsigned i = 0; i < 3; ++i) {
        v().camera.position[i] = arg_i32(ctx, i);
        v().camera.target[i] = arg_i32(ctx, 3 + i);
    }
    return_cdecl(ctx, 1);
}
// Takes six pointers, the first three for the position and the last three for the target, in the
// order in which the set double takes its values.
void camera_get_double(CpuContext& ctx) {
    record(ctx, screen_at::kCameraGet);
    for (unsigned i = 0; i < 3; ++i) {
        write32(ctx, arg(ctx, i), static_cast<uint32_t>(v().camera.position[i]));
        write32(ctx, arg(ctx, 3 + i), static_cast<uint32_t>(v().camera.target[i]));
    }
    return_cdecl(ctx, 1);
}
// The engine's turn of a vector by three angles, here only about the vertical axis (the third angle, 4096 steps
// a turn, counter-clockwise), rounded to whole units.
void map_point3s_double(CpuContext& ctx) {
    record(ctx, screen_at::kEngineRotateVector);
    uint32_t in = arg(ctx, 0), angles = arg(ctx, 1), out = arg(ctx, 2);
    // The angle is a signed 16-bit word at +4. A value of 1024 is a quarter turn and takes (100,
    // 0) to (0, 100).
    double a = static_cast<int16_t>(read16(ctx, angles + 4)) * (2.0 * 3.14159265358979323846 / 4096.0);
    // Both coordinates are read before anything is written, so the input and output vectors may be
    // the same.
    double x = read_i32(ctx, in), y = read_i32(ctx, in + 4);
    // Rounding matters because the cosine of a quarter turn is not exactly 0 in floating point,
    // and cutting off the fraction could leave a result one unit short.
    write32(ctx, out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(x * std::cos(a) - y * std::sin(a)))));
    write32(ctx, out + 4, static_cast<uint32_t>(static_cast<int32_t>(std::lround(x * std::sin(a) + y * std::cos(a)))));
    write32(ctx, out + 8, read32(ctx, in + 8));
    return_cdecl(ctx, 1);
}
// The collision query: its start and movement are recorded as the call's arguments 3..8.
void guarded_call_h_double(CpuContext& ctx) {
    // Builds the entry itself because it keeps the vectors' contents, not just their addresses;
    // the caller may change them before the test looks.
    ScreenCall c{screen_at::kEngineGuardedCallH, {}};
    uint32_t from = arg(ctx, 0), movement = arg(ctx, 1);
    c.args[0] = from;
    c.args[1] = movement;
    c.args[2] = arg(ctx, 2);
    for (unsigned i = 0; i < 3; ++i) {
        c.args[3 + i] = read32(ctx, from + 4 * i);
        c.args[6 + i] = read32(ctx, movement + 4 * i);
    }
    mission_screen_world().calls.push_back(c);
    return_cdecl(ctx, 1);
}
// An object counts as hit when hit_everything is set or when its address is in the world's list.
// Misses are logged too, so a test can see which objects were asked about and in what order.
void guarded_call_k_double(CpuContext& ctx) {
    record(ctx, screen_at::kEngineGuardedCallK);
    uint32_t object = arg(ctx, 0);
    bool hit = v().hit_everything || std::find(v().hits.begin(), v().hits.end(), object) != v().hits.end();
    return_cdecl(ctx, hit ? 1 : 0);
}
// Unlike table D's lookup, this and the next one have no upper limit: each 16-bit id gets an
// address, whether or not a record was laid there.
void table_b_get_double(CpuContext& ctx) {
    record(ctx, screen_at::kTableBGet);
    return_cdecl(ctx, kViewTableB + mv::kTableBSize * (arg(ctx, 0) & 0xffff));
}
void table_c_get_double(CpuContext& ctx) {
    record(ctx, screen_at::kTableCGet);
    return_cdecl(ctx, kViewTableC + mv::kTableCSize * (arg(ctx, 0) & 0xffff));
}
// Takes its handle from the shared counter but lays no tracked record for it. A failing load
// leaves the output word alone and uses up no handle.
void load_resource_double(CpuContext& ctx) {
    record(ctx, kViewLoadResourceFile);
    if (result_of(kViewLoadResourceFile) == 0) return return_cdecl(ctx, 0);
    write32(ctx, arg(ctx, 1), w().next_handle++);
    return_cdecl(ctx, 1);
}
// The two distances come from the world and do not depend on the points passed in, so a test sets
// d1 and d2 directly. The third output is 0.
void geometry_double(CpuContext& ctx) {
    record(ctx, screen_at::kGeometryBetweenPoints);
    write_f64(ctx, arg(ctx, 6), v().d1);
    write_f64(ctx, arg(ctx, 7), v().d2);
    write_f64(ctx, arg(ctx, 8), 0.0);
    return_cdecl(ctx, 1);
}
// engine_map_span: the pitch word 0, the heading word the world's heading.
void map_span_double(CpuContext& ctx) {
    record(ctx, kViewEngineMapSpan);
    write32(ctx, arg(ctx, 7), 0);
    write32(ctx, arg(ctx, 8), static_cast<uint32_t>(v().heading));
    return_cdecl(ctx, 1);
}
constexpr uint32_t kSetCursorPosRecord = 0x7e5a0020, kSleepRecord = 0x7e5a0030;
// SetCursorPos is stdcall and removes its own arguments, so the count of 2 must match its
// parameters, or the guest's stack would be off after the call. The same holds for the 1 in the
// Sleep double.
void set_cursor_pos_double(CpuContext& ctx) {
    record(ctx, kSetCursorPosRecord);
    return_stdcall(ctx, 2, 1);
}
// Returns at once and does not advance the world's tick; a test that needs time to pass changes
// the tick itself.
void sleep_double(CpuContext& ctx) {
    record(ctx, kSleepRecord);
    return_stdcall(ctx, 1, 0);
}

}  // namespace

MissionViewTest::MissionViewTest() {
    // Both worlds are reset, since the view's doubles log into the mission screen's world and take
    // their answers from it.
    mission_screen_world() = MissionScreenWorld{};
    v() = MissionViewWorld{};
    for (auto [address, fn] : std::initializer_list<std::pair<uint32_t, GuestFn>>{
             {screen_at::kMapCellAt, map_cell_at_double},
             {screen_at::kTableDGet, table_d_double},
             {screen_at::kTableBGet, table_b_get_double},
             {screen_at::kTableCGet, table_c_get_double},
             {screen_at::kEntityById, entity_by_id_double},
             {screen_at::kEntityDirectionStep, direction_step_double},
             {screen_at::kCameraSet, camera_set_double},
             {screen_at::kCameraGet, camera_get_double},
             {screen_at::kCameraMoveTo, camera_move_to_double},
             {screen_at::kCameraMoveBy, view_recorder<screen_at::kCameraMoveBy>},
             {screen_at::kCameraRotateBy, view_recorder<screen_at::kCameraRotateBy>},
             {screen_at::kEngineRotateVector, map_point3s_double},
             {screen_at::kEngineGuardedCallH, guarded_call_h_double},
             {screen_at::kEngineGuardedCallK, guarded_call_k_double},
             {screen_at::kSoundSampleSet, view_recorder<screen_at::kSoundSampleSet>},
             {screen_at::kSoundSamplePlay, view_recorder<screen_at::kSoundSamplePlay>},
             {screen_at::kCursorShow, view_recorder<screen_at::kCursorShow>},
             {screen_at::kCursorSelect, view_recorder<screen_at::kCursorSelect>},
             {screen_at::kScreen3Main, view_recorder<screen_at::kScreen3Main>},
             {screen_at::kDisplayValueByIndex, view_recorder<screen_at::kDisplayValueByIndex>},
             {screen_at::kGeometryBetweenPoints, geometry_double},
             {kViewLoadResourceFile, load_resource_double},
             {screen_at::kDataPathFmt, data_path_double},
             {screen_at::kBmpLoadPalette, recorder<screen_at::kBmpLoadPalette>},
             {screen_at::kColourTableBuild, colour_table_double},
             {screen_at::kTrackedFree, recorder<screen_at::kTrackedFree>},
             {screen_at::kBitmapFontSetTarget, recorder<screen_at::kBitmapFontSetTarget>},
             {screen_at::kBitmapFontDrawText, recorder<screen_at::kBitmapFontDrawText>},
             {screen_at::kStrtabSelect, recorder<screen_at::kStrtabSelect>},
             {screen_at::kStrtabGet, strtab_get_double},
             {screen_at::kTextPagesReadD, recorder<screen_at::kTextPagesReadD>},
             {screen_at::kEntityCountOfSide, recorder<screen_at::kEntityCountOfSide>},
             {screen_at::kMisuiSelectNextUnit, recorder<screen_at::kMisuiSelectNextUnit>},
             {kNetSendAddress, net_send_double},
             {kViewSpriteDrawClipped, view_recorder<kViewSpriteDrawClipped>},
             {kViewClipSetXywh, view_recorder<kViewClipSetXywh>},
             {kViewRecord64Count, view_recorder<kViewRecord64Count>},
             {kViewProgressCountA, view_recorder<kViewProgressCountA>},
             {screen_at::kProgressSidesCompete, recorder<screen_at::kProgressSidesCompete>},
             {kViewOptionsSetF0, view_recorder<kViewOptionsSetF0>},
             {kViewEntityFirstOfSide, view_recorder<kViewEntityFirstOfSide>},
             {kViewEntityScanAll, view_recorder<kViewEntityScanAll>},
             {kViewNetLocalPlayerValue, view_recorder<kViewNetLocalPlayerValue>},
             {kViewNetDestroyPlayer, view_recorder<kViewNetDestroyPlayer>},
             {kViewMissionGoalsCheck, view_recorder<kViewMissionGoalsCheck>},
             {kViewProgressOpL, view_recorder<kViewProgressOpL>},
             {kViewFirstFlag79Clear, view_recorder<kViewFirstFlag79Clear>},
             {kViewNextFlag79Clear, view_recorder<kViewNextFlag79Clear>},
             {kViewEngineMapSpan, map_span_double},
         })
        register_function(address, fn);
    // These answers replace the default 1 before each test; the local player's value starts at 2.
    answer(kViewRecord64Count, 0);
    answer(screen_at::kProgressSidesCompete, 0);
    answer(kViewNetLocalPlayerValue, 2);
    // Guest code that follows this pointer and code that asks the entity lookup double reach the
    // same records.
    put32(kViewEntityTableWord, kViewEntities);
    bind_import(mv::kSetCursorPosSlot, set_cursor_pos_double);
    bind_import(mv::kSleepSlot, sleep_double);
    // The view shares the screen's tables, among them the one for the view quadrants.
    put_mission_screen_switch_tables(ctx);
}

std::vector<ScreenCall> MissionViewTest::calls_to(uint32_t address) const {
    std::vector<ScreenCall> out;
    for (const ScreenCall& c : mission_screen_world().calls)
        if (c.address == address) out.push_back(c);
    return out;
}

// Lays an empty map and has to come before put_object() and put_unit(), which need the width to
// find a cell and whose links in the cells this clears. Records already laid for objects and units
// are not removed.
void MissionViewTest::put_map(uint32_t width, uint32_t height, int32_t camera_limit) {
    // The size is kept twice: here for the doubles and cell_at(), and in guest memory for code
    // that reads the map itself. The two must agree.
    v().width = width;
    v().height = height;
    put32(mv::kMapCells, kViewCells);
    put32(mv::kMapCellCount, width * height);
    put32(mv::kMapWidth, width);
    put32(mv::kMapHeight, height);
    put32(mv::kCameraHeightLimit, static_cast<uint32_t>(camera_limit));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t c = cell_at(x, y);
            write8(ctx, c + mv::cell::kMark, 1);
            put32(c + mv::cell::kHeight, 0);
            // 0xffff stands for no object and no entity; the lookup doubles answer 0 for it.
            write16(ctx, c + mv::cell::kObject, 0xffff);
            write16(ctx, c + mv::cell::kEntity, 0xffff);
            write8(ctx, c + mv::cell::kX, static_cast<uint8_t>(x));
            write8(ctx, c + mv::cell::kY, static_cast<uint8_t>(y));
        }
}

// The coordinates are not checked: with width 8, (8, 0) gives the same cell as (0, 1).
uint32_t MissionViewTest::cell_at(uint32_t x, uint32_t y) const {
    return kViewCells + mv::kCellSize * (y * mission_view_world().width + x);
}

// The world position is stored as given and is not derived from the cell, so the caller has to
// choose values that fit together.
void MissionViewTest::put_object(uint32_t id, uint32_t x, uint32_t y, int32_t wx, int32_t wy, int32_t wz) {
    // Raises the count just far enough for this id. Laying id 5 first makes it 6, and ids 0 to 4
    // then answer addresses too, though nothing was laid there.
    if (id >= v().table_d_count) v().table_d_count = id + 1;
    uint32_t r = kViewTableD + kTableDSize * id;
    put_words(r + mv::place::kX, {static_cast<uint32_t>(wx), static_cast<uint32_t>(wy), static_cast<uint32_t>(wz)});
    write8(ctx, r + mv::place::kColumn, static_cast<uint8_t>(x));
    write8(ctx, r + mv::place::kRow, static_cast<uint8_t>(y));
    write16(ctx, cell_at(x, y) + mv::cell::kObject, static_cast<uint16_t>(id));
}

// Writes the record and links the cell to it. Placing the same unit a second time does not clear
// its former cell, which keeps pointing at it. The id must be below 200 for the lookup double to
// find it.
void MissionViewTest::put_unit(uint32_t id, uint32_t x, uint32_t y, uint8_t direction, uint8_t type) {
    uint32_t e = kViewEntities + kEntitySize * id;
    // Any value but 0 makes the entity exist for the lookup double.
    write8(ctx, e + 22, 10);
    write8(ctx, e + mv::unit::kX, static_cast<uint8_t>(x));
    write8(ctx, e + mv::unit::kY, static_cast<uint8_t>(y));
    write8(ctx, e + 70, direction);
    write8(ctx, e + mv::unit::kType, type);
    write16(ctx, cell_at(x, y) + mv::cell::kEntity, static_cast<uint16_t>(id));
}

// The height belongs to the type, so it applies to all units laid with that type.
void MissionViewTest::put_type_height(uint8_t type, uint8_t height) {
    write8(ctx, mv::kEntityTypes + mv::kEntityTypeSize * type + mv::kEntityTypeHeight, height);
}

// Sets only the selection's three values. It does not place the unit or check that it stands at
// (x, y), so put_unit() has to be called with matching coordinates.
void MissionViewTest::select(uint32_t unit, uint32_t x, uint32_t y) {
    write16(ctx, mv::kSelectedUnit, static_cast<uint16_t>(unit));
    put32(mv::kSelectedX, x);
    put32(mv::kSelectedY, y);
}

}  // namespace recomp::test
