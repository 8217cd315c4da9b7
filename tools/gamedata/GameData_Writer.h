// The game-data writer: builds a game-data image from a description.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameData_Backgrounds.h"
#include "tools/gamedata/GameData_Extensions.h"
#include "tools/gamedata/GameData_Options.h"
#include "tools/gamedata/GameData_Paths.h"
#include "tools/gamedata/GameData_Rooms.h"
#include "tools/gamedata/GameData_Shaders.h"
#include "tools/gamedata/GameData_Sounds.h"
#include "tools/gamedata/GameData_Sprites.h"
#include "tools/gamedata/GameData_Textures.h"

// The general-information chunk. Fields a format version does not carry are not written.
struct GDGeneralInfo
{
    std::string tag = "GEN8"; // "GEN8", "GEN7" or "GENL"
    uint8_t noDebugger = 1;
    uint8_t version = 15; // selects the fields written and the code formats
    std::string fileName = "game";
    std::string configName = "Default";
    // Written raised to the highest instance id of the rooms, so that instances made at run
    // time (ids after it) never take a room instance's id.
    uint32_t instanceIdCounter = 100000;
    uint32_t tileIdCounter = 10000000;
    uint32_t gameId = 0;
    std::array<uint8_t, 16> identifier{};
    std::string projectName = "Game";
    uint32_t major = 2, minor = 0, release = 0, build = 0;
    uint32_t width = 800, height = 480, flags = 2;
    std::string displayName = "Made with Pondrel";
    uint64_t value104 = 0;
    uint64_t optionMask = ~0ull;
    uint32_t steamAppId = 0;
    uint32_t value124 = 6502;
    std::vector<int32_t> roomOrder;
    float gameSpeed = 30.0f; // written for version 14 and later
};

// An event of an object: each action is a one-word record holding a code index.
struct GDEvent
{
    int32_t type = 0;
    int32_t subtype = 0;
    std::vector<int32_t> actions;
};

struct GDPhysics
{
    bool enabled = false, sensor = false, awake = true, kinematic = false;
    int32_t shape = 1, group = 0;
    float density = 0.5f, restitution = 0.1f, linearDamping = 0.1f, angularDamping = 0.1f, friction = 0.2f;
    std::vector<float> vertices; // x, y pairs
};

struct GDObject
{
    bool present = true; // false: the table entry's offset is 0
    std::string name;
    int32_t sprite = -1;
    bool visible = true, solid = false, persistent = false;
    int32_t depth = 0, parent = -1, mask = -1;
    GDPhysics physics; // written for version 6 and later
    std::vector<GDEvent> events;
};

struct GDScript
{
    bool present = true;
    std::string name;
    int32_t codeIndex = 0;
};

struct GDMoment
{
    int32_t time = 0;
    std::vector<int32_t> actions;
};

struct GDTimeline
{
    bool present = true;
    std::string name;
    std::vector<GDMoment> moments;
};

// A code entry: names only (compiled code) or with bytecode words.
struct GDCode
{
    std::string name;
    std::vector<uint32_t> words;
    uint16_t locals = 0, arguments = 0;
    // Version 15 and later: an entry that runs inside the code of entry sharesCodeOf (its own
    // words are not written), starting sharedOffset bytes in (not 0).
    int32_t sharesCodeOf = -1;
    uint32_t sharedOffset = 0;
};

// A patched place in the bytecode: instruction word `word` of code `code`; the word after
// it is the operand the loader fills.
struct GDPlace
{
    int32_t code = 0;
    int32_t word = 0;
};

struct GDFunction
{
    std::string name;
    std::vector<GDPlace> places;
};

struct GDVariable
{
    std::string name;
    int32_t scope = -1;
    int32_t id = 0;
    std::vector<GDPlace> places;
};

struct GDLocals
{
    std::string codeName;
    std::vector<std::pair<int32_t, std::string>> locals;
};

