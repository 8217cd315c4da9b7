// Function_Font: the font built-ins of the drawing family that read a font's image
// (font_get_uvs, font_get_texture).
#include "Files/Function/Function_Font.h"

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Support/Support_Error.h"

namespace
{
constexpr const char* MISSING_FONT = "trying to get texture from non-existing font";

// The font of argument 0; null (after the error, the result left as passed) when none.
CFontPN* FontArg(const ScriptValue* args)
{
    CFontPN* font = Font_Get(Arg_GetInt32(args, 0));
    if (!font) Error_ReportAction(MISSING_FONT, false);
    return font;
}
} // namespace

void F_font_get_uvs(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Without the font argument the call reports the count and does nothing.
    if (argc < 1 && !Function_ReportArgCount("font_get_uvs")) return;
    const CFontPN* font = FontArg(args);
    if (!font) return;
    // The first four of the page entry's texture coordinates: a page whose texture is gone
    // leaves the whole-image answer.
    double uvs[8];
    Texture_PageEntryUvs(font->pageEntry, uvs);
    Value_MakeRealArray(result, 4, uvs);
}

void F_font_get_texture(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc < 1 && !Function_ReportArgCount("font_get_texture")) return;
    const CFontPN* font = FontArg(args);
    if (!font) return;
    ScriptValue_Release(result);
    result->i64 = GR_Texture_ValueOf(font->GetTexture());
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Pointer);
}

void Font_AddBuiltinRowsUvs()
{
    static const BuiltinRow rows[] = {BUILTIN_ROW(font_get_uvs, 2)};
    Function_AddRows(rows);
}

void Font_AddBuiltinRowsTexture()
{
    static const BuiltinRow rows[] = {BUILTIN_ROW(font_get_texture, 1)};
    Function_AddRows(rows);
}
