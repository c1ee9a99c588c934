/*
 * Opens the launcher's SDL window and paints a complete frame of it on each launcher_draw call.
 * launcher_window_open loads SDL's functions at run time into a LauncherSdl, which every drawing
 * helper then takes, and launcher_window_close releases the window and renderer. A frame is
 * painted back to front: background, header, rows, then the two lines at the bottom. Colours come
 * from the process-wide launcher_style, and coordinates are logical pixels of a 320 x 240 picture.
 * Text widths are worked out by hand as 8 pixels a character.
 */
#include "host/launcher/launcher_window.h"

#include <algorithm>

#include "host/launcher/launcher_settings.h"
#include "host/mod/guest_string.h"
#include "host/video/sdl_api.h"

namespace recomp {
namespace {

// Layout counts code points, not UTF-8 bytes, because launcher_text prints one glyph for each code
// point.
std::u32string chars_of(std::string_view text) { return utf8_decode(text); }

void colour(const LauncherSdl& sdl, LauncherColour c) { sdl.SDL_SetRenderDrawColor(sdl.renderer, c.r, c.g, c.b, 255); }

void fill(const LauncherSdl& sdl, float x, float y, float w, float h, LauncherColour c) {
    colour(sdl, c);
    SDL_FRect rect{x, y, w, h};
    sdl.SDL_RenderFillRect(sdl.renderer, &rect);
}

void outline(const LauncherSdl& sdl, float x, float y, float w, float h, LauncherColour c) {
    colour(sdl, c);
    SDL_FRect rect{x, y, w, h};
    sdl.SDL_RenderRect(sdl.renderer, &rect);
}

// The 1-pixel line between two points, both included.
void line(const LauncherSdl& sdl, float x1, float y1, float x2, float y2, LauncherColour c) {
    // The + 1 counts both end points: x from 17 to 302 is 286 pixels wide. The points must share
    // an x or a y, since a diagonal pair would fill the whole rectangle between them.
    fill(sdl, std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1, c);
}

void centred(const LauncherSdl& sdl, std::string_view text, LauncherColour c, float y) {
    const float n = static_cast<float>(chars_of(text).size());
    // The cast drops fractions so that glyphs start on a whole pixel: 20 characters give (320 -
    // 160) / 2 = 80. Beyond 40 characters x turns negative and the text runs off both sides.
    launcher_text(sdl, text, c, static_cast<float>(static_cast<int>(320 - 8 * n) / 2), y);
}

// Text at render scale 0.75, placed by logical coordinates.
void small_text(const LauncherSdl& sdl, std::string_view text, LauncherColour c, float x, float y) {
    // The render scale multiplies coordinates too, so they are divided by it first: x = 16 is
    // passed as 21.33 and lands on 16 again. The scale must go back to 1 afterwards, as all other
    // drawing relies on it.
    sdl.SDL_SetRenderScale(sdl.renderer, 0.75f, 0.75f);
    launcher_text(sdl, text, c, x / 0.75f, y / 0.75f);
    sdl.SDL_SetRenderScale(sdl.renderer, 1.0f, 1.0f);
}

// count must not exceed the number of characters, or the unsigned subtraction wraps and substr
// throws. Both callers check that the text is longer first.
std::string tail(const std::u32string& chars, size_t count) {
    return "..." + utf8_encode(std::u32string_view(chars).substr(chars.size() - count));
}

void leather_background(const LauncherSdl& sdl, LauncherColour b) {
    // The fixed seed gives the same grain on every frame, so the background does not flicker
    // between redraws. All arithmetic on s wraps at 32 bits, and the pattern depends on the exact
    // order in which s is advanced.
    uint32_t s = 0x12345678u;
    for (int stroke = 0; stroke < 1500; ++stroke) {
        // The start point and both directions come from the same s, each through its own
        // multiplier and increment; s itself moves on only afterwards. The shift skips the low
        // bits, which vary least in a generator of this kind.
        int x = static_cast<int>(((s * 1664525u + 1013904223u) >> 8) % 320);
        int y = static_cast<int>(((s * 389569705u + 1196435762u) >> 8) % 240);
        // One bit decides between left and right, so a stroke always moves sideways, while dy may
        // be -1, 0 or 1.
        const int dx = (((s * 0xAF490A95u + 0xD1CCF6E9u) >> 6) & 4) ? 1 : -1;
        const int dy = static_cast<int>(((s * 0x0979E791u + 0xAAF95334u) >> 8) % 3) - 1;
        s = s * 0xAA9D885Du + 0x6252E503u;
        // A stroke is 3 to 9 steps long.
        const int n = static_cast<int>((s >> 8) % 7) + 3;
        for (int i = 0; i < n; ++i) {
            // A dark pixel with a light one right below it reads as a groove pressed into the
            // surface.
            fill(sdl, float(x), float(y), 1, 1, shade(b, -14));
            fill(sdl, float(x), float(y + 1), 1, 1, capped_shade(b, 244, 11));
            s = s * 1664525u + 1013904223u;
            x += dx;
            // The stroke drifts up or down only on steps where this remainder is 0, about one in
            // three.
            if ((s >> 8) % 3 == 0) y += dy;
        }
    }
    // The frame is painted after the strokes so that it covers those reaching into the outer 6
    // pixels.
    const LauncherColour f = shade(launcher_style().border, -75);
    fill(sdl, 0, 0, 320, 6, f);
    fill(sdl, 0, 234, 320, 6, f);
    fill(sdl, 0, 0, 6, 240, f);
    fill(sdl, 314, 0, 6, 240, f);
    fill(sdl, 0, 0, 320, 1, capped_shade(f, 205, 50));
    for (SDL_FRect r : {SDL_FRect{0, 0, 1, 240}, SDL_FRect{6, 234, 309, 1}, SDL_FRect{314, 6, 1, 229}})
        fill(sdl, r.x, r.y, r.w, r.h, capped_shade(f, 220, 35));
    // The dark edges go on after the light ones and win where they cross, which keeps the light
    // coming from the top left.
    fill(sdl, 0, 239, 320, 1, shade(f, -40));
    fill(sdl, 319, 0, 1, 240, shade(f, -40));
    fill(sdl, 5, 5, 310, 1, shade(f, -45));
    fill(sdl, 5, 5, 1, 230, shade(f, -45));
    // Each stud is a dark 2 x 2 square partly covered by a light one shifted a pixel up and left,
    // leaving a shadow at the lower right.
    for (auto [x, y] : {std::pair{3, 3}, {317, 3}, {3, 237}, {317, 237}, {160, 237}, {3, 121}, {317, 121}}) {
        fill(sdl, float(x), float(y), 2, 2, shade(f, -50));
        fill(sdl, float(x - 1), float(y - 1), 2, 2, capped_shade(f, 185, 70));
    }
}

void metal_background(const LauncherSdl& sdl, LauncherColour b) {
    for (float y : {0.0f, 80.0f, 160.0f}) {
        // Each seam is a dark line with a light one beside it, every 80 pixels both ways, so the
        // background looks like square plates.
        fill(sdl, 0, y, 321, 1, shade(b, -12));
        fill(sdl, 0, y + 1, 321, 1, capped_shade(b, 241, 14));
    }
    for (float x : {0.0f, 80.0f, 160.0f, 240.0f}) {
        fill(sdl, x, 0, 1, 241, shade(b, -12));
        fill(sdl, x + 1, 0, 1, 241, capped_shade(b, 241, 14));
    }
}

void row_background(const LauncherSdl& sdl, const RowRect& r, bool sel) {
    const LauncherStyle& st = launcher_style();
    const float x = float(r.x), y = float(r.y), w = float(r.w), h = float(r.h);
    switch (st.kind) {
        case LauncherDecoration::plain:
            fill(sdl, x, y, w, h, sel ? st.selected : st.panel);
            if (sel) outline(sdl, x, y, w, h, st.border);
            break;
        case LauncherDecoration::metal:
            draw_bevel_panel(sdl, x, y, w, h, sel ? st.selected : st.panel);
            // The selection outline lies one pixel outside the panel, so the bevel's own light and
            // dark edges stay visible.
            if (sel) outline(sdl, x - 1, y - 1, w + 2, h + 2, st.border);
            break;
        case LauncherDecoration::leather: {
            const LauncherColour c = sel ? st.selected : st.panel;
            fill(sdl, x, y, w, h, c);
            outline(sdl, x, y, w, h, sel ? st.border : shade(st.border, -60));
            line(sdl, x + 1, y + 1, x + w - 2, y + 1, capped_shade(c, 233, 22));
            line(sdl, x + 1, y + h - 2, x + w - 2, y + h - 2, shade(c, -14));
            // Painting the four corner pixels in the background colour makes the row look rounded.
            // This has to follow the outline, which would otherwise cover them.
            for (auto [cx, cy] : {std::pair{x, y}, {x + w - 1, y}, {x, y + h - 1}, {x + w - 1, y + h - 1}})
                fill(sdl, cx, cy, 1, 1, st.background);
            // The marker sits left of the row, centred on its height: y = 50 and h = 20 give ym =
            // 50 + 16 / 2 = 58. Two crossed rectangles, 4 x 6 and 6 x 4, form a 6 x 6 socket with
            // cut corners.
            const float mx = x - 7, ym = float(static_cast<int>(y) + (static_cast<int>(h) - 4) / 2);
            fill(sdl, mx, ym - 1, 4, 6, shade(st.border, -95));
            fill(sdl, mx - 1, ym, 6, 4, shade(st.border, -95));
            // The lamp inside the socket is built the same way at 4 x 4. An unselected row shows
            // it heavily darkened, as if switched off.
            const LauncherColour marker = sel ? st.good : shade(st.good, -130);
            fill(sdl, mx + 1, ym, 2, 4, marker);
            fill(sdl, mx, ym + 1, 4, 2, marker);
            if (sel) fill(sdl, mx + 1, ym + 1, 1, 1, capped_shade(st.good, 165, 90));
            break;
        }
    }
}

}  // namespace

// Takes the largest whole scale that fits, keeping 48 pixels of height back: 1366 x 728 gives
// min(4, 680 / 240 = 2) = 2. A display too small even for scale 1 still gets 1.
int launcher_window_scale(std::optional<std::pair<int, int>> usable) {
    if (!usable || usable->first <= 0 || usable->second <= 0) return 2;
    const int s = std::min(usable->first / 320, (usable->second - 48) / 240);
    return std::clamp(s, 1, 4);
}

// On success the caller owns the window and renderer and ends them with launcher_window_close. If
// the renderer fails, the window is destroyed here before returning none.
std::optional<LauncherSdl> launcher_window_open(const GameDescription& description) {
    void* lib = sdl_library();
    if (!lib) return std::nullopt;
    if (!SDL_ENTRY(lib, SDL_Init)(SDL_INIT_VIDEO)) return std::nullopt;
    // The result is ignored on purpose of control flow: without gamepad support the launcher still
    // opens.
    SDL_ENTRY(lib, SDL_Init)(SDL_INIT_GAMEPAD);

    const std::string title =
        description.title + " - " + kRuntimeTag + " - " + description.version + " - Launcher";
    std::optional<std::pair<int, int>> usable;
    SDL_Rect bounds{};
    // SDL returns display 0 on failure; usable then stays empty and the scale falls back to 2.
    if (SDL_DisplayID display = SDL_ENTRY(lib, SDL_GetPrimaryDisplay)())
        if (SDL_ENTRY(lib, SDL_GetDisplayUsableBounds)(display, &bounds)) usable = std::pair{bounds.w, bounds.h};
    const int s = launcher_window_scale(usable);
    SDL_Window* window = SDL_ENTRY(lib, SDL_CreateWindow)(title.c_str(), 320 * s, 240 * s, SDL_WINDOW_RESIZABLE);
    if (!window) return std::nullopt;
    // 64 x 64 pixels of 4 bytes are 16384 bytes, with 256 bytes to a row. An icon of another size
    // is skipped and the window opens without it.
    if (description.icon.size() == 16384) {
        // SDL_CreateSurfaceFrom wants writable pixels and does not copy them, so this copy has to
        // outlive the surface, which is destroyed within the block.
        std::vector<uint8_t> icon = description.icon;
        if (SDL_Surface* surface =
                SDL_ENTRY(lib, SDL_CreateSurfaceFrom)(64, 64, SDL_PIXELFORMAT_ABGR8888, icon.data(), 256)) {
            SDL_ENTRY(lib, SDL_SetWindowIcon)(window, surface);
            SDL_ENTRY(lib, SDL_DestroySurface)(surface);
        }
    }
    SDL_Renderer* renderer = SDL_ENTRY(lib, SDL_CreateRenderer)(window, nullptr);
    if (!renderer) {
        SDL_ENTRY(lib, SDL_DestroyWindow)(window);
        return std::nullopt;
    }
    // SDL scales the 320 x 240 picture to the window from here on, so resizing needs no new
    // layout.
    SDL_ENTRY(lib, SDL_SetRenderLogicalPresentation)(renderer, 320, 240, SDL_LOGICAL_PRESENTATION_LETTERBOX);

    LauncherSdl sdl;
#define RECOMP_LAUNCHER_LOOKUP(name) sdl.name = SDL_ENTRY(lib, name);
    // Expands to one lookup for each name in the list that also declares the members, so a
    // function added there is both declared and loaded.
    RECOMP_LAUNCHER_SDL(RECOMP_LAUNCHER_LOOKUP)
#undef RECOMP_LAUNCHER_LOOKUP
    sdl.window = window;
    sdl.renderer = renderer;
    return sdl;
}

// The renderer goes first because it belongs to the window. Clearing both pointers makes a second
// call on the same struct do nothing; copies of the struct keep the old pointers.
void launcher_window_close(LauncherSdl& sdl) {
    if (sdl.renderer) sdl.SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) sdl.SDL_DestroyWindow(sdl.window);
    sdl.renderer = nullptr;
    sdl.window = nullptr;
}

