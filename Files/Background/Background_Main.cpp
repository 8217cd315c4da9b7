// Background_Main: the background table by index and name, filled from the game data's
// "BGND" chunk.
#include "Files/Background/Background_Main.h"

#include <cstring>

#include "Files/Background/Background_Class.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Http.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Platform/cNAMED_TABLE.h"
#include "Files/Room/Room_Class.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_GameDataChunk.h"

namespace
{
// Every function here works on this one table, where a slot can be empty (null object). Indices
// handed out stay meaningful because deleting a background empties its slot and does not move the
// later ones.
cNAMED_TABLE<CBackground> s_backgrounds;

// The constant false lets the loader report and leave in one statement: return LoadFailed(...).
bool LoadFailed(uint32_t index, const char* what)
{
    GameData_Damaged("background %u: %s", index, what);
    return false;
}
} // namespace

bool Background_LoadChunk(const uint8_t* chunk, uint32_t size, const uint8_t*)
{
    const GameDataReader& image = GameDataView;
    uint64_t at = 0;
    uint32_t count = 0;
    // On success at is the position of the count word, so the offset table starts four bytes after
    // it.
    if (!GameData_OpenCountedChunk(chunk, size, &at, &count)) return false;
    // The tile sets are read from version-2 game data only.
    const bool version2 = GameInfo.read && GameInfo.major >= 2;
    // The table gets its full length before the loop, so the slot numbers below are valid even for
    // records that turn out to be empty.
    if (!GameData_SizeNamedTable(s_backgrounds, count)) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t slot = static_cast<int32_t>(i);
        uint32_t record = 0, nameOffset = 0;
        const char* name = nullptr;
        // The 4ull makes the position 64-bit, so a huge damaged count cannot wrap it back into the
        // file. Entry 3, for example, is read at at + 16.
        if (!image.U32(at + 4 + 4ull * i, &record)) return false;
        // Emptying comes before the zero test, so a slot without a record does not keep an earlier
        // background or name.
        s_backgrounds.EmptySlot(slot);
        if (record == 0) continue;
        if (!image.U32(record, &nameOffset) || !image.String(nameOffset, &name))
            return LoadFailed(i, "its record or name lies outside the file");
        // The object enters the table only after it has loaded. Until then this function owns it
        // and must delete it on failure, which leaves the slot empty and the earlier slots filled.
        auto* background = new CBackground();
        if (!background->LoadFromGameData(image, record, version2))
        {
            delete background;
            return LoadFailed(i, "its record, page entry or tile table lies outside the file");
        }
        s_backgrounds[slot] = background;
        // The table gets a duplicate of the name because it frees its names when a slot is
        // emptied; the text found by the reader belongs to the game data.
        s_backgrounds.names[slot] = name ? Text_Duplicate(name) : nullptr;
    }
    return true;
}

CBackground* Background_Data(int32_t index)
{
    return s_backgrounds.Get(index);
}

bool Background_Exists(int32_t index)
{
    return Background_Data(index) != nullptr;
}

const char* Background_GetName(int32_t index)
{
    // A background can exist without a name, since the loader stores null for a missing one, so
    // both tests are needed before the text is returned.
    if (!Background_Exists(index) || !s_backgrounds.Name(index)) return "<undefined>";
    return s_backgrounds.Name(index);
}

int32_t Background_Count()
{
    return s_backgrounds.Length();
}

int32_t Background_Find(const char* name)
{
    if (!name) return -1;
    // The search is linear and case-sensitive. Empty slots and unnamed backgrounds are passed
    // over, and of two equal names the lower index wins.
    for (int32_t i = 0; i < s_backgrounds.Length(); ++i)
        if (s_backgrounds.Get(i) && s_backgrounds.Name(i) && std::strcmp(s_backgrounds.Name(i), name) == 0) return i;
    return -1;
}

int32_t Background_AppendSlot()
{
    return s_backgrounds.AppendSlot("__newbackground");
}

int32_t Background_AddEmpty()
{
    return Background_AppendSlot();
}

BackgroundDownloadServices BackgroundDownloads;

namespace
{
bool BackgroundIsUrl(const char* name)
{
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

bool BackgroundFileFound(const char* name)
{
    return LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name);
}

void BackgroundStartDownload(const char* url, int32_t index, bool transparent, bool smooth, bool preload)
{
    // Without an installed service the call does nothing. The flags are packed into one integer:
    // transparent and preload without smooth give 1 + 4 = 5.
    if (BackgroundDownloads.start)
        BackgroundDownloads.start(url, index, (transparent ? 1 : 0) | (smooth ? 2 : 0) | (preload ? 4 : 0));
}

CBackground* BackgroundSlotMade(int32_t index)
{
    // An existing background is kept and reused, so pointers to it stay valid. The index must
    // already be checked against the table length, as both replace functions do.
    if (!s_backgrounds[index]) s_backgrounds[index] = new CBackground();
    return s_backgrounds[index];
}
} // namespace

