// The CD music's Ogg Vorbis reader on files of every kind a music folder may hold: its samples are the file's, as
// the reference decoder gives them, whatever budget each call reads within; padding behind the stream (zeros a
// download left, or other bytes) costs at most two pages' bytes, however long it is; tracks of more channels than
// Vorbis gives an order for are refused; a comment header of megabytes is passed over as it is read, checked as the
// decoder checks one and never held, and read within the budget's bytes for comments rather than at the pace of the
// sound; a setup header longer than any encoder writes is refused as its bytes come in, its codebooks are counted
// to the last whatever their kind, a set-up of more work than the bound (the residues' partition maps with the
// codebooks) is refused, and so is what the decoder would take and then could not decode with; and every track the
// encoder makes plays.
#include <gtest/gtest.h>
#include <malloc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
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
    // A copy of one stereo tone of a second, made once for the test (sox dithers, so that two tones made alike
    // differ), with `packet` as its comment header, laid where `layout` says.
    fs::path tone_with_comment(const std::string& name, const std::string& packet,
                               CommentPages layout = CommentPages::own) {
        if (base_tone.empty()) base_tone = tone("base.ogg", 1.0, 2);
        const fs::path path = folder / name;
        fs::copy_file(base_tone, path);
        replace_comment(path.string(), packet, layout);
        return path;
    }
    fs::path base_tone;
    // A tone of a tenth of a second at `rate` in `channels` channels (each its own pitch), encoded by oggenc with
    // `options` (a quality or bitrates) from raw samples the test writes; an empty path when oggenc refuses the
    // options for that layout (a bitrate that the rate cannot have).
    fs::path encode(const std::string& name, int channels, int rate, const std::string& options) {
        const fs::path raw = folder / (name + ".raw"), path = folder / name;
        {
            std::ofstream out(raw, std::ios::binary);
            for (int i = 0; i < rate / 10; ++i) {
                for (int c = 0; c < channels; ++c) {
                    const double wave = std::sin(2 * 3.14159265358979 * (300 + 100 * c) * i / double(rate));
                    const auto v = static_cast<int16_t>(12000 * wave);
                    out.put(char(v & 0xFF)).put(char(v >> 8));
                }
            }
        }
        const std::string cmd = "oggenc -Q -r -R " + std::to_string(rate) + " -C " + std::to_string(channels) +
                                " -B 16 " + options + " -o '" + path.string() + "' '" + raw.string() + "' 2>/dev/null";
        const bool made = std::system(cmd.c_str()) == 0;
        fs::remove(raw);
        return made ? path : fs::path();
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
    // The calls of read_headers, the last (ready or failed) included, and the bytes they read.
    uint32_t header_calls = 0;
    uint64_t header_bytes_read = 0;
    // The most bytes a call of next read.
    uint64_t most_read_by_next = 0;
    OggTrackReader::Packet last = OggTrackReader::Packet::end;
};

// Reads the file through the reader, each call given `budget` bytes to read, and `comment_budget` bytes while it
// passes over a comment header (`budget` too when none is given).
Decoded decode(const fs::path& path, uint64_t budget, std::optional<uint64_t> comment_budget = std::nullopt) {
    Decoded d;
    std::unique_ptr<OggTrackReader> reader = OggTrackReader::open(path.string());
    if (!reader) return d;
    const uint64_t for_comments = comment_budget.value_or(budget);
    auto call_budget = [&] { return ReadBudget{budget, for_comments}; };
    auto read_by = [&](const ReadBudget& b) { return budget - b.bytes + (for_comments - b.comment_bytes); };
    for (int calls = 0;; ++calls) {
        if (calls > 1000000) {
            ADD_FAILURE() << "the headers never end";
            return d;
        }
        ReadBudget b = call_budget();
        const OggTrackReader::Headers h = reader->read_headers(b);
        d.bytes_read += read_by(b);
        d.header_bytes_read = d.bytes_read;
        ++d.header_calls;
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
        d.bytes_read += read_by(b);
        d.most_read_by_next = std::max(d.most_read_by_next, read_by(b));
        if (d.last == OggTrackReader::Packet::pending) {
            ++d.pending_calls;
            continue;
        }
        if (d.last != OggTrackReader::Packet::samples) return d;
    }
}

constexpr uint64_t kUnlimited = uint64_t(1) << 40;

// Comment headers: a small one, and one that holds a picture of `bytes` bytes as its one comment's text (the
// picture of an album's cover, as rips hold it).
std::string small_comment() { return vorbis_comment_packet("tone", {"TITLE=tone"}); }
std::string picture_comment(size_t bytes) {
    return vorbis_comment_packet("tone", {"METADATA_BLOCK_PICTURE=" + std::string(bytes, 'A')});
}
// A comment header of `bytes` bytes in all: the picture's text made as long as that takes.
std::string comment_of_length(size_t bytes) {
    const size_t around = picture_comment(0).size();
    return picture_comment(bytes - around);
}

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

