// The game's WinMain: the single-instance mutex, the command-line switches, the set-up of every part in one
// fixed order, the first screen, the message loop that drives the game until the quit flag is set, and the
// shutdown.
#include <string>

#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/jump_tables.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Texts of the game.
constexpr uint32_t kMutexName = 0x4c6108, kProgramText = 0x4c60cc, kCopyFormat = 0x4c12b4, kDelimiterText = 0x4c60c8,
                   kEmptyText = 0x4fa524, kLanguageCheckText = 0x4c5e68, kCdFormatA = 0x4c6040,
                   kCdFormatB = 0x4c602c, kStrtab3File = 0x4c5f74, kStrtab4File = 0x4c5f68,
                   kEngine3dfxFile = 0x4c5f48, kEngineSoftwareFile = 0x4c5f2c, kStartupScriptFile = 0x4c5fe0,
                   kDataScriptFile = 0x4c5ea0, kDialogChoiceText = 0x4c5fac, kSourceFile = 0x4c60d8;
// apply_language indexes this with the numeric value of a LanguageBlock, so the order must match
// that enum, and each block other than check needs a value from 0 to 5. Entry 0 is also stored
// when the start-up dialog is switched on.
constexpr uint32_t kLanguageTexts[6] = {0x4c605c, 0x4c5e88, 0x4c5e80, 0x4c5e78, 0x4c4144, 0x4c5e70};

// Globals.
constexpr uint32_t kAppInstanceHandle = 0x523034, kStartupDialogSwitch = 0x50dc18, kLanguageCode = 0x50dc1c,
                   kRendererSwitch = 0x50dc20, kDisplayOption = 0x50dc24, kStartKind = 0x50dc28,
                   kDisplayInitOption = 0x50dc60, kUseStartupDialog = 0x50dc64, kStartupTextBuffer = 0x510780,
                   kAddonMark = 0x400ff0, kAddonFlag = 0x509a40, kSavedClipRect = 0x511f50,
                   kTextEntryActive = 0x5057f0;

// The switch texts, each with the store it makes.
struct Switch {
    // text and global are guest addresses; value is the word that read_switches stores at global
    // when a token equals text.
    uint32_t text, global, value;
};
// One row turns on the start-up dialog, three choose the renderer and six choose the language.
// Rows that share a global exclude each other only by overwriting, so a new row needs no other
// change as long as the code that reads its global knows the value.
constexpr Switch kSwitches[10] = {{0x4c60c0, kStartupDialogSwitch, 1}, {0x4c60b8, kRendererSwitch, 5},
                                  {0x4c60ac, kRendererSwitch, 4},      {0x4c60a4, kRendererSwitch, 6},
                                  {0x4c6098, kLanguageCode, 1},        {0x4c6090, kLanguageCode, 2},
                                  {0x4c6088, kLanguageCode, 3},        {0x4c607c, kLanguageCode, 8},
                                  {0x4c6070, kLanguageCode, 9},        {0x4c6064, kLanguageCode, 7}};
// The two values of kStartKind. run and decode_dialog store them, and first_request branches on
// them.
constexpr uint32_t kBeginAtFirstScreen = 7, kBeginWithMission = 8;

