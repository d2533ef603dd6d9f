/*
 * Walks the top-level boxes of a finished movie file, loads the moov box into memory, shortens its
 * durations there and writes it back over itself. Only fixed-width numbers change, so no box
 * changes size and the media offsets stay valid. patchMovie() collects the longest track while it
 * patches each one, then sets the movie's duration from it. A file whose structure does not fit is
 * left untouched and reported as success; only failed system calls and short reads give an errno.
 */
#include "Services/MovieEditLists.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace MovieEditLists {

namespace {

// Boxes larger than this are not a movie header we wrote.
constexpr int64_t kMaxMovieBoxBytes = 64 << 20;

// Big-endian, as the boxes store numbers: the bytes 00 00 01 2C give 300.
uint64_t readBig(const char* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | uint8_t(p[i]);
    return v;
}

// Bytes of `v` above the field's width are dropped. The callers write values no larger than the
// one read from the same field, so nothing is lost.
void writeBig(char* p, int bytes, uint64_t v)
{
    for (int i = bytes - 1; i >= 0; --i) {
        p[i] = char(v & 0xff);
        v >>= 8;
    }
}

int readAt(int fd, int64_t offset, char* data, int64_t size)
{
    int64_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, data + done, size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // The file ending before `size` bytes counts as an error, since the caller needs all of
        // them.
        if (got <= 0)
            return got < 0 ? errno : EIO;
        done += got;
    }
    return 0;
}

