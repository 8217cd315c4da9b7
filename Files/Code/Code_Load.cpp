// Code_Load: the first pass over the game data, the descriptor of compiled code, and the
// code, function-name and variable chunks.
#include "Files/Code/Code_Load.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Instr.h"
#include "Files/Script/Script_Main.h"
#include "Files/Function/Function_Game.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/os/os_process.h"

CompiledCodeDescriptor* CodeDescriptor = nullptr;
bool CodePresent = false;
bool CodeBoundCompiled = false;
bool BytecodeFormatNew = false;
int32_t FormatGeneration = 0;
uint32_t CodeChunkCount = 0;
const uint8_t* CodeChunkList = nullptr;
uint32_t StringChunkCount = 0;
const uint8_t* StringChunkList = nullptr;
const uint8_t* VariableChunk = nullptr;
uint32_t VariableChunkWords = 0;
int32_t VariableLocalsCount = 0;

namespace
{
CompiledCodeFiller s_filler = nullptr;
CompiledCodeBinder s_binder = nullptr;
constexpr int PSL_GROUPS = 19;
const char* const PSL_GROUP_LINES[PSL_GROUPS] = {
    "HighScore..", "Game..",    "Math..",     "Graphic..", "Action..",  "File..",     "Resource..",
    "Interaction..", "3D..",    "Particle..", "Misc..",    "DS..",      "Sound..",    "Physics..",
    "Gamepad..",   "Buffers..", "Networking..", "Shaders..", "Tobrin.."};
std::vector<PSLRegistration> s_groups[PSL_GROUPS];

// One bytecode entry of "CODE" (offsets into the image).
struct BytecodeEntry
{
    const char* name;
    uint64_t codeAt;
    uint32_t length;
    uint16_t locals;
    uint16_t arguments;
    bool shared; // runs inside another entry's code
    uint32_t sharedOffset; // where in that code it starts
};
std::vector<BytecodeEntry> s_bytecode;
int32_t s_largestLocals = 0;

const uint8_t* At(const GameDataReader& r, uint64_t offset)
{
    return r.base + offset;
}
uint64_t OffsetOf(const GameDataReader& r, const uint8_t* p)
{
    return static_cast<uint64_t>(p - r.base);
}

void Fail(const char* format, const char* name)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, GameData_Printable(name).c_str());
    Code_LoadFailure(text);
}

void FailAt(const char* format, uint32_t index)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, index);
    Code_LoadFailure(text);
}

// The string table: a count, then the offsets of the records {length, bytes, 0}. Every
// record is checked before anything reads the code that names it.
bool ReadStringChunk(const GameDataReader& r, uint64_t data, uint32_t size)
{
    uint32_t count;
    if (!r.CountedList(data, size, &count))
    {
        Code_LoadFailure("Error on load\nChunk STRG of the game data is damaged: its count does not fit its size\n");
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t record = 0, length;
        const char* text;
        r.U32(data + 4 + 4ull * i, &record);
        if (record == 0) continue;
        if (!r.LengthText(record, &text, &length))
        {
            FailAt("Error on load\nChunk STRG of the game data is damaged: string %u lies outside the game data\n",
                   i);
            return false;
        }
    }
    StringChunkCount = count;
    StringChunkList = At(r, data + 4);
    return true;
}

