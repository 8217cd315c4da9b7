// Runner_Form: the game-data image, its chunk walker, the general information and the
// values of it that other modules read.
#include "Files/Javascript/JS_Standard.h"
#include "Files/Runner/Runner_Form.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Code_AssetNames.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Load.h"
#include "Files/Extension/Extension_Main.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Base/IniFile.h"
#include "Files/Function/Function_Game.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Language/Language_Manager.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Path/Path_Main.h"
#include "Files/Background/Background_Main.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "host/os/os_memory.h"
#include "host/os/os_process.h"

uint64_t GameInfoOptionMask = ~0ull;
GameInfoRecord GameInfo;
int32_t* GameInfoRoomOrder = nullptr;
int32_t GameInfoRoomOrderCount = 0;
bool SteamSwitch = false;

uint8_t* GameDataImage = nullptr;
size_t GameDataSize = 0;
GameDataReader GameDataView;

const uint8_t* TexturePageEntriesChunk = nullptr;
uint32_t TexturePageEntriesSize = 0;
int32_t* TextureIds = nullptr;
int32_t TextureIdCount = 0;
int32_t GlobalInitCount = 0;
const uint8_t* GlobalInitList = nullptr;
int32_t GameEndCount = 0;
const uint8_t* GameEndList = nullptr;

uint8_t* DebugInfoImage = nullptr;
size_t DebugInfoSize = 0;
const uint8_t* DebugInfoDBGI = nullptr;
const uint8_t* DebugInfoScripts = nullptr;
const uint8_t* DebugInfoInstances = nullptr;
uint32_t DebugInfoInstanceCount = 0;

IniFile* RunnerOptionsIni = nullptr;

GameDataHooks GameDataServices;

namespace
{
const char* const FORM_FILE = "Files\\Runner\\Runner_Form";
constexpr uint32_t TAG_FORM = 0x4D524F46u;          // "FORM", first letter lowest
constexpr uint32_t TAG_FORM_REVERSED = 0x464F524Du;

constexpr uint32_t Tag(const char (&t)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24);
}

// The tag's four bytes for messages (bytes that do not print escaped).
std::string TagText(uint32_t tag)
{
    char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(tag >> (8 * i));
    return GameData_Printable(bytes, 4, true);
}

// What a reader said about the damaged record (the first detail of the walk).
char s_damageDetail[512];

// Reads a whole file into a memory-manager block (with 128 bytes to spare); null when it
// cannot be read.
uint8_t* ReadWholeFile(const char* path, size_t* size)
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<uint64_t>(st.st_size) > 0xFFFFFFFFull)
    {
        ::close(fd);
        return nullptr;
    }
    size_t length = static_cast<size_t>(st.st_size);
    auto* data = static_cast<uint8_t*>(MemoryManager::Alloc(length + 128, FORM_FILE, __LINE__, true));
    OS_AskForLargePages(data, length + 128);
    size_t got = 0;
    while (data && got < length)
    {
        ssize_t n = ::read(fd, data + got, length - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!data || got != length)
    {
        MemoryManager::Free(data);
        return nullptr;
    }
    *size = length;
    return data;
}

bool PathIsFile(const char* path)
{
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Chunks of services built in later steps: kept (bounds checked by the walk) for them.
struct KeptChunk
{
    uint32_t tag;
    const uint8_t* data;
    uint32_t size;
};
constexpr int KEPT_MAX = 32;
KeptChunk s_kept[KEPT_MAX];
int s_keptCount = 0;
// The texture pages ("TXTR") have been read: their texture ids are known.
bool s_texturePagesRead = false;
void Keep(uint32_t tag, const uint8_t* data, uint32_t size)
{
    for (int i = 0; i < s_keptCount; ++i)
        if (s_kept[i].tag == tag)
        {
            s_kept[i] = KeptChunk{tag, data, size};
            return;
        }
    if (s_keptCount < KEPT_MAX) s_kept[s_keptCount++] = KeptChunk{tag, data, size};
}

int32_t s_textureStandIn = 0;

// Reads the general information's room order from (count, list) offsets of the chunk.
void ReadRoomOrder(const GameDataReader& r, uint64_t countAt)
{
    MemoryManager::Free(GameInfoRoomOrder);
    GameInfoRoomOrder = nullptr;
    GameInfoRoomOrderCount = 0;
    uint32_t count;
    if (!r.U32(countAt, &count) || !r.Table(countAt + 4, count)) return;
    if (count == 0) return;
    GameInfoRoomOrder =
        static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * count, FORM_FILE, __LINE__, false));
    if (!GameInfoRoomOrder) return;
    for (uint32_t i = 0; i < count; ++i)
        r.I32(countAt + 4 + 4ull * i, &GameInfoRoomOrder[i]);
    GameInfoRoomOrderCount = static_cast<int32_t>(count);
}

bool ReadIndexList(const GameDataReader& r, uint64_t data, uint32_t size, int32_t* count, const uint8_t** list)
{
    uint32_t n;
    if (!GameData_ChunkCount(r, data, size, &n)) return false;
    *count = static_cast<int32_t>(n);
    *list = r.base + data + 4;
    return true;
}

