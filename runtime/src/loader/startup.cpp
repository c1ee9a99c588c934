/*
 * Turns arguments and environment variables into a LaunchChoices, lets an installed launcher
 * replace it, and runs the game on a thread of its own while the main thread waits for it to end.
 * run_program installs the failure hook and the signal handling, then calls start_up, which does
 * the rest in a fixed order. The choices reach the game by three routes: environment variables set
 * by publish_choices, the text built by game_command_line, and the GameThreadArgs handed to the
 * new thread. The folder may name a disc image at first, so the preparer gets it before the game
 * files are checked. Each thread catches its own failures, and the exit status tells them apart.
 */
#include "loader/startup.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "cpu/failure.h"
#include "host/mod/quit_request.h"
#include "host/video/message_box.h"
#include "host/video/video_output.h"
#include "loader/crash_log.h"
#include "loader/game_files.h"
#include "loader/module_loader.h"
#include "sys/program_folder.h"
#include "sys/write_signals.h"

namespace recomp {
namespace {

// Both seams are initialized at compile time, so a setter called from a static constructor in
// another source file is not undone by this file's own initialization. The launcher is a plain
// struct without the preparer's atomic access, so it must be set before another thread could read
// it.
std::atomic<DiscImagePreparer> g_disc_preparer{nullptr};
Launcher g_launcher;

constexpr size_t kGameThreadStack = 0x20000000;  // 512 MiB

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// An empty string counts as blank too.
bool blank(const char* text) {
    for (; *text; ++text)
        if (!is_space(*text)) return false;
    return true;
}

std::optional<uint32_t> scale_value(std::string_view text) {
    auto v = parse_unsigned(text, 0xFFFFFFFFu);
    if (!v) return std::nullopt;
    return static_cast<uint32_t>(*v);
}

// Anything without two leading dashes is a folder, including an empty argument and one such as
// "-play". start_up's folder_given test follows the same rule, and the two must stay in step.
bool is_folder_argument(const std::string& arg) { return arg.size() < 2 || !arg.starts_with("--"); }

// The first argument with the prefix whose value names an entry (by name first, then by switch).
std::optional<size_t> choose_option(const std::vector<RendererOption>& options, const std::vector<std::string>& args,
                                    std::string_view prefix) {
    // An argument whose value matches nothing does not end the search, so a later valid one still
    // counts. The prefix must match in exact case; only the value ignores case.
    for (const std::string& arg : args) {
        if (!arg.starts_with(prefix)) continue;
        std::string_view value = std::string_view(arg).substr(prefix.size());
        // Names are tried over the whole list before any switch: if entry 0's switch equals entry
        // 1's name, the answer is 1.
        for (size_t i = 0; i < options.size(); ++i)
            if (equals_ignoring_case(value, options[i].name)) return i;
        for (size_t i = 0; i < options.size(); ++i)
            if (equals_ignoring_case(value, options[i].switch_)) return i;
    }
    return std::nullopt;
}

// "neither A nor B" for two entries, "none of A, B, C" for more, "not A" for one.
std::string none_of(const std::vector<RendererOption>& options) {
    if (options.size() == 1) return "not " + options[0].name;
    if (options.size() == 2) return "neither " + options[0].name + " nor " + options[1].name;
    std::string text = "none of ";
    for (size_t i = 0; i < options.size(); ++i) text += (i ? ", " : "") + options[i].name;
    return text;
}

// One line for each argument with the prefix whose value names no entry: such an argument chooses nothing, and the
// choice is left to the other arguments, the launcher or the default, as if it were not there.
void add_passed_over(const std::vector<RendererOption>& options, const std::vector<std::string>& args,
                     std::string_view prefix, std::vector<std::string>& lines) {
    // With no entries there is nothing for none_of to list, so the arguments go unreported.
    if (options.empty()) return;
    for (const std::string& arg : args) {
        if (!arg.starts_with(prefix)) continue;
        // Each argument is tried alone, under the same matching rules as the real choice, so a
        // valid argument beside it does not hide a wrong one.
        if (choose_option(options, {arg}, prefix)) continue;
        lines.push_back(arg + " names " + none_of(options) + ", so it is passed over");
    }
}

void set_env(const char* name, const std::string& value) {
    if (::setenv(name, value.c_str(), 1) != 0)
        fail(std::string("couldn't set ") + name + ": " + std::strerror(errno));
}

// Lives on start_up's stack and is lent to the game thread by pointer, which holds because
// start_up joins the thread before it returns. The join also orders the thread's write of failed
// before the main thread's read, so a plain bool is enough.
struct GameThreadArgs {
    const GameDescription* description;
    std::string folder;
    std::vector<bool> add_ons;
    std::vector<uint64_t> option_values;
    std::string command_line;
    bool failed = false;
};

// An exception that left a thread's entry function would end the process through std::terminate,
// so failures are logged here and passed on through the failed flag.
void game_thread_main(GameThreadArgs& a) {
    try {
        run_game(*a.description, a.folder, a.add_ons, a.option_values, a.command_line);
    } catch (const RuntimeFailure& failure) {
        write_crash_log(failure);
        a.failed = true;
    } catch (const std::exception& e) {
        write_crash_log(std::string("unexpected error: ") + e.what());
        a.failed = true;
    }
}

void* game_thread_entry(void* p) {
    game_thread_main(*static_cast<GameThreadArgs*>(p));
    return nullptr;
}

// The main thread's steps; answers the exit status.
int start_up(const GameDescription& description, const std::vector<std::string>& args) {
    LaunchChoices choices = read_choices(description, args, program_file_folder());
    std::vector<std::string> passed_over = passed_over_choices(description, args);
    // A drawing asked for in the environment that chooses nothing, said in every mode (headless too).
    if (auto line = glide_choice_line(std::getenv("RECOMP_GLIDE"), std::getenv("RECOMP_HEADLESS") != nullptr))
        passed_over.push_back(*line);
    for (const std::string& line : passed_over) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }

