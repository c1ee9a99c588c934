// Named objects under a node for game code: the node's Folder (made on first use, dropped when empty), objects
// found by a key of two names or created by the node's scene and filed there, and the parameter classes'
// values, binds and getters.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// This address goes straight to the node's find and to string assign, just as the built key does
// below, while the texts that follow are first turned into strings by make_text. Lookup, creation
// and release must share this one name, or a folder made here would not be found again.
constexpr uint32_t kFolderName = 0x5242a8;
constexpr uint32_t kKeyJoinText = 0x4f78bc, kFloatClassText = 0x4f7870, kMatrixClassText = 0x4f78a0;
// kCreateByName is objfw_create_by_name further down, reached through its guest address like the
// other callees here.
constexpr uint32_t kFolderConstruct = 0x49c92b, kControllerConstruct = 0x49b35e, kBindSourceRef = 0x49ae07,
                   kCreateByName = 0x495d38;
constexpr uint32_t kFolderSize = 0x58, kControllerSize = 0x5c;
// Types for __RTDynamicCast.
constexpr uint32_t kSceneObjectType = 0x4c27c8, kParameterType = 0x4f7648, kFloatParameterType = 0x4f7748,
                   kMatrixParameterType = 0x4f77b8;
// Fields.
constexpr uint32_t kFolderNameField = 0x14, kControllerTypeName = 0x0c, kControllerName = 0x14,
                   kControllerNumber = 0x30, kControllerName1 = 0x34, kControllerName2 = 0x3c,
                   kParameterValue = 0x44, kRefCount = 0x08;
// Slots.
constexpr unsigned kNodeAddChildRef = 1, kNodeRemoveChild = 2, kNodeFind = 6, kFolderCount = 2, kFolderAdd = 4,
                   kFolderRemove = 5, kObjectScene = 7, kSceneCreateObject = 7;

// The word at +8 of a node's virtual-base table places the part whose slot 7 answers the node's scene.
uint32_t scene_part(const CpuContext& ctx, uint32_t node) {
    // The offset counts from the table pointer at node + 4, not from the node's start: a table
    // word of 0x20 gives node + 0x24.
    return node + 4 + read32(ctx, read32(ctx, node + 4) + 8);
}

// A CountedRef argument by value: a stack word filled by counted_ref_copy from `source` (the address of a
// CountedRef); the frame keeps its address at ebp - frame_slot for the unwind.
void push_ref_copy(CpuContext& ctx, uint32_t source, uint32_t frame_slot, uint32_t here) {
    // The copy lands on top of the stack, so the callee's later arguments must be pushed before
    // this and the copy becomes its first. The slot's address is stored before the copy runs
    // because esp varies, while the unwind code can reach the slot through ebp.
    ctx.esp -= 4;
    uint32_t slot = ctx.esp;
    write32(ctx, ctx.ebp - frame_slot, slot);
    call_thiscall_at(ctx, kCountedRefCopy, slot, here, {source});
}

// A local CountedRef taking the object: the pointer, and one more on its count.
void take_ref(CpuContext& ctx, uint32_t local, uint32_t object) {
    write32(ctx, local, object);
    // A null object is stored as it is, with no count to raise.
    if (object != 0) write32(ctx, object + kRefCount, read32(ctx, object + kRefCount) + 1);
}

