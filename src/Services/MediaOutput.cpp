/*
 * Routes a muxer's output through a custom FFmpeg I/O context whose callbacks write to the
 * caller's descriptor by position and track the offset, the size reached and the first write
 * error. FFmpeg buffers between packet and callback, so a failed write may surface on a later
 * packet or only in finish(), whose result has to be checked. The order is create, addStream,
 * writeHeader, writePacket, finish. The descriptor stays the caller's to close.
 */
#include "Services/MediaOutput.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace {

// Large writes: a copy of a long video is mostly one pass of big blocks.
constexpr int kOutputBufferBytes = 1 << 20;

} // namespace

std::unique_ptr<MediaOutput> MediaOutput::create(int fd, const char* muxer)
{
    const AVOutputFormat* format = av_guess_format(muxer, nullptr, nullptr);
    if (!format || fd < 0)
        return nullptr;
    std::unique_ptr<MediaOutput> out(new MediaOutput);
    out->m_fd = fd;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kOutputBufferBytes));
    if (!buffer)
        return nullptr;
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    out->m_io = avio_alloc_context(buffer, kOutputBufferBytes, 1, out.get(), nullptr, write, seek);
#else
    out->m_io = avio_alloc_context(buffer, kOutputBufferBytes, 1, out.get(), nullptr, writeMutable, seek);
#endif
    if (!out->m_io) {
        // The destructor reaches the buffer only through m_io, so without a context it has to be
        // freed here.
        av_free(buffer);
        return nullptr;
    }
    if (avformat_alloc_output_context2(&out->m_format, format, nullptr, nullptr) < 0 || !out->m_format)
        return nullptr;
    out->m_format->pb = out->m_io;
    out->m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return out;
}

MediaOutput::~MediaOutput()
{
    avformat_free_context(m_format);
    // FFmpeg may have swapped the buffer for another, and freeing the context does not free it, so
    // the current one goes first.
    if (m_io)
        av_freep(&m_io->buffer);
    avio_context_free(&m_io);
}

AVStream* MediaOutput::addStream()
{
    return avformat_new_stream(m_format, nullptr);
}

int MediaOutput::writeHeader(AVDictionary** options)
{
    const int result = avformat_write_header(m_format, options);
    // FFmpeg also reports success with positive values; these become 0.
    return result < 0 ? result : 0;
}

int MediaOutput::writePacket(AVPacket* packet)
{
    const int result = av_interleaved_write_frame(m_format, packet);
    if (result < 0)
        return result;
    return m_io->error < 0 ? m_io->error : 0;
}

int MediaOutput::finish()
{
    int result = av_write_trailer(m_format);
    avio_flush(m_io);
    if (result >= 0 && m_io->error < 0)
        result = m_io->error;
    if (result >= 0 && m_systemError)
        result = AVERROR(m_systemError);
    return result < 0 ? result : 0;
}

int MediaOutput::write(void* opaque, const unsigned char* data, int size)
{
    auto* self = static_cast<MediaOutput*>(opaque);
    if (self->m_systemError)
        return AVERROR(self->m_systemError);
    int done = 0;
    while (done < size) {
        // A short write resumes where it stopped: when 60 of 100 bytes were taken, the next call
        // writes 40 at m_position + 60.
        const ssize_t wrote = ::pwrite(self->m_fd, data + done, size_t(size - done), off_t(self->m_position + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A write that takes nothing is a full disk.
            self->m_systemError = wrote < 0 ? errno : ENOSPC;
            return AVERROR(self->m_systemError);
        }
        done += int(wrote);
    }
    self->m_position += size;
    // Rewriting a header near the start must not shrink the size that SEEK_END and AVSEEK_SIZE
    // answer from.
    self->m_size = std::max(self->m_size, self->m_position);
    return size;
}

int MediaOutput::writeMutable(void* opaque, unsigned char* data, int size)
{
    return write(opaque, data, size);
}

int64_t MediaOutput::seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<MediaOutput*>(opaque);
    int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return self->m_size;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = self->m_position + offset; break;
    case SEEK_END: target = self->m_size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0)
        return AVERROR(EINVAL);
    // No system call is needed: the next pwrite carries the new offset.
    self->m_position = target;
    return target;
}