    Launcher shown = launcher();
    // The launcher's picture for scripts is written whole: Ctrl+C or SIGTERM meanwhile waits for its end.
    hold_quit_signals();
    if (shown.prepare) shown.prepare(description, choices);
    release_quit_signals();
    if (launcher_wanted(args) && shown.run) {
        bool folder_given = false;
        bool window = false;
        for (const std::string& arg : args) {
            folder_given |= !arg.starts_with("--");
            window |= arg == "--window";
        }
        // Without a folder argument the launcher starts with the default place that holds the game, or with no
        // folder; a folder its settings remember comes before either.
        const std::string found = choices.folder;
        if (!folder_given) choices.folder = find_default_game_folder(description, program_file_folder()).value_or("");
        // This replaces what "--fullscreen" set: the launcher is offered full screen unless
        // "--window" was given, whereas a start without the launcher stays windowed unless asked
        // otherwise.
        choices.fullscreen = !window;
        LauncherOutcome outcome = shown.run(description, choices, args);
        if (outcome.tag == LauncherOutcome::quit) return 0;
        // The outcome replaces the choices as a whole, so the launcher has to hand back every
        // field, not just the ones it changed.
        choices = std::move(outcome.choices);
        // Without its window the launcher chose nothing: rather than going on with the blank folder handed to it,
        // the start-up takes the folder found above ("game" when no place holds the game), which the files' check
        // then names.
        if (outcome.tag == LauncherOutcome::no_window && choices.folder.empty()) choices.folder = found;
    }

    // setenv can race with getenv in another thread, so the environment is written before the game
    // thread exists. It also comes after the launcher, so that the final choices are the ones
    // published.
    publish_choices(choices);
    std::string command_line = game_command_line(description, choices);

    // An empty answer means the folder is no disc image and stays as it is. After a successful
    // unpacking the new folder takes its place, and that is what the check below and the game
    // thread see.
    if (DiscImagePreparer prepare = disc_image_preparer()) {
        if (auto disc = prepare(description, choices.folder)) {
            if (!disc->ok) {
                show_message_box(description.title, disc_failure_message(description, choices.folder, disc->failure));
                return 1;
            }
            choices.folder = disc->folder;
        }
    }

