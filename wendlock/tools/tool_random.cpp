// Decimal random generators: values 0 .. 99,999,999, products from 4-digit halves, ranges from the upper four
// digits. ToolLinearRandom {vptr, state}; ToolAdditiveRandom {vptr, table of 55 values, index}.
#include "cpu/processor.h"
#include "cpu/registration.h"
#include "cpu/x87.h"
#include "wendlock/tools/tool_module.h"

namespace wendlock {

using namespace recomp;

namespace {

constexpr uint32_t kRandomBaseVtable = 0x1100716c, kRandomVtable = 0x11007154, kLinearVtable = 0x1100713c,
                   kAdditiveVtable = 0x11007184;
constexpr uint32_t kModulus = 100000000u, kHalf = 10000u, kMultiplier = 31415821u, kTableLength = 55;
constexpr uint32_t kSharedRandom = 0x1100d910, kSharedGuard = 0x1100d908, kFactor1 = 0x11007118,
                   kFactor2 = 0x11007120;
constexpr uint32_t kMult = 0x11001069, kLinearSeed = 0x11001195, kLinearNext = 0x1100105a,
                   kLinearConstruct = 0x11001393, kLinearDestruct = 0x1100115e, kRandomDestruct = 0x110010c8,
                   kRandomBaseDestruct = 0x110010aa, kAdditiveConstruct = 0x11001343,
                   kAdditiveSeed = 0x11001280, kAdditiveNext = 0x1100118b, kAdditiveInt = 0x11001186,
                   kAdditiveDestruct = 0x110010be, kCopyTable = 0x1100124e, kChiSquare = 0x11001460,
                   kSharedExit = 0x11005770;

void store_random_vptrs(CpuContext& ctx, uint32_t self) {
    write32(ctx, self, kRandomBaseVtable);
    write32(ctx, self, kRandomVtable);
}

void open_frame(CpuContext& ctx, uint32_t handler_stub, uint32_t here) {
    uint32_t self = ctx.ecx;
    open_eh_frame(ctx, kEhProlog, handler_stub, here);
    push32(ctx, self);
}


// x / 10000 * r / 10000, where x is the generator's slot 2.
void scaled_int(CpuContext& ctx, uint32_t here) {
    uint32_t self = ctx.ecx, r = arg(ctx, 0);
    uint32_t x = call_virtual(ctx, self, 2, here);
    return_stdcall(ctx, 1, ((x / kHalf) * r) / kHalf);
}

}  // namespace

// --- ToolRandomBase and ToolRandom --------------------------------------------------------------------------

GUEST_FUNCTION(0x11001208, tool_random_base_construct) {
    write32(ctx, ctx.ecx, kRandomBaseVtable);
    return_stdcall(ctx, 0, ctx.ecx);
}
GUEST_FUNCTION(0x110014c9, tool_random_base_copy_construct) {
    write32(ctx, ctx.ecx, kRandomBaseVtable);
    return_stdcall(ctx, 1, ctx.ecx);
}
GUEST_FUNCTION(0x110010aa, tool_random_base_destruct) {
    write32(ctx, ctx.ecx, kRandomBaseVtable);
    return_stdcall_void(ctx, 0);
}
GUEST_FUNCTION(0x110014d8, tool_random_base_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    write32(ctx, self, kRandomBaseVtable);
    if (flags & 1) crt_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}
GUEST_FUNCTION(0x110013b6, tool_random_base_delete_vector) {
    deleting_destructor(ctx, here, kRandomBaseDestruct, true, 4);
}

GUEST_FUNCTION(0x1100119a, tool_random_construct) {
    store_random_vptrs(ctx, ctx.ecx);
    return_stdcall(ctx, 0, ctx.ecx);
}
GUEST_FUNCTION(0x11001311, tool_random_copy_construct) {
    store_random_vptrs(ctx, ctx.ecx);
    return_stdcall(ctx, 1, ctx.ecx);
}

namespace {
// The unwind routines that end in the base destructor: mov ecx,[ebp-0x10]; jmp target.
void destroy_saved(CpuContext& ctx, uint32_t here, uint32_t target) {
    ctx.ecx = read32(ctx, ctx.ebp - 0x10);
    call_indirect(ctx, target);
}
// A destructor whose whole body is its unwind routine, called on the normal path.
void destruct_through(CpuContext& ctx, uint32_t here, uint32_t funclet) {
    open_frame(ctx, 0, here);
    call(ctx, funclet, here);
    close_eh_frame(ctx);
    return_stdcall_void(ctx, 0);
}
void delete_through(CpuContext& ctx, uint32_t here, uint32_t funclet) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_frame(ctx, 0, here);
    call(ctx, funclet, here);
    if (flags & 1) crt_delete(ctx, self, here);
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}
}  // namespace