// Callees.
constexpr uint32_t kSaveClipCursor = 0x45ed30;
// A result of 0 from most of the set-up calls below means failure and ends WinMain through fail.
// kStartupDialogProc and kGameWindowProc are not called from here: their addresses are handed on
// as the dialog and window procedures.
constexpr uint32_t kAcquireMutex = 0x47f230, kReleaseMutex = 0x47f260, kStartProcess = 0x47f110,
                   kStoreStartupText = 0x453dc0, kStartupTextFn = 0x453df0, kDataDirsInit = 0x462ee0,
                   kDdrawSurfaceSlotsClear = 0x433380, kGdiSlotsClear = 0x4345d0, kReturnsOne = 0x42c490,
                   kFontWorkSlotsClear = 0x4390b0, kFontSmallSlotsClear = 0x4395f0, kCdDriveFind = 0x438f20,
                   kSetAddonFlag = 0x43bed0, kNetLobbySettings = 0x434800, kImageLoadScaled = 0x463f90,
                   kBitmapFontsLoad = 0x439d60, kWinmainClearWords = 0x4494a0, kScreen3ResetMarker = 0x419d80,
                   kTextVarTableBClear = 0x477bb0, kTextVarTableAClear = 0x477b70, kRunScriptFile = 0x479050,
                   kStartupDialogProc = 0x469f80, kCreateGameWindow = 0x44a980, kGameWindowProc = 0x44a510,
                   kStrtabLoad = 0x470b50, kStrtabSelect = 0x471090, kStrtabGet = 0x470fe0,
                   kDetectDirectxVersion = 0x482300, kSoundInit = 0x436a90, kBindEngineLibrary = 0x401000,
                   kDisplayInit = 0x461310, kDisplayEngineCall = 0x4620a0, kCdAudioInit = 0x42bbd0,
                   kFrameStateCreate = 0x40b4d0, kSequenceStateReset = 0x40b3f0, kHudBitmapsLoad = 0x417790,
                   kWorldTablesCreate = 0x4046a0, kCursorLoad = 0x45ed40, kFontsLoad = 0x473a20,
                   kOptionsInit = 0x460020, kDataPathFmt = 0x4632b0, kGameScriptLoad = 0x43f540,
                   kGameScriptRun = 0x43f6e0, kTrackedFree = 0x44b070, kSequenceParamSet = 0x40b360,
                   kMainMenuSetWord = 0x44bc50, kMainMenuSetEntryFlag = 0x44bc60, kMissionFileLoad = 0x417bd0,
                   kMainMenuSetWordB = 0x450530, kNetResetTables = 0x434bf0, kStartupOptionsApply = 0x450540,
                   kNetLobbyConnect = 0x434a30, kProgressSetU8464 = 0x43b730, kProgressInit = 0x43ad20,
                   kEntityStoreClear = 0x478600, kRunModeEntry = 0x44aae0, kGameShutdown = 0x42e990,
                   kActivateRunningInstance = 0x47f0f0;
// The random seeds, performed in place.
constexpr uint32_t kRandomSeed = 0x463850, kRandomSeedWords = 0x463820, kRandomStateA = 0x514070,
                   kRandomStateB = 0x514078, kRandomCountB = 0x514080, kRandomSumB = 0x514084;

// Import slots of this function alone.
constexpr uint32_t kChangeCaseSlot = 0x52560c, kStrtokSlot = 0x525684, kGetClipCursorSlot = 0x525844,
                   kDialogBoxParamASlot = 0x525838, kSetPriorityClassSlot = 0x525598,
                   kGetCurrentProcessSlot = 0x52559c, kSetThreadPrioritySlot = 0x5255a0,
                   kGetCurrentThreadSlot = 0x5255a4, kBitBltSlot = 0x525518, kPeekMessageASlot = 0x525858,
                   kTranslateMessageSlot = 0x5257e4, kWaitMessageSlot = 0x5257e8, kDispatchMessageASlot = 0x5257ec;
constexpr uint32_t kHighPriorityClass = 0x80, kThreadAboveNormal = 1, kBlackness = 0x42, kPmRemove = 1,
                   kIconHand = 0x10, kStartupDialogTemplate = 101, kDirectx5 = 0x500;

// WinMain's frame.
constexpr uint32_t kCommandCopySize = 256, kFormatRoom = 1028, kNameBufferSize = 264, kMsgSize = 28,
                   kDirectorySize = 261;
// Each field is the guest address of a buffer or word, not its contents, so a result is fetched
// with a read such as read32(ctx_, f_.version). game_winmain cuts them all from one block of
// locals.
struct Frame {
    uint32_t command_copy, delimiter, format_room, name_buffer, cd_drive, version, platform, script, msg, directory;
};

