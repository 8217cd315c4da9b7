// Asset look-ups, texture and texture-group residency, and the resource side of the legacy sound built-ins.
#include "Files/Function/Function_Resource.h"

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Timeline/Timeline_Main.h"

namespace
{

// ---- Asset look-ups ---------------------------------------------------------------------------

// The index of the first resource of that name (any kind, sprites first), else the value of the
// last constant of exactly that name, else -1.
void F_asset_get_index(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
{
    Asset_FindIndexByName(Arg_GetString(args, 0), result);
}

// The kind number of the first table (objects first) that knows the name; -1 when none does.
void F_asset_get_type(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
{
    struct KindFinder
    {
        int32_t (*find)(const char*);
        double kind;
    };
    static constexpr KindFinder kFinders[] = {
        {Object_Find, 0},     {Sprite_Find, 1},   {Sound_Find, 2},       {Audio_FindByName, 2},
        {Background_Find, 4}, {Path_Find, 5},     {Font_Find, 7},        {TimeLine_Find, 8},
        {Script_Find, 6},     {Room_Find, 3},     {Shader_FindByName, 10},
    };
    ScriptValue_SetReal(result, -1.0);
    const char* name = Arg_GetString(args, 0);
    if (!name) return;
    for (const KindFinder& finder : kFinders)
        if (finder.find(name) >= 0)
        {
            ScriptValue_SetReal(result, finder.kind);
            return;
        }
}

const ResourceBuiltin kRows[] = {
    {"asset_get_index", F_asset_get_index},
    {"asset_get_type", F_asset_get_type},
};

} // namespace

// Implementations by script name, in any order (the registration list orders them).
std::span<const ResourceBuiltin> FunctionResource_AssetTextureSoundRows()
{
    return kRows;
}
