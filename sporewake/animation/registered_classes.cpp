// RegisteredClassF4 (a NamedObject with one text of its own) and RegisteredClassF5 (an ObjectGroup of its own
// class): constructors, archive bodies and deleting destructors; the node operation that builds a tree root
// from a new F4 and walks the node tree; and the camera push of a node with a transform.
#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

// RegisteredClassF4: its text at +0x30, ObjectBase at +0x3c.
constexpr uint32_t kF4Vtable = 0x4b3924, kF4Vbtable = 0x4b3900, kF4ObjectBaseVtable = 0x4b390c,
                   kF4TypeLiteral = 0x4f8304, kF4Size = 0x40, kF4Base = 0x3c, kF4Text = 0x30, kF4Kind = 1;
// RegisteredClassF5: ObjectBase at +0x48.
constexpr uint32_t kF5Vtable = 0x4b395c, kF5Vbtable = 0x4b3938, kF5ObjectBaseVtable = 0x4b3944,
                   kF5TypeLiteral = 0x4f8310, kF5Base = 0x48;
constexpr uint32_t kObjectGroupConstruct = 0x49ffd8, kObjectGroupRead = 0x4a021f, kObjectGroupWrite = 0x4a0482;
constexpr uint32_t kKind = 0x1c, kName = 0x14, kTypeName = 0x0c, kNamedFromBase = 8, kTextFromBase = 0x0c;

void add_reference(CpuContext& ctx, uint32_t object) { write32(ctx, object + 8, read32(ctx, object + 8) + 1); }

void set_object_base(CpuContext& ctx, uint32_t object, uint32_t vtable, uint32_t own_base) {
    uint32_t entry1 = read32(ctx, read32(ctx, object + 4) + 4);
    write32(ctx, object + 4 + entry1, vtable);
    write32(ctx, object + entry1, entry1 - (own_base - 4));
}

// The node operation's statics and neighbours.
constexpr uint32_t kRootNodeName = 0x524080, kTreeRootSource = 0x4c27c8, kSceneTreeType = 0x4f74f8,
                   kNodeTreeVisit = 0x49ed2c;
constexpr uint32_t kTreeRoot = 0x98, kTreeState = 0x9c;
constexpr unsigned kContainer = 7, kMakeTreeObject = 7, kGiveBack = 8, kBind = 0;

// The camera push's constants and neighbours.
constexpr uint32_t kOrientationScale = 0x4b38e8, kPositionScale = 0x4b38ec, kSetCameraEntry = 0x4fa4b0,
                   kClearTranslation = 0x4828c1, kBuildView = 0x482b36, kFtolStub = 0x4ae7b6;
constexpr uint32_t kNodeMatrix = 0x30;
constexpr unsigned kIsCamera = 1;

int32_t to_integer(CpuContext& ctx, double value, uint32_t here) {
    fpu_push(ctx, value);
    call(ctx, kFtolStub, here);
    return static_cast<int32_t>(ctx.eax);
}

// The camera push's steps, with the two matrices and the engine's two arrays on the guest stack.
void push_camera(CpuContext& ctx, uint32_t node, uint32_t here) {
    GuestLocals locals(ctx, 0x40 + 0x40 + 12 + 36);
    uint32_t m = locals.at, r = m + 0x40, position = r + 0x40, orientation = position + 12;
    for (uint32_t i = 0; i < 16; ++i) write32(ctx, m + 4 * i, read32(ctx, node + kNodeMatrix + 4 * i));
    call_thiscall_at(ctx, kClearTranslation, m, here);
    uint32_t view = call_cdecl_at(ctx, kBuildView, here, {r, m});
    for (uint32_t i = 0; i < 16; ++i) write32(ctx, m + 4 * i, read32(ctx, view + 4 * i));
    double orientation_scale = read_f32(ctx, kOrientationScale);
    for (uint32_t row = 0; row < 3; ++row)
        for (uint32_t column = 0; column < 3; ++column) {
            double product = double(read_f32(ctx, m + 16 * row + 4 * column)) * orientation_scale;
            write32(ctx, orientation + 4 * (3 * column + row), static_cast<uint32_t>(to_integer(ctx, product, here)));
        }
    for (uint32_t k = 0; k < 3; ++k) {
        double product =
            double(read_f32(ctx, node + kNodeMatrix + 16 * k + 12)) * double(read_f32(ctx, kPositionScale));
        write32(ctx, position + 4 * k, static_cast<uint32_t>(to_integer(ctx, product, here)));
    }
    call_cdecl_at(ctx, read32(ctx, kSetCameraEntry), here, {position, orientation});
}

}  // namespace

