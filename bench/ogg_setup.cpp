// The decoder's set-up of a music track, which the reader has done in one piece once the track's headers are in, in
// the turn of the game's loop that reads the last of them: the three headers handed to the decoder and its tables
// built for decoding (vorbis_synthesis_headerin, vorbis_synthesis_init, vorbis_block_init), then cleared. The
// tracks are a tone of 0.2 s made with sox (two channels at 22050 Hz) and their setup headers laid anew:
//
// BM_DecoderSetUp/0: the tone as sox makes it.
// BM_DecoderSetUp/1: the encoder's heaviest set-up, six channels at 44.1 kHz at quality 9 (oggenc).
// BM_DecoderSetUp/2: the tone with 64 residues more, each of two classifications, whose classbook of 32768
//   entries of 15 dimensions gives 32768 partition maps each: a setup header of some 4.4 KB that the reader once
//   let the decoder set up, and now refuses.
// BM_DecoderSetUp/3..6: the most the reader lets through (OggTrackReader::kMostSetupSteps): the tone with
//   residues whose maps make up the rest (with_setup_steps; 3: 4096 maps of 2 cells a residue, the most maps; 4:
//   4096 maps of 12 cells a residue; 5: one map of 65535 cells a residue); and the tone's codebooks made up to
//   both codebook bounds (kMostCodebookEntries, kMostCodebookValues), the rest in maps of 8 cells (6, within
//   kStepsPerEntry steps of the bound).
// BM_DecoderSetUp/7: the parts whose size the format bounds at their most, beside the tone's codebooks: eight
//   channels, blocks of 8192 samples both, 64 floors of type 1 with 63 X values each, and 64 residues of 64
//   classifications with a codebook for each of their 8 stages.
//
// BM_ReaderHeaders/<case>: the same tracks read by the music's reader, whole, from their files: its check of the
// setup header and the decoder's set-up, as a turn of the game's loop has them (the file's bytes come from the
// page cache). Case 2 is refused, and case 7 too (its setup header is longer than kLongestSetupHeader): they are
// left out.
//
// Counters: steps (what the reader counts of the set-up, as tests/support counts it), setup_kb (the setup
// header's length) and, of BM_DecoderSetUp, held_mb (the heap the decoder holds once it has set the track up).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/ogg_reader.h"
#include "support/checked_files.h"
#include "support/ogg_files.h"

