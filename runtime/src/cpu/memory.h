// Guest memory: the byte at guest address p is the host byte at ctx.mem + p. Every 32-bit address lies inside
// the reservation (with a little slack past the top), so these accesses are never checked.
#pragma once

#include <cstdint>
#include <cstring>

#include "cpu/context.h"

namespace recomp {

template <typename T>
inline T guest_load(const CpuContext& ctx, uint32_t address) {
    T v;
    std::memcpy(&v, ctx.mem + address, sizeof(T));
    return v;
}
template <typename T>
inline void guest_store(CpuContext& ctx, uint32_t address, T v) {
    std::memcpy(ctx.mem + address, &v, sizeof(T));
}

inline uint8_t read8(const CpuContext& ctx, uint32_t a) { return ctx.mem[a]; }
inline uint16_t read16(const CpuContext& ctx, uint32_t a) { return guest_load<uint16_t>(ctx, a); }
inline uint32_t read32(const CpuContext& ctx, uint32_t a) { return guest_load<uint32_t>(ctx, a); }
inline uint64_t read64(const CpuContext& ctx, uint32_t a) { return guest_load<uint64_t>(ctx, a); }
inline int8_t read_i8(const CpuContext& ctx, uint32_t a) { return guest_load<int8_t>(ctx, a); }
inline int16_t read_i16(const CpuContext& ctx, uint32_t a) { return guest_load<int16_t>(ctx, a); }
inline int32_t read_i32(const CpuContext& ctx, uint32_t a) { return guest_load<int32_t>(ctx, a); }
inline float read_f32(const CpuContext& ctx, uint32_t a) { return guest_load<float>(ctx, a); }
inline double read_f64(const CpuContext& ctx, uint32_t a) { return guest_load<double>(ctx, a); }

inline void write8(CpuContext& ctx, uint32_t a, uint8_t v) { ctx.mem[a] = v; }
inline void write16(CpuContext& ctx, uint32_t a, uint16_t v) { guest_store(ctx, a, v); }
inline void write32(CpuContext& ctx, uint32_t a, uint32_t v) { guest_store(ctx, a, v); }
inline void write64(CpuContext& ctx, uint32_t a, uint64_t v) { guest_store(ctx, a, v); }
inline void write_f32(CpuContext& ctx, uint32_t a, float v) { guest_store(ctx, a, v); }
inline void write_f64(CpuContext& ctx, uint32_t a, double v) { guest_store(ctx, a, v); }

// fs:[offset] is the guest thread block.
inline uint32_t read_fs32(const CpuContext& ctx, uint32_t offset) { return read32(ctx, ctx.fs_base + offset); }
inline void write_fs32(CpuContext& ctx, uint32_t offset, uint32_t v) { write32(ctx, ctx.fs_base + offset, v); }

// Host-side block copies with a guest address and a guest-supplied length. They never reach past the top of
// the 4 GiB space: the length is cut at 2^32 and the number of bytes copied is returned. A copy of no bytes
// touches neither pointer, so an empty host buffer may give a null one.
inline uint32_t guest_room(uint32_t address, uint32_t length) {
    uint64_t room = (uint64_t(1) << 32) - address;
    return length < room ? length : static_cast<uint32_t>(room);
}
inline uint32_t copy_to_guest(CpuContext& ctx, uint32_t address, const void* src, uint32_t length) {
    uint32_t n = guest_room(address, length);
    if (n != 0) std::memcpy(ctx.mem + address, src, n);
    return n;
}
inline uint32_t copy_from_guest(const CpuContext& ctx, void* dst, uint32_t address, uint32_t length) {
    uint32_t n = guest_room(address, length);
    if (n != 0) std::memcpy(dst, ctx.mem + address, n);
    return n;
}
inline uint32_t fill_guest(CpuContext& ctx, uint32_t address, uint8_t value, uint32_t length) {
    uint32_t n = guest_room(address, length);
    std::memset(ctx.mem + address, value, n);
    return n;
}
// A host pointer to guest memory, for services that work on whole buffers; valid for guest_room() bytes.
inline uint8_t* guest_ptr(CpuContext& ctx, uint32_t address) { return ctx.mem + address; }
inline const uint8_t* guest_ptr(const CpuContext& ctx, uint32_t address) { return ctx.mem + address; }

}  // namespace recomp