// The texture-page entries are kept for the texture pages and the records that name them:
// the count and every entry are checked here, so that a damaged entry is blamed on them.
bool KeepPageEntries(const GameDataReader& r, uint64_t data, uint32_t size)
{
    uint32_t count;
    if (!GameData_ChunkCount(r, data, size, &count)) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t entry = 0;
        r.U32(data + 4 + 4ull * i, &entry);
        if (!r.Has(entry, 22))
        {
            GameData_Damaged("entry %u lies outside the game data", i);
            return false;
        }
    }
    TexturePageEntriesChunk = r.base + data;
    TexturePageEntriesSize = size;
    return true;
}

// One chunk as the walk hands it on: the tag, the whole image and where the chunk's data starts.
struct ChunkArgs
{
    uint32_t tag;
    uint8_t* data;
    uint64_t dataAt;
    uint32_t size;
    uint8_t* Chunk() const { return data + dataAt; }
};
using ChunkReader = bool (*)(const ChunkArgs&);

bool ReadGeneralInfo(const ChunkArgs& c) { return GeneralInfo_Load(c.Chunk(), c.size); }
bool ReadOptions(const ChunkArgs& c) { return Options_Load(c.Chunk(), c.size); }
bool ReadLanguage(const ChunkArgs& c) { return Language_Load(c.Chunk(), c.size); }
// Chunks whose services come in later steps are kept (bounds checked by the walk) for them.
bool KeepChunk(const ChunkArgs& c)
{
    Keep(c.tag, c.Chunk(), c.size);
    return true;
}
// The sound chunks go to the newer audio layer when the game options chose it (the options
// chunk comes first), else to the legacy sound layer; the audio groups only to the newer one.
bool ReadSounds(const ChunkArgs& c)
{
    KeepChunk(c);
    return NewAudioOption ? Audio_Load(c.Chunk(), c.size) : Sound_Init(c.Chunk(), c.size, c.data);
}
bool ReadAudioData(const ChunkArgs& c)
{
    KeepChunk(c);
    return NewAudioOption ? Audio_WAVs(c.Chunk(), c.size, c.data, GameDataView.size, 0)
                          : Wave_Init(c.Chunk(), c.size, c.data);
}
bool ReadAudioGroups(const ChunkArgs& c)
{
    KeepChunk(c);
    return !NewAudioOption || AudioGroup_Load(c.Chunk(), c.size, c.data, GameDataView.size);
}
// The shaders' chunk is kept and read into the shader table (their device shaders made).
bool ReadShaders(const ChunkArgs& c)
{
    KeepChunk(c);
    return Shader_LoadChunk(c.Chunk(), c.size);
}
bool ReadExtensions(const ChunkArgs& c) { return Extension_Load(c.Chunk(), c.size); }
bool ReadSprites(const ChunkArgs& c) { return Sprite_Load(c.Chunk(), c.size, c.data); }
bool ReadBackgrounds(const ChunkArgs& c) { return Background_LoadChunk(c.Chunk(), c.size, c.data); }
bool ReadPaths(const ChunkArgs& c) { return Path_Load(c.Chunk(), c.size, c.data); }
bool ReadScripts(const ChunkArgs& c) { return Script_Load(c.Chunk(), c.size, c.data); }
bool ReadFonts(const ChunkArgs& c) { return Font_Load(c.Chunk(), c.size, c.data); }
bool ReadTimelines(const ChunkArgs& c) { return TimeLine_Load(c.Chunk(), c.size, c.data); }
bool ReadObjects(const ChunkArgs& c) { return Object_Load(c.Chunk(), c.size, c.data); }
bool ReadRooms(const ChunkArgs& c) { return Room_Load(c.Chunk(), c.size); }
bool ReadPageEntries(const ChunkArgs& c) { return KeepPageEntries(GameDataView, c.dataAt, c.size); }
bool ReadTextures(const ChunkArgs& c) { return Textures_LoadChunk(c.Chunk(), c.size); }
bool ReadEmbeddedImages(const ChunkArgs& c)
{
    bool ok = EmbeddedImage_LoadChunk(c.Chunk(), c.size);
    Particle_BindShapePageEntries(); // the particle shapes may be drawn from these images
    return ok;
}
bool ReadTextureGroups(const ChunkArgs& c)
{
    bool ok = TextureGroup_LoadChunk(c.Chunk(), c.size);
    // Groups name texture pages by index; once the pages exist they name texture ids.
    if (ok && s_texturePagesRead) TextureGroup_RemapTextures(TextureIds, TextureIdCount);
    return ok;
}
bool ReadCode(const ChunkArgs& c) { return CODE_Load(c.Chunk(), c.size, c.data); }
bool ReadFunctions(const ChunkArgs& c) { return FUNC_Load(c.Chunk(), c.size, c.data); }
bool ReadGlobalInit(const ChunkArgs& c)
{
    return ReadIndexList(GameDataView, c.dataAt, c.size, &GlobalInitCount, &GlobalInitList);
}
bool ReadGameEnd(const ChunkArgs& c) { return ReadIndexList(GameDataView, c.dataAt, c.size, &GameEndCount, &GameEndList); }
// Chunks read by the first pass or not used by the runner.
bool SkipChunk(const ChunkArgs&) { return true; }

