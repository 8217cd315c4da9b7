// Keyed lines of the text table: the key found by array_find, the lines after it read bounded.
#include "game/shapes/KeyedLines.h"

GameValue Game_TextKeyLine(CInstance* self, CInstance* other, const GameValue& key)
{
    return Game_Script(psl_Script_array_find, self, other, Game_Global(VAR_txt), key);
}

GameValue Game_TextLine(CInstance* self, CInstance* other, const GameValue& index)
{
    const GameValue& txt = Game_Global(VAR_txt);
    const GameValue length = Game_Call(self, other, FN_array_length_1d, txt);
    // Negated so that an index that is not a number (NaN, a text) also reads "".
    if (!index.IsNumber() || !(index.Real() >= 0 && index.Real() < length.Real())) return "";
    return Game_Element(txt, index.Int());
}

GameValue Game_TextTwoDigits(CInstance* self, CInstance* other, const GameValue& n)
{
    return Game_Script(psl_Script_string_right, self, other,
                       GameValue("00") + Game_Call(self, other, FN_string, n), 2);
}
