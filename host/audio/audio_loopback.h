// Loopback back end of the audio device layer: nothing plays; the caller renders blocks of the
// output on demand and hands capture packets in by hand. Tests install it to check mixed
// samples exactly.
#pragma once

#include "host/audio/audio_device.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace audio
{

struct LoopbackOptions
{
    bool outputAvailable = true;                 // false: the output refuses to open
    MixFormat outputFormat{48000, 2, 32, true};  // the format the output grants
    std::vector<std::string> captureNames;       // capture devices it lists
    MixFormat captureFormat{16000, 1, 32, true}; // the format every capture grants
};

class LoopbackBackend final : public Backend
{
public:
    // Installs itself as the current back end; the destructor restores SDL2 audio.
    explicit LoopbackBackend(const LoopbackOptions& options);
    ~LoopbackBackend() override;
    LoopbackBackend(const LoopbackBackend&) = delete;
    LoopbackBackend& operator=(const LoopbackBackend&) = delete;

    Output* CreateOutput() override;
    std::vector<std::string> CaptureDeviceNames() override;
    Capture* CreateCapture(const std::string& name) override;

    // Runs the started output's render function for `frames` frames and returns the block
    // (zeroed first). Empty when no output has been started.
    std::vector<uint8_t> Render(int32_t frames);
    // Render for float and 16-bit formats, as samples.
    std::vector<float> RenderFloats(int32_t frames);
    std::vector<int16_t> RenderShorts(int32_t frames);
    bool OutputStarted();

    // Queues a packet for the capture device opened last; false when none is open.
    bool PushCapture(const CapturePacket& packet);
    // The format the capture device opened last asked for.
    MixFormat LastCaptureRequest();

    // Used by the loopback devices.
    struct State;

private:
    State* m_state;
    LoopbackOptions m_options;
};

} // namespace audio
