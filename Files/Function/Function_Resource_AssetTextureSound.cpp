// Asset look-ups, texture and texture-group residency, and the resource side of the legacy sound built-ins.
#include "Files/Function/Function_Resource.h"

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Timeline/Timeline_Main.h"
#include "PondrelM.h"

#include <cstdio>
#include <vector>

namespace
{

// ---- Asset look-ups ---------------------------------------------------------------------------

// The index of the first resource of that name (any kind, sprites first), else the value of the
// last constant of exactly that name, else -1.
void F_asset_get_index(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A wrong count ends the call here, before argument 0 is read and with the result left as it
    // came in.
    if (!Function_ArgsPassed(argc, 1)) return;
    // The look-up writes the result itself, its -1 for an unknown name included, so nothing is set
    // here first.
    Asset_FindIndexByName(Arg_GetString(args, 0), result);
}

// The kind number of the first table (objects first) that knows the name; -1 when none does.
void F_asset_get_type(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The count check comes before the -1 below, so a call with a wrong count does not even get
    // that.
    if (!Function_ArgsPassed(argc, 1)) return;
    struct KindFinder
    {
        // A negative return means that the table does not know the name; 0 is a valid index.
        int32_t (*find)(const char*);
        double kind;
    };
    // The row order, not the kind number, settles a name that two kinds share: one held by both a
    // timeline and a room gives 8, because the timeline row comes first. The legacy and the audio
    // sounds have a row each, and both report kind 2.
    static constexpr KindFinder kFinders[] = {
        {Object_Find, 0},     {Sprite_Find, 1},   {Sound_Find, 2},       {Audio_FindByName, 2},
        {Background_Find, 4}, {Path_Find, 5},     {Font_Find, 7},        {TimeLine_Find, 8},
        {Script_Find, 6},     {Room_Find, 3},     {Shader_FindByName, 10},
    };
    // Set before the search, so that a null name and a search that finds nothing both end with -1.
    ScriptValue_SetReal(result, -1.0);
    const char* name = Arg_GetString(args, 0);
    if (!name) return;
    for (const KindFinder& finder : kFinders)
        if (finder.find(name) >= 0)
        {
            // Only the kind is handed out; the index that the finder returned is dropped, and
            // asset_get_index is the way to get one.
            ScriptValue_SetReal(result, finder.kind);
            return;
        }
}

// ---- Texture residency ------------------------------------------------------------------------

// The device texture of a texture id, null when the table has no entry or the entry has none.
DeviceTexture* DeviceTextureOf(int32_t id)
{
    // Two things can be missing, the table entry and the device texture in it, and callers see one
    // null for both.
    const CTexture* entry = GR_Texture_GetEntry(id);
    return entry ? entry->texture : nullptr;
}

// Whether the texture id has an entry whose device texture is created.
bool TextureReady(int32_t id)
{
    // A device texture can be there without its resources, so a pointer that is not null does not
    // yet mean ready.
    const DeviceTexture* texture = DeviceTextureOf(id);
    return texture && texture->resources;
}

// What TextureResidency does with each texture id: Query only looks, the other two act on the
// device texture. One walk over a group serves all three.
enum class Residency
{
    Query,
    Prefetch,
    Flush,
};

// The argument names a texture group (a string) or one texture id. Ids without an entry are
// skipped; the flush releases the device copies without drawing the pending batch first.
void TextureResidency(ScriptValue* result, ScriptValue* args, Residency what, const char* builtin)
{
    // The default result stands on every path that sets no other: a query for an unknown group
    // gives 0, while prefetch and flush give -1 whether or not they found anything to act on.
    ScriptValue_SetReal(result, what == Residency::Query ? 0.0 : -1.0);
    // Query matches neither branch, so the lambda must not be relied on for it; both call sites
    // below keep it to the two acting modes.
    auto apply = [what](int32_t id) {
        DeviceTexture* texture = DeviceTextureOf(id);
        if (!texture) return;
        if (what == Residency::Prefetch)
            GR_D3D_PrefetchTexture(texture);
        else if (what == Residency::Flush)
            GR_D3D_FlushTexture(texture);
    };
    // The kind of the value decides, not its content: the string "3" is looked up as a group
    // called 3, while the number 3 is a texture id.
    if (args[0].Is(ValueKind::String))
    {
        const char* name = ScriptValue_GetStringText(&args[0]);
        const TextureGroup* group = TextureGroup_FindByName(name);
        if (!group)
        {
            // The name may be null here, and handing null to a %s would be undefined behaviour,
            // hence the empty text in its place. The built-in's name is passed in for this message
            // alone.
            DebugConsole->Printf("%s(): Texture group %s not found\n", builtin, name ? name : "");
            return;
        }
        // Starts true, so a group with no textures counts as ready. With three textures of which
        // the second is not created, the flag goes true, false, false and the query gives 0.
        bool ready = true;
        for (int32_t k = 0; k < group->textureArrayCount; ++k)
        {
            // Once one texture is not ready the && skips the check of the later ones. The acting
            // modes have no such stop and reach every id of the group.
            if (what == Residency::Query)
                ready = ready && TextureReady(group->textures[k]);
            else
                apply(group->textures[k]);
        }
        // Prefetch and flush keep the -1 from the top.
        if (what == Residency::Query) ScriptValue_SetReal(result, ready ? 1.0 : 0.0);
        return;
    }
    // A value that is not a string is converted to an integer id. An id without an entry gives 0
    // for a query and is skipped otherwise, with no console message in either case.
    const int32_t id = Arg_GetInt32(args, 0);
    if (what == Residency::Query)
        ScriptValue_SetReal(result, TextureReady(id) ? 1.0 : 0.0);
    else
        apply(id);
}

// For a group the answer is 1 only when every one of its textures is ready, so one missing texture
// is enough for 0.
void F_texture_is_ready(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TextureResidency(result, args, Residency::Query, "texture_is_ready");
}

// The result is -1 in every case, so a script has to ask texture_is_ready to learn whether the
// textures are there.
void F_texture_prefetch(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TextureResidency(result, args, Residency::Prefetch, "texture_prefetch");
}

void F_texture_flush(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TextureResidency(result, args, Residency::Flush, "texture_flush");
}

void F_texture_debug_messages(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // Stored as the integer given, in a global that outlives the call; the -1 afterwards carries
    // no information.
    TextureDebugMessages = Arg_GetInt32(args, 0);
    ScriptValue_SetReal(result, -1.0);
}

// ---- Texture-group lists -----------------------------------------------------------------------

enum class GroupList
{
    Textures,
    Sprites,
    Fonts,
    Tilesets,
};

// The group's list of that kind: the texture ids, or the indices stored in the game data.
std::vector<double> GroupListEntries(const TextureGroup* group, GroupList which)
{
    // The entries are doubles because Value_MakeRealArray takes reals; every 32-bit index fits a
    // double exactly.
    std::vector<double> out;
    // An unknown group arrives as null and leaves as an empty list, which becomes an empty array
    // for the script.
    if (!group) return out;
    if (which == GroupList::Textures)
    {
        for (int32_t k = 0; k < group->textureArrayCount; ++k)
            out.push_back(group->textures[k]);
        return out;
    }
    // These three lists are raw bytes, unlike the texture ids above, which are read as array
    // elements. The pointer and the count below must pick the same list, so a new kind needs a
    // branch in both.
    const uint8_t* words = which == GroupList::Sprites ? group->sprites
                           : which == GroupList::Fonts ? group->fonts
                                                       : group->tilesets;
    const int32_t count = which == GroupList::Sprites ? group->spriteCount
                          : which == GroupList::Fonts ? group->fontCount
                                                      : group->tilesetCount;
    // A null list yields no entries whatever its count says.
    for (int32_t k = 0; words && k < count; ++k)
    {
        // Each entry is four bytes, lowest first, put together byte by byte so that neither
        // alignment nor the byte order of the machine matters. The bytes 2C 01 00 00 give 44 + 256
        // = 300.
        const uint8_t* w = words + 4 * static_cast<size_t>(k);
        const uint32_t v = uint32_t{w[0]} | uint32_t{w[1]} << 8 | uint32_t{w[2]} << 16 | uint32_t{w[3]} << 24;
        // The signed cast keeps negative indices: FF FF FF FF becomes -1 and not 4294967295.
        out.push_back(static_cast<int32_t>(v));
    }
    return out;
}

// A new one-row array of the named group's list (empty when no group has the name).
void TextureGroupList(ScriptValue* result, int argc, ScriptValue* args, GroupList which, const char* builtin)
{
    // This -1 remains only when the count is wrong; otherwise the array replaces it.
    ScriptValue_SetReal(result, -1.0);
    // The count is checked here and not through Function_ArgsPassed, so that the report can say
    // what the argument has to be.
    if (argc != 1)
    {
        char text[128];
        std::snprintf(text, sizeof text, "%s() - needs the name of the texture group", builtin);
        Error_Report(text, false);
        return;
    }
    const std::vector<double> entries = GroupListEntries(TextureGroup_FindByName(Arg_GetString(args, 0)), which);
    Value_MakeRealArray(result, static_cast<int32_t>(entries.size()), entries.data());
}

// The four list built-ins pass argc on unchecked, because TextureGroupList does the check for all
// of them.
void F_texturegroup_get_textures(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TextureGroupList(result, argc, args, GroupList::Textures, "texturegroup_get_textures");
}

void F_texturegroup_get_sprites(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TextureGroupList(result, argc, args, GroupList::Sprites, "texturegroup_get_sprites");
}

void F_texturegroup_get_fonts(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TextureGroupList(result, argc, args, GroupList::Fonts, "texturegroup_get_fonts");
}

void F_texturegroup_get_tilesets(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TextureGroupList(result, argc, args, GroupList::Tilesets, "texturegroup_get_tilesets");
}

// ---- Legacy sounds ------------------------------------------------------------------------------
// With the new-audio option on, the sounds named by index are audio assets: the changing
// built-ins do nothing and leave the result undefined.

void F_sound_exists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const int32_t id = Arg_GetInt32(args, 0);
    // The same number means a different sound in each mode, as the option chooses which table is
    // asked.
    const bool exists = NewAudioOption ? Audio_Exists(id) : Sound_Exists(id);
    ScriptValue_SetReal(result, exists ? 1.0 : 0.0);
}