// objfw_create_by_name with the class name built from `class_text`, the result cast to `target`.
void create_named(CpuContext& ctx, uint32_t handler, uint32_t name_funclet, uint32_t class_text,
                  uint32_t target, uint32_t here) {
    constexpr uint32_t kClassName = 0x18;
    // The arguments are read before open_frame sets up the new frame and moves the stack.
    uint32_t node = arg(ctx, 0), name1 = arg(ctx, 1), name2 = arg(ctx, 2), number = arg(ctx, 3);
    open_frame(ctx, handler, 0x10);
    // The offset 0x18 must agree with the class-name funclets of both callers, which destroy the
    // string at that place.
    uint32_t class_name = ctx.ebp - kClassName;
    make_text(ctx, class_name, class_text, here);
    set_eh_state(ctx, 0);
    uint32_t object = call_cdecl_at(ctx, kCreateByName, here, {node, name1, name2, number, class_name});
    // The lookup key holds no class, so an object filed earlier under the same two names may be of
    // another class; the cast then gives 0 instead of a wrongly typed pointer.
    uint32_t result = dynamic_cast_to(ctx, object, kParameterType, target, here);
    // The state is cleared before the funclet destroys the class name, so that an exception from
    // here on does not destroy it a second time. The same order is kept at the other exits in this
    // file.
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, name_funclet, here);
    close_frame(ctx);
    return_cdecl(ctx, result);
}

// ParameterBase::bind of a parameter class: bind_source_ref with a copy of the source, then the value reset.
void parameter_bind(CpuContext& ctx, uint32_t handler, uint32_t release_funclet, bool matrix, uint32_t here) {
    constexpr uint32_t kCopySlot = 0x10;
    uint32_t self = ctx.ecx, context = arg(ctx, 1);
    open_frame(ctx, handler, 8);
    // The source is a CountedRef passed by value in the first argument word. This function owns it
    // and releases it at the end through release_funclet, whether or not the bind succeeds.
    uint32_t source = ctx.ebp + 8;
    set_eh_state(ctx, 0);
    push32(ctx, context);
    push_ref_copy(ctx, source, kCopySlot, here);
    // Making the copy used ecx for the slot's address, so self has to be loaded again.
    ctx.ecx = self;
    call(ctx, kBindSourceRef, here);
    uint32_t result = 0;
    // The value is reset only after a successful bind; on failure it stays as it was and 0 is
    // returned. Success is reported as exactly 1, whatever nonzero value the bind gave.
    if (ctx.eax != 0) {
        if (matrix) {
            call_thiscall_at(ctx, kMat4Identity, self + kParameterValue, here);
        } else {
            write32(ctx, self + kParameterValue, 0);
        }
        result = 1;
    }
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, release_funclet, here);
    close_frame(ctx);
    return_stdcall(ctx, 2, result);
}

// Copies dwords from the value at +0x44 to the caller's buffer, which must hold 4 * words bytes.
// With words = 3 it reads +0x44, +0x48 and +0x4c. The bits move unchanged, without a
// floating-point load. Three argument words are popped although just the first is read, and that
// count must stay 3 to keep the caller's stack level.
void parameter_get(CpuContext& ctx, uint32_t words) {
    uint32_t self = ctx.ecx, destination = arg(ctx, 0);
    for (uint32_t i = 0; i < words; ++i)
        write32(ctx, destination + 4 * i, read32(ctx, self + kParameterValue + 4 * i));
    return_stdcall_void(ctx, 3);
}

}  // namespace

