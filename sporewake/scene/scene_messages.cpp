// The refusals of the node core and the scene put together from several texts and names, and the by-value
// counted references those routines pass.
#include "sporewake/scene/node_frames.h"

namespace sporewake {

using namespace recomp;

// The state number counts the objects an unwind must destroy, so it rises after each construction
// and drops before each destructor. With first_state 3 and two text pieces it climbs 3, 4, 5, 6,
// then falls 5, 4, 3 and ends at state_after.
void raise_message(CpuContext& ctx, const MessageFrame& frame, uint32_t first_text,
                   std::initializer_list<MessagePiece> pieces, uint32_t code, uint32_t state_after,
                   uint32_t return_to) {
    uint32_t message = ctx.ebp - frame.message;
    if (first_text != 0) {
        make_text(ctx, message, first_text, return_to);
    } else {
        slot_call(ctx, kStringConstructEmpty, message, return_to);
    }
    uint32_t state = frame.first_state;
    set_eh_state(ctx, state);
    unsigned temps = 0;
    for (const MessagePiece& piece : pieces) {
        uint32_t appended = piece.value;
        if (piece.text) {
            // Only text pieces use a temporary, so frame.temps needs one offset per text piece;
            // other pieces are appended straight from their address.
            appended = ctx.ebp - frame.temps[temps++];
            make_text(ctx, appended, piece.value, return_to);
            set_eh_state(ctx, ++state);
        }
        slot_call(ctx, kStringAppend, message, return_to, {appended, 1});
    }
    uint32_t exception = ctx.ebp - frame.exception;
    slot_call(ctx, kExceptionConstruct, exception, return_to, {message, code});
    set_eh_state(ctx, ++state);
    // Pushed before the instance call and left on the stack there, this becomes the argument of
    // the report call.
    push32(ctx, exception);
    call(ctx, import_target(ctx, kReporterInstance), return_to);
    ctx.ecx = ctx.eax;
    call(ctx, import_target(ctx, kReporterReport), return_to);

    // Control came back: everything goes in reverse order.
    set_eh_state(ctx, --state);
    slot_call(ctx, kExceptionDestruct, exception, return_to);
    while (temps > 0) {
        set_eh_state(ctx, --state);
        destroy_string(ctx, ctx.ebp - frame.temps[--temps], return_to);
    }
    set_eh_state(ctx, state_after);
    destroy_string(ctx, message, return_to);
}

void push_counted_ref_copy(CpuContext& ctx, uint32_t source, uint32_t frame_slot, uint32_t return_to) {
    ctx.esp -= 4;
    uint32_t slot = ctx.esp;
    // The copy's address is kept in the frame because an unwind entry cannot otherwise find an
    // object built in the argument area. Later arguments must already be pushed.
    write32(ctx, ctx.ebp - frame_slot, slot);
    call_thiscall_at(ctx, kCountedRefCopy, slot, return_to, {source});
}

}  // namespace sporewake
