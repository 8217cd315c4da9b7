// Gamepad_Mapping: the mapping database that turns a controller's own button and axis order
// into the standard layout (face buttons, shoulders, triggers, sticks, pad, start, back). Lines
// are in the usual game-controller mapping text form, "GUID,name,key:value,...", and are found by
// the controller's product GUID.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct CDirectInputDevice;

// Where a standard control is read from.
enum GamepadMappingKind : int32_t
{
    GAMEPAD_MAPPING_NONE = 0,
    GAMEPAD_MAPPING_AXIS = 1,
    GAMEPAD_MAPPING_BUTTON = 2,
    GAMEPAD_MAPPING_HAT = 3,
};

// The standard controls, in the order of the entries.
constexpr int32_t GAMEPAD_MAPPING_ENTRIES = 21;
extern const char* const GamepadMapping_Keys[GAMEPAD_MAPPING_ENTRIES];

// Platform codes a line can name; this program runs as platform 0.
constexpr int32_t GAMEPAD_PLATFORM_WINDOWS = 0;
constexpr int32_t GAMEPAD_PLATFORM_MAC = 1;
constexpr int32_t GAMEPAD_PLATFORM_ANDROID = 4;
constexpr int32_t GAMEPAD_PLATFORM_LINUX = 6;
constexpr int32_t GAMEPAD_PLATFORM_RUNNING = GAMEPAD_PLATFORM_WINDOWS;

struct GamepadMappingEntry
{
    int32_t kind = GAMEPAD_MAPPING_NONE;
    int32_t index = -1;   // the raw axis, button or hat
    int32_t hatMask = -1; // hat bits for a hat entry
    int32_t modifiers = 0; // 1 "+" prefix, 2 "-" prefix, 4 "~" suffix (kept, not applied)
};

class CGamepadMapping
{
public:
    CGamepadMapping* next = nullptr; // the next older mapping of the database
    std::string guid;
    std::string name;
    int32_t platform = GAMEPAD_PLATFORM_RUNNING;
    int32_t inDatabase = 0; // 1 once the database owns it
    GamepadMappingEntry entries[GAMEPAD_MAPPING_ENTRIES];

    // "guid,name,platform:<name>," and then every set entry as "key:value," in entry order.
    std::string ToString() const;
};

// One line; a new mapping outside the database, or null when the line has no two commas.
CGamepadMapping* GamepadMapping_Parse(const char* line);
// Puts a mapping at the head of the database (which then owns it).
void GamepadDB_Add(CGamepadMapping* mapping);
// Every line of the text that is not a comment; the number of mappings added.
int32_t GamepadDB_Parse(const char* text, size_t length);
// A mapping file from the save area, else from the game's folder; the number added.
int32_t GamepadDB_LoadFile(const char* name);
// The newest mapping for this platform whose GUID matches the 16 bytes (as hex digits).
CGamepadMapping* GamepadDB_Find(const uint8_t guid[16]);
// The newest mapping first; null when the database is empty.
CGamepadMapping* GamepadDB_Head();
// Start-up loading: the built-in lines, "gamecontrollerdb.txt" and "SDL_GAMECONTROLLERCONFIG".
void GamepadDB_LoadAll();
// Frees every mapping (shut-down and tests).
void GamepadDB_Clear();
// The built-in mapping text.
const char* GamepadDB_BuiltinText();

// The 16 bytes as 32 lower-case hex digits, in memory order.
std::string Gamepad_GuidText(const uint8_t guid[16]);

// A device's raw values of one poll through its slot's mapping into the slot: the 17 standard
// buttons then the unused raw buttons, the 4 standard axes then the unused raw axes.
void GamepadMapping_Apply(CDirectInputDevice* device, const float* axes, const float* buttons, const int32_t* hats);
