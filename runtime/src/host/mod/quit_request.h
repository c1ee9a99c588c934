// The player's request to stop the run from outside the window: Ctrl+C in the terminal (SIGINT) or SIGTERM. It
// ends the run in every mode, with a window, without one (no display, no video driver), in the launcher and
// headless, as closing the window does; the window's close and these signals end the run through one place,
// end_run_at_quit.
//
// The program catches both signals from its start, so SDL, which turns them into its quit event when it finds
// them uncaught, leaves them to us: its quit event then only ever comes from the window. While the game thread
// runs the game, a signal is not acted on where it lands (the game may be in the middle of writing a saved game,
// a setting or the automation's picture): the window update takes it at the game's next message poll, flip or
// buffer swap, between the game's calls, where every write the game and the automation began is done, and once
// the game holds no file open for writing (it writes its settings in place, in several writes): the game's next
// turn of its loop. The game's waits (Sleep, WaitMessage) take it too, under the same rule: at their start, and at
// once when it comes during the wait, which it wakes (the game pauses 1.5 s at its start, and longer elsewhere);
// a wait that cannot take it (a file open for writing) lasts as long as the game asked. The same holds while the
// start-up writes the launcher's picture for scripts. Elsewhere (the start-up, the launcher, the file checks, a
// disc image's unpacking into a folder of its own) nothing is left half written, and a signal ends the run where
// it lands. A second signal while the first still waits to be taken (a game that no longer polls) ends the run at
// once.
//
// A game stuck where it cannot take the signal would hold the run for ever on one signal, and a player's single
// Ctrl+C, or the one SIGTERM that `timeout` or a session's end sends, would never end it: the game's thread held
// inside a call of ours that does not come back (the open of a file or device that never answers, a write to an
// output nobody reads, a pipe or a terminal), or inside the start-up before the game's first instruction. So a
// watch on a thread of its own, from the first signal on, looks at the game's thread every tenth of a second: the
// game is stuck once it has made no move for kStuckGameSeconds, counted from the signal at the earliest. A move is
// the beginning or the end of a call of a Windows service, a look for the signal (its polls, flips, buffer swaps,
// the question dialog's turns, its waits), and the beginning and end of one of its waits; while it is in a wait it
// is not stuck, however long it asked for. Nor is it stuck while it reads or writes a regular file or changes the
// folder (a file of the game folder through the file services, its renames, deletes and syncs, the registry's file,
// a music track, the program's own files: RegularFileCall in sys/regular_file.h), as long as the disk takes up to
// kFileCallWaitSeconds from the signal: a run cut off inside the write of a saved game, the settings or the rename
// of the new save onto its slot would leave the save half written or not in its place; the run ends by the signal
// at the game's next look for it after the file's close, or at once at a second signal. Past that wait a call that
// has not come back (a file server that stopped answering) is waited for no longer: the game still inside it is
// stuck once it has made no move for kStuckGameSeconds since the wait ended. A stuck game's run ends by the signal,
// file open for writing or not: it would not come back to write the rest. A game that goes on turning its loop,
// or calling the services, with a file open for writing makes moves all the while: its signal waits for the
// file's close as ever. A game held in a loop of its own code that calls nothing makes no move either, and is
// ended the same way. The watch ends the run without the end report (the functions-run record reads what a game
// thread that is not stuck would be changing), as the script's watchdog does, and flushes standard output only
// when no thread stays inside it for a second.
//
// The status: a run stopped by a signal ends by that signal, with the system's own action for it, as an
// uncaught one would have ended it (and as it always did headless), after the end of the run's usual
// bookkeeping (standard output flushed, the functions-run record written). Whoever started the program sees
// that it was stopped and by which signal: a shell gives 130 for Ctrl+C and 143 for SIGTERM, and a shell script
// that a player stops with Ctrl+C stops too rather than going on with its next command. Status 0, which a closed
// window gives, would tell a caller that the run ended as the player meant it to; a signal says who stopped it.
// With a window and in the launcher this is a change: SDL's quit event, which the signals became there, ended
// such a run as a closed window, with 0.
// A run whose signals were ignored when it started (a job started in the background by a shell) keeps them
// ignored.
#pragma once

#include <atomic>
#include <cstdint>

#include "cpu/context.h"

namespace recomp {

// How long the game's thread makes no move, with a signal waiting, before the watch ends its run as stuck.
inline constexpr double kStuckGameSeconds = 3.0;

// How long from the first signal the watch waits for a game inside a file call (RegularFileCall) before it takes it
// for stuck as any other: long enough for any real slow disk or file server to finish the write of a saved game,
// its flush and its rename (seconds at worst, on a busy USB stick or a loaded server), short enough that a call
// that never comes back (a file server that stopped answering) does not hold the run for good on one signal.
inline constexpr double kFileCallWaitSeconds = 60.0;

// For tests: the watch's wait for a file call, in seconds from the signal (kFileCallWaitSeconds until set), so that
// a test of a call that never ends need not last a minute. Set before the signal.
void set_file_call_wait(double seconds);

// Catches SIGINT and SIGTERM for the whole process; the start-up calls it first, before any other thread and
// before SDL. Calling it again changes nothing.
void install_quit_signals();

// While held, a signal waits for take_quit_request or for the release, which ends the run by a signal still
// waiting, or for the watch of a stuck game. The start-up holds them from just before the game thread starts
// until it ended, and while it writes the launcher's picture for scripts. The first hold starts the watch.
void hold_quit_signals();
void release_quit_signals();

// The signal that waits to be taken, or 0.
int quit_signal_waiting();

// Whether a signal, were one waiting, could be taken now: the game holds no file open for writing.
bool quit_signal_could_be_taken(CpuContext& ctx);

// Ends the run when a signal waits and could be taken (the window update's first step, each turn of the question
// dialog, and the game's waits before and after they wait).
void take_quit_request(CpuContext& ctx);

// Sleeps about ns nanoseconds on the system's clock, or less for a quit signal: one that waits as the sleep
// begins ends it at once, and the handler of one that comes meanwhile wakes it, wherever it lands. Answers the
// seconds slept. The kernel's sleep for the game's waits that could take a signal now (quit_signal_could_be_taken),
// which take it as the sleep ends; a wait that could not sleeps its length without it.
double sleep_unless_quit_signal(uint64_t ns);

// The game thread's moves so far, read by the watch.
inline std::atomic<uint64_t> g_game_moves{0};

// A move of the game's thread, for the watch of a stuck game: each call of a service notes one as it begins and as
// it ends (the dispatcher), each look for the signal one (take_quit_request). Only the game's thread moves, so a
// plain load and store count it, as cheap as a counter of its own.
inline void note_game_move() {
    g_game_moves.store(g_game_moves.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// The game's thread in one of its waits (Sleep, WaitMessage) for the object's lifetime, its beginning and end
// moves: a wait the game asked for, not stuck however long.
class GameWait {
public:
    GameWait();
    ~GameWait();
    GameWait(const GameWait&) = delete;
    GameWait& operator=(const GameWait&) = delete;
};

// The seconds from the first signal to the watch's latest look at the game's thread (0 before the first signal or
// without a watch): what the watch has seen of the game since, for tests.
double quit_watch_seconds();

// The one end of a quit: signal 0 is the window's close (status 0), otherwise the run ends by that signal.
[[noreturn]] void end_run_at_quit(int signal);

}  // namespace recomp