int writeAt(int fd, int64_t offset, const char* data, int64_t size)
{
    int64_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::pwrite(fd, data + done, size_t(size - done), off_t(offset + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return wrote < 0 ? errno : ENOSPC;
        done += wrote;
    }
    return 0;
}

struct Box {
    int64_t start = 0;   // of the header
    int64_t payload = 0; // first byte after the header
    int64_t end = 0;
    char type[4] = {};
};

// The boxes inside [from, to) of `data`; stops at a malformed one.
template <typename Visit>
void eachBox(const QByteArray& data, int64_t from, int64_t to, Visit visit)
{
    int64_t at = from;
    while (at + 8 <= to) {
        Box box;
        box.start = at;
        int64_t size = int64_t(readBig(data.constData() + at, 4));
        std::memcpy(box.type, data.constData() + at + 4, 4);
        box.payload = at + 8;
        // A size of 1 means the real size follows in 8 more bytes; 0 means the box runs to the end
        // of its parent.
        if (size == 1) {
            if (at + 16 > to)
                return;
            size = int64_t(readBig(data.constData() + at + 8, 8));
            box.payload = at + 16;
        } else if (size == 0) {
            size = to - at;
        }
        // A box has to cover at least its own header, or the walk would not move forward, and has
        // to end inside its parent.
        if (size < box.payload - at || at + size > to)
            return;
        box.end = at + size;
        visit(box);
        at = box.end;
    }
}

bool is(const Box& box, const char* type)
{
    return std::memcmp(box.type, type, 4) == 0;
}

void patchMovie(QByteArray& moov, int64_t headerBytes, double seconds)
{
    const int64_t size = moov.size();
    // Detaches the array from the caller's unpatched copy. The pointer holds throughout, as
    // nothing below resizes the array.
    char* data = moov.data();
    Box mvhd;
    eachBox(moov, headerBytes, size, [&](const Box& box) {
        if (is(box, "mvhd"))
            mvhd = box;
    });
    if (mvhd.end == 0)
        return;
    const bool v1 = data[mvhd.payload] == 1;
    // Version and flags take 4 bytes, then come two times of 8 bytes each in version 1 (20 in all)
    // or 4 each in version 0 (12).
    const int64_t scaleAt = mvhd.payload + (v1 ? 20 : 12);
    const int64_t durationAt = scaleAt + 4;
    if (durationAt + (v1 ? 8 : 4) > mvhd.end)
        return;
    const uint64_t timescale = readBig(data + scaleAt, 4);
    if (timescale == 0)
        return;
    // Edit and track header durations count in the movie's timescale, so one limit serves all
    // tracks. Rounding up keeps a partly covered unit: 2.501 s at 600 is 1500.6 and becomes 1501.
    const auto limit = uint64_t(std::max(0.0, std::ceil(seconds * double(timescale))));
    uint64_t longest = 0;
    bool patched = false;
    eachBox(moov, headerBytes, size, [&](const Box& trak) {
        if (!is(trak, "trak"))
            return;
        Box tkhd, elst;
        eachBox(moov, trak.payload, trak.end, [&](const Box& box) {
            if (is(box, "tkhd"))
                tkhd = box;
            if (is(box, "edts"))
                eachBox(moov, box.payload, box.end, [&](const Box& inner) {
                    if (is(inner, "elst"))
                        elst = inner;
                });
        });
        if (tkhd.end == 0)
            return;
        const bool t1 = data[tkhd.payload] == 1;
        const int64_t trackDurationAt = tkhd.payload + (t1 ? 4 + 8 + 8 + 4 + 4 : 4 + 4 + 4 + 4 + 4);
        if (trackDurationAt + (t1 ? 8 : 4) > tkhd.end)
            return;
        const uint64_t trackDuration = readBig(data + trackDurationAt, t1 ? 8 : 4);
        // Without an edit list to end it with, the movie still lasts as long
        // as the track.
        if (elst.end - elst.payload < 8) {
            longest = std::max(longest, trackDuration);
            return;
        }
        const bool e1 = data[elst.payload] == 1;
        const int entrySize = e1 ? 20 : 12;
        const uint64_t count = readBig(data + elst.payload + 4, 4);
        // The count comes from the file; dividing the room by the entry size checks it without a
        // product that could overflow.
        if (count == 0 || count > uint64_t(elst.end - elst.payload - 8) / uint64_t(entrySize)) {
            longest = std::max(longest, trackDuration);
            return;
        }
        uint64_t before = 0;
        for (uint64_t i = 0; i + 1 < count; ++i)
            before += readBig(data + elst.payload + 8 + int64_t(i) * entrySize, e1 ? 8 : 4);
        char* last = data + elst.payload + 8 + int64_t(count - 1) * entrySize;
        const uint64_t lastDuration = readBig(last, e1 ? 8 : 4);
        // Only the last entry is shortened. With a limit of 3000 and 600 units in the entries
        // before, a last entry of 3000 keeps 2400. The comparison stops the unsigned subtraction
        // from wrapping.
        const uint64_t room = limit > before ? limit - before : 0;
        const uint64_t kept = std::min(lastDuration, room);
        writeBig(last, e1 ? 8 : 4, kept);
        const uint64_t total = std::min(trackDuration, before + kept);
        writeBig(data + trackDurationAt, t1 ? 8 : 4, total);
        longest = std::max(longest, total);
        patched = true;
    });
    // No track had a usable edit list, so the movie's duration stays too.
    if (!patched)
        return;
    const uint64_t movie = readBig(data + durationAt, v1 ? 8 : 4);
    writeBig(data + durationAt, v1 ? 8 : 4, std::min(movie, longest));
}

} // namespace

int limitDuration(int fd, double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    const int64_t fileSize = st.st_size;
    int64_t at = 0;
    while (at + 8 <= fileSize) {
        char header[16];
        // The last box may have fewer than 16 bytes left, so only what exists is read. A size of 1
        // without its 8-byte extension then fails the minimum below.
        const int64_t headerBytes = std::min<int64_t>(16, fileSize - at);
        if (const int error = readAt(fd, at, header, headerBytes))
            return error;
        int64_t size = int64_t(readBig(header, 4));
        int64_t boxHeader = 8;
        if (size == 1 && headerBytes == 16) {
            size = int64_t(readBig(header + 8, 8));
            boxHeader = 16;
        }
        else if (size == 0)
            size = fileSize - at;
        if (size < 8 || at + size > fileSize)
            return 0;
        if (std::memcmp(header + 4, "moov", 4) == 0) {
            if (size > kMaxMovieBoxBytes)
                return 0;
            QByteArray moov(size, Qt::Uninitialized);
            if (const int error = readAt(fd, at, moov.data(), size))
                return error;
            const QByteArray before = moov;
            patchMovie(moov, boxHeader, seconds);
            // Durations already within the limit cost no write.
            if (moov == before)
                return 0;
            return writeAt(fd, at, moov.constData(), size);
        }
        // Other boxes, media data included, are skipped by size without being read.
        at += size;
    }
    return 0;
}

} // namespace MovieEditLists
