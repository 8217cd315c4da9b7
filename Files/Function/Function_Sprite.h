// Function_Sprite: the sprite drawing built-ins of the drawing family (draw_self, the
// draw_sprite_* family, sprite_get_uvs and sprite_get_texture). The drawing family's
// registration lists them in its own order.
#pragma once

struct ScriptValue;
class CInstance;

#define SPRITE_BUILTIN(name) void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

SPRITE_BUILTIN(draw_self);
SPRITE_BUILTIN(draw_sprite);
SPRITE_BUILTIN(draw_sprite_ext);
SPRITE_BUILTIN(draw_sprite_general);
SPRITE_BUILTIN(draw_sprite_part);
SPRITE_BUILTIN(draw_sprite_part_ext);
SPRITE_BUILTIN(draw_sprite_pos);
SPRITE_BUILTIN(draw_sprite_stretched);
SPRITE_BUILTIN(draw_sprite_stretched_ext);
SPRITE_BUILTIN(draw_sprite_tiled);
SPRITE_BUILTIN(draw_sprite_tiled_ext);
SPRITE_BUILTIN(sprite_get_uvs);
SPRITE_BUILTIN(sprite_get_texture);

#undef SPRITE_BUILTIN
