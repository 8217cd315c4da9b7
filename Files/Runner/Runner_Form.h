// Runner_Form: the game-data image, its chunk walker, the general information and the
// values of it that other modules read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Runner/Runner_Reader.h"

// The general information's 64-bit option mask (all ones for data that carries none).
extern uint64_t GameInfoOptionMask;
// Bit 57 of the option mask: the collision pair list is always built.
constexpr uint64_t GAMEINFO_OPTION_COLLISION_PAIRS = 1ull << 57;

// Flags word of the general information.
constexpr uint32_t GAMEINFO_FLAG_FULLSCREEN = 0x1;
constexpr uint32_t GAMEINFO_FLAG_KEEP_ASPECT = 0x10;
constexpr uint32_t GAMEINFO_FLAG_SHOW_CURSOR = 0x20;
constexpr uint32_t GAMEINFO_FLAG_SIZEABLE = 0x40;
constexpr uint32_t GAMEINFO_FLAG_STEAM = 0x1000;
constexpr uint32_t GAMEINFO_FLAG_ROAMING_SAVE = 0x2000;
constexpr uint32_t GAMEINFO_FLAG_BORDERLESS = 0x4000;
constexpr uint32_t GAMEINFO_FLAG_GENERATIONAL_GC = 0x8000;

// What the general-information chunk gives (texts point into the image).
struct GameInfoRecord
{
    bool read = false;                 // set by GeneralInfo_Load
    const uint8_t* chunk = nullptr;    // the chunk data inside the image
    uint8_t noDebugger = 0;
    uint8_t version = 0;
    const char* fileName = nullptr;
    const char* configName = nullptr;
    const char* projectName = nullptr;
    const char* displayName = nullptr; // "Made with Pondrel" when the data names none
    uint32_t instanceIdCounter = 0;
    uint32_t tileIdCounter = 0;
    uint32_t gameId = 0;
    uint8_t identifier[16] = {};
    uint32_t major = 0;
    uint32_t width = 800, height = 480, flags = 2;
    uint32_t reserved72 = 0;
    uint8_t reserved76[16] = {};
    int64_t value104 = 0;
    uint32_t steamAppId = 0;
    uint32_t value124 = 6502;
    float gameSpeed = 0; // version 14 and version-2 data
    bool generationalGC = false;
};
extern GameInfoRecord GameInfo;
// The room order of the general information (room indices).
extern int32_t* GameInfoRoomOrder;
extern int32_t GameInfoRoomOrderCount;
// Set whenever the Steam switch is on ("-steam", flag 0x1000, or a child game).
extern bool SteamSwitch;

// The loaded image (kept for the whole run; records point into it).
extern uint8_t* GameDataImage;
extern size_t GameDataSize;
extern GameDataReader GameDataView; // the reader over the loaded image

// Chunks the walker keeps.
extern const uint8_t* TexturePageEntriesChunk; // "TPAG" data, null when none
extern uint32_t TexturePageEntriesSize;
extern int32_t* TextureIds; // one per "TXTR" record
extern int32_t TextureIdCount;
extern int32_t GlobalInitCount; // "GLOB"
extern const uint8_t* GlobalInitList;
extern int32_t GameEndCount; // "GMEN"
extern const uint8_t* GameEndList;
// A chunk of a service that reads it in a later step (kept by the walk, bounds checked).
bool GameData_FindChunk(const char* tag, const uint8_t** data, uint32_t* size);
// Code index i of a kept index list (false outside it).
bool GameData_ListEntry(const uint8_t* list, int32_t count, int32_t i, int32_t* out);

