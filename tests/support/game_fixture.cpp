#include "support/game_fixture.h"

#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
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

}  // namespace recomp::test
