// Function_Background: the background drawing built-ins of the drawing family
// (draw_background and its forms). With version-2 game data the index names a sprite and
// frame 0 of that sprite is drawn the same way. The drawing family's registration lists them
// in its own order; background_get_uvs and background_get_texture share the tile-set
// built-ins (Room_ElementFunctions).
#pragma once

struct ScriptValue;
class CInstance;

#define BACKGROUND_BUILTIN(name) \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

BACKGROUND_BUILTIN(draw_background);
BACKGROUND_BUILTIN(draw_background_ext);
BACKGROUND_BUILTIN(draw_background_stretched);
BACKGROUND_BUILTIN(draw_background_stretched_ext);
BACKGROUND_BUILTIN(draw_background_part);
BACKGROUND_BUILTIN(draw_background_part_ext);
BACKGROUND_BUILTIN(draw_background_general);
BACKGROUND_BUILTIN(draw_background_tiled);
BACKGROUND_BUILTIN(draw_background_tiled_ext);

#undef BACKGROUND_BUILTIN
