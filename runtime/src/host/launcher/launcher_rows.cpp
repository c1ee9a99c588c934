/*
 * Works out what the launcher's pages hold and do, without drawing or calling SDL. build_rows
 * turns the game description into rows, apply_row_input changes the page and the choices for one
 * input, and row_rect places the rows for row_at and mouse_press. A row carries a kind and an
 * index but no value, so its text is worked out afresh from the choices. Dialogs, starting and
 * quitting are only reported in RowResult, for the caller to carry out.
 */
#include "host/launcher/launcher_rows.h"

#include <algorithm>

namespace recomp {
namespace {

bool has_glide(const GameDescription& d) {
    for (const RendererOption& r : d.renderers)
        if (equals_ignoring_case(r.name, "Glide")) return true;
    return false;
}

// Leaves out the Back row so that an empty result tells build_rows the main page needs no Advanced
// row.
std::vector<LauncherRow> advanced_rows_without_back(const GameDescription& d) {
    std::vector<LauncherRow> rows;
    if (has_glide(d)) rows.push_back({kRowDrawnBy, 0});
    if (d.renderers.size() > 1) rows.push_back({kRowRenderer, 0});
    // param keeps the setting's place in d.settings, not among the shown rows, because
    // option_values is indexed the same way: with settings 0 and 2 advanced, the rows carry 0 and
    // 2.
    for (size_t i = 0; i < d.settings.size(); ++i)
        if (d.settings[i].advanced != 0) rows.push_back({kRowSetting, static_cast<uint32_t>(i)});
    return rows;
}

// (value + step) modulo count, never negative.
size_t cycle(size_t value, int step, size_t count) {
    // With nothing to step through the value stays, as a modulo by zero would be undefined.
    if (count == 0) return value;
    // Signed arithmetic lets a step back from 0 wrap: value 0, step -1, count 3 gives -1, then 2.
    // The inner modulo first brings a value beyond the list into range.
    long long next = (static_cast<long long>(value % count) + step) % static_cast<long long>(count);
    if (next < 0) next += static_cast<long long>(count);
    return static_cast<size_t>(next);
}

// Answers 0 also when no row has the kind, so the result alone does not prove a match.
size_t first_row(const std::vector<LauncherRow>& rows, uint32_t kind) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == kind) return i;
    return 0;
}

// Selects the row that led to the advanced page. start_row needs no update, since the main page's
// rows depend on the description alone.
void back_to_main(const GameDescription& d, LauncherPage& page) {
    page.rows = build_rows(d, false);
    page.advanced = false;
    page.selection = first_row(page.rows, kRowAdvanced);
}

std::string bracketed(const std::string& value) { return "< " + value + " >"; }

}  // namespace

std::vector<LauncherRow> build_rows(const GameDescription& d, bool advanced) {
    std::vector<LauncherRow> rows;
    if (advanced) {
        rows = advanced_rows_without_back(d);
        rows.push_back({kRowBack, 0});
        return rows;
    }
    rows.push_back({kRowGameFiles, 0});
    rows.push_back({kRowChooseFile, 0});
    if (has_glide(d)) rows.push_back({kRowResolution, 0});
    rows.push_back({kRowDisplay, 0});
    if (d.languages.size() >= 2) rows.push_back({kRowLanguage, 0});
    for (size_t i = 0; i < d.add_ons.size(); ++i) rows.push_back({kRowAddOn, static_cast<uint32_t>(i)});
    for (size_t i = 0; i < d.settings.size(); ++i)
        if (d.settings[i].advanced == 0) rows.push_back({kRowSetting, static_cast<uint32_t>(i)});
    if (!advanced_rows_without_back(d).empty()) rows.push_back({kRowAdvanced, 0});
    rows.push_back({kRowStart, 0});
    rows.push_back({kRowQuit, 0});
    return rows;
}

bool renderer_is_software(const std::vector<RendererOption>& renderers, size_t index) {
    return index < renderers.size() && equals_ignoring_case(renderers[index].name, "Software");
}