// The failure paths of the set-up: in order a message box, the release of the mutex, the report, the
// destruction of the window, and the result 0.
enum class Owner { none, null_window, main_window };
// One row of data for WinMain::fail. The member defaults describe a path that shows no box, keeps
// the mutex and the window, and does nothing but report.
struct Failure {
    // none shows no box, null_window shows one with owner 0, and main_window shows one owned by
    // the window whose handle is current when fail runs.
    Owner box = Owner::none;
    uint32_t caption = 0, text = 0;
    bool engine_call = false;  // display_engine_call before the box
    bool release = false;      // the report then follows only when the release fails
    bool destroy = false;
    // report_text and report_line go into the argument list of report together with kSourceFile.
    // report_return goes where the font functions pass their own here.
    uint32_t report_text = 0, report_line = 0, report_return = 0;
};
// The report text of every row below that has release set, because such a row reports nothing but
// a failed release. run and apply_language use it for their own releases too.
constexpr uint32_t kReleaseFailedText = 0x4c2bf0;
// F1 to F29.
constexpr Failure kFailures[30] = {
    {},
    {Owner::none, 0, 0, false, true, true, kReleaseFailedText, 594, 0x44a153},
    {Owner::none, 0, 0, false, false, false, 0x4c6004, 605, 0x449add},
    {Owner::none, 0, 0, false, false, false, 0x4c5fec, 615, 0x449b0c},
    {Owner::none, 0, 0, false, false, true, 0x4c5fc0, 649, 0x44a317},
    {Owner::none, 0, 0, false, false, false, 0x4c5f98, 719, 0x449c55},
    {Owner::none, 0, 0, false, false, false, 0x4c5f84, 735, 0x449ca0},
    {Owner::none, 0, 0, false, false, false, 0x4c1ad8, 751, 0x449cdf},
    {Owner::none, 0, 0, false, false, false, 0x4c1ad8, 761, 0x449d18},
    {Owner::null_window, 114, 115, false, true, true, kReleaseFailedText, 799, 0x44a153},
    {Owner::none, 0, 0, false, true, true, kReleaseFailedText, 810, 0x449dde},
    {Owner::none, 0, 0, false, false, false, 0x4c5f54, 821, 0x449e1a},
    {Owner::null_window, 110, 111, false, false, true, 0x4c5f38, 836, 0x449e79},
    {Owner::none, 0, 0, false, false, true, 0x4c5f38, 845, 0x44a153},
    {Owner::none, 0, 0, false, false, true, 0x4c5f18, 861, 0x449efd},
    {Owner::none, 0, 0, false, false, true, 0x4c5f18, 871, 0x44a317},
    {Owner::none, 0, 0, false, false, true, 0x4c5f18, 881, 0x44a153},
    {Owner::null_window, 110, 111, true, true, true, kReleaseFailedText, 893, 0x449fce},
    {Owner::main_window, 112, 113, true, true, true, kReleaseFailedText, 910, 0x44a040},
    {Owner::none, 0, 0, false, false, false, 0x4c5f08, 922, 0x44a07c},
    {Owner::none, 0, 0, false, false, false, 0x4c5ee8, 942, 0x44a0da},
    {Owner::none, 0, 0, false, false, true, 0x4c5ed8, 952, 0x44a109},
    {Owner::none, 0, 0, false, false, true, 0x4c5ecc, 963, 0x44a153},
    {Owner::none, 0, 0, false, false, true, 0x4c5ebc, 974, 0x44a317},
    {Owner::none, 0, 0, false, false, true, 0x4c5eac, 985, 0x44a1ac},
    {Owner::none, 0, 0, false, false, false, 0x4c18d4, 1002, 0x44a1ff},
    {Owner::none, 0, 0, false, false, false, 0x4c18cc, 1012, 0x44a236},
    {Owner::none, 0, 0, false, false, false, 0x4bfbe8, 1022, 0x44a26d},
    {Owner::none, 0, 0, false, true, true, kReleaseFailedText, 1084, 0x44a317},
    {Owner::none, 0, 0, false, false, false, 0x4c2b18, 1107, 0x44a37c},
};

// The game's inline comparison: equal when every byte up to and including the first 0 matches.
bool texts_equal(const CpuContext& ctx, uint32_t a, uint32_t b) {
    // The loop has no length limit, so at least one of the texts must end in 0. It never reads
    // past the shorter one: for "AB" and "ABC" the bytes at index 2 are 0 and 'C', which differ,
    // and the answer is false.
    for (uint32_t i = 0;; ++i) {
        uint8_t x = read8(ctx, a + i);
        if (x != read8(ctx, b + i)) return false;
        if (x == 0) return true;
    }
}

// One object serves one call of game_winmain. run holds the whole sequence, while set_up_display
// and first_request answer the number of a kFailures row, with 0 for success, which run hands to
// fail. Nothing is kept in the object between steps: the choices travel through guest globals such
// as kDisplayOption and kStartKind.
class WinMain {
public:
    WinMain(CpuContext& ctx, uint32_t here, const Frame& frame) : ctx_(ctx), here_(here), f_(frame) {}

