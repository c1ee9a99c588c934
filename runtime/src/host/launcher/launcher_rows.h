// The launcher's two pages of rows as pure logic over the game description and the choices: which rows a page
// has, what each shows, what each input does, and where each row lies (shared by drawing and the mouse).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loader/game_description.h"
#include "loader/startup.h"

namespace recomp {

enum RowKind : uint32_t {
    kRowGameFiles = 0,
    kRowChooseFile = 1,
    kRowResolution = 2,
    kRowDrawnBy = 3,
    kRowDisplay = 4,
    kRowRenderer = 5,
    kRowLanguage = 6,
    kRowAddOn = 7,
    kRowSetting = 8,
    kRowAdvanced = 9,
    kRowBack = 10,
    kRowStart = 11,
    kRowQuit = 12,
};

struct LauncherRow {
    uint32_t kind = 0;
    uint32_t param = 0;  // the add-on index (kind 7) or the setting index (kind 8)
    bool operator==(const LauncherRow&) const = default;
};

enum class LauncherInput { activate, left, right, up, down, cancel, close, start };

// What the launcher shows: the page's rows, which page, the selection, and the first "Start game" row of the
// main page (found when the launcher opened).
struct LauncherPage {
    std::vector<LauncherRow> rows;
    bool advanced = false;
    size_t selection = 0;
    size_t start_row = 0;
};

struct RowResult {
    enum Outcome { proceed, start, quit } outcome = proceed;
    enum Dialog { none, folder, file } dialog = none;
    bool row_acted = false;  // a row's own action ran: the start-up checks are due again
};

std::vector<LauncherRow> build_rows(const GameDescription& description, bool advanced);
bool renderer_is_software(const std::vector<RendererOption>& renderers, size_t index);
// "< value >", or none for rows without a value.
std::optional<std::string> row_value_text(const GameDescription& description, uint32_t kind, uint32_t param,
                                          const LaunchChoices& choices);
RowResult apply_row_input(const GameDescription& description, LauncherPage& page, LauncherInput input,
                          bool files_usable, LaunchChoices& choices);

// The page opened fresh (or after a folder change): the main page, "Start game" selected when the files are
// usable, else row 0.
LauncherPage main_page(const GameDescription& description, bool files_usable);

// The hint lines shown under the rows when there is no warning.
std::pair<std::string, std::string> launcher_hints(const GameDescription& description, const LaunchChoices& choices,
                                                   bool advanced);

// Row geometry in the 320 x 240 logical picture.
struct RowRect {
    int x = 0, y = 0, w = 0, h = 0;
};
RowRect row_rect(const LauncherPage& page, size_t index);

// A mouse press at a logical point: the row under it and the input it gives (left or right over the arrows,
// else activate); none outside every row.
std::optional<std::pair<size_t, LauncherInput>> mouse_press(const GameDescription& description,
                                                             const LaunchChoices& choices, const LauncherPage& page,
                                                             float x, float y);
// The row under the pointer, or none.
std::optional<size_t> row_at(const LauncherPage& page, float x, float y);

}  // namespace recomp