void launcher_text(const LauncherSdl& sdl, std::string_view text, LauncherColour c, float x, float y) {
    std::string shown;
    // Characters outside printable ASCII become one '?' each, so the shown length equals the code
    // point count used for centring and right alignment.
    for (char32_t ch : chars_of(text)) shown += ch >= 32 && ch <= 126 ? static_cast<char>(ch) : '?';
    colour(sdl, c);
    sdl.SDL_RenderDebugText(sdl.renderer, x, y, shown.c_str());
}

void draw_bevel_panel(const LauncherSdl& sdl, float x, float y, float w, float h, LauncherColour c) {
    const LauncherColour panel = launcher_style().panel;
    fill(sdl, x, y, w, h, c);
    fill(sdl, x, y, w, 1, capped_shade(c, 210, 45));
    fill(sdl, x, y, 1, h, capped_shade(c, 225, 30));
    // The bottom and right edges are drawn last and take the corners they share with the light
    // edges.
    fill(sdl, x, y + h - 1, w, 1, shade(c, -35));
    fill(sdl, x + w - 1, y, 1, h, shade(c, -35));
    // Panels lower than 20 pixels get no studs.
    if (h < 20) return;
    for (auto [px, py] : {std::pair{x + 3, y + 3}, {x + w - 5, y + 3}, {x + 3, y + h - 5}, {x + w - 5, y + h - 5}}) {
        // The studs take the style's panel colour, not c, so they look the same on a selected row.
        fill(sdl, px + 1, py + 1, 2, 2, shade(panel, -40));
        fill(sdl, px, py, 2, 2, capped_shade(panel, 185, 70));
    }
}

