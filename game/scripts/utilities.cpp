// Small shared scripts over texts and arrays: the left or right part of a text, a numeric
// text as a whole number, opening or closing a gap in an array, finding a value, and the
// comma-separated line form of an array that the save slots use. Arrays are copy-on-write:
// a script that writes into its array argument works on its own copy, so callers assign the
// result back.
#include "game/runtime/Game_Runtime.h"

namespace
{
// The most fields the line form is read into; a longer line gives 0.
constexpr int LINE_FIELDS_MAX = 1000;
} // namespace

// The first n characters of the text (all of it when n exceeds its length, none when n <= 0).
ScriptValue* psl_Script_string_left(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args)
{
    GameFrame frame;
    return Game_Return(
        result, Game_Call(self, other, FN_string_copy, Game_Arg(argc, args, 0), 0, Game_Arg(argc, args, 1)));
}

// The last n characters of the text.
ScriptValue* psl_Script_string_right(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args)
{
    GameFrame frame;
    const GameValue& text = Game_Arg(argc, args, 0);
    const GameValue& n = Game_Arg(argc, args, 1);
    GameValue start = Game_Call(self, other, FN_string_length, text) - n + 1;
    return Game_Return(result, Game_Call(self, other, FN_string_copy, text, start, n));
}

// The whole-number part of a numeric text: what stands before the first point, digits only
// (signs dropped), as a real; 0 when no digit is left.
ScriptValue* psl_Script_string_to_round(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args)
{
    GameFrame frame;
    GameValue text = Game_Arg(argc, args, 0);
    GameValue point = Game_Call(self, other, FN_string_pos, ".", text);
    if (point > 0) text = Game_Call(self, other, FN_string_copy, text, 1, point - 1);
    text = Game_Call(self, other, FN_string_digits, text);
    if (text == GameValue("")) return Game_Return(result, 0);
    return Game_Return(result, Game_Call(self, other, FN_real, text));
}

// The array with a gap opened at index: the elements from index up to the limit move up by
// one (the one at the limit is dropped when the array is longer); array[index] keeps its
// value for the caller to overwrite.
ScriptValue* psl_Script_array_shift(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args)
{
    GameFrame frame;
    GameValue array = Game_Arg(argc, args, 0);
    const GameValue& index = Game_Arg(argc, args, 1);
    const GameValue& limit = Game_Arg(argc, args, 2);
    GameValue n = Game_Call(self, other, FN_array_length_1d, array);
    if (n > limit) n = limit;
    for (GameValue k = n; k > index; k -= 1)
        Game_SetElement(array, k.Int(), Game_Element(array, (k - 1).Int()));
    return Game_Return(result, array);
}

// The array with the element at index removed: the later ones (up to the limit) move down by
// one; the length stays, so the last moved value now stands twice.
ScriptValue* psl_Script_array_delete(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args)
{
    GameFrame frame;
    GameValue array = Game_Arg(argc, args, 0);
    const GameValue& limit = Game_Arg(argc, args, 2);
    GameValue n = Game_Call(self, other, FN_array_length_1d, array);
    if (n > limit) n = limit;
    for (GameValue k = Game_Arg(argc, args, 1); k < n - 1; k += 1)
        Game_SetElement(array, k.Int(), Game_Element(array, (k + 1).Int()));
    return Game_Return(result, array);
}

// The first index whose element equals the value (the engine's comparison), or -1.
ScriptValue* psl_Script_array_find(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                   ScriptValue** args)
{
    GameFrame frame;
    const GameValue& array = Game_Arg(argc, args, 0);
    const GameValue& value = Game_Arg(argc, args, 1);
    for (GameValue k = 0; k < Game_Call(self, other, FN_array_length_1d, array); k += 1)
        if (Game_Element(array, k.Int()) == value) return Game_Return(result, k);
    return Game_Return(result, -1);
}

// Mode 0: the array's texts joined, each followed by a comma (0 for an empty array).
// Mode 1: the line split back at its commas into a new array: a trailing part without a
// comma is dropped, an empty field ends the reading, and a line of more than the field limit
// gives 0 (as does the empty text). Any other mode gives 0. Both write to the debug console.
ScriptValue* psl_Script_one_line_array(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args)
{
    GameFrame frame;
    const GameValue& mode = Game_Arg(argc, args, 0);
    GameValue value = Game_Arg(argc, args, 1);
    if (mode == 0)
    {
        GameValue length = Game_Call(self, other, FN_array_length_1d, value);
        if (length == 0) return Game_Return(result, 0);
        GameValue line = "";
        for (GameValue i = 0; i < length; i += 1)
            line = line + Game_Element(value, i.Int()) + ",";
        Game_Call(self, other, FN_show_debug_message, line);
        return Game_Return(result, line);
    }
    if (mode == 1)
    {
        GameValue array = Game_Array(self, other);
        if (value == GameValue("")) return Game_Return(result, 0);
        Game_Call(self, other, FN_show_debug_message, value);
        for (GameValue i = 0; i < LINE_FIELDS_MAX; i += 1)
        {
            GameValue p = Game_Call(self, other, FN_string_pos, ",", value);
            if (p <= 1) return Game_Return(result, array);
            Game_SetElement(array, i.Int(), Game_Call(self, other, FN_string_copy, value, 1, p - 1));
            Game_Call(self, other, FN_show_debug_message, Game_Element(array, i.Int()));
            value = Game_Script(psl_Script_string_right, self, other, value,
                                Game_Call(self, other, FN_string_length, value) - p);
        }
        return Game_Return(result, 0);
    }
    return Game_Return(result, 0);
}

// Whether an instance of the object so named exists (false when the name finds no asset, or
// the asset at index 0).
ScriptValue* psl_Script_instance_search(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args)
{
    GameFrame frame;
    GameValue index = Game_Call(self, other, FN_asset_get_index,
                                Game_Call(self, other, FN_string, Game_Arg(argc, args, 0)));
    if (index >= 1) return Game_Return(result, Game_Call(self, other, FN_instance_exists, index));
    return Game_Return(result, false);
}

// Has no effect; gives 0.
ScriptValue* psl_Script_patapata_number(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    GameFrame frame;
    return Game_Return(result, 0);
}
