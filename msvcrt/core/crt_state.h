// What the C runtime layer keeps between calls: one group of the host state (host.group<CrtState>()).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cpu/context.h"
#include "host/mod/host_state.h"

namespace recomp::crt {

// How the run ends once the C runtime's exit has run its exit list. Unset: the kernel's ExitProcess.
using ProcessExit = void (*)(CpuContext& ctx, uint32_t code);

// One low-level file descriptor: the kernel handle behind it.
struct CrtFile {
    uint32_t handle = 0;
    bool text = false;
    bool append = false;
};

struct CrtState {
    uint32_t rand_state = 1;
    uint32_t strtok_next = 0;
    uint32_t errno_cell = 0;             // guest word behind _errno(), made on first use
    uint32_t scratch = 0;                // 32 guest bytes for out-arguments of kernel calls
    std::vector<uint32_t> exit_list;     // _onexit / atexit routines, in registration order
    bool exiting = false;
    std::map<int, CrtFile> files;        // descriptors from 3 up; 0, 1, 2 are the standard streams
    int next_fd = 3;
    uint32_t exe_base = 0;               // the executable's base, from its module record
    uint32_t exe_entry = 0;              // and its entry point
    uint32_t cmdline = 0;                // the command line after the program name, in the guest heap
    uint32_t argc = 0, argv = 0, environment = 0;  // what __getmainargs answers
    uint32_t tm_block = 0;               // the struct tm that gmtime and localtime answer
    ProcessExit process_exit = nullptr;  // tests replace the end of the run
    uint32_t cout = 0, cerr = 0, clog = 0;         // the stream library's standard stream objects
    std::map<uint32_t, std::string> stream_lines;  // text written to a stream object, waiting for its line end
    std::map<std::string, GuestFn> kernel_overrides;  // tests stand in for kernel services by name
};

inline CrtState& crt_state(CpuContext& ctx) { return ctx.host_state().group<CrtState>(); }

}  // namespace recomp::crt
