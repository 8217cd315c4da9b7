// Sprite_Main: the sprite records and the sprite table by index and name.
#include "Files/Sprite/Sprite_Main.h"

#include <cstdio>

#include "Files/Code/Code_Main.h"
#include "Files/Platform/cARRAY_CLASS.h"
#include "Platform/NameIndexMap.h"

namespace
{
cARRAY_CLASS<CSprite*> s_sprites;
cARRAY_CLASS<char*> s_names;
NameIndexMap s_nameMap;
} // namespace

void Sprite_Init()
{
    s_sprites.SetLength(0);
    s_names.SetLength(0);
    s_nameMap.Init(128);
}

void Sprite_Release()
{
    Sprite_Init();
    s_nameMap.Free();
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
    const char* name = Sprite_Exists(index) ? s_names.Get(index) : nullptr;
    return name ? name : "<undefined>";
}

int32_t Sprite_Count()
{
    return s_sprites.length;
}

int32_t Sprite_CountExisting()
{
    int32_t n = 0;
    for (int32_t i = 0; i < s_sprites.length; ++i)
        n += s_sprites[i] ? 1 : 0;
    return n;
}

int32_t Sprite_Find(const char* name)
{
    return name ? s_nameMap.FindValue(name, -1) : -1;
}

int32_t Sprite_CreateEmpty()
{
    int32_t index = s_sprites.length;
    if (!s_sprites.SetLength(index + 1)) return -1;
    if (!s_names.SetLength(index + 1))
    {
        s_sprites.SetLength(index);
        return -1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    auto* sprite = new CSprite();
    sprite->index = index;
    s_sprites[index] = sprite;
    s_names[index] = Text_Duplicate(name);
    sprite->name = s_names[index];
    if (!s_nameMap.entries) s_nameMap.Init(128);
    s_nameMap.Insert(s_names[index], index);
    return index;
}

bool Sprite_Delete(int32_t index)
{
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return false;
    delete sprite;
    s_sprites[index] = nullptr;
    return true;
}
