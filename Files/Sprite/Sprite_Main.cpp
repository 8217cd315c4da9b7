// Sprite_Main: the sprite table by index and name, filled from the game data's "SPRT" chunk
// and by the built-ins that add, replace, copy and delete sprites.
#include "Files/Sprite/Sprite_Main.h"

#include <strings.h>

#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Platform/cNAMED_TABLE.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_GameDataChunk.h"
#include "Platform/NameIndexMap.h"
#include "Pondrel.h"

// Keeps the sprites in a table addressed by index, with a map beside it that turns names into
// indices. Loading the game data fills the slots in one pass. Adding a file reserves a slot at the
// end, loads into it through the installed SpriteFileHooks, then either settles it or gives it
// back. An address gets its slot at once and is filled later by Sprite_DownloadComplete. The table
// and the name map must change together, because the map's keys are the table's own texts.
SpriteFileServices SpriteFileHooks;

namespace
{
cNAMED_TABLE<CSprite> s_sprites;
NameIndexMap s_nameMap;

// Makes the map on first use, so a sprite can be added before Sprite_Init has run. A slot without
// a name is passed over.
void EnterName(int32_t index)
{
    if (!s_nameMap.entries) s_nameMap.Init(128);
    if (char* name = s_sprites.Name(index)) s_nameMap.Insert(name, index);
}

// The map holds the table's own name texts: after a name is freed it is built again from
// the names that remain.
void RebuildNameMap()
{
    s_nameMap.Init(128);
    for (int32_t i = 0; i < s_sprites.Length(); ++i)
        if (s_sprites[i]) EnterName(i);
}

constexpr char NEW_NAME[] = "__newsprite";

// A new slot at the end holding an empty sprite named "__newsprite<index>"; -1 without memory.
int32_t Reserve()
{
    // The name is not entered in the map here. A failed add can then drop the slot without having
    // to rebuild the map.
    int32_t index = s_sprites.AppendSlot(NEW_NAME);
    if (index < 0) return -1;
    CSprite* sprite = s_sprites[index];
    sprite->index = index;
    sprite->name = s_sprites.Name(index);
    return index;
}

// Gives back the last slot (a failed add).
void GiveBack(int32_t index)
{
    // Valid for the last slot alone, as the resize cuts off the index and all that follows it.
    // With 5 sprites an add takes index 5, and giving it back resizes the table to 5 again.
    s_sprites.EmptySlot(index);
    s_sprites.Resize(index);
}

// The sprite of a slot, made (with a name when the slot has none) when the slot is empty.
CSprite* SlotSprite(int32_t index)
{
    // A sprite already in the slot is kept and loaded into in place, so pointers to it stay valid.
    // An existing name is kept as well.
    if (!s_sprites[index]) s_sprites[index] = new CSprite();
    if (!s_sprites.Name(index)) s_sprites.NameSlot(index, NEW_NAME);
    return s_sprites[index];
}

// Gives the sprite its index and name again and enters the name in the map.
void Settle(int32_t index)
{
    // Runs after a load or an Assign: whatever those left in index and name, the table's own
    // values win.
    CSprite* sprite = s_sprites[index];
    sprite->index = index;
    sprite->name = s_sprites.Name(index);
    EnterName(index);
}

bool IsAddress(const char* file)
{
    return std::strncmp(file, "http://", 7) == 0 || std::strncmp(file, "https://", 8) == 0;
}

// The save-area path when the file is there, else the game folder's; false when neither.
bool MapFile(const char* file, char* path, size_t size)
{
    // The save area is asked first, so a file there hides one of the same name in the game folder.
    // The comma operator maps the path and then yields true.
    if (LoadSave_SaveFileExists(file)) return LoadSave_MapToSave(path, size, file), true;
    if (LoadSave_BundleFileExists(file)) return LoadSave_MapToBundle(path, size, file), true;
    return false;
}

bool HasExtension(const char* file, const char* extension)
{
    // Compares the tail without regard to case. For "hero.JSON" n is 9 and e is 5, so the
    // comparison starts at offset 4. The length test keeps the pointer from going before the start
    // of a shorter name.
    const size_t n = std::strlen(file), e = std::strlen(extension);
    return n >= e && strcasecmp(file + n - e, extension) == 0;
}

bool LoadFile(CSprite* sprite, const char* path, const char* file, int32_t frames, int32_t flags,
              int32_t xOrigin, int32_t yOrigin, bool alpha)
{
    // ".tbs" is a vector sprite; ".json" is tried as a skeleton first, then as an image.
    if (!alpha && HasExtension(file, ".tbs"))
        return SpriteFileHooks.loadVectorFile &&
               SpriteFileHooks.loadVectorFile(sprite, path, xOrigin, yOrigin);
    // When the skeleton service is absent or refuses the file, control falls through to the image
    // loader. A ".tbs" file has no such second try. With alpha set, both special formats are
    // skipped.
    if (!alpha && HasExtension(file, ".json") && SpriteFileHooks.loadSkeletonFile &&
        SpriteFileHooks.loadSkeletonFile(sprite, path))
        return true;
    return SpriteFileHooks.loadImageFile &&
           SpriteFileHooks.loadImageFile(sprite, path, frames, flags, xOrigin, yOrigin, alpha);
}

int32_t Add(const char* file, int32_t frames, int32_t flags, int32_t xOrigin, int32_t yOrigin, bool alpha)
{
    if (!file) return -1;
    int32_t index = Reserve();
    if (index < 0) return -1;
    if (!alpha && IsAddress(file))
    {
        // Without a download service the caller still gets a valid index, holding an empty sprite.
        if (SpriteFileHooks.startDownload)
            SpriteFileHooks.startDownload(file,
                                          SpriteDownloadRequest{index, frames, xOrigin, yOrigin, flags});
        // Reserve has already set the index and the name, so entering the name in the map is all
        // that remains.
        EnterName(index);
        return index;
    }
    char path[LOADSAVE_PATH_SIZE];
    if (!MapFile(file, path, sizeof path) ||
        !LoadFile(s_sprites[index], path, file, frames, flags, xOrigin, yOrigin, alpha))
    {
        // Reserve put this slot at the end and nothing was added since, which is what GiveBack
        // needs.
        GiveBack(index);
        return -1;
    }
    Settle(index);
    return index;
}

bool Replace(int32_t index, const char* file, int32_t frames, int32_t flags, int32_t xOrigin, int32_t yOrigin,
             bool alpha)
{
    // An empty slot inside the table is accepted, since SlotSprite fills it; an index past the end
    // is not.
    if (!file || index < 0 || index >= s_sprites.Length()) return false;
    if (!alpha && IsAddress(file))
    {
        // The slot must hold a sprite before the download starts, because Sprite_DownloadComplete
        // drops the data when it finds none.
        SlotSprite(index);
        Settle(index);
        if (SpriteFileHooks.startDownload)
            SpriteFileHooks.startDownload(file,
                                          SpriteDownloadRequest{index, frames, xOrigin, yOrigin, flags});
        return false;
    }
    char path[LOADSAVE_PATH_SIZE];
    // Checked before SlotSprite, so a missing file leaves an empty slot empty.
    if (!MapFile(file, path, sizeof path)) return false;
    bool loaded = LoadFile(SlotSprite(index), path, file, frames, flags, xOrigin, yOrigin, alpha);
    // Needed after a failed load too: SlotSprite may just have made the sprite, which then has no
    // index or map entry yet.
    Settle(index);
    if (!alpha) Sprite_RefreshInstances(index);
    return loaded;
}
} // namespace

