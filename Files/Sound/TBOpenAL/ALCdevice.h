// ALCdevice: the output device the mixer plays through (our audio layer's default output, or
// the null device that only keeps time), capture devices with their ring buffer, and the
// device queries.
#pragma once

#include "Files/Base/Thread.h"
#include "Files/Sound/TBOpenAL/TBOpenAL.h"

#include <cstdint>

namespace audio
{
class Output;
class Capture;
struct MixFormat;
} // namespace audio

constexpr ALenum ALC_DEVICE_SPECIFIER = 0x1005;
constexpr ALenum ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr ALenum ALC_CAPTURE_SAMPLES = 0x312;

// A byte ring of fixed capacity; one byte always stays empty.
class RingBuffer
{
public:
    explicit RingBuffer(int32_t bytes);
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    int32_t Available();                        // readable bytes
    int32_t Read(void* dest, int32_t bytes);    // bytes read
    int32_t Write(const void* src, int32_t bytes); // bytes written

private:
    uint8_t* m_data;
    int32_t m_capacity;
    int32_t m_read = 0;
    int32_t m_write = 0;
    Mutex m_lock{"TBRingBufferMutex"};
};

struct ALCdevice_struct
{
    ALCdevice_struct() = default;
    virtual ~ALCdevice_struct();
    ALCdevice_struct(const ALCdevice_struct&) = delete;
    ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

    virtual void OpenPlayback(const char*) {}
    virtual void ClosePlayback() {}
    virtual void StartPlayback() {}
    virtual void StartMixThread() {}
    virtual void StopMixThread() {}
    virtual void OpenCapture(int32_t, int32_t) {}
    virtual void CloseCapture() {}
    virtual void StartCapture() {}
    virtual void StopCapture() {}
    virtual void CaptureSamples(void*, int32_t) {}
    virtual int32_t AvailableSamples() { return 0; }

    ALenum format = AL_FORMAT_STEREO16;
    int32_t frequency = 48000;
    int32_t updateSize = 1600;
    int32_t listenerMask = 1;
    int32_t outputChannels = 2;
    int32_t speakerMap[AL_MAX_SLOTS] = {};
    float panning[512][AL_MAX_SLOTS] = {};
    Thread thread;
    void* mixBlock = nullptr;

protected:
    // Sets the thread's stop flag under its lock (the thread sees it between blocks).
    void RequestStop();
};

// Keeps time without hardware: mixes blocks of `updateSize` frames as real time passes and
// throws them away.
struct ALCdevice_null final : ALCdevice_struct
{
    ~ALCdevice_null() override;
    void StartMixThread() override;
    void StopMixThread() override { RequestStop(); }

private:
    static int ThreadProc(Thread* thread);
};

// The default output of our audio layer; its own thread asks the mixer for each block.
struct ALCdevice_wasapi final : ALCdevice_struct
{
    ~ALCdevice_wasapi() override;
    void OpenPlayback(const char* name) override;
    void ClosePlayback() override;
    void StartPlayback() override;
    void StartMixThread() override;
    void StopMixThread() override;

private:
    static void Render(void* user, void* output, int32_t frames);
    audio::Output* m_output = nullptr;
};

// A named capture device: packets are converted to 16000 Hz 16-bit mono into the ring.
struct ALCdevice_capture_wasapi final : ALCdevice_struct
{
    explicit ALCdevice_capture_wasapi(audio::Capture* capture);
    ~ALCdevice_capture_wasapi() override;
    void OpenCapture(int32_t rate, int32_t samples) override;
    void CloseCapture() override;
    void StartCapture() override;
    void StopCapture() override;
    void CaptureSamples(void* buffer, int32_t samples) override;
    int32_t AvailableSamples() override;

    bool HasClient() const { return m_capture != nullptr && m_ring != nullptr; }

    int32_t captureFrequency = 16000;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    bool isFloat = false;
    std::atomic<uint8_t> recording{0};

private:
    static int RecordThread(Thread* thread);
    void ConvertPacket(const uint8_t* bytes, int32_t frames, bool silent);

    audio::Capture* m_capture;
    RingBuffer* m_ring = nullptr;
    float m_conversion[2048] = {};
    int16_t m_output[2048] = {};
};

// The sample format for the format an output grants.
ALenum WASAPI_FormatFromMixFormat(const audio::MixFormat& format);

ALCdevice_struct* AL_OpenOutputDevice();
void AL_CloseOutputDevice(ALCdevice_struct* device);

const char* alcGetString(ALCdevice_struct* device, ALenum param);
void alcGetIntegerv(ALCdevice_struct* device, ALenum param, int32_t size, int32_t* out);
ALCdevice_struct* alcCaptureOpenDevice(const char* name);
void alcCaptureStart(ALCdevice_struct* device);
void alcCaptureStop(ALCdevice_struct* device);
void alcCaptureSamples(ALCdevice_struct* device, void* buffer, int32_t samples);
bool alcCaptureCloseDevice(ALCdevice_struct* device);

// The capture device names, each ended by a NUL, the list ended by an empty name.
const char* WASAPI_CaptureDeviceList();
ALCdevice_struct* WASAPI_OpenCaptureByName(const char* name);