GUEST_FUNCTION(0x11005914, tool_random_destruct_unwind) { destroy_saved(ctx, here, kRandomBaseDestruct); }
GUEST_FUNCTION(0x11005974, tool_random_delete_unwind) { destroy_saved(ctx, here, kRandomBaseDestruct); }
GUEST_FUNCTION(0x110059f7, tool_random_delete_vector_unwind) { destroy_saved(ctx, here, kRandomBaseDestruct); }
GUEST_FUNCTION(0x11005aec, tool_linear_random_destruct_unwind) { destroy_saved(ctx, here, kRandomDestruct); }
GUEST_FUNCTION(0x11005b56, tool_linear_random_delete_unwind) { destroy_saved(ctx, here, kRandomDestruct); }
GUEST_FUNCTION(0x11005bd9, tool_linear_random_delete_vector_unwind) {
    destroy_saved(ctx, here, kRandomDestruct);
}
GUEST_FUNCTION(0x110054db, tool_additive_random_destruct_unwind) { destroy_saved(ctx, here, kRandomDestruct); }

GUEST_FUNCTION(0x110010c8, tool_random_destruct) { destruct_through(ctx, here, 0x11005914); }
GUEST_FUNCTION(0x1100149c, tool_random_delete) { delete_through(ctx, here, 0x11005974); }
GUEST_FUNCTION(0x11001109, tool_random_delete_vector) {
    if (arg(ctx, 0) & 2)
        deleting_destructor(ctx, here, kRandomDestruct, true, 4);
    else
        delete_through(ctx, here, 0x110059f7);
}

// u32 __cdecl tool_random_mult(u32 p, u32 q): p x q mod 100,000,000 from 4-digit halves.
GUEST_FUNCTION(0x11001069, tool_random_mult) {
    uint32_t p = arg(ctx, 0), q = arg(ctx, 1);
    uint32_t p1 = p / kHalf, p0 = p % kHalf, q1 = q / kHalf, q0 = q % kHalf;
    return_cdecl(ctx, ((((p0 * q1 + p1 * q0) % kHalf) * kHalf) + p0 * q0) % kModulus);
}

// --- ToolLinearRandom ---------------------------------------------------------------------------------------

GUEST_FUNCTION(0x11001393, tool_linear_random_construct) {
    uint32_t self = ctx.ecx, seed = arg(ctx, 0);
    open_frame(ctx, 0, here);
    store_random_vptrs(ctx, self);
    write32(ctx, self, kLinearVtable);
    call_thiscall_at(ctx, kLinearSeed, self, here, {seed});
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001023, tool_linear_random_construct_default) {
    return_stdcall(ctx, 0, call_thiscall_at(ctx, kLinearConstruct, ctx.ecx, here, {0}));
}

GUEST_FUNCTION(0x11001429, tool_linear_random_copy_construct) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    open_frame(ctx, 0, here);
    store_random_vptrs(ctx, self);
    write32(ctx, self + 4, read32(ctx, other + 4));
    write32(ctx, self, kLinearVtable);
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x1100115e, tool_linear_random_destruct) { destruct_through(ctx, here, 0x11005aec); }
GUEST_FUNCTION(0x11001401, tool_linear_random_delete) { delete_through(ctx, here, 0x11005b56); }
GUEST_FUNCTION(0x110011a4, tool_linear_random_delete_vector) {
    if (arg(ctx, 0) & 2)
        deleting_destructor(ctx, here, kLinearDestruct, true, 8);
    else
        delete_through(ctx, here, 0x11005bd9);
}