void draw_launcher_background(const LauncherSdl& sdl) {
    const LauncherStyle& st = launcher_style();
    // The base coat covers the whole logical picture, wiping the previous frame before any
    // decoration goes on.
    fill(sdl, 0, 0, 320, 240, st.background);
    if (st.kind == LauncherDecoration::metal) metal_background(sdl, st.background);
    if (st.kind == LauncherDecoration::leather) leather_background(sdl, st.background);
}

void draw_launcher_header(const LauncherSdl& sdl, const std::string& title, const std::string& version) {
    const LauncherStyle& st = launcher_style();
    std::string tag = kRuntimeTag;
    for (char& c : tag) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    const std::string rest = " - " + tag + " - " + version;
    const float title_chars = static_cast<float>(chars_of(title).size());
    // Title and rest are measured as one line. For example, 25 + 15 characters are 320 pixels,
    // over the 312 limit, so the text shrinks to 240 and x0 becomes 40.
    float w = 8 * (title_chars + static_cast<float>(chars_of(rest).size()));
    const bool small = w > 312;
    if (small) w *= 0.75f;
    const float x0 = static_cast<float>(static_cast<int>(320 - w) / 2);

    if (st.kind == LauncherDecoration::metal) {
        draw_bevel_panel(sdl, 0, 4, 320, 22, st.panel);
        fill(sdl, 0, 25, 321, 1, st.border);
        // d is the width of the hatching on each side: the space beside the text less a gap of 6,
        // from 0 to 30. x0 = 20 gives 14; at x0 = 6 or less both loops draw nothing.
        const float d = std::min(std::max(x0 - 6, 0.0f), 30.0f);
        // Each stripe climbs 18 rows, moving half a pixel right per row, and is cut off where its
        // start would pass the hatching's end.
        for (float e = 2; e < d + 2; e += 8)
            for (int i = 0; i < 18; ++i)
                if (e + 0.5f * float(i) < d + 2) fill(sdl, e + 0.5f * float(i), float(23 - i), 3, 1, st.border);
        for (float e = 318 - d; e < 318; e += 8)
            for (int i = 0; i < 18; ++i)
                if (e + 0.5f * float(i) < 318) fill(sdl, e + 0.5f * float(i), float(23 - i), 3, 1, st.border);
    } else if (st.kind == LauncherDecoration::leather) {
        // The plate reaches 10 pixels past the text on both sides, but starts no further left than
        // 8 and is at most 304 wide.
        const float px = std::max(x0 - 10, 8.0f), pw = std::min(w + 20, 304.0f);
        draw_bevel_panel(sdl, px, 8, pw, 20, shade(st.panel, -6));
        outline(sdl, px - 1, 7, pw + 2, 22, shade(st.border, -20));
    }
    // The rest starts where the title ends, so the advance must shrink with the small text.
    const float advance = 8 * title_chars * (small ? 0.75f : 1.0f);
    if (small) {
        small_text(sdl, title, st.value, x0, 13);
        small_text(sdl, rest, st.dim, x0 + advance, 13);
    } else {
        launcher_text(sdl, title, st.value, x0, 12);
        launcher_text(sdl, rest, st.dim, x0 + advance, 12);
    }
}

