// Gamepad_Mapping: the mapping database, its parser and writer, and the mapping of raw values.
#include "Files/IO/Gamepad_Mapping.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Files/Support/Support_Console.h"

// Turns lines of controller mapping text into a linked list of mappings, and uses a slot's mapping
// to rearrange a device's raw values into the standard layout. Text from the built-in lines, a
// file or the environment is split into lines, parsed, and put at the head of one shared list, so
// lookups by GUID meet the newest mapping first. On a poll, the slot's mapping says where to read
// each standard control, and raw inputs not marked as used are appended. The order of this table
// is the order of the entries, which writing and applying index by position.
const char* const GamepadMapping_Keys[GAMEPAD_MAPPING_ENTRIES] = {
    "a",      "b",         "x",          "y",     "leftshoulder", "rightshoulder", "lefttrigger",
    "righttrigger", "guide", "start",   "leftstick", "rightstick", "dpup",  "dpdown",
    "dpleft", "dpright",   "leftx",      "lefty", "rightx",       "righty",        "back",
};

namespace
{
// Head of the list, linked through next from newest to oldest. The list owns its mappings, and
// they stay allocated until GamepadDB_Clear.
CGamepadMapping* s_head = nullptr;

// The mappings of the controllers this program knows, in the raw order the input layer reports
// them on this system (the kernel's event order: face buttons, shoulders, triggers, select,
// start, mode, stick buttons; axes x, y, z, rx, ry, rz; the pad as hat 0).
const char BUILTIN_TEXT[] =
    "# Built-in controller mappings\n"
    "6d0416c2000000000000504944564944,Generic DirectInput Controller,a:b1,b:b2,back:b8,dpdown:h0.4,"
    "dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:b6,leftx:a0,lefty:a1,"
    "rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,"
    "platform:Windows,\n"
    "4c05c405000000000000504944564944,Sony DualShock 4,a:b0,b:b1,x:b3,y:b2,back:b8,guide:b10,start:b9,"
    "leftshoulder:b4,rightshoulder:b5,lefttrigger:a2,righttrigger:a5,leftstick:b11,rightstick:b12,"
    "leftx:a0,lefty:a1,rightx:a3,righty:a4,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,"
    "platform:Windows,\n"
    "4c05cc09000000000000504944564944,Sony DualShock 4,a:b0,b:b1,x:b3,y:b2,back:b8,guide:b10,start:b9,"
    "leftshoulder:b4,rightshoulder:b5,lefttrigger:a2,righttrigger:a5,leftstick:b11,rightstick:b12,"
    "leftx:a0,lefty:a1,rightx:a3,righty:a4,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,"
    "platform:Windows,\n"
    "4c05a00b000000000000504944564944,Sony DualShock 4 Wireless Adaptor,a:b0,b:b1,x:b3,y:b2,back:b8,"
    "guide:b10,start:b9,leftshoulder:b4,rightshoulder:b5,lefttrigger:a2,righttrigger:a5,leftstick:b11,"
    "rightstick:b12,leftx:a0,lefty:a1,rightx:a3,righty:a4,dpup:h0.1,dpright:h0.2,dpdown:h0.4,"
    "dpleft:h0.8,platform:Windows,\n"
    "4c05e60c000000000000504944564944,Sony DualSense,a:b0,b:b1,x:b3,y:b2,back:b8,guide:b10,start:b9,"
    "leftshoulder:b4,rightshoulder:b5,lefttrigger:a2,righttrigger:a5,leftstick:b11,rightstick:b12,"
    "leftx:a0,lefty:a1,rightx:a3,righty:a4,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,"
    "platform:Windows,\n"
    "4c056802000000000000504944564944,PS3 DualShock,a:b0,b:b1,x:b3,y:b2,back:b8,guide:b10,start:b9,"
    "leftshoulder:b4,rightshoulder:b5,lefttrigger:a2,righttrigger:a5,leftstick:b11,rightstick:b12,"
    "leftx:a0,lefty:a1,rightx:a3,righty:a4,dpup:b13,dpdown:b14,dpleft:b15,dpright:b16,"
    "platform:Windows,\n";

// Digits from *p as a number (at most 6 of them count; later ones are passed over so the
// number stays small); false when there is none.
bool ReadNumber(const char** p, int32_t* out)
{
    const char* s = *p;
    // Failing here leaves both *p and *out as they were; a minus sign is not a digit, so a number
    // read here is never negative.
    if (*s < '0' || *s > '9') return false;
    int32_t n = 0;
    int digits = 0;
    while (*s >= '0' && *s <= '9')
    {
        // The seventh digit and later ones still move the pointer but add nothing: "1234567" gives
        // 123456, with *p after the 7.
        if (digits++ < 6) n = n * 10 + (*s - '0');
        ++s;
    }
    *p = s;
    *out = n;
    return true;
}

// Reads one value such as "b4", "a2" or "h0.8" into an entry. The result is built in a local and
// copied only on success, so a bad value is reported and leaves the entry with what it held
// before. When a key is repeated in a line, its last readable value wins.
void ParseValue(GamepadMappingEntry* entry, const std::string& value)
{
    GamepadMappingEntry e;
    const char* p = value.c_str();
    if (*p == '+')
        e.modifiers |= 1, ++p;
    else if (*p == '-')
        e.modifiers |= 2, ++p;
    char type = *p;
    bool ok = false;
    if (type == 'a' || type == 'b')
    {
        ++p;
        ok = ReadNumber(&p, &e.index);
        e.kind = type == 'a' ? GAMEPAD_MAPPING_AXIS : GAMEPAD_MAPPING_BUTTON;
        // The suffix is looked for right after the axis number, so "a5~" gives index 5 with
        // modifier 4. Other text after the number is ignored.
        if (ok && type == 'a' && *p == '~') e.modifiers |= 4;
    }
    else if (type == 'h')
    {
        // "h<hat>.<mask>": the hat index is one digit.
        if (p[1] >= '0' && p[1] <= '9' && p[2] != '\0')
        {
            // For "h0.4" the index comes from p[1] and the mask from p + 3, giving hat 0 and mask
            // 4. The test that p[2] is not the terminator keeps p + 3 inside the string. A
            // two-digit hat such as "h10.1" fails, as the mask would then start at the dot.
            e.index = p[1] - '0';
            const char* m = p + 3;
            ok = ReadNumber(&m, &e.hatMask);
            e.kind = GAMEPAD_MAPPING_HAT;
        }
    }
    if (!ok)
    {
        DebugConsole->Printf("Unable to parse gamepad mapping value - %s", value.c_str());
        return;
    }
    *entry = e;
}

// Names are compared without case; text that is none of the three names, empty text included,
// counts as Windows.
int32_t PlatformOf(const std::string& value)
{
    const char* v = value.c_str();
    if (strcasecmp(v, "mac os x") == 0) return GAMEPAD_PLATFORM_MAC;
    if (strcasecmp(v, "linux") == 0) return GAMEPAD_PLATFORM_LINUX;
    if (strcasecmp(v, "android") == 0) return GAMEPAD_PLATFORM_ANDROID;
    return GAMEPAD_PLATFORM_WINDOWS;
}

// Windows lines are usable on every build. Linux builds accept Linux lines too; elsewhere the two
// constants are equal and the second test adds nothing.
bool PlatformUsable(int32_t platform)
{
    return platform == GAMEPAD_PLATFORM_RUNNING || platform == GAMEPAD_PLATFORM_HOST;
}

// A line's GUID against the input layer's own GUID of a device, both as hex digits. Digits 4 to
// 7 hold a checksum of the device's name; a line that leaves them zero was written for every
// name, as the shared databases write their lines.
bool SystemGuidMatches(const std::string& line, const std::string& device)
{
    // The length test must come first: compare and replace at position 4 throw on a shorter
    // string.
    if (line.size() != 32 || device.size() != 32) return false;
    if (strcasecmp(line.c_str(), device.c_str()) == 0) return true;
    // The wildcard works one way only. A line with zeros in digits 4 to 7 matches a device with
    // "a1b2" there, but a line with "a1b2" does not match a device with zeros.
    if (line.compare(4, 4, "0000") != 0) return false;
    std::string blind = device;
    blind.replace(4, 4, "0000");
    return strcasecmp(line.c_str(), blind.c_str()) == 0;
}

// Each name returned here must be one that PlatformOf maps back to the same code, so that text
// from ToString keeps its platform when parsed again.
const char* PlatformName(int32_t platform)
{
    switch (platform)
    {
    case GAMEPAD_PLATFORM_MAC: return "Mac OS X";
    case GAMEPAD_PLATFORM_ANDROID: return "android";
    case GAMEPAD_PLATFORM_LINUX: return "linux";
    default: return "Windows";
    }
}

// A raw value by entry for a button (axis entries scale -1..1 to 0..1).
float ReadForButton(const GamepadMappingEntry& e, const CDirectInputDevice* d, const float* axes,
                    const float* buttons, const int32_t* hats, std::vector<char>& buttonUsed)
{
    switch (e.kind)
    {
    case GAMEPAD_MAPPING_AXIS:
        // A trigger reported as an axis rests at -1 and gives 0; the middle 0 gives 0.5 and full
        // travel 1 gives 1. Only the upper bound needs a test, since a parsed entry has an index
        // of 0 or more. The axis is not marked as used, so its raw value also appears among the
        // extra axes.
        return e.index < d->axisCount ? (axes[e.index] + 1.0f) * 0.5f : 0.0f;
    case GAMEPAD_MAPPING_BUTTON:
        if (e.index >= d->buttonCount) return 0.0f;
        // Marked only after the range test, because the vector has exactly buttonCount elements.
        buttonUsed[static_cast<size_t>(e.index)] = 1;
        return buttons[e.index];
    case GAMEPAD_MAPPING_HAT:
        // The mask picks single directions out of the hat bits. With the built-in masks 1 for up
        // and 2 for right, a hat value of 3 presses both dpup and dpright.
        return e.index < d->povCount && (hats[e.index] & e.hatMask) != 0 ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

// The counterpart of ReadForButton for the four stick axes: an axis value passes through unscaled
// and is marked as used, while a button or hat gives its value without being marked.
float ReadForAxis(const GamepadMappingEntry& e, const CDirectInputDevice* d, const float* axes,
                  const float* buttons, const int32_t* hats, std::vector<char>& axisUsed)
{
    switch (e.kind)
    {
    case GAMEPAD_MAPPING_AXIS:
        if (e.index >= d->axisCount) return 0.0f;
        axisUsed[static_cast<size_t>(e.index)] = 1;
        return axes[e.index];
    case GAMEPAD_MAPPING_BUTTON:
        return e.index < d->buttonCount ? buttons[e.index] : 0.0f;
    case GAMEPAD_MAPPING_HAT:
        return e.index < d->povCount && (hats[e.index] & e.hatMask) != 0 ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}
} // namespace

std::string CGamepadMapping::ToString() const
{
    std::string out = guid + "," + name + ",platform:" + PlatformName(platform) + ",";
    for (int32_t i = 0; i < GAMEPAD_MAPPING_ENTRIES; ++i)
    {
        const GamepadMappingEntry& e = entries[i];
        switch (e.kind)
        {
        case GAMEPAD_MAPPING_AXIS: out += std::string(GamepadMapping_Keys[i]) + ":a" + std::to_string(e.index) + ","; break;
        case GAMEPAD_MAPPING_BUTTON: out += std::string(GamepadMapping_Keys[i]) + ":b" + std::to_string(e.index) + ","; break;
        case GAMEPAD_MAPPING_HAT:
            out += std::string(GamepadMapping_Keys[i]) + ":h" + std::to_string(e.index) + "." + std::to_string(e.hatMask) + ",";
            break;
        default: break;
        }
    }
    return out;
}

// The caller owns the result until it is handed to GamepadDB_Add. Only a null line or a missing
// comma gives null; unknown keys are skipped and bad values reported, and the mapping is still
// returned.
CGamepadMapping* GamepadMapping_Parse(const char* line)
{
    if (!line) return nullptr;
    // Work on a copy; every field is an owned string, so no field can run past its end.
    const std::string text(line);
    size_t first = text.find(',');
    if (first == std::string::npos) return nullptr;
    size_t second = text.find(',', first + 1);
    if (second == std::string::npos) return nullptr;
    auto* mapping = new CGamepadMapping();
    mapping->guid = text.substr(0, first);
    // In "g,n,a:b1" the commas are at 1 and 3, so the name is one character from position 2 and
    // the items start at position 4.
    mapping->name = text.substr(first + 1, second - first - 1);
    size_t pos = second + 1;
    while (pos < text.size())
    {
        size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(pos, end - pos);
        pos = end + 1;
        size_t colon = item.find(':');
        // An item without a colon ends the parsing, so an empty item between two commas drops
        // whatever follows it. A single trailing comma is harmless, as pos has then reached the
        // end of the text.
        if (colon == std::string::npos) break;
        std::string key = item.substr(0, colon);
        std::string value = item.substr(colon + 1);
        // Handled before the empty-value test and outside the key table, since the platform
        // belongs to the whole mapping and not to an entry.
        if (strcasecmp(key.c_str(), "platform") == 0)
        {
            mapping->platform = PlatformOf(value);
            continue;
        }
        if (value.empty()) continue;
        for (int32_t i = 0; i < GAMEPAD_MAPPING_ENTRIES; ++i)
        {
            if (strcasecmp(key.c_str(), GamepadMapping_Keys[i]) == 0)
            {
                ParseValue(&mapping->entries[i], value);
                break;
            }
        }
    }
    return mapping;
}

bool GamepadMapping_CanMatch(const CGamepadMapping* mapping)
{
    if (!mapping || !PlatformUsable(mapping->platform) || mapping->guid.size() != 32) return false;
    // The cast matters: isxdigit is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char c : mapping->guid)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

void GamepadDB_ReportUnmatchable(int32_t count, const char* firstLine)
{
    if (count <= 0) return;
    if (count == 1)
        DebugConsole->Printf("Gamepad mapping for another platform or GUID form, never used - %s\n",
                             firstLine ? firstLine : "");
    else
        DebugConsole->Printf(
            "%d gamepad mappings for another platform or GUID form, never used; the first - %s\n", count,
            firstLine ? firstLine : "");
}

// The mapping must come from new, because GamepadDB_Clear deletes it, and must not be in the list
// already: adding the head again would link it to itself and lookups could loop forever. Equal
// GUIDs are allowed, the newer one hiding the older.
void GamepadDB_Add(CGamepadMapping* mapping)
{
    if (!mapping) return;
    mapping->inDatabase = 1;
    mapping->next = s_head;
    s_head = mapping;
}

int32_t GamepadDB_Parse(const char* text, size_t length)
{
    if (!text) return 0;
    int32_t added = 0, unmatchable = 0;
    std::string firstUnmatchable;
    size_t pos = 0;
    while (pos < length)
    {
        // A line ends at a CR or LF (a run of them ends it once) or at the end of the text.
        size_t end = pos;
        while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
        // The line is copied by length, so the text needs no terminator of its own.
        std::string line(text + pos, end - pos);
        while (end < length && (text[end] == '\r' || text[end] == '\n')) ++end;
        pos = end;
        if (line.empty() || line[0] == '#') continue;
        // A NUL inside the text ends the line's content.
        line.resize(std::strlen(line.c_str()));
        CGamepadMapping* mapping = GamepadMapping_Parse(line.c_str());
        if (!mapping)
        {
            DebugConsole->Printf("Unable to parse mapping string - %s\n", line.c_str());
            continue;
        }
        // The count goes up for each unmatchable line, but the text is kept only while the count
        // is still 0, which makes it the first one.
        if (!GamepadMapping_CanMatch(mapping) && unmatchable++ == 0) firstUnmatchable = line;
        GamepadDB_Add(mapping);
        ++added;
    }
    GamepadDB_ReportUnmatchable(unmatchable, firstUnmatchable.c_str());
    return added;
}

int32_t GamepadDB_LoadFile(const char* name)
{
    if (!name) return 0;
    int size = 0;
    char* data = nullptr;
    // A file in the save area replaces the bundled one completely; if it exists but cannot be
    // read, the bundled file is not tried.
    if (LoadSave_SaveFileExists(name))
        data = LoadSave_ReadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name))
        data = LoadSave_ReadBundleFile(name, &size);
    if (!data) return 0;
    // A negative size must not reach the cast, where it would become a huge length.
    int32_t added = GamepadDB_Parse(data, size > 0 ? static_cast<size_t>(size) : 0);
    MemoryManager::Free(data);
    return added;
}

std::string Gamepad_GuidText(const uint8_t guid[16])
{
    static const char digits[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i)
    {
        // The high half of the byte comes first: 0x4c becomes '4' then 'c'.
        out[static_cast<size_t>(2 * i)] = digits[guid[i] >> 4];
        out[static_cast<size_t>(2 * i + 1)] = digits[guid[i] & 15];
    }
    return out;
}

CGamepadMapping* GamepadDB_Find(const uint8_t guid[16])
{
    return GamepadDB_FindDevice(guid, nullptr);
}

CGamepadMapping* GamepadDB_FindDevice(const uint8_t productGuid[16], const uint8_t* systemGuid)
{
    const std::string product = Gamepad_GuidText(productGuid);
    const std::string system = systemGuid ? Gamepad_GuidText(systemGuid) : std::string();
    // Both GUID forms are tried on each mapping before moving to the next, so age decides and not
    // the form: a newer match by system GUID beats an older one by product GUID.
    for (CGamepadMapping* m = s_head; m; m = m->next)
    {
        if (!PlatformUsable(m->platform)) continue;
        if (strcasecmp(m->guid.c_str(), product.c_str()) == 0) return m;
        if (systemGuid && SystemGuidMatches(m->guid, system)) return m;
    }
    return nullptr;
}

CGamepadMapping* GamepadDB_Head() { return s_head; }

const char* GamepadDB_BuiltinText() { return BUILTIN_TEXT; }

// The order sets the precedence. Later additions are found first, so the environment variable
// overrides the file, and the file overrides the built-in lines. The list is not emptied
// beforehand, so a second call without GamepadDB_Clear adds everything again.
void GamepadDB_LoadAll()
{
    GamepadDB_Parse(BUILTIN_TEXT, sizeof BUILTIN_TEXT - 1);
    GamepadDB_LoadFile("gamecontrollerdb.txt");
    // The variable may hold several lines, as the shared databases and launchers write it.
    if (const char* env = std::getenv("SDL_GAMECONTROLLERCONFIG")) GamepadDB_Parse(env, std::strlen(env));
}

// Pointers taken from the database, by a lookup or from its head, are invalid afterwards. The next
// pointer is read before the delete that destroys it.
void GamepadDB_Clear()
{
    while (s_head)
    {
        CGamepadMapping* next = s_head->next;
        delete s_head;
        s_head = next;
    }
}

// The arrays must hold at least the device's axisCount, buttonCount and povCount values. Without a
// slot or a mapping nothing is written.
void GamepadMapping_Apply(CDirectInputDevice* device, const float* axes, const float* buttons, const int32_t* hats)
{
    if (!device || !device->slot) return;
    CGamepad* slot = device->slot;
    const CGamepadMapping* mapping = slot->GetMapping();
    if (!mapping) return;
    // A negative count is raised to 0 first, as the cast would otherwise ask for an enormous
    // vector.
    std::vector<char> buttonUsed(static_cast<size_t>(std::max(device->buttonCount, 0)), 0);
    std::vector<char> axisUsed(static_cast<size_t>(std::max(device->axisCount, 0)), 0);
    std::vector<float> outButtons(17, 0.0f);
    std::vector<float> outAxes(4, 0.0f);
    for (int32_t i = 0; i < 16; ++i)
        outButtons[static_cast<size_t>(i)] = ReadForButton(mapping->entries[i], device, axes, buttons, hats, buttonUsed);
    // "back" is the last key, at entry 20 after the four stick axes, yet it becomes standard
    // button 16. Moving a key in the table means changing these positions too.
    outButtons[16] = ReadForButton(mapping->entries[20], device, axes, buttons, hats, buttonUsed);
    for (int32_t i = 0; i < 4; ++i)
        outAxes[static_cast<size_t>(i)] = ReadForAxis(mapping->entries[16 + i], device, axes, buttons, hats, axisUsed);
    // Runs after all standard controls are read, since only then are the marks complete. A
    // 13-button pad with the built-in DualShock 4 line uses all but raw buttons 6 and 7, which
    // become buttons 17 and 18, for 19 in total.
    for (size_t i = 0; i < buttonUsed.size(); ++i)
        if (!buttonUsed[i]) outButtons.push_back(buttons[i]);
    for (size_t i = 0; i < axisUsed.size(); ++i)
        if (!axisUsed[i]) outAxes.push_back(axes[i]);
    const int32_t nb = static_cast<int32_t>(outButtons.size());
    const int32_t na = static_cast<int32_t>(outAxes.size());
    slot->Resize(nb, na);
    slot->SetValues(outButtons.data(), nb, outAxes.data(), na);
}