// Reads the "CODE" entries and decides how this file's code runs.
bool ReadCodeChunk(const GameDataReader& r, uint64_t data, uint32_t size)
{
    CodePresent = true;
    CodeBoundCompiled = false;
    uint32_t count;
    if (!r.CountedList(data, size, &count))
    {
        Code_LoadFailure("Error on load\nChunk CODE of the game data is damaged: its count does not fit its size\n");
        return false;
    }
    CodeChunkCount = count;
    CodeChunkList = At(r, data + 4);
    s_bytecode.clear();
    s_bytecode.reserve(count);
    bool anyBytecode = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t entry, nameOffset, length;
        uint16_t locals = 0, arguments = 0;
        const char* name;
        if (!r.U32(data + 4 + 4ull * i, &entry) || !r.U32(entry, &nameOffset) || !r.Name(nameOffset, &name) ||
            !r.U32(entry + 4ull, &length))
        {
            FailAt("Error on load\nChunk CODE of the game data is damaged: code %u lies outside the game data\n", i);
            return false;
        }
        uint64_t codeAt;
        uint32_t shared = 0;
        if (BytecodeFormatNew)
        {
            int32_t relative;
            if (!r.U16(entry + 8ull, &locals) || !r.U16(entry + 10ull, &arguments) ||
                !r.I32(entry + 12ull, &relative) || !r.U32(entry + 16ull, &shared))
            {
                FailAt("Error on load\nChunk CODE of the game data is damaged: code %u lies outside the game data\n",
                       i);
                return false;
            }
            codeAt = static_cast<uint64_t>(static_cast<int64_t>(entry) + 12 + relative);
        }
        else
        {
            codeAt = entry + 8ull;
        }
        if (length > 0)
        {
            if (length % 4 != 0 || static_cast<int64_t>(codeAt) < 0 || !r.Has(codeAt, length))
            {
                Fail("Error on load\nThe code of %s lies outside the game data\n", name);
                return false;
            }
            anyBytecode = true;
        }
        if (locals > s_largestLocals) s_largestLocals = locals;
        s_bytecode.push_back(BytecodeEntry{name, codeAt, length, locals, arguments, shared != 0, shared});
    }

    // Names that match the compiled table bind compiled code; else bytecode runs on the
    // interpreter; no entries bind nothing; anything else is refused.
    const CompiledCodeDescriptor* d = CodeDescriptor;
    bool namesMatch = d && d->functions && count > 0 && static_cast<int64_t>(count) == d->functionCount;
    for (uint32_t i = 0; namesMatch && i < count; ++i)
    {
        const char* own = d->functions[i].name;
        namesMatch = own && std::strcmp(own, s_bytecode[i].name) == 0;
    }
    if (namesMatch)
    {
        CompiledCodeFlag = true;
        CodeBoundCompiled = true;
        CompiledCode_SetTable(d->functions, d->functionCount);
        BytecodeEntryCount = 0;
        s_bytecode.clear();
    }
    else if (anyBytecode && !BytecodeFormatNew)
    {
        // Older bytecode numbers its opcodes differently, and that numbering is not known
        // here: such code cannot run correctly, so it is refused.
        char text[512];
        std::snprintf(text, sizeof text,
                      "Error on load\nThe game data's bytecode is of format version %d; this runner runs bytecode "
                      "of format version 15 and later only\n",
                      static_cast<int>(GameInfo.version));
        s_bytecode.clear();
        Code_LoadFailure(text);
        return false;
    }
    else if (anyBytecode)
    {
        CompiledCodeFlag = false;
        CompiledCode_SetTable(nullptr, 0);
        BytecodeEntryCount = static_cast<int32_t>(count);
    }
    else if (count == 0)
    {
        CompiledCodeFlag = true;
        CompiledCode_SetTable(nullptr, 0);
        BytecodeEntryCount = 0;
    }
    else
    {
        char text[1024];
        int32_t own = d && d->functions ? d->functionCount : 0;
        uint32_t first = 0;
        while (first < count && first < static_cast<uint32_t>(own) &&
               std::strcmp(d->functions[first].name ? d->functions[first].name : "", s_bytecode[first].name) == 0)
            ++first;
        std::snprintf(text, sizeof text,
                      "Error on load\nThe game data's code does not match this runner: it names %u code "
                      "bodies and carries no bytecode, the runner has %d compiled functions (first "
                      "difference at code %u \"%s\")\n",
                      count, own, first, first < count ? s_bytecode[first].name : "");
        s_bytecode.clear();
        Code_LoadFailure(text);
        return false;
    }
    return true;
}

// Patches a chain of places: at each, the word 4 bytes on takes the value and holds the
// distance to the next (distanceBits wide, sign-extended; keepMask bits stay).
bool PatchChain(const GameDataReader& r, uint32_t first, uint32_t count, uint32_t value, uint32_t keepMask,
                int distanceBits)
{
    if (count > r.size / 4) return false;
    int64_t at = first;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t old;
        if (at < 0 || !r.U32(static_cast<uint64_t>(at) + 4, &old)) return false;
        uint32_t raw = old & ((distanceBits == 32) ? ~0u : ((1u << distanceBits) - 1));
        int64_t distance;
        if (distanceBits == 32)
            distance = static_cast<int32_t>(raw);
        else
        {
            uint32_t sign = 1u << (distanceBits - 1);
            distance = static_cast<int64_t>(static_cast<int32_t>((raw ^ sign) - sign));
        }
        uint32_t patched = (old & keepMask) | (value & ~keepMask);
        if (!r.SetU32(static_cast<uint64_t>(at) + 4, patched)) return false;
        at += distance;
    }
    return true;
}

bool BindVariable(const char* name, int32_t scope, int32_t id, bool lookupOnly, int32_t* slot)
{
    if (lookupOnly) scope = VARIABLE_SCOPE_LOOKUP;
    *slot = Code_Variable_Bind(name, scope, id);
    return *slot >= 0;
}
} // namespace

namespace
{
// A load failure's text whose first line names the game file.
std::string LoadFailureText(const char* text)
{
    static const char FIRST_LINE[] = "Error on load\n";
    std::string report = text ? text : "";
    if (!Runner.gameFilePath.empty() && report.compare(0, sizeof FIRST_LINE - 1, FIRST_LINE) == 0)
        report = "Error on load of " + GameData_Printable(Runner.gameFilePath.c_str()) + "\n" +
                 report.substr(sizeof FIRST_LINE - 1);
    return report;
}
} // namespace