void Sprite_Init()
{
    // Freeing the table also frees the texts the map's keys point to, so the map is started afresh
    // right after.
    s_sprites.FreeAll();
    s_nameMap.Init(128);
}

void Sprite_Release()
{
    // Textures are released while the table still leads to the sprites. The map goes before the
    // table that owns its texts.
    for (int32_t i = 0; i < s_sprites.Length(); ++i)
        if (s_sprites[i]) s_sprites[i]->FreeTextures();
    s_nameMap.Free();
    s_sprites.FreeAll();
}

bool Sprite_Load(const uint8_t* chunk, uint32_t size, const uint8_t*)
{
    const GameDataReader& image = GameDataView;
    uint64_t at = 0;
    uint32_t count = 0;
    // The chunk is opened before Sprite_Init, so a chunk that cannot be opened leaves the present
    // table as it was.
    if (!GameData_OpenCountedChunk(chunk, size, &at, &count)) return false;
    Sprite_Init();
    if (!s_sprites.Resize(static_cast<int32_t>(count))) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t record = 0, nameOffset = 0;
        const char* name = nullptr;
        // The count takes the first four bytes and the record offsets follow: the offset of sprite
        // 3 is read at at + 16.
        image.U32(at + 4 + 4ull * i, &record);
        // A zero offset leaves an empty slot rather than closing the gap, so later sprites keep
        // the indices the game uses.
        if (record == 0) continue;
        if (!image.U32(record, &nameOffset) || !image.Name(nameOffset, &name))
        {
            GameData_Damaged("sprite %u: its name lies outside the game data", i);
            return false;
        }
        auto* sprite = new CSprite();
        const char* problem = "";
        if (!sprite->LoadFromGameData(image, record, Runner.version2Data, &problem, name))
        {
            GameData_Damaged("sprite %u (%s): %s", i, GameData_Printable(name).c_str(), problem);
            // Not yet in the table, so nothing else would delete it. Sprites loaded from earlier
            // records stay in their slots.
            delete sprite;
            return false;
        }
        const auto slot = static_cast<int32_t>(i);
        s_sprites[slot] = sprite;
        // The table gets its own copy of the name, set before Settle, which reads it back to fill
        // the sprite and the map.
        s_sprites.names[slot] = Text_Duplicate(name);
        Settle(slot);
    }
    return true;
}

