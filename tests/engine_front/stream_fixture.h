// Models with streams of their own, drawn through draw list 1, for the tests of the model commands: the fixture's
// command table with chosen opcodes pointed at real handlers, and a recording handler (opcode 0) that notes its
// operand.
#pragma once

#include "engine_front/front_test.h"

namespace recomp::test {

inline std::vector<uint32_t>& noted_operands() {
    static std::vector<uint32_t> operands;
    return operands;
}
inline void note_operand(CpuContext& ctx) {
    noted_operands().push_back(ctx.eax);
    return_cdecl_void(ctx);
}

class StreamTest : public FrontTest {
protected:
    static constexpr int16_t kNote = 0;

    StreamTest() {
        noted_operands().clear();
        register_function(kCommandHandlers, note_operand);
        call_cdecl(at::rend_reset_draw_lists[build()], {});
    }

    struct Command {
        int16_t opcode;
        uint32_t operand;
    };
    // Opcode 4k runs this handler from now on.
    int16_t opcode_for(uint32_t k, const BuildAddress& handler) {
        put32(at::command_table[build()] + 4 * k, handler[build()]);
        return static_cast<int16_t>(4 * k);
    }
    // A model of this radius with a main stream (ended by -1), room behind it for out-of-line data, and its handle.
    uint32_t model(uint32_t handle, int32_t radius, std::vector<Command> stream, uint32_t data_room = 0x40) {
        uint32_t m = room(0x40 + 6 * static_cast<uint32_t>(stream.size()) + data_room);
        put32(m, static_cast<uint32_t>(radius));
        uint32_t p = m + 0x32;
        for (const Command& c : stream) {
            write16(ctx, p, static_cast<uint16_t>(c.opcode));
            put32(p + 2, c.operand);
            p += 6;
        }
        write16(ctx, p, 0xffff);
        if (handle != 0) put32(at::handle_table[build()] + 4 * handle, m);
        return m;
    }
    // The operand that makes a command of the stream at index i of model m find its data at `data`.
    static uint32_t data_operand(uint32_t m, uint32_t i, uint32_t data) { return data - (m + 0x34 + 6 * i); }
    // A new object of this handle at (x, depth, z), drawn alone through list 1.
    uint32_t draw(uint32_t handle, int32_t x, int32_t depth, int32_t z, uint32_t object = 0) {
        call_cdecl(at::rend_reset_draw_lists[build()], {});
        if (object == 0) object = room(0x80);
        put32(object + 8, handle);
        uint32_t end = read32(ctx, at::draw_list_1[build()] + 4);
        uint32_t i = read32(ctx, end);
        put32(i, static_cast<uint32_t>(x));
        put32(i + 4, static_cast<uint32_t>(depth));
        put32(i + 8, static_cast<uint32_t>(z));
        put32(i + 0xc, object);
        write8(ctx, i + 0x10, 0);
        put32(at::draw_list_1[build()] + 4, end + 4);
        put32(end + 4, i + 28);
        call_cdecl(at::rend_draw_list[build()], {});
        return object;
    }
};

}  // namespace recomp::test
