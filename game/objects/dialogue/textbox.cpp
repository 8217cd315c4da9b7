// The dialogue box's create and step: one message of `txt` at a time, from the line after
// its id line to its "#end" line. Header lines ("$FFNN+F#object" or "$FFNN#pos,XXXXX,YYYYY")
// name the speaker, every other line is one page, typed out with a sound and paged on by the
// confirm or menu action. The band style opens by widening and fading in and closes by
// shrinking; the balloon opens at once and closes by shrinking its face.
#include <cmath>

#include "game/objects/dialogue/Textbox.h"

namespace
{
constexpr int TEXTBOX_DEPTH = -900;
constexpr double BAND_WIDEN = 5;     // percent of the view's width a step
constexpr double BAND_FADE = 12.75;  // colour steps a step
constexpr double BAND_FULL_COLOUR = 255;
constexpr double BAND_SHRINK = 5;    // percent of the height a step
constexpr int BAND_LIT = 192;
constexpr int RELEASED_PAUSE_COUNT = 2;
constexpr int PRESS_USED = 2;
// At most this many lines of a page are looked at for the pad glyphs' width allowance.
constexpr int OKIKAE_LINES = 10;

GameValue TextboxInput(GameVariable var, const GameValue& fallback)
{
    return Game_FirstVarOr(OBJ_input_task, var, fallback);
}

GameValue TextboxLength(CInstance* self, CInstance* other, const GameValue& text)
{
    return Game_Call(self, other, FN_string_length, text);
}

// Line `index` of `txt`; a line past either end reads as the end line, so a message without
// one ends where the text does.
GameValue TextboxLine(CInstance* self, CInstance* other, const GameValue& index)
{
    const GameValue& txt = Game_Global(VAR_txt);
    if (index < 0 || index >= Game_Call(self, other, FN_array_length_1d, txt)) return "#end";
    return Game_Element(txt, index.Int());
}

// A number written in a header's characters, read as the engine reads a number from a text
// (a sign, a point and leading spaces included) and rounded; characters that do not begin a
// number (or none at all) read as 0 rather than stopping the game with the conversion's error.
GameValue TextboxNumber(CInstance* self, CInstance* other, const GameValue& text)
{
    double value = 0;
    const char* characters = text.Text();
    if (!characters || !String_ParseReal(characters, &value) || !std::isfinite(value)) return 0;
    return Game_Call(self, other, FN_round, value);
}

GameValue TextboxCopy(CInstance* self, CInstance* other, const GameValue& text, const GameValue& from,
                      const GameValue& count)
{
    return Game_Call(self, other, FN_string_copy, text, from, count);
}

// Lets go of the freeze a "t" or "T" message holds: the input object resumes play at its
// next step.
void TextboxReleasePause(CInstance*, CInstance*)
{
    const int32_t input = Game_Object(OBJ_input_task);
    if (!TextboxInput(VAR_outpause, 0)) return;
    Game_SetVarOn(input, VAR_outpause, 0);
    Game_SetVarOn(input, VAR_outpause_count, RELEASED_PAUSE_COUNT);
}

// The kind letter: the freeze, and the style.
void TextboxKind(CInstance* self, CInstance* other)
{
    const GameValue kind = Game_Call(self, other, FN_string_char_at, Game_Var(self, VAR_stringserial_H), 2);
    if (kind == "T" || kind == "t")
    {
        const int32_t input = Game_Object(OBJ_input_task);
        Game_SetVarOn(input, VAR_outpause, 1);
        Game_SetVarOn(input, VAR_outpause_count, 0);
    }
    if (kind == "S" || kind == "T") Game_Var(self, VAR_message_type) = TEXTBOX_BAND;
    if (kind == "s" || kind == "t" || kind == "r") Game_Var(self, VAR_message_type) = TEXTBOX_BALLOON;
}

// The band widens, then fades in; the message starts when the colour is full. A balloon
// skips both on its first step.
void TextboxOpening(CInstance* self, CInstance* other)
{
    GameValue& xscale = Game_Var(self, VAR_messagewindow_xscale);
    GameValue& colour = Game_Var(self, VAR_color_count);
    if (Game_Var(self, VAR_message_type) == TEXTBOX_BALLOON && Game_Var(self, VAR_messagewindow_count) == 1)
    {
        xscale = 100;
        colour = BAND_FULL_COLOUR;
    }
    if (xscale < 100) xscale += BAND_WIDEN;
    if (xscale >= 100 && colour < BAND_FULL_COLOUR) colour += BAND_FADE;
    const bool idle = !Game_Var(self, VAR_texton) && !Game_Var(self, VAR_testclose);
    if (colour < BAND_FULL_COLOUR && idle)
    {
        const double c = std::trunc(colour.Real() * 0.75);
        Game_Var(self, VAR_leftcolor) = Game_Call(self, other, FN_make_colour_rgb, c, c, c);
    }
    if (colour >= BAND_FULL_COLOUR && idle)
    {
        const GameValue lit = Game_Call(self, other, FN_make_colour_rgb, BAND_LIT, BAND_LIT, BAND_LIT);
        Game_Var(self, VAR_leftcolor) = lit;
        Game_Var(self, VAR_rightcolor) = lit;
        Game_Var(self, VAR_texton) = 1;
        Game_Var(self, VAR_readnumber) =
            Game_Script(psl_Script_array_find, self, other, Game_Global(VAR_txt), Game_Var(self, VAR_stringserial_H)) +
            1;
    }
}

// A header line: the speaker (a position or an object's first instance), the window format
// and the face and name numbers. False when the speaker object has no instance: the box
// fails and the step ends.
bool TextboxHeader(CInstance* self, CInstance* other, const GameValue& line)
{
    const GameValue code = TextboxCopy(self, other, line, 2, 4);
    const GameValue length = TextboxLength(self, other, line);
    if (Game_Call(self, other, FN_string_count, "#pos,", line) > 0)
    {
        Game_Var(self, VAR_pos_mode) = 1;
        Game_Var(self, VAR_object_x) = TextboxNumber(self, other, TextboxCopy(self, other, line, length - 10, 5));
        Game_Var(self, VAR_object_y) = TextboxNumber(self, other, TextboxCopy(self, other, line, length - 4, 5));
    }
    else
    {
        Game_Var(self, VAR_pos_mode) = 0;
        const GameValue hash = Game_Call(self, other, FN_string_pos, "#", line);
        const GameValue name = TextboxCopy(self, other, line, hash + 1, length - hash);
        GameValue& object = Game_Var(self, VAR_object_temp);
        object = Game_Call(self, other, FN_asset_get_index, name);
        // A name that is no asset (-1) would test the box itself: it fails as well.
        if (object < 0 || !Game_Call(self, other, FN_instance_exists, object))
        {
            Game_Var(self, VAR_error_end) = 1;
            return false;
        }
    }
    Game_Var(self, VAR_window_format) = 0;
    if (Game_Call(self, other, FN_string_count, "+", line) > 0)
    {
        const GameValue plus = Game_Call(self, other, FN_string_pos, "+", line);
        Game_Var(self, VAR_window_format) =
            TextboxNumber(self, other, Game_Call(self, other, FN_string_char_at, line, plus + 1));
    }
    Game_Var(self, VAR_facenumber) = TextboxNumber(self, other, TextboxCopy(self, other, code, 1, 2));
    Game_Var(self, VAR_name_temp) = TextboxNumber(self, other, TextboxCopy(self, other, code, 3, 2));
    Game_Var(self, VAR_readnumber) += 1;
    return true;
}

// The pad glyph list of the pad type in use (an empty one for a type without glyphs).
GameValue TextboxPadList(CInstance* self, CInstance* other, const GameValue& kind)
{
    struct PadList
    {
        int kind;
        GameVariable list;
    };
    constexpr PadList LISTS[] = {{0, VAR_pad_name0}, {1, VAR_pad_name1}, {2, VAR_pad_name2}, {9, VAR_pad_name9}};
    for (const PadList& row : LISTS)
        if (kind == row.kind) return TextboxInput(row.list, Game_Array(self, other));
    return Game_Array(self, other);
}

// The button placeholders of the page become the glyphs of the pad's buttons; the width
// allowance is the most times one placeholder occurs on one line.
void TextboxPadGlyphs(CInstance* self, CInstance* other, GameValue& text)
{
    GameValue& allowance = Game_Var(self, VAR_okikae_count);
    allowance = 0;
    const GameValue& placeholders = Game_Global(VAR_inst_b);
    const GameValue count = Game_Call(self, other, FN_array_length_1d, placeholders);
    GameValue lines[OKIKAE_LINES];
    int lineCount = 0;
    GameValue rest = text;
    while (lineCount < OKIKAE_LINES)
    {
        const GameValue at = Game_Call(self, other, FN_string_pos, "\n", rest);
        if (at == 0)
        {
            lines[lineCount++] = rest;
            break;
        }
        lines[lineCount++] = TextboxCopy(self, other, rest, 1, at - 1);
        rest = TextboxCopy(self, other, rest, at + 1, TextboxLength(self, other, rest) - at);
    }
    // The allowance is the most placeholders of one kind that one line holds.
    for (GameValue q = 0; q < count; q += 1)
    {
        const GameValue placeholder = Game_Element(placeholders, q.Int());
        for (int l = 0; l < lineCount; ++l)
        {
            const GameValue n = Game_Call(self, other, FN_string_count, placeholder, lines[l]);
            if (n > allowance) allowance = n;
        }
    }

    const GameValue pads = TextboxPadList(self, other, TextboxInput(VAR_xinput, -1));
    const GameValue buttons = TextboxInput(VAR_button, Game_Array(self, other));
    const GameValue buttonCount = Game_Call(self, other, FN_array_length_1d, buttons);
    for (GameValue m = 0; m < Game_Call(self, other, FN_array_length_1d, pads); m += 1)
        for (GameValue q = 0; q < count && q < buttonCount; q += 1)
        {
            const GameValue placeholder = Game_Element(placeholders, q.Int());
            if (Game_Call(self, other, FN_string_count, placeholder, text) > 0 &&
                Game_Element(buttons, q.Int()) == Game_Element(pads, m.Int()))
                text = Game_Call(self, other, FN_string_replace_all, text, placeholder,
                                 Game_Call(self, other, FN_string_char_at, TEXTBOX_PAD_GLYPHS, m + 1));
        }
}

// The typing sound of each window format (0: none).
int TextboxTypingSound(const GameValue& format)
{
    constexpr int SOUNDS[] = {30, 32, 31, 30, 30};
    for (int f = 0; f < 5; ++f)
        if (format == f) return SOUNDS[f];
    return 0;
}

// A page: prepared for display again every step, then typed on once the face is full size.
void TextboxPage(CInstance* self, CInstance* other, const GameValue& line)
{
    Game_Var(self, VAR_readtext) = line;
    GameValue text = Game_Call(self, other, FN_string_replace_all, line, "*", "\n");
    if (TextboxInput(VAR_xinput, -1) >= 0) TextboxPadGlyphs(self, other, text);
    Game_Var(self, VAR_dxttemp) = text;
    const GameValue length = TextboxLength(self, other, text);
    for (GameValue i = 0; i < length; i += 1)
        Game_SetElement(Game_Var(self, VAR_test_text), i.Int(), Game_Call(self, other, FN_string_char_at, text, i + 1));

    GameValue& count = Game_Var(self, VAR_string_char_count);
    if (!(count <= length && Game_Var(self, VAR_face_scale) >= TEXTBOX_FACE_FULL)) return;
    const GameValue& language = Game_Global(VAR_language);
    count += language == 1 || language == 4 || language == 5 ? 0.5 : 0.2;
    Game_Var(self, VAR_view_string) =
        Game_Script(psl_Script_string_left, self, other, text, std::trunc(count.Real()));
    GameValue& sounds = Game_Var(self, VAR_string_char_sound);
    if (count > sounds + 1)
    {
        sounds += 1;
        if (const int sound = TextboxTypingSound(Game_Var(self, VAR_format_temp))) Game_Sound(self, other, sound);
    }
}

// The name shown: the name list's entry of the name number ("" past the text).
void TextboxName(CInstance* self, CInstance* other)
{
    const GameValue at =
        Game_Script(psl_Script_array_find, self, other, Game_Global(VAR_txt), "&&namelist") + 1 +
        Game_Var(self, VAR_facename);
    const GameValue& txt = Game_Global(VAR_txt);
    Game_Var(self, VAR_name_string) =
        at >= 0 && at < Game_Call(self, other, FN_array_length_1d, txt) ? Game_Element(txt, at.Int()) : GameValue("");
}

// A new face: the band's face grows again at once, the balloon first shrinks away. Then the
// face grows (taking the new face and name) or shrinks, and settles on the header's face and
// format when it is not shrinking.
void TextboxFace(CInstance* self, CInstance* /*other*/)
{
    GameValue& scale = Game_Var(self, VAR_face_scale);
    GameValue& down = Game_Var(self, VAR_facedown);
    if (Game_Var(self, VAR_face_temp) != Game_Var(self, VAR_facenumber))
    {
        if (Game_Var(self, VAR_message_type) == TEXTBOX_BAND) scale = 0;
        if (Game_Var(self, VAR_message_type) == TEXTBOX_BALLOON) down = 1;
    }
    if (!down)
    {
        if (scale < TEXTBOX_FACE_FULL)
        {
            scale += 1;
            Game_Var(self, VAR_s_facenumber) = Game_Var(self, VAR_facenumber);
            Game_Var(self, VAR_facename) = Game_Var(self, VAR_name_temp);
        }
        if (scale >= TEXTBOX_FACE_FULL) scale = TEXTBOX_FACE_FULL;
    }
    if (down)
    {
        if (scale > 0) scale -= 1;
        if (scale <= 0)
        {
            scale = 0;
            down = 0;
        }
    }
    if (!down)
    {
        Game_Var(self, VAR_face_temp) = Game_Var(self, VAR_facenumber);
        Game_Var(self, VAR_format_temp) = Game_Var(self, VAR_window_format);
    }
}

// Confirm (or a tap) completes a page still typing and uses the press up; a later press, or
// the menu action held, pages on.
void TextboxInputs(CInstance* self, CInstance* other)
{
    const bool tapping = Game_Exists(self, other, OBJ_tap);
    GameValue tap = tapping ? Game_FirstVarOr(OBJ_tap, VAR_tap_count, 0) : GameValue(0);
    if (Game_Var(self, VAR_testclose)) return;
    const int32_t input = Game_Object(OBJ_input_task);
    const GameValue length = TextboxLength(self, other, Game_Var(self, VAR_dxttemp));
    auto pressed = [&] {
        return TextboxInput(VAR_systembutton05_count, 0) == 1 || TextboxInput(VAR_systembutton04, 0).Bool() ||
               tap == 1;
    };
    GameValue& count = Game_Var(self, VAR_string_char_count);
    if (pressed() && count < length)
    {
        count = length;
        Game_Var(self, VAR_view_string) = Game_Var(self, VAR_dxttemp);
        Game_SetVarOn(input, VAR_systembutton05_count, PRESS_USED);
        if (tapping)
        {
            Game_SetVarOn(Game_Object(OBJ_tap), VAR_tap_count, PRESS_USED);
            tap = PRESS_USED;
        }
    }
    if (pressed())
    {
        count = 0;
        Game_Var(self, VAR_string_char_sound) = 0;
        Game_Var(self, VAR_readnumber) += 1;
    }
}

// The message's lines: at most one header a step, the line after it looked at at once; an
// end line starts the closing; a page is prepared and typed. False when a header failed.
bool TextboxLines(CInstance* self, CInstance* other)
{
    GameValue line = TextboxLine(self, other, Game_Var(self, VAR_readnumber));
    auto starts = [&](const char* with, int n) {
        return Game_Script(psl_Script_string_left, self, other, line, n) == GameValue(with);
    };
    if (starts("$", 1))
    {
        if (!TextboxHeader(self, other, line)) return false;
        line = TextboxLine(self, other, Game_Var(self, VAR_readnumber));
    }
    if (starts("#end", 4))
    {
        if (Game_Var(self, VAR_message_type) == TEXTBOX_BALLOON) Game_Var(self, VAR_facedown) = 1;
        Game_Var(self, VAR_texton) = 0;
        Game_Var(self, VAR_testclose) = 1;
    }
    if (!starts("$", 1) && !starts("#end", 4)) TextboxPage(self, other, line);
    TextboxName(self, other);
    TextboxFace(self, other);
    TextboxInputs(self, other);
    return true;
}

// The balloon shrinks its face away, the band its height; then the freeze is let go and the
// box goes.
void TextboxClosing(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_testclose)) return;
    if (Game_Var(self, VAR_message_type) != TEXTBOX_BAND)
    {
        GameValue& scale = Game_Var(self, VAR_face_scale);
        if (Game_Var(self, VAR_facedown) && scale > 0) scale -= 1;
        if (scale > 0) return;
    }
    else
    {
        GameValue& yscale = Game_Var(self, VAR_messagewindow_yscale);
        if (yscale > 0) yscale -= BAND_SHRINK;
        if (yscale > 0) return;
    }
    TextboxReleasePause(self, other);
    Game_Call(self, other, FN_instance_destroy);
}
} // namespace

