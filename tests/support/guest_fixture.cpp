/*
 * Gives each test its own guest memory and registers, and moves data and calls between the test
 * and guest code. Data goes in and out by guest address; a checked call marks the kept registers,
 * runs the target and compares them and the stack pointer afterwards.
 */
#include "support/guest_fixture.h"

#include <cstring>

#include "cpu/dispatch.h"

namespace recomp::test {

GuestTest::GuestTest() { ctx.mem = memory.base(); }

void GuestTest::put_bytes(uint32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) write8(ctx, address++, b);
}

void GuestTest::put_bytes(uint32_t address, const void* data, size_t size) {
    std::memcpy(ctx.mem + address, data, size);
}

// The text may hold 0 bytes of its own and takes size + 1 bytes of guest memory; get_cstr reads
// back only up to the first 0.
void GuestTest::put_cstr(uint32_t address, std::string_view bytes) {
    put_bytes(address, bytes.data(), bytes.size());
    write8(ctx, address + static_cast<uint32_t>(bytes.size()), 0);
}

std::string GuestTest::get_cstr(uint32_t address) const {
    return std::string(reinterpret_cast<const char*>(ctx.mem + address));
}

std::vector<uint8_t> GuestTest::get_bytes(uint32_t address, size_t size) const {
    return std::vector<uint8_t>(ctx.mem + address, ctx.mem + address + size);
}

uint32_t GuestTest::add_service(std::string name, GuestFn fn) { return add_host_service(ctx, std::move(name), fn); }

uint32_t GuestTest::call_checked(Convention convention, uint32_t target, std::initializer_list<uint32_t> args,
                                 uint32_t this_ptr) {
    // The four marks differ, so a callee that swaps two registers fails just as one that loses a
    // value does.
    ctx.ebx = kEbxMark;
    ctx.esi = kEsiMark;
    ctx.edi = kEdiMark;
    ctx.ebp = kEbpMark;
    uint32_t esp_before = ctx.esp;
    uint32_t result = 0;
    switch (convention) {
        case Convention::cdecl_: result = call_guest_cdecl(ctx, target, args); break;
        case Convention::stdcall_: result = call_guest_stdcall(ctx, target, args); break;
        case Convention::thiscall_: result = call_guest_thiscall(ctx, target, this_ptr, args); break;
    }
    // EXPECT rather than ASSERT, so one call reports each broken register and still answers its
    // result.
    EXPECT_EQ(ctx.esp, esp_before) << "the callee left the stack unbalanced";
    EXPECT_EQ(ctx.ebx, kEbxMark) << "ebx not kept";
    EXPECT_EQ(ctx.esi, kEsiMark) << "esi not kept";
    EXPECT_EQ(ctx.edi, kEdiMark) << "edi not kept";
    EXPECT_EQ(ctx.ebp, kEbpMark) << "ebp not kept";
    return result;
}

void GuestTest::invoke(GuestFn fn, std::initializer_list<uint32_t> args, uint32_t return_to) {
    push_call_frame(ctx, args, return_to);
    fn(ctx);
}

}  // namespace recomp::test