// The Ogg pages of a file, front to back: where each begins, its bytes, and the granule position of its header (for
// a Vorbis stream the sample frames decoded once the packets that end on it are; -1 when none ends on it).
struct Page {
    uint64_t at = 0, bytes = 0;
    int64_t granule = 0;
};
std::vector<Page> pages_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Page> pages;
    for (uint64_t at = 0; at + 27 <= file.size();) {
        if (file.compare(at, 4, "OggS") != 0) {
            ADD_FAILURE() << "no page at byte " << at << " of " << path;
            return pages;
        }
        const auto segments = static_cast<uint8_t>(file[at + 26]);
        uint64_t bytes = 27 + uint64_t(segments);
        for (uint32_t i = 0; i < segments; ++i) bytes += static_cast<uint8_t>(file[at + 27 + i]);
        int64_t granule = 0;
        for (int i = 7; i >= 0; --i) granule = granule << 8 | static_cast<uint8_t>(file[at + 6 + size_t(i)]);
        pages.push_back({at, bytes, granule});
        at += bytes;
    }
    return pages;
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
// track keeps the layout it started with. A following stream of a layout that no track may have (more channels than
// eight, a rate above 192 kHz) ends it the same way. Either ends it as its identification header shows its layout,
// the first page of that stream, before its other headers are read and set up (a setup header for 255 channels is a
// large one).
TEST_F(OggReaderTest, AFollowingStreamOfAnotherLayoutOrOfARefusedOneEndsTheTrack) {
    const fs::path first = tone("first.ogg", 0.5, 2);
    const std::vector<int16_t> expected = reference_samples(first);
    ASSERT_FALSE(expected.empty());
    struct Case {
        const char* what;
        int channels, rate;
        uint32_t claimed_rate;  // written over the encoded rate, when not 0
    } const cases[] = {
        {"mono", 1, 22050, 0},
        {"stereo at another rate", 2, 44100, 0},
        {"nine channels, refused", 9, 22050, 0},
        {"255 channels, refused", 255, 22050, 0},
        {"a rate of 2,000,000,000 Hz, refused", 2, 22050, 2000000000u},
        {"a rate of 192001 Hz, refused", 2, 22050, 192001u},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path second = tone("second" + std::to_string(n) + ".ogg", 0.5, c.channels, c.rate);
        if (c.claimed_rate) set_sample_rate(second.string(), c.claimed_rate);
        const std::vector<Page> second_pages = pages_of(second);
        ASSERT_GE(second_pages.size(), 2u);
        const fs::path both = folder / ("chained" + std::to_string(n++) + ".ogg");
        append_file(both, first);
        append_file(both, second);
        for (uint64_t budget : {kUnlimited, uint64_t(1000)}) {
            SCOPED_TRACE("a budget of " + std::to_string(budget) + " bytes a call");
            const Decoded d = decode(both, budget);
            ASSERT_TRUE(d.opened);
            EXPECT_EQ(d.channels, 2u);
            EXPECT_EQ(d.last, OggTrackReader::Packet::end);
            EXPECT_EQ(d.samples, expected);
            EXPECT_LE(d.bytes_read, fs::file_size(first) + second_pages[0].bytes + OggTrackReader::kReadSize)
                << "the following stream read no further than its first page";
        }
    }
}