    int32_t run(uint32_t instance, uint32_t command_line);

private:
    // For functions of the game, addressed directly. Imported functions go through import, except
    // the cdecl ones such as strtok and wsprintfA, which go through call_crt since their caller
    // removes the arguments.
    uint32_t call(uint32_t target, std::initializer_list<uint32_t> args = {}) {
        return call_cdecl_at(ctx_, target, here_, args);
    }
    uint32_t import(uint32_t slot, std::initializer_list<uint32_t> args = {}) {
        return call_import(ctx_, slot, here_, args);
    }
    int32_t fail(int path);
    bool read_switches(uint32_t command_line);
    bool apply_language();
    int32_t decode_dialog(uint32_t instance);
    int set_up_display();
    int first_request();
    void loop();

    CpuContext& ctx_;
    uint32_t here_;
    Frame f_;
};

// path must be 1 to 29; row 0 is an empty placeholder, because 0 means success to the callers.
// Path 9, for example, shows a box with string 114 as caption and 115 as text, releases the mutex,
// reports only if that release answered 0, and destroys the window. The result 0 becomes WinMain's
// own.
int32_t WinMain::fail(int path) {
    const Failure& p = kFailures[path];
    if (p.engine_call) call(kDisplayEngineCall);
    if (p.box != Owner::none) {
        // The handle is read from the global at this moment, since the table is constant and
        // cannot hold it.
        uint32_t owner = p.box == Owner::main_window ? read32(ctx_, kMainWindowHandle) : 0;
        uint32_t caption = call(kStrtabGet, {p.caption});
        uint32_t text = call(kStrtabGet, {p.text});
        import(kMessageBoxASlot, {owner, text, caption, kIconHand});
    }
    bool make_report = true;
    // A nonzero answer means that the mutex was released, and then the path leaves no report at
    // all.
    if (p.release) make_report = call(kReleaseMutex) == 0;
    if (make_report) report(ctx_, p.report_return, {p.report_text, p.report_line, kSourceFile});
    if (p.destroy) import(kDestroyWindowSlot, {read32(ctx_, kMainWindowHandle)});
    return 0;
}

// Steps 3 to 6: the switches of the command line, matched after the case conversion; every switch text is
// tested for every token, so the later of two switches of one kind wins.
bool WinMain::read_switches(uint32_t command_line) {
    // The defaults must be stored before the tokens are matched, since a match overwrites them.
    // Without any switch the result is no dialog, language 1 and renderer 4, which run turns into
    // display option 2.
    write32(ctx_, kStartupDialogSwitch, 0);
    write32(ctx_, kLanguageCode, 1);
    write32(ctx_, kRendererSwitch, 4);
    uint32_t converted = call_crt(ctx_, kChangeCaseSlot, here_, {command_line});
    // The game formats into its 256-byte copy without a bound: the text is formatted into room of the format
    // service's own limit, and at most 255 characters of it go into the copy.
    call_crt(ctx_, kWsprintfASlot, here_, {f_.format_room, kCopyFormat, converted});
    // The cut limits what can be matched: of a 300-character command line the first 255 characters
    // and a closing 0 are kept, so a switch that lies beyond them has no effect.
    copy_text_cut(ctx_, f_.command_copy, f_.format_room, kCommandCopySize);
    // Two bytes are copied, room for one delimiter character and its terminating 0.
    write16(ctx_, f_.delimiter, read16(ctx_, kDelimiterText));
    // strtok writes zeros into the text it splits, which is why it works on the copy. The first
    // call names the text, and the later calls pass 0 to continue in it. A text without tokens
    // answers 0 at once and leaves the defaults in place.
    for (uint32_t token = call_crt(ctx_, kStrtokSlot, here_, {f_.command_copy, f_.delimiter}); token != 0;
         token = call_crt(ctx_, kStrtokSlot, here_, {0, f_.delimiter})) {
        // A token must equal a switch text as a whole, so one with extra characters does not
        // match. Tokens that match no row are passed over without a report.
        for (const Switch& s : kSwitches)
            if (texts_equal(ctx_, token, s.text)) write32(ctx_, s.global, s.value);
    }
    return read32(ctx_, kStartupDialogSwitch) != 0;
}

