// The CD music's Ogg Vorbis reader over a track file of any content, read as the music reads it: within a budget
// of bytes at each call, headers first, then packet by packet. Whatever the file holds, each call reads within its
// budget, the file is read once front to back and never past its end, a track that opens has a layout the mixer
// takes, and its packets hold whole frames.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/audio/ogg_reader.h"
#include "support.h"

namespace {

using namespace recomp;

// The budget of each call: small enough that a page spans several calls; and the bytes it may read besides while
// it passes over a comment header, larger, as the music gives them.
constexpr uint64_t kBudget = 1500;
constexpr uint64_t kCommentBudget = 6000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path path = fuzz::scratch_folder() / "track.ogg";
    fuzz::write_file(path, data, size);
    std::unique_ptr<OggTrackReader> reader = OggTrackReader::open(path.string());
    FUZZ_CHECK(reader != nullptr);
    uint64_t read = 0;
    // Each call reads within its budget, and the reads never pass the end of the file; a call is pending only
    // when its budget is spent (the bytes for comments, taken first, then the others).
    auto spend = [&](const ReadBudget& left) {
        FUZZ_CHECK(left.bytes <= kBudget && left.comment_bytes <= kCommentBudget);
        read += kBudget - left.bytes + (kCommentBudget - left.comment_bytes);
        FUZZ_CHECK(read <= size);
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
