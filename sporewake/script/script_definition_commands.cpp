// The command primitives that fill the mission's definition tables: the two tables of named definitions, the
// entity types, the terrain types and the table of six-text records.
//
// A text longer than its field is cut to the field, its NUL included, so that it never reaches the next field.
#include "cpu/registration.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kLastDef67 = 49;
constexpr uint32_t kDef42Table = 0x517bb0, kDef42Size = 42, kLastDef42 = 20;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kLastEntityType = 100;
constexpr uint32_t kTextRecords = 0x518368, kTextRecordSize = 120, kLastTextRecord = 100, kTextRecordTexts = 6,
                   kTextRecordField = 20;
constexpr uint32_t kLastTerrain = 10, kTerrainRecordSize = 23, kTerrainNameSize = 20, kTerrainTypeStore = 0x42f6f0;
constexpr uint32_t kEmptyString = 0x4fa524;

uint8_t number_byte(const CpuContext& ctx, uint32_t k) { return low8(static_cast<uint32_t>(number(ctx, k))); }
uint8_t first_char(const CpuContext& ctx, uint32_t k) { return read8(ctx, arg_text(k)); }

// Number 0 as a record number 0 to last; -1 after a report otherwise.
int32_t record_number(CpuContext& ctx, uint32_t return_to, uint32_t last) {
    int32_t r = number(ctx, 0);
    if (r < 0 || r > static_cast<int32_t>(last)) {
        script_report(ctx, return_to, static_cast<uint32_t>(r));
        return -1;
    }
    return r;
}

// Low bytes of the numbers to the record's fields: {number, offset} pairs.
struct ByteField {
    uint32_t number, offset;
};
void store_numbers(CpuContext& ctx, uint32_t record, std::initializer_list<ByteField> fields) {
    for (const ByteField& f : fields) write8(ctx, record + f.offset, number_byte(ctx, f.number));
}

}  // namespace

// void __cdecl script_cmd_def67_define(void): a record is defined once.
GUEST_FUNCTION(0x4412a0, script_cmd_def67_define) {
    int32_t r = record_number(ctx, here, kLastDef67);
    if (r >= 0) {
        uint32_t record = kDef67Table + kDef67Size * static_cast<uint32_t>(r);
        if (read8(ctx, record) != 0) {
            script_report(ctx, here, static_cast<uint32_t>(r));
        } else {
            copy_text_cut(ctx, record + 1, arg_text(0), 36);
            write8(ctx, record, 1);
            store_numbers(ctx, record, {{1, 46}, {2, 47}, {3, 48}, {4, 49}, {5, 50}, {6, 51}, {7, 52}, {8, 53},
                                        {9, 54}, {10, 60}, {11, 55}, {12, 56}, {13, 57}, {14, 58}, {15, 62},
                                        {16, 59}, {17, 63}});
        }
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_def67_texts(void): defined or not.
GUEST_FUNCTION(0x4413f0, script_cmd_def67_texts) {
    int32_t r = record_number(ctx, here, kLastDef67);
    if (r >= 0) {
        uint32_t record = kDef67Table + kDef67Size * static_cast<uint32_t>(r);
        copy_text_cut(ctx, record + 37, arg_text(0), 9);
        write8(ctx, record + 61, number_byte(ctx, 1));
        write8(ctx, record + 64, first_char(ctx, 1));
        write8(ctx, record + 65, number_byte(ctx, 2));
        write8(ctx, record + 66, number_byte(ctx, 3));
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_def42_define(void): a record is defined once.
GUEST_FUNCTION(0x441480, script_cmd_def42_define) {
    int32_t r = record_number(ctx, here, kLastDef42);
    if (r >= 0) {
        uint32_t record = kDef42Table + kDef42Size * static_cast<uint32_t>(r);
        if (read8(ctx, record) != 0) {
            script_report(ctx, here, static_cast<uint32_t>(r));
        } else {
            copy_text_cut(ctx, record + 2, arg_text(0), 30);
            write8(ctx, record, 1);
            store_numbers(ctx, record,
                          {{1, 32}, {2, 35}, {3, 36}, {4, 37}, {5, 38}, {6, 39}, {7, 40}, {8, 33}, {9, 34}});
            write8(ctx, record + 41, first_char(ctx, 1));
        }
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_entity_type_define(void): a type whose second text is not blank is defined.
GUEST_FUNCTION(0x441590, script_cmd_entity_type_define) {
    int32_t t = record_number(ctx, here, kLastEntityType);
    if (t >= 0) {
        uint32_t type = kEntityTypes + kEntityTypeSize * static_cast<uint32_t>(t);
        if (!texts_equal(ctx, type + 108, kEmptyString, 13)) {
            script_report(ctx, here, static_cast<uint32_t>(t));
        } else {
            copy_text_cut(ctx, type + 8, arg_text(0), 100);
            copy_text_cut(ctx, type + 108, arg_text(1), 13);
            write8(ctx, type + 125, first_char(ctx, 2));
            store_numbers(ctx, type, {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 121},
                                      {10, 122}, {11, 123}, {12, 124}});
        }
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_terrain_define(void)
GUEST_FUNCTION(0x440f30, script_cmd_terrain_define) {
    int32_t t = record_number(ctx, here, kLastTerrain);
    if (t >= 0) {
        GuestLocals record(ctx, kTerrainRecordSize + 1);
        for (uint32_t k = 1; k <= 3; ++k) write8(ctx, record.at + k - 1, number_byte(ctx, k));
        copy_text_cut(ctx, record.at + 3, arg_text(0), kTerrainNameSize);
        call_cdecl_at(ctx, kTerrainTypeStore, here, {static_cast<uint32_t>(t), record.at});
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_text_record_set(void)
GUEST_FUNCTION(0x441780, script_cmd_text_record_set) {
    int32_t r = record_number(ctx, here, kLastTextRecord);
    if (r >= 0) {
        uint32_t record = kTextRecords + kTextRecordSize * static_cast<uint32_t>(r);
        for (uint32_t k = 0; k < kTextRecordTexts; ++k)
            copy_text_cut(ctx, record + kTextRecordField * k, arg_text(k), kTextRecordField);
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::script
