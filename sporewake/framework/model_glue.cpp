// The model part glue: the world position of a named part of a placed object's instance, the engine record of
// its model, and the aiming of a part toward a world point through a matrix parameter under the instance.
#include <cstring>

#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"
#include "sporewake/framework/transform_glue.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kWorldToFrameScale = 0x4b1334, kFrameToWorldScale = 0x4b1330;
constexpr uint32_t kTurnFactorA = 0x4b1320, kTurnFactorC = 0x4b1358, kTurnFactorX = 0x4b1370,
                   kTurnFactorY = 0x4b1378;
constexpr uint32_t kRootMarker = 0x524080, kModelName = 0x5242c8, kAimParameterText = 0x4c282c;
constexpr uint32_t kControlSourceType = 0x4c0208, kModelType = 0x4c2808;
constexpr uint32_t kObjectHolderRelease = 0x42e680, kLookAt = 0x42cba0, kCreateNamedB = 0x495c99,
                   kMatrixParameterValue = 0x495a53;
constexpr uint32_t kAimParameterNumber = 101;
// The frames' locals, by their distance below ebp (the registration record ends 0xc below it): the engine
// record's ObjectHolder; the update's two names, the translation vector and the matrices N, A, B, T and the
// product's result, N lowest.
constexpr uint32_t kHolderLocal = 0x14;
constexpr uint32_t kLinkedNameLocal = 0x14, kParameterNameLocal = 0x1c, kVectorLocal = 0x28,
                   kViewLocals = kVectorLocal + 5 * 64;
// The frames' states: -1 when no unwind action is owed; the holder's release, or the linked object's name, owed
// in state 0; the parameter's name as well in state 1.
constexpr uint32_t kNoState = 0xFFFFFFFFu, kUnwindOwed = 0, kLinkedNameOwed = 0, kBothNamesOwed = 1;
constexpr unsigned kInstanceFind = 7, kPartMatrix = 14, kLinked = 2, kLinkedMatrix = 12, kModelRecord = 3,
                   kModelDone = 2;

uint32_t f32_bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

float to_frame(const CpuContext& ctx, int32_t v) {
    return static_cast<float>(static_cast<double>(v) * static_cast<double>(read_f32(ctx, kWorldToFrameScale)));
}

void copy_matrix(CpuContext& ctx, uint32_t to, uint32_t from) {
    for (uint32_t i = 0; i < 64; i += 4) write32(ctx, to + i, read32(ctx, from + i));
}

// t := a x t, through the product local.
void multiply_into(CpuContext& ctx, uint32_t product, uint32_t a, uint32_t t, uint32_t here) {
    call_cdecl_at(ctx, kMat4Multiply, here, {product, a, t});
    copy_matrix(ctx, t, product);
}

float turn(const CpuContext& ctx, uint32_t factor) {
    return static_cast<float>(read_f64(ctx, kTurnFactorA) * read_f64(ctx, factor) * read_f64(ctx, kTurnFactorC));
}

}  // namespace

// int model_point_transform (instance, const ToolString& name, int* x, int* y, int* z)
GUEST_FUNCTION(0x42c660, model_point_transform) {
    uint32_t instance = arg(ctx, 0), name = arg(ctx, 1), out[3] = {arg(ctx, 2), arg(ctx, 3), arg(ctx, 4)};
    uint32_t result = 0;
    {
        GuestLocals locals(ctx, 3 * 12 + 2 * 64);
        uint32_t b = locals.at, d = b + 12, e = d + 12, a = e + 12, c = a + 64;
        uint32_t part = call_virtual(ctx, instance, kInstanceFind, here, {name});
        if (part != 0) {
            call_virtual(ctx, part, kPartMatrix, here, {a});
            get_translation(ctx, a, b);
            call_virtual(ctx, node_transform_interface(ctx, instance), 0, here, {c});
            get_translation(ctx, c, d);
            call_thiscall_at(ctx, kMat4ClearTranslation, c, here);
            call_cdecl_at(ctx, kVec3Transform, here, {e, b, c});
            for (uint32_t i = 0; i < 12; i += 4) write32(ctx, b + i, read32(ctx, e + i));
            double scale = static_cast<double>(read_f32(ctx, kFrameToWorldScale));
            for (uint32_t i = 0; i < 3; ++i) {
                double sum = static_cast<double>(read_f32(ctx, d + 4 * i)) + static_cast<double>(read_f32(ctx, e + 4 * i));
                if (i > 0) sum = static_cast<double>(static_cast<float>(sum));  // y and z are stored as f32 first
                write32(ctx, out[i], ftol(ctx, sum * scale, here));
            }
            result = 1;
        }
    }
    return_cdecl(ctx, result);
}

