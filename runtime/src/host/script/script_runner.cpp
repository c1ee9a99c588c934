#include "host/script/script_runner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "cpu/memory.h"
#include "host/dinput/gamepad.h"
#include "host/dinput/keyboard.h"
#include "host/glide/glide_state.h"
#include "host/kernel32/files.h"
#include "host/kernel32/process.h"
#include "host/mod/message_poll.h"
#include "host/mod/messages.h"
#include "host/mod/poll_hooks.h"
#include "host/script/png_writer.h"
#include "host/script/script_state.h"
#include "host/script/script_watchdog.h"
#include "host/video/frame_pacing.h"
#include "host/video/input_sink.h"
#include "host/video/present_gl.h"
#include "host/video/video_output.h"

namespace recomp {
namespace {

// Longer waits are taken as this long, so the deadline stays within the clock's range.
constexpr double kLongestWait = 1e9;
// How long "until" and "frames" hold the script when their step gives no time.
constexpr double kUntilSeconds = 120;

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}
std::string hex0x(uint32_t v) { return "0x" + hex(v); }
std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}
// A number as written plainly: 20, 12.5.
std::string plain(double v) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

std::vector<std::string_view> split_all(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return parts;
        text.remove_prefix(comma + 1);
    }
}

std::string cursor_text(const HostState& host) {
    return "(" + std::to_string(host.cursor_x) + ", " + std::to_string(host.cursor_y) + ")";
}

void queue(CpuContext& ctx, uint32_t message, uint32_t wparam, uint32_t lparam) {
    queue_input_message(ctx, message, wparam, lparam, pacing_now());
}

void step_key(CpuContext& ctx, uint32_t vk) {
    queue(ctx, WM_KEYDOWN, vk, 0);
    if (vk == 8 || vk == 9 || vk == 13 || vk == 27 || vk == 32) queue(ctx, WM_CHAR, vk, 0);
    queue(ctx, WM_KEYUP, vk, 0);
}

void step_type(CpuContext& ctx, std::string_view text) {
    for (char ch : text) {
        const uint32_t c = static_cast<uint8_t>(ch);
        if (c >= 0x80) continue;
        const uint32_t vk = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        queue(ctx, WM_KEYDOWN, vk, 0);
        queue(ctx, WM_CHAR, c, 0);
        queue(ctx, WM_KEYUP, vk, 0);
    }
}

uint32_t step_move(CpuContext& ctx, std::string_view argument) {
    auto parts = split_all(argument);
    HostState& host = ctx.host_state();
    host.cursor_x = script_decimal(parts[0]);
    host.cursor_y = parts.size() > 1 ? script_decimal(parts[1]) : 0;
    const uint32_t lparam = host.cursor_x + host.cursor_y * 65536u;
    queue(ctx, WM_MOUSEMOVE, 0, lparam);
    return lparam;
}

void step_expect(CpuContext& ctx, std::string_view argument) {
    auto parts = split_all(argument);
    const uint32_t address = resolve(ctx, script_address(parts[0]));
    const uint32_t value = parts.size() > 1 ? script_hex(parts[1]) : 0;
    const uint32_t mask = parts.size() > 2 ? script_hex(parts[2]) : 0xFFFFFFFFu;
    const uint32_t held = read32(ctx, address) & mask;
    if (held == (value & mask)) {
        script_print("expect " + hex(address) + " = " + hex0x(held) + ": ok");
        return;
    }
    end_process("expect failed: " + hex(address) + " holds " + hex0x(held) + ", not " + hex0x(value) + "\n", 3);
}

MonoClock::duration wait_of(double seconds) {
    const std::chrono::duration<double> wait(std::min(seconds, kLongestWait));
    return std::chrono::duration_cast<MonoClock::duration>(wait);
}

MonoClock::time_point after(double seconds) { return pacing_now() + wait_of(seconds); }

