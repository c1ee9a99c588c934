// Fixture for tests of translated code and host services: a fresh guest address space and CpuContext per test,
// helpers to lay down data, register test functions and services, and call through the guest convention.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/context.h"
#include "cpu/failure.h"
#include "cpu/kit.h"
#include "host/mod/host_state.h"
#include "sys/guest_memory.h"

namespace recomp::test {

// Values the kept registers hold before a checked call; a callee must hand them back unchanged.
inline constexpr uint32_t kEbxMark = 0xB0B0B0B0u, kEsiMark = 0x51515151u, kEdiMark = 0xD1D1D1D1u,
                          kEbpMark = 0xBEBEBEBEu;

enum class Convention { cdecl_, stdcall_, thiscall_ };

// Bytes as a test builds or reads them: a stream's contents, a file, a guest block.
using Bytes = std::vector<uint8_t>;

class GuestTest : public ::testing::Test {
protected:
    GuestTest();

    GuestMemory memory;
    CpuContext ctx;

    // --- laying down guest data ---
    void put_bytes(uint32_t address, std::initializer_list<uint8_t> bytes);
    void put_bytes(uint32_t address, const void* data, size_t size);
    void put_cstr(uint32_t address, std::string_view bytes);  // raw bytes plus a 0 byte
    void put32(uint32_t address, uint32_t v) { write32(ctx, address, v); }
    std::string get_cstr(uint32_t address) const;  // raw bytes up to the 0 byte
    std::vector<uint8_t> get_bytes(uint32_t address, size_t size) const;

    // --- functions and services ---
    void register_function(uint32_t address, GuestFn fn) { ctx.guest_functions.insert(address, fn); }
    uint32_t add_service(std::string name, GuestFn fn);  // answers the service number

    // Calls target with args through the guest convention and checks what every callee must keep: esp back
    // where the convention leaves it, and ebx, esi, edi, ebp unchanged. Answers eax.
    uint32_t call_checked(Convention convention, uint32_t target, std::initializer_list<uint32_t> args,
                          uint32_t this_ptr = 0);
    uint32_t call_cdecl(uint32_t target, std::initializer_list<uint32_t> args) {
        return call_checked(Convention::cdecl_, target, args);
    }
    uint32_t call_stdcall(uint32_t target, std::initializer_list<uint32_t> args) {
        return call_checked(Convention::stdcall_, target, args);
    }
    uint32_t call_thiscall(uint32_t target, uint32_t this_ptr, std::initializer_list<uint32_t> args) {
        return call_checked(Convention::thiscall_, target, args, this_ptr);
    }

    // Runs a service or function with the stack laid out as a guest call would: args pushed, return address
    // pushed; nothing is checked. For host services that remove a given number of bytes.
    void invoke(GuestFn fn, std::initializer_list<uint32_t> args, uint32_t return_to = 0x401234);
};

// The message of the RuntimeFailure that stmt raises, or "(no failure)".
template <typename F>
std::string failure_of(F&& stmt) {
    try {
        stmt();
    } catch (const RuntimeFailure& f) {
        return f.message();
    }
    return "(no failure)";
}

}  // namespace recomp::test

#define EXPECT_FAILURE(stmt, text) EXPECT_EQ(::recomp::test::failure_of([&] { stmt; }), text)
