// Audio device layer: the output and capture devices the mixer plays through and records from.
// One contract, three back ends: SDL2 audio (the default), and a loopback back end that tests
// install to render blocks on demand and feed capture packets by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio
{

// The sample format a device runs in: frequency in Hz, interleaved channels, and either 32-bit
// floats or signed integers of `bits` bits (16; 8-bit is unsigned).
struct MixFormat
{
    int32_t frequency = 48000;
    int32_t channels = 2;
    int32_t bits = 32;
    bool isFloat = true;

    int32_t BytesPerFrame() const { return channels * (bits / 8); }
};

// Fills `frames` frames of interleaved samples at `output` in the device's format.
using RenderFunction = void (*)(void* user, void* output, int32_t frames);

// The default output. Open picks the format (the device's own mix format); once started, the
// device's thread calls the render function for every block it needs until Stop returns.
class Output
{
public:
    virtual ~Output() = default;
    // False when no output can be opened; otherwise `granted` holds the format.
    virtual bool Open(MixFormat* granted) = 0;
    virtual bool Start(RenderFunction render, void* user) = 0;
    // After Stop returns the render function is never called again.
    virtual void Stop() = 0;
    // Releases the device (Stop first if still running).
    virtual void Close() = 0;
};

// One block of recorded frames in the capture's granted format. `silent` marks a block the
// device flagged as silence (its bytes are then meaningless).
struct CapturePacket
{
    std::vector<uint8_t> bytes;
    int32_t frames = 0;
    bool silent = false;
};

// A named capture device delivering packets.
class Capture
{
public:
    virtual ~Capture() = default;
    // Asks for `requested`; `granted` receives what the device runs in (it may differ).
    virtual bool Open(const MixFormat& requested, MixFormat* granted) = 0;
    // Waits at most `timeoutMs` for the next packet; false when none arrived.
    virtual bool NextPacket(CapturePacket* packet, int32_t timeoutMs) = 0;
    virtual void Close() = 0;
};

// A back end: makes the output and lists and opens capture devices.
class Backend
{
public:
    virtual ~Backend() = default;
    virtual Output* CreateOutput() = 0;
    virtual std::vector<std::string> CaptureDeviceNames() = 0;
    // Null when no device of that name exists.
    virtual Capture* CreateCapture(const std::string& name) = 0;
};

// The back end in use: the one installed, else SDL2 audio.
Backend* CurrentBackend();
// Installs a back end (null restores SDL2 audio). Install before the mixer layer opens.
void SetBackend(Backend* backend);

Backend* SdlBackend();

} // namespace audio
