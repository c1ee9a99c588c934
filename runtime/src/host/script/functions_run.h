// The record of the translated functions a run called, for the measure of what the whole-run tests reach
// (tools/whole-run-coverage). With RECOMP_COVERAGE naming a folder, the calls are counted from the start of the
// run, and as the process ends (end_process) it writes a file of its own into that folder, functions-PID.txt, or
// functions-PID-N.txt (N from 2) when a record of another process of that id is there already: the line
// "program PATH" (the program file), then one line per function, "ADDRESS KIND RAN IN_PLACE OFFSET NAME":
// - ADDRESS, the hexadecimal guest address;
// - KIND, "function" for a translation that is the table entry of its address, "replacement" for a hand-written
//   replacement that is, and "replaced" for the translation that a replacement takes the place of (no entry of
//   its own; the replacement may call it by name); the functions come in that order;
// - RAN, 1 when the function's own code was entered (its trace entry, enter or enter_replacement), else 0;
// - IN_PLACE, 1 when a caller performed the translation's effect in place (enter_in_place), else 0 (always 0
//   for a replacement);
// - OFFSET, the hexadecimal offset of its code in the program file, by which a tool finds its source file;
// - NAME, its name (which may hold blanks);
// then the line "end", without which the record was cut short (a full disk), and the tool refuses it.
// The script's "profile" and "hits" keep the count going.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "cpu/context.h"

namespace recomp {

// The last line of every record.
inline constexpr const char* kFunctionsRunEnd = "end";

struct FunctionsRunRecord {
    std::string folder;  // empty when the run keeps no record
    // The addresses counted before the last "profile" cleared the counts, of each kind.
    std::unordered_set<uint32_t> entered, performed_in_place, replacement_entered;
};

// Reads RECOMP_COVERAGE; when it names a folder, turns the call count on and has end_process write the record.
void start_functions_run_record(CpuContext& ctx);
bool keeps_functions_run_record(CpuContext& ctx);
// Keeps the addresses counted so far, before the counts are cleared.
void keep_functions_run(CpuContext& ctx);
// The record's text: the registrations with the addresses called (counted now or kept).
std::string functions_run_text(CpuContext& ctx);
// Writes the record into its folder as a new file, functions-PID.txt or the first free functions-PID-N.txt, never
// over another record (what end_process does when the run keeps one). Answers the file's path, empty when no file
// could be made (said on standard error, as is a record cut short).
std::string write_functions_run_record(CpuContext& ctx);

}  // namespace recomp