// A chunk reader's word on the record it refuses ("sprite 3 (spr_x): ..."): the walk prints
// it after the damaged chunk's tag. The first detail of a chunk is kept.
void GameData_Damaged(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The count of a chunk's counted list of 4-byte entries at `at`, as r.CountedList over the
// chunk's size; false, with the chunk's damage noted, when the count does not fit it or is
// above maxCount.
bool GameData_ChunkCount(const GameDataReader& r, uint64_t at, uint32_t size, uint32_t* count,
                         uint32_t maxCount = UINT32_MAX);
// Text for messages: bytes that do not print are written as \xNN (in names a valid UTF-8
// sequence prints as it is; tags are plain ASCII).
std::string GameData_Printable(const char* text, size_t length, bool tag);
std::string GameData_Printable(const char* text);

// The debug side file's kept chunks (null when none).
extern uint8_t* DebugInfoImage;
extern size_t DebugInfoSize;
extern const uint8_t* DebugInfoDBGI;
extern const uint8_t* DebugInfoScripts;
extern const uint8_t* DebugInfoInstances;
extern uint32_t DebugInfoInstanceCount;

// Sets the game file's path (Runner.gameFilePath; "" for null).
void GameData_SetFilePath(const char* path);
// The runner's options file ("options.ini" beside the game file; null when there is none).
class IniFile;
extern IniFile* RunnerOptionsIni;

// Whether the image is a container whose size word is its size - 8 ("FORM" either way round).
bool GameData_ContainerValid(const uint8_t* data, size_t size);

// Why an image is not a valid container ("Error on load\n..." text for the report).
void GameData_ContainerProblem(const uint8_t* data, size_t size, char* text, size_t capacity);

// Empty chunks. The first walk over an image notes every long run of empty chunks (and counts
// all of them), so that every later walk jumps over a run in one step: a file made of millions
// of empty chunks is walked once. GameData_SkipEmptyChunks gives the offset after the run that
// starts at `at`, or `at` itself. A SIGTERM while loading stops the walk: the walkers then end
// early (GameData_LoadStopped) and the runner ends the process.
uint64_t GameData_SkipEmptyChunks(const uint8_t* data, size_t size, uint64_t at);
uint64_t GameData_EmptyChunkCount(const uint8_t* data, size_t size);
bool GameData_LoadStopped();
void GameData_ForgetEmptyChunks();

// Reads the game file (Runner.gameFilePath) whole, with "options.ini" and the debug side
// file beside it. Without a readable file: "Unable to find game!!: %s" and exit code 1 (a
// child game ends instead). Returns false (the caller does not use the result).
bool RunnerLoadGame();
// Takes an image (memory-manager block, or copied when copy is set) as the loaded game data.
bool GameData_SetImage(const uint8_t* data, size_t size, bool copy);
// The second walk over the loaded image.
bool LoadGameData();
// Resets the managers, sets up the variables and hands every chunk to its reader.
bool GameData_WalkChunks(uint8_t* data, size_t size);
// After the walk, with the generational collector on: the global object's property
// "resource", a plain script object with one real property per existing object, sprite,
// legacy sound, audio asset (none while audio is switched off), background, path, font,
// timeline, script, room and shader (in that order of kinds, a later kind's name replacing an
// earlier one's), named by the resource's name and holding its index. The names and "resource"
// itself are enumerable only.
void JS_BuildResourceObject();
bool GeneralInfo_Load(const uint8_t* chunk, uint32_t size);
bool Textures_LoadChunk(const uint8_t* chunk, uint32_t size);
bool DebugInfo_Load(uint8_t* data, size_t size);
bool Graphics_Start();
// The loading half of the game set-up: the walk ("Failed to load the game\n" to the debug
// console when it fails), then the resource preparation.
bool GameData_PrepareGame();
bool PrepareResources();
// Frees the image, the side file and everything kept from them, and the options file unless
// the game is one started by another game or is starting one (Runner.nextGamePath set).
void GameData_Release();

// Services of later steps that loading calls; each is a hook with a stand-in until its
// module installs it.
struct GameDataHooks
{
    // Creates a texture page from a "TXTR" record's data, bounded by the game data left after
    // its start; returns its id (stand-in: a count from 0).
    int32_t (*createTexturePage)(const uint8_t* data, uint32_t size, bool flag) = nullptr;
    // Records a version-2 record's extra word on a created texture.
    void (*setTextureExtra)(int32_t id, uint32_t extra) = nullptr;
    // Creates the graphics device for the main window (stand-in: succeeds).
    bool (*createDevice)(uint32_t width, uint32_t height, uint32_t flags) = nullptr;
};
extern GameDataHooks GameDataServices;
