// ObjectClient: plays one animated sequence of framework objects in a rectangle of the screen for the unit
// screen's model scene. It holds a scene, the scene's view node, the objects read from pairs of archives, and
// the instance being played with the node it added; its two event handlers (client_handlers.cpp) are registered
// with the scene for each run.
//
// Each routine keeps its guest exception frame (registration record, handler stub, state word). The handler
// stubs' function descriptions and the unwind funclets behind them are not known here, so the stubs are not
// registered and the routines destroy their locals themselves; the state word numbers the locals alive in the
// order of their construction (kFrameStates below is that one assumption). Nothing in these routines throws.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"
#include "sporewake/framework/transform_glue.h"

namespace sporewake {

using namespace recomp;

namespace {

// The record.
constexpr uint32_t kVptr = 0x00, kViewNumber = 0x04, kRunFlag = 0x08, kHalfResolution = 0x0c, kValue10 = 0x10,
                   kPercent = 0x14, kValue18 = 0x18, kScene = 0x1c, kObjects = 0x20, kFinished = 0x30, kX = 0x34,
                   kY = 0x38, kWidth = 0x3c, kHeight = 0x40, kPitch = 0x44, kPlayedNode = 0x48, kViewNode = 0x4c,
                   kInstance = 0x50, kAuxBuffer = 0x54, kProjection = 0x58, kCommandHandler = 0x5c,
                   kEndHandler = 0x60;
constexpr uint32_t kClientVtable = 0x4b16ac, kObjectListVtable = 0x4b1174, kModelSceneListVtable = 0x4b1594;
// The handler stubs of the five routines' frames.
constexpr uint32_t kConstructStub = 0x4b0666, kDestructStub = 0x4b0684, kDrawStub = 0x4b06aa,
                   kLoadStub = 0x4b0780, kRunStub = 0x4b083c;

// Texts of the executable.
constexpr uint32_t kSceneName = 0x4cd380, kViewNameP = 0x4cd374, kViewNameQ = 0x4cd368, kViewPrefix = 0x4cd388;
constexpr uint32_t kNoObjectInArchive = 0x4cd38c, kNoKind0Object = 0x4cd414, kNoKind2Object = 0x4cd3f0,
                   kNoInstance = 0x4cd3d8, kObjectNotTaken = 0x4cd3b4;
// The engine's entries, by the words the engine binding fills.
constexpr uint32_t kDepthMappingEntry = 0x4fa414, kViewportEntry = 0x4f9f14;
constexpr uint32_t kFrameEntriesBefore = 0x4fa518;  // rend_reset_draw_lists, before the scene's update
constexpr uint32_t kFrameEntriesAfter[] = {0x4f9f30, 0x4fa4c0, 0x4fa46c, 0x4fa470, 0x4f84f0};
constexpr uint32_t kSlotItoa = 0x525610;

// Neighbours.
constexpr uint32_t kArchiveOpen = 0x482e28, kArchiveClose = 0x4831da, kObjectListRead = 0x483b39,
                   kObjectListIsEmpty = 0x4837ae, kObjectListTakeAll = 0x483b14, kObjectListClear = 0x483cca,
                   kObjectListFind = 0x483970, kObjectListFindB = 0x4837cd, kHandlerConstruct = 0x480760,
                   kHandleCommands = 0x480300, kHandleEnd = 0x480730, kDestruct = 0x47f5b0;
constexpr uint32_t kControlName = 0x5242b0;
constexpr uint32_t kSceneObjectType = 0x4c27c8, kViewNodeType = 0x4cd350, kControlSourceType = 0x4c0208,
                   kControlTargetType = 0x4c0228;
constexpr uint32_t kHandlerSize = 12;
constexpr uint32_t kOneF32 = 0x3f800000;
// The view node's place at construction: translation (0.0, -250.0, 60.0).
constexpr float kViewStart[3] = {0.0f, -250.0f, 60.0f};

// Virtual slots.
constexpr unsigned kRegistryScene = 7, kRegistryReleaseScene = 8;
constexpr unsigned kSceneObjectByNames = 6, kSceneCreateInstance = 10, kSceneReleaseInstance = 11,
                   kSceneUpdateFrame = 14, kSceneAdvanceTime = 16, kSceneSetViewNode = 19, kSceneAddHandler = 20,
                   kSceneRemoveHandler = 21;
constexpr unsigned kInstanceAdd = 1, kInstanceRemove = 2, kInstanceSubObject = 7, kSubObjectMatrix = 14;
constexpr unsigned kControlDone = 2, kControlEnded = 8, kControlSpeed = 11, kControlPlay = 17;
constexpr unsigned kViewNodeBind = 0, kNamedLookup = 1, kSetMatrix = 1;
constexpr unsigned kEventCommands = 1, kEventEnd = 0;

// The frame state word: -1 outside, then one step per local alive.
constexpr uint32_t kNoLocals = 0xFFFFFFFFu;
constexpr uint32_t kFrameStates[] = {0, 1, 2, 3, 4, 5};

uint32_t local(const CpuContext& ctx, uint32_t offset) { return ctx.ebp - offset; }

// The virtual base of vbtable entry n of a node, or 0 for no node.
uint32_t node_part(const CpuContext& ctx, uint32_t node, uint32_t entry) {
    return node == 0 ? 0 : node + 4 + read32(ctx, read32(ctx, node + 4) + 4 * entry);
}

// The played node's control: its entry-1 part's lookup of the control name, cast; 0 without one.
uint32_t played_control(CpuContext& ctx, uint32_t self, uint32_t here) {
    uint32_t part = node_part(ctx, read32(ctx, self + kPlayedNode), 1);
    if (part == 0) return 0;
    uint32_t found = call_virtual(ctx, part, kNamedLookup, here, {kControlName});
    return dynamic_cast_to(ctx, found, kControlSourceType, kControlTargetType, here);
}

uint32_t scene_of(const CpuContext& ctx, uint32_t self) { return read32(ctx, self + kScene); }

void engine_call(CpuContext& ctx, uint32_t entry, uint32_t here, std::initializer_list<uint32_t> args = {}) {
    call_cdecl_at(ctx, read32(ctx, entry), here, args);
}

// A ToolList in place with the ObjectList vtable, and its end.
void construct_object_list(CpuContext& ctx, uint32_t list, uint32_t here) {
    slot_call(ctx, kListConstruct, list, here);
    write32(ctx, list, kObjectListVtable);
}
void destroy_list(CpuContext& ctx, uint32_t list, uint32_t vtable, uint32_t here) {
    write32(ctx, list, vtable);
    slot_call(ctx, kListClear, list, here);
    slot_call(ctx, kListDestruct, list, here);
}

// The report of one of the client's texts: the text as a ToolString, a ToolException from it, the report, both
// destroyed.
void report_text(CpuContext& ctx, uint32_t text, uint32_t message, uint32_t exception, uint32_t here) {
    make_text(ctx, message, text, here);
    report_message(ctx, exception, message, here);
    destroy_string(ctx, message, here);
}

// A CountedRef argument by value: a stack word filled by counted_ref_copy from the reference at `source`.
void push_ref_copy(CpuContext& ctx, uint32_t source, uint32_t here) {
    ctx.esp -= 4;
    call_thiscall_at(ctx, kCountedRefCopy, ctx.esp, here, {source});
}

void release_ref(CpuContext& ctx, uint32_t ref, uint32_t here) { call_thiscall_at(ctx, kCountedRefRelease, ref, here); }

// A new ClientEventHandler for one of the client's member functions, or 0 when none could be had.
uint32_t new_handler(CpuContext& ctx, uint32_t self, uint32_t function, uint32_t here) {
    uint32_t block = game_new(ctx, kHandlerSize, here);
    if (block != 0) call_thiscall_at(ctx, kHandlerConstruct, block, here, {self, function});
    return block;
}

// The view node takes a matrix through its transform interface; no view node, no move.
void place_view_node(CpuContext& ctx, uint32_t self, uint32_t matrix, uint32_t here) {
    uint32_t view = read32(ctx, self + kViewNode);
    if (view != 0) call_virtual(ctx, node_transform_interface(ctx, view), kSetMatrix, here, {matrix});
}

}  // namespace

// ObjectClient::ObjectClient (x, y, width, height, aux_buffer, projection_distance, half_resolution)
GUEST_FUNCTION(0x47f3c0, objclient_construct) {
    constexpr uint32_t kName = 0x18, kP = 0x20, kQ = 0x28, kMatrix = 0x68, kVector = 0x74;
    uint32_t self = ctx.ecx;
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), width = arg(ctx, 2), height = arg(ctx, 3), aux = arg(ctx, 4),
             projection = arg(ctx, 5), half = arg(ctx, 6);
    open_frame(ctx, kConstructStub, kVector - 0x0c);
    construct_object_list(ctx, self + kObjects, here);
    set_eh_state(ctx, kFrameStates[0]);
    write32(ctx, self + kX, x);
    write32(ctx, self + kY, y);
    write32(ctx, self + kWidth, width);
    write32(ctx, self + kHeight, height);
    write32(ctx, self + kPitch, width * 2);
    write32(ctx, self + kAuxBuffer, aux);
    write32(ctx, self + kProjection, projection);
    write32(ctx, self + kHalfResolution, half);
    write32(ctx, self + kVptr, kClientVtable);
    for (uint32_t field : {kViewNumber, kPlayedNode, kViewNode, kInstance, kCommandHandler, kEndHandler})
        write32(ctx, self + field, 0);
    write32(ctx, self + kValue10, 100);
    write32(ctx, self + kPercent, 100);
    write32(ctx, self + kValue18, 1);
    write32(ctx, self + kFinished, 1);
    engine_call(ctx, kDepthMappingEntry, here, {0, 0, 0});

