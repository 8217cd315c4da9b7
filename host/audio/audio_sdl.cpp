// SDL2 back end of the audio device layer: the default output runs a callback on SDL's audio
// thread; capture devices are SDL's recording devices, their callbacks queue packets.
#include "host/audio/audio_device.h"
#include "host/audio/audio_capture_queue.h"

#include <SDL.h>

#include <cstring>

namespace audio
{
namespace
{
// The output always asks for 32-bit floats and lets SDL convert for the hardware, so no
// 8-bit format ever reaches the mixer. Channel counts the mixer has no layout for (3, 5)
// are refused and the output reopened in stereo.
bool IsMixableChannelCount(int channels)
{
    return channels == 1 || channels == 2 || channels == 4 || channels == 6 || channels == 7 ||
           channels == 8;
}

// Open leaves the device paused and fills m_format; Start sets the render function and unpauses,
// after which SDL's thread enters Callback. That thread also reads m_render and m_user, so Start
// and Stop change them only under the device lock.
class SdlOutput final : public Output
{
public:
    ~SdlOutput() override { Close(); }

    bool Open(MixFormat* granted) override
    {
        // A second Open without Close is refused, as it would overwrite the handle of a device
        // still open.
        if (m_device != 0)
            return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        m_subsystem = true;
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The sample format is not among the allowed changes, so SDL converts to it; only the rate
        // and channel count can differ from the request.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                       SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (m_device != 0 && !IsMixableChannelCount(have.channels))
        {
            SDL_CloseAudioDevice(m_device);
            // Without the channel flag SDL converts from the stereo asked for to whatever the
            // hardware uses.
            m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        }
        if (m_device == 0)
        {
            Close();
            return false;
        }
        // Callback reads m_format without taking a lock of its own; a newly opened device stays
        // paused until Start, so these writes come first.
        m_format.frequency = have.freq;
        m_format.channels = have.channels;
        m_format.bits = 32;
        m_format.isFloat = true;
        *granted = m_format;
        return true;
    }

    bool Start(RenderFunction render, void* user) override
    {
        if (m_device == 0)
            return false;
        // Keeps the callback from seeing the new function paired with the old user pointer.
        SDL_LockAudioDevice(m_device);
        m_render = render;
        m_user = user;
        SDL_UnlockAudioDevice(m_device);
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    void Stop() override
    {
        if (m_device == 0)
            return;
        SDL_PauseAudioDevice(m_device, 1);
        // The callback runs under the device lock: once we hold it, no call is in progress.
        SDL_LockAudioDevice(m_device);
        m_render = nullptr;
        SDL_UnlockAudioDevice(m_device);
    }

    void Close() override
    {
        // The device and the subsystem are tested separately, so Close can run after a failed
        // Open, twice in a row, or again from the destructor.
        if (m_device != 0)
        {
            Stop();
            SDL_CloseAudioDevice(m_device); // joins SDL's audio thread
            m_device = 0;
        }
        if (m_subsystem)
        {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_subsystem = false;
        }
    }

private:
    static void Callback(void* user, Uint8* stream, int length)
    {
        auto* self = static_cast<SdlOutput*>(user);
        // Zero bytes are silence in float samples, so the block plays as silence when no render
        // function is set.
        std::memset(stream, 0, static_cast<size_t>(length));
        // Stereo floats take 8 bytes a frame, so a length of 8192 asks for 1024 frames.
        const int32_t frameBytes = self->m_format.BytesPerFrame();
        if (self->m_render && frameBytes > 0)
            self->m_render(self->m_user, stream, length / frameBytes);
    }

    SDL_AudioDeviceID m_device = 0;
    bool m_subsystem = false;
    MixFormat m_format;
    RenderFunction m_render = nullptr;
    void* m_user = nullptr;
};

// Packets are copied out of SDL's callback into a small queue; the recorder waits on it.
class SdlCapture final : public Capture
{
public:
    explicit SdlCapture(std::string name) : m_name(std::move(name)) {}
    ~SdlCapture() override { Close(); }

    bool Open(const MixFormat& requested, MixFormat* granted) override
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        m_subsystem = true;
        SDL_AudioSpec want{};
        want.freq = requested.frequency;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(requested.channels);
        want.samples = 1024;
        want.callback = &SdlCapture::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        m_device = SDL_OpenAudioDevice(m_name.c_str(), 1, &want, &have,
                                       SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (m_device == 0)
        {
            Close();
            return false;
        }
        m_format = MixFormat{have.freq, have.channels, 32, true};
        *granted = m_format;
        // Must follow the write to m_format: unpausing lets the callback run, and it takes its
        // frame size from there.
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    bool NextPacket(CapturePacket* packet, int32_t timeoutMs) override { return m_queue.Pop(packet, timeoutMs); }

    void Close() override
    {
        if (m_device != 0)
        {
            // Once this returns the callback no longer runs, so the queue can be destroyed after
            // it.
            SDL_CloseAudioDevice(m_device);
            m_device = 0;
        }
        if (m_subsystem)
        {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_subsystem = false;
        }
    }

private:
    // If callbacks bring the 1024 frames asked for, 64 packets hold 65536 frames, about 4.1
    // seconds at 16000 Hz.
    static constexpr size_t kMaxQueuedPackets = 64; // about a second and a half at 48 kHz

    static void Callback(void* user, Uint8* stream, int length)
    {
        auto* self = static_cast<SdlCapture*>(user);
        const int32_t frameBytes = self->m_format.BytesPerFrame();
        if (frameBytes <= 0)
            return;
        CapturePacket packet;
        // SDL's buffer is valid only during the callback, hence the copy.
        packet.bytes.assign(stream, stream + length);
        packet.frames = length / frameBytes;
        self->m_queue.Push(std::move(packet), kMaxQueuedPackets);
    }

    std::string m_name;
    SDL_AudioDeviceID m_device = 0;
    bool m_subsystem = false;
    MixFormat m_format;
    CapturePacketQueue m_queue;
};

class SdlBackendImpl final : public Backend
{
public:
    Output* CreateOutput() override { return new SdlOutput(); }

    std::vector<std::string> CaptureDeviceNames() override
    {
        std::vector<std::string> names;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return names;
        // SDL may return -1 when it cannot list devices explicitly; the loop then runs zero times.
        const int count = SDL_GetNumAudioDevices(1);
        for (int i = 0; i < count; ++i)
        {
            const char* name = SDL_GetAudioDeviceName(i, 1);
            if (name)
                names.emplace_back(name);
        }
        // Balances the init above. SDL counts these calls, so a device opened elsewhere keeps its
        // subsystem. The names were copied into strings before this point.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return names;
    }

    Capture* CreateCapture(const std::string& name) override { return new SdlCapture(name); }
};

// Not owned: whoever installs a back end must keep it alive until it is replaced. Null selects
// SDL.
Backend* s_installed = nullptr;
} // namespace

Backend* SdlBackend()
{
    // Built on the first call and shared by later ones, so callers must not delete it.
    static SdlBackendImpl backend;
    return &backend;
}

Backend* CurrentBackend() { return s_installed ? s_installed : SdlBackend(); }

void SetBackend(Backend* backend) { s_installed = backend; }

} // namespace audio
