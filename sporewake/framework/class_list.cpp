// ClassList: the by-name list of the persistent classes' descriptors, creation of an object of a named class
// from a stream, reading and writing one object with its class name, and the class name an object derives
// from its run-time type.
//
// The routines that walk the list keep their iterator at [ebp-0x18], where the release routines find it. Their
// frames carry no registration record here: no guest exception is dispatched on this system, and the handler
// entries of these frames are not among the routines we know.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kClassList = 0x524310, kClassListVtable = 0x4b3c8c, kClassListDestroyed = 0x524328;
constexpr uint32_t kClassNameText = 0x524320, kClassNameBuilt = 0x524308;
constexpr uint32_t kUnknownClassBefore = 0x4f8494, kUnknownClassAfter = 0x4f8478;  // texts of the report
constexpr uint32_t kClassListConstruct = 0x4af2ac, kClassListDestruct = 0x4af309, kClassListFind = 0x4af63a,
                   kCreateObjectOfClass = 0x4af552, kClassNameRelease = 0x4af273, kReadString = 0x4af837,
                   kWriteString = 0x4af8f4, kRemoveIteratorRelease = 0x4af4a9, kFindIteratorRelease = 0x4af6dd;
constexpr unsigned kInfoName = 1, kInfoCreate = 2;
constexpr unsigned kObjectClassName = 1, kObjectWrite = 3;
constexpr uint32_t kIterator = 0x18;  // the walks' iterator, at ebp - 0x18

uint32_t name_of_info(CpuContext& ctx, uint32_t info, uint32_t here) { return call_virtual(ctx, info, kInfoName, here); }
uint32_t current_info(const CpuContext& ctx, uint32_t iterator) {
    return read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
}

}  // namespace

// --- The list object ----------------------------------------------------------------------------------------

GUEST_FUNCTION(0x4af2a2, class_list_static_init) {
    call(ctx, kClassListConstruct, here);
    call_cdecl_at(ctx, kAtexit, here, {kClassListDestruct});
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x4af2ac, class_list_construct) {
    slot_call(ctx, kListConstruct, kClassList, here);
    write32(ctx, kClassList, kClassListVtable);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x4af309, class_list_destruct) {
    uint8_t destroyed = read8(ctx, kClassListDestroyed);
    if ((destroyed & 1) == 0) {
        write8(ctx, kClassListDestroyed, destroyed | 1);
        write32(ctx, kClassList, kClassListVtable);
        slot_call(ctx, kListClear, kClassList, here);
        slot_call(ctx, kListDestruct, kClassList, here);
    }
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x4af762, class_list_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    write32(ctx, self, kClassListVtable);
    slot_call(ctx, kListClear, self, here);
    slot_call(ctx, kListDestruct, self, here);
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x4af6e5, class_list_copy_node) {
    uint32_t source = arg(ctx, 0);
    return_stdcall(ctx, 1, new_list_node(ctx, read32(ctx, source + kNodePayload), here));
}

// The node goes; the descriptor it points to stays.
GUEST_FUNCTION(0x4af753, class_list_free_node) {
    game_delete(ctx, arg(ctx, 0), here);
    return_stdcall(ctx, 1, ctx.eax);
}

// --- Adding, finding, removing ------------------------------------------------------------------------------

GUEST_FUNCTION(0x4af36d, class_list_add) {
    uint32_t info = arg(ctx, 0);
    uint32_t name = name_of_info(ctx, info, here);
    if (call_cdecl_at(ctx, kClassListFind, here, {name}) == 0) {
        uint32_t node = new_list_node(ctx, info, here);
        // With the guest heap exhausted the run has already stopped; a 0 node is never appended.
        if (node != 0) slot_call(ctx, kListAppend, kClassList, here, {node});
    }
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x4af63a, class_list_find) {
    uint32_t name = arg(ctx, 0);
    open_plain_frame(ctx, kIterator);
    uint32_t iterator = ctx.ebp - kIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {kClassList});
    uint32_t found = 0;
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t info = current_info(ctx, iterator);
        if (names_match(ctx, name_of_info(ctx, info, here), name, here)) {
            found = info;
            break;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    call(ctx, kFindIteratorRelease, here);
    close_plain_frame(ctx);
    return_cdecl(ctx, found);
}