// A chunk written as given, before the string chunk. With `recordList` set it is a list of
// records instead: a count, the offsets of the records, then each record's bytes (for
// chunks whose own writer comes in a later step).
struct GDChunk
{
    std::string tag;
    std::vector<uint8_t> data;
    bool recordList = false;
    std::vector<std::vector<uint8_t>> records{};
};

// A code body's debug data for the side file: its source text and its position table, pairs
// of {code position, text position in characters} sorted by code position.
struct GDDebugCode
{
    std::string sourceText;
    std::vector<std::pair<int32_t, int32_t>> positions;
};

struct GameDataDescription
{
    GDGeneralInfo general;
    bool writeCode = false; // a CODE chunk (also written whenever codes is not empty)
    std::vector<GDCode> codes;
    bool writeFunctions = false;
    std::vector<GDFunction> functions;
    std::vector<GDLocals> codeLocals; // version 15 and later
    bool writeVariables = false;
    uint32_t globalCount = 0, instanceCount = 0, localCount = 0; // version 15 and later
    std::vector<GDVariable> variables;
    std::vector<GDScript> scripts;
    std::vector<GDTimeline> timelines;
    std::vector<GDObject> objects;
    // Resource records; each chunk is written when its list is not empty (the options and
    // language chunks when their write flag is set).
    bool writeOptions = false;
    GDOptions options;
    bool writeLanguages = false;
    GDLanguage languages;
    std::vector<GDSprite> sprites;
    std::vector<GDBackground> backgrounds;
    std::vector<GDPath> paths;
    std::vector<GDFont> fonts;
    std::vector<GDRoom> rooms;
    std::vector<GDPageEntry> pageEntries;
    std::vector<GDTexture> textures;
    std::vector<int32_t> globalInit, gameEnd; // GLOB and GMEN when not empty
    std::vector<GDExtension> extensions;      // EXTN when not empty
    std::vector<GDSound> sounds;              // SOND when not empty
    std::vector<std::string> audioGroups;     // AGRP when not empty (group 0 first)
    std::vector<GDAudio> audio;               // AUDO when not empty
    // The audio entries of group k's own file "audiogroup<k>.dat", written beside the game
    // file by GameData_WriteFile for every k >= 1 with entries (entry 0 is never written).
    std::vector<std::vector<GDAudio>> groupAudio;
    std::vector<GDShader> shaders;            // SHDR when not empty
    std::vector<GDChunk> chunks;
    std::vector<std::string> strings; // extra texts for the string chunk
    // Texts placed first in the string table, in this order: bytecode names them by index.
    std::vector<std::string> codeStrings;
    // The debug side file (".tbdebug" beside the game file), by code index; written when not empty.
    std::vector<GDDebugCode> debugCodes;
};

// The whole file image. Chunks: general information, OPTN, LANG, EXTN, SOND, AGRP, SPRT, BGND, PATH, SCPT,
// CODE, FUNC, VARI, SHDR, FONT, TMLN, OBJT, ROOM, GLOB, GMEN, the given chunks, AUDO, TPAG, TXTR, STRG
// (every text the image names).
std::vector<uint8_t> GameData_Write(const GameDataDescription& description);
// The debug side file: a container with a "DBGI" chunk {u32 count, count u32 offsets (0:
// none) of records {u32 offset of the source text (0: none), u32 word count, the position
// table's words}}; the texts follow, zero-terminated.
std::vector<uint8_t> GameData_WriteDebugInfo(const std::vector<GDDebugCode>& codes);
// A group file "audiogroup<N>.dat": the container header ("FORM" and the size after it, the
// two words the loader does not read), then one "AUDO" chunk of the entries, whose offsets
// count from the start of the file.
std::vector<uint8_t> GameData_WriteAudioGroup(const std::vector<GDAudio>& audio);
// Writes the image to path, the debug side file beside it when the description has debug
// data, and "audiogroup<k>.dat" beside it for every group with entries of its own; false with
// a message when a file cannot be written.
bool GameData_WriteFile(const GameDataDescription& description, const std::string& path, std::string* error);
// A container around given chunks (tests of the walker).
std::vector<uint8_t> GameData_Container(const std::vector<GDChunk>& chunks);