// None also takes the arrows away: mouse_press then gives activate anywhere on the row. Each index
// is checked before use, as the description and the choices keep separate lists.
std::optional<std::string> row_value_text(const GameDescription& d, uint32_t kind, uint32_t param,
                                          const LaunchChoices& c) {
    switch (kind) {
        case kRowResolution:
            // apply_row_input refuses changes under this same condition, so the two tests must
            // stay alike.
            if (renderer_is_software(d.renderers, c.renderer)) return std::nullopt;
            return bracketed(std::to_string(c.scale * 640) + " x " + std::to_string(c.scale * 480));
        case kRowDrawnBy:
            if (renderer_is_software(d.renderers, c.renderer)) return std::nullopt;
            return bracketed(c.processor_drawing ? "CPU" : "GPU (OpenGL)");
        case kRowDisplay:
            return bracketed(c.fullscreen ? "Fullscreen" : "Window");
        case kRowRenderer:
            if (c.renderer >= d.renderers.size()) return std::nullopt;
            return bracketed(d.renderers[c.renderer].name);
        case kRowLanguage:
            if (c.language >= d.languages.size()) return std::nullopt;
            return bracketed(d.languages[c.language].name);
        case kRowAddOn:
            if (param >= c.add_ons.size()) return std::nullopt;
            return bracketed(c.add_ons[param] ? "On" : "Off");
        case kRowSetting: {
            if (param >= d.settings.size() || param >= c.option_values.size()) return std::nullopt;
            const GameSetting& s = d.settings[param];
            if (c.option_values[param] >= s.choices.size()) return std::nullopt;
            return bracketed(s.choices[c.option_values[param]]);
        }
        default:
            return std::nullopt;
    }
}

// Moves, page changes and closing return early with row_acted false. An input that reaches the
// last switch sets it, even where the row then changes nothing.
RowResult apply_row_input(const GameDescription& d, LauncherPage& page, LauncherInput input, bool files_usable,
                          LaunchChoices& c) {
    RowResult result;
    const size_t count = page.rows.size();
    switch (input) {
        case LauncherInput::up:
        case LauncherInput::down:
            if (count > 0)
                page.selection = cycle(page.selection, input == LauncherInput::up ? -1 : 1, count);
            return result;
        case LauncherInput::close:
            result.outcome = RowResult::quit;
            return result;
        case LauncherInput::cancel:
            if (page.advanced) back_to_main(d, page);
            else result.outcome = RowResult::quit;
            return result;
        case LauncherInput::start:
            // Start works from either page: it shows the main page, selects the Start row and goes
            // on as activate, so the files_usable test below still decides.
            page.rows = build_rows(d, false);
            page.advanced = false;
            page.selection = page.start_row;
            input = LauncherInput::activate;
            break;
        default:
            break;
    }
    // Covers an empty page too, where every selection is out of range.
    if (page.selection >= page.rows.size()) return result;
    const LauncherRow row = page.rows[page.selection];
    const bool activate = input == LauncherInput::activate;
    // Left and right do nothing on Back, nor on Advanced below; only activate changes the page.
    if (page.advanced && row.kind == kRowBack) {
        if (activate) back_to_main(d, page);
        return result;
    }
    if (!page.advanced && row.kind == kRowAdvanced) {
        if (activate) {
            page.rows = build_rows(d, true);
            page.advanced = true;
            page.selection = 0;
        }
        return result;
    }
    // Activate counts as a step to the right, so Enter goes round a row's values.
    const int step = input == LauncherInput::left ? -1 : 1;
    const bool software = renderer_is_software(d.renderers, c.renderer);
    result.row_acted = true;
    switch (row.kind) {
        case kRowGameFiles:
            result.dialog = RowResult::folder;
            break;
        case kRowChooseFile:
            result.dialog = RowResult::file;
            break;
        case kRowResolution:
            // scale runs from 1 to 6 but cycle counts from 0: scale 6 stepped right is cycle(5, 1,
            // 6) = 0, which gives 1.
            if (!software) c.scale = static_cast<uint32_t>(cycle(c.scale - 1, step, 6) + 1);
            break;
        case kRowDrawnBy:
            if (!software) c.processor_drawing = !c.processor_drawing;
            break;
        case kRowDisplay:
            c.fullscreen = !c.fullscreen;
            break;
        case kRowRenderer:
            c.renderer = cycle(c.renderer, step, d.renderers.size());
            break;
        case kRowLanguage:
            c.language = cycle(c.language, step, d.languages.size());
            break;
        case kRowAddOn:
            if (row.param < c.add_ons.size()) c.add_ons[row.param] = !c.add_ons[row.param];
            break;
        case kRowSetting:
            if (row.param < d.settings.size() && row.param < c.option_values.size())
                c.option_values[row.param] = cycle(c.option_values[row.param], step, d.settings[row.param].choices.size());
            break;
        case kRowStart:
            // With unusable files the outcome stays proceed and the launcher remains open.
            if (activate && files_usable) result.outcome = RowResult::start;
            break;
        case kRowQuit:
            if (activate) result.outcome = RowResult::quit;
            break;
        default:
            break;
    }
    return result;
}