// Step 8's language: false when the start-up text is the check text (WinMain then ends with -1).
bool WinMain::apply_language() {
    // Language codes start at 1 and the table at 0, so code 8 looks up entry 7. The subtraction is
    // unsigned: code 0 becomes 0xFFFFFFFF, fails the range test below and is handled as the check
    // block.
    uint32_t index = read32(ctx_, kLanguageCode) - 1;
    LanguageBlock block = LanguageBlock::check;
    if (index < kLanguageTable.entries) block = jump_block(ctx_, kLanguageTable, index);
    if (block != LanguageBlock::check) {
        call(kStoreStartupText, {kLanguageTexts[static_cast<uint32_t>(block)]});
        return true;
    }
    // In the check block no text is stored; the one already in kStartupTextBuffer is examined
    // instead.
    enter_in_place(ctx_, kStartupTextFn);
    if (!texts_equal(ctx_, kStartupTextBuffer, kLanguageCheckText)) return true;
    // The process is about to end, so the mutex is given back first. A failed release is reported
    // but does not change the answer.
    if (call(kReleaseMutex) == 0) report(ctx_, 0x44a4c5, {kReleaseFailedText, 422, kSourceFile});
    return false;
}

// Step 21: the start-up dialog's choices. Answers 1 to go on, 0 to end.
int32_t WinMain::decode_dialog(uint32_t instance) {
    // The dialog packs three choices into its result: bits 0 to 3 the display, bits 8 to 11 the
    // start and bits 12 to 15 the display initialisation. For example, 0x1203 gives display option
    // 2, a start with the mission and initialisation option 0.
    uint32_t r = import(kDialogBoxParamASlot, {instance, kStartupDialogTemplate, 0, kStartupDialogProc, 0});
    // DialogBoxParamA answers -1 when it fails. This must be tested before the decoding, where the
    // low digit 15 would end in the default case and be reported as a bad choice.
    if (r == 0xFFFFFFFF) return 0;
    switch (r & 0xF) {
        case 1:
        case 2: write32(ctx_, kDisplayOption, 3); break;
        case 3: write32(ctx_, kDisplayOption, 2); break;
        default: report(ctx_, 0x449ba0, {kDialogChoiceText}); return 0;
    }
    // Only the digit 2 selects the mission; any other value of these bits means the first screen,
    // without a report, unlike the two switches around it.
    write32(ctx_, kStartKind, (r & 0xF00) == 0x200 ? kBeginWithMission : kBeginAtFirstScreen);
    switch (r & 0xF000) {
        case 0: write32(ctx_, kDisplayInitOption, 1); break;
        case 0x1000: write32(ctx_, kDisplayInitOption, 0); break;
        default: report(ctx_, 0x449c06, {kDialogChoiceText}); return 0;
    }
    return 1;
}

// Step 30: the failure path of the display set-up, or 0.
int WinMain::set_up_display() {
    uint32_t option = read32(ctx_, kDisplayOption);
    // An option outside the table skips kDisplayInit altogether and counts as success.
    if (option >= kDisplayInitTable.entries) return 0;
    struct Mode {
        uint32_t mode;
        int path;
    };
    // Each row pairs the first argument of kDisplayInit with the failure path to take when that
    // call answers 0. The rows are picked by the numeric value of the table's block, so they must
    // stay in the order of that enum.
    constexpr Mode kModes[] = {{0, 14}, {3, 15}, {7, 16}, {11, 17}};
    const Mode& m = kModes[static_cast<uint32_t>(jump_block(ctx_, kDisplayInitTable, option))];
    return call(kDisplayInit, {m.mode, read32(ctx_, kDisplayInitOption)}) == 0 ? m.path : 0;
}

// Step 41: the first request. Answers the failure path, or 0.
int WinMain::first_request() {
    // Both branches request a mode before returning success, because run calls kSwitchMode
    // directly afterwards. A start with the mission loads its file first and never looks at the
    // network state.
    if (read32(ctx_, kStartKind) == kBeginWithMission) {
        call(kMissionFileLoad, {1});
        request_mode(ctx_, 7);
        return 0;
    }
    request_mode(ctx_, 4);
    enter_in_place(ctx_, kNetConnectedFn);
    // Without a connection the request for mode 4 stands and the start is complete.
    if (read32(ctx_, kNetConnectedWord) == 0) return 0;
    // Started for a network session.
    enter_in_place(ctx_, kMainMenuSetWordB);
    write32(ctx_, 0x50fe04, 1);
    // A failure here is only reported and the session start goes on, whereas a failed
    // kNetLobbyConnect below ends the program through path 28.
    if (call(kNetResetTables) == 0) report(ctx_, 0x44a2de, {0x4c5e90, 1071, kSourceFile});
    call(kStartupOptionsApply, {f_.directory});
    if (call(kNetLobbyConnect) == 0) return 28;
    enter_in_place(ctx_, kProgressSetU8464);
    write8(ctx_, 0x509ee8, 2);
    call(kProgressInit);
    call(kEntityStoreClear);
    return 0;
}

