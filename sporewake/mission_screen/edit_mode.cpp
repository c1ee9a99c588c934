// The mission screen's developer edit mode: while the command mode is 1 every window message comes here. The
// mouse turns and moves the camera and points at map cells; keys switch between the edit tools, place and remove
// units and scenery objects with a preview, mark cells, change terrain, cell bytes and heights, open the
// developer dialogs, save a picture of the view, play event presentations and leave the mode into a fresh game.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/mission_screen/mission_screen_state.h"

namespace sporewake::mission_screen {

using namespace recomp;

namespace {

// The edit words of the mission screen.
constexpr uint32_t kCommandText = 0x4fe278, kEditHit = 0x4fe2c4, kEditCell = 0x4fe2c8, kEditX = 0x4fe2cc,
                   kEditY = 0x4fe2d0, kObjectChosen = 0x4fe2d4, kObjectName = 0x4fe2d8, kObjectPos = 0x4fe2ec,
                   kObjectAngles = 0x4fe2f8, kUnitChosen = 0x4fe300, kUnitModel = 0x4fe304, kUnitPos = 0x4fe318,
                   kUnitAngles = 0x4fe324;
// Both sizes bound the text copies into the edit words. A title gets 68 bytes at kCommandText, and
// a model or object name gets 20, exactly the gap between kObjectName (0x4fe2d8) and kObjectPos
// (0x4fe2ec), so a longer name copy would run into the position.
constexpr uint32_t kCommandTextSize = 68, kNameSize = 20;
// kUnitTemplate holds one whole entity record of 91 bytes. The entity dialog works on it, and the
// tools copy it to or from a live record or hand it over as the model for a new unit.
// kEntityTypeSize is the stride between the model names of two unit types.
constexpr uint32_t kUnitTemplate = 0x5142c8, kEntityRecordSize = 91, kFileChosenName = 0x514245,
                   kFileChosenFlag = 0x51425c, kTypeModelNames = 0x51c08c, kEntityTypeSize = 126;
constexpr uint32_t kInstanceHandle = 0x523034, kGameWindow = 0x523038, kPreviewWord = 0x4fa76c;
// The three button flags hold 1 while their button is down. They are single bytes next to each
// other, so they need byte writes; a 32-bit write to one would overwrite the others.
constexpr uint32_t kMouseX = 0x511af8, kMouseY = 0x511afc, kMarkX = 0x511b00, kMarkY = 0x511b04,
                   kLeftFlag = 0x511b08, kRightFlag = 0x511b09, kMiddleFlag = 0x511b0a, kCursorShape = 0x511f20;
constexpr uint32_t kTurnState = 0x5229d0;
namespace cell {
// Offsets into a map cell. kObject and kEntity are 16-bit ids, the others used here are single
// bytes; a kEntity of 0xffff means that no unit stands on the cell. In kMark, 2 is marked and 1
// unmarked.
constexpr uint32_t kMark = 0, kObject = 5, kEntity = 7, kX = 9, kY = 10, kByte11 = 11, kTerrain = 13;
}
namespace unit {
// Byte offsets into an entity record. They serve both the live records and kUnitTemplate, which
// has the same layout.
constexpr uint32_t kState = 65, kX = 66, kY = 67, kDirection = 70, kType = 76, kWorldObject = 75;
}

// Imports.
constexpr uint32_t kBeginPaintSlot = 0x525830, kEndPaintSlot = 0x525834, kDialogBoxParamASlot = 0x525838;
// Neighbours.
constexpr uint32_t kMouseReadPosition = 0x45ef50, kRotateByMouse = 0x451000, kMoveByMouse = 0x4511a0,
                   kRecordsTransformB = 0x406d70, kRecordsTransformC = 0x406e70, kMapCellAt = 0x42f730,
                   kWorldHeaderApply = 0x404da0, kLogicTable512 = 0x46a6e0, kMsglogAdd = 0x45f420,
                   kMapFillMark = 0x42eec0, kImageSaveScaled = 0x463f90, kTableBEngineUpdate = 0x404e30,
                   kMapFill = 0x42ec20, kCameraMoveBy = 0x4037d0, kPresentEventM = 0x410da0,
                   kRulesPresentEventL = 0x46d170, kWorldFlagToggle = 0x407b00, kMapSetTypeWhereKind2 = 0x42f010,
                   kMapComputeCellHeights = 0x431170, kEntityById = 0x477ae0, kWorldLoadStepC = 0x407aa0,
                   kUnitTemplateReset = 0x4697b0, kMapCellsClassifyObjects = 0x42ef10,
                   kMapCellObjectUpdate = 0x42f410, kTableBRemove = 0x406c30, kMsglogDraw = 0x45f4c0,
                   kEntityRemoveAtCell = 0x4779c0, kMapSyncTableBObjects = 0x42f180, kEntityRuleF = 0x477830,
                   kLogicByteSwitchA = 0x46a930, kLogicByteSwitchB = 0x46a9a0, kEntityTurnToDirection = 0x4792a0,
                   kMapAdjustByte11 = 0x42f070, kMapRaiseKind2Objects = 0x42f100, kTableDGet = 0x404c40,
                   kProgressInit = 0x43ad20, kProgressOpC = 0x43b2e0, kProgressOpF = 0x43b6a0,
                   kScreen3Leave = 0x41a780, kScreen3Init = 0x419d90, kMisauxCursor = 0x450e80,
                   kCursorShow = 0x45f200, kCursorSelect = 0x45f030, kDisplayReadClientSize = 0x461e20,
                   kClassifyVirtualKey = 0x47eea0, kClassifyControlKey = 0x47efa0;
// The developer dialogs.
enum : uint32_t { kEntityDialog = 0x70, kFileListDialog = 0x7f, kObjectKindDialog = 0x8a, kMissionDialog = 0x78 };
constexpr uint32_t kEntityDialogProc = 0x4687b0, kFileListDialogProc = 0x4647e0, kObjectKindDialogProc = 0x468260,
                   kMissionDialogProc = 0x437560;
// Game texts.
constexpr uint32_t kPictureName = 0x4c2064, kRemovedUnitFormat = 0x4c1d7c;
// The coordinate given on all three axes to a freshly chosen model, which has no place on the map
// yet. The next mouse move that hits something replaces it with the position of the hit.
constexpr uint32_t kPreviewFar = 30000;

// The tool switches: the block, its tool, whether it drops the object choice, whether the message lines are
// cleared before the preview is hidden, the title and the help lines.
struct ToolSwitch {
    // block is the address the key table yields for this switch, and key() finds the entry by
    // comparing it; tool is the value that goes into kCommandState.
    uint32_t block, tool;
    bool drops_object, clear_first;
    uint32_t title;
    std::vector<uint32_t> lines;
};
// Tool 3 has no entry, so no key handled here selects it, although the tool tables leave a place
// for each number from 1 to 6. A block added here must also go into kCommandBlocks, or exit_result
// counts it as an unknown target.
const ToolSwitch kToolSwitches[] = {
    {0x41c2db, 1, true, false, 0x4c2034, {0x4c201c, 0x4c2004, 0x4c1fe8, 0x4c1fc0, 0x4c1fa4}},
    {0x41c3a4, 2, true, false, 0x4c1f98, {0x4c1f74, 0x4c1f54, 0x4c1f40, 0x4c1f2c}},
    {0x41c465, 4, false, true, 0x4c1f18, {0x4c1efc, 0x4c1ee0, 0x4c1ec4, 0x4c1ea4, 0x4c1e84}},
    {0x41c530, 5, false, false, 0x4c1e6c, {0x4c1e4c, 0x4c1e2c, 0x4c1e0c, 0x4c1dec}},
    {0x41c5ed, 6, false, false, 0x4c1dd8, {0x4c1dbc, 0x4c1da0, 0x4c1d8c}},
};

// The key commands' blocks.
enum : uint32_t {
    kPicture = 0x41c103, kTableBAdd = 0x41c28a, kMapFillBlock = 0x41c6a8, kCameraDown = 0x41d08a,
    kCameraUp = 0x41d097, kLeave = 0x41d0ba, kPresentM = 0x41d147, kPresentL = 0x41d166, kUnmarkAll = 0x41d188,
    kMarkAll = 0x41d19b, kDigit = 0x41d1ae, kWorldFlag = 0x41d1c0, kTerrainMarked = 0x41d1ce,
    kCellHeights = 0x41d1ec, kMissionDialogBlock = 0x41d1fa, kRateSwitch = 0x41d231, kToolEdit = 0x41c6b9,
    kToolChoose = 0x41c78a, kToolRemove = 0x41c9b8, kToolAdd = 0x41cb0b, kToolUnmark = 0x41cb85,
    kCellCommand = 0x41c19f, kAdjustA = 0x41cbbe, kAdjustB = 0x41cced, kAdjustC = 0x41ce4f, kAdjustD = 0x41cf6b
};
// Every key block that has a command, including the five tool switches at the end. exit_result
// takes whatever the key table holds beyond this list for an exit, so a missing block would shift
// the meaning of the two exits or make it fail.
constexpr uint32_t kCommandBlocks[] = {kPicture,     kTableBAdd, kMapFillBlock, kCameraDown,  kCameraUp,
                                       kLeave,       kPresentM,  kPresentL,     kUnmarkAll,   kMarkAll,
                                       kDigit,       kWorldFlag, kTerrainMarked, kCellHeights, kMissionDialogBlock,
                                       kRateSwitch,  kToolEdit,  kToolChoose,   kToolRemove,  kToolAdd,
                                       kToolUnmark,  kCellCommand, kAdjustA,    kAdjustB,     kAdjustC,
                                       kAdjustD,     0x41c2db,   0x41c3a4,      0x41c465,     0x41c530,
                                       0x41c5ed};
// Two steps lead from a key class to its block: the byte at kKeyIndex + class picks a 32-bit entry
// of kKeyTable. The index holds 120 bytes, so a class of 120 or more must be turned away before
// the lookup.
constexpr uint32_t kKeyIndex = 0x41d598, kKeyTable = 0x41d4fc, kKeyClasses = 120;
// Indexed by tool - 1, so the six entries serve tools 1 to 6.
constexpr uint32_t kCellTable = 0x41d610, kCellTableEntries = 6;
constexpr uint32_t kCellTerrain = 0x41c1b5, kCellMark = 0x41c1d7, kCellPlaceUnit = 0x41c1f3;
// One entry per mouse message from 0x201 to 0x208. The double clicks 0x203 and 0x206 lie in that
// range too, but have no block of their own here and end in exit_result.
constexpr uint32_t kButtonTable = 0x41d680, kButtonEntries = 8;
enum : uint32_t { kLeftPress = 0x41d484, kLeftRelease = 0x41d49f, kRightPress = 0x41d444, kRightRelease = 0x41d464,
                  kMiddlePress = 0x41d4b5, kMiddleRelease = 0x41d4cb };
constexpr uint32_t kButtonBlocks[] = {kLeftPress, kLeftRelease, kRightPress, kRightRelease, kMiddlePress,
                                      kMiddleRelease};

// The adjust commands: the table, its entries, and its four targets (turn a unit, an object angle, the edit
// value or byte +11, the height) with their amounts.
enum class Adjust { turn_unit, object_angle, edit_value, byte11, height };
// One outcome of an adjust key: the block that stands for it in the guest's table, the kind of
// change, and the signed step. For turn_unit just the sign of the step counts.
struct AdjustTarget {
    uint32_t block;
    Adjust what;
    int32_t amount;
};
// command is the block the key leads to; table is a second jump table, indexed by tool - 1, whose
// entry is then looked up among the four targets. The same key therefore changes different things
// under different tools.
struct AdjustTable {
    uint32_t command, table, entries;
    AdjustTarget targets[4];
};
// The signs do not run alike within a row: kAdjustC lowers the object angle by 100 but raises the
// edit value, byte +11 and the height, and kAdjustD does the reverse. The first two tables have
// five entries, so under tool 6 those keys do nothing.
constexpr AdjustTable kAdjustTables[] = {
    {kAdjustA, 0x41d628, 5,
     {{0x41cbd7, Adjust::turn_unit, -1}, {0x41cc37, Adjust::object_angle, -1024}, {0x41cc53, Adjust::byte11, -5},
      {0x41cc8d, Adjust::height, -160}}},
    {kAdjustB, 0x41d63c, 5,
     {{0x41cd06, Adjust::turn_unit, 1}, {0x41cd66, Adjust::object_angle, 1024}, {0x41cdbd, Adjust::byte11, 5},
      {0x41cdee, Adjust::height, 160}}},
    {kAdjustC, 0x41d650, 6,
     {{0x41ce65, Adjust::object_angle, -100}, {0x41cebd, Adjust::edit_value, 1}, {0x41ceda, Adjust::byte11, 1},
      {0x41cf0b, Adjust::height, 1600}}},
    {kAdjustD, 0x41d668, 6,
     {{0x41cf84, Adjust::object_angle, 100}, {0x41cfdb, Adjust::edit_value, -1}, {0x41cff8, Adjust::byte11, -1},
      {0x41d029, Adjust::height, -1600}}},
};

enum : uint32_t { kWmPaint = 0x0f, kWmSetCursor = 0x20, kWmWindowPosChanged = 0x47, kWmKeyDown = 0x100,
                  kWmChar = 0x102, kWmMouseMove = 0x200, kWmLButtonDown = 0x201 };

bool contains(const uint32_t* list, size_t n, uint32_t value) { return std::find(list, list + n, value) != list + n; }

// The exits of a table whose blocks are known but whose two exits are not: the table's targets that are none of
// its blocks, in ascending address order, are taken as the exit answering 1 and then the one answering 0; a
// table with only one such target has only the exit answering 0 (a message or class without command).
uint32_t exit_result(CpuContext& ctx, uint32_t table, uint32_t entries, const uint32_t* blocks, size_t n,
                     uint32_t target) {
    // A set keeps the unknown targets sorted and counts a repeated one once, which is what the
    // rule of ascending addresses needs.
    std::set<uint32_t> exits;
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t t = read32(ctx, table + 4 * i);
        if (!contains(blocks, n, t)) exits.insert(t);
    }
    // With three or more unknown targets the rule cannot tell the exits apart, so this stops with
    // a failure instead of answering with a guess.
    if (exits.size() > 2)
        fail("the edit mode's table at " + hex8(table) + " has " + std::to_string(exits.size()) + " unknown targets");
    // With exits at 0x1000 and 0x2000, a target of 0x1000 answers 1 and 0x2000 answers 0. With a
    // single exit the answer is 0 whatever the target.
    return exits.size() == 2 && target == *exits.begin() ? 1 : 0;
}

// Handles one window message. The object carries just the message's arguments; the chosen tool,
// the hit, the cell and the previews live in guest memory and so last from one message to the
// next. The 0 or 1 each handler returns becomes the answer of screen3_command, so it has to be
// kept exact on every path.
struct Edit {
    CpuContext& ctx;
    uint32_t here;
    uint32_t msg, request, wparam, lparam;