namespace {

using namespace recomp;
using namespace recomp::test;
namespace fs = std::filesystem;

// The folder of the benchmark's tracks, removed at the program's end.
const fs::path& folder() {
    static const ScopedTempFolder made("recomp-bench-ogg-setup");
    return made.path();
}

// A tone made with sox (or the encoder's heaviest layout made with oggenc); an empty path when the tool failed.
fs::path tone(const std::string& name, int channels = 2) {
    const fs::path path = folder() / name;
    const std::string cmd = "sox -n -r 22050 -c " + std::to_string(channels) + " '" + path.string() +
                            "' synth 0.2 sine 440 2>/dev/null";
    return std::system(cmd.c_str()) == 0 ? path : fs::path();
}
fs::path heaviest_encoding() {
    const fs::path raw = folder() / "six.raw", path = folder() / "six.ogg";
    {
        std::ofstream out(raw, std::ios::binary);
        for (int i = 0; i < 44100 / 5 * 6; ++i) out.put(char(i * 7)).put(char(i % 61));
    }
    const std::string cmd = "oggenc -Q -r -R 44100 -C 6 -B 16 -q 9 -o '" + path.string() + "' '" + raw.string() +
                            "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0 ? path : fs::path();
}

// The tone's codebooks made up to both codebook bounds (codebooks of 4096 entries with a lookup of type 1, of as
// many values as the bound leaves, and one of entries without values), and residues of maps of two
// classifications in 8 dimensions up to `target`: the entries' codebook leaves out what makes up the rest, within
// kStepsPerEntry steps.
SetupHeader codebooks_at_their_bounds(const std::string& setup, uint64_t target) {
    const SetupCount own = setup_count(read_setup(setup));
    std::vector<Codebook> books;
    for (uint64_t values = OggTrackReader::kMostCodebookValues - own.values; values >= 4096;) {
        const uint64_t dimensions = std::min<uint64_t>(values / 4096, 1024);
        books.push_back(Codebook{4096, uint32_t(dimensions), Codebook::Lengths::ordered, 1});
        values -= 4096 * dimensions;
    }
    books.push_back(Codebook{256, 8, Codebook::Lengths::ordered, 0});
    SetupHeader header = read_setup(with_codebooks(setup, books));
    const uint32_t classbook = header.codebooks - 1;
    const SetupCount fixed = setup_count(header);
    const uint64_t per_residue = 256 * OggTrackReader::kStepsPerMap + 257 * 8 * OggTrackReader::kStepsPerMapCell;
    const uint64_t room = OggTrackReader::kMostCodebookEntries - fixed.entries;
    const uint64_t with_room = fixed.steps() + room * OggTrackReader::kStepsPerEntry;
    const uint64_t residues = with_room >= target ? 0 : (target - with_room + per_residue - 1) / per_residue;
    const uint64_t entries = (target - fixed.steps() - residues * per_residue) / OggTrackReader::kStepsPerEntry;
    header = read_setup(
        with_codebooks(write_setup(header), {Codebook{uint32_t(entries), 1, Codebook::Lengths::ordered, 0}}));
    for (uint64_t r = 0; r < residues; ++r) header.residues.push_back(residue_without_stages(2, classbook));
    return header;
}

// The parts of the set-up whose size the format bounds at their most, beside the tone's codebooks, for a tone of
// eight channels.
SetupHeader format_most(const std::string& setup) {
    SetupHeader header = read_setup(with_codebooks(setup, {Codebook{64, 1, Codebook::Lengths::ordered, 0}}));
    const uint32_t classbook = header.codebooks - 1;
    // A stage codebook of the tone's own: one with a lookup and dimensions.
    uint32_t stage = 0;
    while (header.codebook_shapes[stage].lookup == 0 || header.codebook_shapes[stage].dimensions == 0) ++stage;
    SetupFloor floor;
    floor.type = 1;
    floor.classes = {SetupFloor::Class{8, 3, 0, std::vector<int32_t>(8, 0)},
                     SetupFloor::Class{7, 3, 0, std::vector<int32_t>(8, 0)}};
    floor.partition_classes = {0, 0, 0, 0, 0, 0, 0, 1};
    floor.range_bits = 15;
    for (uint32_t x = 1; x <= 63; ++x) floor.x_list.push_back(x * 509);
    while (header.floors.size() < 64) header.floors.push_back(floor);
    SetupResidue r = residue_without_stages(64, classbook);
    r.cascades.assign(64, 0xFF);
    r.books.assign(64 * 8, stage);
    while (header.residues.size() < 64) header.residues.push_back(r);
    return header;
}

struct Track {
    fs::path file;
    std::vector<std::string> headers;
    uint64_t steps = 0, setup_bytes = 0;
};

// The first three packets of the file.
std::vector<std::string> headers_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* into = ogg_sync_buffer(&sync, long(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), into);
    ogg_sync_wrote(&sync, long(bytes.size()));
    ogg_stream_state stream{};
    bool begun = false;
    std::vector<std::string> packets;
    ogg_page page;
    while (packets.size() < 3 && ogg_sync_pageout(&sync, &page) == 1) {
        if (!begun) ogg_stream_init(&stream, ogg_page_serialno(&page));
        begun = true;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (packets.size() < 3 && ogg_stream_packetout(&stream, &packet) == 1)
            packets.emplace_back(reinterpret_cast<char*>(packet.packet), size_t(packet.bytes));
    }
    if (begun) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return packets;
}