// Steps 43 and 44: the message loop, until the quit flag is set. The service addresses are read once.
void WinMain::loop() {
    uint32_t peek = import_target(ctx_, kPeekMessageASlot), translate = import_target(ctx_, kTranslateMessageSlot),
             wait = import_target(ctx_, kWaitMessageSlot), dispatch = import_target(ctx_, kDispatchMessageASlot);
    // Both flags are set before the first pass: a quit flag left over from the set-up is dropped,
    // and the program counts as active, so the first pass without a message runs the game instead
    // of waiting.
    write32(ctx_, kQuitRequested, 0);
    write32(ctx_, kAppActive, 1);
    do {
        // Window 0 and the filter 0, 0 accept every message of this thread, and kPmRemove takes
        // the message off the queue so that it is not seen again. One message is handled per pass,
        // so the game advances only when the queue is empty.
        if (call_stdcall_at(ctx_, peek, here_, {f_.msg, 0, 0, 0, kPmRemove}) != 0) {
            call_stdcall_at(ctx_, translate, here_, {f_.msg});
            call_stdcall_at(ctx_, dispatch, here_, {f_.msg});
        } else if (read32(ctx_, kAppActive) != 0) {
            // One call per idle pass; the loop itself sets no pace.
            call(kRunModeEntry);
        } else {
            // While inactive the thread sleeps until a new message arrives, instead of spinning.
            // The next pass then fetches that message, which may make the program active again.
            call_stdcall_at(ctx_, wait, here_);
        }
    } while (read32(ctx_, kQuitRequested) == 0);
}

