// The object client's event handlers: the ClientEventHandler that a run registers with the scene for each event
// kind, the end handler that marks the client finished, and the command handler that reads text commands from
// the names an event carries (which sub-object places the view, the projection distance, values for the model
// scene's client).
//
// A command whose text ends before the tokens it takes is dropped: the text has nothing more to read.
#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"
#include "sporewake/framework/transform_glue.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kHandlerVtable = 0x4b16bc;
constexpr uint32_t kHandlerClient = 0x04, kHandlerFunction = 0x08;
// The client's fields the handlers write or read.
constexpr uint32_t kViewNumber = 0x04, kHalfResolution = 0x0c, kPercent = 0x14, kValue18 = 0x18,
                   kFinished = 0x30, kHeight = 0x40, kProjection = 0x58;
constexpr unsigned kClientValueA = 1, kClientValueB = 2;

constexpr uint32_t kCommandsStub = 0x4b0873;
constexpr uint32_t kEventSourceType = 0x4c27c8, kEventTargetType = 0x4c27e8;
constexpr uint32_t kPayloadList = 0x04;
constexpr uint32_t kKeyedNameName = 0x4834fb;
// The C runtime's string routines, through the executable's import slots, and the tools library's buffer of a
// string.
constexpr uint32_t kSlotStrtok = 0x525684, kSlotStrncmp = 0x5256d8, kSlotAtoi = 0x5256c4;
constexpr uint32_t kStringBuffer = 0x525724;

// The delimiters (a dword and a byte, copied to the frame) and the five keywords with their compared lengths.
constexpr uint32_t kDelimiters = 0x4cd464;
struct Keyword {
    uint32_t text, count;
};
constexpr Keyword kValueA{0x4cd458, 10}, kValueB{0x4cd44c, 9}, kView{0x4cd444, 8}, kLens{0x4cd43c, 5},
                  kMix{0x4cd434, 4};

// The projection distance: numbers 24 to 200 through the game's byte table of case numbers and its table of
// case addresses; the cases by their address.
constexpr int32_t kLensFirst = 24, kLensSpan = 176;
constexpr uint32_t kLensCaseNumbers = 0x480670, kLensCaseBlocks = 0x480650;
constexpr uint32_t kLensOutside = 765;
struct LensCase {
    uint32_t block, distance;
};
constexpr LensCase kLensCases[] = {{0x4804fe, 400},  {0x480505, 500},  {0x48050c, 613},  {0x480513, 877},
                                   {0x48051a, 1477}, {0x480521, 2350}, {0x480528, 3500}, {0x48052f, 765}};
// Scales: the half-resolution factor (f64), then per screen line at half and at full resolution (f32).
constexpr uint32_t kHalfScale = 0x4b1688, kHalfLineScale = 0x4b1690, kFullLineScale = 0x4b1694;
constexpr int32_t kHalfHeight = 240, kFullHeight = 480;

uint32_t crt(CpuContext& ctx, uint32_t slot, uint32_t here, std::initializer_list<uint32_t> args) {
    return call_cdecl_at(ctx, import_target(ctx, slot), here, args);
}

bool is_keyword(CpuContext& ctx, uint32_t token, Keyword k, uint32_t here) {
    return crt(ctx, kSlotStrncmp, here, {token, k.text, k.count}) == 0;
}

uint32_t lens_case(CpuContext& ctx, int32_t v) {
    uint32_t index = static_cast<uint32_t>(v - kLensFirst);
    if (index > static_cast<uint32_t>(kLensSpan)) return kLensOutside;
    uint32_t block = read32(ctx, kLensCaseBlocks + 4 * uint32_t{read8(ctx, kLensCaseNumbers + index)});
    for (const LensCase& c : kLensCases)
        if (c.block == block) return c.distance;
    fail("the projection distance table at 0x480650 leads to " + hex0x(block) + ", which is none of its cases");
}

// The projection distance of a lens number, scaled to the client's view.
void set_projection(CpuContext& ctx, uint32_t client, int32_t v, uint32_t here) {
    int32_t d = static_cast<int32_t>(lens_case(ctx, v));
    int32_t height = read_i32(ctx, client + kHeight);
    if (read32(ctx, client + kHalfResolution) != 0) {
        d = static_cast<int32_t>(ftol(ctx, static_cast<double>(d) * read_f64(ctx, kHalfScale), here));
        if (height != kHalfHeight) {
            double line = static_cast<double>(height) * static_cast<double>(read_f32(ctx, kHalfLineScale));
            d = static_cast<int32_t>(ftol(ctx, static_cast<double>(d) * line, here));
        }
    } else if (height != kFullHeight) {
        double line = static_cast<double>(height) * static_cast<double>(read_f32(ctx, kFullLineScale));
        d = static_cast<int32_t>(ftol(ctx, static_cast<double>(d) * line, here));
    }
    if (d != 0) write32(ctx, client + kProjection, static_cast<uint32_t>(d));
}

