// The mixer layer's sources, buffers, errors and WAV images, through the public calls.
#include "Files/Sound/TBOpenAL/TBOpenAL.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestConsole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Drives the layer's calls as a game would and checks the results through getters, the error value
// and, where a getter does not tell enough, the source, buffer and context records. A
// LoopbackAudio opens the layer for a test's scope, and sources move through their buffers when
// its backend renders a block. The error value is shared by the calls and cleared by reading it,
// so the order of failing calls and alGetError matters. WAV tests build their images in memory
// from Chunk lists with Wav and FmtBody.
ALuint NewSource()
{
    ALuint name = 0;
    alGenSources(1, &name);
    return name;
}

// The value starts at -1, so a refused read comes back as -1 and its error stays waiting for
// alGetError.
float SourceFloat(ALuint source, ALenum param)
{
    float value = -1;
    alGetSourcef(source, param, &value);
    return value;
}

// Works like SourceFloat; the deleted source test relies on the -1 that a refused read leaves in
// place.
ALint SourceInt(ALuint source, ALenum param)
{
    ALint value = -1;
    alGetSourcei(source, param, &value);
    return value;
}

// A RIFF/WAVE image from its chunks, each {id, body}; odd bodies get their pad byte.
struct Chunk
{
    // Written as it stands, with no padding or cutting, so it must be four characters long for the
    // chunk's size to land where a reader looks for it.
    std::string id;
    std::string body;
    // When false, an odd body is written bare and whatever follows starts right behind it.
    bool pad = true;
};

// Appends the lowest byte first, as RIFF stores numbers, whatever the byte order of the host:
// 22050 is 0x5622 and becomes 22 56 00 00.
void PutU32(std::string* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Gives the 16 bytes of a plain fmt chunk: tag, channels, sample rate, bytes per second, bytes per
// frame and bits per sample. The values are not checked, so tests can also describe formats the
// loader must refuse.
std::string FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    std::string body;
    // Holds body by reference, so its bytes and those of PutU32 land in one string in call order.
    auto u16 = [&](uint16_t v) {
        body.push_back(static_cast<char>(v & 0xFF));
        body.push_back(static_cast<char>(v >> 8));
    };
    u16(tag);
    u16(channels);
    PutU32(&body, rate);
    // Multiplies before dividing: 22050 Hz, 1 channel and 16 bits give 352800 / 8 = 44100 bytes
    // per second, and the frame size below gives 2.
    PutU32(&body, rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    return body;
}

// Writes the chunks in the order given, without sorting or checking them, so a test can put data
// before fmt or leave a chunk out.
std::string Wav(const std::vector<Chunk>& chunks)
{
    std::string image = "RIFF";
    // The RIFF size stays 0. Images built this way still load, so the loader does not depend on
    // this field.
    PutU32(&image, 0);
    image += "WAVE";
    for (const Chunk& chunk : chunks)
    {
        image += chunk.id;
        // The size counts the body without its pad byte: "abc" is stored as 3 though it takes 4
        // bytes in the image.
        PutU32(&image, static_cast<uint32_t>(chunk.body.size()));
        image += chunk.body;
        // RIFF chunks start at even offsets. Without this byte the chunk after an odd body would
        // be looked for one byte too far on.
        if (chunk.pad && (chunk.body.size() & 1))
            image.push_back('\0');
    }
    return image;
}
} // namespace

