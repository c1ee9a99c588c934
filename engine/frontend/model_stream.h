// The model command stream (both builds): 6-byte commands, an i16 opcode (the byte offset of the handler in
// command_table; negative ends the stream) and a u32 operand. A handler is entered with EAX = the operand,
// ESI = the operand's address + the operand, EBX = the opcode, and finds the stream's resume word on the stack
// just above its return address: the address of its operand, from which the next command is read 4 bytes on. A
// handler may replace that word to continue the stream elsewhere.
#pragma once

#include <cstdint>

#include "cpu/kit.h"
#include "engine/engine_addresses.h"

namespace engine {

// ModelHeader offsets the runner and its handlers use.
inline constexpr uint32_t kModelRadius = 0x00, kModelAlternateStream = 0x2e, kModelMainStream = 0x32;

// Where a handler, on entry, finds the resume word.
inline uint32_t stream_resume_word(const recomp::CpuContext& ctx) { return ctx.esp + 4; }

// Runs the stream from its first command to its end, each handler called through the table of guest functions.
// With a record buffer (draw_object_now), every handler is entered with it in EDI; without one, with EDI = 0.
void run_model_stream(recomp::CpuContext& ctx, recomp::EngineBuild build, uint32_t stream, uint32_t return_to);
void run_model_stream(recomp::CpuContext& ctx, recomp::EngineBuild build, uint32_t stream, uint32_t return_to,
                      uint32_t record_buffer);

// Makes the stream go on at model m's main stream: the handler's resume word becomes m + 0x2e.
inline void continue_in_model(recomp::CpuContext& ctx, recomp::EngineBuild build, uint32_t m) {
    write32(ctx, at::current_model[build], m);
    write32(ctx, stream_resume_word(ctx), m + kModelAlternateStream);
}

}  // namespace engine