int32_t Background_Add(const char* name, bool transparent, bool smooth, bool preload)
{
    if (!name) return -1;
    if (BackgroundIsUrl(name))
    {
        // The slot is made first because the download needs an index to deliver to; the caller
        // gets that index before the image has arrived.
        const int32_t index = Background_AppendSlot();
        if (index >= 0) BackgroundStartDownload(name, index, transparent, smooth, preload);
        return index;
    }
    // Looking for the file before appending keeps a wrong name from growing the table.
    if (!BackgroundFileFound(name)) return -1;
    const int32_t index = Background_AppendSlot();
    if (index < 0) return -1;
    s_backgrounds[index]->LoadFromFile(name, transparent, smooth, preload, !transparent);
    return index;
}

int32_t Background_AddAlpha(const char* name, bool preload)
{
    if (!name || !BackgroundFileFound(name)) return -1;
    const int32_t index = Background_AppendSlot();
    if (index < 0) return -1;
    s_backgrounds[index]->LoadFromFile(name, true, false, preload, true);
    return index;
}

bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload)
{
    if (index < 0 || index >= s_backgrounds.Length() || !name) return false;
    if (BackgroundIsUrl(name))
    {
        BackgroundSlotMade(index);
        BackgroundStartDownload(name, index, transparent, smooth, preload);
        // False here means only that nothing is loaded yet; the download may have been started by
        // the line above.
        return false;
    }
    if (!BackgroundFileFound(name)) return false;
    return BackgroundSlotMade(index)->LoadFromFile(name, transparent, smooth, preload, !transparent);
}

bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload)
{
    if (index < 0 || index >= s_backgrounds.Length() || !name || !BackgroundFileFound(name)) return false;
    return BackgroundSlotMade(index)->LoadFromFile(name, true, false, preload, true);
}

bool Background_Assign(int32_t destination, int32_t source)
{
    // The source must hold a background, but the destination only has to be inside the table: an
    // empty one is filled below.
    if (!Background_Exists(source) || destination < 0 || destination >= s_backgrounds.Length()) return false;
    if (destination == source) return true; // a background assigned to itself is already equal
    if (!s_backgrounds[destination]) s_backgrounds[destination] = new CBackground();
    s_backgrounds[destination]->Assign(s_backgrounds[source]);
    return true;
}

int32_t Background_Duplicate(int32_t index)
{
    if (!Background_Exists(index)) return -1;
    int32_t copy = Background_AppendSlot();
    if (copy < 0) return -1;
    s_backgrounds[copy]->Assign(s_backgrounds[index]);
    // This step sets a duplicate apart from a plain Background_Assign: the copy gets pixels of its
    // own after taking over the source's contents.
    s_backgrounds[copy]->MakeOwnPixels();
    return copy;
}

bool Background_Delete(int32_t index)
{
    if (!Background_Exists(index)) return false;
    s_backgrounds.EmptySlot(index);
    return true;
}

void Background_InitTextures()
{
    for (int32_t i = 0; i < s_backgrounds.Length(); ++i)
    {
        if (!s_backgrounds[i]) continue;
        s_backgrounds[i]->RecreateTexture();
        s_backgrounds[i]->MakePageEntry();
    }
}

void Background_FreeAll()
{
    // The names go with the records: both arrays keep one length, so a later slot can never
    // pick up a stale name or leave one behind.
    s_backgrounds.FreeAll();
}

void Background_ClearTable()
{
    Background_FreeAll();
}

void Background_Shutdown()
{
    // Textures are released while the objects still exist; Background_FreeAll then destroys the
    // objects and their names.
    for (int32_t i = 0; i < s_backgrounds.Length(); ++i)
        if (s_backgrounds[i]) s_backgrounds[i]->FreeTexture();
    Background_FreeAll();
}

void Background_InstallHooks()
{
    Background_InstallBitmapServices();
    HttpDownloads_InstallHooks();
    // The room code asks for sizes through this hook. For a missing background it answers false
    // and leaves width and height untouched.
    RoomBackgroundSizeHook = [](int32_t index, int32_t* width, int32_t* height)
    {
        const CBackground* background = Background_Data(index);
        if (!background) return false;
        *width = background->GetWidth();
        *height = background->GetHeight();
        return true;
    };
}
