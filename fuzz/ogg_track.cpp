// The CD music's Ogg Vorbis reader over a track file of any content, read as the music reads it: within a budget
// of bytes at each call, headers first, then packet by packet. Whatever the file holds, each call reads within its
// budget, the file is read once front to back and never past its end, a track that opens has a layout the mixer
// takes, and its packets hold whole frames; the decoder's set-up and decoding end the process by no crash, and
// stay within the memory and time that ogg_track.flags gives each input.
//
// The seeds are small tracks that the encoder makes (oggenc from a tone that sox makes, as the tests make theirs)
// of several layouts, and a few made from them; `fuzz_ogg_track --write-seeds fuzz/ogg_track/seeds` makes them
// again (make_seeds below says how). Every page of an Ogg file has a checksum, which a mutation of its bytes nearly
// always breaks, and a page whose checksum fails is passed over: libFuzzer's mutations are given their pages'
// checksums anew (LLVMFuzzerCustomMutator), all but one in eight, so that the inputs reach the headers and the
// packets behind the pages.
#include <ogg/ogg.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/ogg_reader.h"
#include "support.h"

#ifdef RECOMP_ADDRESS_SANITIZER
// The address sanitizer's count of the bytes its allocator holds, from its runtime (gcc's and clang's alike; gcc
// installs no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#else
#include <malloc.h>
#endif