std::pair<std::string, std::string> folder_lines(const std::string& folder) {
    std::u32string chars = chars_of(folder);
    // "..." and 93 characters make exactly 96, so two lines of 48 are always enough below.
    if (chars.size() > 96) chars = chars_of(tail(chars, 93));
    if (chars.size() <= 48) return {utf8_encode(chars), ""};
    size_t cut = 48;
    for (size_t i = chars.size(); i-- > 0;) {
        if (chars[i] != '/' && chars[i] != '\\') continue;
        if (i + 1 <= 48 && chars.size() - (i + 1) <= 48) {
            cut = i + 1;
            break;
        }
    }
    return {utf8_encode(std::u32string_view(chars).substr(0, cut)), utf8_encode(std::u32string_view(chars).substr(cut))};
}

std::string files_status_line(const std::string& status) {
    const std::u32string chars = chars_of(status);
    return chars.size() > kFilesRowRoom ? tail(chars, kFilesRowRoom - 3) : status;
}

// All three pointers in view must be set. The rows come from the page alone; the choices only
// supply the values shown in them.
void launcher_draw(const LauncherSdl& sdl, const GameDescription& d, const LaunchChoices& c, const LauncherView& view) {
    const LauncherStyle& st = launcher_style();
    const LauncherPage& page = *view.page;
    draw_launcher_background(sdl);
    draw_launcher_header(sdl, utf8_encode(utf8_decode(d.title)), d.version);
    if (page.advanced) {
        launcher_text(sdl, "Advanced settings", st.text, 16, 38);
        launcher_text(sdl, "The defaults suit most machines.", st.dim, 16, 51);
        launcher_text(sdl, "Change them if the game runs badly.", st.dim, 16, 64);
    }
    const bool software = renderer_is_software(d.renderers, c.renderer);
    for (size_t i = 0; i < page.rows.size(); ++i) {
        const LauncherRow& row = page.rows[i];
        const RowRect r = row_rect(page, i);
        row_background(sdl, r, i == page.selection);
        // Centres the 8-pixel font in the row: a height of 20 puts the text 6 pixels down.
        const float ty = float(r.y + (r.h - 8) / 2);
        auto value_text = [&] {
            // Values end at x = 304 whatever their length: five characters start at 304 - 40 =
            // 264. A row without a value shows only its label.
            if (auto value = row_value_text(d, row.kind, row.param, c))
                launcher_text(sdl, *value, st.value, 304 - 8 * float(chars_of(*value).size()), ty);
        };
        switch (row.kind) {
            case kRowGameFiles: {
                launcher_text(sdl, "Game files", st.text, 16, float(r.y + 4));
                launcher_text(sdl, "Choose folder...", st.dim, 176, float(r.y + 4));
                auto [first, second] = folder_lines(absolute_folder_text(c.folder));
                small_text(sdl, first, st.value, 16, float(r.y + 15));
                small_text(sdl, second, st.value, 16, float(r.y + 23));
                launcher_text(sdl, files_status_line(view.status->text), view.status->ok ? st.good : st.bad, 16,
                              float(r.y + 34));
                break;
            }
            case kRowChooseFile:
                launcher_text(sdl, "Choose a disc image or game file", st.text, 16, ty);
                break;
            case kRowResolution:
            case kRowDrawnBy:
                if (software) {
                    const bool resolution = row.kind == kRowResolution;
                    launcher_text(sdl, resolution ? "3D resolution" : "3D drawn by", st.dim, 16, ty);
                    // The fixed texts are placed by hand to end at 304 as well: 9 characters from
                    // 232, 3 from 280.
                    launcher_text(sdl, resolution ? "640 x 480" : "CPU", st.dim, resolution ? 232 : 280, ty);
                } else {
                    launcher_text(sdl, row.kind == kRowResolution ? "3D resolution" : "3D drawn by", st.text, 16, ty);
                    value_text();
                }
                break;
            case kRowDisplay:
            case kRowRenderer:
            case kRowLanguage:
            case kRowAddOn:
            case kRowSetting: {
                // An add-on or setting index beyond its list gives an empty label instead of
                // reading out of range.
                std::string label = row.kind == kRowDisplay    ? "Display"
                                    : row.kind == kRowRenderer ? "Renderer"
                                    : row.kind == kRowLanguage ? "Text language"
                                    : row.kind == kRowAddOn    ? (row.param < d.add_ons.size() ? d.add_ons[row.param].title : "")
                                                               : (row.param < d.settings.size() ? d.settings[row.param].label : "");
                launcher_text(sdl, label, st.text, 16, ty);
                value_text();
                break;
            }
            case kRowAdvanced:
                centred(sdl, "Advanced settings...", st.text, ty);
                break;
            case kRowBack:
                centred(sdl, "Back", st.text, ty);
                break;
            case kRowQuit:
                centred(sdl, "Quit", st.text, ty);
                break;
            case kRowStart:
                // Ten characters take 80 pixels, so 120 centres them. The text is dim until the
                // game files are in order.
                launcher_text(sdl, "Start game", view.status->ok ? st.good : st.dim, 120, ty);
                break;
            default:
                break;
        }
    }
    // A warning takes the place of the hints, as both use the same two lines.
    if (*view.warning) {
        centred(sdl, (*view.warning)->problem, st.warning, 214);
        centred(sdl, (*view.warning)->remedy, st.warning, 226);
    } else {
        auto [first, second] = launcher_hints(d, c, page.advanced);
        centred(sdl, first, st.dim, 214);
        centred(sdl, second, st.dim, 226);
    }
    // In picture mode the finished frame stays in the renderer, where it can still be read back;
    // presenting would leave its contents undefined.
    if (!sdl.drawing_picture) sdl.SDL_RenderPresent(sdl.renderer);
}

}  // namespace recomp
