// The synthetic game executable: the test values of the per-area game fixtures, taken from a fixture's guest
// memory, with the executable's own import table and initialiser list.
#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/executable_layers.h"
#include "support/game_fixture_action.h"
#include "support/game_fixture_rules.h"
#include "support/game_fixture_mission_screen.h"
#include "support/game_fixture_scene.h"
#include "support/game_fixture_unit_screen.h"
#include "whole_run/synthetic_modules.h"
#include "whole_run/synthetic_unit_kinds.h"

namespace whole_run {
namespace {

constexpr uint32_t kExeSize = 0x140000;
// Where the synthetic image keeps records that only its own tables point to.
constexpr uint32_t kTypeRecords = 0x52f000;
// The part of the image that the fixtures fill (the first page holds the headers).
constexpr uint32_t kDataBegin = recomp::test::kExecutableDataBegin, kDataEnd = recomp::test::kExecutableDataEnd;

// The executable's import slots. The tools library's slots are added from the framework fixture's table.
struct Slot {
    uint32_t slot;
    const char* dll;
    const char* name;
};
constexpr Slot kImports[] = {
    {0x5254cc, "ADVAPI32.dll", "RegOpenKeyExA"},
    {0x5254d0, "ADVAPI32.dll", "RegSetValueExA"},
    {0x5254d4, "ADVAPI32.dll", "RegCloseKey"},
    {0x5254dc, "DDRAW.dll", "DirectDrawCreateClipper"},
    {0x5254e0, "DDRAW.dll", "DirectDrawCreate"},
    {0x5254e8, "DPLAYX.dll", "#1"},
    {0x5254ec, "DPLAYX.dll", "#2"},
    {0x5254f0, "DPLAYX.dll", "#4"},
    {0x5254f8, "DSOUND.dll", "DirectSoundCreate"},
    {0x525500, "GDI32.dll", "DeleteDC"},
    {0x525504, "GDI32.dll", "CreateDIBSection"},
    {0x525508, "GDI32.dll", "CreateCompatibleDC"},
    {0x52550c, "GDI32.dll", "SelectPalette"},
    {0x525510, "GDI32.dll", "CreatePalette"},
    {0x525514, "GDI32.dll", "GetSystemPaletteEntries"},
    {0x525518, "GDI32.dll", "BitBlt"},
    {0x52551c, "GDI32.dll", "SetDIBColorTable"},
    {0x525520, "GDI32.dll", "RealizePalette"},
    {0x525528, "GDI32.dll", "SetBkMode"},
    {0x52552c, "GDI32.dll", "SetTextAlign"},
    {0x525530, "GDI32.dll", "SetBkColor"},
    {0x525534, "GDI32.dll", "SetTextColor"},
    {0x525538, "GDI32.dll", "GetStockObject"},
    {0x52553c, "GDI32.dll", "CreateFontA"},
    {0x525540, "GDI32.dll", "TextOutA"},
    {0x525544, "GDI32.dll", "GetDeviceCaps"},
    {0x525548, "GDI32.dll", "DeleteObject"},
    {0x52554c, "GDI32.dll", "SelectObject"},
    {0x525550, "GDI32.dll", "StretchBlt"},
    {0x525558, "KERNEL32.dll", "GetLastError"},
    {0x52555c, "KERNEL32.dll", "CreateProcessA"},
    {0x525560, "KERNEL32.dll", "GlobalMemoryStatus"},
    {0x525564, "KERNEL32.dll", "CreateMutexA"},
    {0x525568, "KERNEL32.dll", "GetDiskFreeSpaceA"},
    {0x52556c, "KERNEL32.dll", "GetSystemInfo"},
    {0x525570, "KERNEL32.dll", "ReleaseMutex"},
    {0x525574, "KERNEL32.dll", "lstrcpyA"},
    {0x525578, "KERNEL32.dll", "GetCurrentDirectoryA"},
    {0x525584, "KERNEL32.dll", "SetCurrentDirectoryA"},
    {0x525588, "KERNEL32.dll", "GetTickCount"},
    {0x52558c, "KERNEL32.dll", "lstrlenA"},
    {0x525590, "KERNEL32.dll", "GetLocalTime"},
    {0x525594, "KERNEL32.dll", "FindClose"},
    {0x525598, "KERNEL32.dll", "SetPriorityClass"},
    {0x52559c, "KERNEL32.dll", "GetCurrentProcess"},
    {0x5255a0, "KERNEL32.dll", "SetThreadPriority"},
    {0x5255a4, "KERNEL32.dll", "GetCurrentThread"},
    {0x5255a8, "KERNEL32.dll", "GetDriveTypeA"},
    {0x5255ac, "KERNEL32.dll", "FindFirstFileA"},
    {0x5255b0, "KERNEL32.dll", "FindNextFileA"},
    {0x5255b4, "KERNEL32.dll", "WriteFile"},
    {0x5255b8, "KERNEL32.dll", "_llseek"},
    {0x5255bc, "KERNEL32.dll", "GetFileSize"},
    {0x5255c0, "KERNEL32.dll", "DeleteFileA"},
    {0x5255c4, "KERNEL32.dll", "Sleep"},
    {0x5255c8, "KERNEL32.dll", "FreeLibrary"},
    {0x5255cc, "KERNEL32.dll", "SetFilePointer"},
    {0x5255d0, "KERNEL32.dll", "ReadFile"},
    {0x5255d4, "KERNEL32.dll", "CreateFileA"},
    {0x5255d8, "KERNEL32.dll", "lstrcatA"},
    {0x5255dc, "KERNEL32.dll", "GetVersionExA"},
    {0x5255e0, "KERNEL32.dll", "OpenFile"},
    {0x5255e4, "KERNEL32.dll", "GetProcAddress"},
    {0x5255e8, "KERNEL32.dll", "LoadLibraryA"},
    {0x5255ec, "KERNEL32.dll", "CloseHandle"},
    {0x5255f0, "KERNEL32.dll", "GetFileInformationByHandle"},
    {0x5255fc, "MSVCRT.dll", "rand"},
    {0x525600, "MSVCRT.dll", "fopen"},
    {0x525604, "MSVCRT.dll", "_strdate"},
    {0x525608, "MSVCRT.dll", "fprintf"},
    {0x52560c, "MSVCRT.dll", "_strupr"},
    {0x525610, "MSVCRT.dll", "_itoa"},
    {0x525614, "MSVCRT.dll", "sqrt"},
    {0x525618, "MSVCRT.dll", "_CIfmod"},
    {0x52561c, "MSVCRT.dll", "strncpy"},
    {0x525624, "MSVCRT.dll", "_errno"},
    {0x525628, "MSVCRT.dll", "_sopen"},
    {0x52562c, "MSVCRT.dll", "_close"},
    {0x525630, "MSVCRT.dll", "_read"},
    {0x525634, "MSVCRT.dll", "memcpy"},
    {0x525638, "MSVCRT.dll", "?name@type_info@@QBEPBDXZ"},
    {0x52563c, "MSVCRT.dll", "free"},
    {0x525640, "MSVCRT.dll", "strrchr"},
    {0x52564c, "MSVCRT.dll", "atan2"},
    {0x525680, "MSVCRT.dll", "??2@YAPAXI@Z"},
    {0x525684, "MSVCRT.dll", "strtok"},
    {0x525688, "MSVCRT.dll", "cos"},
    {0x52568c, "MSVCRT.dll", "sin"},
    {0x525690, "MSVCRT.dll", "_EH_prolog"},
    {0x525694, "MSVCRT.dll", "fabs"},
    {0x52569c, "MSVCRT.dll", "fmod"},
    {0x5256a8, "MSVCRT.dll", "_strupr"},
    {0x5256ac, "MSVCRT.dll", "acos"},
    {0x5256b4, "MSVCRT.dll", "_filelength"},
    {0x5256b8, "MSVCRT.dll", "fclose"},
    {0x5256c0, "MSVCRT.dll", "sprintf"},
    {0x5256c4, "MSVCRT.dll", "atoi"},
    {0x5256c8, "MSVCRT.dll", "malloc"},
    {0x5256cc, "MSVCRT.dll", "__CxxFrameHandler"},
    {0x5256d0, "MSVCRT.dll", "_ftol"},
    {0x5256d4, "MSVCRT.dll", "__RTDynamicCast"},
    {0x5256d8, "MSVCRT.dll", "strncmp"},
    {0x5257ac, "USER32.dll", "SetWindowPos"},
    {0x5257b0, "USER32.dll", "FindWindowA"},
    {0x5257b8, "USER32.dll", "SetWindowTextA"},
    {0x5257bc, "USER32.dll", "SetCursor"},
    {0x5257c0, "USER32.dll", "SetCursorPos"},
    {0x5257c4, "USER32.dll", "wvsprintfA"},
    {0x5257c8, "USER32.dll", "LoadCursorA"},
    {0x5257cc, "USER32.dll", "LoadIconA"},
    {0x5257d0, "USER32.dll", "RegisterClassA"},
    {0x5257d4, "USER32.dll", "UpdateWindow"},
    {0x5257d8, "USER32.dll", "ShowWindow"},
    {0x5257dc, "USER32.dll", "PostQuitMessage"},
    {0x5257e0, "USER32.dll", "GetCursorPos"},
    {0x5257e4, "USER32.dll", "TranslateMessage"},
    {0x5257e8, "USER32.dll", "WaitMessage"},
    {0x5257ec, "USER32.dll", "DispatchMessageA"},
    {0x5257f0, "USER32.dll", "GetDC"},
    {0x5257f4, "USER32.dll", "CreateWindowExA"},
    {0x5257f8, "USER32.dll", "EnableWindow"},
    {0x5257fc, "USER32.dll", "CheckDlgButton"},
    {0x525800, "USER32.dll", "DestroyWindow"},
    {0x525804, "USER32.dll", "ClientToScreen"},
    {0x525808, "USER32.dll", "GetWindowDC"},
    {0x52580c, "USER32.dll", "GetWindowRect"},
    {0x525810, "USER32.dll", "IsDlgButtonChecked"},
    {0x52581c, "USER32.dll", "GetDlgItem"},
    {0x525820, "USER32.dll", "SendMessageA"},
    {0x525824, "USER32.dll", "EndDialog"},
    {0x525828, "USER32.dll", "ReleaseDC"},
    {0x52582c, "USER32.dll", "GetSystemMetrics"},
    {0x525830, "USER32.dll", "BeginPaint"},
    {0x525834, "USER32.dll", "EndPaint"},
    {0x525838, "USER32.dll", "DialogBoxParamA"},
    {0x52583c, "USER32.dll", "DefWindowProcA"},
    {0x525840, "USER32.dll", "ClipCursor"},
    {0x525844, "USER32.dll", "GetClipCursor"},
    {0x52584c, "USER32.dll", "wsprintfA"},
    {0x525850, "USER32.dll", "MessageBoxA"},
    {0x525854, "USER32.dll", "GetActiveWindow"},
    {0x525858, "USER32.dll", "PeekMessageA"},
    {0x525860, "audio.dll", "mciSendCommandA"},
    {0x525864, "audio.dll", "mixerClose"},
    {0x525868, "audio.dll", "mciGetErrorStringA"},
    {0x52586c, "audio.dll", "mixerGetControlDetailsA"},
    {0x525870, "audio.dll", "mixerGetLineControlsA"},
    {0x525874, "audio.dll", "mixerGetLineInfoA"},
    {0x525878, "audio.dll", "mixerGetNumDevs"},
    {0x52587c, "audio.dll", "mixerSetControlDetails"},
    {0x525880, "audio.dll", "mixerOpen"},
    {0x525888, "COMDLG32.dll", "GetOpenFileNameA"},
    {0x52588c, "COMDLG32.dll", "GetSaveFileNameA"},
};

// The static initialisers the executable's C start-up code runs before WinMain: the class list's first, so that
// its exit routine comes last of all, then the others in address order.
constexpr uint32_t kInitializers[] = {0x4af2a2, 0x404450, 0x404610, 0x465340, 0x465380, 0x482dbb, 0x483280,
                                     0x4832f4, 0x495890, 0x496160, 0x49620c, 0x4a5c60, 0x4a5cd4, 0x4a5d77};

// The per-area fixtures' test values of the executable's data and the synthetic game's own play tables, each a
// layer laid in a fixture's guest memory (two that write different values at one address stop the generator),
// laid into the image as their layers'; then the synthetic game's own values of the switch tables whose entries
// the area fixtures route to blocks of their tests' own, over the entries named (the image refuses any other
// value laid over a layer's, as it does for every later part's).
class FixtureValues : public recomp::test::ExecutableLayers {
public:
    // Lays every layer's bytes into the image, each as its layer's.
    void lay_down(ModuleImage& m) {
        recomp::test::FixtureLayers layers(kDataBegin, kDataEnd);
        add_area_layers(layers);
        add_layer(layers, "the synthetic game's play tables", [&] {
            put_play_switch_tables();
            // Where the password screen places its panel (x, y of the prompt's frame).
            put32(0x4cb1ec, 200);
            put32(0x4cb1f0, 150);
        });
        layers.refuse_clashes();
        for (uint32_t address = kDataBegin; address < kDataEnd; ++address)
            if (layers.written(address))
                m.put_laid(address, layers.bytes()[address - kDataBegin], layers.owner(address));
        // The play routes and the units' kinds go over entries that the area fixtures route to their tests' blocks
        // (or to a default): those entries are the spans named here, and each is one part's or the same in both.
        recomp::test::FixtureLayers routes(kDataBegin, kDataEnd);
        add_layer(routes, "put_play_routes", [&] { put_play_routes(); });
        add_layer(routes, "put_unit_kind_tables", [&] { put_unit_kind_tables(ctx); });
        routes.refuse_clashes();
        name_routed_entries(m);
        for (uint32_t address = kDataBegin; address < kDataEnd; ++address)
            if (routes.written(address))
                m.put_laid(address, routes.bytes()[address - kDataBegin], routes.owner(address));
    }
    // The switch tables' entries that the synthetic game routes otherwise than the area fixtures, which lay them
    // for their own tests: the mission screen fixture's head-up display codes 0 and 8 and its key class 32, the
    // rules fixture's scans and strike areas of the action entries (0 to 49), the action fixture's presentations
    // of the kinds (every one on the default branch, without an impact) and its sound groups of the types past
    // its own.
    static void name_routed_entries(ModuleImage& m) {
        namespace rules = recomp::test::rules_data;
        m.may_replace(0x41de04, 4, "the head-up display's code 0, the mission screen fixture's");
        m.may_replace(0x41de04 + 4 * 8, 4, "the head-up display's code 8, the mission screen fixture's");
        m.may_replace(0x451430 + 32, 1, "the space bar's key class, the mission screen fixture's");
        m.may_replace(rules::kScanIndexTable, 50, "the action entries' scans, the rules fixture's");
        m.may_replace(rules::kPatternIndexTable, 50, "the action entries' strike areas, the rules fixture's");
        m.may_replace(0x40e5a4, 46, "the kinds' branches (kinds 2 to 47), the action fixture's default");
        m.may_replace(0x40e614, 40, "the kinds' impacts (kinds 7 to 46), the action fixture's none");
        m.may_replace(0x40e938 + recomp::test::action_data::kGroupTypes, 69 - recomp::test::action_data::kGroupTypes,
                      "the sound groups of the types past the action fixture's own, its failure block");
    }
    // The switch tables of a mission's play that no area fixture lays: the mission screen's mouse buttons
    // (0x201..0x206: left press, left release, none, right press, right release, none), an entity animation's
    // name builders (name A, name B by its two entries, the fixed name) and set-ups (held, timed, random, none
    // twice), the full scene feed's behaviours of table E (E1 to E4, kind 5 as E4), an entity's step ahead and the
    // unit panel's buttons. (The effect kinds' handlers that the presentations wait for are the effects
    // fixture's.)
    void put_play_switch_tables() {
        put_words(0x41bfec, {0x41bc8a, 0x41bef2, 0x41bf80, 0x41bbe7, 0x41bc29, 0x41bf80});
        put_words(0x405c80, {0x405700, 0x405710, 0x405720, 0x405710, 0x405730});
        put_words(0x405c94, {0x405800, 0x405810, 0x405820, 0x405830, 0x405830});
        put_words(0x4072cc, {0x407100, 0x407110, 0x407120, 0x407130, 0x407130});
        // An entity's step ahead by its direction, in the map's directions: 0 west, 1 south, 2 east, 3 north,
        // 4 south-west, 5 north-west, 6 north-east, 7 south-east.
        put_words(0x47ad04, {0x47ac5c, 0x47ac49, 0x47ac82, 0x47ac6f, 0x47ac95, 0x47aca8, 0x47acce, 0x47acbb});
        // The unit panel's button 8 (key 'H'), available when the unit may act on the cell it faces, acts on it.
        put32(0x4735a4 + 4 * 7, 0x4734b6);
        // Button 2 (key 'E'), available while the unit may restore strength (it carries a restoration kit, and the
        // unit of its side that it faces or else itself is hurt), restores it; button 5 (key 'F'), available while
        // the unit holds points back, refunds them.
        put32(0x4735a4 + 4 * 1, 0x47338a);
        put32(0x4735a4 + 4 * 4, 0x47334e);
    }
    // The entries of switch tables that the area fixtures route to their tests' blocks, as the synthetic game's
    // play needs them: two of the head-up display's codes and the space bar's key class (the mission screen
    // fixture's), the strike areas and scans of the units' action entries (the rules fixture's) and the
    // presentations of their strikes (the action fixture's).
    void put_play_routes() {
        // The head-up display's codes: 0, which its view, selection, cursor and text-page actions answer, writes the
        // automatic save 32 and stays on the screen (as code 6 does); code 8 (action 5, the left column's fourth
        // row) opens the saved-games screen to load. The space bar (key class 32) names no action, so that it
        // switches between the close view and the unit focus.
        put32(0x41de04, 0x41dad0);
        put32(0x41de04 + 4 * 8, 0x41da3c);
        write8(ctx, 0x451430 + 32, 18);
        // The area a strike of the units' action entries covers: the cannon's (3) and the rifle's (7) the target
        // cell alone (the rules' pattern B), the mortar's (11) every target in its cone near the aim (pattern L).
        for (uint32_t entry : {3u, 7u}) write8(ctx, recomp::test::rules_data::kPatternIndexTable + entry, 1);
        write8(ctx, recomp::test::rules_data::kPatternIndexTable + 11, 11);
        // The presentation of their strikes: a volley of kind-69 sprites whose flight signals the impact.
        for (uint32_t entry : {3u, 7u, 11u}) recomp::test::action_data::route_kind(ctx, entry, 0x40ce7d);
        // The sound of a unit's moves, which the walks presented step by step play: every type of the synthetic
        // game past those that the action fixture gives a group of their own (the scout's type 10 among them)
        // takes the runner's (type 2).
        // (The action fixture gives each type below its kGroupTypes the group of its own number.)
        constexpr uint32_t kSampleGroupIndex = 0x40e938, kRunnerType = 2, kTypeCount = 69;
        for (uint32_t type = recomp::test::action_data::kGroupTypes; type < kTypeCount; ++type)
            write8(ctx, kSampleGroupIndex + type, kRunnerType);
        // (The action entries of the units' kinds, their scans, areas and presentations, are a layer of their
        // own: put_unit_kind_tables.)
    }
};

// The object framework's vtables, type descriptors and texts, as the framework fixture lays them, with the
// executable's own routines where the fixture has doubles: every list's node disposal frees the node only. The
// run-time type records of the two classes that need them lie in a part of the image no code reads.
void put_framework(ModuleImage& m) {
    constexpr uint32_t kFreeNode = 0x4af753;
    m.put_words(0x4b3c8c, {0x4af762, 0x4af6e5, kFreeNode});  // ClassList
    m.put_words(0x4b184c, {0x485860, 0x485710, kFreeNode});  // HierarchyNodeList
    m.put_words(0x4b17d4, {0x4857c0, 0x4855e0, kFreeNode});  // PairHolderList
    m.put_words(0x4b17a4, {0x4831bc, 0, 0, 0x483244});      // ArchiveFile
    m.put_words(0x4b178c, {0x482e09, 0, 0, 0});             // Stream
    m.put_words(0x4b185c, {0x485520, 0x4af19f, 0x48471d, 0x4849c0, 0x4af27e});  // Hierarchy
    m.put_words(0x4b1834, {0x4853d0, 0x4af19f, 0x48432c, 0x48448e, 0x4af27e});  // HierarchyNode
    constexpr std::pair<uint32_t, uint32_t> kDescriptors[] = {
        {0x4b18ac, 0x487d40}, {0x4b188c, 0x487e30}, {0x4b193c, 0x487f20}, {0x4b192c, 0x488060},
        {0x4b190c, 0x4881a0}, {0x4b18fc, 0x4882e0}, {0x4b18ec, 0x488420}, {0x4b18dc, 0x488510},
        {0x4b18cc, 0x488650}, {0x4b18bc, 0x488740}, {0x4b189c, 0x488880}, {0x4b1b7c, 0x488a70},
        {0x4b1b6c, 0x488cb0}, {0x4b1b5c, 0x488ea0}, {0x4b1b4c, 0x4890e0}, {0x4b1b3c, 0x4892d0},
        {0x4b1b2c, 0x489530},
    };
    for (auto [vtable, factory] : kDescriptors) m.put_words(vtable, {0, 0x489510, factory});
    constexpr std::pair<uint32_t, const char*> kTypes[] = {
        {0x4f6a30, ".?AVObjectBase@@"}, {0x4f6a10, ".?AVNamedObject@@"}, {0x4f6a98, ".?AVHierarchy@@"},
        {0x4f6a78, ".?AVHierarchyNode@@"}, {0x4f6e50, ".?AVClassF3@@"}, {0x4f6e30, ".?AVClassF4@@"},
        {0x4f6e10, ".?AVClassF5@@"}, {0x4f6de8, ".?AVScalarTr@@"}, {0x4f6dc8, ".?AVScalarKey@@"},
        {0x4f6da0, ".?AVPosTrack@@"}, {0x4f6d80, ".?AVPosKey@@"}, {0x4f6d50, ".?AVRotTrack@@"},
        {0x4f6d30, ".?AVRotKey@@"}, {0x4f7330, ".?AVScaleTr@@"}, {0x4f7358, ".?AVScaleKey@@"},
        {0x4f7378, ".?AVSplPosTr@@"}, {0x4f73a0, ".?AVSplPosKey@@"}, {0x4f73c0, ".?AVSplRotTr@@"},
        {0x4f73f0, ".?AVSplRotKey@@"}, {0x4f7410, ".?AVSceneNode@@"},
    };
    for (auto [descriptor, name] : kTypes) m.put_text(descriptor + 8, name);
    uint32_t records = kTypeRecords;
    auto locator = [&](uint32_t vtable, uint32_t type) {
        uint32_t col = records, chd = col + 0x14, bases = col + 0x24, bcd = col + 0x2c;
        m.put_words(col, {0, 0, 0, type, chd});
        m.put_words(chd, {0, 0, 2, bases});
        m.put_words(bases, {bcd, bcd + 0x18});
        m.put_words(bcd, {type, 1, 0, 0xFFFFFFFFu, 0, 0});
        m.put_words(bcd + 0x18, {0x4f6a30, 0, 0, 0xFFFFFFFFu, 0, 0});
        m.put32(vtable - 4, col);
        records += 0x60;
    };
    locator(0x4b185c, 0x4f6a98);
    locator(0x4b1834, 0x4f6a78);
    const std::pair<uint32_t, const char*> texts[] = {
        {0x4f68f4, "<root>"}, {0x4f6930, "a second root"}, {0x4f8494, "no class "}, {0x4f8478, " is known"},
        {0x4f6878, "cannot open "}, {0x4f6798, ", errno "}, {0x4f682c, "no room for "}, {0x4f6818, " bytes"},
        {0x4f67c8, "cannot read "}, {0x4f6790, "archive"},
    };
    for (auto [address, text] : texts) m.put_text(address, text);
    // (DirectDraw's display modes are the platform fixture's: the software display, mode 5, is 640 x 480 in 16
    // bits.)
}

// The class of the objects in the synthetic object data files: RegisteredClassF4, a NamedObject with one text,
// whose ObjectBase is a virtual base at +0x3c. Its tables as the framework reaches them: the primary table (its
// type name, answered as a NamedObject does, which the scene asks of a description; name, name test, kind), the
// virtual-base table, the ObjectBase table (destroy, class name, read, write, write with class name), and the
// run-time type records through which the framework casts its objects to NamedObject.
void put_data_object_class(ModuleImage& m) {
    constexpr uint32_t kVtable = 0x4b3924, kVbtable = 0x4b3900, kObjectBaseVtable = 0x4b390c, kBase = 0x3c;
    constexpr uint32_t kType = 0x4f6e30, kNamedObjectType = 0x4f6a10, kObjectBaseType = 0x4f6a30;
    m.put_words(kVtable, {0x49a91f, 0x49a93b, 0x49a957, 0x49a9a8});
    m.put_words(kVbtable, {0, kBase - 4});
    m.put_words(kObjectBaseVtable, {0x4ae260, 0x4af19f, 0x4ae330, 0x4ae340, 0x4af27e});
    // After the records of put_framework: the hierarchy, then the class, NamedObject at +0, and ObjectBase
    // through the virtual-base table at +4.
    constexpr uint32_t kChd = kTypeRecords + 0xc0, kBases = kChd + 0x10, kBcd = kBases + 0x10;
    m.put_words(kChd, {0, 2, 3, kBases});
    m.put_words(kBases, {kBcd, kBcd + 0x18, kBcd + 0x30});
    m.put_words(kBcd, {kType, 2, 0, 0xFFFFFFFFu, 0, 0});
    m.put_words(kBcd + 0x18, {kNamedObjectType, 1, 0, 0xFFFFFFFFu, 0, 0});
    m.put_words(kBcd + 0x30, {kObjectBaseType, 0, 0, 4, 4, 0});
    constexpr uint32_t kPrimaryLocator = kBcd + 0x48, kBaseLocator = kPrimaryLocator + 0x14;
    m.put_words(kPrimaryLocator, {0, 0, 0, kType, kChd});
    m.put_words(kBaseLocator, {0, kBase, 0, kType, kChd});
    m.put32(kVtable - 4, kPrimaryLocator);
    m.put32(kObjectBaseVtable - 4, kBaseLocator);
}

// The scene side's vtables: the registry, the scene classes, the typed lists (as the scene fixture lays them,
// their node disposal freeing the node only) and the node classes' descriptors. A descriptor's admission test
// and its drop notice are our choice of the synthetic data: the class-name routine, which answers non-zero and
// changes nothing; so is its release of a node the scene gives back: the list routine that deletes a node
// through its FrameworkObject (given the node's NodeInterface, whose own virtual-base table leads there too).
void put_scene(ModuleImage& m) {
    constexpr uint32_t kFreeNode = 0x4af753, kDescriptorName = 0x48dff0, kDescriptorKind = 0x48cc80,
                       kReleaseNode = 0x48a9c0;
    m.put_words(0x4b1d54, {0x489b30});  // FrameworkObject
    m.put_words(0x4b3324, {0x4a3510});  // ObjectRegistryInterface
    m.put_words(0x4b335c, {0x4a35a0, 0, 0, 0, 0, 0x498b3b, 0x498d27, 0x498f66, 0x4991fe, 0, 0x49958c, 0x499432});
    m.put_words(0x4b1184, {0x404680, 0x404510});  // ErrorReportHandler
    m.put_words(0x4b1174, {0x409890, 0x4097f0, 0x409870});  // ObjectList: a node's disposal releases its object
    m.put_words(0x4b3214, {0x4a3140});                          // SceneBase
    m.put_words(0x4b32a4, {0x4a31d0, 0,        0,        0,        0,        0x496882, 0x496fa1, 0x49689e,
                           0x4971e6, 0x497991, 0x497364, 0x49761d, 0,        0,        0x497a0a, 0,
                           0x497ba2, 0,        0,        0x497cf9, 0x497d1a, 0x497e39});  // Scene
    for (const recomp::test::TypedListData& l : recomp::test::kTypedLists)
        m.put_words(l.vtable, {l.deleting, l.clone, l.destroy == 0x7E0F0100 ? kFreeNode : l.destroy});
    m.put_words(recomp::test::kNamedValueComparatorBaseVtable, {0x4a3df0, 0});
    m.put_words(recomp::test::kNamedValueComparatorVtable, {0x4a3f00, 0x483517});  // slot 1: by time
    constexpr uint32_t kCreates[14] = {0x489740, 0x489dc0, 0x48a400, 0x48ab40, 0x48b280, 0x48b930, 0x48bfa0,
                                       0x48c610, 0x48cca0, 0x48d310, 0x48d980, 0x48e010, 0x48e680, 0x48ed10};
    size_t i = 0;
    for (const recomp::test::NodeDescriptorData& d : recomp::test::kNodeDescriptors) {
        m.put_words(d.vtable, {d.deleting, kDescriptorName, kDescriptorName, kDescriptorName, kDescriptorKind,
                               kCreates[i++], kReleaseNode});
        m.put_text(d.type + 8, std::string(".?AV") + d.name + "@@");
    }
    const std::pair<uint32_t, const char*> texts[] = {
        {recomp::test::kTakenClassBefore, "a class "},   {recomp::test::kTakenClassAfter, " is registered already"},
        {recomp::test::kUnknownClassBefore, "no class "}, {recomp::test::kUnknownClassAfter, " to unregister"},
        {recomp::test::kTakenSceneBefore, "a scene "},   {recomp::test::kTakenSceneAfter, " exists already"},
        {recomp::test::kUnknownSceneBefore, "no scene "}, {recomp::test::kUnknownSceneAfter, " to release"},
    };
    for (auto [address, text] : texts) m.put_text(address, text);
}

// Texts of the synthetic game where the image holds nothing yet: a text that would overwrite another (its bytes
// up to and with its end byte not all 0) stops the generator.
void put_new_texts(ModuleImage& m, std::span<const std::pair<uint32_t, const char*>> texts) {
    for (auto [address, text] : texts) {
        const size_t length = std::strlen(text) + 1;
        for (size_t i = 0; i < length; ++i) {
            if (m.memory.at(address - m.base + i) != 0)
                throw std::runtime_error("the synthetic text " + std::string(text) + " would overwrite another");
        }
        m.put_text(address, text);
    }
}

// The screens' order as the synthetic game has it. The mode switch's request codes: 4 the main menu, 5 the unit
// screen, 7 the mission screen, 9 the mission result screen, 10 back to the screen before, 11 the saved games, 16
// the turn screen, 17 the password screen; the codes between are not served. The block addresses are the
// switch's nine blocks in their order (modes 8, 5, 6, 2, 4, 1, 3, the restore block, the unserved block).
void put_mode_requests(ModuleImage& m) {
    constexpr uint32_t kScreen8 = 0x42e6a0, kScreen5 = 0x42e6d8, kScreen6 = 0x42e710, kScreen2 = 0x42e750,
                       kScreen4 = 0x42e790, kScreen1 = 0x42e7c8, kScreen3 = 0x42e800, kRestore = 0x42e830,
                       kUnserved = 0x42e83c;
    m.may_replace(0x42e868, 4 * 14, "the mode switch's requests, the shell fixture's");
    m.put_words(0x42e868, {kScreen1, kScreen2, kUnserved, kScreen3, kUnserved, kScreen4, kRestore, kScreen5,
                           kUnserved, kUnserved, kUnserved, kUnserved, kScreen6, kScreen8});
}

// The turn screen: its files, and the tables of its phases. The first turn opens with the turn announcement
// (phase 1), which moves on by itself while one side plays; a click in phases 0, 1 and 3 hands the turn over,
// phase 2 (the round's actions) takes none, phase 4 asks for the next screen, 5 leaves and 6 refuses.
void put_turn_screen(ModuleImage& m) {
    const std::pair<uint32_t, const char*> texts[] = {
        {0x4ccfc4, "turn.txt"}, {0x4c1a6c, "frame.bmp"}, {0x4c1a10, "frame.bmp"}, {0x4ccf3c, "tp.bmp"},
        {0x4ccf44, "trn.res"},  {0x4ccf2c, "turn0.wav"}, {0x4ccf20, "turn1.wav"}, {0x4ccf68, "turn picture"},
        {0x4ccf4c, "turn file"},
    };
    put_new_texts(m, texts);
    // The phase drawings (notice, announcement, entry prompt, none, two-text prompt, none, none), the caption
    // colours by side, the phase of each result of the end of a turn (mission over: phase 3; a side moves:
    // phase 1; the other machine moves: phase 0; the opening of a network game: no change).
    m.put_words(0x47d064, {0x47c357, 0x47c3ff, 0x47c7e5, 0x47c985, 0x47c8ae, 0x47c985, 0x47c985});
    m.put_words(0x47d080, {0x47cd0b, 0x47cd19, 0x47cd25, 0x47cd33});
    m.put_words(0x47de78, {0x47ddd2, 0x47de3c, 0x47dde5, 0x47de6c});
    // The phase actions by block address (next screen, leave, advance, refuse, nothing in ascending order).
    constexpr uint32_t kNextScreen = 0x47d400, kLeave = 0x47d410, kAdvance = 0x47d420, kRefuse = 0x47d430,
                       kNothing = 0x47d440;
    m.put_words(0x47d5e4, {kAdvance, kAdvance, kNothing, kNextScreen, kNextScreen, kLeave, kRefuse});
    // The viewer of a round's actions by game kind (all but the network game watch as no side), and the side
    // state that an outcome code sets: 0 none, 1 state 3, 2 state 4, 3 state 2 (blocks in ascending order: state
    // 2, state 3, state 4, none).
    constexpr uint32_t kOnlooker = 0x47d800, kLocalPlayer = 0x47d810, kOpening = 0x47d820;
    m.put_words(0x47d9dc, {kOnlooker, kLocalPlayer, kOnlooker, kOpening});
    constexpr uint32_t kState2 = 0x47d900, kState3 = 0x47d910, kState4 = 0x47d920, kNoState = 0x47d930;
    m.put_words(0x47d9ec, {kNoState, kState3, kState4, kState2});
}

// The unit screen: its two string tables, resource file, panel picture and the CD tracks it plays.
void put_unit_screen(ModuleImage& m) {
    const std::pair<uint32_t, const char*> texts[] = {
        {0x4ca7f8, "unit0.txt"}, {0x4ca7a0, "unit1.txt"}, {0x4ca794, "unit.res"}, {0x4ca784, "unit.bmp"},
        {0x4ca7b0, "2 3"}, {0x4ca894, "unit.scr"},
        // the campaign map that the map page shows in a campaign of the add-on, the mission page's sound (data
        // directory 14 and the chosen place's number) and its pictures (data directory 0 and the picture's name)
        {0x4ca950, "addmap"}, {0x4ca8d8, "%smp%d.wav"}, {0x4ca8a4, "%s%s.bmp"},
        // the group page's picture of the listed entry (data directory 4 and the entry's picture number) and its
        // palette (data directory 0), for an action entry and for an item entry
        {0x4caa38, "%sact%d.spr"}, {0x4ca9e8, "%sact.bmp"}, {0x4ca9b8, "%sitem%d.spr"}, {0x4ca9a8, "%sitem.bmp"},
    };
    put_new_texts(m, texts);
    // The click dispatch: the handler of each page 0 to 11 (progress, mission, group, a hub, roster, refill,
    // map, the progress opener, model scene, offer, map overview, end), the hub's items (0 start the mission,
    // 1 back to the menu, 2 the map overview, 3 the game kind's step, 4 and 5 nothing).
    constexpr uint32_t kHub = 0x45a78e, kMission = 0x45a84f, kGroup = 0x45a951, kRoster = 0x45b663,
                       kRefill = 0x45b938, kScene = 0x45ba6f, kOffer = 0x45bb20, kMap = 0x45bc9b,
                       kProgress = 0x45bd23, kEnd = 0x45bd3f, kNoAction = 0x45bda3;
    m.put_words(0x45bdb0, {kHub, kMission, kGroup, kHub, kRoster, kRefill, kMap, kProgress, kScene, kOffer, kHub,
                           kEnd});
    m.put_words(0x45bde0, {0x45a7bb, 0x45a7ef, 0x45a83e, 0x45a7a5, kNoAction, kNoAction});
    // The game kind's step: a campaign and a network game start the mission; a game against the computer (kinds
    // 3 and 4) opens the roster page, by the offer page's buy of an empty row: the hub's item 3 takes the row 3,
    // which holds no offer until the offer page has been shown.
    constexpr uint32_t kBuy = 0x45bb3f;
    m.put_words(0x45bdf8, {0x45a7d5, 0x45a7d5, kBuy, kBuy});
    m.put_words(0x510a14, {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff});
    // The mission page's items: 0 back to the map, 1 start the mission, 2 on to the mission text's second part
    // and 3 back to its first.
    m.put_words(0x45be08, {0x45a866, 0x45a8d5, 0x45a89f, 0x45a8ba});
    // The roster page's items: its nine rows (0 to 8) choose a unit, the rows' buttons (10 to 18) dismiss it,
    // 19 and 20 scroll, 27 recruits, 28 undoes the group's changes and 29 leaves; the others do nothing.
    constexpr uint32_t kRosterChoose = 0x45b682, kRosterDismiss = 0x45b713, kRosterUp = 0x45b799,
                       kRosterDown = 0x45b7c1, kRosterRecruit = 0x45b7f8, kRosterUndo = 0x45b8cb,
                       kRosterLeave = 0x45b919;
    m.put_words(0x45be68, {kRosterChoose, kRosterDismiss, kRosterUp, kRosterDown, kRosterRecruit, kRosterUndo,
                           kRosterLeave, kNoAction});
    for (uint32_t item = 0; item < 30; ++item) {
        uint8_t entry = item <= 8 ? 0 : item >= 10 && item <= 18 ? 1 : item == 19 ? 2 : item == 20 ? 3
                      : item == 27 ? 4 : item == 28 ? 5 : item == 29 ? 6 : 7;
        m.put8(0x45be88 + item, entry);
    }
    // The redraw's page switch, pages 1 to 8 (the mission text, the unit view, the direct text page, the default,
    // the default, the map view, the default, the model scene): the blocks of the redraw. The roster and refill
    // pages (4 and 5) draw into the panel's picture, which the default copies to the display; the screen never
    // shows page 3.
    constexpr uint32_t kText = 0x454e00, kUnit = 0x454e10, kDefault = 0x454e20, kDirect = 0x454e30,
                       kMapView = 0x454e40, kSceneView = 0x454e50;
    m.put_words(0x454f5c, {kText, kUnit, kDirect, kDefault, kDefault, kMapView, kDefault, kSceneView});
    // The mission step of the campaign map's codes 52 and 53: the mission case (case entry 1), whose name the
    // text source's case 38 gives for 52 (the add-on's first mission) and its case 2, the first of the unit
    // screen's own names, for 53 (the add-on's second).
    constexpr uint32_t kFirstMissionCode = 52, kSecondMissionCode = 53;
    m.put8(0x45cf8c + kFirstMissionCode - 1, 1);
    m.put8(0x45cf8c + kSecondMissionCode - 1, 1);
    m.put32(0x45cf2c + 4, 0x45ce3b);
    // The base campaign map's code 10: the second presentation (case entry 3), which flies over the mission that
    // the name format makes of its number and opens the roster page with recruits allowed; the flight's picture.
    constexpr uint32_t kPresentationCode = 10;
    m.put8(0x45cf8c + kPresentationCode - 1, 3);
    m.put32(0x45cf2c + 12, 0x45c836);
    m.may_replace(0x4c1710, 6, "the flight's name format, the flyover fixture's");
    m.may_replace(0x4c16ec, 8, "the flight's picture, the flyover fixture's");
    m.put_text(0x4c1710, "fly%d");
    m.put_text(0x4c16ec, "fly.bmp");
    m.put32(0x45c538 + 4 * (kFirstMissionCode - 51), 0x45c219 + 10 * 37);
    m.put32(0x45c538 + 4 * (kSecondMissionCode - 51), 0x45c219 + 10 * 1);
}

// The mission screen: its string table, its four sounds (the first two the picture pages'), the blocks' tags,
// the formats of its lines; the head-up display's button and radar sprites with their palettes, the unit
// panel's sprites and palette.
void put_mission_screen(ModuleImage& m) {
    const std::pair<uint32_t, const char*> texts[] = {
        {0x4c1b24, "msn.txt"}, {0x4c1aa8, "ms2.wav"}, {0x4c1a9c, "ms3.wav"}, {0x4c1a7c, "view picture"},
        {0x4c1a20, "view pixels"}, {0x4c19e0, "panel strip"}, {0x4c1c08, "%x%x %d %d %d %d"}, {0x4c1c00, "%d/%s"},
        {0x4c1bf0, "%s %d %d"}, {0x4c1be0, "%s %d %d %d"}, {0x4c1bd0, "%s: %s"},
        {0x4ca580, "hud.spr"}, {0x4ca544, "hud.bmp"}, {0x4ca53c, "rad.spr"}, {0x4ca534, "rad.bmp"},
        {0x4cca40, "units.spr"}, {0x4cca04, "units.bmp"},
    };
    put_new_texts(m, texts);
}

// The mission result screen: its string table, sprite library (the frame behind each row of figures), the notice
// page's animation and palette picture, the CD track it plays, the results page's panel picture and the page
// script; the formats of its figures and its best units' lines.
void put_result_screen(ModuleImage& m) {
    const std::pair<uint32_t, const char*> texts[] = {
        {0x4caeb4, "result.txt"}, {0x4cae4c, "result.spr"}, {0x4cae40, "%sres.spr"}, {0x4cae34, "%sres.bmp"},
        {0x4cae2c, "2 3"},        {0x4caef8, "result.bmp"}, {0x4caee8, "result.scr"},    {0x4caf08, "%d / %d"},
        {0x4caf10, "%s"},         {0x4caf30, "%s %d"},      {0x4caf3c, "%s %d %s"},      {0x4caf50, "NOBODY"},
    };
    put_new_texts(m, texts);
}

// The saved-games screen: its string table, sound, picture library, palette and background block's tag; the
// click actions by use as the openers expect them (uses 0 and 4 load and continue, 1 and 3 name a slot and save,
// 2 loads and starts the turn screen); and the screen's ways out after a load and continue, each leaving the
// screens the code names and requesting the screen the game was saved from: a game saved on the mission screen
// goes to the mission screen (7) over the main menu (12), the mission screen (13) and the result screen (21),
// one saved on the unit screen to the unit screen (5) over the same three (14, 15 and 20).
void put_saved_games(ModuleImage& m) {
    const std::pair<uint32_t, const char*> texts[] = {
        {0x4c5c78, "sv.txt"}, {0x4c5c24, "sv.wav"}, {0x4c5c14, "sv.spr"}, {0x4c5c04, "sv.bmp"},
        {0x4c5be8, "saves picture"},
    };
    put_new_texts(m, texts);
    // (A slot's label is the saved-games fixture's: its number, the mark the name entry keeps (the character 95,
    // '_', which it can neither type nor delete) and the slot's name.)
    constexpr uint32_t kNameEntry = 0x449154, kLoad = 0x44925e, kContinue = 0x44928e, kContinueToo = 0x4492b7;
    m.may_replace(0x449304, 4 * 5, "the click actions by use, the saved-games fixture's");
    m.put_words(0x449304, {kContinue, kNameEntry, kLoad, kNameEntry, kContinueToo});
    // The actions' index bytes by next code - 4, the actions in the order of their blocks: 3 leaves the main menu
    // and 4 the mission screen for the mission screen, 5 the mission screen and 6 the main menu for the unit
    // screen, 7 the result screen for the unit screen and 8 for the mission screen.
    constexpr uint32_t kActionIndex = 0x44a91c;
    m.may_replace(kActionIndex, 18, "the saved-games screen's actions by next code, the shell fixture's");
    const std::pair<uint32_t, uint8_t> continues[] = {{12, 3}, {13, 4}, {14, 6}, {15, 5}, {20, 7}, {21, 8}};
    for (auto [code, action] : continues) m.put8(kActionIndex + code - 4, action);
}

// The entity object name builders: every type leads to the first failure block, so that no entity takes a
// framework object's scene instance and each is drawn with its type's engine model (the striders' type and the
// gunners' action animation lay cases of their own later). The builders' type switches: a byte of case number
// per type 0..68 (all case 0) and the case addresses.
void put_name_builders(ModuleImage& m) {
    struct TypeSwitch {
        uint32_t case_numbers, case_blocks, failure;
    };
    constexpr TypeSwitch kSwitches[] = {
        {0x42dc80, 0x42dc1c, 0x42da4c}, {0x42e0a4, 0x42e03c, 0x42ddfc},
        {0x42e4ec, 0x42e488, 0x42e22c}, {0x42d788, 0x42d71c, 0x42d082},
    };
    for (const TypeSwitch& t : kSwitches) {
        for (uint32_t type = 0; type <= 68; ++type) m.put8(t.case_numbers + type, 0);
        m.put32(t.case_blocks, t.failure);
        // The parts that give a type a case of its own (the scouts', the striders', the gunners') replace its 0.
        m.may_replace(t.case_numbers, 69, "a name builder's case of each type, 0 until a part gives the type its own");
    }
}

// The loading screen, the text pages' files and the world's models that every frame of a mission asks for.
void put_pages_and_world(ModuleImage& m) {
    const std::pair<uint32_t, const char*> texts[] = {
        // the loading picture (data directory 0), its font (directory 4) and its block's tag
        {0x4cafd8, "loading.bmp"}, {0x4caf90, "f1.fnt"}, {0x4c16d4, "loading picture"},
        // a text page's file: the language's folder of data directory 5 and the page's name; the mission
        // texts' file when a mission has none of its own
        {0x4c4688, "%s%s%s.txt"}, {0x4c4000, "%s%s%s.txt"}, {0x4c3fac, "%s%smission.txt"},
        // the model of the marker objects, the player name that prefers entities of type 61 and the model of the
        // backdrop
        {0x4c0464, "beacon"}, {0x4c0470, "nobody"}, {0x4c045c, "sky"},
        // the units' cards and panels: a value of its greatest, and a count without a limit
        {0x4ccb64, "%d/%d"}, {0x4ccb60, "--"},
    };
    put_new_texts(m, texts);
    // The text page's frame by its style, the switch's four blocks in the order of their addresses: styles 0
    // and 2 a frame under the caption, 1 the red title band over the blue box, 3 the shaded box.
    m.put_words(0x43f100, {0x43ed47, 0x43ee2b, 0x43eec2, 0x43efbe});
}

}  // namespace

void add_executable(SyntheticGame& game) {
    ModuleImage m("Sporewake.exe", kExeBase, kExeSize, false);
    {
        FixtureValues values;
        values.lay_down(m);
    }
    m.laying("add_executable");
    // The synthetic game's own texts where the fixtures lay none. (The fixtures' texts are the game's: the
    // switches of its command line, compared after the change to upper case, and the two engine builds' files
    // (the shell fixture's); the text that stands for no value, "-", which a script argument not given, a unit
    // panel's stock without a limit and a side's points that are not counted show (the script fixture's); the
    // string tables' files (the shell fixture's); the engine's resource set and scene of a new empty mission,
    // "syn" and "scene", and the "#" that a mission title from string table 4 begins with, which the menu's rows
    // leave out together with the mission's six-character name behind it (the mission fixture's); the engine's
    // folders and the textures every engine start-up makes resident (the engine binding's).)
    const std::pair<uint32_t, const char*> texts[] = {
        // the bitmap fonts' files (data directory 4)
        {0x4c41cc, "f0.fnt"}, {0x4c41b0, "f1.fnt"},
        // the name format that joins the string tables' files to the languages' folders (the fixtures' "en\\",
        // "de\\", ...)
        {0x4cc914, "%s%s"},
        // the cursor's sprites (data directory 4) and palette (directory 0)
        {0x4caf84, "cursor.spr"}, {0x4caf5c, "cursor.bmp"},
        // the first of the unit screen's mission names, which the add-on campaign map's code 53 gives (the
        // add-on's second mission)
        {0x4cadbc, "addon02"},
        // the five sprite sets of the screens' elements (directory 4) and their palettes (directory 0)
        {0x4ccb40, "ui0.spr"}, {0x4ccaf4, "ui1.spr"}, {0x4ccadc, "ui2.spr"}, {0x4ccac0, "ui3.spr"},
        {0x4ccaa8, "ui4.spr"}, {0x4ccafc, "ui0.bmp"}, {0x4ccaec, "ui1.bmp"}, {0x4ccacc, "ui2.bmp"},
        {0x4ccab4, "ui3.bmp"}, {0x4cca9c, "ui4.bmp"},
        // the settings panel's sprites and palette, and the settings file (directory 6)
        {0x4cb0ec, "panel.spr"}, {0x4cb0e0, "panel.bmp"}, {0x4cb0cc, "settings.dat"},
        // the picture pages' sounds (directory 8), fonts (directory 4) and palette (directory 0)
        {0x4c1ac0, "pg0.wav"}, {0x4c1ab4, "pg1.wav"}, {0x4c4404, "pg2.wav"}, {0x4c43e4, "f2.fnt"},
        {0x4c43d8, "f3.fnt"}, {0x4c439c, "pages.bmp"},
        // the main menu's string table, page picture, resource file and text records
        {0x4ca270, "menu.txt"}, {0x4ca210, "menu.bmp"}, {0x4ca1f8, "menu.res"}, {0x4ca1ec, "menu.rec"},
        // the main menu's page pictures (directory 0): main, splash, splash menu, credits
        {0x4ca320, "menu.scr"},  {0x4ca380, "main.bmp"},   {0x4ca33c, "splash.bmp"},
        {0x4ca330, "smenu.bmp"}, {0x4ca35c, "credits.bmp"},
        // the class of the page's hidden lists, which the window services keep as list boxes
        {0x4c44f4, "LISTBOX"},
    };
    for (auto [address, text] : texts) m.put_text(address, text);
    // (The engine entries' export numbers are the fixtures' texts of the numbers: entry n is the synthetic
    // engine's export n.)

    m.laying("put_framework");
    put_framework(m);
    m.laying("put_data_object_class");
    put_data_object_class(m);
    m.laying("put_scene");
    put_scene(m);
    m.laying("put_mode_requests");
    put_mode_requests(m);
    m.laying("put_turn_screen");
    put_turn_screen(m);
    m.laying("put_unit_screen");
    put_unit_screen(m);
    m.laying("put_pages_and_world");
    put_pages_and_world(m);
    m.laying("put_mission_screen");
    put_mission_screen(m);
    m.laying("put_mission_goals");
    put_mission_goals(m);
    m.laying("put_result_screen");
    put_result_screen(m);
    m.laying("put_saved_games");
    put_saved_games(m);
    m.laying("put_name_builders");
    put_name_builders(m);
    m.laying("add_executable");

    for (const Slot& s : kImports) m.imports.push_back({s.slot, s.dll, s.name});
    m.imports.push_back({kInittermSlot, "MSVCRT.dll", "_initterm"});
    for (auto [slot, entry] : recomp::test::tool_library_slots())
        m.imports.push_back({slot, "Wendlock.dll", tool_export_name(entry)});
    std::sort(m.imports.begin(), m.imports.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });

    // The entry's code: push end; push first; call [_initterm]; then a return.
    m.entry = kExeEntry;
    m.put8(kExeEntry, 0x68);
    m.put32(kExeEntry + 1, kExeInitializersEnd);
    m.put8(kExeEntry + 5, 0x68);
    m.put32(kExeEntry + 6, kExeInitializers);
    m.put16(kExeEntry + 10, 0x15FF);
    m.put32(kExeEntry + 12, kInittermSlot);
    m.put8(kExeEntry + 16, 0xC3);
    uint32_t at = kExeInitializers;
    for (uint32_t routine : kInitializers) {
        m.put32(at, routine);
        at += 4;
    }
    game.modules.push_back(std::move(m));
}

}  // namespace whole_run
