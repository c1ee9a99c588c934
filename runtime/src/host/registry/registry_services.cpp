// The five advapi32 registry services.
#include <algorithm>
#include <cstdio>

#include "cpu/kit.h"
#include "host/kernel32/paths.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"
#include "host/registry/registry.h"

namespace recomp {
namespace {

constexpr uint32_t ERROR_SUCCESS = 0, ERROR_MORE_DATA = 234;

RegistryState& registry_of(CpuContext& ctx) {
    RegistryState& registry = ctx.host->group<RegistryState>();
    if (!registry.loaded) registry_load(ctx);
    return registry;
}

void reg_open_key_ex_a(CpuContext& ctx) {
    std::string path = key_path(ctx, arg(ctx, 0), arg(ctx, 1));
    RegistryState& registry = registry_of(ctx);
    uint32_t result = ERROR_FILE_NOT_FOUND;
    if (key_exists(registry, path)) {
        uint32_t handle = new_handle(*ctx.host);
        registry.open_keys[handle] = path;
        write32(ctx, arg(ctx, 4), handle);
        result = ERROR_SUCCESS;
    }
    return_stdcall(ctx, 5, result);
}

void reg_create_key_ex_a(CpuContext& ctx) {
    std::string path = key_path(ctx, arg(ctx, 0), arg(ctx, 1));
    RegistryState& registry = registry_of(ctx);
    uint32_t disposition = 2;
    if (!key_exists(registry, path)) {
        registry.created_keys.push_back(path);
        disposition = 1;
    }
    if (uint32_t at = arg(ctx, 8)) write32(ctx, at, disposition);
    uint32_t handle = new_handle(*ctx.host);
    registry.open_keys[handle] = path;
    write32(ctx, arg(ctx, 7), handle);
    return_stdcall(ctx, 9, ERROR_SUCCESS);
}

void reg_close_key(CpuContext& ctx) {
    registry_of(ctx).open_keys.erase(arg(ctx, 0));
    return_stdcall(ctx, 1, ERROR_SUCCESS);
}

void reg_query_value_ex_a(CpuContext& ctx) {
    std::string path = value_path(ctx, arg(ctx, 0), arg(ctx, 1));
    uint32_t type = arg(ctx, 3), data = arg(ctx, 4), size = arg(ctx, 5);
    const RegistryState& registry = registry_of(ctx);
    auto it = registry.values.find(path);
    if (it == registry.values.end()) {
        return_stdcall(ctx, 6, ERROR_FILE_NOT_FOUND);
        return;
    }
    const RegistryValue& value = it->second;
    if (type != 0) write32(ctx, type, value.type);
    uint32_t capacity = size != 0 ? read32(ctx, size) : 0;
    uint32_t length = static_cast<uint32_t>(value.bytes.size());
    if (size != 0) write32(ctx, size, length);
    uint32_t result = ERROR_SUCCESS;
    if (data != 0) {
        if (capacity < length)
            result = ERROR_MORE_DATA;
        else
            copy_to_guest(ctx, data, value.bytes.data(), length);
    }
    return_stdcall(ctx, 6, result);
}

// The value is held whatever the save gives, and the service answers as if it were saved, as the game expects; a
// save that fails (a read-only game folder, a full disk) is said on standard error, once a run, so that the player
// learns that the values set from then on last only as long as the run. Later saves are tried all the same, and
// one that succeeds writes every value.
void save_file(RegistryState& registry) {
    std::string why;
    if (save_registry_file(registry, &why) || registry.failed_save_said) return;
    registry.failed_save_said = true;
    std::fprintf(stderr, "the registry file %s could not be saved: %s\n", registry.file_path.c_str(), why.c_str());
}

// The store takes a name as it is given, and the file must give it back the same at the next start. A "=" or a
// line feed in the key or value name cannot be written so: the line would read back under another path, or
// split in two and let the name write a line of its own. Such a value is refused with ERROR_INVALID_PARAMETER
// where Windows would store it, rather than answered 0 and then lost (or turned into other values) by the
// next start. Every other byte, a tab, a carriage return or DEL among them, is stored and written as given.
void reg_set_value_ex_a(CpuContext& ctx) {
    std::string path = value_path(ctx, arg(ctx, 0), arg(ctx, 1));
    if (!registry_path_writable(path)) {
        return_stdcall(ctx, 6, ERROR_INVALID_PARAMETER);
        return;
    }
    uint32_t data = arg(ctx, 4), size = arg(ctx, 5);
    RegistryValue value;
    value.type = arg(ctx, 3);
    value.bytes.resize(guest_room(data, size));
    copy_from_guest(ctx, value.bytes.data(), data, static_cast<uint32_t>(value.bytes.size()));
    RegistryState& registry = registry_of(ctx);
    registry.values[path] = std::move(value);
    save_file(registry);
    return_stdcall(ctx, 6, ERROR_SUCCESS);
}

HOST_SERVICE("advapi32.dll", "RegOpenKeyExA", reg_open_key_ex_a);
HOST_SERVICE("advapi32.dll", "RegCreateKeyExA", reg_create_key_ex_a);
HOST_SERVICE("advapi32.dll", "RegCloseKey", reg_close_key);
HOST_SERVICE("advapi32.dll", "RegQueryValueExA", reg_query_value_ex_a);
HOST_SERVICE("advapi32.dll", "RegSetValueExA", reg_set_value_ex_a);

}  // namespace
}  // namespace recomp