// Every tag the walk knows and its reader.
struct ChunkRoute
{
    const char* tag;
    ChunkReader read;
};
constexpr ChunkRoute CHUNK_ROUTES[] = {
    {"GEN8", ReadGeneralInfo}, {"GEN7", ReadGeneralInfo},       {"GENL", ReadGeneralInfo},
    {"OPTN", ReadOptions},     {"LANG", ReadLanguage},          {"EXTN", ReadExtensions},
    {"SOND", ReadSounds},      {"AUDO", ReadAudioData},         {"AGRP", ReadAudioGroups},
    {"SPRT", ReadSprites},     {"BGND", ReadBackgrounds},       {"PATH", ReadPaths},
    {"SCPT", ReadScripts},     {"SHDR", ReadShaders},           {"FONT", ReadFonts},
    {"TMLN", ReadTimelines},   {"OBJT", ReadObjects},           {"ROOM", ReadRooms},
    {"TPAG", ReadPageEntries}, {"TXTR", ReadTextures},          {"EMBI", ReadEmbeddedImages},
    {"TGIN", ReadTextureGroups}, {"CODE", ReadCode},            {"FUNC", ReadFunctions},
    {"GLOB", ReadGlobalInit},  {"GMEN", ReadGameEnd},           {"STRG", SkipChunk},
    {"VARI", SkipChunk},       {"DAFL", SkipChunk},             {"HELP", SkipChunk},
    {"RASP", SkipChunk},       {"PSPS", SkipChunk},             {"STAT", SkipChunk},
};

const ChunkRoute* FindRoute(uint32_t tag)
{
    const uint8_t tagBytes[4] = {static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8),
                                 static_cast<uint8_t>(tag >> 16), static_cast<uint8_t>(tag >> 24)};
    for (const ChunkRoute& route : CHUNK_ROUTES)
        if (std::memcmp(route.tag, tagBytes, 4) == 0) return &route;
    return nullptr;
}

// The first line of a failed load names the game file.
void ReportLoadFailure()
{
    if (Runner.gameFilePath.empty())
        DebugConsole->Printf("Error on load\n");
    else
        DebugConsole->Printf("Error on load of %s\n", GameData_Printable(Runner.gameFilePath.c_str(),
                                                                       Runner.gameFilePath.size(), false)
                                                              .c_str());
}
} // namespace

namespace
{
// Runs of at least this many empty chunks are noted: at most one note per 2 KB of the file.
constexpr uint64_t EMPTY_RUN_NOTED = 256;

struct EmptyChunkIndex
{
    const uint8_t* base = nullptr;
    size_t size = 0;
    bool built = false;
    uint64_t count = 0;
    std::vector<std::pair<uint64_t, uint64_t>> runs; // [start, end) of each noted run
};
EmptyChunkIndex s_empty;

// The one walk that notes the runs, up to the first header that does not fit (the walkers
// report that one themselves).
void BuildEmptyChunkIndex(const uint8_t* data, size_t size)
{
    s_empty = EmptyChunkIndex{};
    s_empty.base = data;
    s_empty.size = size;
    s_empty.built = true;
    const GameDataReader r(data, size);
    uint64_t at = 8, runStart = 0, runLength = 0, steps = 0;
    auto closeRun = [&](uint64_t end) {
        if (runLength >= EMPTY_RUN_NOTED) s_empty.runs.emplace_back(runStart, end);
        runLength = 0;
    };
    while (at < size)
    {
        if ((++steps & 0xFFFFF) == 0 && OS_TerminationRequested()) break;
        uint32_t tag, chunkSize;
        if (!r.U32(at, &tag) || !r.U32(at + 4, &chunkSize) || !r.Has(at + 8, chunkSize)) break;
        if (chunkSize == 0)
        {
            if (runLength++ == 0) runStart = at;
            ++s_empty.count;
        }
        else
            closeRun(at);
        at += 8ull + chunkSize;
    }
    closeRun(at);
}

void EnsureEmptyChunkIndex(const uint8_t* data, size_t size)
{
    if (!s_empty.built || s_empty.base != data || s_empty.size != size) BuildEmptyChunkIndex(data, size);
}
} // namespace

uint64_t GameData_SkipEmptyChunks(const uint8_t* data, size_t size, uint64_t at)
{
    EnsureEmptyChunkIndex(data, size);
    auto run = std::lower_bound(s_empty.runs.begin(), s_empty.runs.end(), std::make_pair(at, uint64_t{0}));
    return run != s_empty.runs.end() && run->first == at ? run->second : at;
}

uint64_t GameData_EmptyChunkCount(const uint8_t* data, size_t size)
{
    EnsureEmptyChunkIndex(data, size);
    return s_empty.count;
}

bool GameData_LoadStopped()
{
    return OS_TerminationRequested();
}

void GameData_ForgetEmptyChunks()
{
    s_empty = EmptyChunkIndex{};
}

void GameData_Damaged(const char* format, ...)
{
    if (s_damageDetail[0]) return; // the innermost reader's detail is kept
    va_list args;
    va_start(args, format);
    std::vsnprintf(s_damageDetail, sizeof s_damageDetail, format, args);
    va_end(args);
}

