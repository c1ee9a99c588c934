/*
 * Calls the engine's service library through import slots, and builds on those calls to report
 * failures, compose file paths and measure files. Text lengths are checked before a service writes
 * into a fixed guest buffer, because the copying services are given no size.
 */
#include "engine/startup/engine_services.h"

#include <string>

#include "host/mod/guest_string.h"
#include "oskval/service_library/oskval_layout.h"

namespace engine {

using namespace recomp;

// The enum value is the slot's index, so the enumerators must keep the import order: makepath,
// value 9, lies 36 bytes into the table.
uint32_t service(CpuContext& ctx, EngineBuild build, Service which, uint32_t return_to,
                 std::initializer_list<uint32_t> args) {
    uint32_t slot = at::service_slots[build] + 4 * static_cast<uint32_t>(which);
    return call_cdecl_at(ctx, import_target(ctx, slot), return_to, args);
}

void report_failure(CpuContext& ctx, EngineBuild build, uint32_t return_to, uint32_t text, uint32_t path,
                    bool with_suffix) {
    uint32_t buffer = at::message_buffer[build];
    uint32_t suffix = path != 0 && with_suffix ? at::file_failure_suffix[build] : 0;
    uint64_t length = guest_strlen(ctx, text);
    if (path != 0) length += guest_strlen(ctx, path);
    if (suffix != 0) length += guest_strlen(ctx, suffix);
    // Strictly less leaves a byte for the terminating zero: with a 348-byte buffer, 347 characters
    // go through the services, while 348 are joined on the host and cut to 347.
    if (length < kMessageBufferSize) {
        service(ctx, build, Service::strcpy, return_to, {buffer, text});
        if (path != 0) {
            service(ctx, build, Service::strcat, return_to, {buffer, path});
            if (suffix != 0) service(ctx, build, Service::strcat, return_to, {buffer, suffix});
        }
    } else {
        std::string message = read_guest_bytes(ctx, text);
        if (path != 0) message += read_guest_bytes(ctx, path);
        if (suffix != 0) message += read_guest_bytes(ctx, suffix);
        message.resize(kMessageBufferSize - 1);
        copy_to_guest(ctx, buffer, message.c_str(), kMessageBufferSize);
    }
    int32_t shown = read_i16(ctx, at::error_reports_shown[build]);
    service(ctx, build, Service::report_error, return_to, {buffer, static_cast<uint32_t>(shown)});
}

bool compose_data_path(CpuContext& ctx, EngineBuild build, uint32_t return_to, uint32_t buffer, uint32_t directory,
                       uint32_t file_name) {
    uint32_t part = at::path_part_text[build];
    // The path is measured on the host first; 259 characters and their zero just fill the 260
    // bytes.
    if (oskval::compose_path(ctx, part, directory, file_name, part).size() >= kPathBufferSize) {
        write8(ctx, buffer, 0);
        return false;
    }
    service(ctx, build, Service::makepath, return_to, {buffer, part, directory, file_name, part});
    return true;
}

uint32_t data_file_size(CpuContext& ctx, EngineBuild build, uint32_t return_to, uint32_t path) {
    constexpr uint32_t kInformationSize = 52, kSizeLow = 36;
    StackLocals info(ctx, kInformationSize);
    fill_guest(ctx, info.at(), 0, kInformationSize);
    uint32_t handle = service(ctx, build, Service::open, return_to, {path});
    uint32_t size = 0;
    // A negative handle means the open failed; the query is then skipped and size stays 0, as it
    // does when the query answers 0.
    if (static_cast<int32_t>(handle) >= 0 &&
        call_stdcall_at(ctx, import_target(ctx, oskval::kGetFileInformationSlot), return_to, {handle, info.at()}) != 0)
        size = read32(ctx, info.at(kSizeLow));
    service(ctx, build, Service::close, return_to, {handle});
    return size;
}

}  // namespace engine
