// ControllerBase: the named object that says where a value lives in a node tree (a node name, a path of name
// pairs down from it, a channel name); its constructor and its archive body.
#include <cstdint>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/scene/node_frames.h"

namespace sporewake {

using namespace recomp;

namespace {

using namespace controller_frames;

// Builds a controller in guest memory and moves its fields between that memory and an archive
// stream. Each routine takes `this` from ctx.ecx, its arguments from the guest stack, and opens a
// guest frame whose state number says which unwind actions apply at that moment. The constructor
// raises the state as members come alive; read and write also call unwind actions directly to end
// their temporaries, after first moving the state past them. The two archive bodies have to keep
// the same field order, since nothing in the stream labels a field.
constexpr uint32_t kControllerVbtable = 0x4b3490, kControllerVtable = 0x4b34b4, kControllerBaseVtable = 0x4b349c,
                   kNamePairListVtable = 0x4b3484;
// The constructor is called with the object's start, while the read and write bodies are called
// with kNamedObjectBase added to it.
constexpr uint32_t kNamedObjectConstruct = 0x49a526, kNamedObjectDestruct = 0x4a3800, kNamedObjectRead = 0x49a9c4,
                   kNamedObjectWrite = 0x49ac2e, kObjectBaseBody = 0x485370;
// Argument order differs: the number readers take just the stream, kReadString takes the result
// slot before the stream, and the writers take the stream first.
constexpr uint32_t kReadU16 = 0x4af7c8, kReadU32 = 0x4af7ec, kReadString = 0x4af837, kWriteU16 = 0x4af8d2,
                   kWriteU32 = 0x4af8e3, kWriteString = 0x4af8f4;
// Fields from the object's start; the archive routines get `this` at the ObjectBase part.
constexpr uint32_t kKind = 0x1c, kWord = 0x30, kNodeName = 0x34, kChannelName = 0x3c, kPath = 0x44,
                   kDisplacement = 0x54, kObjectBase = 0x58;
// The NamedObject routines' `this`: where a complete NamedObject has its ObjectBase.
constexpr uint32_t kNamedObjectBase = 0x34;
constexpr uint32_t kControllerKind = 3;
// A path step's list node: the NamePair's first and second.
constexpr uint32_t kStepNodeSize = 24, kStepFirst = 8, kStepSecond = 0x10;
// The slot takes a guest address and a byte count; a nonzero answer counts as success.
constexpr unsigned kStreamReadSlot = 3;
// The longest text a step may announce (as the stream's own text reader allows).
constexpr uint32_t kLongestText = 0x01000000;

// A step's text read as stream_read_string reads it, but telling whether the stream had it: a damaged or cut
// archive must end the path rather than yield empty steps without end. The string is built either way.
bool read_step_text(CpuContext& ctx, uint32_t stream, uint32_t result, uint32_t here) {
    // `buffer` stays 0 until the allocation succeeds, which is how the failure branch knows
    // whether there is anything to free.
    uint32_t n = 0, buffer = 0;
    bool read = false;
    {
        GuestLocals length(ctx, 4);
        if (call_virtual(ctx, stream, kStreamReadSlot, here, {length.at, 4}) != 0) {
            n = read32(ctx, length.at);
            // The bound also keeps n + 1 from wrapping: a length of 0xFFFFFFFF would otherwise ask
            // for 0 bytes. A length of 0x00FFFFFF passes, 0x01000000 does not.
            read = n < kLongestText;
        }
    }
    if (read) {
        buffer = game_new(ctx, n + 1, here);
        read = buffer != 0;
    }
    if (read) {
        // The terminator goes in at index n, the extra byte of the allocation, so the stream read
        // of n bytes leaves it alone. For n = 0 the buffer is that one byte.
        write8(ctx, buffer + n, read8(ctx, import_target(ctx, kStringEos)));
        read = call_virtual(ctx, stream, kStreamReadSlot, here, {buffer, n}) != 0;
    }
    if (read) {
        slot_call(ctx, kStringConstruct, result, here, {buffer, 0});  // the string takes the buffer over
    } else {
        // No string owns the buffer on this path, so it is freed here; the empty string then gives
        // the caller something it can assign from and destroy in both cases.
        if (buffer != 0) game_delete(ctx, buffer, here);
        slot_call(ctx, kStringConstructEmpty, result, here);
    }
    return read;
}

}  // namespace

// ControllerBase (int construct_vbases): an empty controller of kind 3.
GUEST_FUNCTION(0x49b35e, controller_base_construct) {
    uint32_t self = ctx.ecx, construct_vbases = arg(ctx, 0);
    open_frame(ctx, 0x49b4cc, kConstructLocals);
    write32(ctx, ctx.ebp - kConstructThis, self);
    // Cleared before any state is set, because the ObjectBase unwind action reads this mask to
    // decide whether it has work.
    write32(ctx, ctx.ebp - kConstructMask, 0);
    // Nonzero when this is the complete object. Otherwise the deriving constructor must already
    // have stored a vbtable pointer at +4, since the code further down reads it in either case.
    if (construct_vbases != 0) {
        write32(ctx, self + 4, kControllerVbtable);
        write32(ctx, self + kObjectBase, kObjectBaseVtable);
        write32(ctx, ctx.ebp - kConstructMask, kObjectBaseBuilt);
        set_eh_state(ctx, kConstructObjectBaseState);
    }
    // The 0 tells the NamedObject constructor to leave the virtual base alone; it is either built
    // just above or belongs to the deriving class.
    call_thiscall_at(ctx, kNamedObjectConstruct, self, here, {0});
    // From here each state is set only after its member is built, so an unwind destroys the
    // finished members in reverse order and never touches an unbuilt one.
    set_eh_state(ctx, kConstructNamedState);
    slot_call(ctx, kStringConstructEmpty, self + kNodeName, here);
    set_eh_state(ctx, kConstructNodeNameState);
    slot_call(ctx, kStringConstructEmpty, self + kChannelName, here);
    set_eh_state(ctx, kConstructChannelNameState);
    slot_call(ctx, kListConstruct, self + kPath, here);
    // The path needs two states: until its own vtable is stored it is a plain list and unwinds
    // through kListDestruct, afterwards through kNamePairListDestruct.
    set_eh_state(ctx, kConstructPathBaseState);
    write32(ctx, self + kPath, kNamePairListVtable);
    set_eh_state(ctx, kConstructPathState);
    write32(ctx, self, kControllerVtable);
    // The ObjectBase is found through the vbtable because a deriving class may place it further
    // on. With it at 0x58 the entry is 0x54 and the word before it becomes 0x54 - 0x54 = 0; with
    // it at 0x68 the entry is 0x64 and the word becomes 0x10.
    uint32_t entry1 = read32(ctx, read32(ctx, self + 4) + 4);
    write32(ctx, self + 4 + entry1, kControllerBaseVtable);
    write32(ctx, self + entry1, entry1 - kDisplacement);
    write32(ctx, self + kKind, kControllerKind);
    write32(ctx, self + kWord, 0);
    // All members are alive and belong to the caller now, so no unwind action may run for them any
    // more.
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
// The handler address must equal the one given to open_frame, and the actions' frame slots must
// match those the constructor fills.
FRAMEWORK_HANDLER(0x49b4cc, controller_base_construct_handler, 0x4bc0d8)
FRAMEWORK_UNWIND_SAVED_SLOT(0x49b416, controller_base_construct_unwind_path_base, kConstructThis, kPath,
                            kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x49b487, controller_base_construct_unwind_path, kConstructThis, kPath, kNamePairListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x49b493, controller_base_construct_unwind_channel, kConstructThis, kChannelName,
                            kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x49b4a0, controller_base_construct_unwind_node_name, kConstructThis, kNodeName,
                            kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x49b4ad, controller_base_construct_unwind_named, kConstructThis, 0, kNamedObjectDestruct)
GUEST_FUNCTION(0x49b4b6, controller_base_construct_unwind_object_base) {
    // Destroys the ObjectBase only if this constructor built it; otherwise the deriving class does
    // so. The other branch has to return by itself, as no routine is entered that would return for
    // it.
    if ((read32(ctx, ctx.ebp - kConstructMask) & kObjectBaseBuilt) != 0) {
        ctx.ecx = read32(ctx, ctx.ebp - kConstructThis) + kObjectBase;
        call_indirect(ctx, kObjectBaseBody);
    } else {
        return_cdecl_void(ctx);
    }
}

// int read (Stream*), this = the ObjectBase part: version 0, the word, the node and channel names, the path's
// steps (second, then first), then the NamedObject body. Another version reads nothing more and answers 0; so
// does a path that the stream ends in (the steps read so far stay).
GUEST_FUNCTION(0x49b4e7, controller_base_read) {
    // `this` points 0x58 into the object, so the start is recovered once and the fields are
    // addressed from there.
    uint32_t object = ctx.ecx - kObjectBase, stream = arg(ctx, 0);
    open_frame(ctx, 0x49b7de, kReadLocals);
    write32(ctx, ctx.ebp - kReadThis, ctx.ecx);
    uint32_t result = 0;
    // Only the low 16 bits of the answer are the version, so the rest is masked off before the
    // test.
    if ((call_cdecl_at(ctx, kReadU16, here, {stream}) & 0xFFFF) == 0) {
        write32(ctx, object + kWord, call_cdecl_at(ctx, kReadU32, here, {stream}));
        call_cdecl_at(ctx, kReadString, here, {ctx.ebp - kReadNodeName, stream});
        set_eh_state(ctx, kReadNodeNameState);
        slot_call(ctx, kStringAssign, object + kNodeName, here, {ctx.ebp - kReadNodeName});
        set_eh_state(ctx, kNoState);
        // This is the unwind action for the node name temporary, called as an ordinary destructor.
        // The state is cleared first so that an unwind during the call cannot destroy the string a
        // second time.
        call(ctx, 0x49b7d4, here);
        call_cdecl_at(ctx, kReadString, here, {ctx.ebp - kReadChannelName, stream});
        set_eh_state(ctx, kReadChannelNameState);
        slot_call(ctx, kStringAssign, object + kChannelName, here, {ctx.ebp - kReadChannelName});
        set_eh_state(ctx, kNoState);
        call(ctx, 0x49b7ca, here);

        // Steps are appended without emptying the path, whereas the names above are replaced; a
        // controller that already has steps keeps them in front.
        uint32_t count = call_cdecl_at(ctx, kReadU32, here, {stream});
        uint32_t pair = ctx.ebp - kReadPair, second_temp = ctx.ebp - kReadSecond, first_temp = ctx.ebp - kReadFirst;
        bool complete = true;
        // The count alone does not bound the work: a count of 0xFFFFFFFF still stops at the first
        // text the stream cannot give. With a count of 3 and a stream ending in the second step,
        // one step is appended and the answer is 0.
        for (uint32_t i = 0; i < count && complete; ++i) {
            slot_call(ctx, kStringConstructEmpty, pair, here);
            set_eh_state(ctx, kReadPairFirstState);
            slot_call(ctx, kStringConstructEmpty, pair + 8, here);
            set_eh_state(ctx, kReadPairState);
            // The temporary is built even on failure, so the assignment and the destruction below
            // need no test.
            complete = read_step_text(ctx, stream, second_temp, here);
            set_eh_state(ctx, kReadSecondState);
            slot_call(ctx, kStringAssign, pair + 8, here, {second_temp});
            set_eh_state(ctx, kReadPairState);
            call(ctx, 0x49b7b7, here);
            // After a failed second text the stream is not read again, and the pair's first stays
            // empty.
            if (complete) {
                complete = read_step_text(ctx, stream, first_temp, here);
                set_eh_state(ctx, kReadFirstState);
                slot_call(ctx, kStringAssign, pair, here, {first_temp});
                set_eh_state(ctx, kReadPairState);
                call(ctx, 0x49b7ad, here);
            }
            // Only a pair with both texts becomes a node, so a half-read step never reaches the
            // path.
            if (complete) {
                uint32_t node = game_new(ctx, kStepNodeSize, here);
                write32(ctx, ctx.ebp - kReadNode, node);
                // While this state holds, an unwind frees the node's memory; the next state adds
                // the destruction of its first string.
                set_eh_state(ctx, kReadNodeState);
                if (node == 0) fail("controller_base_read: no memory for a path step");
                slot_call(ctx, kNodeConstruct, node, here);
                slot_call(ctx, kStringCopyConstruct, node + kStepFirst, here, {pair});
                set_eh_state(ctx, kReadNodeFirstState);
                slot_call(ctx, kStringCopyConstruct, node + kStepSecond, here, {pair + 8});
                // The node is complete here and is about to belong to the list, so the state drops
                // back to covering the pair alone.
                set_eh_state(ctx, kReadPairState);
                slot_call(ctx, kListAppend, object + kPath, here, {node});
            }
            // Runs for a failed step too, since the pair is built anew at the top of each turn.
            set_eh_state(ctx, kNoState);
            call(ctx, 0x49b7c1, here);
        }
        // A count of 0 leaves `complete` true, so an empty path still goes on to the NamedObject
        // body. The answer is reduced to 0 or 1.
        if (complete) result = call_thiscall_at(ctx, kNamedObjectRead, object + kNamedObjectBase, here, {stream}) != 0;
    }
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x49b7de, controller_base_read_handler, 0x4bc128)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49b5f8, controller_base_read_unwind_pair_second, kReadPair - 8, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49b602, controller_base_read_unwind_pair_first, kReadPair, kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x49b6d9, controller_base_read_unwind_node_second, kReadNode, kStepSecond,
                            kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x49b6e6, controller_base_read_unwind_node_first, kReadNode, kStepFirst,
                            kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x49b70b, controller_base_read_unwind_node_pair, kReadNode, kStepFirst, kNamePairDestruct)
FRAMEWORK_UNWIND_DELETE(0x49b742, controller_base_read_unwind_node, kReadNode)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49b7ad, controller_base_read_unwind_first, kReadFirst, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49b7b7, controller_base_read_unwind_second, kReadSecond, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49b7c1, controller_base_read_unwind_pair, kReadPair, kNamePairDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49b7ca, controller_base_read_unwind_channel, kReadChannelName, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49b7d4, controller_base_read_unwind_node_name, kReadNodeName, kStringDestruct)