bool GameData_ChunkCount(const GameDataReader& r, uint64_t at, uint32_t size, uint32_t* count, uint32_t maxCount)
{
    if (r.CountedList(at, size, count) && *count <= maxCount) return true;
    GameData_Damaged("its count does not fit its size of %u bytes", size);
    return false;
}

std::string GameData_Printable(const char* text, size_t length, bool tag)
{
    std::string out;
    if (!text) return out;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    size_t i = 0;
    while (i < length)
    {
        uint8_t c = p[i];
        if (c >= 0x20 && c < 0x7F && c != '\\')
        {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // In names a whole, valid UTF-8 sequence prints as it is.
        utf8proc_int32_t codePoint;
        const utf8proc_ssize_t n =
            tag ? -1 : utf8proc_iterate(p + i, static_cast<utf8proc_ssize_t>(length - i), &codePoint);
        if (n > 1)
        {
            out.append(text + i, static_cast<size_t>(n));
            i += static_cast<size_t>(n);
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        out += escaped;
        ++i;
    }
    return out;
}

std::string GameData_Printable(const char* text)
{
    return text ? GameData_Printable(text, std::strlen(text), false) : std::string("<none>");
}

bool GameData_ListEntry(const uint8_t* list, int32_t count, int32_t i, int32_t* out)
{
    if (!list || i < 0 || i >= count) return false;
    const uint8_t* p = list + 4 * static_cast<size_t>(i);
    *out = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    return true;
}

void GameData_SetFilePath(const char* path)
{
    Runner.gameFilePath = path ? path : "";
}

bool GameData_ContainerValid(const uint8_t* data, size_t size)
{
    GameDataReader r(data, size);
    uint32_t tag, rest;
    if (!r.U32(0, &tag) || !r.U32(4, &rest)) return false;
    return (tag == TAG_FORM || tag == TAG_FORM_REVERSED) && static_cast<uint64_t>(rest) + 8 == size;
}

void GameData_ContainerProblem(const uint8_t* data, size_t size, char* text, size_t capacity)
{
    GameDataReader r(data, size);
    uint32_t tag = 0, rest = 0;
    if (!r.U32(0, &tag) || !r.U32(4, &rest) || (tag != TAG_FORM && tag != TAG_FORM_REVERSED))
        std::snprintf(text, capacity, "Error on load\nThe file is not game data (no FORM container)\n");
    else
        std::snprintf(text, capacity,
                      "Error on load\nThe game data is damaged: its size word gives %llu bytes, the file has "
                      "%llu\n",
                      static_cast<unsigned long long>(rest) + 8ull, static_cast<unsigned long long>(size));
}

bool GameData_SetImage(const uint8_t* data, size_t size, bool copy)
{
    GameData_ForgetEmptyChunks();
    if (GameDataImage != data) MemoryManager::Free(GameDataImage);
    GameDataImage = nullptr;
    GameDataSize = 0;
    if (!data) return false;
    if (copy)
    {
        auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size + 128, FORM_FILE, __LINE__, true));
        if (!block) return false;
        if (size) std::memcpy(block, data, size);
        GameDataImage = block;
    }
    else
    {
        GameDataImage = const_cast<uint8_t*>(data);
    }
    GameDataSize = size;
    GameDataView = GameDataReader(GameDataImage, GameDataSize);
    return true;
}

namespace
{
// No file to run: the message, then the process ends (a child game ends the game instead).
void GameFileMissing(const char* path)
{
    char text[1024];
    std::snprintf(text, sizeof text, "Unable to find game!!: %s", path);
    DebugConsole->Printf("%s\n", text);
    ShowMessageBox(text);
    if (Runner.childGameFlag)
        Game_EndDirect(0, nullptr);
    else
        OS_ExitProcess(1);
}

// Reads "options.ini" as the runner's options file and applies its settings. A child game
// keeps its parent's options file.
void ReadOptionsFile(const char* path)
{
    if (RunnerOptionsIni && Runner.childGameFlag) return;
    size_t size = 0;
    uint8_t* text = ReadWholeFile(path, &size);
    if (!text) return;
    text[size] = 0; // the block has room to spare
    auto* ini = new IniFile();
    ini->OpenFromString(reinterpret_cast<const char*>(text));
    MemoryManager::Free(text);
    delete RunnerOptionsIni;
    RunnerOptionsIni = ini;
    Options_ReadDefaults(RunnerOptionsIni);
}
} // namespace

