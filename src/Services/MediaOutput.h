#pragma once

#include <cstdint>
#include <memory>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

// An FFmpeg muxer writing into a descriptor we opened (the hidden temporary
// of EditedFileWriter::writeTemporary): positioned writes, each one checked,
// and seeks back for headers the muxer patches at the end. The muxer never
// sees a file name. One thread at a time.
class MediaOutput {
public:
    // A muxer by its FFmpeg name ("mp4", "ipod", "mov") over `fd` from
    // offset 0; nothing when FFmpeg has no such muxer.
    static std::unique_ptr<MediaOutput> create(int fd, const char* muxer);
    ~MediaOutput();
    MediaOutput(const MediaOutput&) = delete;
    MediaOutput& operator=(const MediaOutput&) = delete;

    AVFormatContext* format() const { return m_format; }
    int descriptor() const { return m_fd; }

    // A new stream; nothing when FFmpeg cannot make one.
    AVStream* addStream();
    // avformat_write_header, then each packet interleaved, then the trailer
    // and the last buffered bytes. Each returns 0 or an AVERROR.
    int writeHeader(AVDictionary** options = nullptr);
    int writePacket(AVPacket* packet);
    int finish();

    // errno of the first failed write or seek (ENOSPC on a full disk), 0
    // while none failed.
    int systemError() const { return m_systemError; }

private:
    MediaOutput() = default;

    static int write(void* opaque, const unsigned char* data, int size);
    static int writeMutable(void* opaque, unsigned char* data, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    int m_fd = -1;
    long long m_position = 0;
    long long m_size = 0;
    int m_systemError = 0;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
};
