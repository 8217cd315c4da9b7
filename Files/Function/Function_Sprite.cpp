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
CSprite* SpriteAndFrame(CInstance* self, ScriptValue* args, int32_t* frame, const char* missing)
{
    *frame = Arg_GetInt32(args, 1);
    if (*frame < 0 && self) *frame = Real_TruncToInt32(std::floor(self->image_index));
    CSprite* sprite = Sprite_Get(Arg_GetInt32(args, 0));
    if (!sprite) Error_ReportAction(missing, false);
    return sprite;
}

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
    int32_t frame;
    if (CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_SPRITE)) sprite->DrawSimple(frame, F(args, 2), F(args, 3));
}

void F_draw_sprite_ext(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_ext", 9, argc)) return;
    int32_t frame;
    if (CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_SPRITE))
        sprite->Draw(static_cast<float>(frame), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), I(args, 7),
                     F(args, 8));
}

void F_draw_sprite_general(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_general", 16, argc)) return;
    int32_t frame;
    CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_SPRITE);
    if (!sprite || RefusedKind(sprite, "draw_sprite_general: not supported for vector sprites",
                               "draw_sprite_general: not supported for skeleton based sprites"))
        return;
    sprite->DrawGeneral(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8),
                        F(args, 9), F(args, 10), I(args, 11), I(args, 12), I(args, 13), I(args, 14), F(args, 15));
}

void F_draw_sprite_part(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_part", 8, argc)) return;
    int32_t frame;
    CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_SPRITE);
    if (!sprite || RefusedKind(sprite, "draw_sprite_part: not supported for vector sprites",
                               "draw_sprite_part: not supported for skeleton based sprites"))
        return;
    sprite->DrawPart(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), 1.0f, 1.0f,
                     0xFFFFFF, DrawAlpha());
}

void F_draw_sprite_part_ext(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_part_ext", 12, argc)) return;
    int32_t frame;
    CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_SPRITE);
    if (!sprite || RefusedKind(sprite, "draw_sprite_part_ext: not supported for vector sprites",
                               "draw_sprite_part_ext: not supported for skeleton based sprites"))
        return;
    sprite->DrawPart(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8),
                     F(args, 9), I(args, 10), F(args, 11));
}

// The sprite is checked here and a negative subimg is kept (the frame is taken modulo the count).
void F_draw_sprite_pos(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_pos", 11, argc)) return;
    CSprite* sprite = Sprite_Get(I(args, 0));
    if (!sprite)
    {
        Error_ReportAction(MISSING_SPRITE, false);
        return;
    }
    if (RefusedKind(sprite, "draw_sprite_pos: not supported for vector sprites",
                    "draw_sprite_pos: not supported for skeleton based sprites"))
        return;
    sprite->DrawPos(I(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8),
                    F(args, 9), -1, F(args, 10));
}

void F_draw_sprite_stretched(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_stretched", 6, argc)) return;
    int32_t frame;
    if (CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_SPRITE))
        sprite->DrawStretched(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), 0xFFFFFF, DrawAlpha());
}

void F_draw_sprite_stretched_ext(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_stretched_ext", 8, argc)) return;
    int32_t frame;
    if (CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_SPRITE))
        sprite->DrawStretched(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6), F(args, 7));
}

void F_draw_sprite_tiled(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_tiled", 4, argc)) return;
    int32_t frame;
    CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_SPRITE);
    if (!sprite) return;
    float width, height;
    RoomArea(&width, &height);
    sprite->DrawTiled(frame, F(args, 2), F(args, 3), 1.0f, 1.0f, true, true, 0.0f, 0.0f, width, height, 0xFFFFFF,
                      DrawAlpha());
}

void F_draw_sprite_tiled_ext(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_sprite_tiled_ext", 8, argc)) return;
    int32_t frame;
    CSprite* sprite = SpriteAndFrame(self, args, &frame, MISSING_SPRITE);
    if (!sprite) return;
    float width, height;
    RoomArea(&width, &height);
    sprite->DrawTiled(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), true, true, 0.0f, 0.0f, width, height,
                      I(args, 6), F(args, 7));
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
    double uvs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const TextureHandle texture = sprite->GetFrameTexture(frame);
    if (const TexturePageEntry* e = texture.entry)
    {
        // Texture coordinates: divided by the size the page's pixels are stored in.
        int32_t pageWidth = 0, pageHeight = 0;
        if (GR_Texture_GetStoredSize(e->tp, &pageWidth, &pageHeight) && pageWidth > 0 && pageHeight > 0)
        {
            const auto w = static_cast<float>(pageWidth), h = static_cast<float>(pageHeight);
            uvs[0] = static_cast<float>(e->x) / w;
            uvs[1] = static_cast<float>(e->y) / h;
            uvs[2] = static_cast<float>(e->x + e->cropWidth) / w;
            uvs[3] = static_cast<float>(e->y + e->cropHeight) / h;
        }
        uvs[4] = e->xOffset;
        uvs[5] = e->yOffset;
        if (e->ow != 0) uvs[6] = static_cast<float>(e->w) / static_cast<float>(e->ow);
        if (e->oh != 0) uvs[7] = static_cast<float>(e->h) / static_cast<float>(e->oh);
    }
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