// --- RegisteredClassF4 ----------------------------------------------------------------------------------------

GUEST_FUNCTION(0x4a6fd8, registered_class_f4_construct) {
    uint32_t object = ctx.ecx, complete = arg(ctx, 0);
    if (complete != 0) {
        write32(ctx, object + 4, kF4Vbtable);
        write32(ctx, object + kF4Base, kObjectBaseVtable);
    }
    call_thiscall_at(ctx, kNamedObjectConstruct, object, here, {0});
    slot_call(ctx, kStringConstructEmpty, object + kF4Text, here);
    write32(ctx, object, kF4Vtable);
    set_object_base(ctx, object, kF4ObjectBaseVtable, kF4Base);
    write32(ctx, object + kKind, kF4Kind);
    slot_call(ctx, kStringAssignText, object + kTypeName, here, {kF4TypeLiteral});
    return_stdcall(ctx, 1, object);
}

// int read (Stream*), this = object + 0x3c after the entry's correction: version 0, the text, the NamedObject part.
GUEST_FUNCTION(0x4ae330, registered_class_f4_read) {
    constexpr uint32_t kLocalText = 0x18;
    uint32_t self = corrected(ctx, ctx.ecx), stream = arg(ctx, 0);
    open_frame(ctx, 0x4a71c5, 0xc);
    uint32_t result = 0;
    if ((call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF) == 0) {
        call_cdecl_at(ctx, kReadString, here, {ctx.ebp - kLocalText, stream});
        set_eh_state(ctx, 0);
        slot_call(ctx, kStringAssign, self - kTextFromBase, here, {ctx.ebp - kLocalText});
        set_eh_state(ctx, kNoState);
        call(ctx, 0x4a71bb, here);
        result = call_thiscall_at(ctx, kNamedObjectRead, self - kNamedFromBase, here, {stream}) != 0 ? 1 : 0;
    }
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x4a71c5, registered_class_f4_read_handler, 0x4bd958)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a71bb, registered_class_f4_read_unwind_text, 0x18, kStringDestruct)

GUEST_FUNCTION(0x4ae340, registered_class_f4_write) {
    uint32_t self = corrected(ctx, ctx.ecx), stream = arg(ctx, 0);
    write_word(ctx, stream, 0, 2, here);
    call_cdecl_at(ctx, kWriteString, here, {stream, self - kTextFromBase});
    return_stdcall(ctx, 1, call_thiscall_at(ctx, kNamedObjectWrite, self - kNamedFromBase, here, {stream}));
}

GUEST_FUNCTION(0x4ae260, registered_class_f4_delete) {
    uint32_t self = corrected(ctx, ctx.ecx), flags = arg(ctx, 0);
    open_frame_keeping(ctx, 0x4ae30b, self);
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 1);
    set_eh_state(ctx, 0);
    call(ctx, 0x4ae2c0, here);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x4ae2cd, here);
    write32(ctx, self, kObjectBaseVtable);
    close_frame(ctx);
    if (flags & 1) game_delete(ctx, self - kF4Base, here);
    return_stdcall(ctx, 1, self - kF4Base);
}
FRAMEWORK_HANDLER(0x4ae30b, registered_class_f4_delete_handler, 0x4be420)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4ae2c0, registered_class_f4_delete_unwind_text, kKeptObject, -kTextFromBase,
                            kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4ae2cd, registered_class_f4_delete_unwind_named, kKeptObject, -kNamedFromBase,
                       kNamedObjectDestructAdjusted)

// --- RegisteredClassF5 ----------------------------------------------------------------------------------------

GUEST_FUNCTION(0x4a76bf, registered_class_f5_construct) {
    uint32_t object = ctx.ecx, complete = arg(ctx, 0);
    if (complete != 0) {
        write32(ctx, object + 4, kF5Vbtable);
        write32(ctx, object + kF5Base, kObjectBaseVtable);
    }
    call_thiscall_at(ctx, kObjectGroupConstruct, object, here, {0});
    write32(ctx, object, kF5Vtable);
    set_object_base(ctx, object, kF5ObjectBaseVtable, kF5Base);
    slot_call(ctx, kStringAssignText, object + kTypeName, here, {kF5TypeLiteral});
    return_stdcall(ctx, 1, object);
}
// The constructor's unwinding of the ObjectGroup part (the object kept at [ebp-0x10]).
FRAMEWORK_UNWIND_SAVED(0x4a7783, registered_class_f5_construct_unwind_group, kKeptObject, 0, 0x4ad990)