TEST(TBOpenAL, SourcePropertiesCheckTheirValuesAndKeepThemOnError)
{
    LoopbackAudio audio;
    const ALuint source = NewSource();
    // Zero is not an error for the pitch: it is taken and raised to 0.001, while a negative value
    // is refused below.
    alSourcef(source, AL_PITCH, 0.0f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 0.001f);
    // Sets a value that is neither the default nor the lower limit, so the refused -1 can be seen
    // to leave it alone.
    alSourcef(source, AL_PITCH, 2.0f);
    alSourcef(source, AL_PITCH, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 2.0f);

    struct Case
    {
        ALenum param;
        float bad;
    };
    // Each value lies just outside its range, which is 0 to 360 for the angles, 0 to 1 for the
    // limits, outer gain and Doppler factor, and from 0 up for distance and gain.
    const Case refused[] = {{AL_CONE_INNER_ANGLE, 361}, {AL_CONE_OUTER_ANGLE, -1}, {AL_MIN_GAIN, 1.5f},
                            {AL_MAX_GAIN, -0.1f},       {AL_CONE_OUTER_GAIN, 2}, {AL_REFERENCE_DISTANCE, -1},
                            {AL_DOPPLER_FACTOR, 1.5f},  {AL_GAIN, -0.5f}};
    for (const Case& c : refused)
    {
        const float before = SourceFloat(source, c.param);
        alSourcef(source, c.param, c.bad);
        // Reading the error here also clears it, so a case cannot pass on the failure of the one
        // before.
        EXPECT_EQ(alGetError(), AL_INVALID_VALUE) << std::hex << c.param;
        EXPECT_EQ(SourceFloat(source, c.param), before) << std::hex << c.param;
    }
    alSourcef(source, 0x1234, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alSourcei(source, AL_LOOPING, 2);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);

    // Getters name an unknown source and a missing out value; setters ignore unknown names.
    float out = 0;
    // No source 999 was made, and the getter reports that.
    alGetSourcef(999, AL_PITCH, &out);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    alGetSourcef(source, AL_PITCH, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // A pitch of -1 is an error on a known source. No error here shows that the name is looked up
    // before the value is judged.
    alSourcef(999, AL_PITCH, -1.0f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(TBOpenAL, ErrorIsReportedOnceAndOverwrittenByTheLastFailure)
{
    LoopbackAudio audio;
    const ALuint source = NewSource();
    alSourcef(source, AL_PITCH, -1.0f);
    // The second failure replaces the first one's AL_INVALID_VALUE; the two are not queued up.
    alSourcef(source, 0x1234, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // An unknown distance model counts as a bad value, not as a bad enum, unlike an unknown source
    // param.
    alDistanceModel(0xD007);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // AL_NONE is a valid model, although its name could suggest a missing one.
    alDistanceModel(AL_NONE);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(TBOpenAL, GainReadsTheAppliedGainUntilAPeriodIsMixed)
{
    LoopbackAudio audio;
    // One second of sound keeps the source playing through both short blocks, so the gain is read
    // from a live source.
    const std::vector<int16_t> pcm(48000, 1000);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcePlay(source);
    audio.backend.Render(100);
    alSourcef(source, AL_GAIN, 0.5f);
    // The new gain is waiting but not yet mixed, so the getter still gives the 1.0 of the last
    // block. After the next 100 frames it gives 0.5. Code that sets a gain and reads it straight
    // back must expect the old one.
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 1.0f);
    audio.backend.Render(100);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 0.5f);
}

TEST(TBOpenAL, BufferCannotChangeWhilePlayingAndReportsOnlyWhetherOneIsSet)
{
    LoopbackAudio audio;
    const std::vector<int16_t> pcm(4800, 1000);
    const ALuint buffer = MakeMono16Buffer(pcm, 48000);
    const ALuint source = MakeSource(buffer);
    // The getter answers 1 for a buffer that is set and 0 for none. It does not give the buffer's
    // name, so callers must keep that themselves.
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 1);
    alSourcePlay(source);
    alSourcei(source, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 1);
    // A paused source still holds its place in the buffer, so the change is refused just as during
    // play. It takes a stop to release it.
    alSourcePause(source);
    alSourcei(source, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 0);
}

TEST(TBOpenAL, IntegerSampleOffsetIsTheWholeFrameCountPastWhatAFloatHolds)
{
    // Past 2^24 frames a float no longer holds every whole number: 2^24 + 3 would read as
    // 2^24 + 4 if the count went through one.
    LoopbackAudio audio(audio::MixFormat{48000, 1, 32, true});
    const uint32_t start = 1u << 24;
    // The 64 frames past the start leave room for the three rendered below; otherwise the source
    // would end and its position would no longer tell anything.
    const std::vector<int16_t> pcm(start + 64, 0);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcePlay(source);
    // 2^24 itself fits a float exactly, so the setter loses nothing here and a wrong result must
    // come from reading the count back.
    alSourcef(source, AL_SAMPLE_OFFSET, static_cast<float>(start));
    audio.backend.Render(3);
    // 16777219 lies between the floats 16777218 and 16777220, so one trip through a float would
    // make this 16777220.
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), static_cast<ALint>(start + 3));
}

