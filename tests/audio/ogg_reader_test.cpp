// The CD music's Ogg Vorbis reader on files of every kind a music folder may hold: its samples are the file's, as
// the reference decoder gives them, whatever budget each call reads within; padding behind the stream (zeros a
// download left, or other bytes) costs at most two pages' bytes, however long it is; tracks of more channels than
// Vorbis gives an order for are refused.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/audio/ogg_reader.h"
#include "support/ogg_files.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

class OggReaderTest : public ::testing::Test {
protected:
    fs::path folder;
    void SetUp() override {
        if (!have_sox()) GTEST_SKIP() << "sox is not installed";
        folder = fs::temp_directory_path() /
                 ("recomp-ogg-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override {
        if (!folder.empty()) fs::remove_all(folder);
    }
    // A tone as an Ogg Vorbis file, made with sox.
    fs::path tone(const std::string& name, double seconds, int channels, int rate = 22050) {
        const fs::path path = folder / name;
        const std::string cmd = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " '" +
                                path.string() + "' synth " + std::to_string(seconds) + " sine 440 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return path;
    }
};

// What the reader gave for a whole file: its samples, the bytes it read, and how the track ended.
struct Decoded {
    bool opened = false;
    uint32_t channels = 0;
    double rate = 0;
    std::vector<int16_t> samples;
    uint64_t bytes_read = 0;
    uint32_t pending_calls = 0;
    OggTrackReader::Packet last = OggTrackReader::Packet::end;
};

// Reads the file through the reader, each call given `budget` bytes to read.
Decoded decode(const fs::path& path, uint64_t budget) {
    Decoded d;
    std::unique_ptr<OggTrackReader> reader = OggTrackReader::open(path.string());
    if (!reader) return d;
    auto call_budget = [&] { return ReadBudget{budget}; };
    for (int calls = 0;; ++calls) {
        if (calls > 1000000) {
            ADD_FAILURE() << "the headers never end";
            return d;
        }
        ReadBudget b = call_budget();
        const OggTrackReader::Headers h = reader->read_headers(b);
        d.bytes_read += budget - b.bytes;
        if (h == OggTrackReader::Headers::failed) return d;
        if (h == OggTrackReader::Headers::ready) break;
        ++d.pending_calls;
    }
    d.opened = true;
    d.channels = reader->channels();
    d.rate = reader->sample_rate();
    for (int calls = 0;; ++calls) {
        if (calls > 10000000) {
            ADD_FAILURE() << "the stream never ends";
            return d;
        }
        ReadBudget b = call_budget();
        d.last = reader->next(d.samples, b);
        d.bytes_read += budget - b.bytes;
        if (d.last == OggTrackReader::Packet::pending) {
            ++d.pending_calls;
            continue;
        }
        if (d.last != OggTrackReader::Packet::samples) return d;
    }
}

constexpr uint64_t kUnlimited = uint64_t(1) << 40;

// The samples of the file as the reference decoder's high-level reader gives them (signed 16-bit, little-endian).
std::vector<int16_t> reference_samples(const fs::path& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        ADD_FAILURE() << "the reference decoder cannot open " << path;
        return {};
    }
    std::vector<int16_t> samples;
    char buffer[8192];
    int section = 0;
    for (;;) {
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0) break;
        const auto* values = reinterpret_cast<const int16_t*>(buffer);
        samples.insert(samples.end(), values, values + got / 2);
    }
    ov_clear(&file);
    return samples;
}

void append_file(const fs::path& to, const fs::path& from) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::app);
    out << in.rdbuf();
}

TEST_F(OggReaderTest, TheSamplesAreTheFilesWhateverTheBudgetOfEachCall) {
    const fs::path both = folder / "chained.ogg";
    const fs::path first = tone("a.ogg", 0.7, 2), second = tone("b.ogg", 0.4, 2);
    append_file(both, first);
    append_file(both, second);
    struct Case {
        const char* what;
        fs::path file;
        uint32_t channels;
        // The streams of the file, each one file of its own: the reference decoder plays only the last stream of a
        // file that holds several.
        std::vector<fs::path> streams;
    } const cases[] = {
        {"mono", tone("mono.ogg", 1.3, 1, 44100), 1, {}},
        {"stereo", first, 2, {}},
        {"six channels at 48 kHz", tone("six.ogg", 0.5, 6, 48000), 6, {}},
        {"two streams of one layout, one after the other", both, 2, {first, second}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> expected;
        for (const fs::path& stream : c.streams.empty() ? std::vector<fs::path>{c.file} : c.streams) {
            const std::vector<int16_t> samples = reference_samples(stream);
            expected.insert(expected.end(), samples.begin(), samples.end());
        }
        ASSERT_FALSE(expected.empty());
        for (uint64_t budget : {kUnlimited, uint64_t(4096), uint64_t(1000), uint64_t(1)}) {
            SCOPED_TRACE("a budget of " + std::to_string(budget) + " bytes a call");
            const Decoded d = decode(c.file, budget);
            ASSERT_TRUE(d.opened);
            EXPECT_EQ(d.channels, c.channels);
            EXPECT_EQ(d.last, OggTrackReader::Packet::end);
            EXPECT_EQ(d.samples, expected);
            EXPECT_EQ(d.bytes_read, fs::file_size(c.file)) << "the file read once, front to back";
            if (budget < 4096) {
                EXPECT_GT(d.pending_calls, 0u);
            }
        }
    }
}

// A stream that another of a different layout follows plays its own samples and ends where the other begins: the
// track keeps the layout it started with.
TEST_F(OggReaderTest, AFollowingStreamOfAnotherLayoutEndsTheTrack) {
    const fs::path both = folder / "chained.ogg";
    const fs::path first = tone("a.ogg", 0.5, 2), second = tone("b.ogg", 0.5, 1);
    append_file(both, first);
    append_file(both, second);
    const Decoded d = decode(both, kUnlimited);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.last, OggTrackReader::Packet::end);
    EXPECT_EQ(d.samples, reference_samples(first));
}