// Folder* objfw_find_or_create_folder (Node* node)
GUEST_FUNCTION(0x495fcb, objfw_find_or_create_folder) {
    // These offsets are shared with the unwind entries below the function: the reference at 0x18,
    // the new block at 0x1c and the address of the pushed copy at 0x24. A change here needs the
    // same change there.
    constexpr uint32_t kLocalRef = 0x18, kNewBlock = 0x1c, kCopySlot = 0x24;
    uint32_t node = arg(ctx, 0);
    open_frame(ctx, 0x4960dc, 0x1c);
    uint32_t result = call_virtual(ctx, node, kNodeFind, here, {kFolderName});
    if (result == 0) {
        uint32_t block = game_new(ctx, kFolderSize, here);
        // The block's address goes into the frame before the constructor runs, so that the unwind
        // code can free it if construction throws. When the allocation gives null, the whole
        // creation is skipped and 0 is returned.
        write32(ctx, ctx.ebp - kNewBlock, block);
        if (block != 0) {
            set_eh_state(ctx, 0);
            uint32_t folder = call_thiscall_at(ctx, kFolderConstruct, block, here, {1});
            set_eh_state(ctx, 0xFFFFFFFFu);
            // The folder gets its name before it joins the node, since later lookups search the
            // node by that name.
            slot_call(ctx, kStringAssign, folder + kFolderNameField, here, {kFolderName});
            // The local reference keeps the folder counted while the node takes its own copy; it
            // is dropped again after the add.
            take_ref(ctx, ctx.ebp - kLocalRef, folder);
            set_eh_state(ctx, 1);
            // Pushed from last to first: the node's method receives the reference copy, then 1,
            // then 0.
            push32(ctx, 0);
            push32(ctx, 1);
            push_ref_copy(ctx, ctx.ebp - kLocalRef, kCopySlot, here);
            set_eh_state(ctx, 2);
            ctx.ecx = node;
            call(ctx, virtual_slot(ctx, node, kNodeAddChildRef), here);
            // The result is what the node's method returned, not the local folder pointer. It is
            // saved before the release funclet runs, as that call may overwrite eax.
            result = ctx.eax;
            set_eh_state(ctx, 0xFFFFFFFFu);
            call(ctx, 0x4960c6, here);
        }
    }
    close_frame(ctx);
    return_cdecl(ctx, result);
}
// The SAVED entry releases the copy through the address push_ref_copy stored at ebp - 0x24; the
// LOCAL entry releases the reference lying at ebp - 0x18 itself.
FRAMEWORK_HANDLER(0x4960dc, objfw_find_or_create_folder_handler, 0x4bb6c8)
FRAMEWORK_UNWIND_SAVED(0x4960bd, objfw_find_or_create_folder_unwind_copy, 0x24, 0, kCountedRefRelease)
FRAMEWORK_UNWIND_LOCAL(0x4960c6, objfw_find_or_create_folder_unwind_ref, 0x18, kCountedRefRelease)
FRAMEWORK_UNWIND_DELETE(0x4960cf, objfw_find_or_create_folder_unwind_block, 0x1c)