    if (auto message = verify_game_files(description, choices.folder)) {
        show_message_box(description.title, *message);
        return 1;
    }

    GameThreadArgs thread_args{&description, choices.folder, choices.add_ons, choices.option_values, command_line};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The pthread calls return their error code rather than setting errno. One variable carries it
    // through: a refused stack size skips pthread_create, and the attributes are destroyed either
    // way.
    int error = pthread_attr_setstacksize(&attr, kGameThreadStack);
    pthread_t thread;
    // While the game runs, Ctrl+C and SIGTERM wait for its next poll, where nothing it writes is half done.
    hold_quit_signals();
    if (error == 0) error = pthread_create(&thread, &attr, game_thread_entry, &thread_args);
    pthread_attr_destroy(&attr);
    if (error != 0) {
        release_quit_signals();
        fail(std::string("couldn't start the game's thread: ") + std::strerror(error));
    }
    // Reached only when the thread was created, since fail leaves the function otherwise; without
    // that, thread would be uninitialized here.
    pthread_join(thread, nullptr);
    release_quit_signals();
    return thread_args.failed ? 1 : 0;
}

}  // namespace

void set_disc_image_preparer(DiscImagePreparer preparer) { g_disc_preparer = preparer; }
DiscImagePreparer disc_image_preparer() { return g_disc_preparer.load(); }
void set_launcher(Launcher l) { g_launcher = l; }
Launcher launcher() { return g_launcher; }

// A RECOMP_SCRIPT that is empty or only white space counts as unset, whereas RECOMP_HEADLESS
// counts with any value, even an empty one.
bool launcher_wanted(const std::vector<std::string>& args) {
    if (const char* script = std::getenv("RECOMP_SCRIPT"); script && !blank(script)) return false;
    for (const std::string& arg : args)
        if (equals_ignoring_case(arg, "--play")) return false;
    if (std::getenv("RECOMP_HEADLESS")) return false;
    return true;
}

uint32_t choose_scale(const std::vector<std::string>& args, const char* recomp_scale) {
    std::optional<uint32_t> scale;
    for (const std::string& arg : args) {
        if (!arg.starts_with("--scale=")) continue;
        // A value that can't be read resets scale to none and the search goes on. A readable one
        // ends it even when out of range, and RECOMP_SCALE is then not consulted.
        if ((scale = scale_value(std::string_view(arg).substr(8)))) break;
    }
    if (!scale && recomp_scale) scale = scale_value(recomp_scale);
    uint32_t value = scale.value_or(3);
    // Out-of-range values are clamped, not refused: "--scale=0" gives 1 and "--scale=9" gives 6.
    return value < 1 ? 1 : value > 6 ? 6 : value;
}

std::optional<std::string> find_default_game_folder(const GameDescription& description,
                                                    const std::optional<std::string>& own_folder) {
    // The first entry of the module table stands for the game's executable, so an empty table
    // leaves nothing to look for.
    if (description.modules.empty()) return std::nullopt;
    std::vector<std::string> candidates{"game"};
    if (own_folder) candidates.push_back(*own_folder + "/game");
    candidates.push_back(".");
    if (own_folder) candidates.push_back(*own_folder);
    for (const std::string& candidate : candidates)
        if (find_game_file(candidate, description.modules.front().file)) return candidate;
    return std::nullopt;
}

std::string choose_game_folder(const GameDescription& description, const std::vector<std::string>& args,
                               const std::optional<std::string>& own_folder) {
    // The first folder argument wins and is not checked here; a wrong path shows up in start_up's
    // check of the game files.
    for (const std::string& arg : args)
        if (is_folder_argument(arg)) return arg;
    return find_default_game_folder(description, own_folder).value_or("game");
}

