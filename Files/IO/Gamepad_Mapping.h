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

// Platform codes a line can name; this program runs as platform 0. On Linux the lines marked
// for Linux apply as well: they name controllers by the input layer's own GUIDs, as the mapping
// databases of Linux users do.
constexpr int32_t GAMEPAD_PLATFORM_WINDOWS = 0;
constexpr int32_t GAMEPAD_PLATFORM_MAC = 1;
constexpr int32_t GAMEPAD_PLATFORM_ANDROID = 4;
constexpr int32_t GAMEPAD_PLATFORM_LINUX = 6;
constexpr int32_t GAMEPAD_PLATFORM_RUNNING = GAMEPAD_PLATFORM_WINDOWS;
#if defined(__linux__)
constexpr int32_t GAMEPAD_PLATFORM_HOST = GAMEPAD_PLATFORM_LINUX;
#else
constexpr int32_t GAMEPAD_PLATFORM_HOST = GAMEPAD_PLATFORM_RUNNING;
#endif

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
// Whether the mapping can ever be found here: its platform is the running one or this
// system's, and its GUID is 32 hex digits.
bool GamepadMapping_CanMatch(const CGamepadMapping* mapping);
// Prints, once for a set of `count` lines that can never match, the first of them.
void GamepadDB_ReportUnmatchable(int32_t count, const char* firstLine);
// Puts a mapping at the head of the database (which then owns it).
void GamepadDB_Add(CGamepadMapping* mapping);
// Every line of the text that is not a comment; the number of mappings added. Lines that can
// never match are added too, and reported in one message.
int32_t GamepadDB_Parse(const char* text, size_t length);
// A mapping file from the save area, else from the game's folder; the number added.
int32_t GamepadDB_LoadFile(const char* name);
// The newest mapping for this platform whose GUID matches the 16 bytes (as hex digits).
CGamepadMapping* GamepadDB_Find(const uint8_t guid[16]);
// The newest mapping, of the running platform or this system's, whose GUID is the product
// GUID or the input layer's own GUID of the device (null: none). A line that leaves the own
// GUID's name checksum (bytes 2 and 3) zero matches whatever checksum the device has.
CGamepadMapping* GamepadDB_FindDevice(const uint8_t productGuid[16], const uint8_t* systemGuid);
// The newest mapping first; null when the database is empty.
CGamepadMapping* GamepadDB_Head();
// Start-up loading: the built-in lines, "gamecontrollerdb.txt" and every line of
// "SDL_GAMECONTROLLERCONFIG".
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
