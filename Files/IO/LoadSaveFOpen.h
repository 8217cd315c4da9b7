// LoadSaveFOpen: in-memory file handles. A file opened for reading is read whole into a byte
// buffer; a file opened for writing collects its bytes in a buffer that is written to the
// save area when the handle is closed. The text, binary and game-save files use them.
#pragma once

#include <cstdint>

class IBuffer;

struct LoadSaveFile
{
    IBuffer* buffer = nullptr; // grow buffer, alignment 1; its position is the file position
    bool text = false;         // opened in text mode
    char* name = nullptr;      // written back here on close; null when only read
    bool write = false;        // the bytes are written to name on close
};

// Mode characters: 't' text, 'r' read, 'w' write, 'a' read and write from the end, '+' write.
// Reading looks in the game folder, then in the save area. Null when only reading was asked
// and the file is in neither place.
LoadSaveFile* LoadSave_OpenFile(const char* name, const char* mode);
// A read-only handle over a copy of the bytes (nothing is written back).
LoadSaveFile* LoadSave_OpenFromBytes(const void* bytes, int32_t length);
// Saves the used bytes under the name when the handle writes (true when that worked or
// nothing had to be written), then frees the handle. Null does nothing.
bool LoadSave_CloseFile(LoadSaveFile* file);

// Byte access; sizes and positions are those of the file's bytes (the buffer's used bytes).
int32_t LoadSave_Read(void* destination, int32_t elementSize, int32_t count, LoadSaveFile* file);
int32_t LoadSave_Write(const void* source, int32_t elementSize, int32_t count, LoadSaveFile* file);
// Origin 0 from the start, 1 relative, 2 from the end; any other origin only returns the
// position. Positions below 0 become 0; positions past the end are kept.
int32_t LoadSave_Seek(LoadSaveFile* file, int32_t offset, int32_t origin);
int32_t LoadSave_Tell(const LoadSaveFile* file);
int32_t LoadSave_Size(const LoadSaveFile* file);
bool LoadSave_Eof(const LoadSaveFile* file);
// At the end of the file, or the next byte is CR or LF.
bool LoadSave_Eoln(const LoadSaveFile* file);
// The next byte, advancing by one; at or past the end 255, still advancing.
int32_t LoadSave_ReadByte(LoadSaveFile* file);
// Skips blanks, then parses a number as strtod does; the bytes consumed (0 with the value 0
// and the position unchanged when nothing parses or the end was reached).
int32_t LoadSave_ReadReal(LoadSaveFile* file, double* out);
// Writes text with every LF that does not follow a CR written as CR LF; the bytes written.
int32_t LoadSave_WriteText(LoadSaveFile* file, const char* text);
