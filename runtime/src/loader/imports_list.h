// The list of the imports that no service serves, for the person who runs the program: written to the file that
// RECOMP_IMPORTS names, when it is set, one name a line, each ending with its line end. The loader writes the list
// in place of what the file held; the C runtime's layer, as the game starts, adds the names of its DLLs that it
// finds it does not serve.
//
// The file is written whatever the name is (a file, /dev/stderr, a pipe), as a shell's redirection writes to what
// it names: opened once for the run, by the loader's list, and kept open for the layer's names. A named pipe is so
// opened once, for writing, as a redirection opens it: a reader that reads it to its end (cat) gets every name of
// the run and its end as the run ends, where a second open for the layer's names would wait for a reader that has
// gone. The writes after a reader has left early (one that takes the first line, as `head -n 1`) fail, as a write of
// the list to a full disk does, and the run goes on (sys/write_signals.h). The file is never read back.
#pragma once

#include <string>
#include <vector>

#include "host/mod/host_state.h"

namespace recomp {

// The loader's list: opens the file, in place of what it held, and writes the names, one a line (none, for an
// empty file). The file stays open for the rest of the run.
void write_imports_list(HostState& host, const std::vector<std::string>& names);

// More names of the same run, after those written already, each on a line of its own, through the same open (or
// the first, where the loader wrote no list). Nothing is opened for none.
void add_to_imports_list(HostState& host, const std::vector<std::string>& names);

}  // namespace recomp