    uint32_t call(uint32_t target, std::initializer_list<uint32_t> args = {}) {
        return call_cdecl_at(ctx, target, here, args);
    }
    // DialogBoxParamA is modal: it returns after the dialog has closed, so callers can read what
    // the dialog left in guest memory straight away. It answers 0xffffffff when the dialog could
    // not be created.
    uint32_t dialog(uint32_t id, uint32_t proc) {
        return call_import(ctx, kDialogBoxParamASlot, here,
                           {read32(ctx, kInstanceHandle), id, read32(ctx, kGameWindow), proc, 0});
    }
    // The current tool is read afresh from guest memory each time; 0 means that none is active.
    uint32_t tool() { return read32(ctx, kCommandState); }
    void preview_off() {
        enter_in_place(ctx, 0x404ad0);  // world_header_clear, performed in place
        write32(ctx, kPreviewWord, 0);
    }
    // Copies bytewise in ascending order, so neither address needs alignment, which matters for a
    // record of 91 bytes.
    void copy_bytes(uint32_t dst, uint32_t src, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) write8(ctx, dst + i, read8(ctx, src + i));
    }
    // Angles are stored as 16-bit words and passed as 32-bit arguments, so the sign has to be
    // extended: 0xfc00 becomes 0xfffffc00, which is -1024 and not 64512.
    uint32_t angle_word(uint32_t angles, uint32_t i) { return static_cast<uint32_t>(static_cast<int16_t>(read16(ctx, angles + 2 * i))); }
    // pos points at three consecutive 32-bit coordinates; the name goes over as an address, so it
    // must stay in guest memory. The caller gets the callee's answer, which tool_choose tests in
    // its own direct call to the same function.
    uint32_t apply_preview(uint32_t name, uint32_t pos, uint32_t a, uint32_t b, uint32_t c) {
        return call(kWorldHeaderApply,
                    {name, read32(ctx, pos), read32(ctx, pos + 4), read32(ctx, pos + 8), a, b, c});
    }
    uint32_t edit_cell() { return read32(ctx, kEditCell); }

