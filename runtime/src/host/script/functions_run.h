// The record of the translated functions a run called, for the measure of what the whole-run tests reach
// (tools/whole-run-coverage). With RECOMP_COVERAGE naming a folder, the calls are counted from the start of the
// run, and as the process ends (end_process) it writes functions-PID.txt into that folder: the line
// "program PATH" (the program file), then one line per entry of the guest function table, "ADDRESS RAN OFFSET
// NAME" (hexadecimal guest address, 1 when it was called, else 0, the hexadecimal offset of its code in the
// program file, by which a tool finds its source file, and its name). The script's "profile" and "hits" keep
// the count going.
#pragma once

#include <string>
#include <unordered_set>

#include "cpu/context.h"

namespace recomp {

struct FunctionsRunRecord {
    std::string folder;                  // empty when the run keeps no record
    std::unordered_set<uint32_t> earlier;  // addresses called before the last "profile" cleared the counts
};

// Reads RECOMP_COVERAGE; when it names a folder, turns the call count on and has end_process write the record.
void start_functions_run_record(CpuContext& ctx);
bool keeps_functions_run_record(CpuContext& ctx);
// Keeps the addresses counted so far, before the counts are cleared.
void keep_functions_run(CpuContext& ctx);
// The record's text: the registrations with the addresses called (counted now or kept).
std::string functions_run_text(CpuContext& ctx);

}  // namespace recomp