bool RunnerLoadGame()
{
    StartupConsole->Printf("RunnerLoadGame: %s\n", Runner.gameFilePath.c_str());
    CompiledCodeDescriptor* descriptor = CompiledCode_MakeDescriptor();
    const bool embedded = descriptor->image != nullptr;
    if (embedded)
    {
        // Data inside the executable: its folder is the working folder.
        Runner.gameFilePath = GetExecutablePath();
        Variable_SetWorkingDirectory();
    }
    else
    {
        if (Runner.gameFilePath.empty())
        {
            // No open-file dialog on this platform: without a game file there is nothing to run.
            GameFileMissing("");
            return false;
        }
        // The working folder comes from the path first, then the chosen path is logged.
        Variable_SetWorkingDirectory();
        StartupConsole->Printf("RunnerLoadGame() - %s\n", Runner.gameFilePath.c_str());
    }
    const std::string path = Runner.gameFilePath;
    StartupConsole->Printf("TBG Game launching. Game file: %s\n", path.c_str());
    // The game file's folder ends at its last '/': a backslash is part of a Linux name.
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos)
    {
        std::string options = path.substr(0, slash + 1) + "options.ini";
        StartupConsole->Printf("Checking if INIFile exists at %s\n", options.c_str());
        if (PathIsFile(options.c_str()))
        {
            StartupConsole->Printf("INIFile %s Exists, loading....\n", options.c_str());
            ReadOptionsFile(options.c_str());
        }
    }
    size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    {
        std::string side = path.substr(0, dot) + ".tbdebug";
        size_t sideSize = 0;
        if (uint8_t* sideImage = PathIsFile(side.c_str()) ? ReadWholeFile(side.c_str(), &sideSize) : nullptr)
        {
            MemoryManager::Free(DebugInfoImage);
            DebugInfoImage = sideImage;
            DebugInfoSize = sideSize;
            DebugInfo_Load(DebugInfoImage, DebugInfoSize);
        }
    }
    StartupConsole->Printf("Reading File %s\n", path.c_str());
    if (embedded)
    {
        GameData_SetImage(descriptor->image, descriptor->imageSize, true);
    }
    else
    {
        size_t size = 0;
        uint8_t* image = PathIsFile(path.c_str()) ? ReadWholeFile(path.c_str(), &size) : nullptr;
        GameData_SetImage(image, size, false);
    }
    // Whichever way the image came, the log says whether there is one.
    if (GameDataImage)
        StartupConsole->Printf("Loaded File %s(%d)\n", path.c_str(), static_cast<int>(GameDataSize));
    else
        ReleaseConsole->Printf("FAILED to load File %s\n", path.c_str());
    uint32_t tag;
    if (GameDataView.U32(0, &tag) && (tag == TAG_FORM || tag == TAG_FORM_REVERSED))
        StartupConsole->Printf("IFF wad found\n");
    if (!GameDataImage)
    {
        GameFileMissing(path.c_str());
        return false;
    }
    if (Runner.firstGameFilePath.empty()) Runner.firstGameFilePath = path;
    return false;
}

bool LoadGameData()
{
    StartupConsole->Printf("LoadGameData()\n");
    return GameData_WalkChunks(GameDataImage, GameDataSize);
}

bool GameData_WalkChunks(uint8_t* data, size_t size)
{
    StartupConsole->Printf("initialise everything!\n");
    ResourceNames_Touch();
    Sound_Clear();
    Sprite_Init();
    Path_Init();
    Background_ClearTable();
    Script_Init();
    Extension_Release();
    TimeLine_Init();
    Object_Init();
    Font_Init();
    TexturePage_ResetGameDataEntries();
    // Cameras are numbered afresh for the rooms of this game data.
    Cameras_Reset();
    Room_Init();
    Options_Init();
    TextureGroup_Free();
    EmbeddedImage_Free();
    s_texturePagesRead = false;
    s_keptCount = 0;
    TexturePageEntriesChunk = nullptr;
    TexturePageEntriesSize = 0;
    GlobalInitCount = GameEndCount = 0;
    GlobalInitList = GameEndList = nullptr;

    Code_Variable_SetUp();
    if (!data) return false;
    if (!GameData_ContainerValid(data, size))
    {
        char text[1024];
        GameData_ContainerProblem(data, size, text, sizeof text);
        DebugConsole->Printf("%s", text);
        return false;
    }
    GameDataView = GameDataReader(data, size);
    const GameDataReader& r = GameDataView;

    bool result = true;
    uint64_t at = 8;
    while (at < size)
    {
        if (GameData_LoadStopped()) return false;
        at = GameData_SkipEmptyChunks(data, size, at);
        if (at >= size) break;
        uint32_t tag, chunkSize;
        if (!r.U32(at, &tag) || !r.U32(at + 4, &chunkSize))
        {
            ReportLoadFailure();
            DebugConsole->Printf("The game data ends inside a chunk header\n");
            return false;
        }
        // An empty chunk has nothing to read: they are counted in one line after the walk.
        if (chunkSize == 0)
        {
            at += 8;
            continue;
        }
        const std::string name = TagText(tag);
        StartupConsole->Printf("Process Chunk: %s   %d\n", name.c_str(), static_cast<int>(chunkSize));
        uint64_t dataAt = at + 8;
        if (!r.Has(dataAt, chunkSize))
        {
            ReportLoadFailure();
            DebugConsole->Printf("Chunk %s runs past the end of the game data\n", name.c_str());
            return false;
        }
        at = dataAt + chunkSize;
        if (chunkSize == 0) continue;
        const ChunkRoute* route = FindRoute(tag);
        if (!route)
        {
            // The first unknown chunk names the game file above its line, as every failed load does.
            if (result) ReportLoadFailure();
            DebugConsole->Printf("unknown Chunk %s:%d\n", name.c_str(), static_cast<int>(tag));
            result = false;
            continue;
        }
        s_damageDetail[0] = 0;
        if (!route->read(ChunkArgs{tag, data, dataAt, chunkSize}))
        {
            ReportLoadFailure();
            if (s_damageDetail[0])
                DebugConsole->Printf("Chunk %s of the game data is damaged: %s\n", name.c_str(), s_damageDetail);
            else
                DebugConsole->Printf("Chunk %s of the game data is damaged\n", name.c_str());
            return false;
        }
    }
    if (const uint64_t empties = GameData_EmptyChunkCount(data, size))
        StartupConsole->Printf("%llu empty chunk%s\n", static_cast<unsigned long long>(empties), empties == 1 ? "" : "s");
    ResourceNames_Touch();
    if (GameInfo.generationalGC)
    {
        // The standard objects first: the resource names object joins a global object that
        // already holds them.
        JS_InitStandardObjects();
        JS_BuildResourceObject();
    }
    if (!Code_BindAfterWalk()) return false;
    if (!Code_CheckBytecode()) return false;
    Cameras_FinishLoad();
    return result;
}