    // Copies the current pointer position into the mark words. Both presses that call it set their
    // button flag first, so the mark is the place where the drag began.
    void mark_pointer() {
        enter_in_place(ctx, 0x45eed0);  // mouse_mark_position, performed in place
        write32(ctx, kMarkX, read32(ctx, kMouseX));
        write32(ctx, kMarkY, read32(ctx, kMouseY));
    }

    // A held button turns the move into a camera drag and leaves hit, cell and previews as they
    // were. Otherwise the move finds what lies under the pointer, stores it for the key commands,
    // and carries the preview of the chosen unit or object to it.
    uint32_t mouse_move() {
        call(kMouseReadPosition);
        // The left button is tested first, so with both held the camera turns and does not move.
        if (read8(ctx, kLeftFlag) == 1) return call(kRotateByMouse), 1;
        if (read8(ctx, kRightFlag) == 1) return call(kMoveByMouse), 1;
        uint32_t vx = read32(ctx, kViewRect), vy = read32(ctx, kViewRect + 4);
        uint32_t vw = read32(ctx, kViewRect + 8), vh = read32(ctx, kViewRect + 12);
        uint32_t mx = read32(ctx, kMouseX), my = read32(ctx, kMouseY);
        // The right and bottom edges count as inside: with a view at x 60 and width 520, x from 60
        // to 580 passes. The test also keeps the unsigned subtractions below from wrapping.
        if (mx < vx || mx > vx + vw || my < vy || my > vy + vh) return 1;
        uint32_t hit;
        {
            GuestLocals out(ctx, 4);
            // The search takes positions relative to the view: a pointer at (100, 50) over a view
            // at (60, 34) is passed as (40, 16).
            hit = call(kRecordsTransformB, {mx - vx, my - vy, 50, 50, 0, out.at});
        }
        // The hit is stored even when it is 0, while kEditCell keeps the last cell found. Commands
        // that need something under the pointer must therefore test kEditHit as well; the others
        // work on that last cell.
        write32(ctx, kEditHit, hit);
        if (hit != 0) {
            uint32_t c = call(kMapCellAt, {read8(ctx, hit + 0x44), read8(ctx, hit + 0x45)});
            write32(ctx, kEditCell, c);
            if (c != 0) {  // a hit whose place lies outside the map leaves the old cell's numbers
                write32(ctx, kEditX, read8(ctx, c + cell::kX));
                write32(ctx, kEditY, read8(ctx, c + cell::kY));
            }
        }
        uint32_t t = tool();
        if (t == 2 && read32(ctx, kUnitChosen) != 0 && hit != 0) {
            // The hit record has its world position in three words from offset 16 on, and the
            // preview takes it over whole, so it snaps to the place that was hit.
            for (uint32_t i = 0; i < 3; ++i) write32(ctx, kUnitPos + 4 * i, read32(ctx, hit + 16 + 4 * i));
            // A unit's third angle is derived from the direction byte of the template at every
            // move, whereas an object below uses its stored third angle.
            uint32_t heading = call(kLogicTable512, {read8(ctx, kUnitTemplate + unit::kDirection)});
            apply_preview(kUnitModel, kUnitPos, angle_word(kUnitAngles, 0), angle_word(kUnitAngles, 1), heading);
        }
        if ((t == 1 || t == 2) && read32(ctx, kObjectChosen) != 0 && hit != 0) {
            for (uint32_t i = 0; i < 3; ++i) write32(ctx, kObjectPos + 4 * i, read32(ctx, hit + 16 + 4 * i));
            apply_preview(kObjectName, kObjectPos, angle_word(kObjectAngles, 0), angle_word(kObjectAngles, 1),
                          angle_word(kObjectAngles, 2));
        }
        return 1;
    }