void Sprite_InitTextures()
{
    for (int32_t i = 0; i < s_sprites.Length(); ++i)
        if (CSprite* sprite = s_sprites[i])
        {
            sprite->CreateTextures();
            sprite->BuildTexturePageEntries();
        }
}

CSprite* Sprite_Get(int32_t index)
{
    return s_sprites.Get(index);
}

bool Sprite_Exists(int32_t index)
{
    return Sprite_Get(index) != nullptr;
}

const char* Sprite_GetName(int32_t index)
{
    const char* name = Sprite_Exists(index) ? s_sprites.Name(index) : nullptr;
    return name ? name : "<undefined>";
}

// Counts slots, empty ones included, so it is the bound for a loop over indices. With 10 slots of
// which 2 are deleted it gives 10, while Sprite_CountExisting gives 8.
int32_t Sprite_Count()
{
    return s_sprites.Length();
}

int32_t Sprite_CountExisting()
{
    int32_t n = 0;
    for (int32_t i = 0; i < s_sprites.Length(); ++i)
        n += s_sprites[i] ? 1 : 0;
    return n;
}

int32_t Sprite_Find(const char* name)
{
    if (!name || !s_nameMap.entries) return -1;
    int32_t index = s_nameMap.FindValue(name, -1);
    // The -1 of an unknown name fails this test as well, so one check covers both unknown names
    // and emptied slots.
    return Sprite_Exists(index) ? index : -1;
}

int32_t Sprite_CreateEmpty()
{
    int32_t index = Reserve();
    if (index >= 0) EnterName(index);
    return index;
}

int32_t Sprite_LoadFlags(bool removeBackground, bool smooth, bool flag1, bool flag2)
{
    // Packs the switches into bits: background removal with flag1 gives 0x1 | 0x4 = 0x5.
    return (removeBackground ? SPRITE_LOAD_REMOVE_BACKGROUND : 0) | (smooth ? SPRITE_LOAD_SMOOTH : 0) |
           (flag1 ? SPRITE_LOAD_FLAG1 : 0) | (flag2 ? SPRITE_LOAD_FLAG2 : 0);
}

int32_t Sprite_Add(const char* file, int32_t frames, bool removeBackground, bool smooth, bool flag1,
                   bool flag2, int32_t xOrigin, int32_t yOrigin)
{
    return Add(file, frames, Sprite_LoadFlags(removeBackground, smooth, flag1, flag2), xOrigin, yOrigin,
               false);
}