// "until:ADDRESS,VALUE[,MASK[,SECONDS]]": an expectation that holds the script until it is met, for at most
// SECONDS (default kUntilSeconds), so that a road waits for the game's state rather than for a time that depends
// on how fast the frames come.
void step_until(CpuContext& ctx, std::string_view argument) {
    auto parts = split_all(argument);
    ScriptState::Until until;
    until.address = script_address(parts[0]);
    until.value = parts.size() > 1 ? script_hex(parts[1]) : 0;
    until.mask = parts.size() > 2 ? script_hex(parts[2]) : 0xFFFFFFFFu;
    auto seconds = parts.size() > 3 ? script_real(parts[3]) : std::nullopt;
    until.seconds = seconds && std::isfinite(*seconds) && *seconds > 0 ? *seconds : kUntilSeconds;
    until.deadline = after(until.seconds);
    ScriptState& script = ctx.host_state().group<ScriptState>();
    script.until = until;
    if (script.watchdog) {
        const uint32_t address = resolve(ctx, until.address);
        script.watchdog->saw(address, read32(ctx, address) & until.mask);
        script.watchdog->watch_until(until.value, until.mask, until.seconds, wait_of(until.seconds));
    }
}

// Whether the script's "until" is met (it is then done with); past its deadline the run fails.
bool until_met(CpuContext& ctx, ScriptState& script) {
    const ScriptState::Until& until = *script.until;
    const uint32_t address = resolve(ctx, until.address);
    const uint32_t held = read32(ctx, address) & until.mask;
    if (held == (until.value & until.mask)) {
        if (script.watchdog) script.watchdog->stand_down(ScriptWatchdog::Step::until);
        script_print("expect " + hex(address) + " = " + hex0x(held) + ": ok");
        script.until.reset();
        return true;
    }
    if (script.watchdog) script.watchdog->saw(address, held);
    if (pacing_now() < until.deadline) return false;
    end_process(until_failure_line(address, held, until.value, until.seconds), 3);
}

// "frames:N[,SECONDS]": the script holds until the game ran N more frames, for at most SECONDS (default
// kUntilSeconds), as "until" holds for a word.
void step_frames(CpuContext& ctx, std::string_view argument) {
    auto parts = split_all(argument);
    ScriptState& script = ctx.host_state().group<ScriptState>();
    const uint32_t frames = script_decimal(parts[0]);
    if (frames == 0) return;
    auto seconds = parts.size() > 1 ? script_real(parts[1]) : std::nullopt;
    script.wait_frames_until = frames_run(ctx) + frames;
    script.frames.count = frames;
    script.frames.seconds = seconds && std::isfinite(*seconds) && *seconds > 0 ? *seconds : kUntilSeconds;
    script.frames.deadline = after(script.frames.seconds);
    if (script.watchdog)
        script.watchdog->watch_frames(script.wait_frames_until, frames, script.frames.seconds,
                                      wait_of(script.frames.seconds));
}

// Whether the frames the script waits for have run; past the step's deadline the run fails.
bool frames_done(CpuContext& ctx, ScriptState& script) {
    const uint64_t ran = frames_run(ctx);
    if (ran >= script.wait_frames_until) {
        if (script.watchdog) script.watchdog->stand_down(ScriptWatchdog::Step::frames);
        return true;
    }
    if (pacing_now() < script.frames.deadline) return false;
    const uint64_t done = script.frames.count - (script.wait_frames_until - ran);
    end_process(frames_failure_line(done, script.frames.count, script.frames.seconds), 3);
}

// A file the script saves is written whole or the run ends: one that cannot be written (a full disk, a folder that
// is not there) ends it with status 3, as a failed expectation does, naming the file and the system's error, and
// its step says nothing of it as saved; a road that went on would read or compare a file that is not what it says
// it saved. The write leaves no file of it then (write_file_checked). Unlike a question's picture, written outside
// the script, whose failure is said and the run goes on, a picture the script asks for counts as a step of its own
// that has failed, as the launcher's picture does.
void write_or_end(const std::string& path, const void* data, size_t size) {
    if (auto problem = write_file_checked(path, data, size)) end_process(couldnt_write_line(path, *problem), 3);
}

void save_picture(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
    const std::vector<uint8_t> file = png_file_bytes(width, height, rgb);
    write_or_end(path, file.data(), file.size());
}

std::optional<RgbPicture> current_screen(CpuContext& ctx) {
    auto picture = screen_picture(ctx);
    if (picture && (picture->width == 0 || picture->rgb.empty())) return std::nullopt;
    return picture;
}

