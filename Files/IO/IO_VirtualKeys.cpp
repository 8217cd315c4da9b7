// IO_VirtualKeys: the virtual-key table, its options-file entries, the touch test of every
// step, the debug drawing and the saved form.
#include "Files/IO/IO_VirtualKeys.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Base/IniFile.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

// Lets touches on rectangles stand in for keys and mouse buttons. Records enter the table from the
// options file or a saved state, and a record with flags 0 is free. Each update turns the pointers
// that are down into a bit mask of touched records, compares it with the previous step's mask to
// tell press, hold and release, and sets the matching flags in InputState. The table must exist
// before options are loaded, while restoring a saved state creates it when needed. The functions
// check the table pointer before they use the count, which outlives a freed table.
VirtualKeyRecord* VirtualKeys = nullptr;
int32_t VirtualKeyCount = VIRTUAL_KEY_COUNT;
uint32_t VirtualKeyMask = 0;
std::string VirtualKeyTexture;

namespace
{
constexpr const char* SECTION = "IO_VIRTUAL_BUTTONS";

// Only the text is upper-cased, so the prefix must be given in capitals. A text shorter than the
// prefix fails at its terminator, which keeps the loop inside the text.
bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (std::toupper(static_cast<unsigned char>(*text)) != *prefix) return false;
    return true;
}

// The built-in constant of that name (any letter case) as an integer; 0 when there is none.
int32_t ConstantValue(const char* name)
{
    const ScriptValue* value = Constant_FindValue(name);
    return value ? ScriptValue::ToInt32(value) : 0;
}

// A "VK_" name goes through the constant table, and an unknown one gives 0, no key. Other text
// counts by its first byte as it stands: "A" gives 65 and "a" gives 97. Button names and leading
// white space give 0.
int32_t KeyFromText(const char* text)
{
    if (!text || !*text) return 0;
    if (StartsWithNoCase(text, "VK_")) return ConstantValue(text);
    if (StartsWithNoCase(text, "MB_")) return 0;
    if (std::isspace(static_cast<unsigned char>(*text))) return 0;
    return static_cast<unsigned char>(*text);
}

int32_t ButtonFromText(const char* text)
{
    return text && StartsWithNoCase(text, "MB_") ? ConstantValue(text) : 0;
}

// Sets flags only, never clears them: a virtual key adds to real input.
void Drive(uint8_t* down, uint8_t* pressed, uint8_t* released, bool now, bool changed)
{
    // A touch lasting three steps sets pressed, then down, then down again, and released on the
    // step after. With neither now nor changed, nothing is set.
    if (now && changed) *pressed = 1;
    if (now && !changed) *down = 1;
    if (!now && changed) *released = 1;
}

// On a failed read the output keeps its old value, so callers must test the result.
bool ReadS32(IBuffer* buffer, int32_t* out)
{
    ScriptValue v;
    if (buffer->Read(buffer_s32, &v) != 0) return false;
    *out = ScriptValue::ToInt32(&v);
    return true;
}
bool ReadS16(IBuffer* buffer, int16_t* out)
{
    ScriptValue v;
    if (buffer->Read(buffer_s16, &v) != 0) return false;
    *out = static_cast<int16_t>(ScriptValue::ToInt32(&v));
    return true;
}
void WriteS32(IBuffer* buffer, int32_t value)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, value);
    buffer->Write(buffer_s32, &v);
}
void WriteS16(IBuffer* buffer, int16_t value)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, value);
    buffer->Write(buffer_s16, &v);
}
} // namespace

void IO_CreateVirtualKeys()
{
    // Freeing first lets a second call replace the table without leaking it; it also clears the
    // texture text and the touch mask.
    IO_FreeVirtualKeys();
    VirtualKeys = static_cast<VirtualKeyRecord*>(
        MemoryManager::Alloc(sizeof(VirtualKeyRecord) * VIRTUAL_KEY_COUNT, __FILE__, __LINE__, true));
    VirtualKeyCount = VIRTUAL_KEY_COUNT;
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i)
        VirtualKeys[i].id = static_cast<int16_t>(i);
    VirtualKeyMask = 0;
}