LauncherPage main_page(const GameDescription& d, bool files_usable) {
    LauncherPage page;
    page.rows = build_rows(d, false);
    page.start_row = first_row(page.rows, kRowStart);
    // Row 0 is the game files row, the one to use when the files are not usable.
    page.selection = files_usable ? page.start_row : 0;
    return page;
}

std::pair<std::string, std::string> launcher_hints(const GameDescription& d, const LaunchChoices& c, bool advanced) {
    std::string first = "Drop a disc image or folder here";
    // The software hint goes first; the CPU hint needs scale 4 or more, which is 2560 x 1920 and
    // up.
    if (renderer_is_software(d.renderers, c.renderer)) first = "Software draws 3D at 640 x 480";
    else if (c.scale > 3 && c.processor_drawing) first = "Higher 3D resolutions need a fast CPU";
    return {first, advanced ? "Arrows/d-pad, Enter/A, Esc to go back" : "Arrows/d-pad, Enter/A, Esc to quit"};
}

RowRect row_rect(const LauncherPage& page, size_t index) {
    if (!page.advanced && index == 0) return {12, 34, 296, 46};
    // The main page's first row has its own taller box and is not counted; the min keeps an empty
    // page from wrapping below zero.
    const size_t others = page.advanced ? page.rows.size() : page.rows.size() - std::min<size_t>(page.rows.size(), 1);
    const int m = static_cast<int>(std::max<size_t>(others, 1));
    // The rows share 124 pixels, at most 20 each. Ten rows get 124 / 10 = 12, of which 1 is the
    // gap, so each is 11 high; six or fewer get 20 with a gap of 2.
    const int p = std::min(124 / m, 20);
    // Index 0 of the main page has returned above, so index - 1 cannot wrap.
    const int k = static_cast<int>(page.advanced ? index : index - 1);
    return {12, 86 + k * p, 296, p - std::max(2 * p / 20, 1)};
}

// Uses the boxes of row_rect, so a point in the gap between two rows belongs to neither.
std::optional<size_t> row_at(const LauncherPage& page, float x, float y) {
    for (size_t i = 0; i < page.rows.size(); ++i) {
        RowRect r = row_rect(page, i);
        if (x >= 12 && x < 308 && y >= r.y && y < r.y + r.h) return i;
    }
    return std::nullopt;
}

std::optional<std::pair<size_t, LauncherInput>> mouse_press(const GameDescription& d, const LaunchChoices& c,
                                                             const LauncherPage& page, float x, float y) {
    auto index = row_at(page, x, y);
    if (!index) return std::nullopt;
    const LauncherRow& row = page.rows[*index];
    if (auto value = row_value_text(d, row.kind, row.param, c)) {
        const float n = static_cast<float>(value->size());
        // The zones assume 8-pixel characters ending at x = 304. "< Window >" has 10, so it begins
        // at 224 and the left arrow takes 216 up to 236. The right arrow takes 292 onwards, up to
        // 308 where row_at ends the row.
        if (x >= 304 - 8 * n - 8 && x < 304 - 8 * n + 12) return std::pair{*index, LauncherInput::left};
        if (x >= 292 && x < 312) return std::pair{*index, LauncherInput::right};
    }
    return std::pair{*index, LauncherInput::activate};
}

}  // namespace recomp