void step_shot(CpuContext& ctx, const std::string& name) {
    auto picture = current_screen(ctx);
    if (!picture) {
        script_print("no frame yet for " + name);
        return;
    }
    const ScriptState& script = ctx.host_state().group<ScriptState>();
    save_picture(script.out_folder + "/" + name + ".png", picture->width, picture->height, picture->rgb);
    std::unordered_set<uint32_t> colours;
    for (size_t i = 0; i + 2 < picture->rgb.size() && colours.size() < 256; i += 3)
        colours.insert(uint32_t(picture->rgb[i]) << 16 | uint32_t(picture->rgb[i + 1]) << 8 | picture->rgb[i + 2]);
    // The frame named is the one "frames" counts (the game's frames run), not the DirectDraw flips: those stay 0
    // in the 3dfx build and through the software build's menus, so a flip count would name every picture frame 0.
    script_print("frame " + std::to_string(frames_run(ctx)) + " saved as " + name + ".png, " +
                 std::to_string(colours.size()) + " colours");
    ctx.host_state().group<ScriptPictures>().remembered[name] = std::move(*picture);
}

void step_window(CpuContext& ctx, const std::string& name) {
    VideoState* video = video_output(ctx.host_state()).get();
    std::optional<WindowPicture> picture;
    if (video) picture = read_window_picture(*video);
    if (!picture || picture->width <= 0 || picture->height <= 0) {
        script_print("no window drawn with OpenGL for " + name);
        return;
    }
    const ScriptState& script = ctx.host_state().group<ScriptState>();
    save_picture(script.out_folder + "/" + name + ".png", static_cast<uint32_t>(picture->width),
                 static_cast<uint32_t>(picture->height), picture->rgb);
    script_print("window saved as " + name + ".png");
}

void step_changed(CpuContext& ctx, std::string_view argument) {
    size_t comma = argument.find(',');
    const std::string name(argument.substr(0, comma));
    double percent = 20;
    if (comma != std::string_view::npos) percent = script_real(argument.substr(comma + 1)).value_or(20);
    const auto& remembered = ctx.host_state().group<ScriptPictures>().remembered;
    auto earlier = remembered.find(name);
    auto current = current_screen(ctx);
    const double changed = earlier == remembered.end() || !current ? 0.0 : frame_difference(earlier->second, *current) * 100;
    if (percent > changed)
        end_process("expect failed: only " + fixed(changed, 1) + "% of the screen changed from " + name + ", not " +
                        plain(percent) + "%\n",
                    3);
    script_print("changed " + fixed(changed, 1) + "% from " + name + ": ok");
}

// "dump:NAME,ADDRESS,LENGTH": the guest bytes from ADDRESS on into NAME.bin in the output folder, for a test that
// compares guest records between two moments or two runs. ADDRESS may be "@POINTER+OFFSET" (a record the game
// keeps in a block of its heap). A range that would leave guest memory is not written; a file that cannot be
// written ends the run (write_or_end).
void step_dump(CpuContext& ctx, std::string_view argument) {
    auto parts = split_all(argument);
    const std::string name(parts[0]);
    const uint32_t address = resolve(ctx, script_address(parts.size() > 1 ? parts[1] : std::string_view()));
    const uint32_t length = parts.size() > 2 ? script_hex(parts[2]) : 0;
    if (uint64_t(address) + length > (uint64_t(1) << 32)) {
        script_print("dump " + name + ": " + hex(address) + " and " + hex(length) + " bytes leave guest memory");
        return;
    }
    const ScriptState& script = ctx.host_state().group<ScriptState>();
    const std::string path = script.out_folder + "/" + name + ".bin";
    write_or_end(path, ctx.mem + address, length);
    script_print("dump " + name + ": " + hex(length) + " bytes from " + hex(address));
}

// "fault:read,BYTES" and "fault:write,BYTES": the host file services fail reads (as the disk's EIO) or writes (as
// a full disk) once BYTES more bytes have gone through them; "fault:none" takes every fault out again. For tests
// of what the game does when its disk fails at a given moment.
void step_fault(CpuContext& ctx, std::string_view argument) {
    auto parts = split_all(argument);
    const std::string_view kind = parts[0];
    const uint32_t bytes = parts.size() > 1 ? script_decimal(parts[1]) : 0;
    if (kind == "none") {
        remove_file_faults(ctx);
        script_print("fault: none");
    } else if (kind == "read" || kind == "write") {
        FileFaults& faults = install_file_faults(ctx);
        (kind == "read" ? faults.read_room : faults.write_room) = bytes;
        script_print("fault: " + std::string(kind) + "s fail after " + std::to_string(bytes) + " bytes");
    } else {
        script_print("unknown fault: " + std::string(argument));
    }
}

