// IO_Record: the recording and playback file of the frame state, one 5086-byte record per
// step, written and read field by field in little-endian.
#include "Files/IO/IO_Record.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/IO/IO_Main.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_CommandLine.h"

namespace
{
// Turns the input state of a step into a fixed-size byte record and back, so that a run can be
// replayed. Opening takes the mode from the command line and keeps it, with the one file handle,
// in the statics below. The per-step functions then append InputState to the file or overwrite it
// with the next record, and leave it alone when their mode is off. Encoder and decoder must walk
// the fields in the same order, since a record carries no names or lengths.
bool s_record = false;
bool s_playback = false;
FILE* s_file = nullptr;
bool s_ended = false; // playback reached the end of the file (or a partial record)

// The record's fields in order; every size is fixed, so the offsets are too.
struct RecordWriter
{
    uint8_t* p;
    // The shifts fix the byte order whatever the host's is: 0x12345678 goes out as 78 56 34 12.
    // Moving p on by 4 is what places the next field.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            *p++ = static_cast<uint8_t>(v >> (8 * i));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Bytes(const uint8_t* from, size_t n)
    {
        std::memcpy(p, from, n);
        p += n;
    }
};

struct RecordReader
{
    const uint8_t* p;
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(*p++) << (8 * i);
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // Flag tables hold 0 or 1: any other byte reads as set.
    void Flags(uint8_t* to, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            to[i] = *p++ != 0;
    }
};

// Device 0 keeps its buttons in the mouse fields and the others use the per-device arrays, so
// entry 0 of those arrays is neither recorded nor restored.
int32_t ButtonOf(const InputStateRecord& s, int device, bool last)
{
    if (device == 0) return last ? s.mouseLastButton : s.mouseButton;
    return last ? s.deviceLastButton[device] : s.deviceButton[device];
}
void SetButtonOf(InputStateRecord* s, int device, bool last, int32_t value)
{
    if (device == 0)
        (last ? s->mouseLastButton : s->mouseButton) = value;
    else
        (last ? s->deviceLastButton[device] : s->deviceButton[device]) = value;
}

// Clearing the handle makes a repeated call harmless; IO_RecordingOpen calls this even when no
// file is open.
void Close()
{
    if (s_file) std::fclose(s_file);
    s_file = nullptr;
}
} // namespace

void IO_Record_Encode(const InputStateRecord& s, uint8_t out[IO_RECORD_SIZE])
{
    RecordWriter w{out};
    w.I32(static_cast<int32_t>(s.keyboardLastChar));
    // The text up to its terminator; the units after it are written as zeros.
    bool ended = false;
    for (int32_t i = 0; i <= IO_KEYBOARD_STRING_MAX; ++i)
    {
        // Once set, the flag stays set: the units a, b, 0, c go out as a, b, 0, 0, so leftovers of
        // a longer text do not reach the file. The last unit goes out as zero whatever it holds.
        ended = ended || i == IO_KEYBOARD_STRING_MAX || s.text[i] == 0;
        w.U32(ended ? 0 : s.text[i]);
    }
    w.I32(s.keyboardLastKey);
    w.I32(s.keyboardKey);
    w.Bytes(s.keyDown, sizeof s.keyDown);
    w.Bytes(s.keyReleased, sizeof s.keyReleased);
    w.Bytes(s.keyPressed, sizeof s.keyPressed);
    // The last buttons of all devices come first, then the current ones; the decoder depends on
    // this grouping.
    for (int d = 0; d < IO_DEVICE_COUNT; ++d)
        w.I32(ButtonOf(s, d, true));
    for (int d = 0; d < IO_DEVICE_COUNT; ++d)
        w.I32(ButtonOf(s, d, false));
    w.Bytes(s.buttonDown, sizeof s.buttonDown);
    w.Bytes(s.buttonReleased, sizeof s.buttonReleased);
    w.Bytes(s.buttonPressed, sizeof s.buttonPressed);
    w.Bytes(s.wheelUp, sizeof s.wheelUp);
    w.Bytes(s.wheelDown, sizeof s.wheelDown);
    w.I32(s.cursorX);
    w.I32(s.cursorY);
    w.I32(s.mouseWindowX);
    w.I32(s.mouseWindowY);
}

