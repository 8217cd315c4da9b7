// Loopback back end: renders the output on demand and takes capture packets by hand.
#include "host/audio/audio_loopback.h"
#include "host/audio/audio_capture_queue.h"

#include <cstring>

namespace audio
{

// Hands out output and capture devices that share one State with the back end that made them.
// Creating a device registers it in the State, and its destructor takes it out again if it is
// still the one registered. Render and PushCapture reach the current device through that
// registration, under the State's lock. Devices keep a raw pointer to the State and lock it in
// their destructors, so they must be destroyed before the back end.
class LoopbackOutput;
class LoopbackCapture;

struct LoopbackBackend::State
{
    std::mutex lock;
    LoopbackOutput* output = nullptr; // the output made last, while it lives
    LoopbackCapture* capture = nullptr;
    MixFormat lastCaptureRequest;
};

class LoopbackOutput final : public Output
{
public:
    LoopbackOutput(LoopbackBackend::State* state, const LoopbackOptions& options)
        : m_state(state), m_available(options.outputAvailable), m_format(options.outputFormat)
    {
    }
    // A newer output may have replaced this one in the state; the comparison keeps the old one's
    // destruction from unregistering it.
    ~LoopbackOutput() override
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        if (m_state->output == this)
            m_state->output = nullptr;
    }

    bool Open(MixFormat* granted) override
    {
        if (!m_available)
            return false;
        *granted = m_format;
        m_open = true;
        return true;
    }
    bool Start(RenderFunction render, void* user) override
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        if (!m_open)
            return false;
        m_render = render;
        m_user = user;
        return true;
    }
    // Render holds the same lock while the render function runs, so Stop waits out a block in
    // progress. For the same reason the render function must not call Stop or another method that
    // takes this lock: the mutex is not recursive.
    void Stop() override
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_render = nullptr;
    }
    void Close() override
    {
        Stop();
        m_open = false;
    }

    // Called with the state's lock held.
    bool RenderLocked(std::vector<uint8_t>* block, int32_t frames)
    {
        if (!m_render)
            return false;
        // In the default format a frame is 2 * 4 = 8 bytes, so 480 frames give a zeroed block of
        // 3840 bytes.
        block->assign(static_cast<size_t>(frames) * static_cast<size_t>(m_format.BytesPerFrame()), 0);
        m_render(m_user, block->data(), frames);
        return true;
    }
    bool Started() const { return m_render != nullptr; }

private:
    LoopbackBackend::State* m_state;
    bool m_available;
    MixFormat m_format;
    bool m_open = false;
    RenderFunction m_render = nullptr;
    void* m_user = nullptr;
};

class LoopbackCapture final : public Capture
{
public:
    LoopbackCapture(LoopbackBackend::State* state, const MixFormat& format) : m_state(state), m_format(format) {}
    ~LoopbackCapture() override
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        if (m_state->capture == this)
            m_state->capture = nullptr;
    }

    // The grant ignores the request, which is only recorded. The record lives in the state, so
    // LastCaptureRequest still returns it after this capture is gone.
    bool Open(const MixFormat& requested, MixFormat* granted) override
    {
        {
            std::lock_guard<std::mutex> hold(m_state->lock);
            m_state->lastCaptureRequest = requested;
        }
        *granted = m_format;
        return true;
    }
    // Waits on the queue's own mutex, not the state's lock, so PushCapture can deliver while a
    // reader is blocked here.
    bool NextPacket(CapturePacket* packet, int32_t timeoutMs) override { return m_queue.Pop(packet, timeoutMs); }
    void Close() override {}

    // Passes no limit, so packets pushed before anyone reads are all kept.
    void Push(const CapturePacket& packet) { m_queue.Push(packet); }

private:
    LoopbackBackend::State* m_state;
    MixFormat m_format;
    CapturePacketQueue m_queue;
};

LoopbackBackend::LoopbackBackend(const LoopbackOptions& options) : m_state(new State), m_options(options)
{
    SetBackend(this);
}

LoopbackBackend::~LoopbackBackend()
{
    // Uninstalls first, so CurrentBackend stops returning this object before its state is freed.
    SetBackend(nullptr);
    delete m_state;
}

Output* LoopbackBackend::CreateOutput()
{
    auto* output = new LoopbackOutput(m_state, m_options);
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->output = output;
    return output;
}

std::vector<std::string> LoopbackBackend::CaptureDeviceNames() { return m_options.captureNames; }

Capture* LoopbackBackend::CreateCapture(const std::string& name)
{
    for (const std::string& known : m_options.captureNames)
    {
        if (known == name)
        {
            auto* capture = new LoopbackCapture(m_state, m_options.captureFormat);
            std::lock_guard<std::mutex> hold(m_state->lock);
            // Registered at creation, so PushCapture can queue packets before Open is called.
            m_state->capture = capture;
            return capture;
        }
    }
    return nullptr;
}

std::vector<uint8_t> LoopbackBackend::Render(int32_t frames)
{
    std::vector<uint8_t> block;
    std::lock_guard<std::mutex> hold(m_state->lock);
    // The frame count is tested before the call, which keeps a negative one from reaching the
    // size_t casts in RenderLocked.
    if (!m_state->output || frames <= 0 || !m_state->output->RenderLocked(&block, frames))
        block.clear();
    return block;
}

std::vector<float> LoopbackBackend::RenderFloats(int32_t frames)
{
    std::vector<uint8_t> block = Render(frames);
    // The bytes are reinterpreted, not converted, so the output format must be float: 3840 bytes
    // become 960 samples.
    std::vector<float> samples(block.size() / sizeof(float));
    if (!samples.empty())
        std::memcpy(samples.data(), block.data(), samples.size() * sizeof(float));
    return samples;
}

std::vector<int16_t> LoopbackBackend::RenderShorts(int32_t frames)
{
    std::vector<uint8_t> block = Render(frames);
    std::vector<int16_t> samples(block.size() / sizeof(int16_t));
    if (!samples.empty())
        std::memcpy(samples.data(), block.data(), samples.size() * sizeof(int16_t));
    return samples;
}

bool LoopbackBackend::OutputStarted()
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->output && m_state->output->Started();
}

bool LoopbackBackend::PushCapture(const CapturePacket& packet)
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    if (!m_state->capture)
        return false;
    m_state->capture->Push(packet);
    return true;
}

MixFormat LoopbackBackend::LastCaptureRequest()
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->lastCaptureRequest;
}

} // namespace audio
