// The texture directory ("DBIN" file) and the cache of texture slots in the memory the game provides: the
// slots are set up at start-up, textures are found by name, and a texture that is used without a slot takes a
// free one or the least recently used unlocked one and is filled by the game's TextureLoader.
#include "cpu/registration.h"
#include "engine/startup/engine_layout.h"
#include "engine/startup/engine_services.h"
#include "host/mod/guest_heap.h"

namespace engine {

using namespace recomp;

namespace {

constexpr uint32_t kDirectoryMagic = 0x4e494244;  // "DBIN"

uint32_t record_of(EngineBuild build, uint32_t number) {
    return at::texture_records[build] + kTextureRecordSize * number;
}

// How many slots the held slot array has room for.
uint32_t slot_table_room(const CpuContext& ctx, uint32_t table) {
    bool heap_block = table >= kHeapBase + 16 && table < kHeapEnd;
    return heap_block ? guest_block_length(ctx, table) / 4 : 0;
}

}  // namespace

// int init_texture_cache(EngineConfig* config in EAX): 1, or 0 after a message. A count below 1 leaves the
// cache without slots; the slot array of an earlier start-up is kept when it has room for the count, else a new
// one takes its place.
ENGINE_FUNCTION(init_texture_cache) {
    KeptGeneralRegisters kept(ctx);
    uint32_t config = ctx.eax;
    int32_t slots = read_i32(ctx, config + kConfigTextureSlots);
    write32(ctx, at::texture_slot_count[build], static_cast<uint32_t>(slots));
    uint32_t result = 1;
    if (slots > static_cast<int32_t>(kTextureRecords)) {
        report_failure(ctx, build, here, at::slot_count_failed_text[build]);
        result = 0;
    } else if (slots >= 1) {
        uint32_t count = static_cast<uint32_t>(slots);
        uint32_t table = read32(ctx, at::texture_slot_table[build]);
        if (table != 0 && slot_table_room(ctx, table) < count) {
            service(ctx, build, Service::free, here, {table});
            table = 0;
            write32(ctx, at::texture_slot_table[build], 0);
        }
        if (table == 0) {
            table = service(ctx, build, Service::alloc, here, {4 * count});
            write32(ctx, at::texture_slot_table[build], table);
        }
        if (table == 0) {
            report_failure(ctx, build, here, at::slot_table_failed_text[build]);
            result = 0;
        } else {
            fill_guest(ctx, table, 0, 4 * count);
        }
    }
    return_cdecl(ctx, result);
}

// int load_texture_directory(EngineConfig* config in EAX): 1, or 0 after a message. A failed read marks the
// load as failed and the reading goes on; an entry whose number is 300 or more, or a directory that ends before
// its count, is refused in the same way.
ENGINE_FUNCTION(load_texture_directory) {
    KeptGeneralRegisters kept(ctx);
    uint32_t config = ctx.eax;
    StackLocals locals(ctx, kPathBufferSize + 4);
    uint32_t path = locals.at(), word = locals.at(kPathBufferSize);
    if (!compose_data_path(ctx, build, here, path, config + kConfigTextureDir, at::texture_directory_name[build])) {
        report_failure(ctx, build, here, at::directory_open_failed_text[build]);
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t handle = service(ctx, build, Service::open, here, {path});
    if (static_cast<int32_t>(handle) < 0) {
        report_failure(ctx, build, here, at::directory_open_failed_text[build], path);
        return_cdecl(ctx, 0);
        return;
    }
    bool failed = false;
    // A read that fails or finds the file at its end marks the load as failed.
    auto read = [&](uint32_t buffer, uint32_t count) {
        bool ok = service(ctx, build, Service::read, here, {handle, buffer, count}) != 0 &&
                  service(ctx, build, Service::eof, here, {handle}) == 0;
        if (!ok) failed = true;
        return ok;
    };
    uint32_t result = 1;
    write32(ctx, word, 0);
    read(word, 4);
    int32_t count = 0;
    if (read32(ctx, word) != kDirectoryMagic) {
        report_failure(ctx, build, here, at::directory_magic_failed_text[build], path);
        result = 0;
    } else {
        read(at::texture_count[build], 4);
        count = read_i32(ctx, at::texture_count[build]);
        if (count > static_cast<int32_t>(kTextureRecords)) {
            report_failure(ctx, build, here, at::directory_count_failed_text[build]);
            result = 0;
        }
    }
    for (int32_t i = 0; result == 1 && i < count; ++i) {
        if (!read(word, 4)) break;
        uint32_t number = read32(ctx, word);
        if (number >= kTextureRecords) {
            failed = true;
            break;
        }
        uint32_t record = record_of(build, number);
        read(record + kTextureName, kTextureNameSize);
        read(record + kTextureLoadA, 4);
        read(word, 4);
        write32(ctx, record + kTextureAddress, 0);
        write16(ctx, record + kTextureBoardSlot, 0xffff);
        write32(ctx, record + kTextureStamp, 0);
        write8(ctx, record + kTextureLock, 0);
        write32(ctx, record + kTextureLoadB, read32(ctx, word));
    }
    service(ctx, build, Service::close, here, {handle});
    if (result == 1 && failed) {
        report_failure(ctx, build, here, at::directory_read_failed_text[build], path);
        result = 0;
    }
    return_cdecl(ctx, result);
}

// int find_texture_by_name(const char* name in EAX): the first of the texture_count records (at most the 300
// there are) whose name equals name, -1 when none. Every other register kept.
ENGINE_FUNCTION(find_texture_by_name) {
    KeptGeneralRegisters kept(ctx);
    uint32_t name = ctx.eax;
    int32_t count = read_i32(ctx, at::texture_count[build]);
    if (count > static_cast<int32_t>(kTextureRecords)) count = kTextureRecords;
    int32_t found = -1;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t record = record_of(build, static_cast<uint32_t>(i));
        if (service(ctx, build, Service::strcmp, here, {record + kTextureName, name}) == 0) {
            found = i;
            break;
        }
    }
    return_cdecl(ctx, static_cast<uint32_t>(found));
}

// Entry 83, rend_use_texture(const char* name): the named texture becomes current and resident through the
// build's select_texture; a negative result when no texture has the name, else whatever that routine leaves.
ENGINE_FUNCTION(rend_use_texture) {
    uint32_t name = arg(ctx, 0);
    KeptGeneralRegisters kept(ctx);
    ctx.eax = name;
    call(ctx, at::find_texture_by_name[build], here);
    if (static_cast<int32_t>(ctx.eax) >= 0) call(ctx, at::select_texture[build], here);
    return_cdecl(ctx, ctx.eax);
}

namespace {

template <EngineBuild build>
uint32_t load_into_slot(CpuContext& ctx, uint32_t here, uint32_t number) {
    uint32_t counter = read32(ctx, at::texture_use_counter[build]) + 1;
    write32(ctx, at::texture_use_counter[build], counter);
    int32_t best_stamp = static_cast<int32_t>(counter);
    int32_t slots = read_i32(ctx, at::texture_slot_count[build]);
    uint32_t table = read32(ctx, at::texture_slot_table[build]);
    uint32_t room = slot_table_room(ctx, table);
    if (room != 0 && slots > static_cast<int32_t>(room)) slots = static_cast<int32_t>(room);
    int32_t chosen = -1;
    bool free_slot = false;
    for (int32_t s = 0; number < kTextureRecords && s < slots; ++s) {
        uint32_t owner = read32(ctx, table + 4 * static_cast<uint32_t>(s));
        if (owner == 0) {
            chosen = s;
            free_slot = true;
            break;
        }
        int32_t stamp = read_i32(ctx, owner + kTextureStamp);
        if (stamp <= best_stamp && read8(ctx, owner + kTextureLock) == 0) {
            best_stamp = stamp;
            chosen = s;
        }
    }
    uint32_t texels = 0;
    if (chosen >= 0) {
        uint32_t slot_entry = table + 4 * static_cast<uint32_t>(chosen);
        if (!free_slot) write32(ctx, read32(ctx, slot_entry) + kTextureAddress, 0);
        uint32_t record = record_of(build, number);
        write32(ctx, slot_entry, record);
        uint32_t address = static_cast<uint32_t>(chosen) * read32(ctx, at::texture_slot_size[build]) +
                           read32(ctx, at::texture_memory_base[build]);
        write32(ctx, at::texture_load_address[build], address);
        write32(ctx, record + kTextureAddress, address);
        uint32_t loader = read32(ctx, at::texture_loader_address[build]);
        uint32_t loaded = call_cdecl_at(
            ctx, loader, here, {read32(ctx, record + kTextureLoadA), read32(ctx, record + kTextureLoadB), address});
        if (low8(loaded) != 0) texels = read32(ctx, at::texture_load_address[build]);
    }
    return texels;
}

}  // namespace

// texture_cache_load (texture number in EBX): gives the texture a slot, the first free one or else the unlocked
// one used least recently (the later among equals), and has the TextureLoader fill it. Answers the slot address
// in EBX, 0 when the loader reported failure; every other register kept. A number of 300 or more, a cache
// without slots, or one whose slots are all locked, loads nothing and answers 0. A slot count above the slot array's
// room (left by a failed start-up) is served as the array's room.
ENGINE_FUNCTION(texture_cache_load) {
    uint32_t number = ctx.ebx, eax = ctx.eax;
    auto fpu_regs = ctx.fpu_regs;
    uint32_t fpu_top = ctx.fpu_top;
    uint16_t fpu_control = ctx.fpu_control;
    uint32_t texels = 0;
    {
        KeptGeneralRegisters kept(ctx);
        texels = load_into_slot<build>(ctx, here, number);
    }
    ctx.fpu_regs = fpu_regs;
    ctx.fpu_top = fpu_top;
    ctx.fpu_control = fpu_control;
    ctx.eax = eax;
    ctx.ebx = texels;
    return_cdecl_void(ctx);
}

}  // namespace engine
