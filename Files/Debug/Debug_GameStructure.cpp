// The game-structure message: the loaded game as the remote debugger sees it (code bodies,
// objects and their events, scripts, names, room creation code, timelines).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Files/Function/Tobrin_Functions.h"
#include "Pondrel.h"

void Debug_SendGameStructure(tbSocket* client, IBuffer* reply);

namespace
{
constexpr uint32_t Tag(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(d));
}

uint64_t AddressOf(const CCode* code)
{
    return code && code->bytecode ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(code->bytecode->words)) : 0;
}

// A count written as 0 and filled in when its entries are out.
struct Patched
{
    IBuffer* b;
    int32_t at;
    uint32_t count = 0;
    explicit Patched(IBuffer* buffer) : b(buffer), at(buffer->position) { Debug_PutU32(buffer, 0); }
    void Finish()
    {
        const int32_t end = b->position;
        b->Seek(buffer_seek_start, at);
        Debug_PutU32(b, count);
        b->Seek(buffer_seek_start, end);
    }
};

void WriteCodeChunk(IBuffer* b)
{
    Debug_PutU32(b, Tag('C', 'O', 'D', 'E'));
    std::vector<const CCode*> codes;
    for (const CCode* c = CodeListHead; c; c = c->next)
        codes.push_back(c);
    Debug_PutU32(b, static_cast<uint32_t>(codes.size()));
    for (const CCode* c : codes)
    {
        Debug_PutU32(b, static_cast<uint32_t>(c->index));
        Debug_WriteString(b, c->name);
        if (!c->bytecode || !c->bytecode->words || c->bytecode->size <= 0)
        {
            Debug_PutU32(b, 0);
            continue;
        }
        const int32_t size = c->bytecode->size;
        Debug_PutU32(b, static_cast<uint32_t>(size));
        Debug_WriteBytes(b, c->bytecode->words, size);
        static const uint8_t zeros[4] = {};
        if (size % 4) Debug_WriteBytes(b, zeros, 4 - size % 4);
    }
    ReleaseConsole->Printf("%d code buffers added (%d)\n", static_cast<int>(codes.size()), static_cast<int>(b->position));
}

void WriteObjectChunk(IBuffer* b)
{
    Debug_PutU32(b, Tag('O', 'B', 'J', '_'));
    Patched objects(b);
    for (int32_t i = 0; i < ObjectTableSlots; ++i)
    {
        CObjectPN* o = ObjectTable ? ObjectTable[i] : nullptr;
        if (!o) continue;
        ++objects.count;
        Debug_PutU32(b, static_cast<uint32_t>(i));
        Debug_PutU32(b, o->flags);
        Debug_PutU32(b, static_cast<uint32_t>(o->sprite));
        Debug_PutU32(b, static_cast<uint32_t>(o->mask));
        Debug_PutU32(b, static_cast<uint32_t>(o->depth));
        Debug_PutU32(b, static_cast<uint32_t>(o->parentIndex));
        Debug_WriteString(b, o->name);
        // The events the object defines itself, by type, in subtype order.
        std::vector<std::pair<uint64_t, CEvent*>> own;
        o->events.EraseIf(
            [&](uint64_t key, CEvent* e)
            {
                if (e && e->owner == i) own.emplace_back(key, e);
                return false;
            });
        std::sort(own.begin(), own.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type)
        {
            Patched events(b);
            for (const auto& [key, e] : own)
            {
                if (EventKey_Type(key) != type) continue;
                ++events.count;
                Debug_PutU32(b, static_cast<uint32_t>(EventKey_Subtype(key)));
                Debug_PutU32(b, static_cast<uint32_t>(e->code ? e->code->index : -1));
                Debug_PutU64(b, AddressOf(e->code));
                Debug_WriteString(b, e->code ? e->code->name : nullptr);
            }
            events.Finish();
        }
    }
    objects.Finish();
}

void WriteScriptChunk(IBuffer* b)
{
    Debug_PutU32(b, Tag('S', 'C', 'R', 'T'));
    Patched scripts(b);
    for (int32_t i = 0; i < Script_Count(); ++i)
    {
        CScript* s = Script_Get(i);
        if (!s) continue;
        ++scripts.count;
        const CCode* code = s->GetCode();
        const int32_t index = code ? code->index : -1;
        Debug_PutU32(b, static_cast<uint32_t>(index));
        if (index >= 0)
        {
            Debug_PutU64(b, AddressOf(code));
            Debug_PutU64(b, AddressOf(code) + static_cast<uint64_t>(code->bytecode ? code->bytecode->size : 0));
        }
        Debug_WriteString(b, Script_GetName(i));
    }
    scripts.Finish();
}

// The text of game string i (null for an empty entry or one outside the game data).
const char* GameStringAt(uint32_t index)
{
    uint32_t record = 0;
    std::memcpy(&record, StringChunkList + 4ull * index, 4);
    const char* text = nullptr;
    uint32_t length = 0;
    if (record == 0 || !GameDataView.LengthText(record, &text, &length)) return nullptr;
    return text;
}

