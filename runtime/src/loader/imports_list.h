// The list of the imports that no service serves, for the person who runs the program: written to the file that
// RECOMP_IMPORTS names, when it is set, one name a line. The loader writes the list in place of what the file held;
// the C runtime's layer, as the game starts, adds the names of its DLLs that it finds it does not serve.
//
// The file is written whatever the name is (a file, /dev/stderr, a pipe), as a shell's redirection writes to what
// it names, and never read: what the run has written to it is kept with the run, so that a terminal or a pipe,
// whose length cannot be looked at, gets each name on a line of its own as a file does, and a named pipe is only
// ever opened for writing (an open for reading would wait for a writer that never comes).
#pragma once

#include <string>
#include <vector>

#include "host/mod/host_state.h"

namespace recomp {

// The loader's list: the names, one a line, in place of what the file held (none, for an empty file).
void write_imports_list(HostState& host, const std::vector<std::string>& names);

// More names of the same run, after those written already, each on a line of its own. Nothing is opened for none.
void add_to_imports_list(HostState& host, const std::vector<std::string>& names);

}  // namespace recomp