int32_t WinMain::run(uint32_t instance, uint32_t command_line) {
    // A. Instance and command line.
    if (call(kAcquireMutex, {kMutexName}) == 0) return -1;
    // On this path the game itself does not start: kStartProcess gets the current directory and
    // kProgramText. The mutex is released before that call, so the new process does not find it
    // held by this one.
    if (texts_equal(ctx_, command_line, kEmptyText)) {
        if (call(kReleaseMutex) == 0) report(ctx_, 0x449548, {kReleaseFailedText, 257, kSourceFile});
        import(kGetCurrentDirectoryASlot, {kDirectorySize, f_.directory});
        call(kStartProcess, {f_.directory, kProgramText});
        return -1;
    }
    // With the dialog switched on, the language and renderer switches are not applied. The start
    // kind and initialisation option stored here are starting values that decode_dialog replaces,
    // and the display option comes from the dialog as well.
    if (read_switches(command_line)) {
        call(kStoreStartupText, {kLanguageTexts[0]});
        write32(ctx_, kUseStartupDialog, 1);
        write32(ctx_, kStartKind, kBeginAtFirstScreen);
        write32(ctx_, kDisplayInitOption, 0);
    } else {
        write32(ctx_, kUseStartupDialog, 0);
        write32(ctx_, kStartKind, kBeginAtFirstScreen);
        write32(ctx_, kDisplayInitOption, 1);
        if (!apply_language()) return -1;
        // read_switches stores 4, 5 or 6 here. The display option made from it later picks the
        // engine library and the display mode: renderer 5 becomes option 3, the one that binds
        // kEngine3dfxFile.
        switch (read32(ctx_, kRendererSwitch)) {
            case 4: write32(ctx_, kDisplayOption, 2); break;
            case 5: write32(ctx_, kDisplayOption, 3); break;
            case 6: write32(ctx_, kDisplayOption, 0); break;
            default: break;
        }
    }

    // B. The start-up sequence.
    write32(ctx_, kAppInstanceHandle, instance);
    enter_in_place(ctx_, kSaveClipCursor);
    import(kGetClipCursorSlot, {kSavedClipRect});
    uint32_t ticks = import(kGetTickCountSlot);
    enter_in_place(ctx_, kRandomSeed);
    // The tick count is unsigned, so the seed is never negative: 0x80000000 becomes 2147483648.0.
    write_f64(ctx_, kRandomStateA, static_cast<double>(ticks));
    enter_in_place(ctx_, kRandomSeedWords);
    write_f64(ctx_, kRandomStateB, 1.0);
    write32(ctx_, kRandomCountB, 0);
    write32(ctx_, kRandomSumB, 0);
    call(kDataDirsInit);
    call(kDdrawSurfaceSlotsClear);
    call(kGdiSlotsClear);
    enter_in_place(ctx_, kReturnsOne);
    enter_in_place(ctx_, kReturnsOne);
    call(kFontWorkSlotsClear);
    call(kFontSmallSlotsClear);
    // Both names are built in the same buffer, so each search must finish before the next name is
    // formatted. The searches also share the cd_drive word, and their results are not tested, so
    // the set-up goes on either way.
    for (uint32_t format : {kCdFormatA, kCdFormatB}) {
        call_crt(ctx_, kWsprintfASlot, here_, {f_.name_buffer, format});
        call(kCdDriveFind, {f_.cd_drive, f_.name_buffer});
    }
    enter_in_place(ctx_, kSetAddonFlag);
    write32(ctx_, kAddonFlag, read32(ctx_, kAddonMark));
    // From here to the message loop the numbers given to fail rise in the order of the steps. Each
    // number selects its own report line in kFailures, so a step moved or added needs its matching
    // row.
    if (call(kNetLobbySettings) == 0) return fail(1);
    if (call(kImageLoadScaled, {kEmptyText, 0, 0, 0, 0, 0, 0, 0, 0, 0}) == 0) return fail(2);
    if (call(kBitmapFontsLoad) == 0) return fail(3);
    enter_in_place(ctx_, kWinmainClearWords);
    write32(ctx_, 0x50c764, 0xFFFFFFFF);
    write32(ctx_, 0x50c760, 0);
    write32(ctx_, 0x50c768, 0);
    enter_in_place(ctx_, kScreen3ResetMarker);
    write32(ctx_, 0x4fe380, 0xFFFFFFFF);
    write32(ctx_, 0x4fe388, 0xFFFFFFFF);
    call(kTextVarTableBClear);
    call(kTextVarTableAClear);
    if (call(kRunScriptFile, {kStartupScriptFile}) == 0) return fail(4);
    // The dialog has to run before kDisplayOption is read for the engine library and the display
    // mode. An answer of 0 ends WinMain directly, without a row of kFailures.
    if (read32(ctx_, kUseStartupDialog) == 1 && decode_dialog(instance) == 0) return 0;
    if (call(kCreateGameWindow, {read32(ctx_, kAppInstanceHandle), kGameWindowProc}) == 0) return fail(5);
    import(kSetPriorityClassSlot, {import(kGetCurrentProcessSlot), kHighPriorityClass});
    // Only the thread priority is checked; the result of setting the process priority class just
    // before is ignored.
    if (import(kSetThreadPrioritySlot, {import(kGetCurrentThreadSlot), kThreadAboveNormal}) == 0) return fail(6);
    write32(ctx_, kTextEntryActive, 0);
    // The string tables are loaded and table 3 selected before the first step whose failure shows
    // a message box, path 9, since fail fetches captions and texts through kStrtabGet.
    if (call(kStrtabLoad, {3, kStrtab3File}) == 0) return fail(7);
    if (call(kStrtabLoad, {4, kStrtab4File}) == 0) return fail(8);
    call(kStrtabSelect, {3});
    // Metric 1 is the screen's height and metric 0 its width. They size the black fill below,
    // which needs no source and therefore passes 0 as the source context.
    uint32_t screen_height = import(kGetSystemMetricsSlot, {1});
    uint32_t screen_width = import(kGetSystemMetricsSlot, {0});
    import(kBitBltSlot, {read32(ctx_, kMainDcHandle), 0, 0, screen_width, screen_height, 0, 0, 0, kBlackness});
    call(kDetectDirectxVersion, {f_.version, f_.platform});
    // The version word is compared as a number, so 0x500 and above pass while 0x300 takes path 9.
    if (read32(ctx_, f_.version) < kDirectx5) return fail(9);
    if (call(kNetLobbySettings) == 0) return fail(10);
    if (call(kSoundInit) == 0) return fail(11);
    // Display option 3 binds the 3dfx library and every other option the software one. The paths
    // differ as well: 12 shows a message box, 13 only reports.
    if (read32(ctx_, kDisplayOption) == 3) {
        if (call(kBindEngineLibrary, {kEngine3dfxFile}) == 0) return fail(12);
    } else if (call(kBindEngineLibrary, {kEngineSoftwareFile}) == 0) {
        return fail(13);
    }
    if (int path = set_up_display(); path != 0) return fail(path);
    if (call(kCdAudioInit) == 0) return fail(18);
    if (call(kFrameStateCreate) == 0) return fail(19);
    enter_in_place(ctx_, kSequenceStateReset);
    for (uint32_t word : {0x4fae58u, 0x4fae4cu, 0x4fae74u, 0x4fae78u}) write32(ctx_, word, 0);
    for (uint32_t word : {0x4fae60u, 0x4fae64u, 0x4fae68u, 0x4fae6cu, 0x4fae70u}) write32(ctx_, word, 0xFFFFFFFF);
    if (call(kHudBitmapsLoad) == 0) return fail(20);
    if (call(kWorldTablesCreate) == 0) return fail(21);
    if (call(kCursorLoad, {0, 0, 640, 480}) == 0) return fail(22);
    if (call(kFontsLoad) == 0) return fail(23);
    if (call(kOptionsInit) == 0) return fail(24);
    uint32_t script_path = call(kDataPathFmt, {5, kDataScriptFile});
    // f_.script is passed by address to receive the loaded script; the run and the release then
    // read the word from it. The order is fixed, and a failed release ends the set-up just like a
    // failed load.
    if (call(kGameScriptLoad, {f_.script, script_path}) == 0) return fail(25);
    if (call(kGameScriptRun, {read32(ctx_, f_.script)}) == 0) return fail(26);
    if (call(kTrackedFree, {read32(ctx_, f_.script)}) == 0) return fail(27);
    enter_in_place(ctx_, kSequenceParamSet);
    write32(ctx_, 0x4fae40, 1);
    enter_in_place(ctx_, kMainMenuSetWord);
    write32(ctx_, 0x50fdfc, 1);
    enter_in_place(ctx_, kMainMenuSetEntryFlag);
    write32(ctx_, 0x50fe00, 0);
    if (int path = first_request(); path != 0) return fail(path);
    if (call(kSwitchMode) == 0) return fail(29);

    // C. The main loop; D. the end.
    loop();
    // Reached only through the quit flag, as every set-up failure has returned before the loop.
    // The results of these closing calls are not tested, so a finished game answers 1.
    call(kGameShutdown);
    call(kActivateRunningInstance, {5});
    return 1;
}

}  // namespace

