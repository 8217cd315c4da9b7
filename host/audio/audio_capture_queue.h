// Audio device layer: the packet queue between a capture device's delivering thread and the
// reader that waits on NextPacket.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "host/audio/audio_device.h"

namespace audio
{

class CapturePacketQueue
{
public:
    // Queues a packet and wakes a waiting reader. With a limit, a full queue drops its oldest
    // packet first (nobody is reading: the newest are kept); 0 means no limit.
    void Push(CapturePacket packet, size_t limit = 0)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (limit != 0 && m_packets.size() >= limit)
                m_packets.pop_front();
            m_packets.push_back(std::move(packet));
        }
        m_ready.notify_one();
    }

    // Waits at most `timeoutMs` for the oldest packet; false when none arrived.
    bool Pop(CapturePacket* packet, int32_t timeoutMs)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (!m_ready.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return !m_packets.empty(); }))
            return false;
        *packet = std::move(m_packets.front());
        m_packets.pop_front();
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<CapturePacket> m_packets;
};

} // namespace audio
