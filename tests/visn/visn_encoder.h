// A small VISN encoder for the tests: a bit writer in the decoder's word order, canonical codes from code lengths,
// and code tables written through the length code.
#pragma once

#include <cstdint>
#include <vector>

namespace recomp::test::visn {

// Writes fields most significant bit first into 16-bit words, stored little-endian.
class BitWriter {
public:
    void put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) put_bit((value >> i) & 1);
    }
    void put_bit(uint32_t bit) {
        word_ = static_cast<uint16_t>(word_ | (bit << (15 - used_)));
        if (++used_ == 16) flush_word();
    }
    // The stream padded to whole words, plus `spare` zero words so that the reader's refills stay inside it.
    std::vector<uint8_t> bytes(int spare = 4) const {
        std::vector<uint8_t> out = bytes_;
        if (used_ != 0) {
            out.push_back(static_cast<uint8_t>(word_));
            out.push_back(static_cast<uint8_t>(word_ >> 8));
        }
        out.insert(out.end(), 2 * static_cast<size_t>(spare), 0);
        return out;
    }
    size_t bit_count() const { return 8 * bytes_.size() + static_cast<size_t>(used_); }

private:
    void flush_word() {
        bytes_.push_back(static_cast<uint8_t>(word_));
        bytes_.push_back(static_cast<uint8_t>(word_ >> 8));
        word_ = 0;
        used_ = 0;
    }
    std::vector<uint8_t> bytes_;
    uint16_t word_ = 0;
    int used_ = 0;
};

struct Code {
    uint32_t bits = 0;
    int length = 0;
};

// Canonical codes: shorter codes first, equal lengths in increasing symbol order.
inline std::vector<Code> canonical_codes(const std::vector<uint8_t>& lengths) {
    uint32_t count[16] = {};
    for (uint8_t l : lengths)
        if (l != 0) ++count[l];
    uint32_t next[16] = {};
    uint32_t code = 0;
    for (int l = 1; l < 16; ++l) {
        code = (code + count[l - 1]) * 2;
        next[l] = code;
    }
    std::vector<Code> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] != 0) codes[s] = {next[lengths[s]]++, lengths[s]};
    return codes;
}

// A length-code symbol: 0..15 a delta to the previous length, 16 a run of `run` zero lengths.
struct LengthSymbol {
    uint32_t symbol;
    uint32_t run = 0;
};

inline void put_length_symbols(BitWriter& w, const std::vector<Code>& length_code, uint32_t count,
                               const std::vector<LengthSymbol>& symbols) {
    w.put(count, 12);
    for (const LengthSymbol& s : symbols) {
        w.put(length_code[s.symbol].bits, length_code[s.symbol].length);
        if (s.symbol == 16) w.put(s.run, 5);
    }
}

// The symbols of a code table: runs of two or more zero lengths as runs, everything else as deltas.
inline std::vector<LengthSymbol> length_symbols(const std::vector<uint8_t>& lengths) {
    std::vector<LengthSymbol> out;
    uint32_t previous = 0;
    for (size_t i = 0; i < lengths.size();) {
        size_t run = 0;
        while (i + run < lengths.size() && lengths[i + run] == 0 && run < 31) ++run;
        if (run >= 2) {
            out.push_back({16, static_cast<uint32_t>(run)});
            i += run;
            continue;
        }
        out.push_back({(lengths[i] - previous) & 15u});
        previous = lengths[i];
        ++i;
    }
    return out;
}

inline void put_code_table(BitWriter& w, const std::vector<Code>& length_code, const std::vector<uint8_t>& lengths) {
    put_length_symbols(w, length_code, static_cast<uint32_t>(lengths.size()), length_symbols(lengths));
}

}  // namespace recomp::test::visn

namespace recomp::test::visn {

// One coded coefficient: a level symbol (0..116), or an escape symbol (117..128) followed by its raw bits.
struct Coefficient {
    uint32_t symbol;
    uint32_t raw = 0;
};

// The shortest coding of a level: a level symbol within -58..58, else an escape of as many bits as it needs.
inline Coefficient level_coefficient(int32_t level) {
    if (level >= -58 && level <= 58) return {static_cast<uint32_t>(level + 58)};
    uint32_t width = 1;
    while (!(level >= -(1 << (width - 1)) && level < (1 << (width - 1)))) ++width;
    return {116 + width, static_cast<uint32_t>(level) & ((1u << width) - 1)};
}

// A block: the 6-bit count, the 12-bit DC field, the coefficient codes.
inline void put_block(BitWriter& w, const std::vector<Code>& code, uint32_t dc_field,
                      const std::vector<Coefficient>& coefficients) {
    w.put(static_cast<uint32_t>(coefficients.size()), 6);
    w.put(dc_field, 12);
    for (const Coefficient& c : coefficients) {
        w.put(code[c.symbol].bits, code[c.symbol].length);
        if (c.symbol > 116) w.put(c.raw, static_cast<int>(c.symbol - 116));
    }
}

}  // namespace recomp::test::visn

namespace recomp::test::visn {

// One block of a frame: the code it is written in (chroma for Cb and Cr, luma for Y), its DC field and its coded
// coefficients.
struct FrameBlock {
    bool chroma;
    uint32_t dc_field;
    std::vector<Coefficient> coefficients;
};

struct FrameHeader {
    uint16_t width, height;
    uint8_t quality, type;
};

// The codes a frame is written in: the length code (the DLL's) and the frame's own chroma and luma codes.
struct FrameCodes {
    std::vector<uint8_t> length_code, chroma, luma;
};

// A whole frame: the header, the chroma and luma code tables, then the blocks in stream order.
inline std::vector<uint8_t> encode_frame(const FrameHeader& header, const FrameCodes& codes,
                                         const std::vector<FrameBlock>& blocks) {
    BitWriter w;
    const std::vector<Code> length_code = canonical_codes(codes.length_code);
    put_code_table(w, length_code, codes.chroma);
    put_code_table(w, length_code, codes.luma);
    const std::vector<Code> chroma = canonical_codes(codes.chroma), luma = canonical_codes(codes.luma);
    for (const FrameBlock& b : blocks) put_block(w, b.chroma ? chroma : luma, b.dc_field, b.coefficients);
    std::vector<uint8_t> out = {'V', 'I', 'S', 'N', static_cast<uint8_t>(header.width),
                                static_cast<uint8_t>(header.width >> 8), static_cast<uint8_t>(header.height),
                                static_cast<uint8_t>(header.height >> 8), header.quality, header.type};
    std::vector<uint8_t> stream = w.bytes();
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

}  // namespace recomp::test::visn