TEST(TBOpenAL, DeletedSourceComesBackWithItsNameAndProperties)
{
    LoopbackAudio audio;
    ALuint names[3] = {};
    // Names are given out in order from 1 in a newly opened layer.
    alGenSources(3, names);
    EXPECT_EQ(names[0], 1u);
    EXPECT_EQ(names[2], 3u);
    alSourcef(names[1], AL_PITCH, 1.5f);
    alSourcei(names[1], AL_LOOPING, 1);
    alDeleteSources(1, &names[1]);
    // The name is refused, so -1 is the preset of SourceInt and not a looping value. The same read
    // raised the error checked next.
    EXPECT_EQ(SourceInt(names[1], AL_LOOPING), -1);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);

    // A new source takes the freed name before a fresh one, and keeps the pitch and looping set
    // before the deletion. Whoever makes a source must therefore set the properties it depends on.
    const ALuint again = NewSource();
    EXPECT_EQ(again, names[1]);
    EXPECT_FLOAT_EQ(SourceFloat(again, AL_PITCH), 1.5f);
    EXPECT_EQ(SourceInt(again, AL_LOOPING), 1);
    EXPECT_EQ(NewSource(), 4u); // the free list is empty again
}

TEST(TBOpenAL, UnqueueNeedsEnoughProcessedBuffers)
{
    LoopbackAudio audio;
    const std::vector<int16_t> pcm(100, 1000);
    const ALuint buffers[2] = {MakeMono16Buffer(pcm, 48000), MakeMono16Buffer(pcm, 48000)};
    const ALuint source = NewSource();
    alSourceQueueBuffers(source, 2, buffers);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 1);
    alSourcePlay(source);
    // 100 of the 150 frames use up the first buffer and 50 come from the second, so one buffer is
    // processed and one still playing.
    audio.backend.Render(150); // the first buffer ends inside this block
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 1);

    ALuint out[2] = {};
    // One of the two buffers asked for is not finished, so the call is refused as a whole: the
    // queue keeps both and out stays 0, with no partial result.
    alSourceUnqueueBuffers(source, 2, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(out[0], 0u);

    // The oldest buffer comes off first. It leaves both counts, so queued goes from 2 to 1 and
    // processed from 1 to 0.
    alSourceUnqueueBuffers(source, 1, out);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(out[0], buffers[0]);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 0);

    // Stopping counts every queued buffer as processed.
    alSourceStop(source);
    // The remaining buffer had been read only half way, yet after the stop it counts as processed
    // and could be unqueued.
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 1);
}

TEST(TBOpenAL, ABufferThatASourcePlaysOrHoldsQueuedIsNotDeleted)
{
    LoopbackAudio audio;
    const std::vector<int16_t> pcm(4800, 1000);
    const ALuint attached = MakeMono16Buffer(pcm, 48000);
    const ALuint queued[2] = {MakeMono16Buffer(pcm, 48000), MakeMono16Buffer(pcm, 48000)};
    const ALuint playing = MakeSource(attached);
    const ALuint queue = NewSource();
    alSourceQueueBuffers(queue, 2, queued);
    alSourcePlay(playing);
    alSourcePlay(queue);
    // After 480 of 4800 frames both sources are still in their first buffer.
    audio.backend.Render(480);
    // queued[1] has not been reached yet, but waiting in a queue protects a buffer as much as
    // being played does.
    for (ALuint buffer : {attached, queued[1]})
    {
        alDeleteBuffers(1, &buffer);
        EXPECT_EQ(alGetError(), AL_INVALID_OPERATION);
        EXPECT_TRUE(alIsBuffer(buffer));
    }
    // The queue holds 9600 frames and 480 are already read, so this block runs past the end of
    // both sources. That makes both queued buffers processed, which unqueuing two at once needs.
    audio.backend.Render(9600); // both sources read their buffers to the end
    // Once detached and unqueued they can go.
    alSourceStop(playing);
    // Reaching the end does not detach a buffer, so it has to be taken off by hand before it can
    // be deleted.
    alSourcei(playing, AL_BUFFER, 0);
    ALuint out[2] = {};
    alSourceUnqueueBuffers(queue, 2, out);
    for (ALuint buffer : {attached, queued[0], queued[1]})
    {
        alDeleteBuffers(1, &buffer);
        EXPECT_FALSE(alIsBuffer(buffer));
    }
    // An error stays until it is read, so this one check covers the stop, the detaching, the
    // unqueuing and the three deletions.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(TBOpenAL, BufferDataChecksSizeNameAndFormat)
{
    LoopbackAudio audio;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const uint8_t bytes[8] = {};
    struct Case
    {
        ALuint name;
        ALenum format;
        ALsizei size;
        ALenum error;
    };
    // 3 bytes break a 2-byte mono frame and 6 bytes break a 4-byte stereo frame; no data at all is
    // refused too. Neither 0 nor buffer + 7 names a buffer. The last case is one whole frame of
    // two floats, and the getters below read what it stored.
    const Case cases[] = {
        {buffer, AL_FORMAT_MONO16, 3, AL_INVALID_VALUE},
        {buffer, AL_FORMAT_QUAD16, 8, AL_INVALID_ENUM},
        {buffer, AL_FORMAT_STEREO16, 6, AL_INVALID_VALUE},
        {buffer, AL_FORMAT_MONO16, 0, AL_INVALID_VALUE},
        {0, AL_FORMAT_MONO16, 2, AL_INVALID_NAME},
        {buffer + 7, AL_FORMAT_MONO16, 2, AL_INVALID_NAME},
        {buffer, AL_FORMAT_STEREO_FLOAT32, 8, AL_NO_ERROR},
    };
    for (const Case& c : cases)
    {
        alBufferData(c.name, c.format, bytes, c.size, 22050);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.format << " " << std::dec << c.size;
    }
    ALint value = 0;
    alGetBufferi(buffer, AL_CHANNELS, &value);
    EXPECT_EQ(value, 2);
    alGetBufferi(buffer, AL_BITS, &value);
    // The bits are those of one sample, 32 for a float, and not the 64 of a stereo frame.
    EXPECT_EQ(value, 32);
    alGetBufferi(buffer, AL_FREQUENCY, &value);
    EXPECT_EQ(value, 22050);
    alGetBufferi(buffer, AL_SIZE, &value);
    EXPECT_EQ(value, 8);
    alGetBufferi(buffer, 0x1234, &value);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    EXPECT_TRUE(alIsBuffer(buffer));
    alDeleteBuffers(1, &buffer);
    EXPECT_FALSE(alIsBuffer(buffer));
}

TEST(TBOpenAL, SecondOffsetWithoutABufferDoesNothing)
{
    LoopbackAudio audio;
    const ALuint source = NewSource();
    // Seconds turn into frames through the buffer's rate. With no buffer there is none, so the
    // call passes without an error and without moving the position.
    alSourcef(source, AL_SEC_OFFSET, 2.0f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    alSourcePause(source); // offsets are reported only while playing or paused
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 0);

    const std::vector<int16_t> pcm(48000, 0);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(MakeMono16Buffer(pcm, 22050)));
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE); // paused: the buffer cannot change
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(MakeMono16Buffer(pcm, 22050)));
    alSourcePause(source);
    alSourcef(source, AL_SEC_OFFSET, 0.5f);
    // Half a second at the buffer's own 22050 Hz is frame 11025; the output rate plays no part in
    // it.
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 11025);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_SEC_OFFSET), 0.5f);
}