LaunchChoices read_choices(const GameDescription& description, const std::vector<std::string>& args,
                           const std::optional<std::string>& own_folder) {
    LaunchChoices c;
    c.scale = choose_scale(args, std::getenv("RECOMP_SCALE"));
    c.folder = choose_game_folder(description, args, own_folder);
    for (const std::string& arg : args) {
        if (equals_ignoring_case(arg, "--fullscreen")) c.fullscreen = true;
        if (equals_ignoring_case(arg, "--drawing=processor")) c.processor_drawing = true;
    }
    // Index 0 is also the answer when the list is empty, so users of these two indexes must check
    // them against the list's size, as game_command_line does.
    c.renderer = choose_option(description.renderers, args, "--renderer=").value_or(0);
    c.language = choose_option(description.languages, args, "--language=").value_or(0);
    // add_ons and option_values get one entry per add-on and per setting, in the description's
    // order; the position alone links a choice to its entry.
    for (const AddOn& add_on : description.add_ons) {
        bool chosen = false;
        for (const std::string& arg : args) chosen |= equals_ignoring_case(arg, add_on.flag);
        c.add_ons.push_back(chosen);
    }
    for (const GameSetting& setting : description.settings)
        c.option_values.push_back(find_mod_argument(setting, args).value_or(setting.default_choice));
    return c;
}

std::vector<std::string> passed_over_choices(const GameDescription& description, const std::vector<std::string>& args) {
    std::vector<std::string> lines;
    add_passed_over(description.renderers, args, "--renderer=", lines);
    add_passed_over(description.languages, args, "--language=", lines);
    return lines;
}

void publish_choices(const LaunchChoices& choices) {
    set_env("RECOMP_SCALE", std::to_string(choices.scale));
    if (choices.fullscreen) set_env("RECOMP_FULLSCREEN", "1");
    // A RECOMP_GLIDE already in the environment, even an empty one, wins over the choice of
    // processor drawing.
    if (choices.processor_drawing && !std::getenv("RECOMP_GLIDE")) set_env("RECOMP_GLIDE", "cpu");
}

// Drops every renderer and language switch from the default command line, then appends the chosen
// ones. If the renderers have the switches "-x" and "-y", the default "-a -x -b" with the second
// one chosen becomes "-a -b -y".
std::string game_command_line(const GameDescription& description, const LaunchChoices& choices) {
    auto is_switch = [&](std::string_view word) {
        for (const RendererOption& r : description.renderers)
            if (equals_ignoring_case(word, r.switch_)) return true;
        for (const LanguageOption& l : description.languages)
            if (equals_ignoring_case(word, l.switch_)) return true;
        return false;
    };
    std::vector<std::string> words;
    std::string word;
    // Runs one step past the end, where a made-up space closes the last word. Runs of white space
    // collapse, and quotes have no special meaning.
    for (size_t i = 0; i <= description.default_command_line.size(); ++i) {
        char c = i < description.default_command_line.size() ? description.default_command_line[i] : ' ';
        if (is_space(c)) {
            if (!word.empty() && !is_switch(word)) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (choices.renderer < description.renderers.size()) words.push_back(description.renderers[choices.renderer].switch_);
    if (choices.language < description.languages.size()) words.push_back(description.languages[choices.language].switch_);
    std::string line;
    for (const std::string& w : words) {
        if (!line.empty()) line += ' ';
        line += w;
    }
    return line;
}

std::string disc_failure_message(const GameDescription& description, const std::string& folder,
                                 const std::string& failure) {
    // Some failures end their own sentence ("... Move or delete it."); the others get their period here.
    std::string sentence = failure;
    if (!sentence.ends_with('.')) sentence += '.';
    return description.title + " can't use this disc image:\n" + folder + "\n\n" + sentence + "\n\n" +
           description.title + " needs " + description.release + ".";
}

int run_program(const GameDescription& description, const std::vector<std::string>& args) {
    install_failure_hook(description.title);
    // Before any thread and before SDL, which leaves signals alone that the program catches.
    install_quit_signals();
    take_write_signals_as_failed_writes();
    try {
        return start_up(description, args);
    } catch (const RuntimeFailure& failure) {
        write_crash_log(failure);
        // Only failures on the main thread end here; one caught in the game thread makes start_up
        // answer 1 instead.
        return 101;
    }
}

}  // namespace recomp