struct InstallScriptStep {
    InstallScriptStep() { poll_hooks().script_step = &script_step; }
} install_script_step;

}  // namespace

// Flips and swaps alone, as the count once was, said 0 frames a second of the software build's screens that
// present by a blit, where the game shows thousands (the pictures it shows through GDI count as flips).
// Flips and swaps, as the report counts them, and the blits onto the primary surface besides (see the header).
uint64_t frames_shown(CpuContext& ctx) {
    const GlideState* glide = glide_state(ctx);
    const DdrawState& dd = ddraw_state(ctx);
    return dd.flip_count + dd.primary_blits + (glide ? glide->frames : 0);
}

uint64_t frames_run(CpuContext& ctx) { return ctx.host_state().loop_turns; }

void script_print(const std::string& line) {
    std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

uint32_t script_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return 0;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu) return 0;
    }
    return static_cast<uint32_t>(value);
}

ScriptAddress script_address(std::string_view text) {
    ScriptAddress a;
    if (text.starts_with('@')) {
        const size_t plus = text.find('+');
        a.indirect = true;
        a.pointer = script_hex(text.substr(1, plus == std::string_view::npos ? std::string_view::npos : plus - 1));
        a.offset = plus == std::string_view::npos ? 0 : script_hex(text.substr(plus));
    } else {
        a.offset = script_hex(text);
    }
    return a;
}

uint32_t resolve(const CpuContext& ctx, const ScriptAddress& address) {
    return (address.indirect ? read32(ctx, address.pointer) : 0) + address.offset;
}

uint32_t script_hex(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return 0;
    uint64_t value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return 0;
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu) return 0;
    }
    return static_cast<uint32_t>(value);
}

std::optional<double> script_real(std::string_view text) {
    // Digits with an optional sign, point and exponent; nothing else (no "inf", "nan" or hexadecimal forms).
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
        if (exponent == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

double frame_difference(const RgbPicture& a, const RgbPicture& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty() || b.rgb.empty() || a.rgb.size() != b.rgb.size())
        return 1.0;
    const size_t pixels = a.rgb.size() / 3;
    if (pixels == 0) return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i < pixels * 3; i += 3)
        differing += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return static_cast<double>(differing) / static_cast<double>(pixels);
}