void Code_LoadFailure(const char* text)
{
    Error_Report(LoadFailureText(text).c_str(), true);
    if (Runner.childGameFlag)
        Game_EndDirect(0, nullptr);
    else
        OS_ExitProcess(1);
}

void CompiledCode_SetFiller(CompiledCodeFiller filler)
{
    s_filler = filler;
}

void CompiledCode_SetBinder(CompiledCodeBinder binder)
{
    s_binder = binder;
}

CompiledCodeDescriptor* CompiledCode_MakeDescriptor()
{
    CompiledCode_FreeDescriptor();
    CodeDescriptor = new CompiledCodeDescriptor();
    if (s_filler) s_filler(CodeDescriptor);
    if (CodeDescriptor->functions && CodeDescriptor->functionCount > 0)
        CompiledCode_SetTable(CodeDescriptor->functions, CodeDescriptor->functionCount);
    if (CodeDescriptor->stackHead) ScriptStackHead = CodeDescriptor->stackHead;
    return CodeDescriptor;
}

void CompiledCode_FreeDescriptor()
{
    delete CodeDescriptor;
    CodeDescriptor = nullptr;
}

void InitPSLFunctions_Add(int group, PSLRegistration routine)
{
    if (group >= 0 && group < PSL_GROUPS && routine) s_groups[group].push_back(routine);
}

std::vector<std::vector<PSLRegistration>> InitPSLFunctions_Take()
{
    std::vector<std::vector<PSLRegistration>> taken;
    for (std::vector<PSLRegistration>& group : s_groups)
        taken.push_back(std::exchange(group, {}));
    return taken;
}

void InitPSLFunctions_Restore(std::vector<std::vector<PSLRegistration>> groups)
{
    for (int g = 0; g < PSL_GROUPS; ++g)
        s_groups[g] = g < static_cast<int>(groups.size()) ? std::move(groups[static_cast<size_t>(g)])
                                                          : std::vector<PSLRegistration>{};
}

void InitPSLFunctions()
{
    for (int g = 0; g < PSL_GROUPS; ++g)
    {
        StartupConsole->Printf("%s\n", PSL_GROUP_LINES[g]);
        for (PSLRegistration routine : s_groups[g])
            routine();
    }
    StartupConsole->Printf("Fini\n");
}

bool Code_Load(uint8_t* image, size_t size)
{
    GameDataView = GameDataReader(image, size);
    const GameDataReader& r = GameDataView;
    if (!GameData_ContainerValid(image, size))
    {
        char text[1024];
        GameData_ContainerProblem(image, size, text, sizeof text);
        Code_LoadFailure(text);
        return false;
    }
    // The string table first: a damaged one is blamed on itself, not on a chunk that names
    // its texts.
    for (uint64_t at = 8; at < size;)
    {
        if (GameData_LoadStopped()) return false;
        at = GameData_SkipEmptyChunks(image, size, at);
        if (at >= size) break;
        uint32_t tag, chunkSize;
        if (!r.U32(at, &tag) || !r.U32(at + 4, &chunkSize) || !r.Has(at + 8, chunkSize)) break;
        if (chunkSize != 0 && std::memcmp(r.base + at, "STRG", 4) == 0 && !ReadStringChunk(r, at + 8, chunkSize))
            return false;
        at += 8ull + chunkSize;
    }
    bool general = false;
    uint64_t at = 8;
    while (at < size)
    {
        if (GameData_LoadStopped()) return false;
        at = GameData_SkipEmptyChunks(image, size, at);
        if (at >= size) break;
        uint32_t tag, chunkSize;
        if (!r.U32(at, &tag) || !r.U32(at + 4, &chunkSize) || !r.Has(at + 8, chunkSize))
        {
            char text[256];
            std::snprintf(text, sizeof text,
                          "Error on load\nChunk %s of the game data is damaged: it runs past the end of the file\n",
                          GameData_Printable(reinterpret_cast<const char*>(r.base + at),
                                             r.Has(at, 4) ? 4 : size - at, true)
                              .c_str());
            Code_LoadFailure(text);
            return false;
        }
        uint64_t data = at + 8;
        at = data + chunkSize;
        if (chunkSize == 0) continue;
        char name[5] = {static_cast<char>(tag), static_cast<char>(tag >> 8), static_cast<char>(tag >> 16),
                        static_cast<char>(tag >> 24), 0};
        if (!std::strcmp(name, "GEN8") || !std::strcmp(name, "GEN7") || !std::strcmp(name, "GENL"))
        {
            StartupConsole->Printf("Get Header Information\n");
            GeneralInfo_Load(At(r, data), chunkSize);
            if (!GameInfo.read)
            {
                Code_LoadFailure("Error on load\nThe general information is damaged\n");
                return false;
            }
            general = true;
            FormatGeneration = 800;
            BytecodeFormatNew = GameInfo.version >= 15;
            StartupConsole->Printf("InitPSLFunctions\n");
            // A process-wide switch: a game of the newer format sets it, and a later game of
            // the older format (a relaunch) keeps it set.
            if (GameInfo.major >= 2) Runner.version2Data = true;
            // Data of the camera-and-layer format runs in camera mode: frames paced by the
            // game speed, cameras and layers, and the newer input order.
            g_CameraMode = GameInfo.major >= 2;
            // Older data ties depth writing to the depth test in the state manager.
            StateManager_SetOldGameData(GameInfo.major < 2);
            Console_SetVersion2(Runner.version2Data);
            InitPSLFunctions();
        }
        else if (!std::strcmp(name, "CODE"))
        {
            StartupConsole->Printf("Code_Load()\n");
            if (!ReadCodeChunk(r, data, chunkSize)) return false;
        }
        else if (!std::strcmp(name, "STRG"))
        {
            StartupConsole->Printf("ID_STRG\n"); // read and checked above
        }
        else if (!std::strcmp(name, "VARI"))
        {
            StartupConsole->Printf("VARI_Load()\n");
            if (!VARI_Load(At(r, data), chunkSize, image)) return false;
            VariableChunk = At(r, data);
            VariableChunkWords = chunkSize / 4;
        }
    }
    // Without its general information there is no game to run (no window size, no room
    // order): an empty container is not an empty game.
    if (!general)
    {
        Code_LoadFailure("Error on load\nThe game data holds no general information\n");
        return false;
    }
    return true;
}