// A valid stream followed by padding: zeros (a preallocated or half-finished download, sparse on disk) or other
// bytes. The reader takes the stream as ended once more than two pages' bytes have passed without a page, so
// that megabytes of padding cost no more than that, and the samples are the stream's.
TEST_F(OggReaderTest, PaddingBehindTheStreamCostsAtMostTwoPagesBytes) {
    const fs::path good = tone("good.ogg", 1.0, 2);
    const std::vector<int16_t> expected = reference_samples(good);
    const uint64_t stream = fs::file_size(good);
    struct Case {
        const char* what;
        uint64_t bytes;
        bool random;
    } const cases[] = {
        {"200 MB of zeros", 200u << 20, false},
        {"5 MB of zeros", 5u << 20, false},
        {"a page's bytes of zeros", OggTrackReader::kLongestPage, false},
        {"1 MB of random bytes", 1u << 20, true},
        {"1 MB of random bytes that begin like a page", 1u << 20, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path padded = folder / ("padded" + std::to_string(n++) + ".ogg");
        fs::copy_file(good, padded);
        if (c.random) {
            std::mt19937 random(7);
            std::string bytes(c.bytes, '\0');
            for (char& b : bytes) b = char(random());
            if (std::string(c.what).find("like a page") != std::string::npos)
                for (size_t at = 0; at + 4 < bytes.size(); at += 4096) bytes.replace(at, 4, "OggS");
            std::ofstream(padded, std::ios::binary | std::ios::app) << bytes;
        } else {
            fs::resize_file(padded, stream + c.bytes);
        }
        for (uint64_t budget : {kUnlimited, uint64_t(65536)}) {
            SCOPED_TRACE("a budget of " + std::to_string(budget) + " bytes a call");
            const Decoded d = decode(padded, budget);
            ASSERT_TRUE(d.opened);
            EXPECT_EQ(d.samples, expected);
            EXPECT_LE(d.bytes_read, stream + OggTrackReader::kMostBytesWithoutAPage + OggTrackReader::kReadSize);
        }
    }
    // Padding in front of the stream, more than two pages' bytes, is no Ogg Vorbis file.
    const fs::path front = folder / "front.ogg";
    std::ofstream(front).close();
    fs::resize_file(front, OggTrackReader::kMostBytesWithoutAPage + 5000);
    append_file(front, good);
    const Decoded d = decode(front, kUnlimited);
    EXPECT_FALSE(d.opened);
    EXPECT_LE(d.bytes_read, OggTrackReader::kMostBytesWithoutAPage + OggTrackReader::kReadSize);
}

// Vorbis gives a speaker order for up to eight channels; a track of more is refused, as the game's thread cannot
// decode its samples beside its frames (255 channels at 192 kHz are some 49 million samples a second).
TEST_F(OggReaderTest, ATrackOfMoreThanEightChannelsIsRefused) {
    struct Case {
        int channels;
        bool opens;
    } const cases[] = {{8, true}, {9, false}, {255, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        const fs::path path = tone("t" + std::to_string(c.channels) + ".ogg", 0.1, c.channels);
        ASSERT_TRUE(fs::exists(path));
        const Decoded d = decode(path, kUnlimited);
        EXPECT_EQ(d.opened, c.opens);
        if (c.opens) {
            EXPECT_EQ(d.channels, uint32_t(c.channels));
        }
    }
}

TEST_F(OggReaderTest, FilesThatAreNoOggVorbisStreamAreRefused) {
    const fs::path good = tone("good.ogg", 0.2, 2);
    struct Case {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"empty", ""},
        {"a text", "OggS but not really"},
        {"the first page alone", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder / ("bad" + std::to_string(n++) + ".ogg");
        std::ofstream(path, std::ios::binary) << c.bytes;
        if (std::string(c.what) == "the first page alone") {
            fs::copy_file(good, path, fs::copy_options::overwrite_existing);
            fs::resize_file(path, 58);  // the page of the identification header
        }
        EXPECT_FALSE(decode(path, kUnlimited).opened);
    }
    EXPECT_EQ(OggTrackReader::open((folder / "missing.ogg").string()), nullptr);
}

}  // namespace
}  // namespace recomp::test