// A file cut in the middle of a page (a download that stopped, a copy to a full disk) plays the samples of the
// pages before the cut, the whole file's samples up to the granule position of the last whole page, and ends there
// as its end: the file read once, up to the cut. A cut in the first page of sound gives none.
TEST_F(OggReaderTest, AFileCutInAPagePlaysTheWholePagesBeforeTheCut) {
    const fs::path whole = tone("whole.ogg", 8, 2);
    const std::vector<int16_t> all = reference_samples(whole);
    const std::vector<Page> pages = pages_of(whole);
    // The identification header's page, the comment and setup headers' page, and at least three of sound.
    ASSERT_GE(pages.size(), 5u);
    ASSERT_EQ(pages[1].granule, 0);
    ASSERT_GT(pages[2].granule, 0) << "sound ends on the first page after the headers";
    ASSERT_EQ(uint64_t(pages.back().granule) * 2, all.size());
    struct Case {
        const char* what;
        size_t page;
    } const cases[] = {
        {"the first page of sound", 2},
        {"the second page of sound", 3},
        {"the last page", pages.size() - 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path cut = folder / ("cut" + std::to_string(n++) + ".ogg");
        fs::copy_file(whole, cut);
        const uint64_t size = pages[c.page].at + pages[c.page].bytes / 2;
        fs::resize_file(cut, size);
        const auto frames = static_cast<size_t>(pages[c.page - 1].granule);
        ASSERT_LE(frames * 2, all.size());
        const std::vector<int16_t> prefix(all.begin(), all.begin() + std::ptrdiff_t(frames * 2));
        for (uint64_t budget : {kUnlimited, uint64_t(1000)}) {
            SCOPED_TRACE("a budget of " + std::to_string(budget) + " bytes a call");
            const Decoded d = decode(cut, budget);
            ASSERT_TRUE(d.opened);
            EXPECT_EQ(d.last, OggTrackReader::Packet::end);
            EXPECT_EQ(d.samples, prefix);
            EXPECT_EQ(d.bytes_read, size) << "the file read once, up to the cut";
        }
    }
}

// A page of sound that fails its checksum (a byte of the file changed on its way) is a gap in the stream: the track
// plays the samples of the pages before it and ends there as a decoding error, whatever follows.
TEST_F(OggReaderTest, APageThatFailsItsChecksumEndsTheTrackAsAnErrorAfterThePagesBeforeIt) {
    const fs::path whole = tone("whole.ogg", 8, 2);
    const std::vector<int16_t> all = reference_samples(whole);
    const std::vector<Page> pages = pages_of(whole);
    ASSERT_GE(pages.size(), 5u);
    ASSERT_GT(pages[2].granule, 0) << "sound ends on the first page after the headers";
    struct Case {
        const char* what;
        size_t page;
        bool in_header;  // a byte of the page's granule position, else one in the middle of its body
    } const cases[] = {
        {"the first page of sound, a byte of its body", 2, false},
        {"the second page of sound, a byte of its body", 3, false},
        {"the second page of sound, a byte of its granule position", 3, true},
        {"the page before the last, a byte of its body", pages.size() - 2, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path broken = folder / ("broken" + std::to_string(n++) + ".ogg");
        fs::copy_file(whole, broken);
        {
            std::fstream file(broken, std::ios::binary | std::ios::in | std::ios::out);
            const uint64_t at = pages[c.page].at + (c.in_header ? 7 : pages[c.page].bytes / 2);
            file.seekg(std::streamoff(at));
            const char old = char(file.get());
            file.seekp(std::streamoff(at));
            file.put(char(old ^ 0x10));
            ASSERT_TRUE(file.flush());
        }
        const auto frames = static_cast<size_t>(pages[c.page - 1].granule);
        ASSERT_LE(frames * 2, all.size());
        const std::vector<int16_t> prefix(all.begin(), all.begin() + std::ptrdiff_t(frames * 2));
        for (uint64_t budget : {kUnlimited, uint64_t(1000)}) {
            SCOPED_TRACE("a budget of " + std::to_string(budget) + " bytes a call");
            const Decoded d = decode(broken, budget);
            ASSERT_TRUE(d.opened);
            EXPECT_EQ(d.last, OggTrackReader::Packet::error);
            EXPECT_EQ(d.samples, prefix);
        }
    }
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

// The samples of a tone whose comment header is long are those of the same tone with a small comment, whatever
// the budget of each call, and the file is read once, front to back; its comment header on pages of its own, as
// encoders lay it, or right behind the identification header on its page (which the format asks to hold that
// header alone: the reference decoder's high-level reader plays nothing of such a file, where the reader plays
// its stream, as it plays one whose packets are laid on pages in any other way). The long ones: a picture of a
// megabyte; a comment header that fills three pages to their last segment, so that the next page goes on with
// the packet's closing segment of no bytes; one of a thousand whole segments; thirty thousand small comments; and
// a chained file whose second stream, another tone, holds the picture.
TEST_F(OggReaderTest, ATrackWithALargeCommentHeaderDecodesToTheSamplesOfTheToneWithASmallOne) {
    const fs::path small = tone_with_comment("small.ogg", small_comment());
    const std::vector<int16_t> tone_samples = reference_samples(small);
    ASSERT_FALSE(tone_samples.empty());
    std::vector<std::string> many;
    for (int i = 0; i < 30000; ++i) many.push_back("TRACKNUMBER=" + std::to_string(i));
    // The chain's second stream: a tone of its own (its own serial number), with the picture.
    const fs::path other = tone("other.ogg", 0.5, 2);
    replace_comment(other.string(), picture_comment(1 << 20));
    const fs::path chained = folder / "chained.ogg";
    append_file(chained, small);
    append_file(chained, other);
    struct Case {
        const char* what;
        fs::path file;
        // The files whose samples, as the reference decoder gives them, the file's are, one after the other.
        std::vector<fs::path> streams;
        // The reference decoder's high-level reader plays the file as the tone: it plays only the last stream of a
        // chained file, and nothing of one whose headers share the first page.
        bool reference_plays;
    } const cases[] = {
        {"a small comment", small, {small}, true},
        {"a picture of a megabyte", tone_with_comment("picture.ogg", picture_comment(1 << 20)), {small}, true},
        {"a comment header that fills three pages to their last segment",
         tone_with_comment("pages.ogg", comment_of_length(3 * 255 * 255)), {small}, true},
        {"a comment header of a thousand whole segments",
         tone_with_comment("segments.ogg", comment_of_length(255 * 1000)), {small}, true},
        {"thirty thousand comments", tone_with_comment("many.ogg", vorbis_comment_packet("tone", many)), {small},
         true},
        {"a small comment behind the identification header on its page",
         tone_with_comment("first_small.ogg", small_comment(), CommentPages::after_the_identification), {small},
         false},
        {"a picture of a megabyte behind the identification header on its page",
         tone_with_comment("first_picture.ogg", picture_comment(1 << 20), CommentPages::after_the_identification),
         {small}, false},
        {"a chained file whose second stream holds a picture of a megabyte", chained, {small, other}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reference_plays) {
            ASSERT_EQ(reference_samples(c.file), tone_samples) << "the file made holds the tone";
        }
        std::vector<int16_t> expected;
        for (const fs::path& stream : c.streams) {
            const std::vector<int16_t> samples = reference_samples(stream);
            ASSERT_FALSE(samples.empty());
            expected.insert(expected.end(), samples.begin(), samples.end());
        }
        for (uint64_t budget : {kUnlimited, uint64_t(4096), uint64_t(1000)}) {
            SCOPED_TRACE("a budget of " + std::to_string(budget) + " bytes a call");
            const Decoded d = decode(c.file, budget);
            ASSERT_TRUE(d.opened);
            EXPECT_EQ(d.channels, 2u);
            EXPECT_EQ(d.rate, 22050.0);
            EXPECT_EQ(d.last, OggTrackReader::Packet::end);
            EXPECT_EQ(d.samples, expected);
            EXPECT_EQ(d.bytes_read, fs::file_size(c.file)) << "the file read once, front to back";
        }
    }
}

// The heap this process holds, in bytes.
size_t heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The most heap that the reading of the file through the reader held at the end of any of its calls, beyond what
// was held before the file was opened; each call is given `budget` bytes, and the samples are dropped as they come.
size_t most_heap_held(const fs::path& path, uint64_t budget) {
    // Room for the samples of any packet, taken before the count begins.
    std::vector<int16_t> samples;
    samples.reserve(1 << 16);
    const size_t before = heap_in_use();
    size_t most = 0;
    auto look = [&] { most = std::max(most, std::max(heap_in_use(), before) - before); };
    std::unique_ptr<OggTrackReader> reader = OggTrackReader::open(path.string());
    if (!reader) {
        ADD_FAILURE() << "can't open " << path;
        return 0;
    }
    for (;;) {
        ReadBudget b{budget};
        const OggTrackReader::Headers h = reader->read_headers(b);
        look();
        if (h == OggTrackReader::Headers::ready) break;
        if (h == OggTrackReader::Headers::failed) {
            ADD_FAILURE() << "the headers of " << path << " failed";
            return most;
        }
    }
    for (;;) {
        samples.clear();
        ReadBudget b{budget};
        const OggTrackReader::Packet p = reader->next(samples, b);
        look();
        if (p != OggTrackReader::Packet::samples && p != OggTrackReader::Packet::pending) return most;
    }
}

// The comment header is not held, nor gathered into one packet: reading a tone whose comment holds a picture of
// 4 MB holds, at the end of each call, no more of the heap than reading the same tone with a small comment, but
// for two pages' bytes (the reader takes the file a page at a time, and a long comment's pages are longer than a
// small one's), at a turn's budget and with the whole file at once. The comment read whole would be held twice
// over for as long as the track plays: in the stream's buffer, which a packet is gathered in, and in the decoder's
// record of the comments.
TEST_F(OggReaderTest, ACommentHeaderOfMegabytesIsNeitherGatheredNorHeld) {
    const fs::path small = tone_with_comment("small.ogg", small_comment());
    struct Case {
        const char* what;
        fs::path file;
    } const cases[] = {
        {"on pages of its own", tone_with_comment("picture.ogg", picture_comment(4 << 20))},
        {"behind the identification header on its page",
         tone_with_comment("first.ogg", picture_comment(4 << 20), CommentPages::after_the_identification)},
    };
    // The music's reading of a turn of the game's loop, and the whole file in one call.
    for (uint64_t budget : {uint64_t(256 * 1024), kUnlimited}) {
        SCOPED_TRACE("a budget of " + std::to_string(budget) + " bytes a call");
        const size_t small_held = most_heap_held(small, budget);
        // The decoder's set-up alone takes tens of kilobytes: a count of none is no count of the C library's heap.
        if (small_held == 0) GTEST_SKIP() << "the heap is not the C library's (a sanitizer's allocator)";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_LE(most_heap_held(c.file, budget), small_held + OggTrackReader::kMostBytesWithoutAPage)
                << "a small comment's reading held " << small_held << " bytes";
        }
    }
}

// Whether the reference decoder opens the file.
bool reference_opens(const fs::path& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return false;
    ov_clear(&file);
    return true;
}

// Whether the reference decoder takes the file's three headers, reading them without setting up decoding.
bool reference_takes_headers(const fs::path& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    OggVorbis_File file;
    if (ov_test(in, &file, nullptr, 0) != 0) {
        std::fclose(in);
        return false;
    }
    ov_clear(&file);
    return true;
}

std::string le32(uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += char(uint8_t(value >> (8 * i)));
    return bytes;
}

// A comment header that the decoder itself refuses still makes the track one that cannot play, though the reader
// passes over it without handing it on: a packet of another type or not "vorbis", a length beyond the packet or
// of 2^31 and more (the decoder reads it as a negative number), more comments counted than it holds, no framing
// bit; a page of it that fails its checksum or is missing. One whose framing byte has more bits set, that has bytes
// after its framing bit, or that holds no vendor's text and no comments, plays. The reference decoder, which reads
// the comment header, gives each the same verdict.
TEST_F(OggReaderTest, ATrackWhoseCommentHeaderTheDecoderRefusesCannotPlay) {
    const std::string good = small_comment(), magic = "\x03vorbis";
    auto with = [](std::string packet, size_t at, char byte) {
        packet[at] = byte;
        return packet;
    };
    const std::string picture = picture_comment(1 << 20);
    struct Case {
        const char* what;
        std::string packet;
        bool plays;
    } const cases[] = {
        {"the setup header's type, 5", with(good, 0, 5), false},
        {"the identification header's type, 1", with(good, 0, 1), false},
        {"\"vorbiz\"", with(good, 6, 'z'), false},
        {"no bytes", "", false},
        {"cut in its \"vorbis\"", "\x03vor", false},
        {"the vendor's length beyond the packet", magic + le32(100) + "tone" + le32(0) + "\x01", false},
        {"a vendor's length of 2^31", magic + le32(0x80000000u) + "tone" + le32(0) + "\x01", false},
        {"two comments counted, one held", magic + le32(4) + "tone" + le32(2) + le32(10) + "TITLE=tone\x01", false},
        {"a comment's length beyond the packet", magic + le32(4) + "tone" + le32(1) + le32(1000) + "TITLE=tone\x01",
         false},
        {"a comment's length of 2^31", magic + le32(4) + "tone" + le32(1) + le32(0x80000000u) + "TITLE=tone\x01",
         false},
        {"a framing byte of 0", with(good, good.size() - 1, 0), false},
        {"a framing byte of 2", with(good, good.size() - 1, 2), false},
        {"no framing byte", good.substr(0, good.size() - 1), false},
        {"a picture of a megabyte and no framing byte", picture.substr(0, picture.size() - 1), false},
        {"a framing byte of 0xFF", with(good, good.size() - 1, char(0xFF)), true},
        {"bytes after the framing bit", good + "more", true},
        {"no vendor's text and no comments", vorbis_comment_packet("", {}), true},
    };
    const std::vector<int16_t> tone_samples = reference_samples(tone_with_comment("small.ogg", good));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = tone_with_comment("comment" + std::to_string(n++) + ".ogg", c.packet);
        ASSERT_EQ(reference_opens(file), c.plays) << "the reference decoder's verdict";
        for (uint64_t budget : {kUnlimited, uint64_t(1000)}) {
            SCOPED_TRACE("a budget of " + std::to_string(budget) + " bytes a call");
            const Decoded d = decode(file, budget);
            EXPECT_EQ(d.opened, c.plays);
            if (c.plays) {
                EXPECT_EQ(d.samples, tone_samples);
            }
        }
    }
    // The third page of a comment header of a megabyte (the fourth of the file) damaged: a byte of its body
    // changed, or the whole page left out.
    const fs::path whole = tone_with_comment("whole.ogg", picture);
    const std::vector<Page> pages = pages_of(whole);
    ASSERT_GT(pages.size(), 10u);
    const Page page = pages[3];
    ASSERT_EQ(page.granule, -1) << "the page is one in the middle of the comment header";
    for (bool left_out : {false, true}) {
        SCOPED_TRACE(left_out ? "a page of it left out" : "a page of it failing its checksum");
        const fs::path damaged = folder / (left_out ? "left_out.ogg" : "checksum.ogg");
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (left_out) {
            bytes.erase(page.at, page.bytes);
        } else {
            bytes[page.at + page.bytes / 2] ^= 0x10;
        }
        std::ofstream(damaged, std::ios::binary) << bytes;
        ASSERT_FALSE(reference_opens(damaged)) << "the reference decoder's verdict";
        for (uint64_t budget : {kUnlimited, uint64_t(1000)}) {
            SCOPED_TRACE("a budget of " + std::to_string(budget) + " bytes a call");
            EXPECT_FALSE(decode(damaged, budget).opened);
        }
    }
}

// A comment header is only checked as its pages pass, so it is read within the budget's bytes for comments (and
// its other bytes once those are spent), not at the pace of the sound: a tone whose comment holds a picture of
// 10 MB has its headers after as many calls as the headers' bytes take at a call's bytes for comments and a few
// more (the identification header's page, the setup header's), and then its sound is read within a call's other
// bytes alone. One whose picture of 10 MB has no framing bit after it is refused as soon.
TEST_F(OggReaderTest, ACommentHeaderIsReadWithinTheBudgetForCommentsAndTheSoundWithinTheBudgetForSound) {
    const uint64_t for_sound = 4096, for_comments = 1 << 20;
    const std::vector<int16_t> tone_samples = reference_samples(tone_with_comment("small.ogg", small_comment()));
    ASSERT_FALSE(tone_samples.empty());
    const std::string picture = picture_comment(10 << 20);
    const fs::path plays = tone_with_comment("picture.ogg", picture);
    const fs::path fails = tone_with_comment("unframed.ogg", picture.substr(0, picture.size() - 1));
    // The headers' bytes: the file up to its first page of sound, the first with a granule position above 0.
    uint64_t headers = 0;
    for (const Page& page : pages_of(plays))
        if (page.granule <= 0) headers = page.at + page.bytes;
    ASSERT_GT(headers, uint64_t(10 << 20));
    const uint32_t most_header_calls = uint32_t((headers + for_comments - 1) / for_comments) + 3;
    {
        SCOPED_TRACE("the picture, then a framing bit");
        const Decoded d = decode(plays, for_sound, for_comments);
        ASSERT_TRUE(d.opened);
        EXPECT_LE(d.header_calls, most_header_calls) << "the comment read at the pace of its check";
        EXPECT_EQ(d.samples, tone_samples);
        EXPECT_EQ(d.bytes_read, fs::file_size(plays)) << "the file read once, front to back";
        EXPECT_LE(d.most_read_by_next, for_sound) << "the sound read at its own pace";
    }
    {
        SCOPED_TRACE("the picture without its framing bit");
        const Decoded d = decode(fails, for_sound, for_comments);
        EXPECT_FALSE(d.opened);
        EXPECT_LE(d.header_calls, most_header_calls) << "refused as soon";
    }
}

// The setup header, which holds the stream's codebooks, is gathered whole and set up by the decoder in one go, its
// time and memory growing with its length; one longer than any encoder writes (kLongestSetupHeader) makes the track
// one that cannot play, as soon as the bytes of it that came in pass the bound, so that it is read no further than
// that, the page on which the bound passes and a read more. The fixtures lengthen a tone's setup header with bytes
// behind its framing bit, which the decoder does not read (the reference decoder plays each): to the bound, which
// plays; one byte more; 10 MB; 10 MB behind a comment of a megabyte; and in the second stream of a chained file,
// whose first stream plays up to it, the track ending there as a broken following stream ends it.
TEST_F(OggReaderTest, ASetupHeaderLongerThanAnyEncoderWritesCannotPlayAndIsReadNoFurther) {
    const fs::path small = tone_with_comment("small.ogg", small_comment());
    const std::vector<int16_t> tone_samples = reference_samples(small);
    ASSERT_FALSE(tone_samples.empty());
    const std::string setup = setup_header(small.string());
    ASSERT_LT(setup.size(), OggTrackReader::kLongestSetupHeader);
    auto lengthened = [&](const std::string& name, uint64_t length, const std::string& comment) {
        const fs::path path = folder / name;
        fs::copy_file(small, path);
        replace_headers(path.string(), comment, setup + std::string(length - setup.size(), '\0'));
        return path;
    };
    const uint64_t bound = OggTrackReader::kLongestSetupHeader;
    const fs::path at_the_bound = lengthened("bound.ogg", bound, small_comment());
    // The chain's streams: two tones, each of its own serial number.
    const fs::path other = tone("other.ogg", 0.5, 2);
    const std::vector<int16_t> other_samples = reference_samples(other);
    const fs::path long_second = tone("second.ogg", 0.5, 2);
    replace_headers(long_second.string(), small_comment(),
                    setup_header(long_second.string()) + std::string(10 << 20, '\0'));
    const fs::path chained = folder / "chained.ogg";
    append_file(chained, other);
    append_file(chained, long_second);
    struct Case {
        const char* what;
        fs::path file;
        bool plays;
        // The bytes before the setup header, at the most: the identification header's page and the comment's bytes,
        // with the headers of their pages.
        uint64_t before_setup;
    } const cases[] = {
        {"a setup header as long as the bound", at_the_bound, true, 0},
        {"a setup header a byte longer", lengthened("longer.ogg", bound + 1, small_comment()), false, 400},
        {"a setup header of 10 MB", lengthened("10mb.ogg", 10 << 20, small_comment()), false, 400},
        {"a setup header of 10 MB behind a comment of a megabyte",
         lengthened("both.ogg", 10 << 20, picture_comment(1 << 20)), false, (1 << 20) + 100 + 30 * 282},
        {"the second stream of a chained file with a setup header of 10 MB", chained, true,
         fs::file_size(other) + 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(reference_opens(c.file)) << "the reference decoder plays it";
        for (uint64_t budget : {kUnlimited, uint64_t(1000)}) {
            SCOPED_TRACE("a budget of " + std::to_string(budget) + " bytes a call");
            const Decoded d = decode(c.file, budget);
            EXPECT_EQ(d.opened, c.plays);
            if (c.file == at_the_bound) {
                EXPECT_EQ(d.samples, tone_samples);
                EXPECT_EQ(d.bytes_read, fs::file_size(c.file));
                continue;
            }
            if (c.plays) {
                EXPECT_EQ(d.samples, other_samples) << "the first stream";
                EXPECT_EQ(d.last, OggTrackReader::Packet::end);
            }
            // The setup header's pages up to the bound, their headers, and the page on which the bound passes.
            EXPECT_LE(d.bytes_read,
                      c.before_setup + bound + 2 * OggTrackReader::kLongestPage + OggTrackReader::kReadSize)
                << "read no further than the bound";
        }
    }
}

// Whatever its length, a setup header whose codebooks would have the decoder set up more than a track's codebooks
// ever need cannot play: a codebook may claim 2^24 entries in a few bytes, and a lookup of type 1 holds in one
// value what the decoder makes into entries times dimensions values (kMostCodebookEntries,
// kMostCodebookValues). A tone's setup header with codebooks more behind its own, which its set-up does not use
// (the reference decoder plays each): one of 4096 entries of 2047 values each, some 34 MB of the decoder's; one of
// 4096 entries of 65 values each, more values than the bound; thirteen of 4096 entries without values, more
// entries than the bound. Two of 4096 entries without values, and one of 4096 entries of 16 values each, play.
TEST_F(OggReaderTest, ASetupHeaderWhoseCodebooksTheDecoderWouldSetUpBeyondWhatTracksNeedCannotPlay) {
    const fs::path small = tone_with_comment("small.ogg", small_comment());
    const std::vector<int16_t> tone_samples = reference_samples(small);
    ASSERT_FALSE(tone_samples.empty());
    const std::string setup = setup_header(small.string());
    static_assert(13 * 4096 > OggTrackReader::kMostCodebookEntries && 4096 * 65 > OggTrackReader::kMostCodebookValues);
    // Codebooks of 4096 entries with a lookup of type 1 (which then holds one value) of so many dimensions, and
    // of one dimension without a lookup.
    auto with_values = [](uint32_t dimensions) { return Codebook{4096, dimensions, Codebook::Lengths::ordered, 1}; };
    const Codebook without_values{4096, 1, Codebook::Lengths::ordered, 0};
    struct Case {
        const char* what;
        uint32_t count;
        Codebook book;
        bool plays;
    } const cases[] = {
        {"a codebook of 4096 entries of 2047 values each", 1, with_values(2047), false},
        {"a codebook of 4096 entries of 65 values each", 1, with_values(65), false},
        {"thirteen codebooks of 4096 entries without values", 13, without_values, false},
        {"two codebooks of 4096 entries without values", 2, without_values, true},
        {"a codebook of 4096 entries of 16 values each", 1, with_values(16), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder / ("books" + std::to_string(n++) + ".ogg");
        fs::copy_file(small, path);
        const std::string longer = with_codebooks(setup, std::vector<Codebook>(c.count, c.book));
        ASSERT_LT(longer.size(), OggTrackReader::kLongestSetupHeader);
        replace_headers(path.string(), small_comment(), longer);
        ASSERT_TRUE(reference_opens(path)) << "the reference decoder plays it";
        ASSERT_EQ(reference_samples(path), tone_samples) << "the codebooks left unused";
        const Decoded d = decode(path, kUnlimited);
        EXPECT_EQ(d.opened, c.plays);
        if (c.plays) {
            EXPECT_EQ(d.samples, tone_samples);
        }
    }
}

// The codebooks are counted as the decoder reads them, every one to the last, whatever kind each is: ordered
// (codeword lengths in runs), one length for each entry, or sparse (a length for each entry a bit marks as used);
// without a lookup, or with one of type 1 or 2; of no entries or no dimensions. A tone's setup header with one
// codebook of a kind behind its own, then a light codebook, which the tone does not use, plays as the tone; the
// same kind before the sixteen codebooks of 4096 entries of 2047 values each (some 540 MB of the decoder's) is
// refused, as those are without it. The decoder takes the headers of each. A codebook of no dimensions whose
// entries have a lookup of type 1 cannot play, though the decoder takes it: the decoder's set-up of it never ends.
TEST_F(OggReaderTest, EveryKindOfCodebookIsCountedAndTheCountGoesOnToTheLastCodebook) {
    const fs::path small = tone_with_comment("small.ogg", small_comment());
    const std::vector<int16_t> tone_samples = reference_samples(small);
    ASSERT_FALSE(tone_samples.empty());
    const std::string setup = setup_header(small.string());
    using Lengths = Codebook::Lengths;
    const Codebook light{2, 1, Lengths::ordered, 0};
    const std::vector<Codebook> heavy(16, Codebook{4096, 2047, Lengths::ordered, 1});
    const fs::path heavy_alone = folder / "heavy.ogg";
    fs::copy_file(small, heavy_alone);
    replace_headers(heavy_alone.string(), small_comment(), with_codebooks(setup, heavy));
    ASSERT_TRUE(reference_takes_headers(heavy_alone)) << "the decoder takes the headers";
    ASSERT_FALSE(decode(heavy_alone, kUnlimited).opened) << "the heavy codebooks alone";
    struct Case {
        const char* what;
        Codebook book;
        bool plays;
    } const cases[] = {
        {"an ordered codebook without a lookup", {300, 2, Lengths::ordered, 0}, true},
        {"an ordered codebook with a lookup of type 1", {300, 2, Lengths::ordered, 1}, true},
        {"an ordered codebook with a lookup of type 2", {300, 2, Lengths::ordered, 2}, true},
        {"a length for each entry, without a lookup", {300, 2, Lengths::each, 0}, true},
        {"a length for each entry, with a lookup of type 1", {300, 2, Lengths::each, 1}, true},
        {"a length for each entry, with a lookup of type 2", {300, 2, Lengths::each, 2}, true},
        {"a sparse codebook without a lookup", {300, 2, Lengths::sparse, 0}, true},
        {"a sparse codebook with a lookup of type 1", {300, 2, Lengths::sparse, 1}, true},
        {"a sparse codebook with a lookup of type 2", {300, 2, Lengths::sparse, 2}, true},
        {"a codebook of a single entry with a lookup of type 1", {1, 4, Lengths::ordered, 1}, true},
        {"4096 entries of 2047 dimensions without a lookup", {4096, 2047, Lengths::ordered, 0}, true},
        {"an empty ordered codebook", {0, 0, Lengths::ordered, 0}, true},
        {"an empty codebook of a length for each entry", {0, 0, Lengths::each, 0}, true},
        {"an empty sparse codebook", {0, 0, Lengths::sparse, 0}, true},
        {"an empty codebook with a lookup of type 1", {0, 0, Lengths::sparse, 1}, true},
        {"an empty codebook with a lookup of type 2", {0, 0, Lengths::ordered, 2}, true},
        {"no entries of 3 dimensions with a lookup of type 1", {0, 3, Lengths::ordered, 1}, true},
        {"no entries of 3 dimensions with a lookup of type 2", {0, 3, Lengths::each, 2}, true},
        {"300 entries of no dimensions without a lookup", {300, 0, Lengths::ordered, 0}, true},
        {"300 entries of no dimensions with a lookup of type 2", {300, 0, Lengths::sparse, 2}, true},
        {"300 entries of no dimensions with a lookup of type 1", {300, 0, Lengths::each, 1}, false},
        {"300 sparse entries of no dimensions with a lookup of type 1", {300, 0, Lengths::sparse, 1}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path before_light = folder / ("light" + std::to_string(n) + ".ogg");
        const fs::path before_heavy = folder / ("heavy" + std::to_string(n++) + ".ogg");
        std::vector<Codebook> books_heavy{c.book};
        books_heavy.insert(books_heavy.end(), heavy.begin(), heavy.end());
        for (const auto& [path, books] : {std::pair{before_light, std::vector<Codebook>{c.book, light}},
                                          std::pair{before_heavy, books_heavy}}) {
            fs::copy_file(small, path);
            const std::string longer = with_codebooks(setup, books);
            ASSERT_LT(longer.size(), OggTrackReader::kLongestSetupHeader);
            replace_headers(path.string(), small_comment(), longer);
            ASSERT_TRUE(reference_takes_headers(path)) << "the decoder takes the headers";
        }
        if (c.plays) {
            ASSERT_EQ(reference_samples(before_light), tone_samples) << "the codebooks left unused";
        }
        const Decoded light_after = decode(before_light, kUnlimited);
        EXPECT_EQ(light_after.opened, c.plays) << "with a light codebook after it";
        if (c.plays) {
            EXPECT_EQ(light_after.samples, tone_samples);
        }
        EXPECT_FALSE(decode(before_heavy, kUnlimited).opened) << "with the heavy codebooks after it";
    }
}

// Whatever its length and its codebooks, a setup header whose set-up would take the decoder more than
// kMostSetupSteps cannot play: each of its 64 residues may name the same classbook, for as many partition maps as
// the classbook has entries, which the codebook bounds do not see. A tone's setup header with residues more that
// no mapping uses (the reference decoder plays each as the tone): 64 residues of two classifications whose shared
// classbook of 32768 entries of 15 dimensions gives 32768 maps each, two million maps in a header of some 4.4 KB,
// that once held a frame for 0.4 s; and residues of maps of several shapes (many of a few cells, few of many), with
// codebooks that no part uses making the set-up's steps exactly the bound, which plays, and one step more, which
// cannot.
TEST_F(OggReaderTest, ASetupHeaderWhoseSetUpWouldTakeTheDecoderMoreThanTheBoundCannotPlay) {
    const fs::path small = tone_with_comment("small.ogg", small_comment());
    const std::vector<int16_t> tone_samples = reference_samples(small);
    ASSERT_FALSE(tone_samples.empty());
    const std::string setup = setup_header(small.string());
    const uint64_t bound = OggTrackReader::kMostSetupSteps;
    struct Case {
        const char* what;
        std::string setup;
        bool plays;
    } const cases[] = {
        {"64 residues whose classbook of 32768 entries of 15 dimensions gives 32768 maps each",
         with_residues_sharing_a_classbook(setup), false},
        {"maps of two classifications in 12 dimensions, at the bound", with_setup_steps(setup, 2, 12, bound), true},
        {"maps of two classifications in 12 dimensions, a step more", with_setup_steps(setup, 2, 12, bound + 1),
         false},
        {"maps of 64 classifications in 2 dimensions, at the bound", with_setup_steps(setup, 64, 2, bound), true},
        {"maps of 64 classifications in 2 dimensions, a step more", with_setup_steps(setup, 64, 2, bound + 1), false},
        {"maps of one classification in 16383 dimensions, at the bound", with_setup_steps(setup, 1, 16383, bound),
         true},
        {"maps of one classification in 16383 dimensions, a step more",
         with_setup_steps(setup, 1, 16383, bound + 1), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.setup.size(), OggTrackReader::kLongestSetupHeader);
        const SetupCount count = setup_count(read_setup(c.setup));
        EXPECT_LE(count.entries, OggTrackReader::kMostCodebookEntries) << "within the codebook bounds";
        EXPECT_LE(count.values, OggTrackReader::kMostCodebookValues);
        const fs::path path = folder / ("maps" + std::to_string(n++) + ".ogg");
        fs::copy_file(small, path);
        replace_headers(path.string(), small_comment(), c.setup);
        ASSERT_TRUE(reference_takes_headers(path)) << "the decoder takes the headers";
        const Decoded d = decode(path, kUnlimited);
        EXPECT_EQ(d.opened, c.plays);
        if (c.plays) {
            EXPECT_EQ(reference_samples(path), tone_samples) << "the residues left unused";
            EXPECT_EQ(d.samples, tone_samples);
        }
    }
}

// How a track fared when a child process read it through the reader to its end: refused, or played with the
// reference decoder's samples or other ones; or the child was ended by a signal.
enum class Fate { refused, played_the_reference_samples, played_other_samples, ended_by_a_signal };
std::string fate_name(Fate fate, int signal) {
    switch (fate) {
        case Fate::refused: return "refused";
        case Fate::played_the_reference_samples: return "played the reference decoder's samples";
        case Fate::played_other_samples: return "played other samples than the reference decoder's";
        case Fate::ended_by_a_signal: return "ended by signal " + std::to_string(signal);
    }
    return "";
}
std::pair<Fate, int> fate_in_a_child(const fs::path& path) {
    const pid_t child = fork();
    if (child == 0) {
        const Decoded d = decode(path, kUnlimited);
        _exit(!d.opened ? 0 : d.samples == reference_samples(path) ? 1 : 2);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "no child process";
        return {Fate::refused, 0};
    }
    if (WIFSIGNALED(status)) return {Fate::ended_by_a_signal, WTERMSIG(status)};
    switch (WEXITSTATUS(status)) {
        case 0: return {Fate::refused, 0};
        case 1: return {Fate::played_the_reference_samples, 0};
        default: return {Fate::played_other_samples, 0};
    }
}

// A track whose setup header the decoder takes, and then cannot decode with, cannot play, and ends nothing: a
// residue whose stage codebooks have used entries and no dimensions, by which the decoder divides each partition
// (type 0: the process ended by the division, as the reference decoder's own tools are) or which it reads entries
// of, none moving it further into the partition, until each packet ends (types 1 and 2). What the decoder itself
// refuses cannot play either: a stage codebook of no dimensions with a lookup of type 1 (its set-up would never
// end), a classbook of no dimensions, a floor of type 0 whose codebook has none. What the decoder decodes with
// safely plays, the reference decoder's samples: stage codebooks of no dimensions and no entries, which decode
// nothing, and a floor of type 1 whose codebooks have no dimensions, which it never uses. The tone's own setup
// header with the one part changed, each track read in a process of its own.
TEST_F(OggReaderTest, ATrackThatTheDecoderWouldTakeAndThenCouldNotDecodeCannotPlay) {
    const fs::path small = tone_with_comment("small.ogg", small_comment());
    ASSERT_FALSE(reference_samples(small).empty());
    const std::string setup = setup_header(small.string());
    using Lengths = Codebook::Lengths;
    // The tone's setup header with `book` added and `change` made to it (given the new book's number).
    auto changed = [&](const Codebook& book, auto change) {
        SetupHeader header = read_setup(with_codebooks(setup, {book}));
        change(header, header.codebooks - 1);
        return write_setup(header);
    };
    auto stage_books = [&](const Codebook& book) {
        return changed(book, [&](SetupHeader& header, uint32_t added) {
            for (SetupResidue& r : header.residues) std::fill(r.books.begin(), r.books.end(), added);
        });
    };
    struct Case {
        const char* what;
        std::string setup;
        Fate fate;
    } const cases[] = {
        {"a residue of type 0 whose stage codebooks have no dimensions",
         with_stage_codebooks_of_no_dimensions(setup, 0), Fate::refused},
        {"a residue of type 1 whose stage codebooks have no dimensions",
         with_stage_codebooks_of_no_dimensions(setup, 1), Fate::refused},
        {"a residue of type 2 whose stage codebooks have no dimensions",
         with_stage_codebooks_of_no_dimensions(setup, 2), Fate::refused},
        {"stage codebooks of no dimensions with a lookup of type 1", stage_books({16, 0, Lengths::each, 1}),
         Fate::refused},
        {"a residue whose classbook has no dimensions",
         changed({100, 0, Lengths::ordered, 0},
                 [](SetupHeader& header, uint32_t added) {
                     for (SetupResidue& r : header.residues) r.classbook = added;
                 }),
         Fate::refused},
        {"a floor of type 0 whose codebook has no dimensions",
         changed({16, 0, Lengths::each, 2},
                 [](SetupHeader& header, uint32_t added) {
                     SetupFloor floor;
                     floor.type = 0;
                     floor.order = 8;
                     floor.rate = 22050;
                     floor.bark_map_size = 256;
                     floor.amplitude_bits = 6;
                     floor.amplitude_offset = 100;
                     floor.books = {added};
                     header.floors[0] = floor;
                 }),
         Fate::refused},
        {"stage codebooks of no dimensions and no entries", stage_books({0, 0, Lengths::ordered, 2}),
         Fate::played_the_reference_samples},
        {"a floor of type 1 whose codebooks have no dimensions",
         changed({64, 0, Lengths::ordered, 0},
                 [](SetupHeader& header, uint32_t added) {
                     for (SetupFloor& floor : header.floors)
                         for (SetupFloor::Class& kind : floor.classes) {
                             kind.masterbook = added;
                             for (int32_t& book : kind.subclass_books)
                                 if (book >= 0) book = int32_t(added);
                         }
                 }),
         Fate::played_the_reference_samples},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder / ("part" + std::to_string(n++) + ".ogg");
        fs::copy_file(small, path);
        replace_headers(path.string(), small_comment(), c.setup);
        const auto [fate, signal] = fate_in_a_child(path);
        EXPECT_EQ(fate_name(fate, signal), fate_name(c.fate, 0));
    }
}

// The encoder's tracks of every layout and quality play, their setup headers are well within kLongestSetupHeader,
// at most half of it, and their set-ups within kMostSetupSteps, at most a third of it: one to eight channels at
// every quality from -1 to 10 at 44.1 kHz; the six channels at 48 kHz and quality 8 whose setup header is the
// longest the encoder writes (11049 bytes); every rate from 8 to 192 kHz at the lowest and highest quality; three,
// five and seven channels at rates from 8 to 96 kHz at qualities between; and bitrates, average and managed.
TEST_F(OggReaderTest, TracksOfEveryLayoutAndQualityTheEncoderMakesPlay) {
    if (!have_oggenc()) GTEST_SKIP() << "oggenc is not installed";
    struct Case {
        int channels, rate;
        std::string options;
    };
    std::vector<Case> cases;
    for (int channels = 1; channels <= 8; ++channels)
        for (int quality = -1; quality <= 10; ++quality) cases.push_back({channels, 44100, "-q " + std::to_string(quality)});
    cases.push_back({6, 48000, "-q 8"});
    for (int rate : {8000, 11025, 16000, 22050, 32000, 48000, 96000, 192000})
        for (int channels : {1, 2, 6, 8})
            for (const char* quality : {"-q -1", "-q 10"}) cases.push_back({channels, rate, quality});
    for (int rate : {8000, 22050, 48000, 96000})
        for (int channels : {3, 5, 7})
            for (const char* quality : {"-q 2", "-q 6"}) cases.push_back({channels, rate, quality});
    for (int channels : {1, 2, 6})
        for (const char* bitrates : {"-b 96", "--managed -b 128", "--managed -m 64 -M 320", "-b 500"})
            cases.push_back({channels, 44100, bitrates});
    size_t longest = 0;
    uint64_t heaviest = 0;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate) + " Hz, " + c.options);
        const fs::path path = encode("t" + std::to_string(n++) + ".ogg", c.channels, c.rate, c.options);
        if (path.empty()) {
            // A bitrate that the layout cannot have; every quality it can.
            EXPECT_FALSE(c.options.starts_with("-q")) << "the encoder made no track";
            continue;
        }
        longest = std::max(longest, setup_header(path.string()).size());
        heaviest = std::max(heaviest, setup_count(read_setup(setup_header(path.string()))).steps());
        const std::vector<int16_t> expected = reference_samples(path);
        ASSERT_FALSE(expected.empty());
        const Decoded d = decode(path, kUnlimited);
        EXPECT_TRUE(d.opened);
        EXPECT_EQ(d.channels, uint32_t(c.channels));
        EXPECT_EQ(d.rate, double(c.rate));
        EXPECT_EQ(d.samples, expected);
        fs::remove(path);
    }
    EXPECT_LE(longest * 2, OggTrackReader::kLongestSetupHeader)
        << "the bound at least twice the longest setup header the encoder wrote, " << longest << " bytes";
    EXPECT_LE(heaviest * 3, OggTrackReader::kMostSetupSteps)
        << "the bound at least three times the heaviest set-up the encoder wrote, " << heaviest << " steps";
}

}  // namespace
}  // namespace recomp::test