void F_sound_get_name(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const int32_t id = Arg_GetInt32(args, 0);
    ScriptValue_MakeString(result, NewAudioOption ? Audio_GetName(id) : Sound_GetName(id));
}

// The option is not looked at here: the kind comes from Sound_Data in both modes, and an id
// without data there gives -1.
void F_sound_get_kind(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const CSoundLegacy* sound = Sound_Data(Arg_GetInt32(args, 0));
    ScriptValue_SetReal(result, sound ? sound->kind : -1.0);
}

void F_sound_get_preload(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const CSoundLegacy* sound = Sound_Data(Arg_GetInt32(args, 0));
    // A missing sound and one without preload both give 0.
    ScriptValue_SetReal(result, sound && sound->preload ? 1.0 : 0.0);
}

void F_sound_add(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    // Comes after the count check and before any conversion: with the option on, a wrong count is
    // still reported but a wrong argument type is not.
    if (NewAudioOption) return;
    // In argument order, so that a type error names the first wrong argument.
    const char* file = Arg_GetString(args, 0);
    const int32_t kind = Arg_GetInt32(args, 1);
    const bool preload = Arg_GetBool(args, 2);
    ScriptValue_SetReal(result, Sound_Add(file, kind, preload));
}

void F_sound_replace(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    if (NewAudioOption) return;
    const int32_t id = Arg_GetInt32(args, 0);
    // A missing sound gives 0 without a report, unlike sound_delete, and the remaining arguments
    // are then not converted at all.
    if (!Sound_Exists(id))
    {
        ScriptValue_SetReal(result, 0.0);
        return;
    }
    // In argument order, so that a type error names the first wrong argument.
    const char* file = Arg_GetString(args, 1);
    const int32_t kind = Arg_GetInt32(args, 2);
    const bool preload = Arg_GetBool(args, 3);
    ScriptValue_SetReal(result, Sound_Replace(id, file, kind, preload) ? 1.0 : 0.0);
}