GUEST_FUNCTION(0x4ae400, registered_class_f5_read) {
    uint32_t self = corrected(ctx, ctx.ecx), stream = arg(ctx, 0);
    uint32_t result = 0;
    if ((call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF) == 0)
        result = call_thiscall_at(ctx, kObjectGroupRead, self, here, {stream}) != 0 ? 1 : 0;
    return_stdcall(ctx, 1, result);
}

GUEST_FUNCTION(0x4ae410, registered_class_f5_write) {
    uint32_t self = corrected(ctx, ctx.ecx), stream = arg(ctx, 0);
    write_word(ctx, stream, 0, 2, here);
    return_stdcall(ctx, 1, call_thiscall_at(ctx, kObjectGroupWrite, self, here, {stream}));
}

GUEST_FUNCTION(0x4ae350, registered_class_f5_delete) {
    uint32_t self = corrected(ctx, ctx.ecx), flags = arg(ctx, 0);
    open_frame_keeping(ctx, 0x4ae3de, self);
    set_eh_state(ctx, 0);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x4ae3a3, here);
    write32(ctx, self, kObjectBaseVtable);
    close_frame(ctx);
    if (flags & 1) game_delete(ctx, self - kF5Base, here);
    return_stdcall(ctx, 1, self - kF5Base);
}
FRAMEWORK_HANDLER(0x4ae3de, registered_class_f5_delete_handler, 0x4be450)
FRAMEWORK_UNWIND_SAVED(0x4ae3a3, registered_class_f5_delete_unwind_group, kKeptObject, 0, 0x4a0127)

// --- The node operations ----------------------------------------------------------------------------------------

// int attach_f4_and_walk (CountedRef source), this = a node: a new F4 named by the root name becomes, through
// the node's container, the tree root at +0x98, which is bound and then walked. Both references go at the end;
// a failed allocation ends with 0 before anything is asked of the container.
GUEST_FUNCTION(0x4a7228, node_attach_f4_and_walk) {
    uint32_t node = ctx.ecx;
    uint32_t source_word = ctx.esp + 4;
    open_plain_frame(ctx, 4);
    uint32_t local = ctx.ebp - 4;
    write32(ctx, local, 0);
    write32(ctx, node + kTreeState, 0);
    uint32_t result = 0;
    uint32_t block = game_new(ctx, kF4Size, here);
    uint32_t root_object = block != 0 ? call_thiscall_at(ctx, 0x4a6fd8, block, here, {1}) : 0;
    if (root_object != 0) {
        slot_call(ctx, kStringAssign, root_object + kName, here, {kRootNodeName});
        write32(ctx, local, root_object);
        add_reference(ctx, root_object);
        uint32_t second = virtual_base(ctx, node + 4, 2);
        uint32_t container = call_virtual(ctx, second, kContainer, here);
        add_reference(ctx, root_object);
        uint32_t made = call_virtual(ctx, container, kMakeTreeObject, here, {root_object, second});
        uint32_t tree = dynamic_cast_to(ctx, made, kTreeRootSource, kSceneTreeType, here);
        write32(ctx, node + kTreeRoot, tree);
        if (tree != 0) {
            add_reference(ctx, root_object);
            if (call_virtual(ctx, tree, kBind, here, {root_object, 0, node, 0}) == 0) {
                uint32_t again = call_virtual(ctx, second, kContainer, here);
                uint32_t given = read32(ctx, node + kTreeRoot);
                call_virtual(ctx, again, kGiveBack, here, {given != 0 ? virtual_base(ctx, given + 4, 2) : 0, 0});
            } else {
                uint32_t source = read32(ctx, source_word);
                if (source != 0) add_reference(ctx, source);
                result = call_thiscall_at(ctx, kNodeTreeVisit, node, here, {source});
            }
        }
    }
    call_thiscall_at(ctx, kCountedRefRelease, local, here);
    call_thiscall_at(ctx, kCountedRefRelease, source_word, here);
    close_plain_frame(ctx);
    return_stdcall(ctx, 1, result);
}

// void push_camera (), this = a node with a transform: the inverse of its matrix's rotation as the engine's
// orientation (2.14 fixed point by the game's factor, transposed), its translation as the position.
GUEST_FUNCTION(0x4a786c, node_push_camera) {
    uint32_t node = ctx.ecx;
    if (call_virtual(ctx, node, kIsCamera, here) != 0) push_camera(ctx, node, here);
    return_stdcall_void(ctx, 0);
}

}  // namespace sporewake::animation
