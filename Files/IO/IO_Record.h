// IO_Record: recording the keyboard and mouse frame state of every step into a file
// ("-record FILE") and playing such a file back in place of live input ("-playback FILE").
// The file is a headerless run of 5086-byte little-endian records, one per step.
#pragma once

#include <cstddef>
#include <cstdint>

struct InputStateRecord;

constexpr size_t IO_RECORD_SIZE = 5086;

// The record of the frame state's recorded fields (the per-device pointer positions and the
// frame's UTF-8 text are not part of it).
void IO_Record_Encode(const InputStateRecord& state, uint8_t out[IO_RECORD_SIZE]);
// Writes a whole record into the frame state; the typed text is always terminated within its
// 1025 units and the cursor of mouse device 0 follows the recorded window position.
void IO_Record_Decode(const uint8_t in[IO_RECORD_SIZE], InputStateRecord* state);

// Opens the file the command line named (playback wins over recording and reads only); a file
// that cannot be opened leaves both off. A file already open is closed first.
void IO_RecordingOpen();
void IO_RecordingClose();
// Writes the frame state as one record and flushes it, when recording.
void IO_RecordFrame();
// When playing back: reads the next whole record into the frame state and returns true (also
// once the file has ended: the frame state then keeps the last record, its edges cleared by
// the update). A short or partial record ends playback. False when not playing back.
bool IO_PlaybackFrame();
bool IO_Recording();
bool IO_PlayingBack();

// Installs the four operations as the input update's services.
void IO_Record_InstallHooks();