// object objfw_create_by_name (node, name1, name2, number, class_name): the object filed under the key
// "name1<join>name2" in the node's folder, or a new one of the class made by the node's scene.
GUEST_FUNCTION(0x495d38, objfw_create_by_name) {
    // The same offsets appear in the unwind entries after the function. kCreateCopy and kBindCopy
    // hold addresses of pushed copies, while kKey, kJoin and kLocalRef are the objects themselves.
    constexpr uint32_t kKey = 0x1c, kLocalRef = 0x24, kJoin = 0x2c, kNewBlock = 0x34, kCreateCopy = 0x40,
                       kBindCopy = 0x3c;
    uint32_t node = arg(ctx, 0), name1 = arg(ctx, 1), name2 = arg(ctx, 2), number = arg(ctx, 3),
             class_name = arg(ctx, 4);
    open_frame(ctx, 0x495fb2, 0x34);
    uint32_t folder = call_cdecl_at(ctx, 0x495fcb, here, {node});
    uint32_t key = ctx.ebp - kKey, join = ctx.ebp - kJoin;
    // The key is built in three steps: a copy of name1, then the join text, then name2. The order
    // of the names matters, so ("arm", "bend") and ("bend", "arm") are filed separately.
    slot_call(ctx, kStringCopyConstruct, key, here, {name1});
    set_eh_state(ctx, 0);
    make_text(ctx, join, kKeyJoinText, here);
    set_eh_state(ctx, 1);
    slot_call(ctx, kStringAppend, key, here, {join, 1});
    set_eh_state(ctx, 0);
    // The funclet that would destroy the join string during an unwind also does so on the normal
    // path; the state has gone back to 0 because just the key is left to clean up.
    call(ctx, 0x495f9e, here);
    slot_call(ctx, kStringAppend, key, here, {name2, 1});

    // A hit returns the filed object at once. Number and class_name are not part of the key, so
    // they have no effect on an object that already exists.
    uint32_t result = call_virtual(ctx, folder, 6, here, {key});
    if (result == 0) {
        uint32_t block = game_new(ctx, kControllerSize, here);
        write32(ctx, ctx.ebp - kNewBlock, block);
        if (block != 0) {
            // State 2 covers the block during construction. Once the constructor returns,
            // ownership passes to the local reference, and state 3 follows when that reference has
            // been filled.
            set_eh_state(ctx, 2);
            uint32_t c = call_thiscall_at(ctx, kControllerConstruct, block, here, {1});
            set_eh_state(ctx, 0);
            take_ref(ctx, ctx.ebp - kLocalRef, c);
            set_eh_state(ctx, 3);
            // The controller must carry its key, class, names and number before the scene is
            // called, because the reference to it is the scene's description of what to create.
            slot_call(ctx, kStringAssign, c + kControllerName, here, {key});
            slot_call(ctx, kStringAssign, c + kControllerTypeName, here, {class_name});
            slot_call(ctx, kStringAssign, c + kControllerName1, here, {name1});
            slot_call(ctx, kStringAssign, c + kControllerName2, here, {name2});
            write32(ctx, c + kControllerNumber, number);

            uint32_t scene = call_virtual(ctx, scene_part(ctx, node), kObjectScene, here);
            // These four words stay on the stack beneath the arguments of the scene call. That
            // call has to remove its own two words, so that pushing the new object on top
            // completes the cast's five arguments.
            push_args(ctx, {0, kSceneObjectType, kParameterType, 0});  // the cast's last four arguments
            push32(ctx, 0);
            push_ref_copy(ctx, ctx.ebp - kLocalRef, kCreateCopy, here);
            set_eh_state(ctx, 4);
            ctx.ecx = scene;
            call(ctx, virtual_slot(ctx, scene, kSceneCreateObject), here);
            set_eh_state(ctx, 3);
            push32(ctx, ctx.eax);
            call(ctx, kDynamicCastStub, here);
            // The cast leaves its arguments in place: five words of 4 bytes are 20.
            ctx.esp += 20;
            result = ctx.eax;

            if (result != 0) {
                uint32_t part = result;
                // The object's slot 0 gets a reference to the controller and then the folder. The
                // object is filed only if that call returns nonzero; the pointer is returned to
                // the caller in either case.
                push32(ctx, folder);
                push_ref_copy(ctx, ctx.ebp - kLocalRef, kBindCopy, here);
                set_eh_state(ctx, 5);
                ctx.ecx = part;
                call(ctx, virtual_slot(ctx, part, 0), here);
                set_eh_state(ctx, 3);
                if (ctx.eax != 0) call_virtual(ctx, folder, kFolderAdd, here, {result});
            }
            // The local reference is dropped here, leaving the controller to whatever references
            // the scene and the object took.
            set_eh_state(ctx, 0);
            call(ctx, 0x495f88, here);
        }
    }
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x495fa8, here);
    close_frame(ctx);
    return_cdecl(ctx, result);
}
FRAMEWORK_HANDLER(0x495fb2, objfw_create_by_name_handler, 0x4bb678)
FRAMEWORK_UNWIND_SAVED(0x495f76, objfw_create_by_name_unwind_create_copy, 0x40, 0, kCountedRefRelease)
FRAMEWORK_UNWIND_SAVED(0x495f7f, objfw_create_by_name_unwind_bind_copy, 0x3c, 0, kCountedRefRelease)
FRAMEWORK_UNWIND_LOCAL(0x495f88, objfw_create_by_name_unwind_ref, 0x24, kCountedRefRelease)
FRAMEWORK_UNWIND_DELETE(0x495f91, objfw_create_by_name_unwind_block, 0x34)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x495f9e, objfw_create_by_name_unwind_join, 0x2c, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x495fa8, objfw_create_by_name_unwind_key, 0x1c, kStringDestruct)

