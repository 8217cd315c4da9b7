// Starting a dialogue message in the `textbox` object and following it: whether the message
// has ended and whether it shows a given line. A message is named by an id line of `txt`
// ("#s00", "#t07"); its kind is the id's second character.
#include "game/runtime/Game_Runtime.h"

namespace
{
// The kind of a message id: its second character.
GameValue MessageKind(CInstance* self, CInstance* other, const GameValue& id)
{
    return Game_Call(self, other, FN_string_char_at, id, 2);
}
} // namespace

// Opens the dialogue box on a message. A running message is left alone unless it is of kind
// "r", which the new one replaces; messages other than "r", "t" and "T" hold up the player.
ScriptValue* psl_Script_message_create(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args)
{
    GameFrame frame;
    const GameValue& id = Game_Arg(argc, args, 0);
    const int32_t box = Game_Object(OBJ_textbox);
    const int32_t player = Game_Object(OBJ_player);
    if (Game_Exists(self, other, OBJ_textbox))
    {
        if (MessageKind(self, other, Game_VarOf(box, VAR_stringserial_H)) == GameValue("r"))
            Game_Call(self, other, FN_instance_destroy, box, false);
        else
            return result;
    }
    GameValue kind = MessageKind(self, other, id);
    if (kind != GameValue("r") && kind != GameValue("t") && kind != GameValue("T") &&
        Game_Exists(self, other, OBJ_player))
        Game_SetVarOn(player, VAR_out_world_resume, 1);
    Game_SetVarOn(Game_Make(self, other, 0, 0, -900, OBJ_textbox), VAR_stringserial_H, id);
    return result;
}

// True when the box shows that message and has reached its "#end" line, or ended without
// finding the message.
ScriptValue* psl_Script_message_end(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args)
{
    GameFrame frame;
    const int32_t box = Game_Object(OBJ_textbox);
    if (Game_Exists(self, other, OBJ_textbox) &&
        Game_VarOf(box, VAR_stringserial_H) == Game_Arg(argc, args, 0))
    {
        // The error flag first: a box that did not find its message may point past the lines.
        if (Game_VarOf(box, VAR_error_end)) return Game_Return(result, true);
        // A message without an end line ends where the text does.
        const GameValue at = Game_VarOf(box, VAR_readnumber);
        const GameValue& txt = Game_Global(VAR_txt);
        if (at < 0 || at >= Game_Call(self, other, FN_array_length_1d, txt)) return Game_Return(result, true);
        GameValue line = Game_Element(txt, at.Int());
        if (Game_Script(psl_Script_string_left, self, other, line, 4) == GameValue("#end"))
            return Game_Return(result, true);
    }
    return Game_Return(result, false);
}

// True when the box shows that message and its current line begins with the phrase (the
// phrase's last character left out of the comparison).
ScriptValue* psl_Script_dial_find(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                  ScriptValue** args)
{
    GameFrame frame;
    const GameValue& phrase = Game_Arg(argc, args, 0);
    GameValue n = Game_Call(self, other, FN_string_length, phrase) - 1;
    const int32_t box = Game_Object(OBJ_textbox);
    if (Game_Exists(self, other, OBJ_textbox) &&
        Game_VarOf(box, VAR_stringserial_H) == Game_Arg(argc, args, 1) &&
        Game_Script(psl_Script_string_left, self, other, Game_VarOf(box, VAR_readtext), n) ==
            Game_Script(psl_Script_string_left, self, other, phrase, n))
        return Game_Return(result, true);
    return Game_Return(result, false);
}