    uint32_t name = local(ctx, kName);
    make_text(ctx, name, kSceneName, here);
    set_eh_state(ctx, kFrameStates[1]);
    uint32_t scene = call_virtual(ctx, read32(ctx, kObjectRegistry), kRegistryScene, here, {name});
    write32(ctx, self + kScene, scene);
    set_eh_state(ctx, kFrameStates[0]);
    destroy_string(ctx, name, here);

    uint32_t p = local(ctx, kP), q = local(ctx, kQ);
    make_text(ctx, p, kViewNameP, here);
    set_eh_state(ctx, kFrameStates[1]);
    make_text(ctx, q, kViewNameQ, here);
    set_eh_state(ctx, kFrameStates[2]);
    uint32_t object = call_virtual(ctx, scene, kSceneObjectByNames, here, {q, p, 0});
    uint32_t view = dynamic_cast_to(ctx, object, kSceneObjectType, kViewNodeType, here);
    write32(ctx, self + kViewNode, view);
    // A scene without the view object leaves the client without a view node: nothing is asked of it.
    if (view != 0) {
        call_virtual(ctx, view, kViewNodeBind, here, {0});  // a null CountedRef by value
        uint32_t matrix = local(ctx, kMatrix), vector = local(ctx, kVector);
        call_thiscall_at(ctx, kMat4Init, matrix, here, {1});
        put_f32s(ctx, vector, kViewStart[0], kViewStart[1], kViewStart[2]);
        call_thiscall_at(ctx, kMat4SetTranslation, matrix, here, {vector});
        place_view_node(ctx, self, matrix, here);
        call_virtual(ctx, scene, kSceneSetViewNode, here, {view});
    }
    set_eh_state(ctx, kFrameStates[1]);
    destroy_string(ctx, q, here);
    set_eh_state(ctx, kFrameStates[0]);
    destroy_string(ctx, p, here);
    set_eh_state(ctx, kNoLocals);
    close_frame(ctx);
    return_stdcall(ctx, 7, self);
}