void IO_FreeVirtualKeys()
{
    MemoryManager::Free(VirtualKeys);
    VirtualKeys = nullptr;
    VirtualKeyMask = 0;
    VirtualKeyTexture.clear();
}

// The record is not claimed here: until the caller sets its flags, the next call returns the same
// one. The search runs from index 0, so the low records, which can respond to touches, fill first.
VirtualKeyRecord* IO_FindFreeVirtualKey()
{
    if (!VirtualKeys) return nullptr;
    for (int32_t i = 0; i < VirtualKeyCount; ++i)
        if (VirtualKeys[i].flags == 0) return &VirtualKeys[i];
    return nullptr;
}

void IO_DeleteVirtualKey(int32_t index)
{
    // Only the flags change; the id and the rectangle stay until the record is filled again.
    if (VirtualKeys && index >= 0 && index < VirtualKeyCount) VirtualKeys[index].flags = 0;
}

void IO_ClearVirtualKeys()
{
    if (!VirtualKeys) return;
    for (int32_t i = 0; i < VirtualKeyCount; ++i)
        VirtualKeys[i].flags = 0;
}

void IO_LoadVirtualButtons(const IniFile* ini)
{
    if (!ini) return;
    const int32_t count = ini->ReadInt(SECTION, "NUM_BUTTONS", 0);
    const char* texture = ini->ReadString(SECTION, "TEXTURE", nullptr);
    VirtualKeyTexture = texture ? texture : "";
    for (int32_t n = 0; n < count; ++n)
    {
        // The entry number n and the record index can differ, since entries go to whichever
        // records are free. Without a table this returns null and no entry is loaded.
        VirtualKeyRecord* r = IO_FindFreeVirtualKey();
        if (!r) break; // a full table skips every further entry
        char section[32];
        std::snprintf(section, sizeof section, "IO_BUTTON_%d", static_cast<int>(n));
        r->x1 = ini->ReadInt(section, "X", 0);
        r->y1 = ini->ReadInt(section, "Y", 0);
        r->width = ini->ReadInt(section, "W", 0);
        r->height = ini->ReadInt(section, "H", 0);
        r->u = ini->ReadInt(section, "U", 0);
        r->v = ini->ReadInt(section, "V", 0);
        // Added as unsigned because signed overflow is undefined. X 10 with W 50 gives x2 60, so
        // columns 10 to 59 respond; a sum that wraps to a negative x2 gives a rectangle that no
        // point can hit.
        r->x2 = static_cast<int32_t>(static_cast<uint32_t>(r->x1) + static_cast<uint32_t>(r->width));
        r->y2 = static_cast<int32_t>(static_cast<uint32_t>(r->y1) + static_cast<uint32_t>(r->height));
        r->key = KeyFromText(ini->ReadString(section, "KEY", nullptr));
        r->button = ButtonFromText(ini->ReadString(section, "BUTTON", nullptr));
        // Set last, this claims the record as active but not shown, so the debug drawing passes it
        // over.
        r->flags = 1;
    }
}