// The case's track, made once.
const Track* track(int64_t which) {
    static std::map<int64_t, Track> made;
    if (auto found = made.find(which); found != made.end())
        return found->second.file.empty() ? nullptr : &found->second;
    Track& t = made[which];
    fs::path file = which == 1 ? heaviest_encoding() : tone("t" + std::to_string(which) + ".ogg", which == 7 ? 8 : 2);
    if (file.empty()) return nullptr;
    const std::string setup = setup_header(file.string());
    SetupHeader header = read_setup(setup);
    const uint64_t bound = OggTrackReader::kMostSetupSteps;
    switch (which) {
        case 2: header = read_setup(with_residues_sharing_a_classbook(setup)); break;
        case 3: header = read_setup(with_setup_steps(setup, 64, 2, bound)); break;
        case 4: header = read_setup(with_setup_steps(setup, 2, 12, bound)); break;
        case 5: header = read_setup(with_setup_steps(setup, 1, 65535, bound)); break;
        case 6: header = codebooks_at_their_bounds(setup, bound); break;
        case 7:
            header = format_most(setup);
            set_block_sizes(file.string(), 8192, 8192);
            break;
        default: break;
    }
    if (which >= 2) replace_headers(file.string(), vorbis_comment_packet("tone", {}), write_setup(header));
    t.file = file;
    t.headers = headers_of(file);
    t.steps = setup_count(read_setup(t.headers.size() == 3 ? t.headers[2] : std::string())).steps();
    t.setup_bytes = t.headers.size() == 3 ? t.headers[2].size() : 0;
    if (t.headers.size() != 3) t.file.clear();
    return t.file.empty() ? nullptr : &t;
}

// The heap the process holds: the C library's blocks and the mappings of its large ones.
size_t heap_held() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void counters(benchmark::State& state, const Track& t) {
    state.counters["steps"] = double(t.steps);
    state.counters["setup_kb"] = double(t.setup_bytes) / 1024.0;
}

void BM_DecoderSetUp(benchmark::State& state) {
    const Track* t = track(state.range(0));
    if (!t) {
        state.SkipWithError("the track could not be made (sox or oggenc)");
        return;
    }
    double held_mb = -1;
    const size_t before = heap_held();
    for (auto _ : state) {
        vorbis_info info;
        vorbis_comment comment;
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
        bool taken = true;
        for (size_t i = 0; i < 3 && taken; ++i) {
            ogg_packet packet{reinterpret_cast<unsigned char*>(const_cast<char*>(t->headers[i].data())),
                              long(t->headers[i].size()), i == 0 ? 1 : 0, 0, 0, ogg_int64_t(i)};
            taken = vorbis_synthesis_headerin(&info, &comment, &packet) == 0;
        }
        vorbis_dsp_state dsp;
        vorbis_block block;
        if (taken && vorbis_synthesis_init(&dsp, &info) == 0) {
            vorbis_block_init(&dsp, &block);
            if (held_mb < 0) {
                state.PauseTiming();
                held_mb = double(heap_held() - before) / double(1 << 20);
                state.ResumeTiming();
            }
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        } else {
            state.SkipWithError("the decoder refused the headers");
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        if (!taken) break;
    }
    counters(state, *t);
    state.counters["held_mb"] = held_mb;
}
BENCHMARK(BM_DecoderSetUp)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_ReaderHeaders(benchmark::State& state) {
    const Track* t = track(state.range(0));
    if (!t) {
        state.SkipWithError("the track could not be made (sox or oggenc)");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<OggTrackReader> reader = OggTrackReader::open(t->file.string());
        ReadBudget budget{uint64_t(1) << 40, 0};
        if (!reader || reader->read_headers(budget) != OggTrackReader::Headers::ready) {
            state.SkipWithError("the reader refused the track");
            break;
        }
    }
    counters(state, *t);
}
BENCHMARK(BM_ReaderHeaders)->Arg(0)->Arg(1)->DenseRange(3, 6)->Unit(benchmark::kMillisecond);

}  // namespace
