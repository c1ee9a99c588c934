// Shared pieces of the mission dialog (template 0x78): the header's and progress record's fields, the file
// dialog's record, and the commands of its two files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sporewake/dialogs/dialog_controls.h"

namespace sporewake::dialogs::mission {

// MissionHeader fields.
inline constexpr uint32_t kHeader = 0x4fced0, kTitle = kHeader + 0x000, kFileStem = kHeader + 0x105,
                          kValues = kHeader + 0x20a, kValue21a = kHeader + 0x21a, kValue21e = kHeader + 0x21e,
                          kKind = kHeader + 0x222, kByte223 = kHeader + 0x223, kCameraLimit = kHeader + 0x224,
                          kSceneName = kHeader + 0x244, kSceneCode = kHeader + 0x349, kMapHeight = kHeader + 0x357,
                          kMapWidth = kHeader + 0x35b, kMusicTrack = kHeader + 0x35f;
inline constexpr uint32_t kTextRoom = 261, kSceneCodeRoom = 10;
// The current mission's name, first field of the progress record.
inline constexpr uint32_t kMissionName = 0x509d18;
inline constexpr uint32_t kCameraStep = 1600;

inline constexpr uint32_t kMissionDialogFill = 0x4385e0, kWsprintfASlot = 0x52584c, kSprintfSlot = 0x5256c0,
                          kMessageBoxASlot = 0x525850, kGetOpenFileNameASlot = 0x525888,
                          kGetSaveFileNameASlot = 0x52588c, kCloseHandleSlot = 0x5255ec, kDeleteFileASlot = 0x5255c0;
// CopyFileA is called through the service the loader bound to the game's import of that name, not through the
// slot listed for it beside DeleteFileA's and CloseHandle's: that slot, 0x5255b8, is where the game imports
// _llseek (the file seek calls it there), and a copy through it would seek with the copy's arguments.
inline constexpr std::string_view kCopyFileAImport = "kernel32.dll!CopyFileA";
inline constexpr uint32_t kDataPath = 0x463150, kDataPathFmt = 0x4632b0, kDataFileExists = 0x438980,
                          kFileOpenWrite = 0x4389b0, kStartProcess = 0x47f110, kMainWindowHandle = 0x523038,
                          kScriptCheckDialogProc = 0x444c60, kScriptCheckTemplate = 0x87;
inline constexpr uint32_t kEmptyString = 0x4fa524, kReportSource = 0x4c3f28;
inline constexpr uint32_t kIdYes = 6, kIdNo = 7, kYesNoQuestion = 0x34;

// A file dialog's answer: the full path and the title (the name without its folder).
struct ChosenFile {
    std::string path, title;
};
struct FileDialog {
    uint32_t slot, filter, folder, room, initial_text, filter_index;
};
// Runs the comdlg32 dialog with the record the mission dialog fills; false when the user cancelled.
bool choose_file(recomp::CpuContext& ctx, uint32_t here, uint32_t dialog, const FileDialog& request,
                 ChosenFile& chosen);
// A file title without its last four characters (an extension); a shorter title gives the empty text.
std::string title_stem(const std::string& title);

// wsprintfA into a buffer of `room` bytes. Answers the text.
std::string format_text(recomp::CpuContext& ctx, uint32_t here, uint32_t buffer, uint32_t format,
                        std::initializer_list<uint32_t> values);
// A text written into a header field of `room` bytes, cut to fit.
void put_field(recomp::CpuContext& ctx, uint32_t field, const std::string& text, uint32_t room);
void open_script_check(recomp::CpuContext& ctx, uint32_t here);

// The scene and outside-program commands.
uint32_t choose_scene(recomp::CpuContext& ctx, uint32_t here, uint32_t dialog);
uint32_t apply_scene(recomp::CpuContext& ctx, uint32_t here, uint32_t dialog);
uint32_t edit_mission_file(recomp::CpuContext& ctx, uint32_t here);
uint32_t edit_second_file(recomp::CpuContext& ctx, uint32_t here);

}  // namespace sporewake::dialogs::mission
