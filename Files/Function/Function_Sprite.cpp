// Function_Sprite: the sprite drawing built-ins of the drawing family (draw_self, the
// draw_sprite_* family, sprite_get_uvs and sprite_get_texture).
#include "Files/Function/Function_Sprite.h"

#include <cmath>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Draw.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Error.h"

namespace
{
constexpr const char* MISSING_SPRITE = "Trying to draw non-existing sprite.";
constexpr const char* MISSING_TEXTURE = "Trying to get texture from non-existing sprite.";

// The sprite (argument 0) and frame (argument 1) of a built-in; a negative frame takes the
// floor of the acting instance's image_index. Null, after reporting `missing`, when no sprite
// has the index.
CSprite* SpriteAndFrame(CInstance* self, ScriptValue* args, int32_t* frame, const char* missing,
                        int32_t* index = nullptr)
{
    *frame = Arg_GetInt32(args, 1);
    if (*frame < 0 && Instance_IsInstance(self)) *frame = Real_TruncToInt32(std::floor(self->image_index));
    const int32_t at = Arg_GetInt32(args, 0);
    if (index) *index = at;
    CSprite* sprite = Sprite_Get(at);
    if (!sprite) Error_ReportAction(missing, false);
    return sprite;
}

// The drawing built-ins convert their later arguments (positions, scales, colours) after the
// sprite's checks and find the sprite again by its index: a script object's valueOf run by a
// conversion may have deleted it, and then nothing is drawn.
struct DrawValues
{
    float f[16] = {};
    int32_t i[16] = {};
};

// Reports that a vector or skeleton sprite cannot be drawn by the built-in; true when the
// sprite is such a sprite.
bool RefusedKind(const CSprite* sprite, const char* vectorMessage, const char* skeletonMessage)
{
    if (sprite->kind == SPRITE_KIND_VECTOR)
    {
        Error_ReportAction(vectorMessage, false);
        return true;
    }
    if (sprite->kind == SPRITE_KIND_SKELETON)
    {
        Error_ReportAction(skeletonMessage, false);
        return true;
    }
    return false;
}

inline float F(ScriptValue* args, int n)
{
    return Arg_GetFloat(args, n);
}
inline int32_t I(ScriptValue* args, int n)
{
    return Arg_GetInt32(args, n);
}
inline float DrawAlpha()
{
    return static_cast<float>(GR_GetDrawAlpha());
}

// The room's size, the area the tiled built-ins cover (0 x 0 without a room).
void RoomArea(float* width, float* height)
{
    *width = CurrentRoom ? static_cast<float>(CurrentRoom->width) : 0.0f;
    *height = CurrentRoom ? static_cast<float>(CurrentRoom->height) : 0.0f;
}

void SetPointer(ScriptValue* result, int64_t value)
{
    ScriptValue_Release(result);
    result->i64 = value;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Pointer);
}
} // namespace

void F_draw_self(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue*)
{
    if (!Function_ArgCountIs("draw_self", 0, argc)) return;
    Draw_Self(self);
}

void F_draw_sprite(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite", 4, argc)) return;
    int32_t frame, index;
    if (!SpriteAndFrame(self, args, &frame, MISSING_SPRITE, &index)) return;
    const float x = F(args, 2), y = F(args, 3);
    if (CSprite* sprite = Sprite_Get(index)) sprite->DrawSimple(frame, x, y);
}

void F_draw_sprite_ext(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_ext", 9, argc)) return;
    int32_t frame, index;
    if (!SpriteAndFrame(self, args, &frame, MISSING_SPRITE, &index)) return;
    const float x = F(args, 2), y = F(args, 3), xscale = F(args, 4), yscale = F(args, 5), angle = F(args, 6);
    const int32_t colour = I(args, 7);
    const float alpha = F(args, 8);
    if (CSprite* sprite = Sprite_Get(index))
        sprite->Draw(static_cast<float>(frame), x, y, xscale, yscale, angle, colour, alpha);
}

void F_draw_sprite_general(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_general", 16, argc)) return;
    int32_t frame, index;
    CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_SPRITE, &index);
    if (!sprite || RefusedKind(sprite, "draw_sprite_general: not supported for vector sprites",
                               "draw_sprite_general: not supported for skeleton based sprites"))
        return;
    DrawValues v;
    for (int n = 2; n <= 10; ++n)
        v.f[n] = F(args, n);
    for (int n = 11; n <= 14; ++n)
        v.i[n] = I(args, n);
    v.f[15] = F(args, 15);
    sprite = Sprite_Get(index);
    if (!sprite || sprite->kind != SPRITE_KIND_BITMAP) return;
    sprite->DrawGeneral(frame, v.f[2], v.f[3], v.f[4], v.f[5], v.f[6], v.f[7], v.f[8], v.f[9], v.f[10],
                        v.i[11], v.i[12], v.i[13], v.i[14], v.f[15]);
}

void F_draw_sprite_part(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_part", 8, argc)) return;
    int32_t frame, index;
    CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_SPRITE, &index);
    if (!sprite || RefusedKind(sprite, "draw_sprite_part: not supported for vector sprites",
                               "draw_sprite_part: not supported for skeleton based sprites"))
        return;
    DrawValues v;
    for (int n = 2; n <= 7; ++n)
        v.f[n] = F(args, n);
    sprite = Sprite_Get(index);
    if (!sprite || sprite->kind != SPRITE_KIND_BITMAP) return;
    sprite->DrawPart(frame, v.f[2], v.f[3], v.f[4], v.f[5], v.f[6], v.f[7], 1.0f, 1.0f, 0xFFFFFF,
                     DrawAlpha());
}