void WriteNameChunk(IBuffer* b)
{
    Debug_PutU32(b, Tag('F', 'U', 'N', 'C'));
    Debug_PutU32(b, static_cast<uint32_t>(BuiltinFunctionCount));
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
        Debug_WriteString(b, BuiltinFunctions[i].name);
    const bool firstFormat = !Runner.version2Data;
    if (firstFormat)
    {
        // The built-in variables by name, in the table's order.
        Patched variables(b);
        for (int32_t i = 0; i < BuiltinVariableCount; ++i)
        {
            if (!BuiltinVariables[i].name) continue;
            ++variables.count;
            Debug_WriteString(b, BuiltinVariables[i].name);
        }
        variables.Finish();
    }
    // The global and instance names the game's variable tables hold. The globals named here
    // are marked, so that the interpreter state does not send their names again.
    const auto named = [](const char* name) { return name && std::strcmp(name, "<unknown variable>") != 0; };
    Patched globals(b);
    for (int32_t n = 0; n < Code_Variable_GlobalCount(); ++n)
    {
        const char* name = Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, VARIABLE_SLOT_GAME_BASE + n);
        if (!named(name)) continue;
        ++globals.count;
        Debug_MarkVariableSent(n);
        Debug_PutU32(b, static_cast<uint32_t>(n));
        Debug_WriteString(b, name);
    }
    globals.Finish();
    Patched instance(b);
    for (int32_t n = 0; n < Code_Variable_InstanceCount(); ++n)
    {
        const char* name = Code_Variable_GetName(nullptr, VARIABLE_SCOPE_INSTANCE, VARIABLE_SLOT_GAME_BASE + n);
        if (!named(name)) continue;
        ++instance.count;
        Debug_PutU32(b, static_cast<uint32_t>(n + 100000));
        Debug_WriteString(b, name);
    }
    instance.Finish();
    Patched bodies(b);
    for (const CCode* c = CodeListHead; c; c = c->next)
    {
        if (!c->name || c->localsCount == 0) continue;
        ++bodies.count;
        Debug_WriteString(b, c->name);
        Patched locals(b);
        for (int32_t slot = 0; slot < c->localsCount; ++slot)
        {
            const char* name = Code_Variable_GetName(c->name, VARIABLE_SCOPE_LOCAL, VARIABLE_SLOT_GAME_BASE + slot);
            if (!named(name)) continue;
            ++locals.count;
            Debug_PutU32(b, static_cast<uint32_t>(slot + 200000));
            Debug_WriteString(b, name);
        }
        locals.Finish();
    }
    bodies.Finish();
    if (firstFormat)
    {
        // The game data's string table: where it lies, then every string in id order.
        Debug_PutU64(b, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(StringChunkList)));
        const uint32_t count = StringChunkList ? StringChunkCount : 0;
        Debug_PutU32(b, count);
        for (uint32_t i = 0; i < count; ++i)
            Debug_WriteString(b, GameStringAt(i));
    }
}

void WriteRoomChunk(IBuffer* b)
{
    Debug_PutU32(b, Tag('C', 'C', 'O', 'D'));
    Patched rooms(b);
    for (int32_t i = 0; i < Room_Count(); ++i)
    {
        CRoom* room = Room_Get(i);
        if (!room) continue;
        ++rooms.count;
        Debug_WriteString(b, Room_GetName(i));
        if (room->creationCode)
        {
            Debug_PutU32(b, static_cast<uint32_t>(room->creationCode->index));
            Debug_PutU64(b, AddressOf(room->creationCode));
        }
        else
            Debug_PutU32(b, 0xffffffffu);
        Patched placed(b);
        if (room->definition)
            for (const RoomInstanceDef& def : room->definition->instances)
            {
                const CCode* code = Code_GetEntry(def.creationCode);
                if (!code) continue;
                ++placed.count;
                Debug_PutU32(b, static_cast<uint32_t>(code->index));
                Debug_PutU64(b, AddressOf(code));
                Debug_WriteString(b, code->name);
                Debug_PutU32(b, static_cast<uint32_t>(def.id));
            }
        placed.Finish();
    }
    rooms.Finish();
}

void WriteTimelineChunk(IBuffer* b)
{
    Debug_PutU32(b, Tag('T', 'M', 'L', 'N'));
    Patched timelines(b);
    for (int32_t i = 0; i < TimeLine_Count(); ++i)
    {
        CTimeLine* t = TimeLine_Get(i);
        if (!t) continue;
        ++timelines.count;
        Debug_WriteString(b, TimeLine_GetName(i));
        const int32_t moments = t->GetMomentCount();
        Debug_PutU32(b, static_cast<uint32_t>(moments));
        for (int32_t m = 0; m < moments; ++m)
        {
            const CEvent* e = TimeLineEntry_Event(t->GetMoment(m));
            const CCode* code = e ? e->code : nullptr;
            Debug_PutU32(b, static_cast<uint32_t>(t->GetMomentTime(m)));
            Debug_PutU32(b, static_cast<uint32_t>(code ? code->index : -1));
            Debug_PutU64(b, AddressOf(code));
        }
    }
    timelines.Finish();
}
} // namespace

void Debug_SendGameStructure(tbSocket* client, IBuffer* b)
{
    b->Seek(buffer_seek_start, 0);
    Debug_PutU32(b, DEBUG_MAGIC);
    Debug_PutU32(b, 0);
    Debug_PutU32(b, 2);
    Debug_PutU32(b, Tag('V', 'E', 'R', '_'));
    Debug_PutU32(b, 9);
    Debug_PutU32(b, static_cast<uint32_t>(OS_GetType()));
    WriteCodeChunk(b);
    WriteObjectChunk(b);
    WriteScriptChunk(b);
    WriteNameChunk(b);
    WriteRoomChunk(b);
    WriteTimelineChunk(b);
    const int32_t length = b->position;
    b->Seek(buffer_seek_start, 4);
    Debug_PutU32(b, static_cast<uint32_t>(length));
    b->Seek(buffer_seek_start, length);
    ReleaseConsole->Printf("Debug_SendGameStructure: packet size %d\n", static_cast<int>(length));
    Debug_SendReply(client, b->data, length);
}
