// Function_Font: the font built-ins of the drawing family that read a font's image
// (font_get_uvs, font_get_texture).
#pragma once

struct ScriptValue;
class CInstance;

void F_font_get_uvs(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_font_get_texture(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Their rows, each at its place in the drawing family's registration order.
void Font_AddBuiltinRowsUvs();     // font_get_uvs/2
void Font_AddBuiltinRowsTexture(); // font_get_texture/1