// EngineObject* glue_model_engine_record (instance): the engine record of the instance's model, or 0. The model
// object is held in an ObjectHolder, whose release ends its use. The routine keeps the game's exception frame
// (the record holds kUnknownHandlerStub): its one unwind action, the holder's release, is owed (state 0) from the
// holder's filling until its release; the holder lies in the frame, just below the record.
GUEST_FUNCTION(0x42c770, glue_model_engine_record) {
    uint32_t instance = arg(ctx, 0);
    uint32_t result = 0;
    open_frame(ctx, kUnknownHandlerStub, kHolderLocal - 0xc);
    uint32_t root = call_virtual(ctx, instance, kInstanceFind, here, {kRootMarker});
    if (root != 0) {
        uint32_t holder = ctx.ebp - kHolderLocal;
        uint32_t lookup = virtual_base(ctx, root + 4, 1);
        uint32_t model = 0;
        if (lookup != 0) {
            uint32_t found = call_virtual(ctx, lookup, 1, here, {kModelName});
            model = dynamic_cast_to(ctx, found, kControlSourceType, kModelType, here);
        }
        write32(ctx, holder, lookup);
        write32(ctx, holder + 4, model);
        set_eh_state(ctx, kUnwindOwed);
        if (model != 0) result = call_virtual(ctx, model, kModelRecord, here);
        set_eh_state(ctx, kNoState);
        call_thiscall_at(ctx, kObjectHolderRelease, holder, here);
    }
    close_frame(ctx);
    return_cdecl(ctx, result);
}

// MatrixParameter* glue_view_matrix_update (instance, const ToolString& name, int x, int y, int z): the named
// part's linked object turned toward the world point, as a rotation in the frames of the instance and of the
// second linked object, written into the matrix parameter named after the linked object. The routine keeps the
// game's exception frame (the record holds kUnknownHandlerStub), with the locals in it: the linked object's name
// copy is owed its destruction from its copy on (state 0), the parameter's name as well while it lives (state 1).
GUEST_FUNCTION(0x42cd80, glue_view_matrix_update) {
    uint32_t instance = arg(ctx, 0), name = arg(ctx, 1);
    int32_t point[3] = {arg_i32(ctx, 2), arg_i32(ctx, 3), arg_i32(ctx, 4)};
    uint32_t result = 0;
    open_frame(ctx, kUnknownHandlerStub, kViewLocals - 0xc);
    const uint32_t n1 = ctx.ebp - kLinkedNameLocal, n2 = ctx.ebp - kParameterNameLocal, v = ctx.ebp - kVectorLocal,
                   n = ctx.ebp - kViewLocals, a = n + 64, b = a + 64, t = b + 64, product = t + 64;
    uint32_t part = call_virtual(ctx, instance, kInstanceFind, here, {name});
    uint32_t linked = part != 0 ? call_virtual(ctx, part, kLinked, here) : 0;
    if (linked != 0) {
        uint32_t linked_name = call_virtual(ctx, virtual_base(ctx, linked + 4, 2), 2, here);
        slot_call(ctx, kStringCopyConstruct, n1, here, {linked_name});
        set_eh_state(ctx, kLinkedNameOwed);
        make_text(ctx, n2, kAimParameterText, here);
        set_eh_state(ctx, kBothNamesOwed);
        uint32_t parameter = call_cdecl_at(ctx, kCreateNamedB, here, {instance, n1, n2, kAimParameterNumber});
        set_eh_state(ctx, kLinkedNameOwed);
        destroy_string(ctx, n2, here);
        // The second linked object must exist: a missing one ends the update like a missing parameter.
        uint32_t second = 0;
        if (parameter != 0) {
            call_virtual(ctx, node_transform_interface(ctx, instance), 0, here, {n});
            second = call_virtual(ctx, linked, kLinked, here);
        }
        if (second != 0) {
            call_virtual(ctx, second, kPartMatrix, here, {a});
            call_virtual(ctx, linked, kLinkedMatrix, here, {b});

            call_thiscall_at(ctx, kMat4Identity, t, here);
            get_translation(ctx, b, v);
            set_translation(ctx, t, v);
            multiply_into(ctx, product, a, t, here);
            multiply_into(ctx, product, n, t, here);

            call_cdecl_at(ctx, kLookAt, here,
                          {f32_bits(to_frame(ctx, point[0])), f32_bits(to_frame(ctx, point[1])),
                           f32_bits(to_frame(ctx, point[2])), t});
            for (uint32_t m : {t, n, a}) call_thiscall_at(ctx, kMat4ClearTranslation, m, here);
            call_thiscall_at(ctx, kMat4RotateX, t, here, {f32_bits(turn(ctx, kTurnFactorX))});
            call_thiscall_at(ctx, kMat4RotateY, t, here, {f32_bits(turn(ctx, kTurnFactorY))});

            call_cdecl_at(ctx, kMat4AffineInverse, here, {b, n});  // b is free again: the inverse's local
            multiply_into(ctx, product, b, t, here);
            call_cdecl_at(ctx, kMat4AffineInverse, here, {b, a});
            multiply_into(ctx, product, b, t, here);

            copy_matrix(ctx, call_thiscall_at(ctx, kMatrixParameterValue, parameter, here), t);
            result = parameter;
        }
        set_eh_state(ctx, kNoState);
        destroy_string(ctx, n1, here);
    }
    close_frame(ctx);
    return_cdecl(ctx, result);
}

}  // namespace sporewake