void run_script_word(CpuContext& ctx, const std::string& word) {
    size_t colon = word.find(':');
    const std::string name = word.substr(0, colon);
    const std::string argument = colon == std::string::npos ? std::string() : word.substr(colon + 1);
    HostState& host = ctx.host_state();
    ScriptState& script = host.group<ScriptState>();

    // The leading steps were taken before the game's first instruction, where they stood at the script's start in
    // their order; one here is out of place. Unlike a step the runner does not know, which is said and passed
    // over, it ends the run: passing over it would leave the rest of the road without the error report, the
    // watched module or the clock it asked for.
    if (leading_step(word))
        end_process("script step out of place: " + word +
                        " (errors:, watch: and clock: come only as the script's first steps, each at most once, "
                        "in that order)\n",
                    3);

    if (name == "wait") {
        // A wait that is negative, infinite or not a number does not wait.
        auto seconds = script_real(argument);
        if (seconds && std::isfinite(*seconds) && *seconds > 0) script.wait_until = after(*seconds);
    } else if (name == "frames") {
        step_frames(ctx, argument);
    } else if (name == "until") {
        step_until(ctx, argument);
    } else if (name == "key") {
        step_key(ctx, script_decimal(argument));
    } else if (name == "type") {
        step_type(ctx, argument);
    } else if (name == "move") {
        step_move(ctx, argument);
    } else if (name == "click") {
        const uint32_t lparam = step_move(ctx, argument);
        queue(ctx, WM_LBUTTONDOWN, 1, lparam);
        queue(ctx, WM_LBUTTONUP, 0, lparam);
    } else if (name == "rclick") {
        const uint32_t lparam = step_move(ctx, argument);
        queue(ctx, WM_RBUTTONDOWN, 2, lparam);
        queue(ctx, WM_RBUTTONUP, 0, lparam);
    } else if (name == "down" || name == "rdown") {
        // A button pressed and held: the pointer moves there first; later moves drag with it.
        const uint32_t lparam = step_move(ctx, argument);
        if (name == "down") queue(ctx, WM_LBUTTONDOWN, 1, lparam);
        else queue(ctx, WM_RBUTTONDOWN, 2, lparam);
    } else if (name == "up" || name == "rup") {
        // The held button let go where the pointer is, without moving it (a move would drag once more).
        const uint32_t lparam = host.cursor_x + host.cursor_y * 65536u;
        queue(ctx, name == "up" ? WM_LBUTTONUP : WM_RBUTTONUP, 0, lparam);
    } else if (name == "pad") {
        script_print("pad " + argument + " at " + cursor_text(host));
        const uint32_t button = argument == "start" ? 6 : argument == "east" ? 1 : 0;
        inject_pad_button(ctx, button, true, pacing_now());
        inject_pad_button(ctx, button, false, pacing_now());
    } else if (name == "trigger") {
        script_print("trigger " + argument + " at " + cursor_text(host));
        const uint32_t axis = argument == "lt" ? 4 : 5;
        inject_pad_axis(ctx, axis, 1.0f, pacing_now());
        inject_pad_axis(ctx, axis, 0.0f, pacing_now());
    } else if (name == "stick") {
        auto parts = split_all(argument);
        const double x = script_real(parts[0]).value_or(0);
        const double y = parts.size() > 1 ? script_real(parts[1]).value_or(0) : 0;
        inject_pad_axis(ctx, 0, static_cast<float>(x), pacing_now());
        inject_pad_axis(ctx, 1, static_cast<float>(y), pacing_now());
    } else if (name == "f9") {
        host.frame_rate_choice += 1;
    } else if (name == "stats") {
        toggle_overlay(ctx);
    } else if (name == "answer") {
        script.answer = argument != "no";
    } else if (name == "peek") {
        const uint32_t address = resolve(ctx, script_address(argument));
        script_print("peek " + hex(address) + " = " + hex0x(read32(ctx, address)));
    } else if (name == "poke") {
        auto parts = split_all(argument);
        const uint32_t address = script_hex(parts[0]);
        const uint32_t value = parts.size() > 1 ? script_hex(parts[1]) : 0;
        write32(ctx, address, value);
        script_print("poke " + hex(address) + " = " + hex0x(value));
    } else if (name == "expect") {
        step_expect(ctx, argument);
    } else if (name == "dump") {
        step_dump(ctx, argument);
    } else if (name == "fault") {
        step_fault(ctx, argument);
    } else if (name == "shot") {
        step_shot(ctx, argument);
    } else if (name == "window") {
        step_window(ctx, argument);
    } else if (name == "changed") {
        step_changed(ctx, argument);
    } else if (name == "fps") {
        report_fps(ctx);
    } else if (name == "audio") {
        report_audio(ctx);
    } else if (name == "profile") {
        start_profile(ctx);
    } else if (name == "hits") {
        report_hits(ctx, argument);
    } else if (name == "memory") {
        report_memory(ctx);
    } else if (name == "quit") {
        end_process("the script ended the run\n", 0);
    } else if (name == "launcher") {
        // The launcher's picture was made before the game started.
    } else {
        script_print("unknown script step: " + word);
    }
}

void begin_script_at_game_start(CpuContext& ctx) {
    ScriptState& script = ctx.host_state().group<ScriptState>();
    if (script.steps.empty()) return;
    const std::string_view first = script.steps.front();
    if (!first.starts_with("frames:") && !first.starts_with("until:")) return;
    const std::string word = std::move(script.steps.front());
    script.steps.pop_front();
    run_script_word(ctx, word);
}

void script_step(CpuContext& ctx) {
    ScriptState& script = ctx.host_state().group<ScriptState>();
    for (;;) {
        if (pacing_now() < script.wait_until) return;
        if (!frames_done(ctx, script)) return;
        if (script.until && !until_met(ctx, script)) return;
        if (script.steps.empty()) return;
        std::string word = std::move(script.steps.front());
        script.steps.pop_front();
        run_script_word(ctx, word);
    }
}

}  // namespace recomp
