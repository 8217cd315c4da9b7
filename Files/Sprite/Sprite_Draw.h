// Sprite_Draw: drawing sprite frames (frame choice, culling against the view, the quad
// writers) and the direct draw calls of compiled game code.
#pragma once

#include <cstdint>

class CInstance;
class CSprite;

// The entry points compiled game code calls; self is the acting instance. A negative subimg
// takes the integer part of self's image_index. A sprite index that names no sprite is a
// runtime error ("Unable to render sprite %d\n"), except for Draw_Self, which reports
// "Trying to draw non-existing sprite." and goes on.
void Draw_Self(CInstance* self);
void Draw_Sprite(CInstance* self, int32_t sprite, int32_t subimg, float x, float y);
void Draw_SpriteExt(CInstance* self, int32_t sprite, int32_t subimg, float x, float y, float xscale, float yscale,
                    float angle, int32_t colour, float alpha);
void Draw_SpritePart(CInstance* self, int32_t sprite, int32_t subimg, float left, float top, float width,
                     float height, float x, float y);

// What a room draws for an instance: the simple form while the instance is in its plain state
// (scales 1, angle 0, white, opaque), else the general one.
void Sprite_DrawInstance(CSprite* sprite, CInstance* instance);