void psl_Object_textbox_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_leftcolor) = Game_Call(self, other, FN_make_colour_rgb, 0, 0, 0);
    Game_Var(self, VAR_rightcolor) = Game_Call(self, other, FN_make_colour_rgb, BAND_LIT, BAND_LIT, BAND_LIT);
    Game_Var(self, VAR_color_count) = 0;
    Game_Var(self, VAR_messagewindow_xscale) = 0;
    Game_Var(self, VAR_messagewindow_yscale) = 100;
    Game_Var(self, VAR_messagewindow_hpos) = 107;
    Game_Var(self, VAR_messagewindow_count) = 0;
    Game_Var(self, VAR_texton) = 0;
    Game_Var(self, VAR_testclose) = 0;
    Game_Var(self, VAR_stringserial_H) = "";
    Game_Var(self, VAR_readnumber) = 0;
    Game_Var(self, VAR_facenumber) = 0;
    Game_Var(self, VAR_s_facenumber) = 0;
    Game_Var(self, VAR_facename) = 0;
    Game_Var(self, VAR_facedown) = 0;
    Game_Var(self, VAR_string_char_count) = 0;
    Game_Var(self, VAR_string_char_sound) = 0;
    Game_Var(self, VAR_view_string) = "";
    Game_Var(self, VAR_name_string) = "";
    Game_Var(self, VAR_face_scale) = 0;
    Game_Var(self, VAR_face_temp) = 0;
    Game_Var(self, VAR_object_temp) = 0;
    Game_Var(self, VAR_object_x) = 0;
    Game_Var(self, VAR_object_y) = 0;
    Game_Var(self, VAR_pos_mode) = 0;
    Game_Var(self, VAR_windowxsize) = 0;
    Game_Var(self, VAR_windowysize) = 0;
    Game_Var(self, VAR_dxttemp) = "";
    Game_Var(self, VAR_smoothxsize) = 0;
    Game_Var(self, VAR_smoothysize) = 0;
    Game_Var(self, VAR_window_rot) = 0;
    Game_Var(self, VAR_window_rotsize) = 1;
    Game_Var(self, VAR_window_xshift) = 0;
    Game_Var(self, VAR_undershift) = 0;
    Game_Var(self, VAR_readtext) = "";
    Game_Var(self, VAR_window_format) = 0;
    Game_Var(self, VAR_format_temp) = 0;
    Game_Var(self, VAR_name_temp) = 0;
    Game_Var(self, VAR_down_mode) = 0;
    Game_Var(self, VAR_xpos) = 0;
    Game_Var(self, VAR_ypos) = 0;
    Game_Var(self, VAR_error_end) = 0;
    Game_Var(self, VAR_message_type) = Game_Global(VAR_txtsystem);
    Game_Var(self, VAR_test_text) = Game_Array(self, other);
    Game_Var(self, VAR_okikae_count) = 0;
}

void psl_Object_textbox_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_error_end))
    {
        // A failed message lets go of its freeze as a closing one does.
        TextboxReleasePause(self, other);
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    TextboxKind(self, other);
    Game_Var(self, VAR_messagewindow_count) += 1;
    TextboxOpening(self, other);
    Game_SetBuiltin(self, BV_depth, TEXTBOX_DEPTH);
    if (Game_Var(self, VAR_texton) && !TextboxLines(self, other)) return;
    TextboxClosing(self, other);
    Game_SetBuiltin(self, BV_x, Game_Call(self, other, FN_round, Game_Builtin(self, BV_x)));
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Builtin(self, BV_y)));
}

GAME_PRECREATE_INHERITED(textbox)