void JS_BuildResourceObject()
{
    TBObjectBase* global = GlobalObject ? GlobalObject : Variable_Global_CreateObject();
    if (!global) return;
    TBObjectBase* names = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    JS_InitPlainObject(names);
    // Held by the global object before it is filled, so that it is reachable throughout. Names
    // and the object itself are enumerable only: scripts read them but cannot change them.
    global->AddObject("resource", names, JS_PROP_ENUMERABLE);
    auto add = [names](int32_t count, auto&& nameOf)
    {
        for (int32_t i = 0; i < count; ++i)
            if (const char* name = nameOf(i)) names->AddReal(name, static_cast<double>(i), JS_PROP_ENUMERABLE);
    };
    add(Object_Count(), [](int32_t i) { return Object_Exists(i) ? Object_GetName(i) : nullptr; });
    add(Sprite_Count(), [](int32_t i) { return Sprite_Exists(i) ? Sprite_GetName(i) : nullptr; });
    add(Sound_Count(), [](int32_t i) { return Sound_Exists(i) ? Sound_GetName(i) : nullptr; });
    // With audio switched off no audio asset exists.
    add(Audio_GetAssetCount(), [](int32_t i) { return Audio_Exists(i) ? Audio_GetAssetName(i) : nullptr; });
    add(Background_Count(), [](int32_t i) { return Background_Exists(i) ? Background_GetName(i) : nullptr; });
    add(Path_Count(), [](int32_t i) { return Path_Exists(i) ? Path_GetName(i) : nullptr; });
    add(Font_Count(), [](int32_t i) { return Font_Exists(i) ? Font_GetName(i) : nullptr; });
    add(TimeLine_Count(), [](int32_t i) { return TimeLine_Exists(i) ? TimeLine_GetName(i) : nullptr; });
    add(Script_Count(), [](int32_t i) { return Script_Exists(i) ? Script_GetName(i) : nullptr; });
    add(Room_Count(), [](int32_t i) { return Room_Exists(i) ? Room_GetName(i) : nullptr; });
    add(Shader_Count(), [](int32_t i) -> const char* {
        const CShader* shader = Shader_Exists(i) ? Shader_Get(i) : nullptr;
        return shader ? shader->name : nullptr;
    });
}

bool GameData_FindChunk(const char* tag, const uint8_t** data, uint32_t* size)
{
    if (!tag || std::strlen(tag) != 4) return false;
    char text[5] = {tag[0], tag[1], tag[2], tag[3], 0};
    uint32_t value = Tag(text);
    for (int i = 0; i < s_keptCount; ++i)
        if (s_kept[i].tag == value)
        {
            *data = s_kept[i].data;
            *size = s_kept[i].size;
            return true;
        }
    return false;
}

