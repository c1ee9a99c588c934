// The resource database: the model file, loaded whole, and its name index, which registers model i under
// handle i and keeps its name in ResourceEntry i; and entry 2, the lookup of a handle by name.
#include "cpu/registration.h"
#include "engine/startup/engine_layout.h"
#include "engine/startup/engine_services.h"
#include "host/mod/guest_heap.h"

namespace engine {

using namespace recomp;

namespace {

// The reads of the index; each failed one ends the load with its own message.
struct IndexReads {
    uint32_t length, name, tail, byte, offset;
};

class IndexLoad {
public:
    IndexLoad(CpuContext& ctx, EngineBuild build, uint32_t here) : ctx_(ctx), build_(build), here_(here) {}

    // Reads count bytes of the index; a failed read, or a read that meets the end of the file before its
    // first byte, reports `text` with the index path. A length of 0 reads nothing and always succeeds.
    bool read(uint32_t handle, uint32_t buffer, uint32_t count, uint32_t text, uint32_t path, bool at_record_start) {
        if (service(ctx_, build_, Service::read, here_, {handle, buffer, count}) == 0 ||
            (count != 0 && !at_record_start && service(ctx_, build_, Service::eof, here_, {handle}) != 0)) {
            report_failure(ctx_, build_, here_, text, path);
            return false;
        }
        return true;
    }

private:
    CpuContext& ctx_;
    EngineBuild build_;
    uint32_t here_;
};

// The model file into model_data: the block already held when the file fits it, else a new one (the old block
// then goes back). Answers false after the model file's message.
bool load_model_file(CpuContext& ctx, EngineBuild build, uint32_t here, uint32_t config) {
    StackLocals path(ctx, kPathBufferSize);
    uint32_t failed = at::model_file_failed_text[build];
    if (!compose_data_path(ctx, build, here, path.at(), config + kConfigResourceDir, at::model_file_name[build])) {
        report_failure(ctx, build, here, failed);
        return false;
    }
    uint32_t held = read32(ctx, at::model_data[build]);
    if (held != 0) {
        bool heap_block = held >= kHeapBase + 16 && held < kHeapEnd;
        uint32_t room = heap_block ? guest_block_length(ctx, held) : 0;
        if (data_file_size(ctx, build, here, path.at()) > room) {
            service(ctx, build, Service::free, here, {held});
            held = 0;
            write32(ctx, at::model_data[build], 0);
        }
    }
    uint32_t loaded = service(ctx, build, Service::load_file, here, {path.at(), held});
    write32(ctx, at::model_data[build], loaded);
    if (loaded == 0) {
        report_failure(ctx, build, here, failed, path.at());
        return false;
    }
    return true;
}

template <EngineBuild build>
bool load_database(CpuContext& ctx, uint32_t here, uint32_t config, uint32_t names) {
    if (read32(ctx, at::resource_table[build]) == 0) {
        uint32_t table = service(ctx, build, Service::alloc, here, {kResourceSlots * kResourceEntrySize});
        if (table == 0) {
            report_failure(ctx, build, here, at::resource_table_failed_text[build]);
            return false;
        }
        write32(ctx, at::resource_table[build], table);
        service(ctx, build, Service::memset, here, {table, 0, kResourceSlots * kResourceEntrySize});
    }
    if (!load_model_file(ctx, build, here, config)) return false;

    StackLocals locals(ctx, kPathBufferSize + 8);
    uint32_t path = locals.at(), word = locals.at(kPathBufferSize);
    if (!compose_data_path(ctx, build, here, path, config + kConfigResourceDir, at::index_file_name[build])) {
        report_failure(ctx, build, here, at::index_open_failed_text[build]);
        return false;
    }
    uint32_t handle = service(ctx, build, Service::open, here, {path});
    if (static_cast<int32_t>(handle) < 0) {
        report_failure(ctx, build, here, at::index_open_failed_text[build], path);
        return false;
    }
    IndexLoad index(ctx, build, here);
    auto fail = [&] {
        service(ctx, build, Service::close, here, {handle});
        return false;
    };

    // First pass: count the records.
    uint32_t count = 0;
    for (;;) {
        write32(ctx, word, 0);
        if (!index.read(handle, word, 4, at::count_read_length_failed_text[build], path, true)) return fail();
        if (service(ctx, build, Service::eof, here, {handle}) != 0) break;
        uint32_t length = read32(ctx, word);
        if (length >= 0x10000) {
            report_failure(ctx, build, here, at::name_length_failed_text[build], at::name_length_failed_tail[build],
                           false);
            return fail();
        }
        if (!index.read(handle, names, length, at::count_read_name_failed_text[build], path, false) ||
            !index.read(handle, word, 5, at::count_read_tail_failed_text[build], path, false))
            return fail();
        ++count;
    }
    write32(ctx, at::resource_count[build], count);
    if (count >= kResourceSlots) {
        report_failure(ctx, build, here, at::resource_count_failed_text[build]);
        return fail();
    }

    // Second pass: register and name every record.
    service(ctx, build, Service::seek, here, {handle, 0});
    service(ctx, build, Service::memset, here, {at::handle_table[build], 0, kHandleTableBytes});
    uint32_t model_data = read32(ctx, at::model_data[build]);
    uint32_t table = read32(ctx, at::resource_table[build]);
    for (uint32_t i = 0; i < count; ++i) {
        write32(ctx, word, 0);
        if (!index.read(handle, word, 4, at::load_read_length_failed_text[build], path, false)) return fail();
        uint32_t length = read32(ctx, word) & 0xffff;
        if (!index.read(handle, names, length, at::load_read_name_failed_text[build], path, false) ||
            !index.read(handle, word, 1, at::load_read_byte_failed_text[build], path, false) ||
            !index.read(handle, word, 4, at::load_read_offset_failed_text[build], path, false))
            return fail();
        ctx.eax = model_data + read32(ctx, word);
        ctx.edx = i;
        call(ctx, at::register_object_handle[build], here);
        uint32_t block = service(ctx, build, Service::alloc, here, {length + 1});
        if (block == 0) {
            report_failure(ctx, build, here, at::name_block_failed_text[build]);
            return fail();
        }
        uint32_t entry = table + kResourceEntrySize * i;
        write32(ctx, entry + kResourceName, block);
        write16(ctx, entry + kResourceLength, static_cast<uint16_t>(length));
        write8(ctx, names + length, 0);
        service(ctx, build, Service::strcpy, here, {block, names});
    }
    service(ctx, build, Service::close, here, {handle});
    return true;
}

}  // namespace

// int load_resource_database(EngineConfig* config in EAX): 1 when both files were read, else 0 after one
// message. The temporary name buffer goes back on every path, and the index is closed on every path.
ENGINE_FUNCTION(load_resource_database) {
    KeptGeneralRegisters kept(ctx);
    uint32_t config = ctx.eax;
    uint32_t names = service(ctx, build, Service::alloc, here, {kLongestName + 1});
    if (names == 0) {
        report_failure(ctx, build, here, at::name_buffer_failed_text[build]);
        return_cdecl(ctx, 0);
        return;
    }
    bool loaded = load_database<build>(ctx, here, config, names);
    service(ctx, build, Service::free, here, {names});
    return_cdecl(ctx, loaded ? 1 : 0);
}

// Entry 2, int rend_find_resource(const char* name): the handle of the first of the resource_count entries
// (at most the 2,500 the table has) whose name equals name, -1 when none.
ENGINE_FUNCTION(rend_find_resource) {
    uint32_t name = arg(ctx, 0);
    KeptGeneralRegisters kept(ctx);
    int32_t count = read_i32(ctx, at::resource_count[build]);
    if (count > static_cast<int32_t>(kResourceSlots)) count = kResourceSlots;
    uint32_t table = read32(ctx, at::resource_table[build]);
    int32_t found = -1;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t entry_name = read32(ctx, table + kResourceEntrySize * static_cast<uint32_t>(i) + kResourceName);
        if (service(ctx, build, Service::strcmp, here, {entry_name, name}) == 0) {
            found = i;
            break;
        }
    }
    return_cdecl(ctx, static_cast<uint32_t>(found));
}

}  // namespace engine