void F_draw_sprite_part_ext(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_part_ext", 12, argc)) return;
    int32_t frame, index;
    CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_SPRITE, &index);
    if (!sprite || RefusedKind(sprite, "draw_sprite_part_ext: not supported for vector sprites",
                               "draw_sprite_part_ext: not supported for skeleton based sprites"))
        return;
    DrawValues v;
    for (int n = 2; n <= 9; ++n)
        v.f[n] = F(args, n);
    v.i[10] = I(args, 10);
    v.f[11] = F(args, 11);
    sprite = Sprite_Get(index);
    if (!sprite || sprite->kind != SPRITE_KIND_BITMAP) return;
    sprite->DrawPart(frame, v.f[2], v.f[3], v.f[4], v.f[5], v.f[6], v.f[7], v.f[8], v.f[9], v.i[10], v.f[11]);
}

// The sprite is checked here and a negative subimg is kept (the frame is taken modulo the count).
void F_draw_sprite_pos(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_pos", 11, argc)) return;
    const int32_t index = I(args, 0);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite)
    {
        Error_ReportAction(MISSING_SPRITE, false);
        return;
    }
    if (RefusedKind(sprite, "draw_sprite_pos: not supported for vector sprites",
                    "draw_sprite_pos: not supported for skeleton based sprites"))
        return;
    DrawValues v;
    v.i[1] = I(args, 1);
    for (int n = 2; n <= 10; ++n)
        v.f[n] = F(args, n);
    sprite = Sprite_Get(index);
    if (!sprite || sprite->kind != SPRITE_KIND_BITMAP) return;
    sprite->DrawPos(v.i[1], v.f[2], v.f[3], v.f[4], v.f[5], v.f[6], v.f[7], v.f[8], v.f[9], -1, v.f[10]);
}

void F_draw_sprite_stretched(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_stretched", 6, argc)) return;
    int32_t frame, index;
    if (!SpriteAndFrame(self, args, &frame, MISSING_SPRITE, &index)) return;
    const float x = F(args, 2), y = F(args, 3), w = F(args, 4), h = F(args, 5);
    if (CSprite* sprite = Sprite_Get(index)) sprite->DrawStretched(frame, x, y, w, h, 0xFFFFFF, DrawAlpha());
}

void F_draw_sprite_stretched_ext(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_stretched_ext", 8, argc)) return;
    int32_t frame, index;
    if (!SpriteAndFrame(self, args, &frame, MISSING_SPRITE, &index)) return;
    const float x = F(args, 2), y = F(args, 3), w = F(args, 4), h = F(args, 5);
    const int32_t colour = I(args, 6);
    const float alpha = F(args, 7);
    if (CSprite* sprite = Sprite_Get(index)) sprite->DrawStretched(frame, x, y, w, h, colour, alpha);
}

void F_draw_sprite_tiled(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_tiled", 4, argc)) return;
    int32_t frame, index;
    if (!SpriteAndFrame(self, args, &frame, MISSING_SPRITE, &index)) return;
    const float x = F(args, 2), y = F(args, 3);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return;
    float width, height;
    RoomArea(&width, &height);
    sprite->DrawTiled(frame, x, y, 1.0f, 1.0f, true, true, 0.0f, 0.0f, width, height, 0xFFFFFF, DrawAlpha());
}

void F_draw_sprite_tiled_ext(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_tiled_ext", 8, argc)) return;
    int32_t frame, index;
    if (!SpriteAndFrame(self, args, &frame, MISSING_SPRITE, &index)) return;
    const float x = F(args, 2), y = F(args, 3), xscale = F(args, 4), yscale = F(args, 5);
    const int32_t colour = I(args, 6);
    const float alpha = F(args, 7);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return;
    float width, height;
    RoomArea(&width, &height);
    sprite->DrawTiled(frame, x, y, xscale, yscale, true, true, 0.0f, 0.0f, width, height, colour, alpha);
}

// [left u, top v, right u, bottom v, target x, target y, source width / untrimmed width,
// source height / untrimmed height] of the frame's page entry; [0, 0, 1, 1, 0, 0, 1, 1]
// without one. A page without a usable texture size, or an entry without an untrimmed size,
// keeps the plain values of those parts rather than dividing by zero.
void F_sprite_get_uvs(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("sprite_get_uvs", 2, argc)) return;
    int32_t frame;
    CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_TEXTURE);
    if (!sprite) return;
    if (sprite->kind != SPRITE_KIND_BITMAP)
    {
        Error_ReportAction("sprite_get_uvs: not supported for vector sprites", false);
        return;
    }
    double uvs[8];
    Texture_PageEntryUvs(sprite->GetFrameTexture(frame).entry, uvs, true);
    Value_MakeRealArray(result, 8, uvs);
}

// A pointer value holding the frame's texture: the page entry's handle number, or the
// frame's texture id; -1 for vector and skeleton sprites.
void F_sprite_get_texture(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("sprite_get_texture", 2, argc)) return;
    int32_t frame;
    CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_TEXTURE);
    if (!sprite) return;
    if (sprite->kind == SPRITE_KIND_VECTOR || sprite->kind == SPRITE_KIND_SKELETON)
    {
        SetPointer(result, -1);
        RefusedKind(sprite, "sprite_get_texture: not supported for vector sprites",
                    "sprite_get_texture: not supported for skeleton based sprites");
        return;
    }
    SetPointer(result, GR_Texture_ValueOf(sprite->GetFrameTexture(frame)));
}