void IO_UpdateVirtualKeys()
{
    if (!VirtualKeys) return;
    const Matrix4& m = Gui.inverseView;
    // The limit also keeps the shifts by i below the 32 bits of the mask.
    const int32_t responding = VirtualKeyCount < VIRTUAL_KEY_RESPONDING ? VirtualKeyCount : VIRTUAL_KEY_RESPONDING;
    uint32_t mask = 0;
    for (int32_t p = 0; p < IO_POINTER_COUNT; ++p)
    {
        const PointerRecord& pointer = IO_PointerPrevious[p];
        if (pointer.state >= 0) continue; // bit 31: down
        const float x = static_cast<float>(pointer.x), y = static_cast<float>(pointer.y);
        // Row-vector transform: the pointer's x and y weight the first two rows, and row 3 adds
        // the translation. The rectangles are in GUI units, so the test needs the converted point.
        const int32_t gx = Real_TruncToInt32(static_cast<double>(x * m(0, 0) + y * m(1, 0) + m(3, 0)));
        const int32_t gy = Real_TruncToInt32(static_cast<double>(x * m(0, 1) + y * m(1, 1) + m(3, 1)));
        for (int32_t i = 0; i < responding; ++i)
        {
            const VirtualKeyRecord& r = VirtualKeys[i];
            // The exclusive right and bottom edges keep neighbours apart: with x ranges 0 to 50
            // and 50 to 100, x = 50 hits only the second. Overlapping records all respond. Since
            // pointers share the mask, lifting one finger is no release while another still holds
            // the same record.
            if ((r.flags & 1) && r.x1 <= gx && gx < r.x2 && r.y1 <= gy && gy < r.y2) mask |= 1u << i;
        }
    }
    for (int32_t i = 0; i < responding; ++i)
    {
        const VirtualKeyRecord& r = VirtualKeys[i];
        if (!(r.flags & 1)) continue;
        const bool now = (mask >> i) & 1u;
        // With a previous mask of binary 0101 and a new one of 0110, record 0 is released, record
        // 1 is pressed and record 2 is held.
        const bool changed = ((mask ^ VirtualKeyMask) >> i) & 1u;
        if (r.key != 0)
        {
            // A key code outside the key tables is skipped here, because it would index past them.
            // The record's button is not tried instead: a nonzero key takes precedence.
            if (r.key < 0 || r.key >= IO_KEY_COUNT) continue;
            Drive(&InputState.keyDown[r.key], &InputState.keyPressed[r.key], &InputState.keyReleased[r.key], now,
                  changed);
        }
        else if (r.button >= 1 && r.button <= IO_BUTTON_COUNT)
        {
            const int b = r.button - 1; // device 0
            Drive(&InputState.buttonDown[b], &InputState.buttonPressed[b], &InputState.buttonReleased[b], now,
                  changed);
        }
    }
    // Stored only after the loop, which still needs the previous step's mask to find changes.
    VirtualKeyMask = mask;
}

void IO_DrawVirtualKeys()
{
    if (!VirtualKeys) return;
    // The vertex space is reserved in one piece, so the shown records are counted first; the
    // drawing loop must use the same test or it would write a different number of vertices than
    // was reserved.
    int32_t shown = 0;
    for (int32_t i = 0; i < VirtualKeyCount; ++i)
        if (VirtualKeys[i].flags & 2) ++shown;
    if (shown == 0) return;

    int32_t x0, y0, x1, y1;
    Window_GetAppSurfaceRect(&x0, &y0, &x1, &y1);
    const float ww = static_cast<float>(g_Display.windowWidth);
    const float wh = static_cast<float>(g_Display.windowHeight);
    // A negative GUI size stands for the window's own size.
    const float guiW = Gui.width < 0 ? ww : Gui.width;
    const float guiH = Gui.height < 0 ? wh : Gui.height;
    // The image is taken to have equal margins on both sides. With a window 1000 wide, x0 100 and
    // a GUI width of 400, gx 200 maps to 100 + 0.5 * 800 = 500.
    auto toX = [&](int32_t gx) { return static_cast<float>(x0) + static_cast<float>(gx) / guiW * (ww - 2.0f * static_cast<float>(x0)); };
    auto toY = [&](int32_t gy) { return static_cast<float>(y0) + static_cast<float>(gy) / guiH * (wh - 2.0f * static_cast<float>(y0)); };

    DebugOverlay_BeginDraw();
    // Six vertices make the two triangles of a rectangle, so three shown records reserve 18. If
    // the reservation fails, nothing is written but the overlay is still ended, which keeps begin
    // and end paired.
    auto* v = static_cast<GR_VertexColour*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, nullptr, GR_FORMAT_COLOUR, shown * 6));
    if (v)
    {
        constexpr uint32_t WHITE = 0xFFFFFFFFu;
        constexpr float Z = 0.5f;
        for (int32_t i = 0; i < VirtualKeyCount; ++i)
        {
            const VirtualKeyRecord& r = VirtualKeys[i];
            if (!(r.flags & 2)) continue;
            const float l = toX(r.x1), t = toY(r.y1), rt = toX(r.x2), b = toY(r.y2);
            *v++ = {l, t, Z, WHITE};
            *v++ = {rt, t, Z, WHITE};
            *v++ = {rt, b, Z, WHITE};
            *v++ = {rt, b, Z, WHITE};
            *v++ = {l, b, Z, WHITE};
            *v++ = {l, t, Z, WHITE};
        }
    }
    DebugOverlay_EndDraw();
}

