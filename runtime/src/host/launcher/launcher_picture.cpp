// The launcher's picture for automation scripts: a script word "launcher:NAME" makes the start-up draw the main
// page once and save it as NAME.png in RECOMP_OUT, before the game starts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/kernel32/process.h"
#include "host/launcher/launcher_run.h"
#include "host/launcher/launcher_settings.h"
#include "host/mod/guest_string.h"
#include "host/script/png_writer.h"

namespace recomp {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void say(const std::string& line) {
    std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

std::optional<std::string> launcher_picture_request(std::string_view script) {
    if (!is_valid_utf8(script)) return std::nullopt;
    constexpr std::u32string_view kWord = U"launcher:";
    std::u32string chars = utf8_decode(script);
    size_t i = 0;
    while (i < chars.size()) {
        while (i < chars.size() && is_white_space(chars[i])) ++i;
        size_t start = i;
        while (i < chars.size() && !is_white_space(chars[i])) ++i;
        std::u32string_view word = std::u32string_view(chars).substr(start, i - start);
        if (word.size() >= kWord.size() && word.starts_with(kWord)) return utf8_encode(word.substr(kWord.size()));
    }
    return std::nullopt;
}

void launcher_prepare(const GameDescription& d, const LaunchChoices& choices) {
    const char* script = std::getenv("RECOMP_SCRIPT");
    if (!script) return;
    auto name = launcher_picture_request(script);
    if (!name) return;

    std::optional<LauncherWarning> warning = launcher_warning(d, choices);
    if (warning) say("launcher warning: " + warning->problem + " / " + warning->remedy);
    use_launcher_style(d.launcher_style);
    std::optional<LauncherSdl> opened = launcher_window_open(d);
    if (!opened) {
        say("no window for the launcher's picture");
        return;
    }
    LauncherSdl& sdl = *opened;
    LauncherPage page = main_page(d, true);
    sdl.drawing_picture = true;
    FilesStatus status = game_files_status(d, choices.folder);
    launcher_draw(sdl, d, choices, LauncherView{&status, &warning, &page});
    sdl.drawing_picture = false;

    SDL_Surface* read = sdl.SDL_RenderReadPixels(sdl.renderer, nullptr);
    SDL_Surface* rgb = read ? sdl.SDL_ConvertSurface(read, SDL_PIXELFORMAT_RGB24) : nullptr;
    if (rgb && rgb->w > 0 && rgb->h > 0) {
        const size_t row = static_cast<size_t>(rgb->w) * 3;
        std::vector<uint8_t> pixels(row * static_cast<size_t>(rgb->h));
        const auto* source = static_cast<const uint8_t*>(rgb->pixels);
        for (int y = 0; y < rgb->h; ++y)
            std::copy_n(source + static_cast<size_t>(y) * static_cast<size_t>(rgb->pitch), row, pixels.data() + row * size_t(y));
        const char* out = std::getenv("RECOMP_OUT");
        // The picture is a step of the script's: one that could not be written (its line names the file and the
        // system's error) ends the run with status 3, as the script's other pictures do, instead of saying it saved.
        if (!png_write(std::string(out ? out : ".") + "/" + *name + ".png", static_cast<uint32_t>(rgb->w),
                       static_cast<uint32_t>(rgb->h), pixels))
            end_process("", 3);
        say("launcher saved as " + *name + ".png");
    }
    if (rgb) sdl.SDL_DestroySurface(rgb);
    if (read) sdl.SDL_DestroySurface(read);
    launcher_window_close(sdl);
}

}  // namespace recomp
