// The mission dialog's scene commands (choose the scene file, set the 3D engine up for it) and the commands that
// open files of data directory 5 in an outside program.
#include "host/mod/guest_string.h"
#include "sporewake/dialogs/mission_dialog.h"

namespace sporewake::dialogs::mission {

using namespace recomp;

namespace {

// Four commands of the mission dialog work on the mission header in guest memory. The scene
// commands pass the scene name and code through that header: choosing a file stores both, and
// applying takes the code from the dialog's field again before the engine setup reads it. The two
// edit commands build a path from directory 5 and hand it to an outside program through one shared
// helper.
constexpr uint32_t kEngineSetupA = 0x402cb0, kLoadTextTable = 0x407640, kStartupText = 0x510780;
constexpr uint32_t kNoStemText = 0x4c401c, kNoStemCaption = 0x4c0094, kMissionFileFormat = 0x4c4000,
                   kMissingText = 0x4c3fcc, kMissingCaption = 0x4c3ff8, kTemplateFormat = 0x4c3fac,
                   kCopyFailedText = 0x4c3f8c, kSecondFileFormat = 0x4c3f64, kCommandLineFormat = 0x4c3f7c,
                   kSceneReadyText = 0x4c3eec, kMessageCaption = 0x4c3f00, kTableNameFormat = 0x4c058c;
constexpr uint32_t kSetupReport = 0x4c3f18, kTableReport = 0x4c0580;
// In field order, 512 is the room and the two zeros are the initial text and the filter index.
constexpr FileDialog kChooseSceneDialog{kGetOpenFileNameASlot, 0x4c3ed0, 0x4c3ec4, 512, 0, 0};
constexpr uint32_t kSceneCodeField = 1361, kPathRoom = 520, kSceneLetters = 3;

uint32_t message_box(CpuContext& ctx, uint32_t here, uint32_t owner, uint32_t text, uint32_t caption) {
    return call_import(ctx, kMessageBoxASlot, here, {owner, text, caption, 0});
}

// The command line is built in a local buffer, which stays alive until the start call has
// returned.
void run_outside(CpuContext& ctx, uint32_t here, uint32_t file_path) {
    GuestLocals command(ctx, kPathRoom);
    format_text(ctx, here, command.at, kCommandLineFormat, {file_path});
    call_cdecl_at(ctx, kStartProcess, here, {0, command.at});
}

}  // namespace

// The scene code takes the three characters after the path's last underscore (zeros past a shorter text) and
// keeps its later bytes; a path without an underscore leaves the code as it was.
uint32_t choose_scene(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    ChosenFile file;
    if (!choose_file(ctx, here, dialog, kChooseSceneDialog, file)) return 0;
    put_field(ctx, kSceneName, title_stem(file.title), kTextRoom);
    size_t mark = file.path.rfind('_');
    if (mark != std::string::npos) {
        std::string letters = file.path.substr(mark + 1, kSceneLetters);
        // All three bytes are written on each pass, so no letter of the old code survives:
        // "hill_ice.bmp" gives i, c, e, while a path ending in "_ab" gives a, b, 0.
        for (uint32_t i = 0; i < kSceneLetters; ++i)
            write8(ctx, kSceneCode + i, i < letters.size() ? static_cast<uint8_t>(letters[i]) : 0);
    }
    call_cdecl_at(ctx, kMissionDialogFill, here, {dialog});
    return 0;
}

uint32_t apply_scene(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    {
        GuestLocals code(ctx, kSceneCodeRoom);
        // Terminated beforehand, so the read below finds an empty text if the control copies
        // nothing. WM_GETTEXT counts the terminator, which leaves nine characters of the ten
        // bytes.
        write8(ctx, code.at, 0);
        send_to_control(ctx, here, dialog, kSceneCodeField, WM_GETTEXT, kSceneCodeRoom, code.at);
        put_field(ctx, kSceneCode, read_guest_cstr(ctx, code.at), kSceneCodeRoom);
    }
    // Setup receives the addresses of the header fields, so the code must be stored first. A zero
    // result skips both the ready message and the text table.
    if (call_cdecl_at(ctx, kEngineSetupA, here, {kSceneCode, kSceneName}) == 0) {
        report(ctx, here, {kSetupReport, 268, kReportSource});
        return 0;
    }
    message_box(ctx, here, dialog, kSceneReadyText, kMessageCaption);
    GuestLocals table(ctx, kPathRoom);
    format_text(ctx, here, table.at, kTableNameFormat, {kSceneCode, kSceneName});
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {10, table.at});
    // A table that fails to load is only reported; the setup already made stays.
    if (call_cdecl_at(ctx, kLoadTextTable, here, {path}) == 0) report(ctx, here, {kTableReport, 282, kReportSource});
    return 0;
}

uint32_t edit_mission_file(CpuContext& ctx, uint32_t here) {
    // This case alone returns 1, before any path is built.
    if (read_guest_cstr(ctx, kFileStem) == read_guest_cstr(ctx, kEmptyString)) {
        message_box(ctx, here, 0, kNoStemText, kNoStemCaption);
        return 1;
    }
    GuestLocals file(ctx, kPathRoom);
    uint32_t folder = call_cdecl_at(ctx, kDataPath, here, {5});
    format_text(ctx, here, file.at, kMissionFileFormat, {folder, kStartupText, kFileStem});
    if (call_cdecl_at(ctx, kDataFileExists, here, {file.at}) == 0) {
        message_box(ctx, here, 0, kMissingText, kMissingCaption);
        GuestLocals original(ctx, kPathRoom);
        folder = call_cdecl_at(ctx, kDataPath, here, {5});
        format_text(ctx, here, original.at, kTemplateFormat, {folder, kStartupText});
        // The last argument, 1, makes CopyFileA fail rather than overwrite an existing file.
        if (call_named_import(ctx, kCopyFileAImport, here, {original.at, file.at, 1}) == 0)
            message_box(ctx, here, 0, kCopyFailedText, kNoStemCaption);
    }
    run_outside(ctx, here, file.at);
    return 0;
}

// The name depends on the startup text alone, so no file stem is required.
uint32_t edit_second_file(CpuContext& ctx, uint32_t here) {
    GuestLocals name(ctx, kPathRoom);
    call_crt(ctx, kSprintfSlot, here, {name.at, kSecondFileFormat, kStartupText});
    run_outside(ctx, here, call_cdecl_at(ctx, kDataPathFmt, here, {5, name.at}));
    return 0;
}

}  // namespace sporewake::dialogs::mission
