// ALCdevice: output, null and capture devices, the ring buffer and the device queries.
#include "Files/Sound/TBOpenAL/ALCdevice.h"

#include "Files/Base/Common.h"
#include "Files/Sound/TBOpenAL/ALu.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "host/audio/audio_device.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// ---- RingBuffer --------------------------------------------------------------------------------

RingBuffer::RingBuffer(int32_t bytes)
    : m_data(static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(std::max(bytes, 1)), MM_HERE, true))),
      m_capacity(std::max(bytes, 1))
{
}

RingBuffer::~RingBuffer() { MemoryManager::Free(m_data); }

// Readable bytes are the distance from the read to the write position, wrapped at the capacity.
// With capacity 8, read 6 and write 2 it is (2 + 8 - 6) % 8 = 4. Equal positions mean empty.
int32_t RingBuffer::Available()
{
    m_lock.Lock();
    const int32_t readable = (m_write + m_capacity - m_read) % m_capacity;
    m_lock.Unlock();
    return readable;
}

// Returns how many bytes were copied, which may be fewer than asked; the rest of dest is left
// untouched.
int32_t RingBuffer::Read(void* dest, int32_t bytes)
{
    if (bytes <= 0 || !dest)
        return 0;
    m_lock.Lock();
    const int32_t count = std::min((m_write + m_capacity - m_read) % m_capacity, bytes);
    // The copy is split at the end of the storage. With capacity 8, read 6 and count 4, two bytes
    // come from positions 6 and 7 and two from the start; without a wrap the second copy has
    // length 0.
    const int32_t first = std::min(count, m_capacity - m_read);
    std::memcpy(dest, m_data + m_read, static_cast<size_t>(first));
    std::memcpy(static_cast<uint8_t*>(dest) + first, m_data, static_cast<size_t>(count - first));
    m_read = (m_read + count) % m_capacity;
    m_lock.Unlock();
    return count;
}

int32_t RingBuffer::Write(const void* src, int32_t bytes)
{
    if (bytes <= 0 || !src)
        return 0;
    m_lock.Lock();
    // One byte always stays free, because a completely full ring would have equal positions and
    // look empty. With capacity 8 at most 7 bytes are held. Bytes that do not fit are not written,
    // and older data is never overwritten.
    const int32_t count = std::min((m_read + m_capacity - m_write - 1) % m_capacity, bytes);
    const int32_t first = std::min(count, m_capacity - m_write);
    std::memcpy(m_data + m_write, src, static_cast<size_t>(first));
    std::memcpy(m_data, static_cast<const uint8_t*>(src) + first, static_cast<size_t>(count - first));
    m_write = (m_write + count) % m_capacity;
    m_lock.Unlock();
    return count;
}

// ---- Devices -----------------------------------------------------------------------------------

ALCdevice_struct::~ALCdevice_struct() { MemoryManager::Free(mixBlock); }

// Only raises the flag; the caller still has to wait for the thread to exit.
void ALCdevice_struct::RequestStop()
{
    thread.termMutex->Lock();
    thread.stopFlag.store(1, std::memory_order_release);
    thread.termMutex->Unlock();
}

// The wait belongs here and not in the base destructor: the base frees mixBlock, which the thread
// writes to until it has ended.
ALCdevice_null::~ALCdevice_null()
{
    RequestStop();
    thread.WaitForExit();
}

void ALCdevice_null::StartMixThread() { thread.Start(&ALCdevice_null::ThreadProc, this, "ALCdevice_null thread", ThreadPriority_Normal); }