// One of the client's value slots with (ToolString of the name, atoi of the number).
void pass_value(CpuContext& ctx, uint32_t client, unsigned slot, uint32_t name_text, uint32_t number,
                uint32_t string, uint32_t here) {
    uint32_t value = crt(ctx, kSlotAtoi, here, {number});
    make_text(ctx, string, name_text, here);
    set_eh_state(ctx, 2);
    call_virtual(ctx, client, slot, here, {string, value});
    set_eh_state(ctx, 1);
    destroy_string(ctx, string, here);
}

}  // namespace

// ClientEventHandler::ClientEventHandler (ObjectClient* client, u32 function)
GUEST_FUNCTION(0x480760, client_handler_construct) {
    uint32_t self = ctx.ecx;
    write32(ctx, self, kHandlerVtable);
    write32(ctx, self + kHandlerClient, arg(ctx, 0));
    write32(ctx, self + kHandlerFunction, arg(ctx, 1));
    return_stdcall(ctx, 2, self);
}

// int ObjectClient::handle_end (event, payload)
GUEST_FUNCTION(0x480730, objclient_handle_end) {
    write32(ctx, ctx.ecx + kFinished, 1);
    return_stdcall(ctx, 2, 1);
}

// int ObjectClient::handle_commands (event, payload): every name of the payload's KeyedNames read as commands.
GUEST_FUNCTION(0x480300, objclient_handle_commands) {
    constexpr uint32_t kIterator = 0x18, kCopy = 0x20, kDelims = 0x28, kName = 0x30;
    uint32_t self = ctx.ecx, event = arg(ctx, 0), payload = arg(ctx, 1);
    open_frame(ctx, kCommandsStub, kName - 0x0c);
    uint32_t delimiters = ctx.ebp - kDelims;
    write32(ctx, delimiters, read32(ctx, kDelimiters));
    write8(ctx, delimiters + 4, read8(ctx, kDelimiters + 4));
    if (dynamic_cast_to(ctx, event, kEventSourceType, kEventTargetType, here) == 0) {
        close_frame(ctx);
        return_stdcall(ctx, 2, 1);
        return;
    }
    uint32_t iterator = ctx.ebp - kIterator, copy = ctx.ebp - kCopy, string = ctx.ebp - kName;
    slot_call(ctx, kIterConstruct, iterator, here, {payload + kPayloadList});
    set_eh_state(ctx, 0);
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t record = read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
        uint32_t name = call_thiscall_at(ctx, kKeyedNameName, record, here);
        slot_call(ctx, kStringCopyConstruct, copy, here, {name});
        set_eh_state(ctx, 1);
        uint32_t buffer = slot_call(ctx, kStringBuffer, copy, here);
        auto next_token = [&] { return crt(ctx, kSlotStrtok, here, {0, delimiters}); };
        uint32_t token = crt(ctx, kSlotStrtok, here, {buffer, delimiters});
        while (token != 0) {
            for (auto [keyword, slot] : {std::pair{kValueA, kClientValueA}, std::pair{kValueB, kClientValueB}}) {
                if (token == 0 || !is_keyword(ctx, token, keyword, here)) continue;
                uint32_t name_text = next_token();
                uint32_t number = name_text == 0 ? 0 : next_token();
                if (number != 0) pass_value(ctx, self, slot, name_text, number, string, here);
                token = number;
            }
            if (token != 0 && is_keyword(ctx, token, kView, here)) {
                uint32_t number = next_token();
                if (number != 0) write32(ctx, self + kViewNumber, crt(ctx, kSlotAtoi, here, {number}));
                token = number;
            }
            if (token != 0 && is_keyword(ctx, token, kLens, here)) {
                uint32_t number = next_token();
                if (number != 0) set_projection(ctx, self, static_cast<int32_t>(crt(ctx, kSlotAtoi, here, {number})), here);
                token = number;
            }
            if (token != 0 && is_keyword(ctx, token, kMix, here)) {
                uint32_t first = next_token();
                uint32_t second = first == 0 ? 0 : next_token();
                if (second != 0) {
                    int32_t p = static_cast<int32_t>(crt(ctx, kSlotAtoi, here, {first}));
                    if (p >= 0 && p <= 100) write32(ctx, self + kPercent, static_cast<uint32_t>(p));
                    write32(ctx, self + kValue18, crt(ctx, kSlotAtoi, here, {second}));
                } else {
                    token = 0;
                }
            }
            if (token != 0) token = next_token();
        }
        slot_call(ctx, kIterNext, iterator, here);
        set_eh_state(ctx, 0);
        destroy_string(ctx, copy, here);
    }
    set_eh_state(ctx, 0xFFFFFFFFu);
    slot_call(ctx, kCursorRelease, iterator, here);
    close_frame(ctx);
    return_stdcall(ctx, 2, 1);
}

}  // namespace sporewake
