// The C runtime layer's export tables. Each family file enters the exports it serves, by the exact export name
// ("strlen", "??2@YAPAXI@Z"), next to their implementation:
//
//   CRT_EXPORT("msvcrt.dll", "strlen", crt_strlen);
//   CRT_DATA("msvcrt.dll", "_acmdln", init_acmdln);
//
// When a module of that name is loaded, every function export the tables know gets its host function entered
// in the guest function table at the export's guest address, and every data export is initialised in place.
// An export that no table serves keeps no entry: a call of it fails with the dispatcher's message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/context.h"
#include "cpu/registration.h"
#include "loader/running_module.h"

namespace recomp::crt {

// Initialises a data export at its guest address.
using CrtDataInit = void (*)(CpuContext& ctx, uint32_t address);

struct CrtExportRegistration {
    CrtExportRegistration(const char* dll, const char* name, GuestFn fn);
};
struct CrtDataRegistration {
    CrtDataRegistration(const char* dll, const char* name, CrtDataInit init);
};

// The host function the layer serves for an export of dll (lower case), or nullptr.
GuestFn find_crt_function(std::string_view dll, std::string_view name);
// Whether the layer serves the export (as a function or as data).
bool crt_serves(std::string_view dll, std::string_view name);
// Every export name the layer serves for dll, functions first, then data.
std::vector<std::string> crt_function_names(std::string_view dll);
std::vector<std::string> crt_data_names(std::string_view dll);
// Whether dll (any case) is one of the DLLs the layer stands in for.
bool is_crt_dll(std::string_view dll);

// What the module-loaded hook does for one module; exposed for tests.
void install_crt_module(CpuContext& ctx, const RunningModule& module);

// The imports of the loaded modules other than the C runtime's own (host.modules, read from their import tables in guest memory) from the DLLs
// the layer stands in for that it does not serve, as display names "msvcrt.dll!name", in module order.
std::vector<std::string> unserved_crt_imports(const CpuContext& ctx);
// Adds those names to the list of unserved imports in the file RECOMP_IMPORTS names, when it is set, after the
// loader's (loader/imports_list.h).
void append_unserved_crt_imports(const CpuContext& ctx);

// The guest address of an export of a loaded module, or 0.
uint32_t loaded_export_address(const CpuContext& ctx, std::string_view dll, std::string_view name);

}  // namespace recomp::crt

#define CRT_EXPORT(dll, name, fn) \
    static const ::recomp::crt::CrtExportRegistration RECOMP_CONCAT(crt_export_, __COUNTER__){dll, name, fn}
#define CRT_DATA(dll, name, init) \
    static const ::recomp::crt::CrtDataRegistration RECOMP_CONCAT(crt_data_, __COUNTER__){dll, name, init}