// Stands in for a sound card by mixing blocks at the pace of the clock and dropping the result, so
// that sources keep advancing and finish on time without an output.
int ALCdevice_null::ThreadProc(Thread* thread)
{
    auto* device = static_cast<ALCdevice_null*>(thread->data);
    const int32_t bytes = std::max(FormatBytesPerSample(device->format), 1);
    const int32_t channels = std::max(device->outputChannels, 1);
    MemoryManager::Free(device->mixBlock);
    device->mixBlock = MemoryManager::Alloc(static_cast<size_t>(device->updateSize) * channels * bytes, MM_HERE, true);
    int64_t start = Timing_Time();
    while (!thread->stopFlag.load(std::memory_order_acquire))
    {
        // Elapsed microseconds turned into frames: 10000 at 48000 Hz gives 480 frames due. The
        // product is taken in 64 bits before the division.
        int64_t due = (Timing_Time() - start) * device->frequency / 1000000;
        if (due < device->updateSize)
        {
            Thread_Sleep(1);
            continue;
        }
        // Catches up after a long sleep: with 2500 frames due and blocks of 1024, two blocks are
        // mixed and 452 frames remain due.
        while (due >= device->updateSize)
        {
            ALu_Mix(device, device->mixBlock, device->updateSize);
            ALu_Advance(device, device->updateSize);
            // Moves the start by the length of one block instead of setting it to the present
            // time, so the frames left over count towards the next block. A block of 1024 at 48000
            // Hz moves it 21333 microseconds.
            start += static_cast<int64_t>(device->updateSize) * 1000000 / device->frequency;
            due -= device->updateSize;
        }
    }
    return 0;
}

ALCdevice_wasapi::~ALCdevice_wasapi()
{
    // Mixing has to stop before the output is closed and deleted, as its thread calls Render with
    // this device. After AL_CloseOutputDevice this is the second Stop and Close, so an output has
    // to accept both twice.
    StopMixThread();
    if (m_output)
        m_output->Close();
    delete m_output;
}

void ALCdevice_wasapi::OpenPlayback(const char*)
{
    // The output is stored in m_output only once it has opened. The later steps take a null
    // m_output to mean there is no playback.
    audio::Output* output = audio::CurrentBackend()->CreateOutput();
    audio::MixFormat granted;
    if (!output || !output->Open(&granted))
    {
        delete output;
        TBOpenAL_SetError(AL_INVALID_VALUE); // makes the caller fall back to the null device
        return;
    }
    m_output = output;
    // The mixer adopts whatever format the output grants; nothing is requested here.
    frequency = granted.frequency;
    format = WASAPI_FormatFromMixFormat(granted);
    outputChannels = granted.channels;
}

void ALCdevice_wasapi::ClosePlayback()
{
    if (m_output)
        m_output->Close();
}

void ALCdevice_wasapi::StartPlayback()
{
    if (!m_output)
        TBOpenAL_SetError(AL_INVALID_VALUE);
}

void ALCdevice_wasapi::StartMixThread()
{
    if (!m_output)
        return;
    if (!m_output->Start(&ALCdevice_wasapi::Render, this))
        TBOpenAL_SetError(AL_INVALID_VALUE);
}

// Stop returns once the output's thread can no longer be inside the mixer.
void ALCdevice_wasapi::StopMixThread()
{
    if (m_output)
        m_output->Stop();
}

// Runs on the output's thread. It mixes at the current positions first and then advances them by
// the same number of frames; the other order would skip the start of each block.
void ALCdevice_wasapi::Render(void* user, void* output, int32_t frames)
{
    auto* device = static_cast<ALCdevice_wasapi*>(user);
    ALu_Mix(device, output, frames);
    ALu_Advance(device, frames);
}

ALenum WASAPI_FormatFromMixFormat(const audio::MixFormat& format)
{
    struct Row
    {
        int32_t channels;
        ALenum asFloat, as16, as8;
    };
    static const Row kRows[] = {
        {2, AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_STEREO16, AL_FORMAT_STEREO8},
        {4, AL_FORMAT_QUAD32, AL_FORMAT_QUAD16, AL_FORMAT_QUAD8},
        {6, AL_FORMAT_51CHN32, AL_FORMAT_51CHN16, AL_FORMAT_51CHN8},
        {7, AL_FORMAT_61CHN32, AL_FORMAT_61CHN16, AL_FORMAT_61CHN8},
        {8, AL_FORMAT_71CHN32, AL_FORMAT_71CHN16, AL_FORMAT_71CHN8},
    };
    // Used for channel counts that are not in the table, such as 1. As an example of a match, 6
    // channels of 16-bit integers give AL_FORMAT_51CHN16.
    const Row other{0, AL_FORMAT_MONO_FLOAT32, AL_FORMAT_MONO16, AL_FORMAT_MONO8};
    const Row* row = &other;
    for (const Row& candidate : kRows)
        if (candidate.channels == format.channels)
            row = &candidate;
    // Tested before the bit depth, so a float format never reaches the integer cases.
    if (format.isFloat)
        return row->asFloat;
    if (format.bits == 16)
        return row->as16;
    if (format.bits == 8)
        return row->as8;
    return AL_FORMAT_STEREO_FLOAT32;
}