// Serves two script names, sound_delete and audio_delete, so the option switches both off
// together.
void F_sound_delete(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (NewAudioOption) return;
    const int32_t id = Arg_GetInt32(args, 0);
    if (!Sound_Exists(id))
    {
        Error_ReportAction("Trying to delete non-existing sound.", false);
        ScriptValue_SetReal(result, 0.0);
        return;
    }
    ScriptValue_SetReal(result, Sound_Delete(id) ? 1.0 : 0.0);
}

// The result parameter has no name because it is not touched; a missing sound is passed over
// silently. The same holds for sound_restore.
void F_sound_discard(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (NewAudioOption) return;
    if (CSoundLegacy* sound = Sound_Data(Arg_GetInt32(args, 0))) sound->Discard();
}

void F_sound_restore(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    if (NewAudioOption) return;
    if (CSoundLegacy* sound = Sound_Data(Arg_GetInt32(args, 0))) sound->LoadHardware();
}

// Aliases are extra rows with the same function, such as sound_name beside sound_get_name. A row's
// name has to match its entry in the registration list, or the built-in is left out.
const ResourceBuiltin kRows[] = {
    {"asset_get_index", F_asset_get_index},
    {"asset_get_type", F_asset_get_type},
    {"texture_is_ready", F_texture_is_ready},
    {"texture_prefetch", F_texture_prefetch},
    {"texture_flush", F_texture_flush},
    {"texturegroup_get_textures", F_texturegroup_get_textures},
    {"texturegroup_get_sprites", F_texturegroup_get_sprites},
    {"texturegroup_get_fonts", F_texturegroup_get_fonts},
    {"texturegroup_get_tilesets", F_texturegroup_get_tilesets},
    {"texture_debug_messages", F_texture_debug_messages},
    {"sound_exists", F_sound_exists},
    {"sound_get_name", F_sound_get_name},
    {"sound_name", F_sound_get_name},
    {"sound_get_kind", F_sound_get_kind},
    {"sound_get_preload", F_sound_get_preload},
    {"sound_add", F_sound_add},
    {"sound_replace", F_sound_replace},
    {"sound_delete", F_sound_delete},
    {"audio_delete", F_sound_delete},
    {"sound_discard", F_sound_discard},
    {"sound_restore", F_sound_restore},
};

} // namespace

// Implementations by script name, in any order (the registration list orders them).
std::span<const ResourceBuiltin> FunctionResource_AssetTextureSoundRows()
{
    // The span refers to an array with static storage, so it stays valid for the whole run; its
    // length follows the number of rows.
    return kRows;
}
