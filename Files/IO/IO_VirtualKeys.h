// IO_VirtualKeys: screen rectangles in GUI coordinates that act as a keyboard key or a mouse
// button of device 0 while a pointer is down inside them. The 128-record table, its loading
// from the options file, the per-step evaluation, the debug drawing and the saved form.
#pragma once

#include <cstdint>
#include <string>

class IniFile;
class IBuffer;

constexpr int32_t VIRTUAL_KEY_COUNT = 128;
// Only records below this index can respond: the touch mask has one bit per record.
constexpr int32_t VIRTUAL_KEY_RESPONDING = 32;
constexpr int32_t VIRTUAL_KEY_SAVE_MARKER = 852;

struct VirtualKeyRecord
{
    int16_t flags; // bit 0 in use and active, bit 1 shown; 0 free
    int16_t id;    // the record's index
    int32_t x1, y1, x2, y2; // x2 and y2 exclusive
    int32_t width, height;
    int32_t u, v;
    int32_t key;    // virtual-key code, 0 none
    int32_t button; // mouse button 1..3 of device 0, used when key is 0
};

// The table (null before IO_Init made it and after IO_End), its count, the touch mask of the
// previous step and the options' "TEXTURE" text.
extern VirtualKeyRecord* VirtualKeys;
extern int32_t VirtualKeyCount;
extern uint32_t VirtualKeyMask;
extern std::string VirtualKeyTexture;

// 128 zeroed records, each with its index as id (IO_Init).
void IO_CreateVirtualKeys();
void IO_FreeVirtualKeys();
// The first free record, or null (none free, or no table).
VirtualKeyRecord* IO_FindFreeVirtualKey();
// Frees one record; an index outside the table is ignored.
void IO_DeleteVirtualKey(int32_t index);
// Frees every record (a room ends).
void IO_ClearVirtualKeys();
// Section "IO_VIRTUAL_BUTTONS" of the options file and its "IO_BUTTON_n" entries.
void IO_LoadVirtualButtons(const IniFile* ini);
// The touch test of one step through the window-to-GUI matrix.
void IO_UpdateVirtualKeys();
// Draws the shown records as white rectangles in window pixels.
void IO_DrawVirtualKeys();
// The saved form: s32 852, s32 count, then per record s16 flags, s16 id and ten s32 values.
void IO_SaveVirtualKeysState(IBuffer* buffer);
// False, with the table unchanged, when the marker is not 852, the count is outside
// 0..128 or the records are cut short.
bool IO_LoadVirtualKeysState(IBuffer* buffer);

// Installs the table's create, free and update as the input services and the drawing as the
// main loop's.
void IO_VirtualKeys_InstallHooks();