// int write (Stream*), this = the ObjectBase part: the body read reads.
GUEST_FUNCTION(0x49b7f9, controller_base_write) {
    // The same adjustment as in read: `this` is the ObjectBase part.
    uint32_t object = ctx.ecx - kObjectBase, stream = arg(ctx, 0);
    open_frame(ctx, 0x49b937, kWriteLocals);
    write32(ctx, ctx.ebp - kWriteThis, ctx.ecx);
    call_cdecl_at(ctx, kWriteU16, here, {stream, 0});
    call_cdecl_at(ctx, kWriteU32, here, {stream, read32(ctx, object + kWord)});
    call_cdecl_at(ctx, kWriteString, here, {stream, object + kNodeName});
    call_cdecl_at(ctx, kWriteString, here, {stream, object + kChannelName});
    // Read loops by this number, so it has to equal the number of steps the walk below writes.
    call_cdecl_at(ctx, kWriteU32, here, {stream, slot_call(ctx, kListCount, object + kPath, here)});
    uint32_t iterator = ctx.ebp - kWriteIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {object + kPath});
    // State 0 covers the iterator as its base class, state 1 as the typed iterator; each has its
    // own unwind action.
    set_eh_state(ctx, 0);
    set_eh_state(ctx, kNoState);
    set_eh_state(ctx, 1);
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t node = read32(ctx, iterator + kIterCurrent);
        // Second goes before first because read fills the pair in that order; swapping the two
        // here alone would exchange them in every step.
        call_cdecl_at(ctx, kWriteString, here, {stream, node + kStepSecond});
        call_cdecl_at(ctx, kWriteString, here, {stream, node + kStepFirst});
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, kNoState);
    // Ends the iterator through its own unwind action, with the state already cleared.
    call(ctx, 0x49b92e, here);
    uint32_t result = call_thiscall_at(ctx, kNamedObjectWrite, object + kNamedObjectBase, here, {stream});
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
// The two actions differ only in the destructor they call on the same iterator slot, matching
// states 0 and 1.
FRAMEWORK_HANDLER(0x49b937, controller_base_write_handler, 0x4bc1a0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49b8a8, controller_base_write_unwind_base_iterator, kWriteIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49b92e, controller_base_write_unwind_iterator, kWriteIterator, kNamePairIterDestruct)

}  // namespace sporewake