// int __stdcall game_winmain(HINSTANCE instance, HINSTANCE previous, char* command_line, int show): -1 when
// another copy runs, the command line is empty or the language check fails; 0 when a set-up step failed; 1
// after a normal end.
GUEST_FUNCTION(0x4494c0, game_winmain) {
    // The previous instance and the show value, arguments 1 and 3, are not used.
    uint32_t instance = arg(ctx, 0), command_line = arg(ctx, 2);
    int32_t result = 0;
    {
        // The sum must cover every field laid out below, in total 256 + 4 + 1028 + 264 + 16 + 28 +
        // 261 = 1857 bytes. The 16 are the four words cd_drive, version, platform and script.
        GuestLocals locals(ctx, kCommandCopySize + 4 + kFormatRoom + kNameBufferSize + 4 * 4 + kMsgSize +
                                    kDirectorySize);
        Frame f{};
        f.command_copy = locals.at;
        f.delimiter = f.command_copy + kCommandCopySize;
        f.format_room = f.delimiter + 4;
        f.name_buffer = f.format_room + kFormatRoom;
        f.cd_drive = f.name_buffer + kNameBufferSize;
        f.version = f.cd_drive + 4;
        f.platform = f.version + 4;
        f.script = f.platform + 4;
        f.msg = f.script + 4;
        // The directory comes last because its odd size of 261 would leave anything after it
        // unaligned; the fields before it all start at multiples of 4 within the block, this one
        // at 1596.
        f.directory = f.msg + kMsgSize;
        result = WinMain(ctx, here, f).run(instance, command_line);
    }
    // The inner scope has closed by now, so the lifetime of the locals is over before the return
    // removes the four arguments. That is why result is declared outside it.
    return_stdcall(ctx, 4, static_cast<uint32_t>(result));
}

}  // namespace sporewake