bool FUNC_Load(const uint8_t* chunk, uint32_t size, uint8_t*)
{
    const GameDataReader& r = GameDataView;
    uint64_t data = OffsetOf(r, chunk);
    uint64_t end = data + size;
    uint64_t at = data;
    uint64_t count = size / 12;
    if (BytecodeFormatNew)
    {
        uint32_t stored;
        // A count that does not fit (or a chunk too short to hold one) fails the walk like any
        // damaged chunk, so the runner shuts down as after every failed load.
        if (!r.CountedList(data, size, &stored, 12))
        {
            GameData_Damaged("its count does not fit its size of %u bytes", size);
            return false;
        }
        count = stored;
        at += 4;
    }
    for (uint64_t i = 0; i < count; ++i, at += 12)
    {
        uint32_t nameOffset, occurrences, first;
        const char* name;
        if (at + 12 > end || !r.U32(at, &nameOffset) || !r.U32(at + 4, &occurrences) || !r.U32(at + 8, &first) ||
            !r.Name(nameOffset, &name))
        {
            FailAt("Error on load\nChunk FUNC of the game data is damaged: function %u lies outside the game data\n",
                   static_cast<uint32_t>(i));
            return false;
        }
        int32_t id;
        if (!Function_Find(name, &id))
        {
            Fail("Error on load\nUnable to find function %s\n", name);
            return false;
        }
        if (!PatchChain(r, first, occurrences, static_cast<uint32_t>(id), 0, 32))
        {
            Fail("Error on load\nThe uses of function %s lie outside the game data\n", name);
            return false;
        }
    }
    if (BytecodeFormatNew && at < end)
    {
        if (!Code_Variable_LoadLocalNames(r.base, r.size, static_cast<uint32_t>(at)))
        {
            Code_LoadFailure("Error on load\nChunk FUNC of the game data is damaged: its local-name table lies outside the game data\n");
            return false;
        }
    }
    return true;
}

bool CODE_Load(const uint8_t*, uint32_t, uint8_t*)
{
    // Code_Load has read the entries; bytecode bodies are made from them on demand.
    return true;
}

