// A guest with the C runtime layer bound: module records for "msvcrt.dll" and "msvcirt.dll" whose exports are
// every name the layer serves, laid out at made-up addresses, run through the module-loaded hooks.
#pragma once

#include <map>
#include <string>

#include "loader/module_hooks.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_state.h"
#include "support/guest_fixture.h"

namespace recomp::test {

class CrtTest : public GuestTest {
protected:
    static constexpr uint32_t kCrtBase = 0x12000000u, kIrtBase = 0x13000000u;

    CrtTest() {
        add_module("msvcrt.dll", kCrtBase);
        add_module("msvcirt.dll", kIrtBase);
    }

    // The guest address of a served export.
    uint32_t fn(const std::string& name) const {
        auto it = addresses.find(name);
        if (it == addresses.end()) ADD_FAILURE() << "no export " << name;
        return it == addresses.end() ? 0 : it->second;
    }

    RunningModule& add_module(const std::string& dll, uint32_t base) {
        RunningModule m;
        m.name = dll;
        m.base = base;
        m.entry_point = base + 0x10;
        uint32_t code = base + 0x1000, data = base + 0x80000;
        for (const std::string& n : crt::crt_function_names(dll)) {
            m.exports.push_back(PeExport{n, code, 0});
            addresses[n] = code;
            code += 0x10;
        }
        for (const std::string& n : crt::crt_data_names(dll)) {
            m.exports.push_back(PeExport{n, data, 0});
            addresses[n] = data;
            data += 0x100;
        }
        ctx.host->modules.push_back(m);
        run_module_loaded_hooks(ctx, ctx.host->modules.back());
        return ctx.host->modules.back();
    }

    crt::CrtState& state() { return crt::crt_state(ctx); }

    std::map<std::string, uint32_t> addresses;
};

}  // namespace recomp::test
