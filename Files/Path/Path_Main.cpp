// Path_Main: the path table by index and name, filled from the game data's "PATH" chunk.
#include "Files/Path/Path_Main.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Platform/cARRAY_CLASS.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"

namespace
{
cARRAY_CLASS<CPath*> s_paths;
cARRAY_CLASS<char*> s_names;

bool Resize(int32_t count)
{
    int32_t old = s_paths.length;
    if (!s_paths.SetLength(count)) return false;
    if (!s_names.SetLength(count))
    {
        s_paths.SetLength(old);
        return false;
    }
    return true;
}

// Empties slot i (record and name).
void EmptySlot(int32_t i)
{
    delete s_paths[i];
    s_paths[i] = nullptr;
    MemoryManager::Free(s_names[i]);
    s_names[i] = nullptr;
}

// Appends a slot named "__newpath<index>" holding a new empty path.
int32_t AppendSlot()
{
    int32_t index = s_paths.length;
    if (!Resize(index + 1)) return -1;
    char name[32];
    std::snprintf(name, sizeof name, "__newpath%d", index);
    s_paths[index] = new CPath();
    s_names[index] = Text_Duplicate(name);
    return index;
}

bool LoadFailed(uint32_t index, const char* what)
{
    DebugConsole->Printf("Path %u of the game data: %s\n", index, what);
    return false;
}
} // namespace

void Path_Init()
{
    s_paths.SetLength(0);
    s_names.SetLength(0);
}

void Path_Release()
{
    Path_Init();
}

bool Path_Load(const uint8_t* chunk, uint32_t size, const uint8_t*)
{
    const GameDataReader& image = GameDataView;
    if (!chunk || chunk < image.base || size < 4) return false;
    uint64_t at = static_cast<uint64_t>(chunk - image.base);
    uint32_t count = 0;
    if (!image.U32(at, &count) || count > (size - 4) / 4)
    {
        DebugConsole->Printf("The path chunk's count of %u runs past its end\n", count);
        return false;
    }
    // Shrinking the arrays does not delete what lies past the new length.
    for (int32_t i = static_cast<int32_t>(count); i < s_paths.length; ++i)
        EmptySlot(i);
    if (!Resize(static_cast<int32_t>(count))) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t slot = static_cast<int32_t>(i);
        uint32_t record = 0, nameOffset = 0;
        const char* name = nullptr;
        if (!image.U32(at + 4 + 4ull * i, &record)) return false;
        EmptySlot(slot);
        if (record == 0) continue;
        if (!image.U32(record, &nameOffset) || !image.String(nameOffset, &name))
            return LoadFailed(i, "its record or name lies outside the file");
        auto* path = new CPath();
        if (!path->Load(image, record))
        {
            delete path;
            return LoadFailed(i, "its points lie outside the file");
        }
        s_paths[slot] = path;
        s_names[slot] = Text_Duplicate(name ? name : "");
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
    if (!Path_Exists(index) || !s_names[index]) return "<undefined>";
    return s_names[index];
}

int32_t Path_Count()
{
    return s_paths.length;
}

int32_t Path_CountExisting()
{
    int32_t n = 0;
    for (int32_t i = 0; i < s_paths.length; ++i)
        if (s_paths[i]) ++n;
    return n;
}

int32_t Path_Find(const char* name)
{
    if (!name) return -1;
    for (int32_t i = 0; i < s_paths.length; ++i)
        if (s_paths[i] && s_names[i] && std::strcmp(s_names[i], name) == 0) return i;
    return -1;
}

int32_t Path_Add()
{
    return AppendSlot();
}

bool Path_Assign(int32_t destination, int32_t source)
{
    if (!Path_Exists(source) || destination < 0 || destination >= s_paths.length) return false;
    if (destination == source)
    {
        Error_ReportAction("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    if (!s_paths[destination]) s_paths[destination] = new CPath();
    s_paths[destination]->Assign(s_paths[source]);
    return true;
}

int32_t Path_Duplicate(int32_t index)
{
    if (!Path_Exists(index)) return -1;
    int32_t copy = AppendSlot();
    if (copy >= 0) s_paths[copy]->Assign(s_paths[index]);
    return copy;
}

bool Path_Delete(int32_t index)
{
    if (!Path_Exists(index)) return false;
    EmptySlot(index);
    return true;
}