bool GeneralInfo_Load(const uint8_t* chunk, uint32_t size)
{
    GameDataReader r(chunk, size);
    GameInfoRecord info;
    info.chunk = chunk;
    // The fixed block up to the version-dependent fields must be present.
    uint32_t fileName, configName, projectName;
    if (!r.U8(0, &info.noDebugger) || !r.U8(1, &info.version) || !r.U32(4, &fileName) ||
        !r.U32(8, &configName) || !r.U32(12, &info.instanceIdCounter) || !r.U32(16, &info.tileIdCounter) ||
        !r.U32(20, &info.gameId) || !r.Has(24, 16) || !r.U32(40, &projectName) || !r.U32(44, &info.major))
        return false;
    std::memcpy(info.identifier, chunk + 24, 16);
    const GameDataReader& image = GameDataView;
    const uint32_t v = info.version;
    // Before version 8 a room order takes the place of the project name.
    uint32_t oldOrderCount = 0;
    if (v < 8 && r.U32(36, &oldOrderCount) && oldOrderCount > 0) projectName = 0;
    if (!image.String(fileName, &info.fileName) || !image.String(configName, &info.configName) ||
        !image.String(projectName, &info.projectName))
        return false;
    if (v >= 8 && (!r.U32(60, &info.width) || !r.U32(64, &info.height) || !r.U32(68, &info.flags))) return false;
    if (CommandLine.inAWindow) info.flags &= ~GAMEINFO_FLAG_FULLSCREEN;
    r.U32(72, &info.reserved72);
    if (r.Has(76, 16)) std::memcpy(info.reserved76, chunk + 76, 16);
    info.displayName = "Made with Pondrel";
    if (v >= 10)
    {
        uint32_t display;
        const char* text;
        if (!r.U32(100, &display) || !image.String(display, &text)) return false;
        if (text) info.displayName = text;
    }
    if (v >= 11 && !r.I64Split(104, &info.value104)) return false;
    int64_t mask = -1;
    if (v >= 12 && !r.I64Split(112, &mask)) return false;
    if (v >= 13 && !r.U32(120, &info.steamAppId)) return false;
    if (v >= 14 && !r.U32(124, &info.value124)) return false;
    uint64_t orderAt = v < 8 ? 36 : v <= 9 ? 100 : v == 10 ? 104 : v == 11 ? 112 : v == 12 ? 120 : v == 13 ? 124 : 128;
    uint32_t orderCount;
    if (!r.U32(orderAt, &orderCount) || !r.Table(orderAt + 4, orderCount)) return false;
    info.generationalGC = (info.flags & GAMEINFO_FLAG_GENERATIONAL_GC) != 0;
    if (v >= 14 && info.major >= 2 && !r.F32(172 + 4ull * orderCount, &info.gameSpeed)) return false;

    ReadRoomOrder(r, orderAt);
    Room_SetInstanceIdCounter(static_cast<int32_t>(info.instanceIdCounter));
    Room_SetTileIdCounter(static_cast<int32_t>(info.tileIdCounter));
    if (v >= 14 && info.major >= 2) Timing_SetFPS(info.gameSpeed);
    info.read = true;
    GameInfo = info;
    SaveArea_SetProjectName(info.projectName ? info.projectName : "");
    GameInfoOptionMask = static_cast<uint64_t>(mask);
    // Once on, the switch stays on for the rest of the process.
    SteamSwitch = SteamSwitch || CommandLine.steam || (info.flags & GAMEINFO_FLAG_STEAM) || Runner.childGameFlag;
    return true;
}

bool Textures_LoadChunk(const uint8_t* chunk, uint32_t size)
{
    const GameDataReader& image = GameDataView;
    GameDataReader r(chunk, size);
    uint32_t count;
    if (!GameData_ChunkCount(r, 0, size, &count)) return false;
    MemoryManager::Free(TextureIds);
    TextureIds = nullptr;
    TextureIdCount = 0;
    if (count > 0)
    {
        TextureIds = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * count, FORM_FILE, __LINE__, true));
        if (!TextureIds) return false;
    }
    const bool threeWords = Runner.version2Data;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t record = 0, flags = 0, extra = 0, dataOffset = 0;
        r.U32(4 + 4ull * i, &record);
        if (!image.U32(record, &flags) ||
            (threeWords ? (!image.U32(record + 4ull, &extra) || !image.U32(record + 8ull, &dataOffset))
                        : !image.U32(record + 4ull, &dataOffset)) ||
            !image.Has(dataOffset, 1))
        {
            GameData_Damaged("texture page %u lies outside the game data", i);
            return false;
        }
        // The page's image may run to the end of the game data, never beyond it.
        uint64_t left = image.size - dataOffset;
        uint32_t blockSize = left > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(left);
        int32_t id = GameDataServices.createTexturePage
                         ? GameDataServices.createTexturePage(image.base + dataOffset, blockSize, (flags & 1) != 0)
                         : s_textureStandIn++;
        TextureIds[i] = id;
        if (threeWords && extra != 0 && GameDataServices.setTextureExtra) GameDataServices.setTextureExtra(id, extra);
        TextureIdCount = static_cast<int32_t>(i + 1);
    }
    if (TexturePageEntriesChunk)
    {
        uint64_t tpag = static_cast<uint64_t>(TexturePageEntriesChunk - image.base);
        uint32_t entries;
        if (!image.CountedList(tpag, TexturePageEntriesSize, &entries))
        {
            GameData_Damaged("the texture-page entries' count does not fit their chunk");
            return false;
        }
        for (uint32_t i = 0; i < entries; ++i)
        {
            uint32_t entry = 0;
            int16_t page;
            image.U32(tpag + 4 + 4ull * i, &entry);
            // The page field is the 11th 16-bit field of the entry.
            if (!image.I16(entry + 20ull, &page))
            {
                GameData_Damaged("texture-page entry %u lies outside the game data", i);
                return false;
            }
            if (page >= 0 && static_cast<uint32_t>(page) < count)
            {
                int32_t id = TextureIds[page];
                if (!image.writable || !image.Has(entry + 20ull, 2)) return false;
                image.writable[entry + 20] = static_cast<uint8_t>(id);
                image.writable[entry + 21] = static_cast<uint8_t>(id >> 8);
            }
            else
            {
                DebugConsole->Printf("what!!!!\n");
            }
        }
    }
    // Records decoded their page entries before the page ids above were written.
    TexturePage_RefreshGameDataEntries(image);
    s_texturePagesRead = true;
    if (TextureGroup_Count() > 0) TextureGroup_RemapTextures(TextureIds, TextureIdCount);
    return true;
}