int32_t Sprite_AddAlpha(const char* file, int32_t frames, bool removeBackground, bool smooth, bool flag1,
                        bool flag2, int32_t xOrigin, int32_t yOrigin)
{
    return Add(file, frames, Sprite_LoadFlags(removeBackground, smooth, flag1, flag2), xOrigin, yOrigin,
               true);
}

bool Sprite_Replace(int32_t index, const char* file, int32_t frames, bool removeBackground, bool smooth,
                    bool flag1, bool flag2, int32_t xOrigin, int32_t yOrigin)
{
    return Replace(index, file, frames, Sprite_LoadFlags(removeBackground, smooth, flag1, flag2), xOrigin,
                   yOrigin, false);
}

bool Sprite_ReplaceAlpha(int32_t index, const char* file, int32_t frames, bool removeBackground, bool smooth,
                         bool flag1, bool flag2, int32_t xOrigin, int32_t yOrigin)
{
    return Replace(index, file, frames, Sprite_LoadFlags(removeBackground, smooth, flag1, flag2), xOrigin,
                   yOrigin, true);
}

bool Sprite_Assign(int32_t destination, int32_t source)
{
    CSprite* from = Sprite_Get(source);
    // The source must exist, but the destination need only lie inside the table; an empty slot
    // gets a sprite.
    if (!from || destination < 0 || destination >= s_sprites.Length()) return false;
    CSprite* to = SlotSprite(destination);
    to->Assign(*from);
    Settle(destination);
    return true;
}

int32_t Sprite_Duplicate(int32_t index)
{
    CSprite* source = Sprite_Get(index);
    if (!source) return -1;
    // The source pointer stays good while the table grows, as slots hold pointers to sprites and
    // not the sprites themselves.
    int32_t copy = Sprite_CreateEmpty();
    if (copy < 0) return -1;
    s_sprites[copy]->Assign(*source);
    // Gives the copy its own index and "__newsprite" name in place of what Assign may have brought
    // over.
    Settle(copy);
    return copy;
}

bool Sprite_Delete(int32_t index)
{
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return false;
    sprite->FreeTextures();
    s_sprites.EmptySlot(index);
    RebuildNameMap();
    return true;
}

void Sprite_RefreshInstances(int32_t index)
{
    // Deactivated instances are included, so their boxes are right when they come back.
    for (InstanceList* list : {&RoomInstanceList, &RoomDeactivatedList})
        for (CInstance* instance = list->first; instance; instance = instance->listNext)
            if (instance->sprite_index == index)
            {
                instance->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
                instance->RefreshBoundingBox();
            }
}

void Sprite_DownloadComplete(const SpriteDownloadRequest& request, const char* url, int32_t httpStatus,
                             const uint8_t* data, size_t size)
{
    const int32_t index = request.index;
    // Looked up afresh, since the sprite may have been deleted while the download ran; the data is
    // then dropped.
    CSprite* sprite = Sprite_Get(index);
    if (httpStatus != 200 || !data || size == 0 || !sprite) return;
    bool decoded = false;
    auto starts = [&](const char* magic, size_t n) { return size >= n && std::memcmp(data, magic, n) == 0; };
    // The format is told by content, not by the address. Data of another kind gives -1, skips the
    // decoder and is reported as a failure.
    int32_t kind = starts("\xFF\xD8\xFF", 3) ? SPRITE_IMAGE_JPEG
                   : starts("GIF8", 4)       ? SPRITE_IMAGE_GIF
                   : starts("\x89PNG", 4)    ? SPRITE_IMAGE_PNG
                                             : -1;
    if (kind >= 0 && SpriteFileHooks.loadImageData)
        decoded =
            SpriteFileHooks.loadImageData(sprite, data, size, static_cast<SpriteImageKind>(kind), request);
    if (!decoded) DebugConsole->Printf("Failed to decode data in Sprite_Add %s\n", url ? url : "");
    // Done after a failed decode as well: the index was handed out long before and must stay
    // usable.
    Settle(index);
    Sprite_RefreshInstances(index);
}
