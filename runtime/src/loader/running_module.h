// A loaded module as the host services see it: the HostState's module list, in the order of the module table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_export.h"

namespace recomp {

struct RunningModule {
    std::string name;  // file name in lower case, e.g. "msvcrt.dll"
    std::vector<PeExport> exports;
    uint32_t base = 0;
    uint32_t entry_point = 0;   // 0 when the module has none
    bool entry_called = false;  // true for the executable from the start
};

}  // namespace recomp
