// The sine and arctangent tables, read once per process from the maths directory.
#include "cpu/registration.h"
#include "engine/startup/engine_layout.h"
#include "engine/startup/engine_services.h"

namespace engine {

using namespace recomp;

namespace {

// Reads one maths file into its area. A file longer than the area is refused like a missing one.
bool load_table(CpuContext& ctx, EngineBuild build, uint32_t here, uint32_t config, uint32_t file_name, uint32_t area,
                uint32_t area_size, uint32_t failed_text) {
    StackLocals path(ctx, kPathBufferSize);
    if (!compose_data_path(ctx, build, here, path.at(), config + kConfigMathDir, file_name)) {
        report_failure(ctx, build, here, failed_text);
        return false;
    }
    if (data_file_size(ctx, build, here, path.at()) > area_size ||
        service(ctx, build, Service::load_file, here, {path.at(), area}) == 0) {
        report_failure(ctx, build, here, failed_text, path.at());
        return false;
    }
    return true;
}

}  // namespace

// int load_math_tables(EngineConfig* config in EAX): 1 when the tables are in place, 0 after a message. The
// mark is set before the files are read, so only the first call of the process reads them.
ENGINE_FUNCTION(load_math_tables) {
    KeptGeneralRegisters kept(ctx);
    uint32_t config = ctx.eax;
    uint32_t loaded = 1;
    if (read16(ctx, at::math_tables_loaded[build]) == 0) {
        write16(ctx, at::math_tables_loaded[build], 1);
        if (!load_table(ctx, build, here, config, at::sine_file_name[build], at::sine_table[build], kSineTableBytes,
                        at::sine_failed_text[build]) ||
            !load_table(ctx, build, here, config, at::arctangent_file_name[build], at::arctangent_table[build],
                        kArctangentTableBytes, at::arctangent_failed_text[build]))
            loaded = 0;
    }
    return_cdecl(ctx, loaded);
}

}  // namespace engine