// ObjectClient* ObjectClient::delete (flags)
GUEST_FUNCTION(0x47f590, objclient_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kDestruct, self, here);
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

// ObjectClient::~ObjectClient: handlers off the scene, the instance and the scene given back (while the
// framework runs), the object list emptied.
GUEST_FUNCTION(0x47f5b0, objclient_destruct) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, kDestructStub, 0);
    write32(ctx, self + kVptr, kClientVtable);
    set_eh_state(ctx, kFrameStates[0]);
    uint32_t scene = scene_of(ctx, self);
    if (read32(ctx, kObjectRegistry) != 0) {
        uint32_t part = node_part(ctx, read32(ctx, self + kPlayedNode), 2);
        call_virtual(ctx, scene, kSceneRemoveHandler, here,
                     {kEventCommands, part, read32(ctx, self + kCommandHandler)});
        call_virtual(ctx, scene, kSceneRemoveHandler, here, {kEventEnd, part, read32(ctx, self + kEndHandler)});
    }
    write32(ctx, self + kCommandHandler, 0);
    write32(ctx, self + kEndHandler, 0);
    uint32_t registry = read32(ctx, kObjectRegistry);
    if (registry != 0) {
        uint32_t node = read32(ctx, self + kPlayedNode), instance = read32(ctx, self + kInstance);
        if (node != 0) call_virtual(ctx, instance, kInstanceRemove, here, {node});
        if (instance != 0) call_virtual(ctx, scene, kSceneReleaseInstance, here, {instance});
        call_virtual(ctx, registry, kRegistryReleaseScene, here, {scene});
    }
    call_thiscall_at(ctx, kObjectListClear, self + kObjects, here);
    set_eh_state(ctx, kNoLocals);
    destroy_list(ctx, self + kObjects, kObjectListVtable, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

// int ObjectClient::draw_frame (surface, f32 time_step): 6 once the sequence has finished, else 0 after one
// frame of the scene drawn through the engine.
GUEST_FUNCTION(0x47f6a0, objclient_draw_frame) {
    constexpr uint32_t kDigits = 0x1c, kPrefix = 0x24, kNumber = 0x2c, kMatrix = 0x6c;
    uint32_t self = ctx.ecx, surface = arg(ctx, 0), time_step = arg(ctx, 1);
    open_frame(ctx, kDrawStub, kMatrix - 0x0c);
    uint32_t control = played_control(ctx, self, here);
    if (control != 0 && call_virtual(ctx, control, kControlEnded, here) != 0) write32(ctx, self + kFinished, 1);
    if (read32(ctx, self + kFinished) != 0) {
        if (control != 0) call_virtual(ctx, control, kControlDone, here);
        close_frame(ctx);
        return_stdcall(ctx, 2, 6);
        return;
    }
    uint32_t scene = scene_of(ctx, self);
    call_virtual(ctx, scene, kSceneAdvanceTime, here, {time_step, 0});
    engine_call(ctx, kViewportEntry, here,
                {read32(ctx, self + kX), read32(ctx, self + kY), read32(ctx, self + kWidth),
                 read32(ctx, self + kHeight), read32(ctx, self + kProjection), read32(ctx, self + kPitch), surface,
                 read32(ctx, self + kAuxBuffer)});

    uint32_t digits = local(ctx, kDigits), prefix = local(ctx, kPrefix), number = local(ctx, kNumber);
    call_cdecl_at(ctx, import_target(ctx, kSlotItoa), here, {read32(ctx, self + kViewNumber), digits, 10});
    make_text(ctx, prefix, kViewPrefix, here);
    set_eh_state(ctx, kFrameStates[0]);
    make_text(ctx, number, digits, here);
    set_eh_state(ctx, kFrameStates[1]);
    slot_call(ctx, kStringAppend, prefix, here, {number, 1});

    // After a failed run the client may play on without an instance: then there is no sub-object to follow.
    uint32_t instance = read32(ctx, self + kInstance);
    uint32_t sub = instance == 0 ? 0 : call_virtual(ctx, instance, kInstanceSubObject, here, {prefix});
    if (sub != 0) {
        uint32_t matrix = local(ctx, kMatrix);
        call_virtual(ctx, sub, kSubObjectMatrix, here, {matrix});
        place_view_node(ctx, self, matrix, here);
    }

    engine_call(ctx, kFrameEntriesBefore, here);
    call_virtual(ctx, scene, kSceneUpdateFrame, here);
    for (uint32_t entry : kFrameEntriesAfter) engine_call(ctx, entry, here);

    set_eh_state(ctx, kFrameStates[0]);
    destroy_string(ctx, number, here);
    set_eh_state(ctx, kNoLocals);
    destroy_string(ctx, prefix, here);
    if (control != 0) call_virtual(ctx, control, kControlDone, here);
    close_frame(ctx);
    return_stdcall(ctx, 2, 0);
}

// int ObjectClient::load (ModelSceneList entries by value): the objects of both archives of every entry, in
// order, into the client's emptied list; 9 after reporting an archive that holds no object.
GUEST_FUNCTION(0x47f8a0, objclient_load) {
    constexpr uint32_t kIterator = 0x18, kFirstPath = 0x20, kSecondPath = 0x28, kArchive = 0x38, kTemporary = 0x48,
                       kMessage = 0x50, kException = 0x68;
    uint32_t self = ctx.ecx;
    open_frame(ctx, kLoadStub, kException - 0x0c);
    uint32_t entries = ctx.ebp + 8;  // the list argument lies in the argument area
    set_eh_state(ctx, kFrameStates[0]);
    call_thiscall_at(ctx, kObjectListClear, self + kObjects, here);

    uint32_t iterator = local(ctx, kIterator);
    slot_call(ctx, kIterConstruct, iterator, here, {entries});
    set_eh_state(ctx, kFrameStates[1]);
    uint32_t result = 0;
    while (result == 0 && slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t entry = read32(ctx, iterator + kIterCurrent);
        uint32_t paths[2] = {local(ctx, kFirstPath), local(ctx, kSecondPath)};
        slot_call(ctx, kStringCopyConstruct, paths[0], here, {entry + 0x08});
        set_eh_state(ctx, kFrameStates[2]);
        slot_call(ctx, kStringCopyConstruct, paths[1], here, {entry + 0x18});
        set_eh_state(ctx, kFrameStates[3]);
        for (uint32_t path : paths) {
            uint32_t archive = local(ctx, kArchive), temporary = local(ctx, kTemporary);
            uint32_t text = slot_call(ctx, kStringCStr, path, here);
            call_thiscall_at(ctx, kArchiveOpen, archive, here, {text});
            set_eh_state(ctx, kFrameStates[4]);
            construct_object_list(ctx, temporary, here);
            set_eh_state(ctx, kFrameStates[5]);
            call_thiscall_at(ctx, kObjectListRead, temporary, here, {archive});
            bool empty = call_thiscall_at(ctx, kObjectListIsEmpty, temporary, here) != 0;
            if (empty) {
                report_text(ctx, kNoObjectInArchive, local(ctx, kMessage), local(ctx, kException), here);
            } else {
                call_thiscall_at(ctx, kObjectListTakeAll, self + kObjects, here, {temporary});
            }
            set_eh_state(ctx, kFrameStates[4]);
            destroy_list(ctx, temporary, kObjectListVtable, here);
            set_eh_state(ctx, kFrameStates[3]);
            call_thiscall_at(ctx, kArchiveClose, archive, here);
            if (empty) {
                result = 9;
                break;
            }
        }
        if (result == 0) slot_call(ctx, kIterNext, iterator, here);
        set_eh_state(ctx, kFrameStates[2]);
        destroy_string(ctx, paths[1], here);
        set_eh_state(ctx, kFrameStates[1]);
        destroy_string(ctx, paths[0], here);
    }
    set_eh_state(ctx, kFrameStates[0]);
    slot_call(ctx, kCursorRelease, iterator, here);
    set_eh_state(ctx, kNoLocals);
    destroy_list(ctx, entries, kModelSceneListVtable, here);
    close_frame(ctx);
    return_stdcall(ctx, 4, result);
}

// int ObjectClient::run (ToolString name_a, ToolString name_b, int flag): plays the kind-0 object name_a with
// the kind-2 object name_b added to its instance; 9 after a report when one of them is missing or refused.
GUEST_FUNCTION(0x47fd00, objclient_run) {
    constexpr uint32_t kFirst = 0x10, kSecond = 0x14, kMessage = 0x1c, kException = 0x34;
    uint32_t self = ctx.ecx;
    open_frame(ctx, kRunStub, kException - 0x0c);
    uint32_t name_a = ctx.ebp + 8, name_b = ctx.ebp + 0x10, flag = read32(ctx, ctx.ebp + 0x18);
    set_eh_state(ctx, kFrameStates[1]);  // both names are the routine's
    uint32_t scene = scene_of(ctx, self);

    uint32_t node = read32(ctx, self + kPlayedNode), instance = read32(ctx, self + kInstance);
    if (node != 0) call_virtual(ctx, instance, kInstanceRemove, here, {node});
    if (instance != 0) call_virtual(ctx, scene, kSceneReleaseInstance, here, {instance});
    for (uint32_t field : {kCommandHandler, kEndHandler, kPlayedNode, kInstance}) write32(ctx, self + field, 0);

    uint32_t first = local(ctx, kFirst), second = local(ctx, kSecond);
    write32(ctx, second, 0);
    uint32_t failure = 0;
    call_thiscall_at(ctx, kObjectListFindB, self + kObjects, here, {first, name_a});
    set_eh_state(ctx, kFrameStates[2]);
    if (read32(ctx, first) == 0) failure = kNoKind0Object;
    if (failure == 0) {
        call_thiscall_at(ctx, kObjectListFind, self + kObjects, here, {second, name_b});
        set_eh_state(ctx, kFrameStates[3]);
        if (read32(ctx, second) == 0) failure = kNoKind2Object;
    }
    if (failure == 0) {
        push_ref_copy(ctx, first, here);
        ctx.ecx = scene;
        call(ctx, virtual_slot(ctx, scene, kSceneCreateInstance), here);
        instance = ctx.eax;
        write32(ctx, self + kInstance, instance);
        if (instance == 0) failure = kNoInstance;
    }
    if (failure == 0) {
        push32(ctx, 0);
        push32(ctx, 1);
        push_ref_copy(ctx, second, here);
        ctx.ecx = instance;
        call(ctx, virtual_slot(ctx, instance, kInstanceAdd), here);
        node = ctx.eax;
        write32(ctx, self + kPlayedNode, node);
        if (node == 0) failure = kObjectNotTaken;
    }
    if (failure != 0) {
        report_text(ctx, failure, local(ctx, kMessage), local(ctx, kException), here);
    } else {
        uint32_t control = played_control(ctx, self, here);
        if (control != 0) {
            call_virtual(ctx, control, kControlSpeed, here, {kOneF32});
            call_virtual(ctx, control, kControlPlay, here, {1});
        }
        write32(ctx, self + kCommandHandler, new_handler(ctx, self, kHandleCommands, here));
        write32(ctx, self + kEndHandler, new_handler(ctx, self, kHandleEnd, here));
        uint32_t part = node_part(ctx, node, 2);
        call_virtual(ctx, scene, kSceneAddHandler, here,
                     {kEventCommands, part, read32(ctx, self + kCommandHandler)});
        call_virtual(ctx, scene, kSceneAddHandler, here, {kEventEnd, part, read32(ctx, self + kEndHandler)});
        write32(ctx, self + kRunFlag, flag);
        if (flag == 0) write32(ctx, self + kViewNumber, 1);
        write32(ctx, self + kFinished, 0);
        if (control != 0) call_virtual(ctx, control, kControlDone, here);
    }
    set_eh_state(ctx, kFrameStates[2]);
    release_ref(ctx, second, here);
    set_eh_state(ctx, kFrameStates[1]);
    release_ref(ctx, first, here);
    set_eh_state(ctx, kFrameStates[0]);
    destroy_string(ctx, name_b, here);
    set_eh_state(ctx, kNoLocals);
    destroy_string(ctx, name_a, here);
    close_frame(ctx);
    return_stdcall(ctx, 5, failure == 0 ? 0 : 9);
}

}  // namespace sporewake