    uint32_t button() {
        // dispatch() has already limited the message to 0x201 through 0x208, so the index stays
        // from 0 to 7; 0x204, the right press, reads entry 3.
        uint32_t block = read32(ctx, kButtonTable + 4 * ((msg & 0xffff) - kWmLButtonDown));
        switch (block) {
            case kLeftPress: write8(ctx, kLeftFlag, 1); mark_pointer(); return 1;
            case kLeftRelease: write8(ctx, kLeftFlag, 0); return 1;
            case kRightPress:
                write8(ctx, kRightFlag, 1);
                mark_pointer();
                call(kMisauxCursor);
                return 1;
            case kRightRelease:
                write8(ctx, kRightFlag, 0);
                enter_in_place(ctx, 0x45f270);  // cursor_set_shape, performed in place
                write32(ctx, kCursorShape, 1);
                call(kCursorShow, {0});
                return 1;
            case kMiddlePress: write8(ctx, kMiddleFlag, 1); return 1;
            case kMiddleRelease:
                write8(ctx, kMiddleFlag, 0);
                call(kCursorSelect, {0});
                return 1;
            default:
                return exit_result(ctx, kButtonTable, kButtonEntries, kButtonBlocks, std::size(kButtonBlocks), block);
        }
    }

    uint32_t switch_tool(const ToolSwitch& s) {
        // This comes before the test for the same tool, so pressing the key of tool 1 or 2 again
        // drops the object choice too. kUnitChosen is left alone here: a chosen unit is still
        // chosen when tool 2 comes back.
        if (s.drops_object) write32(ctx, kObjectChosen, 0);
        if (s.clear_first) {
            call(kMsglogClear);
            preview_off();
        } else {
            preview_off();
            call(kMsglogClear);
        }
        // The key of the active tool switches it off: state 0 and an empty title, with the help
        // lines already cleared above.
        if (tool() == s.tool) {
            write32(ctx, kCommandState, 0);
            write8(ctx, kCommandText, 0);
            return 1;
        }
        // Tool 6 starts with every cell unmarked, by the same call as the kUnmarkAll key. It runs
        // after the test above, so switching the tool off keeps the marks just made.
        if (s.tool == 6) call(kMapFillMark, {1});
        write32(ctx, kCommandState, s.tool);
        copy_text_cut(ctx, kCommandText, s.title, kCommandTextSize);
        for (uint32_t line : s.lines) call(kMsglogAdd, {line});
        return 1;
    }