// Each step reports failure through the AL error, since none of them returns a result, and a step
// runs only when those before it succeeded. The mix thread starts last, once panning is set up.
// The caller always gets a device: the real one or the null one.
ALCdevice_struct* AL_OpenOutputDevice()
{
    auto* device = new ALCdevice_wasapi();
    device->OpenPlayback("null");
    bool failed = alGetError() != AL_NO_ERROR;
    if (!failed)
    {
        ALu_InitPanning(device);
        failed = alGetError() != AL_NO_ERROR;
    }
    if (!failed)
    {
        device->StartPlayback();
        failed = alGetError() != AL_NO_ERROR;
    }
    if (!failed)
    {
        device->StartMixThread();
        failed = alGetError() != AL_NO_ERROR;
    }
    if (!failed)
        return device;

    // Stops and closes whatever was opened before the null device takes over.
    delete device;
    ReleaseConsole->Printf("Could not initialize audio output device.  Falling back to use dummy output.\n");
    auto* fallback = new ALCdevice_null();
    fallback->OpenPlayback("null");
    ALu_InitPanning(fallback);
    fallback->StartPlayback();
    fallback->StartMixThread();
    return fallback;
}

void AL_CloseOutputDevice(ALCdevice_struct* device)
{
    if (!device)
        return;
    device->StopMixThread();
    device->ClosePlayback();
    delete device; // waits for the device's thread
}

// ---- Capture -----------------------------------------------------------------------------------

namespace
{
constexpr int32_t kListBytes = 1024;
// One shared buffer: the pointer handed out by WASAPI_CaptureDeviceList shows the new names after
// the next enumeration.
char s_captureList[kListBytes];
std::vector<std::string> s_captureNames; // the names of the last enumeration, by index
constexpr int32_t kPacketWaitMs = 50;
} // namespace

