// Mutex names held for the game folder across processes. The game makes itself a named mutex at its start and ends
// at once where the name already exists, so that a player who starts it twice (a double click, the launcher twice)
// does not run two copies that write one folder's settings, saved games and registry file at the same time. On its
// own system that name lives in the system; here the name is held through a lock of the system's on a file of the
// game folder, which the system gives up with the process however it ends (a crash, SIGKILL): no lock is ever left
// behind. Within one run a name stays the run's own and is never refused; two folders are two sets of names.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace recomp {

// What taking a name for the folder found.
struct FolderMutexTake {
    bool held_elsewhere = false;  // another process holds the name for the folder
    pid_t holder = 0;             // that process's id where its lock file tells it, else 0
    bool held = false;            // this run holds the name now, through its lock file (taken now or before)
};

// The names this run holds, each through the open descriptor of its lock file; the run's end closes them and so
// gives the names up, and so does give_up_folder_mutexes.
class FolderMutexes {
public:
    FolderMutexes();
    ~FolderMutexes();
    FolderMutexes(const FolderMutexes&) = delete;
    FolderMutexes& operator=(const FolderMutexes&) = delete;

    // What the run said of the last name it found held by another process for the folder ("the game already runs
    // on this game folder (/g), in process 12"), for the report of a game that ends for it; empty for none.
    std::string held_elsewhere;

private:
    friend FolderMutexTake take_folder_mutex(FolderMutexes&, const std::string&, const std::string&);
    friend void give_up_folder_mutexes();
    // Changed under the process's lock of every run's names (folder_mutex.cpp): a process that ends may give them
    // up from another thread than the run's own.
    std::map<std::string, int> held_;
};

// The lock file of a mutex name in the game folder: recomp-mutex-, the first 16 hexadecimal digits of the SHA-256
// digest of the name's bytes, and .lock. Whatever the name holds (separators, "..", any byte), the file is a plain
// name directly in the folder.
std::string folder_mutex_file(const std::string& game_folder, const std::string& name);

// Takes the name for the game folder unless another process holds it. A name this run holds already is taken
// again; one that cannot be held (a folder that cannot be written, a link or anything but a regular file at the
// lock file's name, a file system without such locks) is left to the run alone, as if no other process were there.
// An empty folder holds no names.
FolderMutexTake take_folder_mutex(FolderMutexes& mutexes, const std::string& game_folder, const std::string& name);

// Gives up at once every name that a run of this process holds, from any thread: the process is ending, though it
// may still show its end (the message box of a game that ended while starting, or of a failure) until the player
// closes it. A copy of the game started meanwhile on the folder is not told that the game runs there, since none
// does. A run that makes a name again afterwards takes it anew.
void give_up_folder_mutexes();

}  // namespace recomp