// Removes the first entry whose descriptor's name matches info's, whichever descriptor that is.
GUEST_FUNCTION(0x4af3fb, class_list_remove) {
    uint32_t info = arg(ctx, 0);
    open_plain_frame(ctx, kIterator);
    uint32_t iterator = ctx.ebp - kIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {kClassList});
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t listed = name_of_info(ctx, current_info(ctx, iterator), here);
        if (names_match(ctx, listed, name_of_info(ctx, info, here), here)) {
            slot_call(ctx, kRemoveCurrent, iterator, here);
            break;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    call(ctx, kRemoveIteratorRelease, here);
    close_plain_frame(ctx);
    return_cdecl_void(ctx);
}

// The walks' iterator goes through ToolListIterator::~ToolListIterator.
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4af4a9, remove_iterator_release, kIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4af6dd, find_iterator_release, kIterator, kIterDestruct)

// --- Objects by class name -------------------------------------------------------------------------------------

// ObjectBase* __cdecl create_object_of_class(Stream*, const ToolString* name)
GUEST_FUNCTION(0x4af552, create_object_of_class) {
    uint32_t stream = arg(ctx, 0), name = arg(ctx, 1);
    uint32_t info = call_cdecl_at(ctx, kClassListFind, here, {name});
    if (info != 0) {
        return_cdecl(ctx, call_virtual(ctx, info, kInfoCreate, here, {stream}));
        return;
    }
    // Locals: the message, the closing text, the exception.
    constexpr uint32_t kMessage = 0x10, kAfter = 0x18, kException = 0x30;
    open_plain_frame(ctx, kException);
    uint32_t message = ctx.ebp - kMessage, after = ctx.ebp - kAfter, exception = ctx.ebp - kException;
    make_text(ctx, message, kUnknownClassBefore, here);
    slot_call(ctx, kStringAppend, message, here, {name, 1});
    make_text(ctx, after, kUnknownClassAfter, here);
    slot_call(ctx, kStringAppend, message, here, {after, 1});
    report_message(ctx, exception, message, here);
    destroy_string(ctx, after, here);
    destroy_string(ctx, message, here);
    close_plain_frame(ctx);
    return_cdecl(ctx, 0);
}

// ObjectBase* __cdecl read_object(Stream*)
GUEST_FUNCTION(0x4af4ed, read_object) {
    uint32_t stream = arg(ctx, 0);
    open_plain_frame(ctx, 8);
    uint32_t name = ctx.ebp - 8;
    call_cdecl_at(ctx, kReadString, here, {name, stream});
    uint32_t object = call_cdecl_at(ctx, kCreateObjectOfClass, here, {stream, name});
    destroy_string(ctx, name, here);
    close_plain_frame(ctx);
    return_cdecl(ctx, object);
}

// ObjectBase::write_object (thiscall, Stream*): the class name, then the body.
GUEST_FUNCTION(0x4af27e, write_object) {
    uint32_t self = ctx.ecx, stream = arg(ctx, 0);
    uint32_t name = call_virtual(ctx, self, kObjectClassName, here);
    call_cdecl_at(ctx, kWriteString, here, {stream, name});
    return_stdcall(ctx, 1, call_virtual(ctx, self, kObjectWrite, here, {stream}));
}

// ObjectBase::class_name from the run-time type: the type name without its six-character prefix, in the one
// shared string at 0x524320. The run-time type comes through the executable's stub at 0x4af92c (__RTtypeid).
GUEST_FUNCTION(0x4af19f, object_class_name) {
    uint32_t self = ctx.ecx;
    uint8_t built = read8(ctx, kClassNameBuilt);
    if ((built & 1) == 0) {
        write8(ctx, kClassNameBuilt, built | 1);
        slot_call(ctx, kStringConstructEmpty, kClassNameText, here);
        call_cdecl_at(ctx, kAtexit, here, {kClassNameRelease});
    }
    uint32_t type = call_cdecl_at(ctx, kTypeidStub, here, {self});
    uint32_t text = slot_call(ctx, kSlotTypeInfoName, type, here);
    open_plain_frame(ctx, 0x10);
    uint32_t whole = ctx.ebp - 8, tail = ctx.ebp - 0x10;
    make_text(ctx, whole, text, here);
    slot_call(ctx, kStringAssign, kClassNameText, here, {whole});
    destroy_string(ctx, whole, here);
    slot_call(ctx, kStringMid, kClassNameText, here, {tail, 6});
    slot_call(ctx, kStringAssign, kClassNameText, here, {tail});
    destroy_string(ctx, tail, here);
    close_plain_frame(ctx);
    return_stdcall(ctx, 0, kClassNameText);
}

GUEST_FUNCTION(0x4af273, object_class_name_release) {
    destroy_string(ctx, kClassNameText, here);
    return_cdecl_void(ctx);
}

}  // namespace sporewake
