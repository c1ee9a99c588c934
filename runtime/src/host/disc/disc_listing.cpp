// The directory tree of an image's primary volume (ISO 9660 names only).
#include "host/disc/disc.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace recomp {

namespace {

constexpr uint64_t kLogicalSector = 2048;
// The root is depth 0; files of a folder at depth 16 are still listed, but folders inside it are
// skipped, which bounds the recursion.
constexpr int kMaxDepth = 16;

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Bytes as UTF-8 text; each invalid sequence (its longest valid beginning, or one byte) becomes U+FFFD.
std::string utf8_text(const uint8_t* p, size_t n) {
    std::string out;
    size_t i = 0;
    while (i < n) {
        uint8_t c = p[i];
        size_t need = 0;
        uint8_t low = 0x80, high = 0xbf;  // the range of the second byte
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            need = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            need = 2;
            // The narrowed second byte rules out overlong forms (after E0 and F0), surrogates (ED)
            // and values above U+10FFFF (F4).
            if (c == 0xe0) low = 0xa0;
            if (c == 0xed) high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            need = 3;
            if (c == 0xf0) low = 0x90;
            if (c == 0xf4) high = 0x8f;
        }
        // good ends as the length of the valid beginning, at least 1, so the outer loop always
        // advances: E2 82 41 gives one U+FFFD for E2 82, then A.
        size_t good = 1;
        while (need != 0 && good <= need && i + good < n) {
            uint8_t next = p[i + good];
            bool fits = good == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xbf);
            if (!fits) break;
            ++good;
        }
        if (need != 0 && good == need + 1) {
            out.append(reinterpret_cast<const char*>(p + i), good);
        } else {
            out += "\xef\xbf\xbd";
        }
        i += good;
    }
    return out;
}

// A name fit to be one component of a host path.
bool usable_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

struct Walker {
    const DiscImage& image;
    std::vector<DiscFile>& files;
    // Logical sectors already walked as directory data, as [first, end) ranges. A directory whose sectors were
    // walked before (a loop, or two records sharing one directory) is not walked again, so the walk reads each
    // sector at most once.
    std::map<uint64_t, uint64_t> walked;

    // The ranges in walked never overlap, so only the neighbours on either side need a look. A
    // length of 2049 at sector 20 claims [20, 22); a later claim at 21 finds that range ending
    // past it and fails.
    bool claim(uint64_t extent, uint64_t length) {
        uint64_t end = extent + (length + kLogicalSector - 1) / kLogicalSector;
        auto next = walked.lower_bound(extent);
        if (next != walked.end() && next->first < end) return false;
        if (next != walked.begin() && std::prev(next)->second > extent) return false;
        walked.emplace(extent, end);
        return true;
    }

    void walk(uint64_t extent, uint64_t length, const std::string& prefix, int depth) {
        if (length <= 33) return;
        if (!claim(extent, length)) return;
        auto read = read_disc_sectors(image, extent, length);
        // A folder that can't be read adds nothing, and the walk goes on with the rest.
        if (!read) return;
        const std::vector<uint8_t>& data = *read.value;
        const uint64_t size = data.size();

        uint64_t offset = 0;
        while (offset + 34 <= size) {
            const uint8_t* record = data.data() + offset;
            uint64_t record_length = record[0];
            // A zero length marks the unused rest of a sector, as records don't cross sectors:
            // offset 1990 moves on to 2048.
            if (record_length == 0) {
                offset = (offset / kLogicalSector + 1) * kLogicalSector;
                continue;
            }
            uint64_t inside = std::min<uint64_t>(record_length, size - offset);
            // Moved on before the checks, so each continue below lands on the next record.
            offset += record_length;
            if (inside <= 33) continue;
            uint64_t name_length = record[32];
            if (33 + name_length > inside) continue;
            if (name_length == 1 && (record[33] == 0 || record[33] == 1)) continue;

            std::string name = utf8_text(record + 33, static_cast<size_t>(name_length));
            // The version goes first, since it hides a trailing dot: README.;1 becomes README. and
            // then README.
            size_t version = name.find(';');
            if (version != std::string::npos) name.resize(version);
            while (!name.empty() && name.back() == '.') name.pop_back();
            // A refused folder name leaves out everything below it.
            if (!usable_name(name)) continue;

            std::string path = prefix.empty() ? name : prefix + "/" + name;
            // Byte 1 counts the sectors of an extended attribute record ahead of the data: extent
            // 100 with 2 gives 102.
            uint64_t child_extent = uint64_t{le32(record + 2)} + record[1];
            uint64_t child_length = le32(record + 10);
            if (record[25] & 0x02) {
                if (depth < kMaxDepth) walk(child_extent, child_length, path, depth + 1);
            } else {
                files.push_back(DiscFile{std::move(path), child_extent, child_length});
            }
        }
    }
};

}  // namespace

std::vector<DiscFile> list_disc_files(const DiscImage& image) {
    std::vector<DiscFile> files;
    // Sector 16 holds the primary volume descriptor, with the root's directory record at byte 156.
    // A failed read gives an empty list, as a disc without files does.
    auto descriptor = read_disc_sectors(image, 16, kLogicalSector);
    if (!descriptor) return files;
    const uint8_t* root = descriptor.value->data() + 156;
    Walker walker{image, files, {}};
    walker.walk(uint64_t{le32(root + 2)} + root[1], le32(root + 10), "", 0);
    return files;
}

}  // namespace recomp
