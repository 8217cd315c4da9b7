// Path_Main: the path table by index and name, filled from the game data's "PATH" chunk.
#include "Files/Path/Path_Main.h"

#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Platform/cNAMED_TABLE.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Support_GameDataChunk.h"

namespace
{
// The one table behind each function here. It owns the paths and their names, and an index is a
// slot number, so it stays valid while other slots are emptied.
cNAMED_TABLE<CPath> s_paths;

// Gives false so that a failing check in Path_Load can report and leave in one statement.
bool LoadFailed(uint32_t index, const char* what)
{
    GameData_Damaged("path %u: %s", index, what);
    return false;
}
} // namespace

void Path_Init()
{
    s_paths.FreeAll();
}

void Path_Release()
{
    Path_Init();
}

// Slots are filled in order and a failure returns at once, so the paths read before it stay in the
// table.
bool Path_Load(const uint8_t* chunk, uint32_t size, const uint8_t*)
{
    const GameDataReader& image = GameDataView;
    uint64_t at = 0;
    uint32_t count = 0;
    if (!GameData_OpenCountedChunk(chunk, size, &at, &count)) return false;
    if (!GameData_SizeNamedTable(s_paths, count)) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t slot = static_cast<int32_t>(i);
        uint32_t record = 0, nameOffset = 0;
        const char* name = nullptr;
        // The count takes the first 4 bytes, so offset i lies at at + 4 + 4 * i: slot 2 is read
        // from at + 12. The 4ull keeps the sum in 64 bits, where a large count can't wrap it.
        if (!image.U32(at + 4 + 4ull * i, &record)) return false;
        s_paths.EmptySlot(slot);
        // The slot still takes up its index, so later paths keep the numbers the game data gave
        // them.
        if (record == 0) continue;
        if (!image.U32(record, &nameOffset) || !image.String(nameOffset, &name))
            return LoadFailed(i, "its record or name lies outside the file");
        auto* path = new CPath();
        if (!path->Load(image, record))
        {
            // The path isn't in the table yet, so nothing else would delete it.
            delete path;
            return LoadFailed(i, "its points lie outside the file");
        }
        s_paths[slot] = path;
        s_paths.names[slot] = Text_Duplicate(name ? name : "");
    }
    return true;
}

CPath* Path_Get(int32_t index)
{
    return s_paths.Get(index);
}

bool Path_Exists(int32_t index)
{
    return Path_Get(index) != nullptr;
}

const char* Path_GetName(int32_t index)
{
    if (!Path_Exists(index) || !s_paths.Name(index)) return "<undefined>";
    return s_paths.Name(index);
}

int32_t Path_Count()
{
    // Counts empty slots too: after deleting one of three paths this is still 3, while
    // Path_CountExisting gives 2.
    return s_paths.Length();
}

int32_t Path_CountExisting()
{
    int32_t n = 0;
    for (int32_t i = 0; i < s_paths.Length(); ++i)
        if (s_paths.Get(i)) ++n;
    return n;
}

int32_t Path_Find(const char* name)
{
    if (!name) return -1;
    // The comparison is case-sensitive, and a slot without a path is passed over.
    for (int32_t i = 0; i < s_paths.Length(); ++i)
        if (s_paths.Get(i) && s_paths.Name(i) && std::strcmp(s_paths.Name(i), name) == 0) return i;
    return -1;
}

int32_t Path_Add()
{
    return s_paths.AppendSlot("__newpath");
}

bool Path_Assign(int32_t destination, int32_t source)
{
    if (!Path_Exists(source) || destination < 0 || destination >= s_paths.Length()) return false;
    if (destination == source)
    {
        Error_ReportAction("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    if (!s_paths[destination]) s_paths[destination] = new CPath();
    // Only the path's contents are copied; the destination's name entry is left as it was.
    s_paths[destination]->Assign(s_paths[source]);
    return true;
}

int32_t Path_Duplicate(int32_t index)
{
    if (!Path_Exists(index)) return -1;
    int32_t copy = s_paths.AppendSlot("__newpath");
    // Both slots are read through the table after the append, so no pointer is held while the
    // table grows.
    if (copy >= 0) s_paths[copy]->Assign(s_paths[index]);
    return copy;
}

bool Path_Delete(int32_t index)
{
    if (!Path_Exists(index)) return false;
    s_paths.EmptySlot(index);
    return true;
}