    // Draws the scene into the display surface and saves it at a scale chosen by the key: class b
    // at 0.2, class n at 0.5. Both the frame step and the save use the surface that kDisplayBegin
    // returned, so they must stay between it and kDisplayEnd.
    uint32_t picture(uint32_t key_class) {
        call(kScreen3Main, {1});
        uint32_t s = call(kDisplayBegin);
        call(kSceneFrameStep, {s, read32(ctx, kDisplayPitchWord), read32(ctx, kViewRect), read32(ctx, kViewRect + 4),
                               read32(ctx, kViewRect + 8), read32(ctx, kViewRect + 12), 1, 1});
        // The scale travels as a double in two 32-bit stack words, low word first: 0.5 is passed
        // as 0x00000000 and then 0x3fe00000.
        auto save = [&](double scale) {
            uint64_t bits;
            std::memcpy(&bits, &scale, sizeof bits);
            call(kImageSaveScaled, {kPictureName, 60, 34, 520, 340, 640, s, 0xffffffffu, static_cast<uint32_t>(bits),
                                    static_cast<uint32_t>(bits >> 32)});
        };
        if (key_class == 'b') save(0.2);
        else if (key_class == 'n') save(0.5);
        call(kDisplayEnd);
        return 0;
    }

    // Puts the view back to x 60, y 34, 520 wide and 340 high, and clears mode and tool before the
    // progress record and the screen are set up again. The screen is left, initialised and drawn
    // in that order, so the drawing meets the fresh state.
    uint32_t leave() {
        constexpr uint32_t kRect[4] = {60, 34, 520, 340};
        for (uint32_t i = 0; i < 4; ++i) write32(ctx, kViewRect + 4 * i, kRect[i]);
        write32(ctx, kCommandMode, 0);
        write32(ctx, kCommandState, 0);
        preview_off();
        enter_in_place(ctx, 0x43b730);  // progress_set_u8_464, performed in place
        write8(ctx, kGameKind, 3);
        call(kProgressInit);
        call(kProgressOpC, {0});
        call(kProgressOpF, {0, 1});
        enter_in_place(ctx, 0x43b290);  // progress_store_u8_261, performed in place
        write8(ctx, kTurnCounter, 1);
        call(kScreen3Leave);
        call(kScreen3Init);
        call(kScreen3Main, {1});
        enter_in_place(ctx, 0x47bce0);  // turn_state_set_first_word, performed in place
        write32(ctx, kTurnState, 1);
        return 1;
    }

    // The entity on the edit cell, or 0: reported when its id names no record.
    bool edit_cell_entity(uint32_t& entity) {
        // The result and the entity say different things: false means there is no cell or no unit
        // on it, while true with an entity of 0 means that the cell names an id without a record.
        // On true the edit cell is known not to be 0, which adjust() relies on.
        uint32_t c = edit_cell();
        entity = 0;
        if (c == 0 || read16(ctx, c + cell::kEntity) == 0xffff) return false;
        entity = call(kEntityById, {read16(ctx, c + cell::kEntity)});
        if (entity == 0) report(ctx, here, {});
        return true;
    }

    // Under tool 1 this drops the chosen object and its preview; under tool 2 it opens the entity
    // dialog on the unit of the edit cell.
    uint32_t tool_edit() {
        uint32_t t = tool();
        if (t == 1) {
            write32(ctx, kObjectChosen, 0);
            preview_off();
        } else if (t == 2 && read32(ctx, kEditHit) != 0) {
            uint32_t e;
            if (!edit_cell_entity(e)) return 1;
            if (e == 0) return 0;
            // The dialog edits the template and not the live record, so the record is copied in
            // before and all 91 bytes are copied back after, whatever way the dialog closed. This
            // overwrites a unit template chosen earlier for placing.
            copy_bytes(kUnitTemplate, e, kEntityRecordSize);
            dialog(kEntityDialog, kEntityDialogProc);
            copy_bytes(e, kUnitTemplate, kEntityRecordSize);
            call(kWorldLoadStepC);
        }
        return 1;
    }