TEST(TBOpenAL, ListenerCallsCheckTheirParams)
{
    LoopbackAudio audio;
    // The first three floats are the direction the listener faces and the last three its up
    // vector, as the two record checks below show.
    const float orientation[6] = {1, 0, 0, 0, 0, 1};
    alListenerfv(AL_ORIENTATION, orientation);
    const float gain = 0.25f;
    alListenerfv(AL_GAIN, &gain);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // The listener's values are read from the context's record.
    const ALCcontext_struct* context = alcGetCurrentContext();
    EXPECT_EQ(context->listenerAt[0], 1.0f);
    EXPECT_EQ(context->listenerUp[2], 1.0f);
    EXPECT_EQ(context->listenerGain, 0.25f);
    alListenerf(AL_GAIN, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // AL_DIRECTION belongs to sources, so the listener call refuses it as an unknown param.
    alListener3f(AL_DIRECTION, 0, 0, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
}

TEST(TBOpenAL, WavImagesNeedTheFormatBeforeTheData)
{
    LoopbackAudio audio;
    // The explicit length keeps the zero bytes, which would otherwise end the string. The four
    // bytes are two 16-bit samples, 1 and 2, or two stereo frames of 8 bits.
    const std::string pcm("\x01\x00\x02\x00", 4);
    struct Case
    {
        const char* what;
        std::string image;
        int32_t frames; // 0: refused
    };
    // The fmt chunk must come first, since the data cannot be cut into frames without it. Its 16
    // bytes are the least accepted: 14 are refused, while 18 pass and the extra two are skipped.
    // Tag 3 and 24-bit samples are refused. The cut at 20 bytes leaves the 12-byte header and the
    // fmt chunk's id and size with no body.
    const Case cases[] = {
        {"plain", Wav({{"fmt ", FmtBody(1, 1, 22050, 16)}, {"data", pcm}}), 2},
        {"data first", Wav({{"data", pcm}, {"fmt ", FmtBody(1, 1, 22050, 16)}}), 0},
        {"float tag", Wav({{"fmt ", FmtBody(3, 1, 22050, 32)}, {"data", pcm}}), 0},
        {"odd chunk skipped with its pad", Wav({{"fmt ", FmtBody(1, 1, 22050, 16)}, {"LIST", "abc"}, {"data", pcm}}), 2},
        {"long fmt", Wav({{"fmt ", FmtBody(1, 2, 22050, 8) + "xy"}, {"data", pcm}}), 2},
        {"short fmt", Wav({{"fmt ", FmtBody(1, 1, 22050, 16).substr(0, 14)}, {"data", pcm}}), 0},
        {"24-bit", Wav({{"fmt ", FmtBody(1, 1, 22050, 24)}, {"data", std::string(6, '\0')}}), 0},
        {"no data", Wav({{"fmt ", FmtBody(1, 1, 22050, 16)}}), 0},
        {"not WAVE", "RIFF\0\0\0\0WAVX", 0},
        {"truncated", Wav({{"fmt ", FmtBody(1, 1, 22050, 16)}}).substr(0, 20), 0},
    };
    for (const Case& c : cases)
    {
        const ALuint buffer = WAV_LoadBuffer(c.image.data(), static_cast<int64_t>(c.image.size()));
        if (c.frames == 0)
        {
            EXPECT_EQ(buffer, 0u) << c.what;
            continue;
        }
        ASSERT_NE(buffer, 0u) << c.what;
        ALint size = 0, frequency = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        alGetBufferi(buffer, AL_FREQUENCY, &frequency);
        // Every accepted case carries the same 4 data bytes, so the "abc" of the skipped chunk or
        // the extra fmt bytes would show up here if they were taken for samples.
        EXPECT_EQ(size, 4) << c.what;
        EXPECT_EQ(frequency, 22050) << c.what;
        EXPECT_EQ(TBOpenAL_FindBuffer(alcGetCurrentContext(), buffer)->frames, c.frames) << c.what;
    }
}

TEST(TBOpenAL, RatesTooLowToPlayAreRefusedByBuffersAndWavImages)
{
    LoopbackAudio audio;
    CapturedConsole console;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const uint8_t bytes[4] = {};
    const std::string pcm("\x01\x00\x02\x00", 4);
    struct Case
    {
        int32_t rate;
        bool taken;
    };
    // 999 and 1000 sit on both sides of the limit. 0 and -5 go through the same check as the low
    // rates.
    const Case cases[] = {{0, false}, {-5, false}, {3, false}, {999, false}, {1000, true}, {8000, true}};
    for (const Case& c : cases)
    {
        // The same buffer is filled again and again; a refused rate does not keep a later good one
        // from being taken.
        alBufferData(buffer, AL_FORMAT_MONO16, bytes, 4, c.rate);
        EXPECT_EQ(alGetError(), c.taken ? AL_NO_ERROR : AL_INVALID_VALUE) << c.rate;
        // The rate in a fmt chunk is unsigned, so -5 would be stored as 4294967291 and would no
        // longer test a low rate.
        if (c.rate < 0) continue;
        // Drops what earlier cases printed, so that a message found below belongs to this load,
        // and a missing one is truly missing.
        console.Clear();
        const std::string image =
            Wav({{"fmt ", FmtBody(1, 1, static_cast<uint32_t>(c.rate), 16)}, {"data", pcm}});
        const ALuint wav = WAV_LoadBuffer(image.data(), static_cast<int64_t>(image.size()));
        EXPECT_EQ(wav != 0, c.taken) << c.rate;
        EXPECT_EQ(console.Contains("WAV data at " + std::to_string(c.rate) +
                                   " Hz refused: sounds play at 1000 Hz or more\n"),
                  !c.taken)
            << c.rate << console.Text();
    }
}

// A refused image keeps no buffer: every name made between two buffers made around the refused
// loads is free again.
TEST(TBOpenAL, RefusedWavImagesLeaveNoBufferBehind)
{
    LoopbackAudio audio;
    CapturedConsole console;
    ALuint before = 0, after = 0;
    // This name and the one made after the loads enclose any names the loads took in between.
    alGenBuffers(1, &before);
    const std::string pcm("\x01\x00\x02\x00", 4);
    // Three bytes of 16-bit samples: the buffer refuses the data after the name is made.
    const std::string partFrame = Wav({{"fmt ", FmtBody(1, 1, 22050, 16)}, {"data", pcm.substr(0, 3)}});
    // Six bytes are one whole frame of three 16-bit channels, so the size is right and it is the
    // channel count that gets refused.
    const std::string threeChannels = Wav({{"fmt ", FmtBody(1, 3, 22050, 16)}, {"data", std::string(6, '\0')}});
    EXPECT_EQ(WAV_LoadBuffer(partFrame.data(), static_cast<int64_t>(partFrame.size())), 0u);
    EXPECT_EQ(WAV_LoadBuffer(threeChannels.data(), static_cast<int64_t>(threeChannels.size())), 0u);
    alGenBuffers(1, &after);
    // If no name was used up in between, after is before + 1 and the loop below has nothing to
    // check, which is a pass as well.
    ASSERT_GT(after, before);
    for (ALuint name = before + 1; name < after; ++name)
        EXPECT_FALSE(alIsBuffer(name)) << name;
    // The refusals are told by the returned 0 alone; no error is left behind for the next caller
    // of alGetError.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(TBOpenAL, WavChunksThatOverrunTheImageAreRefused)
{
    LoopbackAudio audio;
    std::string bigData = Wav({{"fmt ", FmtBody(1, 1, 22050, 16)}, {"data", "\x01\x00", false}});
    // Claim more data than the image holds.
    const size_t sizeAt = bigData.size() - 6;
    bigData[sizeAt] = 0x00;
    bigData[sizeAt + 1] = 0x10;
    EXPECT_EQ(WAV_LoadBuffer(bigData.data(), static_cast<int64_t>(bigData.size())), 0u);

    std::string bigSkip = Wav({{"LIST", "ab"}, {"fmt ", FmtBody(1, 1, 22050, 16)}, {"data", "\x01\x00"}});
    // Bytes 12 to 15 hold the id LIST, so 16 to 19 are its size, now 0xFFFFFFFF. Adding the pad
    // byte for this odd size in 32 bits would wrap to 0, so the skip has to be measured against
    // the bytes left in the image.
    bigSkip[16] = '\xFF';
    bigSkip[17] = '\xFF';
    bigSkip[18] = '\xFF';
    bigSkip[19] = '\xFF';
    EXPECT_EQ(WAV_LoadBuffer(bigSkip.data(), static_cast<int64_t>(bigSkip.size())), 0u);
    // A null image is refused even when a length comes with it.
    EXPECT_EQ(WAV_LoadBuffer(nullptr, 10), 0u);
}

TEST(TBOpenAL, CallsWithoutAnOpenLayerDoNothing)
{
    // 77 is a marker: no layer is open yet, so the call must leave it as it is.
    ALuint name = 77;
    alGenSources(1, &name);
    EXPECT_EQ(name, 77u);
    alSourcePlay(1);
    alSetListenerMask(3);
    EXPECT_EQ(WAV_LoadBuffer("RIFF", 4), 0u);
    // A whole image makes no buffer either, and the listener and buffer calls raise nothing.
    const std::string image = Wav({{"fmt ", FmtBody(1, 1, 22050, 16)}, {"data", std::string(4, '\0')}});
    EXPECT_EQ(WAV_LoadBuffer(image.data(), static_cast<int64_t>(image.size())), 0u);
    ALuint buffer = 55;
    alGenBuffers(1, &buffer);
    EXPECT_EQ(buffer, 55u);
    alDeleteBuffers(1, &buffer);
    alDeleteSources(1, &name);
    // With the layer open, this gain, the direction, the null array and the unknown model below
    // would each raise an error.
    alListenerf(AL_GAIN, -1.0f);
    alListener3f(AL_DIRECTION, 0, 0, 0);
    alListenerfv(AL_GAIN, nullptr);
    alDistanceModel(0xD007);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // Closing reports false when nothing was open.
    EXPECT_FALSE(TBOpenAL_Close());
    {
        // The inner scope ends the LoopbackAudio before the last check, which shows that the layer
        // closes with it and that the refused second open left nothing open.
        LoopbackAudio audio;
        EXPECT_FALSE(TBOpenAL_Open()); // already open
    }
    EXPECT_FALSE(TBOpenAL_IsOpen());
}

// Every property a source keeps reads back through both getters; a byte offset is taken when it
// is not negative but moves nothing, and reads as 0.
TEST(TBOpenAL, EverySourcePropertyReadsBackThroughBothGetters)
{
    LoopbackAudio audio;
    const std::vector<int16_t> pcm(4800, 0);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcef(source, AL_ROLLOFF_FACTOR, 2.5f);
    alSourcef(source, AL_MAX_DISTANCE, 50.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, 1);
    alSourcei(source, AL_NO_SPATIALISATION, 7); // any value but 0 turns it on
    alSourcei(source, AL_DISTANCE_MODEL, AL_LINEAR_DISTANCE);
    ASSERT_EQ(alGetError(), AL_NO_ERROR);
    struct Case
    {
        ALenum param;
        float asFloat;
        ALint asInt;
    };
    // Whole and fractional values are told apart here: 2.5 reads as the int 2, cut and not
    // rounded. The source type stays undetermined even though a buffer is set.
    const Case cases[] = {
        {AL_ROLLOFF_FACTOR, 2.5f, 2},     {AL_MAX_DISTANCE, 50.0f, 50},
        {AL_SOURCE_RELATIVE, 1.0f, 1},    {AL_NO_SPATIALISATION, 1.0f, 1},
        {AL_SOURCE_TYPE, static_cast<float>(AL_UNDETERMINED), AL_UNDETERMINED},
        {AL_BYTE_OFFSET, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(SourceFloat(source, c.param), c.asFloat) << std::hex << c.param;
        EXPECT_EQ(SourceInt(source, c.param), c.asInt) << std::hex << c.param;
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << std::hex << c.param;
    }
    EXPECT_EQ(SourceInt(source, AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE);

    // Offsets read as 0 on a source that is neither playing nor paused, so it must be started
    // before the position can be checked.
    alSourcePlay(source);
    alSourcef(source, AL_SAMPLE_OFFSET, 100.0f);
    // 4000 bytes would be frame 2000 in 16-bit mono. The position stays at 100, and as no block is
    // rendered in between, nothing else moves it either.
    alSourcef(source, AL_BYTE_OFFSET, 4000.0f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 100);
    // The sign is still checked, although the value has no effect.
    alSourcef(source, AL_BYTE_OFFSET, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 100);
}

// A position past what an unsigned frame count holds is held at its largest; read as an int it
// is the largest int, as is a distance past the int range.
TEST(TBOpenAL, PositionsAndDistancesPastTheirRangesAreHeldAtTheNearestEnd)
{
    LoopbackAudio audio;
    const std::vector<int16_t> pcm(480, 0);
    const ALuint source = MakeSource(MakeMono16Buffer(pcm, 48000));
    alSourcePause(source); // offsets are reported only while playing or paused
    // 1e10 is above 4294967295, the largest 32-bit frame count. Converting such a float without
    // holding it first is undefined in C++.
    alSourcef(source, AL_SAMPLE_OFFSET, 1e10f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(TBOpenAL_FindSource(alcGetCurrentContext(), source)->samplePosition, 0xFFFFFFFFu);
    // The stored count does not fit a signed int and would read as -1 if its bits were just taken
    // over.
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 2147483647);
    alSourcef(source, AL_MAX_DISTANCE, 1e30f);
    EXPECT_EQ(SourceInt(source, AL_MAX_DISTANCE), 2147483647);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Unknown params are refused with AL_INVALID_ENUM and change nothing; getters name a missing
// out value and an unknown source; setters on an unknown source do nothing and raise nothing.
TEST(TBOpenAL, UnknownParamsAndNamesAreRefusedAndChangeNothing)
{
    LoopbackAudio audio;
    const ALuint source = NewSource();
    // Position gets values that differ from those of the refused call, so a write to the wrong
    // vector would show in the record.
    alSource3f(source, AL_POSITION, 1, 2, 3);
    alSource3f(source, 0x1234, 9, 9, 9);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    const SALSource* record = TBOpenAL_FindSource(alcGetCurrentContext(), source);
    EXPECT_EQ(record->position[0], 1.0f);
    EXPECT_EQ(record->direction[0], 0.0f);
    EXPECT_EQ(record->velocity[0], 0.0f);
    alSourcei(source, 0x1234, 1);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);

    // The getters must leave the caller's value alone on an error, so 5 has to survive the calls
    // below.
    float f = 5.0f;
    alGetSourcef(source, 0x1234, &f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    EXPECT_EQ(f, 5.0f);
    ALint i = 5;
    alGetSourcei(source, 0x1234, &i);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    EXPECT_EQ(i, 5);
    alGetSourcei(source, AL_LOOPING, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alGetSourcei(999, AL_LOOPING, &i);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    EXPECT_EQ(i, 5);

    alSourcei(999, 0x1234, 1);
    alSource3f(999, 0x1234, 0, 0, 0);
    // The unknown name ends the call before the count of 5 or the null array is looked at.
    alSourceUnqueueBuffers(999, 5, nullptr);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Names that are not sources or buffers are passed over: the known names in the same call are
// still deleted or queued.
TEST(TBOpenAL, UnknownNamesInAListAreSkippedAndTheOthersTaken)
{
    LoopbackAudio audio;
    ALuint sources[2] = {};
    alGenSources(2, sources);
    // The known name stands between two unknown ones, so the call has to go on past the first and
    // must not trip over the last.
    const ALuint deleteList[3] = {999, sources[0], 0};
    alDeleteSources(3, deleteList);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(TBOpenAL_FindSource(alcGetCurrentContext(), sources[0]), nullptr);
    EXPECT_NE(TBOpenAL_FindSource(alcGetCurrentContext(), sources[1]), nullptr);
    // A null list is passed over even with a count of 1; the buffer calls below treat it the same
    // way.
    alDeleteSources(1, nullptr);

    const std::vector<int16_t> pcm(10, 0);
    const ALuint buffer = MakeMono16Buffer(pcm, 48000);
    const ALuint queueList[3] = {777, buffer, 0};
    alSourceQueueBuffers(sources[1], 3, queueList);
    // The count covers the one real buffer, not the three names handed in.
    EXPECT_EQ(SourceInt(sources[1], AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(SourceInt(sources[1], AL_BUFFER), 1);
    alSourceQueueBuffers(sources[1], 1, nullptr);
    EXPECT_EQ(SourceInt(sources[1], AL_BUFFERS_QUEUED), 1);

    ALuint spare = 0;
    // This buffer was never given data or attached to a source, so nothing stands in the way of
    // its deletion.
    alGenBuffers(1, &spare);
    const ALuint bufferList[2] = {555, spare};
    alDeleteBuffers(2, bufferList);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_FALSE(alIsBuffer(spare));
    EXPECT_TRUE(alIsBuffer(buffer));
    alDeleteBuffers(1, nullptr);
    alGenBuffers(1, nullptr);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(TBOpenAL, BufferQueriesNameAnUnknownBufferAndAMissingOutValue)
{
    LoopbackAudio audio;
    const std::vector<int16_t> pcm(10, 0);
    const ALuint buffer = MakeMono16Buffer(pcm, 48000);
    ALint value = 7;
    // One buffer was made, so the next number names none. The value keeps its 7.
    alGetBufferi(buffer + 1, AL_SIZE, &value);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    EXPECT_EQ(value, 7);
    alGetBufferi(buffer, AL_SIZE, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);

    // A buffer's name is the one given last; an unknown buffer or no text changes nothing.
    alBufferName(buffer, "snd_first");
    alBufferName(buffer, nullptr);
    alBufferName(buffer + 1, "snd_other");
    EXPECT_STREQ(TBOpenAL_FindBuffer(alcGetCurrentContext(), buffer)->debugName, "snd_first");
    alBufferName(buffer, "snd_second");
    // The new text replaces the earlier one and is not added to it.
    EXPECT_STREQ(TBOpenAL_FindBuffer(alcGetCurrentContext(), buffer)->debugName, "snd_second");
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(TBOpenAL, ListenerVectorsAreSetThroughTheArrayCall)
{
    LoopbackAudio audio;
    const ALCcontext_struct* context = alcGetCurrentContext();
    const float position[3] = {1, 2, 3};
    const float velocity[3] = {4, 5, 6};
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_VELOCITY, velocity);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(context->listenerPosition[i], position[i]) << i;
        EXPECT_EQ(context->listenerVelocity[i], velocity[i]) << i;
    }
    // With the layer open a null array is an error; without it, the same call raises nothing.
    alListenerfv(AL_GAIN, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alListenerfv(AL_DIRECTION, position);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    // A position needs three numbers, so the single-value call refuses it. The gain and the
    // position set above are checked to be unchanged.
    alListenerf(AL_POSITION, 0.5f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    EXPECT_EQ(context->listenerGain, 1.0f);
    EXPECT_EQ(context->listenerPosition[0], 1.0f);
}

TEST(TBOpenAL, EightBitMonoWavImagesPlayAsEightBitMono)
{
    LoopbackAudio audio;
    // 8-bit WAV samples are unsigned with 0x80 as their middle, so these are silence, half up and
    // half down.
    const std::string pcm("\x80\xC0\x40", 3);
    const std::string image = Wav({{"fmt ", FmtBody(1, 1, 11025, 8)}, {"data", pcm}});
    const ALuint buffer = WAV_LoadBuffer(image.data(), static_cast<int64_t>(image.size()));
    ASSERT_NE(buffer, 0u);
    const SALBuffer* record = TBOpenAL_FindBuffer(alcGetCurrentContext(), buffer);
    EXPECT_EQ(record->format, AL_FORMAT_MONO8);
    // The image carries a fourth byte to pad the odd data, and it must not be counted as a frame.
    EXPECT_EQ(record->frames, 3);
    EXPECT_EQ(record->frequency, 11025);
}