bool DebugInfo_Load(uint8_t* data, size_t size)
{
    DebugInfoDBGI = DebugInfoScripts = DebugInfoInstances = nullptr;
    DebugInfoInstanceCount = 0;
    if (!GameData_ContainerValid(data, size)) return true;
    GameDataReader r(data, size);
    uint64_t at = 8;
    while (at < size)
    {
        uint32_t tag, chunkSize;
        if (!r.U32(at, &tag) || !r.U32(at + 4, &chunkSize) || !r.Has(at + 8, chunkSize)) break;
        StartupConsole->Printf("Process Chunk: %s   %d\n", TagText(tag).c_str(), static_cast<int>(chunkSize));
        uint64_t dataAt = at + 8;
        at = dataAt + chunkSize;
        if (tag == Tag("DBGI"))
            DebugInfoDBGI = data + dataAt;
        else if (tag == Tag("SCPT") && chunkSize >= 4)
            DebugInfoScripts = data + dataAt + 4;
        else if (tag == Tag("INST") && chunkSize >= 4)
        {
            r.U32(dataAt, &DebugInfoInstanceCount);
            DebugInfoInstances = data + dataAt + 4;
        }
    }
    return true;
}

bool Graphics_Start()
{
    StartupConsole->Printf("GR_D3D_Init()\n");
    if (GameDataServices.createDevice &&
        !GameDataServices.createDevice(GameInfo.width, GameInfo.height, GameInfo.flags))
        return false;
    StartupConsole->Printf("Background_InitTextures()\n");
    Background_InitTextures();
    StartupConsole->Printf("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    return true;
}

bool GameData_PrepareGame()
{
    if (!LoadGameData())
    {
        DebugConsole->Printf("Failed to load the game\n");
        return false;
    }
    StartupConsole->Printf("PrepareGame()\n");
    return PrepareResources();
}

bool PrepareResources()
{
    StartupConsole->Printf("Extension_Prepare() \n");
    Extension_Prepare();
    StartupConsole->Printf("Code_Constant_Prepare() \n");
    if (!Code_Constant_Prepare())
    {
        ShowMessageBox("Failed to define the constants.");
        return false;
    }
    StartupConsole->Printf("Script_Prepare() \n");
    if (!Script_Prepare())
    {
        ShowMessageBox("Failed to compile the scripts.");
        return false;
    }
    StartupConsole->Printf("TimeLine_Prepare() \n");
    if (!TimeLine_Prepare())
    {
        ShowMessageBox("Failed to compile the actions in the time lines.");
        return false;
    }
    StartupConsole->Printf("Object_Prepare() \n");
    if (!Object_Prepare())
    {
        ShowMessageBox("Failed to compile the actions in the objects.");
        return false;
    }
    StartupConsole->Printf("Room_Prepare() \n");
    StartupConsole->Printf("Sound_Prepare() \n");
    if (!Sound_Prepare())
    {
        ShowMessageBox("Failed to prepare the sounds.");
        return false;
    }
    Audio_PrepareSounds();
    StartupConsole->Printf("InitGraphics() \n");
    StartupConsole->Printf("Finished PrepareGame() \n");
    return true;
}

void GameData_Release()
{
    GameData_ForgetEmptyChunks();
    Extension_Release();
    TimeLine_Release();
    Room_Release(); // stored rooms read their layer records from the image
    Options_Release();
    Language_Release(); // the language table points into the image
    Code_ClearEntries(); // the room and instance creation code bodies made at load
    Path_Release();
    Background_FreeAll(); // tile sets read their tile ids from the image
    Sound_FreeAll();      // legacy sounds read their samples from the image
    Audio_ReleaseSounds(); // so do the sound records of the sound chunk
    TextureGroup_Free();
    EmbeddedImage_Free();
    Shader_Release(); // shader names and programs point into the image
    GameData_SetImage(nullptr, 0, false);
    GameDataView = GameDataReader();
    MemoryManager::Free(DebugInfoImage);
    DebugInfoImage = nullptr;
    DebugInfoSize = 0;
    DebugInfoDBGI = DebugInfoScripts = DebugInfoInstances = nullptr;
    DebugInfoInstanceCount = 0;
    MemoryManager::Free(TextureIds);
    TextureIds = nullptr;
    TextureIdCount = 0;
    MemoryManager::Free(GameInfoRoomOrder);
    GameInfoRoomOrder = nullptr;
    GameInfoRoomOrderCount = 0;
    TexturePageEntriesChunk = nullptr;
    TexturePageEntriesSize = 0;
    GlobalInitCount = GameEndCount = 0;
    GlobalInitList = GameEndList = nullptr;
    s_keptCount = 0;
    s_textureStandIn = 0;
    GameInfo = GameInfoRecord();
    GameInfoOptionMask = ~0ull;
    // A game started by another game keeps the options file of the game that started it: it
    // stays while this game is a started one or is about to start one.
    if (!Runner.childGameFlag && Runner.nextGamePath.empty())
    {
        delete RunnerOptionsIni;
        RunnerOptionsIni = nullptr;
    }
    Code_Load_Reset();
    CompiledCode_FreeDescriptor();
}