bool VARI_Load(const uint8_t* chunk, uint32_t size, uint8_t*)
{
    if (size < 32) return true;
    const GameDataReader& r = GameDataView;
    uint64_t at = OffsetOf(r, chunk);
    uint64_t end = at + size;
    if (!BytecodeFormatNew)
    {
        Code_Variable_FlatListModel = true;
        for (; at + 12 <= end; at += 12)
        {
            uint32_t nameOffset, occurrences, first;
            const char* name;
            if (!r.U32(at, &nameOffset) || !r.U32(at + 4, &occurrences) || !r.U32(at + 8, &first) ||
                !r.Name(nameOffset, &name))
            {
                FailAt("Error on load\nChunk VARI of the game data is damaged: variable %u lies outside the game data\n",
                       static_cast<uint32_t>((at - OffsetOf(r, chunk)) / 12));
                return false;
            }
            int32_t slot = Code_Variable_FindOrAddName(name);
            if (slot < 0)
            {
                Fail("Error on load\nUnable to find variable %s\n", name);
                return false;
            }
            if (!PatchChain(r, first, occurrences, static_cast<uint32_t>(slot), 0xF0000000u, 29))
            {
                Fail("Error on load\nThe uses of variable %s lie outside the game data\n", name);
                return false;
            }
        }
        return true;
    }
    uint32_t globals, instances, locals;
    if (!r.U32(at, &globals) || !r.U32(at + 4, &instances) || !r.U32(at + 8, &locals)) return false;
    if (instances == 0) instances = 2;
    if (globals > 10000000u || instances > 10000000u || locals > 10000000u)
    {
        Code_LoadFailure("Error on load\nChunk VARI of the game data is damaged: its variable counts are too large\n");
        return false;
    }
    Code_Variable_Init(static_cast<int32_t>(globals), static_cast<int32_t>(instances));
    StartupConsole->Printf("got %d global variables\n", static_cast<int32_t>(globals));
    StartupConsole->Printf("got %d instance variables\n", static_cast<int32_t>(instances));
    StartupConsole->Printf("got %d local variables\n", static_cast<int32_t>(locals));
    VariableLocalsCount = static_cast<int32_t>(locals);
    if (GameInfo.generationalGC) Code_Variable_Bind("arguments", VARIABLE_SCOPE_INSTANCE, 10000000);
    for (at += 12; at + 20 <= end; at += 20)
    {
        uint32_t nameOffset, occurrences, first;
        int32_t scope, id;
        if (!r.U32(at, &nameOffset) || nameOffset == 0) break;
        const char* name;
        if (!r.I32(at + 4, &scope) || !r.I32(at + 8, &id) || !r.U32(at + 12, &occurrences) ||
            !r.U32(at + 16, &first) || !r.Name(nameOffset, &name))
        {
            FailAt("Error on load\nChunk VARI of the game data is damaged: variable %u lies outside the game data\n",
                   static_cast<uint32_t>((at - OffsetOf(r, chunk) - 12) / 20));
            return false;
        }
        bool lookupOnly = id == -6;
        if (GameInfo.generationalGC && std::strcmp(name, "arguments") == 0)
        {
            lookupOnly = false;
            scope = VARIABLE_SCOPE_INSTANCE;
            id = 10000000;
        }
        int32_t slot;
        if (!BindVariable(name, scope, id, lookupOnly, &slot))
        {
            // Unlike the other load failures, a name that cannot be bound here is a runtime
            // error: a fatal report with its header, then the end of the process (or game).
            char text[1024];
            std::snprintf(text, sizeof text, "Error on load\nUnable to find variable %s\n",
                          GameData_Printable(name).c_str());
            VM_RuntimeError("%s", LoadFailureText(text).c_str());
            return false;
        }
        if (!PatchChain(r, first, occurrences, static_cast<uint32_t>(slot), 0xF0000000u, 28))
        {
            Fail("Error on load\nThe uses of variable %s lie outside the game data\n", name);
            return false;
        }
    }
    return true;
}

void Code_Variable_SetUp()
{
    // A file whose code runs as bytecode names its variables through its own "VARI" chunk:
    // the compiled code's counts and names belong to the files that bind to it.
    const CompiledCodeDescriptor* d = BytecodeEntryCount > 0 ? nullptr : CodeDescriptor;
    int32_t globals = Code_Variable_GlobalCount();
    int32_t instances = Code_Variable_InstanceCount();
    bool fromDescriptor = false;
    if (d && !GlobalObject && d->globalCount > 0)
    {
        globals = d->globalCount;
        fromDescriptor = true;
    }
    if (d && d->instanceCount > 0)
    {
        instances = d->instanceCount;
        fromDescriptor = true;
    }
    // Names bound from "VARI" stay unless the compiled code gives its own counts.
    if (fromDescriptor) Code_Variable_Init(globals, instances);
    if (d && d->variableNames)
    {
        int32_t n = 0;
        while (d->variableNames[n])
            ++n;
        for (int32_t i = 0; i < instances && i < n; ++i)
            Code_Variable_Bind(d->variableNames[i]->name, VARIABLE_SCOPE_INSTANCE, i);
        for (int32_t i = 0; i < globals && i < n; ++i)
            Code_Variable_Bind(d->variableNames[i]->name, VARIABLE_SCOPE_GLOBAL, i);
        for (int32_t i = 0; i < n; ++i)
            if (d->variableNames[i]->id == -1) d->variableNames[i]->id = Variable_BuiltIn_Find(d->variableNames[i]->name);
    }
    // The general information's switch turns the generational collector on; the global
    // object then joins the oldest generation and the collector's thread starts.
    GC_Enabled = GameInfo.generationalGC;
    Variable_Global_CreateObject();
    if (GC_Enabled) GC_StartThread();
}