// FloatParameter* objfw_create_named_a (node, name1, name2, number)
GUEST_FUNCTION(0x495b5b, objfw_create_named_a) {
    // Text and type belong together: the text becomes the controller's class name, and the type is
    // what the result is cast to.
    create_named(ctx, 0x495be1, 0x495bd7, kFloatClassText, kFloatParameterType, here);
}
FRAMEWORK_HANDLER(0x495be1, objfw_create_named_a_handler, 0x4bb600)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x495bd7, objfw_create_named_a_unwind_class, 0x18, kStringDestruct)

// MatrixParameter* objfw_create_named_b (node, name1, name2, number)
GUEST_FUNCTION(0x495c99, objfw_create_named_b) {
    create_named(ctx, 0x495d1f, 0x495d15, kMatrixClassText, kMatrixParameterType, here);
}
FRAMEWORK_HANDLER(0x495d1f, objfw_create_named_b_handler, 0x4bb650)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x495d15, objfw_create_named_b_unwind_class, 0x18, kStringDestruct)

// void objfw_release_named (Node* node, object): out of the node's folder; an empty folder leaves the node.
GUEST_FUNCTION(0x4960f5, objfw_release_named) {
    uint32_t node = arg(ctx, 0), object = arg(ctx, 1);
    // The folder is looked up, not created, so releasing from a node without one does nothing.
    uint32_t folder = call_virtual(ctx, node, kNodeFind, here, {kFolderName});
    if (folder != 0) {
        call_virtual(ctx, folder, kFolderRemove, here, {object});
        // The count is asked after the removal, so taking out the last object also drops the
        // folder. The folder pointer is not used after that; the next creation by name makes a new
        // folder.
        if (call_virtual(ctx, folder, kFolderCount, here) == 0)
            call_virtual(ctx, node, kNodeRemoveChild, here, {folder});
    }
    return_cdecl_void(ctx);
}

// --- Parameters -------------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x495904, float_parameter_value) { return_stdcall(ctx, 0, ctx.ecx + kParameterValue); }
// Both value functions return the address of the value inside the object, not a copy, so the
// pointer is good only while the parameter lives.
GUEST_FUNCTION(0x495a53, matrix_parameter_value) { return_stdcall(ctx, 0, ctx.ecx + kParameterValue); }

GUEST_FUNCTION(0x495920, float_parameter_bind) { parameter_bind(ctx, 0x4959c8, 0x4959bf, false, here); }
// The release entry's offset of -8 gives ebp - (-8) = ebp + 8, the by-value source argument.
// parameter_bind also calls this funclet on its normal exit.
FRAMEWORK_HANDLER(0x4959c8, float_parameter_bind_handler, 0x4bb5a0)
FRAMEWORK_UNWIND_SAVED(0x4959b6, float_parameter_bind_unwind_copy, 0x10, 0, kCountedRefRelease)
FRAMEWORK_UNWIND_LOCAL(0x4959bf, float_parameter_bind_release_source, static_cast<uint32_t>(-8),
                       kCountedRefRelease)

GUEST_FUNCTION(0x495a6f, matrix_parameter_bind) { parameter_bind(ctx, 0x495b18, 0x495b0f, true, here); }
FRAMEWORK_HANDLER(0x495b18, matrix_parameter_bind_handler, 0x4bb5d0)
FRAMEWORK_UNWIND_SAVED(0x495b06, matrix_parameter_bind_unwind_copy, 0x10, 0, kCountedRefRelease)
FRAMEWORK_UNWIND_LOCAL(0x495b0f, matrix_parameter_bind_release_source, static_cast<uint32_t>(-8),
                       kCountedRefRelease)

GUEST_FUNCTION(0x4959e3, float_parameter_get) { parameter_get(ctx, 1); }
GUEST_FUNCTION(0x495a22, vec3_parameter_get) { parameter_get(ctx, 3); }
// rep movsd of 16 dwords, ascending.
GUEST_FUNCTION(0x495b33, matrix_parameter_get) { parameter_get(ctx, 16); }

}  // namespace sporewake
