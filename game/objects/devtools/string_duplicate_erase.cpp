// The glyph-list tool: on creation it reads "data/font_source.txt" line by line, keeps every
// distinct character of the joined lines once, in the order of its first appearance, and
// writes that list to "font.txt" in the save area (no separator, no line end). A sprite font
// built from a character string takes such a list.
#include "game/runtime/Game_Runtime.h"

void psl_Object_string_duplicate_erase_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue source = Game_Call(self, other, FN_file_text_open_read, "data/font_source.txt");
    GameValue& lines = Game_Var(self, VAR_load_txt);
    lines = Game_Array(self, other);
    GameValue& joined = Game_Var(self, VAR_set_string);
    joined = "";
    GameValue& glyphs = Game_Var(self, VAR_true_string);
    glyphs = "";
    // A source that does not open is read as empty (the open has reported it): the tool then
    // writes an empty list.
    if (source >= 0)
    {
        while (!Game_Call(self, other, FN_file_text_eof, source))
        {
            Game_SetElement(lines, Game_Call(self, other, FN_array_length_1d, lines).Int(),
                            Game_Call(self, other, FN_file_text_read_string, source));
            Game_Call(self, other, FN_file_text_readln, source);
        }
        Game_Call(self, other, FN_file_text_close, source);
    }
    for (int32_t i = 0; i < Game_Call(self, other, FN_array_length_1d, lines).Int(); ++i)
        joined = joined + Game_Element(lines, i);

    for (int32_t i = 0; i < Game_Call(self, other, FN_string_length, joined).Int(); ++i)
    {
        const GameValue c = Game_Call(self, other, FN_string_char_at, joined, i + 1);
        if (glyphs == "") glyphs = glyphs + c;
        // Every kept character is compared, to the end of the list.
        bool found = false;
        for (int32_t j = 0; j < Game_Call(self, other, FN_string_length, glyphs).Int(); ++j)
            if (Game_Call(self, other, FN_string_char_at, glyphs, j + 1) == c) found = true;
        if (!found) glyphs = glyphs + c;
    }

    if (Game_Call(self, other, FN_file_exists, "font.txt"))
        Game_Call(self, other, FN_file_delete, "font.txt");
    const GameValue out = Game_Call(self, other, FN_file_text_open_append, "font.txt");
    Game_Call(self, other, FN_file_text_write_string, out, glyphs);
    Game_Call(self, other, FN_file_text_close, out);
}

GAME_PRECREATE_INHERITED(string_duplicate_erase)