GUEST_FUNCTION(0x11001195, tool_linear_random_seed) {
    uint32_t s = arg(ctx, 0);
    write32(ctx, ctx.ecx + 4, s);
    return_stdcall(ctx, 1, s);
}

GUEST_FUNCTION(0x1100105a, tool_linear_random_next) {
    uint32_t self = ctx.ecx;
    uint32_t product = call_cdecl_at(ctx, kMult, here, {read32(ctx, self + 4), kMultiplier});
    uint32_t state = (product + 1) % kModulus;
    write32(ctx, self + 4, state);
    return_stdcall(ctx, 0, state);
}

GUEST_FUNCTION(0x110012d0, tool_linear_random_int) { scaled_int(ctx, here); }

// --- ToolAdditiveRandom -------------------------------------------------------------------------------------

GUEST_FUNCTION(0x11001343, tool_additive_random_construct) {
    uint32_t self = ctx.ecx, seed = arg(ctx, 0);
    open_frame(ctx, 0, here);
    store_random_vptrs(ctx, self);
    set_eh_state(ctx, 0);
    write32(ctx, self, kAdditiveVtable);
    write32(ctx, self + 4, crt_new(ctx, 4 * kTableLength, here));
    call_thiscall_at(ctx, kAdditiveSeed, self, here, {seed});
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110010cd, tool_additive_random_construct_default) {
    return_stdcall(ctx, 0, call_thiscall_at(ctx, kAdditiveConstruct, ctx.ecx, here, {0}));
}

GUEST_FUNCTION(0x110011fe, tool_additive_random_copy_construct) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    open_frame(ctx, 0, here);
    store_random_vptrs(ctx, self);
    set_eh_state(ctx, 0);
    write32(ctx, self, kAdditiveVtable);
    call_thiscall_at(ctx, kCopyTable, self, here, {other});
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110010be, tool_additive_random_destruct) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0, here);
    write32(ctx, self, kAdditiveVtable);
    set_eh_state(ctx, 0);
    crt_delete(ctx, read32(ctx, self + 4), here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x110054db, here);
    close_eh_frame(ctx);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x11001235, tool_additive_random_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kAdditiveDestruct, self, here);
    if (flags & 1) crt_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110013f2, tool_additive_random_delete_vector) {
    deleting_destructor(ctx, here, kAdditiveDestruct, true, 12);
}

GUEST_FUNCTION(0x11001398, tool_additive_random_assign) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    if (other != self) {
        crt_delete(ctx, read32(ctx, self + 4), here);
        call_thiscall_at(ctx, kCopyTable, self, here, {other});
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x1100124e, tool_additive_random_copy_table) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    uint32_t table = crt_new(ctx, 4 * kTableLength, here);
    write32(ctx, self + 4, table);
    uint32_t source = read32(ctx, other + 4);
    for (uint32_t i = 0; i < kTableLength; ++i) write32(ctx, table + 4 * i, read32(ctx, source + 4 * i));
    write32(ctx, self + 8, read32(ctx, other + 8));
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x11001280, tool_additive_random_seed) {
    uint32_t self = ctx.ecx, seed = arg(ctx, 0);
    open_frame(ctx, 0x110055dd, here);
    ctx.esp -= 8;
    uint32_t g = ctx.ebp - 0x18;  // the local ToolLinearRandom
    call_thiscall_at(ctx, kLinearConstruct, g, here, {seed});
    set_eh_state(ctx, 0);
    uint32_t table = read32(ctx, self + 4);
    write32(ctx, table, seed);
    for (uint32_t i = 1; i < kTableLength; ++i) write32(ctx, table + 4 * i, call_thiscall_at(ctx, kLinearNext, g, here));
    write32(ctx, self + 8, kTableLength - 1);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x110055e7, here);
    close_eh_frame(ctx);
    return_stdcall_void(ctx, 1);
}

// Unwind routine of tool_additive_random_seed: destroys the local linear generator.
GUEST_FUNCTION(0x110055e7, tool_additive_random_seed_unwind) {
    ctx.ecx = ctx.ebp - 0x18;
    call_indirect(ctx, kLinearDestruct);
}