bool Code_BindAfterWalk()
{
    const CompiledCodeDescriptor* d = CodeDescriptor;
    if (!d) return true;
    if (d->variableNames)
        for (int32_t i = 0; d->variableNames[i]; ++i)
            d->variableNames[i]->id = Code_Variable_FindOrAddName(d->variableNames[i]->name);
    if (d->slots) BuiltinCallSlot_BindAll(const_cast<BuiltinCallSlot* const*>(d->slots));
    // Files without code, or with bytecode, do not run the compiled code: nothing to check.
    if (CodeBoundCompiled && s_binder) return s_binder();
    return true;
}

namespace
{
// Checks one body's code, read from the loaded image: every instruction and operand lies
// inside it, every branch lands on an instruction word inside it (or at its end), strings,
// built-in variables, built-ins and scripts named exist. On failure the message names the
// body and the position.
// The entry's code bytes in the image when all of them (a whole number of words) lie inside
// it, else null. The image is little-endian, as the host is.
const uint8_t* CodeInPlace(const GameDataReader& r, const BytecodeEntry& e)
{
    static_assert(std::endian::native == std::endian::little);
    if (e.length % 4 != 0 || !r.Has(e.codeAt, e.length)) return nullptr;
    return r.base + e.codeAt;
}

// The entry's words into out (e.length / 4 of them); words outside the image read as 0.
void CopyCodeWords(const GameDataReader& r, const BytecodeEntry& e, uint32_t* out)
{
    const uint32_t words = e.length / 4;
    if (const uint8_t* inPlace = CodeInPlace(r, e))
    {
        std::memcpy(out, inPlace, sizeof(uint32_t) * words);
        return;
    }
    for (uint32_t w = 0; w < words; ++w)
        if (!r.U32(e.codeAt + 4ull * w, &out[w])) out[w] = 0;
}

// Whether the instruction has anything beyond its size to check: an operand or a target.
constexpr bool NeedsCheck(uint32_t w)
{
    const int handler = VM_HandlerIndexOf(w);
    return (VM_HasOperand(w) && VM_OperandSizeTable[VM_Type1(w)] > 0) || handler == VMH_BRANCH ||
           handler == VMH_BRANCHTRUE || handler == VMH_BRANCHFALSE || handler == VMH_PUSHENV || handler == VMH_POPENV;
}

// Nonzero unless the word is a one-word instruction with nothing to check (no operand, no
// target), worked out without a branch. An operand follows when bit 30 is set and type 1 is
// below 8 (the types with a size in VM_OperandSizeTable); handlers 22 to 24, 26 and 27 have a
// target.
constexpr uint32_t NotPlain(uint32_t w)
{
    const uint32_t operand = (w & 0x40080000u) == 0x40000000u ? 1u : 0u;
    const uint32_t target = (0x0DC00000u >> ((w >> 24) & 31u)) & 1u;
    return operand | target;
}

// NotPlain agrees with the instruction size and NeedsCheck for every opcode and type 1 (the
// only fields either reads).
constexpr bool NotPlainAgrees()
{
    for (uint32_t opcode = 0; opcode < 256; ++opcode)
        for (uint32_t type1 = 0; type1 < 16; ++type1)
        {
            const uint32_t w = opcode << 24 | type1 << 16;
            if ((NotPlain(w) != 0) != (VM_InstructionSize(w) != 4 || NeedsCheck(w))) return false;
        }
    return true;
}
static_assert(NotPlainAgrees());

// Words looked at together by the first pass: a run of plain instructions (most of a body)
// costs a few independent operations per word rather than a walk from one to the next.
constexpr uint32_t PLAIN_RUN_WORDS = 16;

// Whether any of the PLAIN_RUN_WORDS words at `code` is not plain.
inline bool AnyNotPlain(const uint8_t* code)
{
#if defined(__SSE2__)
    // NotPlain on four words at once; the handler ranges by signed compares (0 to 31).
    static_assert(PLAIN_RUN_WORDS % 4 == 0);
    const __m128i operandBits = _mm_set1_epi32(0x40080000), operand = _mm_set1_epi32(0x40000000);
    const __m128i handlerBits = _mm_set1_epi32(31);
    __m128i notPlain = _mm_setzero_si128();
    for (uint32_t i = 0; i < PLAIN_RUN_WORDS; i += 4)
    {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(code + 4 * i));
        const __m128i h = _mm_and_si128(_mm_srli_epi32(w, 24), handlerBits);
        const __m128i branches =
            _mm_and_si128(_mm_cmpgt_epi32(h, _mm_set1_epi32(21)), _mm_cmplt_epi32(h, _mm_set1_epi32(25)));
        const __m128i environments =
            _mm_and_si128(_mm_cmpgt_epi32(h, _mm_set1_epi32(25)), _mm_cmplt_epi32(h, _mm_set1_epi32(28)));
        const __m128i operands = _mm_cmpeq_epi32(_mm_and_si128(w, operandBits), operand);
        notPlain = _mm_or_si128(notPlain, _mm_or_si128(_mm_or_si128(branches, environments), operands));
    }
    return _mm_movemask_epi8(notPlain) != 0;
#else
    uint32_t group[PLAIN_RUN_WORDS];
    std::memcpy(group, code, sizeof group);
    uint32_t notPlain = 0;
    for (uint32_t i = 0; i < PLAIN_RUN_WORDS; ++i)
        notPlain |= NotPlain(group[i]);
    return notPlain != 0;
#endif
}