    uint32_t tool_choose() {
        uint32_t t = tool();
        if (t == 1) {
            preview_off();
            // The choice is dropped before the dialog opens, and what counts afterwards is the
            // flag the file list leaves in kFileChosenFlag.
            write32(ctx, kObjectChosen, 0);
            dialog(kFileListDialog, kFileListDialogProc);
            write32(ctx, kObjectChosen, read32(ctx, kFileChosenFlag));
            copy_text_cut(ctx, kObjectName, kFileChosenName, kNameSize);
            if (read32(ctx, kObjectChosen) != 0) {
                write16(ctx, kObjectAngles + 4, 0);
                preview_off();
                // This first call, at the far position, also tests the name: an answer of 0
                // cancels the choice and empties the name, so later moves do not try to show it.
                if (call(kWorldHeaderApply, {kObjectName, kPreviewFar, kPreviewFar, kPreviewFar, 0, 0, 0}) == 0) {
                    write32(ctx, kObjectChosen, 0);
                    write8(ctx, kObjectName, 0);
                }
            }
        } else if (t == 2) {
            preview_off();
            write32(ctx, kUnitChosen, 0);
            call(kUnitTemplateReset);
            dialog(kEntityDialog, kEntityDialogProc);
            // The template was reset before the dialog. If its first byte is 0 afterwards, no unit
            // counts as chosen, and kUnitChosen keeps the 0 written above.
            if (read8(ctx, kUnitTemplate) == 0) return 1;
            preview_off();
            write32(ctx, kUnitChosen, 1);
            uint32_t type = read8(ctx, kUnitTemplate + unit::kType);
            // The model names lie 126 bytes apart, so type 3 has its name at 0x51c08c + 378 =
            // 0x51c206.
            copy_text_cut(ctx, kUnitModel, kTypeModelNames + kEntityTypeSize * type, kNameSize);
            uint32_t heading = call(kLogicTable512, {read8(ctx, kUnitTemplate + unit::kDirection)});
            write16(ctx, kUnitAngles + 4, static_cast<uint16_t>(heading));
            call(kWorldHeaderApply, {kUnitModel, kPreviewFar, kPreviewFar, kPreviewFar, 0, 0, heading});
        } else if (t == 4) {
            uint32_t r = dialog(kObjectKindDialog, kObjectKindDialogProc);
            // 0xffffffff is an answer without a kind; any other value, 0 included, is passed on as
            // the kind to classify by.
            if (r != 0xffffffffu) call(kMapCellsClassifyObjects, {r});
        }
        return 1;
    }