void IO_Record_Decode(const uint8_t in[IO_RECORD_SIZE], InputStateRecord* s)
{
    RecordReader r{in};
    s->keyboardLastChar = r.U32();
    for (int32_t i = 0; i <= IO_KEYBOARD_STRING_MAX; ++i)
        s->text[i] = r.U32();
    // The units are taken as they stand, so a record without a terminator would otherwise leave
    // the text open-ended.
    s->text[IO_KEYBOARD_STRING_MAX] = 0;
    s->keyboardLastKey = r.I32();
    s->keyboardKey = r.I32();
    r.Flags(s->keyDown, sizeof s->keyDown);
    r.Flags(s->keyReleased, sizeof s->keyReleased);
    r.Flags(s->keyPressed, sizeof s->keyPressed);
    for (int d = 0; d < IO_DEVICE_COUNT; ++d)
        SetButtonOf(s, d, true, r.I32());
    for (int d = 0; d < IO_DEVICE_COUNT; ++d)
        SetButtonOf(s, d, false, r.I32());
    r.Flags(s->buttonDown, sizeof s->buttonDown);
    r.Flags(s->buttonReleased, sizeof s->buttonReleased);
    r.Flags(s->buttonPressed, sizeof s->buttonPressed);
    r.Flags(s->wheelUp, sizeof s->wheelUp);
    r.Flags(s->wheelDown, sizeof s->wheelDown);
    s->cursorX = r.I32();
    s->cursorY = r.I32();
    s->mouseWindowX = r.I32();
    s->mouseWindowY = r.I32();
    // mouse_x, mouse_y and the mouse events read device 0's position: it follows the record.
    s->deviceX[0] = s->mouseWindowX;
    s->deviceY[0] = s->mouseWindowY;
}

void IO_RecordingOpen()
{
    Close();
    s_record = CommandLine.record;
    s_playback = CommandLine.playback;
    s_ended = false;
    // Without a mode or a file name both flags go off, and the per-step functions then return at
    // once.
    if (!(s_record || s_playback) || CommandLine.recordFile.empty())
    {
        s_record = s_playback = false;
        return;
    }
    // "w+b" empties an existing file, so a recording starts at its first record; "rb" needs a file
    // that exists.
    const char* mode = "w+b";
    if (s_playback)
    {
        s_record = false;
        mode = "rb";
    }
    s_file = LoadSave_fopen(CommandLine.recordFile.c_str(), mode);
    if (!s_file)
    {
        s_record = s_playback = false;
        return;
    }
    // setvbuf has to come before the first read or write on the stream.
    std::setvbuf(s_file, nullptr, _IONBF, 0);
}

void IO_RecordingClose()
{
    Close();
    s_record = s_playback = s_ended = false;
}

void IO_RecordFrame()
{
    if (!s_record || !s_file) return;
    uint8_t record[IO_RECORD_SIZE];
    IO_Record_Encode(InputState, record);
    std::fwrite(record, 1, sizeof record, s_file);
    // Flushed every step, so a run that stops abruptly still leaves its earlier steps in the file.
    std::fflush(s_file);
}

bool IO_PlaybackFrame()
{
    if (!s_playback) return false;
    if (!s_file || s_ended) return true;
    uint8_t record[IO_RECORD_SIZE];
    // With an element size of 1, fread returns the byte count, so a tail of 5085 bytes is
    // recognised as short.
    if (std::fread(record, 1, sizeof record, s_file) != sizeof record)
    {
        s_ended = true; // a partial record is not applied
        return true;
    }
    IO_Record_Decode(record, &InputState);
    // The decoder writes the typed text straight into InputState, so this notice has to follow it.
    IO_FrameTextChanged();
    return true;
}

bool IO_Recording()
{
    return s_record && s_file;
}
bool IO_PlayingBack()
{
    return s_playback;
}

void IO_Record_InstallHooks()
{
    IO_Services.recordingOpen = IO_RecordingOpen;
    IO_Services.recordingClose = IO_RecordingClose;
    IO_Services.recordFrame = IO_RecordFrame;
    IO_Services.playbackFrame = IO_PlaybackFrame;
}
