#include "support/game_fixture.h"
#include "support/game_fixture_shared_texts.h"

#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"
#include "msvcrt/core/crt_exports.h"

namespace recomp::test {

GameTest::GameTest() {
    install_guest_functions(ctx, registered_guest_functions());
    ctx.host = std::make_unique<HostState>();
    fs_block = guest_alloc(ctx, 0x100);
    ctx.fs_base = fs_block;
    write_fs32(ctx, 0, 0xFFFFFFFFu);
}

void GameTest::put_words(uint32_t address, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) {
        put32(address, w);
        address += 4;
    }
}

void GameTest::put_text(uint32_t address, std::string_view utf8) { write_guest_cstr(ctx, address, utf8); }

uint32_t GameTest::put_object(uint32_t object, uint32_t vtable, std::initializer_list<uint32_t> slots) {
    put_words(vtable, slots);
    put32(object, vtable);
    return object;
}

uint32_t GameTest::bind_import(uint32_t slot, GuestFn fn) {
    uint32_t at = next_double_;
    next_double_ += 0x10;
    register_function(at, fn);
    put32(slot, at);
    return at;
}

uint32_t GameTest::bind_crt_import(uint32_t slot, std::string_view dll, std::string_view name) {
    GuestFn fn = crt::find_crt_function(dll, name);
    if (fn == nullptr) ADD_FAILURE() << "the C runtime layer lacks " << dll << "!" << name;
    return bind_import(slot, fn);
}

uint32_t GameTest::bind_host_import(uint32_t slot, std::string_view dll, std::string_view name) {
    GuestFn fn = resolve_host_import(dll, name);
    if (fn == nullptr) ADD_FAILURE() << "the runtime has no " << dll << "!" << name;
    uint32_t service = add_service(std::string(dll) + "!" + std::string(name), fn);
    put32(slot, service);
    return service;
}

void GameTest::put_engine_binding_texts() {
    for (uint32_t n = 1; n <= 86; ++n) put_text(shared_texts::number_text(n), shared_texts::number_text_value(n));
    put_text(0x4bf09c, "work pool");
    put_text(0x4bf070, "scratch");
    put_text(0x4bf050, "textures");
    // A mission's engine data (data directory 10, then the folder of its data name), with the textures, the
    // resources and the maths tables each in a folder of its own.
    put_text(0x4bfc68, "%s");
    put_text(0x4bfc58, "%s%s\\tex");
    put_text(0x4bfc48, "%s%s\\res");
    put_text(0x4bfc3c, "%s%s\\math");
    // The textures that every engine start-up makes resident, the first of them the effects' sprites (frames of
    // 32 texels, the column and row the effect gives times 32: the fixtures' sprite cell extent, -32), which the
    // synthetic game's resource sets name where they hold them.
    put_text(0x4bfc10, "sparks");
    put_text(0x4bfc08, "glow");
    put_text(0x4bfc00, "smoke");
    put_text(0x4bfbf8, "lattice");
    put_text(0x4bfe6c, "texels.bin");
    put_text(0x4fa524, "");
}

void GameTest::put_matrix4_data() {
    bind_crt_import(0x52568c, "msvcrt.dll", "sin");
    bind_crt_import(0x525688, "msvcrt.dll", "cos");
    bind_crt_import(0x525614, "msvcrt.dll", "sqrt");
    bind_crt_import(0x525694, "msvcrt.dll", "fabs");
    write_f64(ctx, 0x4b1700, 0.0);
    write_f64(ctx, 0x4b1728, 0.0);
    write_f64(ctx, 0x4b1730, 2.0);
    write_f64(ctx, 0x4b1738, 1.0);
    write_f64(ctx, 0x4b1740, kInversePrecision);
}

}  // namespace recomp::test