void IO_SaveVirtualKeysState(IBuffer* buffer)
{
    if (!buffer) return;
    WriteS32(buffer, VIRTUAL_KEY_SAVE_MARKER);
    // Without a table the count is written as 0, so the loader still finds a complete, empty form.
    const int32_t count = VirtualKeys ? VirtualKeyCount : 0;
    WriteS32(buffer, count);
    for (int32_t i = 0; i < count; ++i)
    {
        const VirtualKeyRecord& r = VirtualKeys[i];
        WriteS16(buffer, r.flags);
        WriteS16(buffer, r.id);
        // This order must match the field list in IO_LoadVirtualKeysState, as the values are
        // stored without names.
        for (int32_t value : {r.x1, r.y1, r.x2, r.y2, r.width, r.height, r.u, r.v, r.key, r.button})
            WriteS32(buffer, value);
    }
}

bool IO_LoadVirtualKeysState(IBuffer* buffer)
{
    if (!buffer) return false;
    int32_t marker = 0, count = 0;
    if (!ReadS32(buffer, &marker) || marker != VIRTUAL_KEY_SAVE_MARKER) return false;
    // The table has room for 128 records; a larger (or negative) count is refused.
    if (!ReadS32(buffer, &count) || count < 0 || count > VIRTUAL_KEY_COUNT) return false;
    // The records are read into a temporary list first, so data that ends early leaves the live
    // table as it was.
    std::vector<VirtualKeyRecord> records(static_cast<size_t>(count));
    for (VirtualKeyRecord& r : records)
    {
        int32_t* fields[] = {&r.x1, &r.y1, &r.x2, &r.y2, &r.width, &r.height, &r.u, &r.v, &r.key, &r.button};
        if (!ReadS16(buffer, &r.flags) || !ReadS16(buffer, &r.id)) return false;
        for (int32_t* field : fields)
            if (!ReadS32(buffer, field)) return false;
    }
    // This must come before the copy and the new count, since creating the table sets the count to
    // 128.
    if (!VirtualKeys) IO_CreateVirtualKeys();
    for (int32_t i = 0; i < count; ++i)
        VirtualKeys[i] = records[static_cast<size_t>(i)];
    // The restored count also bounds later searches: after loading 10 records,
    // IO_FindFreeVirtualKey looks at those 10 only, until the table is created again.
    VirtualKeyCount = count;
    return true;
}

void IO_VirtualKeys_InstallHooks()
{
    // These functions are reached through the hooks, so they must be installed before the input
    // start-up calls the create service.
    IO_Services.virtualKeysCreate = IO_CreateVirtualKeys;
    IO_Services.virtualKeysFree = IO_FreeVirtualKeys;
    IO_Services.virtualKeysUpdate = IO_UpdateVirtualKeys;
    Mainloop.drawVirtualKeys = IO_DrawVirtualKeys;
}
