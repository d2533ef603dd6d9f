/*
 * Runs one demux thread and one thread per track, joined by bounded packet queues. The demuxer
 * reads the input, routes each packet by stream index and blocks while the target queue is full,
 * so a slow track holds back reading instead of growing memory. A track thread hands packets to
 * its consume callback until the input ends, the callback declines or the token is cancelled. The
 * run blocks until all these threads are joined; its result is left in a cancelled flag and a read
 * error, guarded by the same mutex that serialises output writes.
 */
#include "Services/VideoCompressor+Pump.h"

#include "Services/MediaOutput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <thread>

#include <pthread.h>

namespace VideoCompressor {

namespace {

using namespace std::chrono_literals;

// Waits are short so a cancel (an atomic without a wake-up) is seen soon.
constexpr auto kPoll = 20ms;

// Packets of one track between the demux thread and the track's thread.
class PacketQueue {
public:
    explicit PacketQueue(size_t capacity) : m_capacity(capacity) {}
    ~PacketQueue()
    {
        for (AVPacket* p : m_packets)
            av_packet_free(&p);
    }

    // Takes `packet`; false (the packet freed) when the consumer left or
    // `stop` says so.
    bool push(AVPacket* packet, const CancellationToken& token)
    {
        // An abandoned queue never makes the caller wait, so a track that finished early cannot
        // stall the demuxer for the others.
        std::unique_lock lock(m_mutex);
        while (!m_abandoned && m_packets.size() >= m_capacity && !token.isCancelled())
            m_notFull.wait_for(lock, kPoll);
        if (m_abandoned || token.isCancelled()) {
            av_packet_free(&packet);
            return !m_abandoned;
        }
        m_packets.push_back(packet);
        m_notEmpty.notify_one();
        return true;
    }

    // Packets already queued are still delivered; pop reports the end only once the queue is
    // empty.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_notEmpty.notify_one();
    }

    // The consumer is gone: later packets are dropped.
    void abandon()
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_notFull.notify_one();
    }

    bool isAbandoned()
    {
        std::lock_guard lock(m_mutex);
        return m_abandoned;
    }

    enum class Pop { packet, end, cancelled };
    // Cancellation wins over queued packets, which then stay for the destructor to free. On
    // Pop::packet the caller owns `out`; otherwise it is left untouched.
    Pop pop(AVPacket*& out, const CancellationToken& token)
    {
        std::unique_lock lock(m_mutex);
        while (m_packets.empty() && !m_closed && !token.isCancelled())
            m_notEmpty.wait_for(lock, kPoll);
        if (token.isCancelled())
            return Pop::cancelled;
        if (m_packets.empty())
            return Pop::end;
        out = m_packets.front();
        m_packets.pop_front();
        m_notFull.notify_one();
        return Pop::packet;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    std::deque<AVPacket*> m_packets;
    size_t m_capacity;
    bool m_closed = false;
    bool m_abandoned = false;
};

// A longer name would be refused outright by pthread_setname_np, not shortened, hence the cut.
void nameThread(const std::string& label)
{
    // Thread names hold 15 bytes.
    pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
}

} // namespace

Pump::Pump(AVFormatContext* input, MediaOutput& output, const CancellationToken& token)
    : m_input(input), m_output(output), m_token(token)
{
}

// The lock lets one caller at a time reach the output, whichever thread it is on.
int Pump::write(AVPacket* packet)
{
    std::lock_guard lock(m_mutex);
    return m_output.writePacket(packet);
}

bool Pump::cancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

int Pump::readError() const
{
    std::lock_guard lock(m_mutex);
    return m_readError;
}

void Pump::run(std::vector<Track>& tracks)
{
    std::vector<std::unique_ptr<PacketQueue>> queues;
    // Maps stream index to queue index, -1 for streams without a track: with 3 streams and tracks
    // on 0 and 2 it holds 0, -1, 1.
    std::vector<int> queueOfStream(m_input->nb_streams, -1);
    for (size_t i = 0; i < tracks.size(); ++i) {
        // About two seconds of video, and as many audio packets.
        queues.push_back(std::make_unique<PacketQueue>(64));
        if (tracks[i].stream >= 0 && unsigned(tracks[i].stream) < m_input->nb_streams)
            queueOfStream[size_t(tracks[i].stream)] = int(i);
    }
    // Takes m_mutex itself, so it must not be called with that lock held.
    const auto markCancelled = [this] {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    };

    std::vector<std::thread> threads;
    for (size_t i = 0; i < tracks.size(); ++i) {
        // `i` is captured by value because the loop changes it; the rest is by reference, which
        // holds because run joins before returning.
        threads.emplace_back([&, i] {
            Track& track = tracks[i];
            PacketQueue& queue = *queues[i];
            nameThread(track.label);
            for (;;) {
                AVPacket* packet = nullptr;
                const PacketQueue::Pop got = queue.pop(packet, m_token);
                if (got == PacketQueue::Pop::cancelled) {
                    markCancelled();
                    break;
                }
                if (got == PacketQueue::Pop::end) {
                    // A null packet tells the track its input is over. It is not sent after a
                    // cancel or once consume has returned false.
                    track.consume(nullptr);
                    break;
                }
                const bool goOn = track.consume(packet);
                // The packet stays owned by this loop, so consume must not free it.
                av_packet_free(&packet);
                if (!goOn)
                    break;
            }
            // Reached on every way out of the loop, to release a demuxer waiting on a full queue.
            queue.abandon();
        });
    }

    std::thread demux([&] {
        nameThread("demux");
        AVPacket* packet = av_packet_alloc();
        while (packet) {
            if (m_token.isCancelled()) {
                markCancelled();
                break;
            }
            const int read = av_read_frame(m_input, packet);
            if (read == AVERROR_EOF)
                break;
            if (read < 0) {
                if (read == AVERROR_EXIT || m_token.isCancelled()) {
                    markCancelled();
                } else {
                    std::lock_guard lock(m_mutex);
                    m_readError = read;
                }
                break;
            }
            const int q = packet->stream_index >= 0 && unsigned(packet->stream_index) < queueOfStream.size()
                              ? queueOfStream[size_t(packet->stream_index)]
                              : -1;
            if (q < 0) {
                av_packet_unref(packet);
                continue;
            }
            // The reference moves to a fresh packet that the queue will own, leaving `packet`
            // blank for the next read.
            AVPacket* moved = av_packet_alloc();
            if (!moved)
                break;
            av_packet_move_ref(moved, packet);
            queues[size_t(q)]->push(moved, m_token);
            // Once every track has left, reading on would only produce packets to drop.
            bool anyOpen = false;
            for (const auto& queue : queues)
                anyOpen = anyOpen || !queue->isAbandoned();
            if (!anyOpen)
                break;
        }
        av_packet_free(&packet);
        // Also done after a read error, so the tracks still drain their queues and get their null
        // packet.
        for (const auto& queue : queues)
            queue->close();
    });

    demux.join();
    for (std::thread& t : threads)
        t.join();
}

} // namespace VideoCompressor
