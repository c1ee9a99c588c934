// One export of a parsed module.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace recomp {

struct PeExport {
    std::optional<std::string> name;  // none for an export by ordinal only
    uint32_t address = 0;             // guest address at the module's base
    uint32_t ordinal = 0;
};

}  // namespace recomp
