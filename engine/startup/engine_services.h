// How the engine reaches its service library and composes its start-up paths and messages; shared by the
// start-up routines of both builds.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "cpu/engine_builds.h"
#include "cpu/guest_calls.h"
#include "engine/engine_addresses.h"

namespace engine {

// The services in the order of the engine's import slots.
enum class Service : uint32_t {
    alloc,
    free,
    close,
    eof,
    report_error,
    open,
    read,
    load_file,
    seek,
    makepath,
    memset,
    strcat,
    strcmp,
    strcpy
};

inline constexpr uint32_t kPathBufferSize = 260;
inline constexpr uint32_t kMessageBufferSize = 0x15c;  // the room before the next global (engine_addresses.h)

// A service call through the build's import slot (cdecl). Answers eax.
uint32_t service(recomp::CpuContext& ctx, recomp::EngineBuild build, Service which, uint32_t return_to,
                 std::initializer_list<uint32_t> args);

// Composes the message of a failed start-up step in message_buffer (the text, then for a file the path and the
// common suffix) and hands it to the error-report service with error_reports_shown. A message that would not
// fit the buffer is cut to it. Without the suffix, `path` is any second text.
void report_failure(recomp::CpuContext& ctx, recomp::EngineBuild build, uint32_t return_to, uint32_t text,
                    uint32_t path = 0, bool with_suffix = true);

// Composes the path of a data file into a 260-byte buffer: the engine's short text as drive and extension, the
// directory (a field of EngineConfig) and the file name. A path that would not fit is refused: false, and the
// buffer holds an empty text.
bool compose_data_path(recomp::CpuContext& ctx, recomp::EngineBuild build, uint32_t return_to, uint32_t buffer,
                       uint32_t directory, uint32_t file_name);

// The size of the file at path as the service library's file information gives it (0 when it can't be opened).
uint32_t data_file_size(recomp::CpuContext& ctx, recomp::EngineBuild build, uint32_t return_to, uint32_t path);

// The general registers an internal routine hands back as it found them (all but those it answers in).
class KeptGeneralRegisters {
public:
    explicit KeptGeneralRegisters(recomp::CpuContext& ctx)
        : ctx_(ctx), ebx_(ctx.ebx), ecx_(ctx.ecx), edx_(ctx.edx), esi_(ctx.esi), edi_(ctx.edi), ebp_(ctx.ebp) {}
    ~KeptGeneralRegisters() {
        ctx_.ebx = ebx_;
        ctx_.ecx = ecx_;
        ctx_.edx = edx_;
        ctx_.esi = esi_;
        ctx_.edi = edi_;
        ctx_.ebp = ebp_;
    }
    KeptGeneralRegisters(const KeptGeneralRegisters&) = delete;
    KeptGeneralRegisters& operator=(const KeptGeneralRegisters&) = delete;

private:
    recomp::CpuContext& ctx_;
    uint32_t ebx_, ecx_, edx_, esi_, edi_, ebp_;
};

// A block on the guest stack for the routine's locals, given back when the routine is done with it.
class StackLocals {
public:
    StackLocals(recomp::CpuContext& ctx, uint32_t size) : ctx_(ctx), size_((size + 3) & ~3u) {
        ctx_.esp -= size_;
        base_ = ctx_.esp;
    }
    ~StackLocals() { ctx_.esp += size_; }
    uint32_t at(uint32_t offset = 0) const { return base_ + offset; }
    StackLocals(const StackLocals&) = delete;
    StackLocals& operator=(const StackLocals&) = delete;

private:
    recomp::CpuContext& ctx_;
    uint32_t size_, base_ = 0;
};

}  // namespace engine
