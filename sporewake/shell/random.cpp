// The game's two random generators, each a double state stepped on the x87 stack:
// v = ftol(fmod(state * multiplier, modulus)), the new state is v, the result v * scale * span + base.
#include "cpu/registration.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kStateA = 0x514070, kStateB = 0x514078, kCountB = 0x514080, kSumB = 0x514084;
// The game's constants, shared by both generators.
constexpr uint32_t kMultiplier = 0x4b1530, kModulus = 0x4b1538, kScale = 0x4b1540;

// One step of the generator whose state is at `state`: answers v and leaves it on the x87 stack.
int32_t step(CpuContext& ctx, uint32_t state, uint32_t here) {
    fpu_push(ctx, read_f64(ctx, state) * read_f64(ctx, kMultiplier));
    fpu_push(ctx, read_f64(ctx, kModulus));
    call(ctx, import_target(ctx, kCIfmodSlot), here);
    int32_t v = crt_ftol(ctx, here);
    fpu_push(ctx, static_cast<double>(v));
    write_f64(ctx, state, st(ctx, 0));
    return v;
}

// v on the x87 stack becomes v * scale * span + base.
void scale_to_range(CpuContext& ctx, int32_t base, int32_t span) {
    st(ctx, 0) = st(ctx, 0) * read_f64(ctx, kScale) * static_cast<double>(span) + static_cast<double>(base);
}

}  // namespace

// void __cdecl random_seed(double seed): the state of generator A.
GUEST_FUNCTION(0x463850, random_seed) {
    write64(ctx, kStateA, read64(ctx, ctx.esp + 4));
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl random_seed_words(double seed): the state of generator B, its count and sum cleared.
GUEST_FUNCTION(0x463820, random_seed_words) {
    write64(ctx, kStateB, read64(ctx, ctx.esp + 4));
    write32(ctx, kCountB, 0);
    write32(ctx, kSumB, 0);
    return_cdecl(ctx, 0);
}

// double __cdecl random_real(int base, int span): from generator A, left on the x87 stack; eax = v.
GUEST_FUNCTION(0x4638e0, random_real) {
    int32_t base = arg_i32(ctx, 0), span = arg_i32(ctx, 1);
    int32_t v = step(ctx, kStateA, here);
    scale_to_range(ctx, base, span);
    return_cdecl(ctx, static_cast<uint32_t>(v));
}

// int __cdecl random_int_b(int base, int span): from generator B, counted and summed.
GUEST_FUNCTION(0x463870, random_int_b) {
    int32_t base = arg_i32(ctx, 0), span = arg_i32(ctx, 1);
    step(ctx, kStateB, here);
    scale_to_range(ctx, base, span);
    uint32_t result = static_cast<uint32_t>(crt_ftol(ctx, here));
    write32(ctx, kSumB, read32(ctx, kSumB) + result);
    write32(ctx, kCountB, read32(ctx, kCountB) + 1);
    return_cdecl(ctx, result);
}

}  // namespace sporewake
