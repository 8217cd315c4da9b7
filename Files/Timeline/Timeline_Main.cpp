// Timeline_Main: the table of timelines by index and name.
#include "Files/Timeline/Timeline_Main.h"
#include "Files/Code/Code_AssetNames.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Platform/cNAMED_TABLE.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_GameDataChunk.h"
#include "Files/Timeline/Timeline_Class.h"

namespace
{
// Keeps the game's timelines in one table that pairs a CTimeLine with a name per slot and owns
// both. Loading walks a counted list of record offsets, builds a timeline from each used one and
// stores it through TimeLine_Set, the route TimeLine_Add also takes, so growing the table and
// clearing the old slot happen in one place. A slot may be empty, so lookups test for a null
// timeline, while TimeLine_Count counts empty slots too.
cNAMED_TABLE<CTimeLine> s_timelines;
} // namespace

void TimeLine_Init()
{
    s_timelines.FreeAll();
}

void TimeLine_Release()
{
    ResourceNames_Touch();
    TimeLine_Init();
}

bool TimeLine_Load(const uint8_t* chunk, uint32_t size, const uint8_t*)
{
    ResourceNames_Touch();
    const GameDataReader& image = GameDataView;
    uint64_t at = 0;
    uint32_t count = 0;
    if (!GameData_OpenCountedChunk(chunk, size, &at, &count)) return false;
    if (!GameData_SizeNamedTable(s_timelines, count)) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t record = 0, nameOffset = 0;
        const char* name = nullptr;
        // Entry i of the offset list follows a 4-byte field, so entry 2 is at at + 12. The ull
        // factor makes the sum 64-bit, so a large i cannot wrap.
        if (!image.U32(at + 4 + 4ull * i, &record)) return false;
        s_timelines.EmptySlot(static_cast<int32_t>(i));
        // An offset of 0 marks an unused index. The slot stays empty, so later timelines keep
        // their indices.
        if (record == 0) continue;
        if (!image.U32(record, &nameOffset) || !image.String(nameOffset, &name))
        {
            GameData_Damaged("timeline %u: its record or name lies outside the game data", i);
            return false;
        }
        auto* timeline = new CTimeLine();
        if (!timeline->Load(image, record))
        {
            // Not in the table yet, so it is still this function's to delete.
            delete timeline;
            GameData_Damaged("timeline %u (%s): its moments lie outside the game data", i,
                             GameData_Printable(name).c_str());
            return false;
        }
        if (!TimeLine_Set(static_cast<int32_t>(i), timeline, name ? name : "")) return false;
    }
    return true;
}

int32_t TimeLine_Add()
{
    ResourceNames_Touch();
    int32_t index = s_timelines.Length();
    char name[32];
    std::snprintf(name, sizeof name, "__newtimeline%d", index);
    auto* timeline = new CTimeLine();
    if (!TimeLine_Set(index, timeline, name))
    {
        delete timeline;
        return -1;
    }
    return index;
}

bool TimeLine_Set(int32_t index, CTimeLine* timeline, const char* name)
{
    ResourceNames_Touch();
    if (index < 0) return false;
    // Growing to index + 1 may leave empty slots before the new one.
    if (index >= s_timelines.Length() && !s_timelines.Resize(index + 1)) return false;
    s_timelines.EmptySlot(index);
    s_timelines[index] = timeline;
    s_timelines.names[index] = name ? Text_Duplicate(name) : nullptr;
    return true;
}

CTimeLine* TimeLine_Get(int32_t index)
{
    return s_timelines.Get(index);
}

bool TimeLine_Exists(int32_t index)
{
    return TimeLine_Get(index) != nullptr;
}

const char* TimeLine_GetName(int32_t index)
{
    if (!TimeLine_Exists(index) || !s_timelines.Name(index)) return "<undefined>";
    return s_timelines.Name(index);
}

int32_t TimeLine_Count()
{
    return s_timelines.Length();
}

int32_t TimeLine_CountExisting()
{
    int32_t n = 0;
    for (int32_t i = 0; i < s_timelines.Length(); ++i)
        if (s_timelines.Get(i)) ++n;
    return n;
}

int32_t TimeLine_Find(const char* name)
{
    if (!name) return -1;
    for (int32_t i = 0; i < s_timelines.Length(); ++i)
        if (s_timelines.Get(i) && s_timelines.Name(i) && std::strcmp(s_timelines.Name(i), name) == 0) return i;
    return -1;
}

bool TimeLine_Delete(int32_t index)
{
    ResourceNames_Touch();
    if (!TimeLine_Exists(index)) return false;
    s_timelines.EmptySlot(index);
    // Length does not change here. With slots A, B, C, deleting 1 leaves A, C, empty, and the next
    // TimeLine_Add uses index 3.
    int32_t last = s_timelines.Length() - 1;
    for (int32_t i = index; i < last; ++i)
    {
        s_timelines.records[i] = s_timelines.records[i + 1];
        s_timelines.names[i] = s_timelines.names[i + 1];
    }
    // The last timeline and name now sit one slot lower, so the old slot is nulled without
    // freeing; otherwise two slots would own them.
    s_timelines.records[last] = nullptr;
    s_timelines.names[last] = nullptr;
    return true;
}

bool TimeLine_Prepare()
{
    for (int32_t i = 0; i < s_timelines.Length(); ++i)
    {
        if (!s_timelines.Get(i)) continue;
        // Set before the check so that the moments are checked with their own timeline as the
        // current event object.
        CurrentEventObject = i;
        if (!s_timelines.Get(i)->CheckMoments()) return false;
    }
    return true;
}