namespace {

using namespace recomp;
namespace fs = std::filesystem;

// The budget of each call: small enough that a page spans several calls; and the bytes it may read besides while
// it passes over a comment header, larger, as the music gives them.
constexpr uint64_t kBudget = 1500;
constexpr uint64_t kCommentBudget = 6000;

// The most heap the reader may hold for a track at any call, beyond what the process held before it opened it.
// The decoder's set-up is bounded by OggTrackReader::kMostSetupSteps, 1.2 million steps, and none of its steps
// keeps more than some 16 bytes (a partition map of 12 steps is an allocation of 32 bytes or so, a codebook's entry
// of 16 steps some 13 bytes, a value of 1 step a float); the rest that it keeps is bounded by the format (the
// channels' buffers, eight of 8192 samples, the blocks' transforms, the floors), some 2 MB; the reader's own
// buffers are two pages and a setup header, and the input's packets. 32 MiB is more than all of those; a set-up
// that grows with what the header claims passes it (the 64 residues of a 4.4 KB header that share a classbook of
// 32768 entries once had the decoder hold 170 MB).
constexpr size_t kMostHeldBytes = size_t(32) << 20;

// The heap the process holds: the sanitizer's count of the bytes it was asked for, or the C library's blocks.
size_t heap_held() {
#ifdef RECOMP_ADDRESS_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

#ifdef RECOMP_LIBFUZZER
// Gives every whole page in the bytes (a capture pattern "OggS", its header, segment table and body within them)
// its checksum anew (libogg's), front to back; bytes between pages are left as they are.
void seal_pages(uint8_t* data, size_t size) {
    for (size_t at = 0; at + 27 <= size;) {
        if (data[at] != 'O' || data[at + 1] != 'g' || data[at + 2] != 'g' || data[at + 3] != 'S') {
            ++at;
            continue;
        }
        const size_t header = 27 + size_t(data[at + 26]);
        if (at + header > size) break;
        size_t body = 0;
        for (size_t i = 27; i < header; ++i) body += data[at + i];
        if (at + header + body > size) {
            ++at;
            continue;
        }
        ogg_page page{data + at, long(header), data + at + header, long(body)};
        ogg_page_checksum_set(&page);
        at += header + body;
    }
}
#endif

std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The seeds: tones of a twentieth of a second or less, made by sox (repeatable, so that the same seeds come out
// each time) as raw 16-bit samples and encoded by oggenc with a serial number of its own; layouts of one to eight
// channels, rates of 8 to 96 kHz and qualities from -1 to 10. Besides: a track of no sound (its headers alone),
// one padded behind its stream with zeros, and two tracks chained (the second of another serial number). A seed
// that a tool cannot make stops the maker.
void make_seeds(const fs::path& folder) {
    const fs::path work = fuzz::scratch_folder();
    auto encode = [&](const std::string& name, int channels, int rate, const std::string& quality, double seconds,
                      int serial, const fs::path& into) {
        const fs::path raw = work / (name + ".raw"), ogg = into / name;
        std::string sound = "sox -R -n -t raw -r " + std::to_string(rate) + " -c " + std::to_string(channels) +
                            " -b 16 -e signed-integer '" + raw.string() + "'";
        if (seconds > 0) sound += " synth " + std::to_string(seconds) + " sine 440";
        else sound += " trim 0 0";
        const std::string encoder = "oggenc -Q -r -R " + std::to_string(rate) + " -C " + std::to_string(channels) +
                                    " -B 16 -q " + quality + " -s " + std::to_string(serial) + " -o '" +
                                    ogg.string() + "' '" + raw.string() + "'";
        FUZZ_CHECK(std::system((sound + " 2>/dev/null").c_str()) == 0);
        FUZZ_CHECK(std::system((encoder + " 2>/dev/null").c_str()) == 0);
        fs::remove(raw);
        return ogg;
    };
    encode("mono.ogg", 1, 8000, "0", 0.05, 1, folder);
    const fs::path stereo = encode("stereo.ogg", 2, 8000, "0", 0.05, 2, folder);
    encode("empty.ogg", 2, 8000, "0", 0, 3, folder);
    encode("six_48k.ogg", 6, 48000, "4", 0.02, 4, folder);
    encode("stereo_44k_q10.ogg", 2, 44100, "10", 0.02, 5, folder);
    encode("mono_96k_q-1.ogg", 1, 96000, "-1", 0.02, 6, folder);
    encode("eight_22k.ogg", 8, 22050, "2", 0.02, 7, folder);
    std::vector<uint8_t> padded = read_bytes(stereo);
    padded.resize(padded.size() + 2000, 0);
    fuzz::write_file(folder / "padded.ogg", padded.data(), padded.size());
    std::vector<uint8_t> chained = read_bytes(encode("first.ogg", 1, 8000, "0", 0.05, 8, work));
    const std::vector<uint8_t> second = read_bytes(encode("second.ogg", 1, 8000, "0", 0.05, 9, work));
    chained.insert(chained.end(), second.begin(), second.end());
    fuzz::write_file(folder / "chained.ogg", chained.data(), chained.size());
    fs::remove(work / "first.ogg");
    fs::remove(work / "second.ogg");
}
FUZZ_SEEDS(make_seeds);

}  // namespace

#ifdef RECOMP_LIBFUZZER
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, max_size);
    if (seed % 8 != 0) seal_pages(data, size);
    return size;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path path = fuzz::scratch_folder() / "track.ogg";
    fuzz::write_file(path, data, size);
    const size_t held_before = heap_held();
    std::unique_ptr<OggTrackReader> reader = OggTrackReader::open(path.string());
    FUZZ_CHECK(reader != nullptr);
    uint64_t read = 0;
    // Each call reads within its budget, and the reads never pass the end of the file; a call is pending only
    // when its budget is spent (the bytes for comments, taken first, then the others). The reader holds no more
    // than kMostHeldBytes after any call.
    auto spend = [&](const ReadBudget& left) {
        FUZZ_CHECK(left.bytes <= kBudget && left.comment_bytes <= kCommentBudget);
        read += kBudget - left.bytes + (kCommentBudget - left.comment_bytes);
        FUZZ_CHECK(read <= size);
        const size_t held = heap_held();
        FUZZ_CHECK(held <= held_before || held - held_before <= kMostHeldBytes);
    };
    for (;;) {
        ReadBudget budget{kBudget, kCommentBudget};
        const OggTrackReader::Headers headers = reader->read_headers(budget);
        spend(budget);
        if (headers == OggTrackReader::Headers::failed) return 0;
        if (headers == OggTrackReader::Headers::ready) break;
        FUZZ_CHECK(budget.bytes == 0);
    }
    const uint32_t channels = reader->channels();
    FUZZ_CHECK(channels >= 1 && channels <= OggTrackReader::kMaxChannels);
    FUZZ_CHECK(reader->sample_rate() >= 1 && reader->sample_rate() <= OggTrackReader::kMaxSampleRate);
    std::vector<int16_t> samples;
    for (;;) {
        ReadBudget budget{kBudget, kCommentBudget};
        samples.clear();
        const OggTrackReader::Packet packet = reader->next(samples, budget);
        spend(budget);
        if (packet == OggTrackReader::Packet::pending) {
            FUZZ_CHECK(budget.bytes == 0);
            continue;
        }
        if (packet != OggTrackReader::Packet::samples) return 0;
        FUZZ_CHECK(samples.size() % channels == 0);
    }
}