    uint32_t tool_remove() {
        uint32_t t = tool();
        // Removal searches again at the pointer position now stored and does not use kEditHit, so
        // it takes what lies there at the time of the key press.
        uint32_t vx = read32(ctx, kViewRect), vy = read32(ctx, kViewRect + 4);
        uint32_t px = read32(ctx, kMouseX) - vx, py = read32(ctx, kMouseY) - vy;
        if (t == 1) {
            GuestLocals index(ctx, 4);
            write32(ctx, index.at, 0);
            // The search returns the object and writes its table index through the last argument;
            // the map update needs the former, the removal the latter. An o of 0 skips the removal
            // but not the update.
            uint32_t o = call(kRecordsTransformC, {px, py, 40, 40, index.at});
            call(kMapCellObjectUpdate, {o, 1, 0, 0});
            if (o != 0 && call(kTableBRemove, {read32(ctx, index.at)}) == 0) report(ctx, here, {});
        } else if (t == 2) {
            uint32_t hit;
            {
                GuestLocals out(ctx, 4);
                hit = call(kRecordsTransformB, {px, py, 50, 50, 0, out.at});
            }
            if (hit == 0) return 1;  // nothing under the pointer
            uint32_t c = call(kMapCellAt, {read8(ctx, hit + 0x44), read8(ctx, hit + 0x45)});
            if (c == 0 || read16(ctx, c + cell::kEntity) == 0xffff) return 1;
            uint32_t e = call(kEntityById, {read16(ctx, c + cell::kEntity)});
            if (e == 0) {
                report(ctx, here, {});
                return 0;
            }
            // The message takes its number from the unit's record, so it is written before the
            // removal, while the record still stands.
            call(kMsglogDraw, {kRemovedUnitFormat, read8(ctx, e + unit::kWorldObject)});
            if (call(kEntityRemoveAtCell, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY)}) == 0)
                report(ctx, here, {});
            // The cell's id is set to 0xffff so that the cell counts as empty again; otherwise it
            // would go on naming a removed unit, and placing a new one there would be refused.
            write16(ctx, c + cell::kEntity, 0xffff);
        }
        return 1;
    }

    uint32_t tool_add() {
        uint32_t t = tool();
        if (t == 1) {
            call(kTableBEngineUpdate, {kObjectName, read32(ctx, kObjectPos), read32(ctx, kObjectPos + 4),
                                       read32(ctx, kObjectPos + 8), angle_word(kObjectAngles, 0),
                                       angle_word(kObjectAngles, 1), angle_word(kObjectAngles, 2)});
            call(kMapCellObjectUpdate, {0, read8(ctx, kCommandByte), 1, 0});
        } else if (t == 5) {
            call(kMapSyncTableBObjects);
        }
        return 1;
    }

    uint32_t cell_command() {
        uint32_t t = tool();
        // With no active tool, t - 1 wraps to 0xffffffff and fails the same test as a number above
        // 6, so this one comparison covers both ends.
        if (t - 1 >= kCellTableEntries) return 1;
        uint32_t block = read32(ctx, kCellTable + 4 * (t - 1));
        uint32_t c = edit_cell();
        switch (block) {
            case kCellTerrain:
                if (c != 0) write8(ctx, c + cell::kTerrain, read8(ctx, kCommandByte));
                return 1;
            case kCellMark:
                if (c != 0) write8(ctx, c + cell::kMark, 2);
                return 1;
            case kCellPlaceUnit: {
                if (read32(ctx, kUnitChosen) == 0 || read32(ctx, kEditHit) == 0 || c == 0) return 1;
                // A cell holds one unit. An occupied one is reported and left unchanged, since a
                // second id would overwrite the first and leave its unit without a cell.
                if (read16(ctx, c + cell::kEntity) != 0xffff) {
                    report(ctx, here, {});
                    return 1;
                }
                // The template gets the place and a state of 0 before it is handed over, because
                // the new entity is made from it. The id that comes back goes into the cell last,
                // which ties cell and unit together.
                write8(ctx, kUnitTemplate + unit::kX, static_cast<uint8_t>(read32(ctx, kEditX)));
                write8(ctx, kUnitTemplate + unit::kY, static_cast<uint8_t>(read32(ctx, kEditY)));
                write8(ctx, kUnitTemplate + unit::kState, 0);
                uint32_t id = call(kEntityRuleF, {kUnitTemplate, c, 0xffffffffu});
                call(kWorldLoadStepC);
                write16(ctx, c + cell::kEntity, static_cast<uint16_t>(id));
                return 1;
            }
            default: return 1;
        }
    }

    // Looks up what the pressed key means under the current tool and applies one step of it. Every
    // path answers 0, including those where nothing changes.
    uint32_t adjust(const AdjustTable& table) {
        uint32_t t = tool();
        if (t - 1 >= table.entries) return 0;
        uint32_t block = read32(ctx, table.table + 4 * (t - 1));
        const AdjustTarget* target = nullptr;
        for (const AdjustTarget& a : table.targets)
            if (a.block == block) target = &a;
        if (target == nullptr) return 0;
        uint32_t c = edit_cell();
        switch (target->what) {
            case Adjust::turn_unit: {
                uint32_t e;
                if (!edit_cell_entity(e) || e == 0) return 0;
                // Just the sign of the amount matters: it picks the function that gives the next
                // direction from the present one, so one press makes one such step.
                uint32_t d = call(target->amount > 0 ? kLogicByteSwitchB : kLogicByteSwitchA,
                                  {read8(ctx, e + unit::kDirection)});
                call(kEntityTurnToDirection, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY), d, 1});
                return 0;
            }
            case Adjust::object_angle: {
                if (read32(ctx, kObjectChosen) == 0) return 0;
                // Changes the third of the three angle words, and the sum is cut to 16 bits: 100 -
                // 1024 is stored as 0xfc64, which angle_word reads back as -924. The preview is
                // then applied again to show it at once.
                write16(ctx, kObjectAngles + 4, static_cast<uint16_t>(read16(ctx, kObjectAngles + 4) + target->amount));
                apply_preview(kObjectName, kObjectPos, angle_word(kObjectAngles, 0), angle_word(kObjectAngles, 1),
                              angle_word(kObjectAngles, 2));
                return 0;
            }
            case Adjust::edit_value: {
                uint8_t v = read8(ctx, kCommandByte);
                // The edit value stays from 0 to 10 when changed in steps: at 10 a step up is
                // ignored, as is a step down at 0. The digit keys write the same byte directly.
                if (target->amount > 0 && v < 10) write8(ctx, kCommandByte, v + 1);
                if (target->amount < 0 && v != 0) write8(ctx, kCommandByte, v - 1);
                return 0;
            }
            case Adjust::byte11: {
                // The call over the map comes first, and the edit cell is changed just when that
                // call answers 0. A nonzero answer ends the command, so the cell does not get the
                // step a second time.
                if (call(kMapAdjustByte11, {static_cast<uint32_t>(target->amount)}) != 0 || c == 0) return 0;
                uint8_t v = read8(ctx, c + cell::kByte11);
                int32_t a = target->amount;
                // Each step has its own limit, so the byte cannot wrap: 248 + 5 gives 253 while
                // 249 refuses the step of 5, and 4 refuses a step of -5. Single steps go up to 254
                // and down to 0. A refused step leaves the value as it is and does not clamp it.
                bool allowed = (a == -5 && v >= 5) || (a == 5 && v < 249) || (a == 1 && v < 254) || (a == -1 && v != 0);
                if (allowed) write8(ctx, c + cell::kByte11, static_cast<uint8_t>(v + a));
                return 0;
            }
            case Adjust::height: {
                // Works as for byte +11: the edit cell's own object is moved just when the call
                // over the map answers 0.
                if (call(kMapRaiseKind2Objects, {static_cast<uint32_t>(target->amount)}) != 0 || c == 0) return 0;
                uint32_t o = call(kTableDGet, {read16(ctx, c + cell::kObject)});
                if (o == 0) {
                    report(ctx, here, {});
                    return 0;
                }
                // Offset 24 is the object's world z. The negative amount is added as an unsigned
                // number, which gives the right signed result: 1000 - 1600 is stored as
                // 0xfffffda8, or -600.
                write32(ctx, o + 24, read32(ctx, o + 24) + static_cast<uint32_t>(target->amount));
                return 0;
            }
        }
        return 0;
    }

    // Turns a key into a class, the class into a block, and the block into a command. Tool
    // switches and adjust commands are matched from their tables first, the remaining blocks by
    // the switch below.
    uint32_t key() {
        uint32_t key_class;
        {
            GuestLocals cls(ctx, 4);
            // Cleared first, so the class is 0 if the classifier stores nothing. Just the low byte
            // is read back.
            write32(ctx, cls.at, 0);
            call((msg & 0xffff) == kWmKeyDown ? kClassifyVirtualKey : kClassifyControlKey, {wparam, lparam, cls.at});
            key_class = read8(ctx, cls.at);
        }
        // Keeps the class inside the 120 bytes of the index; a class outside is answered with 0 as
        // a key without a command.
        if (static_cast<int8_t>(key_class) < 0 || key_class >= kKeyClasses) return 0;
        uint32_t block = read32(ctx, kKeyTable + 4 * read8(ctx, kKeyIndex + key_class));
        for (const ToolSwitch& s : kToolSwitches)
            if (s.block == block) return switch_tool(s);
        for (const AdjustTable& a : kAdjustTables)
            if (a.command == block) return adjust(a);
        switch (block) {
            case kPicture: return picture(key_class);
            case kTableBAdd:
                if (read32(ctx, kObjectChosen) != 0)
                    call(kTableBEngineUpdate, {kObjectName, read32(ctx, kObjectPos), read32(ctx, kObjectPos + 4),
                                               read32(ctx, kObjectPos + 8), angle_word(kObjectAngles, 0),
                                               angle_word(kObjectAngles, 1), angle_word(kObjectAngles, 2)});
                return 1;
            case kMapFillBlock: call(kMapFill); return 1;
            case kCameraDown: call(kCameraMoveBy, {0, 0, 2000, 0, 0, 0}); return 1;
            case kCameraUp: call(kCameraMoveBy, {0, 0, static_cast<uint32_t>(-2000), 0, 0, 0}); return 1;
            case kLeave: return leave();
            case kPresentM: call(kPresentEventM, {read32(ctx, kEditX), read32(ctx, kEditY)}); return 0;
            case kPresentL: call(kRulesPresentEventL, {0, 0, read32(ctx, kEditX), read32(ctx, kEditY)}); return 0;
            case kUnmarkAll: call(kMapFillMark, {1}); return 0;
            case kMarkAll: call(kMapFillMark, {2}); return 0;
            // The character's distance from '0' is the value, so the class '7' stores 7.
            case kDigit: write8(ctx, kCommandByte, static_cast<uint8_t>(key_class - '0')); return 0;
            case kWorldFlag: call(kWorldFlagToggle); return 0;
            case kTerrainMarked: call(kMapSetTypeWhereKind2, {read8(ctx, kCommandByte)}); return 0;
            case kCellHeights: call(kMapComputeCellHeights); return 0;
            case kMissionDialogBlock:
                // The object choice and its preview are dropped before the mission dialog opens,
                // so neither is left over when it closes.
                write32(ctx, kObjectChosen, 0);
                preview_off();
                dialog(kMissionDialog, kMissionDialogProc);
                return 1;
            case kRateSwitch: write32(ctx, kRateShown, read32(ctx, kRateShown) == 0 ? 1 : 0); return 1;
            case kToolEdit: return tool_edit();
            case kToolChoose: return tool_choose();
            case kToolRemove: return tool_remove();
            case kToolAdd: return tool_add();
            case kToolUnmark:
                // Writes 1, the unmarked value, to the edit cell under tools 4 and 5; kCellMark
                // writes 2 to mark one.
                if ((tool() == 4 || tool() == 5) && edit_cell() != 0) write8(ctx, edit_cell() + cell::kMark, 1);
                return 1;
            case kCellCommand: return cell_command();
            default: {
                uint32_t entries = 0;
                // The length of the key table is taken from its index: the highest index plus one.
                // If that were 38, 39 entries would be read, so exit_result sees every entry a
                // class can reach and none beyond them.
                for (uint32_t i = 0; i < kKeyClasses; ++i) entries = std::max(entries, read8(ctx, kKeyIndex + i) + 1u);
                return exit_result(ctx, kKeyTable, entries, kCommandBlocks, std::size(kCommandBlocks), block);
            }
        }
    }

    uint32_t dispatch() {
        // Just the low 16 bits name the message, here as in key() and button(); the masks have to
        // agree, or a message could pass one test and be taken for another in the next.
        switch (msg & 0xffff) {
            case kWmPaint: {
                // 64 bytes is the size of a 32-bit PAINTSTRUCT. The same block must go to both
                // calls, and the drawing stands between them; without the pair the window's update
                // region stays invalid and Windows keeps sending WM_PAINT.
                GuestLocals paint(ctx, 64);
                uint32_t window = read32(ctx, kGameWindow);
                call_import(ctx, kBeginPaintSlot, here, {window, paint.at});
                call(kScreen3Main, {1});
                call_import(ctx, kEndPaintSlot, here, {window, paint.at});
                return 1;
            }
            case kWmSetCursor: return 1;
            case kWmWindowPosChanged:
                call(kDisplayReadClientSize);
                call(kScreen3Main, {1});
                return 0;
            case kWmKeyDown:
            case kWmChar: return key();
            case kWmMouseMove: return mouse_move();
            default:
                // The range test protects the table read in button(), which subtracts 0x201 from
                // the message without checking again.
                if ((msg & 0xffff) >= kWmLButtonDown && (msg & 0xffff) < kWmLButtonDown + kButtonEntries) return button();
                return 0;
        }
    }
};

}  // namespace

// int __cdecl screen3_command(UINT msg, int* request, WPARAM wParam, LPARAM lParam): the edit mode's handler.
GUEST_FUNCTION(0x41c010, screen3_command) {
    // Reads the four stack arguments in their C order, builds the handler for this one message and
    // returns its answer to the cdecl caller.
    Edit edit{ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)};
    return_cdecl(ctx, edit.dispatch());
}

}  // namespace sporewake::mission_screen
