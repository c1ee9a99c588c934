#include "host/audio/ogg_reader.h"

#include <vorbis/vorbisfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace recomp {

struct OggTrackReader::Impl {
    OggVorbis_File file{};
    bool open = false;
    ~Impl() {
        if (open) ov_clear(&file);
    }
};

namespace {

// The track file at path, opened for reading when it is a regular file (a link followed to one); none for
// anything else. The open does not block: a FIFO named like a track would wait for a writer for good, and a
// device may wait as long (a regular file's reads are the same with the flag).
FILE* open_regular_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

}  // namespace

std::unique_ptr<OggTrackReader> OggTrackReader::open(const std::string& path) {
    FILE* f = open_regular_file(path);
    if (!f) return nullptr;
    std::unique_ptr<OggTrackReader> reader(new OggTrackReader);
    reader->impl_ = std::make_unique<Impl>();
    // ov_open takes the file over when it succeeds.
    if (ov_open(f, &reader->impl_->file, nullptr, 0) != 0) {
        std::fclose(f);
        return nullptr;
    }
    reader->impl_->open = true;
    vorbis_info* info = ov_info(&reader->impl_->file, -1);
    if (!info || info->channels < 1 || info->channels > 255 || info->rate <= 0 || info->rate > kMaxSampleRate)
        return nullptr;
    reader->channels_ = static_cast<uint32_t>(info->channels);
    reader->rate_ = static_cast<double>(info->rate);
    return reader;
}

OggTrackReader::~OggTrackReader() = default;

OggTrackReader::Packet OggTrackReader::next(std::vector<int16_t>& samples) {
    char buffer[8192];
    int section = 0;
    long got = ov_read(&impl_->file, buffer, sizeof buffer, 0, 2, 1, &section);
    if (got == 0) return Packet::end;
    if (got < 0) return Packet::error;
    // A change of stream layout in a chained file is not followed: the track keeps its first layout.
    size_t count = static_cast<size_t>(got) / 2;
    const auto* values = reinterpret_cast<const int16_t*>(buffer);
    samples.insert(samples.end(), values, values + count);
    return Packet::samples;
}

}  // namespace recomp