GUEST_FUNCTION(0x1100118b, tool_additive_random_next) {
    uint32_t self = ctx.ecx;
    uint32_t j = (read32(ctx, self + 8) + 1) % kTableLength;
    write32(ctx, self + 8, j);
    uint32_t table = read32(ctx, self + 4);
    uint32_t sum = read32(ctx, table + 4 * ((j + 23) % kTableLength)) + read32(ctx, table + 4 * ((j + 54) % kTableLength));
    write32(ctx, table + 4 * j, sum % kModulus);
    return_stdcall(ctx, 0, read32(ctx, table + 4 * j));
}

GUEST_FUNCTION(0x11001186, tool_additive_random_int) { scaled_int(ctx, here); }

// --- The shared generator and the chi-square test -----------------------------------------------------------

GUEST_FUNCTION(0x11001159, tool_shared_random_int) {
    uint32_t r = arg(ctx, 0);
    uint8_t guard = read8(ctx, kSharedGuard);
    if ((guard & 1) == 0) {
        write8(ctx, kSharedGuard, guard | 1);
        call_thiscall_at(ctx, kAdditiveConstruct, kSharedRandom, here, {0});
        call_cdecl_at(ctx, kRegisterExit, here, {kSharedExit});
    }
    if (r != 0) {
        return_cdecl(ctx, call_thiscall_at(ctx, kAdditiveInt, kSharedRandom, here, {r}));
    } else {
        ctx.ecx = kSharedRandom;
        call_indirect(ctx, kAdditiveNext);  // a jump: the generator's result is this routine's result
    }
}

GUEST_FUNCTION(0x11005770, tool_shared_random_exit) {
    ctx.ecx = kSharedRandom;
    call_indirect(ctx, kAdditiveDestruct);
}

// double __cdecl tool_random_chi_square(ToolRandom* generator, u32 n, u32 r)
GUEST_FUNCTION(0x11001460, tool_random_chi_square) {
    uint32_t generator = arg(ctx, 0), n = arg(ctx, 1), r = arg(ctx, 2);
    uint32_t counts = crt_new(ctx, r * 4, here);
    if (r != 0) fill_guest(ctx, counts, 0, r * 4);
    if (n != 0) {
        uint32_t below = virtual_slot(ctx, generator, 1);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t k = call_thiscall_at(ctx, below, generator, here, {r});
            write32(ctx, counts + 4 * k, read32(ctx, counts + 4 * k) + 1);
        }
    }
    uint32_t t = 0;
    for (uint32_t i = 0; i < r; ++i) {
        uint32_t c = read32(ctx, counts + 4 * i);
        t += c * c;
    }
    crt_delete(ctx, counts, here);
    // The guest's div: n = 0 stops the run with the processor's divide error.
    ctx.eax = r * t;
    ctx.edx = 0;
    div_u32(ctx, n);
    uint32_t v = ctx.eax - n;
    return_cdecl_float(ctx, static_cast<double>(v));
}

// u32 __cdecl tool_random_test(ToolRandom* generator, u32 seed, u32 r)
GUEST_FUNCTION(0x11001181, tool_random_test) {
    uint32_t generator = arg(ctx, 0), seed = arg(ctx, 1), r = arg(ctx, 2);
    double sum = 0.0;
    for (int i = 0; i < 10; ++i) {
        call_virtual(ctx, generator, 3, here, {seed});
        call_cdecl_at(ctx, kChiSquare, here, {generator, 10 * r, r});
        sum = fpu_pop(ctx) + sum;
    }
    double rd = static_cast<double>(r);
    fpu_push(ctx, sum * read_f64(ctx, kFactor1) - rd);
    uint32_t truncated = call_cdecl_at(ctx, import_target(ctx, kFtol), here);
    uint32_t absolute = call_cdecl_at(ctx, import_target(ctx, kAbs), here, {truncated});
    double d = static_cast<double>(static_cast<int32_t>(absolute));
    ctx.esp -= 8;
    write_f64(ctx, ctx.esp, rd);
    call(ctx, import_target(ctx, kSqrt), here);
    ctx.esp += 8;
    double y = fpu_pop(ctx) * read_f64(ctx, kFactor2);
    return_cdecl(ctx, d < y ? 1 : 0);
}

}  // namespace wendlock