// Builds a list of names that each end in NUL, closed by one extra NUL that the clearing below
// provides. It also refreshes the names that can be opened.
const char* WASAPI_CaptureDeviceList()
{
    std::memset(s_captureList, 0, sizeof s_captureList);
    s_captureNames = audio::CurrentBackend()->CaptureDeviceNames();
    size_t used = 0;
    for (size_t i = 0; i < s_captureNames.size(); ++i)
    {
        const std::string& name = s_captureNames[i];
        // The name, its NUL, and the list's final NUL must fit.
        if (used + name.size() + 2 > sizeof s_captureList)
        {
            DebugConsole->Printf("out of space for device string %d\n", static_cast<int>(i));
            s_captureNames.resize(i); // a name left out of the list cannot be opened by name
            break;
        }
        std::memcpy(s_captureList + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
    }
    return s_captureList;
}

// Matches the exact name against the last enumeration, so the device list must have been fetched
// first; before that the name list is empty and nothing is found.
ALCdevice_struct* WASAPI_OpenCaptureByName(const char* name)
{
    if (!name)
        return nullptr;
    for (const std::string& known : s_captureNames)
    {
        if (known != name)
            continue;
        audio::Capture* capture = audio::CurrentBackend()->CreateCapture(known);
        if (!capture)
        {
            DebugConsole->Printf("g_pCaptureDeviceCollection->Item %d\n",
                                 static_cast<int>(&known - s_captureNames.data()));
            return nullptr;
        }
        auto* device = new ALCdevice_capture_wasapi(capture);
        // Asks for 16000 Hz and room for 32000 samples, about two seconds.
        device->OpenCapture(16000, 32000);
        if (device->HasClient())
            return device;
        delete device;
        return nullptr;
    }
    DebugConsole->Printf("could not find device %s\n", name);
    return nullptr;
}

ALCdevice_capture_wasapi::ALCdevice_capture_wasapi(audio::Capture* capture) : m_capture(capture) {}

ALCdevice_capture_wasapi::~ALCdevice_capture_wasapi()
{
    // Ends the recording thread first, because it writes to the ring deleted next.
    CloseCapture();
    delete m_ring;
}

void ALCdevice_capture_wasapi::OpenCapture(int32_t rate, int32_t samples)
{
    if (!m_capture)
        return;
    const audio::MixFormat requested{rate, 1, 32, true};
    audio::MixFormat granted;
    if (!m_capture->Open(requested, &granted))
    {
        DebugConsole->Printf("m_pAudioClient->IsFormatSupported failed with return 0x%08x\n", 0x80004005u);
        delete m_capture;
        // With a null m_capture, CloseCapture does nothing, and neither the ring nor the thread
        // has been created.
        m_capture = nullptr;
        return;
    }
    // A different format is accepted, not refused; ConvertPacket works from the granted values
    // stored below.
    if (granted.frequency != requested.frequency || granted.channels != requested.channels ||
        granted.bits != requested.bits || granted.isFloat != requested.isFloat)
        DebugConsole->Printf("m_pAudioClient->GetMixFormat failed, using closest match\n");
    captureFrequency = granted.frequency;
    channels = granted.channels;
    bitsPerSample = granted.bits;
    isFloat = granted.isFloat;
    // Two bytes for each 16-bit sample. The ring must exist before the thread starts, since the
    // thread writes to it without a check.
    m_ring = new RingBuffer(std::max(samples, 1) * 2);
    thread.Start(&ALCdevice_capture_wasapi::RecordThread, this, "ALCdevice_capture_wasapi recording",
                 ThreadPriority_Normal);
}

void ALCdevice_capture_wasapi::CloseCapture()
{
    if (!m_capture)
        return;
    // Comes before the close because the thread may be waiting inside NextPacket, for up to 50 ms.
    // The ring survives, so samples already captured can still be read.
    thread.Stop(); // sets the stop flag and waits for the thread
    m_capture->Close();
    delete m_capture;
    m_capture = nullptr;
}

// Only switches a flag. The thread runs from OpenCapture to CloseCapture, and while the flag is
// off its packets are stored as silence.
void ALCdevice_capture_wasapi::StartCapture() { recording.store(1, std::memory_order_release); }
void ALCdevice_capture_wasapi::StopCapture() { recording.store(0, std::memory_order_release); }

void ALCdevice_capture_wasapi::CaptureSamples(void* buffer, int32_t samples)
{
    // If fewer samples are buffered than asked for, the end of the caller's buffer is not filled;
    // AvailableSamples tells how many there are.
    if (m_ring && samples > 0)
        m_ring->Read(buffer, samples * 2);
}

int32_t ALCdevice_capture_wasapi::AvailableSamples() { return m_ring ? m_ring->Available() / 2 : 0; }

int ALCdevice_capture_wasapi::RecordThread(Thread* thread)
{
    auto* device = static_cast<ALCdevice_capture_wasapi*>(thread->data);
    audio::CapturePacket packet;
    while (!thread->stopFlag.load(std::memory_order_acquire))
    {
        // Waits for the next packet rather than spinning; the stop flag is seen within the wait.
        if (!device->m_capture->NextPacket(&packet, kPacketWaitMs))
            continue;
        // A packet never counts more frames than its bytes hold (a silent one needs no bytes).
        const int32_t frameBytes = device->channels * (device->bitsPerSample / 8);
        // Stereo 32-bit frames take 8 bytes, so 80 bytes hold 10 frames and a packet claiming 12
        // is cut to 10.
        const int32_t held = frameBytes > 0 ? static_cast<int32_t>(packet.bytes.size() / static_cast<size_t>(frameBytes)) : 0;
        device->ConvertPacket(packet.bytes.data(), packet.silent ? packet.frames : std::min(packet.frames, held),
                              packet.silent);
    }
    return 0;
}

namespace
{
// A sample already scaled by 32767, truncated to 16 bits and limited to the range.
int16_t ToSample16(float scaled)
{
    // NaN is the one value unequal to itself. It and the out-of-range values are caught before the
    // cast, whose result would be undefined for them. In range, 0.5 scaled to 16383.5 becomes
    // 16383.
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(scaled);
}
} // namespace

// Turns one packet into 16-bit mono and appends it to the ring. Float input is brought to 16000 Hz
// by picking input frames, without blending neighbours.
void ALCdevice_capture_wasapi::ConvertPacket(const uint8_t* bytes, int32_t frames, bool silent)
{
    const int32_t frameBytes = channels * (bitsPerSample / 8);
    if (frameBytes <= 0 || frames <= 0)
        return;
    // Only what fits in the conversion buffer is taken (and, for 16-bit mono, the output).
    int32_t taken = std::min(frames, static_cast<int32_t>(sizeof m_conversion) / frameBytes);
    const bool mono16 = channels == 1 && bitsPerSample == 16 && !isFloat;
    if (mono16)
        taken = std::min(taken, 2048);
    const size_t used = static_cast<size_t>(taken) * static_cast<size_t>(frameBytes);
    // Silence goes through the same conversion as sound, so it yields the same number of samples
    // and timing is kept.
    if (silent || !recording.load(std::memory_order_acquire) || !bytes)
        std::memset(m_conversion, 0, used);
    else
        std::memcpy(m_conversion, bytes, used);

    int32_t produced = 0;
    if (mono16)
    {
        std::memcpy(m_output, m_conversion, static_cast<size_t>(taken) * 2);
        produced = taken;
    }
    else if (isFloat && bitsPerSample == 32 && (channels == 1 || channels == 2))
    {
        // The step through the input, in units of 1/16384 frame. At 48000 Hz it is 49152, which
        // takes every third frame; at 8000 Hz it is 8192, which uses each frame twice.
        const float ratio = static_cast<float>(captureFrequency) / 16000.0f * 16384.0f;
        // An unusable rate falls back to one input frame per output sample. A step of 0 would
        // never move on from the first frame, and the upper limit keeps the cast and the sum with
        // fraction within 32 bits.
        const uint32_t step = ratio >= 1.0f && ratio < 1073741824.0f ? static_cast<uint32_t>(ratio) : 16384u;
        uint32_t fraction = 0;
        int32_t input = 0;
        while (input < taken && produced < 2048)
        {
            if (channels == 1)
                m_output[produced++] = ToSample16(m_conversion[input] * 32767.0f);
            else
            {
                const float left = m_conversion[input * 2], right = m_conversion[input * 2 + 1];
                m_output[produced++] = ToSample16((left * 32767.0f + right * 32767.0f) * 0.5f);
            }
            fraction += step;
            // The top bits are whole frames and the low 14 bits carry over. At 44100 Hz the step
            // is 45158: the first move is 2 frames with 12390 left, the next is 3 frames.
            input += static_cast<int32_t>(fraction >> 14);
            fraction &= 0x3FFF;
        }
    }
    else
    {
        // Nothing was produced, so the packet adds nothing to the ring.
        DebugConsole->Printf("Unhandled input format : %d channels, %d bits per sample\n", channels, bitsPerSample);
    }
    if (produced > 0)
        m_ring->Write(m_output, produced * 2);
}

// ---- Queries -----------------------------------------------------------------------------------

const char* alcGetString(ALCdevice_struct* device, ALenum param)
{
    switch (param)
    {
    case ALC_CAPTURE_DEVICE_SPECIFIER:
        // A null device asks for the list of capture devices, and this call is also what makes
        // names available to alcCaptureOpenDevice.
        if (!device)
            return WASAPI_CaptureDeviceList();
        DebugConsole->Printf("TBOpenAl alcGetString currently does not support getting the name of a device\n");
        return nullptr;
    case ALC_DEVICE_SPECIFIER:
        return device ? "TBOpenAL Device" : nullptr;
    default:
        return nullptr;
    }
}

void alcGetIntegerv(ALCdevice_struct* device, ALenum param, int32_t size, int32_t* out)
{
    if (param == ALC_CAPTURE_SAMPLES)
    {
        // With a null device or no room the output value is left as it was, and no message is
        // printed.
        if (device && out && size > 0)
            *out = device->AvailableSamples();
        return;
    }
    DebugConsole->Printf("TBOpenAl alcGetIntegerv currently does not support parameter %d\n", param);
}

ALCdevice_struct* alcCaptureOpenDevice(const char* name) { return WASAPI_OpenCaptureByName(name); }

void alcCaptureStart(ALCdevice_struct* device)
{
    if (device)
        device->StartCapture();
}

void alcCaptureStop(ALCdevice_struct* device)
{
    if (device)
        device->StopCapture();
}

void alcCaptureSamples(ALCdevice_struct* device, void* buffer, int32_t samples)
{
    if (device)
        device->CaptureSamples(buffer, samples);
}

bool alcCaptureCloseDevice(ALCdevice_struct* device)
{
    if (device)
    {
        // Recording is switched off first, so packets that arrive before the thread ends count as
        // silence.
        device->StopCapture();
        device->CloseCapture();
    }
    return true;
}
