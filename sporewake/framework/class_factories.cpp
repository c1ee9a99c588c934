// ClassInfo::create of the 17 plain persistent classes: a new object, constructed, read from the stream, and
// handed back as its ObjectBase part; an object that refuses the stream is deleted and 0 is answered.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// The factories' frame: this at [ebp-0x24], the block at [ebp-0x14], the constructor's result at [ebp-0x18],
// the object at [ebp-0x10] and two copies of it at [ebp-0x1c] and [ebp-0x20].
constexpr uint32_t kSavedThis = 0x24, kBlock = 0x14, kConstructed = 0x18, kObject = 0x10, kCopyA = 0x1c,
                   kCopyB = 0x20, kLocals = 0x18;
constexpr unsigned kDestroy = 0, kRead = 2;

struct Factory {
    uint32_t size, constructor;
    bool virtual_base;  // ObjectBase is a virtual base: the constructor takes 1 and the part lies behind +4
    uint32_t handler;
};

uint32_t object_base_of(const CpuContext& ctx, uint32_t object, bool virtual_base) {
    return virtual_base ? virtual_object_base(ctx, object) : object;
}

void create(CpuContext& ctx, const Factory& f, uint32_t here) {
    uint32_t self = ctx.ecx, stream = arg(ctx, 0);
    open_frame(ctx, f.handler, kLocals);
    write32(ctx, ctx.ebp - kSavedThis, self);
    uint32_t block = game_new(ctx, f.size, here);
    write32(ctx, ctx.ebp - kBlock, block);
    set_eh_state(ctx, 0);
    uint32_t object = 0;
    if (block != 0) {
        object = f.virtual_base ? call_thiscall_at(ctx, f.constructor, block, here, {1})
                                : call_thiscall_at(ctx, f.constructor, block, here);
        write32(ctx, ctx.ebp - kConstructed, object);
    }
    write32(ctx, ctx.ebp - kObject, object);
    set_eh_state(ctx, 0xFFFFFFFFu);
    if (object != 0) {
        uint32_t base = object_base_of(ctx, object, f.virtual_base);
        // ObjectBase::read answers a byte.
        if ((call_virtual(ctx, base, kRead, here, {stream}) & 0xFF) == 0) {
            write32(ctx, ctx.ebp - kCopyA, object);
            write32(ctx, ctx.ebp - kCopyB, object);
            call_virtual(ctx, base, kDestroy, here, {1});
            object = 0;
        }
    }
    uint32_t result = object != 0 ? object_base_of(ctx, object, f.virtual_base) : 0;
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}

}  // namespace

#define CLASS_FACTORY(entry, name, size, constructor, virtual_base, handler, func_info, funclet)          \
    GUEST_FUNCTION(entry, name) { create(ctx, Factory{size, constructor, virtual_base, handler}, here); } \
    FRAMEWORK_HANDLER(handler, name##_handler, func_info)                                                  \
    FRAMEWORK_UNWIND_DELETE(funclet, name##_unwind_block, kBlock)

CLASS_FACTORY(0x487d40, hierarchy_factory, 0x18, 0x48453d, false, 0x487e07, 0x4b9358, 0x487dfa)
CLASS_FACTORY(0x487e30, hierarchy_node_factory, 0x6c, 0x484033, false, 0x487ef7, 0x4b9380, 0x487eea)
CLASS_FACTORY(0x487f20, registered_class_f3_factory, 0x68, 0x4a1c92, true, 0x488037, 0x4b93a8, 0x48802a)
CLASS_FACTORY(0x488060, registered_class_f4_factory, 0x40, 0x4a6fd8, true, 0x488177, 0x4b93d0, 0x48816a)
CLASS_FACTORY(0x4881a0, registered_class_f5_factory, 0x4c, 0x4a76bf, true, 0x4882b7, 0x4b93f8, 0x4882aa)
CLASS_FACTORY(0x4882e0, scalar_track_factory, 0x84, 0x4a7e0a, true, 0x4883fa, 0x4b9420, 0x4883ed)
CLASS_FACTORY(0x488420, scalar_key_factory, 0xc, 0x4a86c7, false, 0x4884e7, 0x4b9448, 0x4884da)
CLASS_FACTORY(0x488510, position_track_factory, 0x84, 0x4a8cb6, true, 0x48862a, 0x4b9470, 0x48861d)
CLASS_FACTORY(0x488650, position_key_factory, 0x14, 0x4a9595, false, 0x488717, 0x4b9498, 0x48870a)
CLASS_FACTORY(0x488740, rotation_track_factory, 0x84, 0x4a9bb9, true, 0x48885a, 0x4b94c0, 0x48884d)
CLASS_FACTORY(0x488880, rotation_key_factory, 0x18, 0x4aa4a2, false, 0x488947, 0x4b94e8, 0x48893a)
CLASS_FACTORY(0x488a70, scale_track_factory, 0x84, 0x4aab1e, true, 0x488b8a, 0x4b9550, 0x488b7d)
CLASS_FACTORY(0x488cb0, scale_key_factory, 0x14, 0x4ab40d, false, 0x488d77, 0x4b95b8, 0x488d6a)
CLASS_FACTORY(0x488ea0, spline_position_track_factory, 0x84, 0x4abaee, true, 0x488fba, 0x4b9620, 0x488fad)
CLASS_FACTORY(0x4890e0, spline_position_key_factory, 0x2c, 0x4ac449, false, 0x4891a7, 0x4b9688, 0x48919a)
CLASS_FACTORY(0x4892d0, spline_rotation_track_factory, 0x84, 0x4acbb3, true, 0x4893ea, 0x4b96f0, 0x4893dd)
CLASS_FACTORY(0x489530, spline_rotation_key_factory, 0x38, 0x4ad675, false, 0x4895f7, 0x4b9758, 0x4895ea)

}  // namespace sporewake