// `starts` and `checked` are the caller's, kept from one body to the next so that a load
// makes them once: every mark of `starts` up to the code's end is written by the walk.
bool CheckCode(const BytecodeEntry& e, std::vector<uint8_t>& starts, std::vector<uint32_t>& checked, char* problem,
               size_t problemSize)
{
    const GameDataReader& r = GameDataView;
    const uint32_t length = e.length;
    if (starts.size() < length / 4 + 1) starts.resize(length / 4 + 1);
    checked.clear(); // the instructions with an operand or a target, in order
    // Code that lies wholly inside the image (the common case) is read in place; otherwise
    // each word is read on its own and a word outside the image reads as 0.
    const uint8_t* inPlace = CodeInPlace(r, e);
    auto word = [&](uint32_t at) {
        uint32_t w = 0;
        if (inPlace)
            std::memcpy(&w, inPlace + at, sizeof w);
        else
            r.U32(e.codeAt + at, &w);
        return w;
    };
    // Below `slowUntil` the instructions are walked one by one: a group of words that was not
    // all plain is walked so, and only then is the next group looked at whole.
    uint32_t slowUntil = 0;
    for (uint32_t at = 0; at < length;)
    {
        if (inPlace && at >= slowUntil && length - at >= 4 * PLAIN_RUN_WORDS)
        {
            // The group is one cache line of code; lines further on are fetched ahead, as
            // the processor may not do it by itself (a hint only: nothing past the code is read).
            __builtin_prefetch(inPlace + at + 2048);
            if (!AnyNotPlain(inPlace + at))
            {
                std::memset(&starts[at / 4], 1, PLAIN_RUN_WORDS);
                at += 4 * PLAIN_RUN_WORDS;
                continue;
            }
            slowUntil = at + 4 * PLAIN_RUN_WORDS;
        }
        const uint32_t w = word(at);
        const uint32_t size = static_cast<uint32_t>(VM_InstructionSize(w));
        if (at + size > length)
        {
            std::snprintf(problem, problemSize, "the instruction at %u runs past the end of the code", at);
            return false;
        }
        // A mark for the instruction's first word, none for the words of its operand.
        starts[at / 4] = 1;
        for (uint32_t inside = at / 4 + 1; 4 * inside < at + size; ++inside)
            starts[inside] = 0;
        if (NeedsCheck(w)) checked.push_back(at);
        at += size;
    }
    starts[length / 4] = 1; // the end of the code is a valid place to go
    if (e.shared && (e.sharedOffset >= length || e.sharedOffset % 4 != 0 || !starts[e.sharedOffset / 4]))
    {
        std::snprintf(problem, problemSize, "it starts at %u, which is no instruction of its code", e.sharedOffset);
        return false;
    }
    for (const uint32_t at : checked)
    {
        const uint32_t w = word(at);
        const int handler = VM_HandlerIndexOf(w);
        const bool hasOperand = VM_HasOperand(w) && VM_OperandSizeTable[VM_Type1(w)] > 0;
        const uint32_t operand = hasOperand ? word(at + 4) : 0;
        const bool branches = handler == VMH_BRANCH || handler == VMH_BRANCHTRUE || handler == VMH_BRANCHFALSE ||
                              handler == VMH_PUSHENV || (handler == VMH_POPENV && ((w >> 16) & 0xffu) != 0xf0u);
        if (branches)
        {
            const int64_t target = static_cast<int64_t>(at) + 4 * static_cast<int64_t>(VM_BranchOffset(w));
            if (target < 0 || target > static_cast<int64_t>(length) || !starts[static_cast<size_t>(target / 4)])
            {
                std::snprintf(problem, problemSize, "the branch at %u goes to %lld, which is no instruction of the code",
                              at, static_cast<long long>(target));
                return false;
            }
        }
        if (hasOperand && VM_Type1(w) == VMT_STRING && handler == VMH_PUSH && operand >= StringChunkCount)
        {
            std::snprintf(problem, problemSize, "the instruction at %u names string %u of %u", at, operand,
                          StringChunkCount);
            return false;
        }
        const bool variableOperand = hasOperand && ((handler == VMH_PUSH && VM_Type1(w) == VMT_VARIABLE) ||
                                                    handler == VMH_PUSHLOCAL || handler == VMH_PUSHGLOBAL ||
                                                    handler == VMH_PUSHBUILTIN || handler == VMH_POP);
        if (variableOperand)
        {
            const int32_t slot = VM_RefSlot(operand);
            const bool argumentScope = VM_Immediate(w) == VM_TARGET_ARGUMENTS;
            if (!argumentScope && slot < VM_VARIABLE_GAME_BASE && slot >= BuiltinVariableCount)
            {
                std::snprintf(problem, problemSize, "the instruction at %u names variable %d, which does not exist", at,
                              slot);
                return false;
            }
        }
        if (hasOperand && handler == VMH_CALL && VM_Type1(w) == VMT_INT)
        {
            const int32_t id = static_cast<int32_t>(operand);
            const bool known = (id >= 0 && id < VM_CALL_SCRIPT_BASE && id < BuiltinFunctionCount) ||
                               (id >= VM_CALL_SCRIPT_BASE && id < VM_CALL_SCRIPT_EXECUTE &&
                                Script_Get(id - VM_CALL_SCRIPT_BASE)) ||
                               id >= VM_CALL_SCRIPT_EXECUTE;
            if (!known)
            {
                std::snprintf(problem, problemSize, "the instruction at %u calls function %d, which does not exist",
                              at, id);
                return false;
            }
        }
    }
    return true;
}
} // namespace

bool Code_CheckBytecode()
{
    if (BytecodeEntryCount <= 0) return true;
    std::vector<uint8_t> starts;
    std::vector<uint32_t> checked;
    for (const BytecodeEntry& e : s_bytecode)
    {
        if (e.length == 0) continue;
        char problem[256];
        if (!CheckCode(e, starts, checked, problem, sizeof problem))
        {
            char text[1024];
            std::snprintf(text, sizeof text, "Error on load\nThe code of %s is damaged: %s\n",
                          GameData_Printable(e.name).c_str(), problem);
            Code_LoadFailure(text);
            return false;
        }
    }
    // Bodies made during the walk copied their code before the later chunks patched it.
    const GameDataReader& r = GameDataView;
    for (CCode* code = CodeListHead; code; code = code->next)
    {
        if (!code->bytecode || code->index < 0 || static_cast<size_t>(code->index) >= s_bytecode.size()) continue;
        const BytecodeEntry& e = s_bytecode[static_cast<size_t>(code->index)];
        VMBuffer* b = code->bytecode;
        if (!b->ownsWords || !b->words || static_cast<uint32_t>(b->size) != e.length) continue;
        CopyCodeWords(r, e, b->words);
    }
    return true;
}

void Code_Load_Reset()
{
    CodePresent = false;
    CompiledCodeFlag = true; // the start value: a bytecode file cleared it for its own run
    g_CameraMode = false;    // set from the loaded data's version
    CodeBoundCompiled = false;
    BytecodeFormatNew = false;
    FormatGeneration = 0;
    CodeChunkCount = 0;
    CodeChunkList = nullptr;
    StringChunkCount = 0;
    StringChunkList = nullptr;
    VariableChunk = nullptr;
    VariableChunkWords = 0;
    VariableLocalsCount = 0;
    s_bytecode.clear();
    s_largestLocals = 0;
    BytecodeEntryCount = 0;
}

void VMBuffer_LoadCodeEntry(CCode* code, int32_t index)
{
    if (!code || index < 0 || static_cast<size_t>(index) >= s_bytecode.size()) return;
    const BytecodeEntry& e = s_bytecode[static_cast<size_t>(index)];
    const GameDataReader& r = GameDataView;
    uint32_t words = e.length / 4;
    uint32_t* copy = nullptr;
    if (words > 0)
    {
        copy = static_cast<uint32_t*>(
            MemoryManager::Alloc(sizeof(uint32_t) * words, "Files\\Code\\Code_Load", __LINE__, false));
        if (!copy) return;
        CopyCodeWords(r, e, copy);
    }
    code->bytecode = new VMBuffer(static_cast<int32_t>(e.length), e.locals,
                                  static_cast<uint16_t>(e.arguments & 0x1FFF), copy, true);
    code->name = e.name;
    code->entryPosition = static_cast<int32_t>(e.codeAt);
    code->startPosition = e.shared ? static_cast<int32_t>(e.sharedOffset) : 0;
    code->localsCount = e.locals;
    code->argumentCount = e.arguments & 0x1FFF;
    code->codeFlags = static_cast<uint16_t>(e.arguments >> 13);
    code->sharesCode = e.shared;
}
