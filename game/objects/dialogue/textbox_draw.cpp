// The dialogue box's draw: the band across the top of the view (subtracted from what lies
// behind it) with a large face, the name and the typed text; or the nine-slice balloon at its
// speaker, kept inside the view, with a tail, a name plate with a face icon, and the text drawn
// character by character with the pad glyphs in their own font.
#include <cmath>

#include "game/objects/dialogue/Textbox.h"
#include "game/shapes/GameConstants.h"

namespace
{
constexpr int WHITE = 16777215;
constexpr int BLEND_NORMAL = 0, BLEND_SUBTRACT = 3;
constexpr int HALIGN_LEFT = 0;
constexpr int FACE_SPRITE = 237, FACE_ICON_SPRITE = 245;
constexpr int BAND_LINE_SEPARATION = 22, BAND_WRAP = 440;
// Twelve frames make one full circle of the wobble.
constexpr double WOBBLE_STEP = 30; // degrees a frame while typing
constexpr double DEGREES = 3.14159265358979323846 / 180.0;

// Each window format's balloon, tail (with how far beyond the edge it reaches) and name
// plate (0: none), and whether the face icon and the name are drawn.
struct TextboxFormat
{
    // Sprite numbers; 0 in balloon, tail or plate means that part is not drawn.
    int balloon;
    int tail;
    int tailReach;
    int plate;
    bool named;
};
// The row's position is the window format, 0 to 4, so reordering rows changes which look a message
// gets.
constexpr TextboxFormat TEXTBOX_FORMATS[] = {
    {239, 240, 6, 239, true}, {241, 0, 0, 0, false}, {242, 243, 3, 242, true},
    {244, 0, 0, 0, false},    {239, 0, 0, 239, true},
};
// Formats 5 to 9: no balloon, tail or plate; the icon and the name only.
constexpr TextboxFormat TEXTBOX_PLAIN_FORMAT = {0, 0, 0, 0, true};

// Compares instead of indexing, so a format outside 0 to 4, or a fractional one, falls through to
// the plain look and never reads past the table.
TextboxFormat FormatOf(const GameValue& format)
{
    for (int f = 0; f < 5; ++f)
        if (format == f) return TEXTBOX_FORMATS[f];
    return TEXTBOX_PLAIN_FORMAT;
}

// Cuts toward zero, so a face number of 2.9 still shows image 2.
double Trunc(const GameValue& v)
{
    return std::trunc(v.Real());
}

struct TextboxView
{
    GameValue x, y;
};

// hpos is the band's centre line, measured from the view's top. The band grows leftward from the
// right edge and evenly up and down: with both scales at 100 it is 640 pixels wide and runs from
// hpos - 60 to hpos + 59.
void TextboxBand(CInstance* self, CInstance* other, const TextboxView& view)
{
    const GameValue hpos = Game_Var(self, VAR_messagewindow_hpos);
    const GameValue xscale = Game_Var(self, VAR_messagewindow_xscale);
    const GameValue yscale = Game_Var(self, VAR_messagewindow_yscale);
    const GameValue left = Game_Var(self, VAR_leftcolor);
    const GameValue right = Game_Var(self, VAR_rightcolor);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_SUBTRACT);
    // The four colours go clockwise from the top left corner, so left, right, right, left gives a
    // horizontal gradient.
    Game_Call(self, other, FN_draw_rectangle_colour, view.x + GAME_VIEW_WIDTH - xscale * 6.4,
              view.y + hpos - yscale * 0.6, view.x + GAME_VIEW_WIDTH, view.y + hpos - 1 + yscale * 0.6, left, right,
              right, left, false);
    // The blend mode outlives this call. It must be restored before the return below, or
    // everything drawn later would be subtracted too.
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
    if (!Game_Var(self, VAR_texton)) return;
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font5x));
    Game_Call(self, other, FN_draw_set_colour, WHITE);
    Game_Call(self, other, FN_draw_text, view.x + 165, view.y + hpos - 56, Game_Var(self, VAR_name_string));
    Game_Call(self, other, FN_draw_set_colour, WHITE);
    Game_Call(self, other, FN_draw_text_ext, view.x + 165, view.y + hpos - 38, Game_Var(self, VAR_view_string),
              BAND_LINE_SEPARATION, BAND_WRAP);
    // The face scale counts in tenths: 10 draws the face at its own size.
    const GameValue scale = Game_Var(self, VAR_face_scale) * 0.1;
    Game_Call(self, other, FN_draw_sprite_ext, FACE_SPRITE, Trunc(Game_Var(self, VAR_facenumber)), view.x + 96,
              view.y + hpos, scale, scale, 0, WHITE, 1);
}

// The balloon's size, anchor, side of the speaker and shift into the view (kept as they were
// while the balloon shrinks away).
void TextboxLayout(CInstance* self, CInstance* other, const TextboxView& view, const GameValue& shake)
{
    // Measured from the whole page, not the typed part, so the size does not follow the typing.
    // The caller must have set the text font first, since both measurements use the current font.
    const GameValue& text = Game_Var(self, VAR_dxttemp);
    Game_Var(self, VAR_windowxsize) = Game_Call(self, other, FN_string_width, text) +
                                     Game_Var(self, VAR_okikae_count) * TEXTBOX_PAD_GLYPH_WIDTH;
    Game_Var(self, VAR_windowysize) = Game_Call(self, other, FN_string_height, text);

    // A speaker whose instance has gone keeps the last anchor.
    bool anchored = true;
    GameValue ax, ay;
    // Either a fixed point given with the message, or the first instance of the speaker's object.
    if (Game_Var(self, VAR_pos_mode))
    {
        ax = Game_Var(self, VAR_object_x);
        ay = Game_Var(self, VAR_object_y);
    }
    else
    {
        const int32_t speaker =
            Game_Target(Game_Call(self, other, FN_instance_find, Game_Var(self, VAR_object_temp), 0));
        // The sign test comes first, so a negative id never reaches instance_exists.
        anchored = speaker >= 0 && Game_Call(self, other, FN_instance_exists, speaker).Bool();
        if (anchored)
        {
            ax = Game_BuiltinOf(speaker, BV_x);
            ay = Game_BuiltinOf(speaker, BV_y);
        }
    }
    if (anchored)
    {
        Game_Var(self, VAR_xpos) = ax;
        // Without a gauge the side stays as it was. With the gauge's yy at 20, a speaker at y 100
        // is above the limit of 116, so the balloon goes below.
        if (Game_Exists(self, other, OBJ_gauge))
            Game_Var(self, VAR_down_mode) = ay < Game_VarOf(Game_Object(OBJ_gauge), VAR_yy) + 96 ? 1 : 0;
        // ypos is the balloon edge nearest the speaker: for a speaker at y 100 without shake, 164
        // below or 68 above.
        Game_Var(self, VAR_ypos) = Game_Var(self, VAR_down_mode) ? ay + 64 + shake : ay - 32 + shake;
    }

    const GameValue xpos = Game_Var(self, VAR_xpos);
    const GameValue half = Game_Var(self, VAR_windowxsize) / 2;
    GameValue& shift = Game_Var(self, VAR_window_xshift);
    // Worked out afresh each frame. With the view at 0, xpos 40 and half 50, the padded left edge
    // is -26, so the shift is 26. The right-hand test assigns rather than adds, so it wins when
    // both apply.
    shift = 0;
    if (xpos - half - 16 < view.x) shift = view.x - (xpos - half - 16);
    if (xpos + half + 16 > view.x + GAME_VIEW_WIDTH) shift = (view.x + GAME_VIEW_WIDTH) - (xpos + half + 16);
}

// The page drawn character by character from the text origin; the pad glyphs in their font,
// a little higher and 26 pixels wide; line breaks return the pen one line down.
void TextboxText(CInstance* self, CInstance* other, const TextboxView& view, const GameValue& top)
{
    // The offset from the view's corner is rounded, not the room position; view.x is added back
    // when drawing, so the letters keep whole-pixel offsets from the view while it scrolls.
    const GameValue tx = Game_Call(self, other, FN_round,
                                   Game_Var(self, VAR_xpos) - Game_Var(self, VAR_windowxsize) / 2 +
                                       Game_Var(self, VAR_window_xshift) - view.x);
    const GameValue ty = Game_Call(self, other, FN_round, top - view.y);
    const GameValue& characters = Game_Var(self, VAR_test_text);
    const GameValue built = Game_Call(self, other, FN_array_length_1d, characters);
    const GameValue shown = Game_Call(self, other, FN_string_length, Game_Var(self, VAR_view_string));
    GameValue cx = 0, cy = 0;
    // Bounded by both counts: with 12 characters typed but 10 entries built, 10 are drawn.
    for (GameValue i = 0; i < shown && i < built; i += 1)
    {
        const GameValue ch = Game_Element(characters, i.Int());
        const bool glyph = ch != GameValue("") && Game_Call(self, other, FN_string_pos, ch, TEXTBOX_PAD_GLYPHS) > 0;
        if (glyph)
        {
            Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font5p));
            Game_Call(self, other, FN_draw_text, view.x + tx + cx, view.y + ty + cy - 3, ch);
            // Back to the text font at once, because the width and height measured for later
            // characters depend on it.
            Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font5x));
            // The same advance the layout adds per pad glyph, so the text and the balloon's width
            // agree.
            cx += TEXTBOX_PAD_GLYPH_WIDTH;
            continue;
        }
        Game_Call(self, other, FN_draw_text, view.x + tx + cx, view.y + ty + cy, ch);
        cx += Game_Call(self, other, FN_string_width, ch);
        if (ch == "\n")
        {
            // Also discards whatever width the line break itself just added.
            cx = 0;
            // One line of the text font: the height of the page's second character.
            const GameValue line = built > 1 ? Game_Element(characters, 1) : ch;
            cy += Game_Call(self, other, FN_string_height, line);
        }
    }
}

// The order matters: the layout sets size, anchor and shift, the smoothed size follows from them,
// and the balloon, tail, text and plate are then placed from those values, later ones on top.
void TextboxBalloon(CInstance* self, CInstance* other, const TextboxView& view)
{
    GameValue ox = 0, oy = 0;
    const GameValue typingLength = Game_Call(self, other, FN_string_length, Game_Var(self, VAR_dxttemp));
    // Once the whole page is typed both offsets stay 0 and the balloon rests. At 90 degrees the
    // offset is all horizontal, at 180 all vertical.
    if (Game_Var(self, VAR_string_char_count) < typingLength)
    {
        GameValue& rot = Game_Var(self, VAR_window_rot);
        rot += WOBBLE_STEP;
        ox = Game_Call(self, other, FN_sin, rot * DEGREES) * Game_Var(self, VAR_window_rotsize);
        oy = Game_Call(self, other, FN_cos, rot * DEGREES) * Game_Var(self, VAR_window_rotsize);
    }
    // While closing, the balloon is still drawn although the text is already off.
    const bool closing = Game_Var(self, VAR_testclose) && Game_Var(self, VAR_facedown);
    if (!Game_Var(self, VAR_texton) && !closing) return;
    const GameValue shake = Game_FirstVarOr(OBJ_scroll, VAR_vertical_shake, 0);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font5x));
    if (!Game_Var(self, VAR_facedown)) TextboxLayout(self, other, view, shake);

    const GameValue scale = Game_Var(self, VAR_face_scale);
    const GameValue grown = scale * 0.1;
    const GameValue half = Game_Var(self, VAR_windowxsize) / 2;
    GameValue& sx = Game_Var(self, VAR_smoothxsize);
    GameValue& sy = Game_Var(self, VAR_smoothysize);
    if (scale == TEXTBOX_FACE_FULL)
    {
        // Covers half the remaining distance each frame: from 40 toward 80 it goes 60, 70, 75. At
        // any other face scale the size is set directly, so opening and shrinking follow the scale
        // without lag.
        sx += (half * grown - sx) * 0.5;
        sy += (Game_Var(self, VAR_windowysize) * grown - sy) * 0.5;
    }
    else
    {
        sx = half * grown;
        sy = Game_Var(self, VAR_windowysize) * grown;
    }

    const GameValue shift = Game_Var(self, VAR_window_xshift);
    GameValue& under = Game_Var(self, VAR_undershift);
    // Keeps the tail attached when the balloon is pushed far aside: with half 50 and shift 60 the
    // tail moves by 18, which is 8 pixels inside the balloon's unpadded edge at 10.
    if (shift > half - 8) under = shift - (half - 8);
    if (shift < -(half - 8)) under = shift + (half - 8);

    const GameValue ypos = Game_Var(self, VAR_ypos);
    const GameValue xpos = Game_Var(self, VAR_xpos);
    const bool below = Game_Var(self, VAR_down_mode).Bool();
    const GameValue smoothX = sx, smoothY = sy;
    // The edge at ypos stays put and the other moves away from the speaker. With ypos 100, height
    // 40 and no wobble, the balloon spans 44 to 100 above or 100 to 156 below.
    const GameValue y1 = below ? ypos + oy : ypos - smoothY - 16 + oy;
    const GameValue y2 = below ? ypos + smoothY + 16 + oy : ypos + oy;
    // Flips the tail sprite and the direction of its reach together.
    const int d = below ? -1 : 1;
    // Uses the full height and no wobble, so the text holds still while the balloon sways around
    // it.
    const GameValue top = below ? ypos + 6 : ypos - Game_Var(self, VAR_windowysize) - 6;
    const GameValue plateLine = below ? ypos + smoothY : ypos - smoothY;
    const GameValue base = ypos + oy;

    const TextboxFormat format = FormatOf(Game_Var(self, VAR_format_temp));
    if (format.balloon)
        Game_Script(psl_Script_draw_nineslice, self, other, format.balloon, xpos - smoothX - 16 + ox + shift, y1,
                    xpos + smoothX + 16 + ox + shift, y2);
    // Waits for full scale, so no tail shows while the balloon opens or shrinks.
    if (format.tail && scale == TEXTBOX_FACE_FULL)
        Game_Call(self, other, FN_draw_sprite_ext, format.tail, 0, xpos + under, base - format.tailReach * d, 1, d, 0,
                  WHITE, 1);
    if (Game_Var(self, VAR_texton)) TextboxText(self, other, view, top);

    // Set before the plate, whose width is measured from the name in this font.
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font0x));
    if (!format.named) return;
    const GameValue& name = Game_Var(self, VAR_name_string);
    // From 16 left of the balloon's unpadded edge to 40 plus the name's width right of it: a
    // 60-pixel name gives a plate 116 wide.
    if (format.plate)
        Game_Script(psl_Script_draw_nineslice, self, other, format.plate, xpos - smoothX - 16 + shift, plateLine - 60,
                    xpos - smoothX + 40 + Game_Call(self, other, FN_string_width, name) + shift, plateLine - 12);
    Game_Call(self, other, FN_draw_sprite_ext, FACE_ICON_SPRITE, Trunc(Game_Var(self, VAR_s_facenumber)),
              xpos - smoothX + 8 + shift, plateLine - 36, grown, grown, 0, WHITE, 1);
    if (Game_Var(self, VAR_texton))
        Game_Call(self, other, FN_draw_text,
                  view.x + Game_Call(self, other, FN_round, xpos - smoothX + 28 + shift - view.x), plateLine - 52,
                  name);
}
} // namespace

void psl_Object_textbox_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_error_end)) return;
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    const TextboxView view{Game_Call(self, other, FN_camera_get_view_x, camera),
                           Game_Call(self, other, FN_camera_get_view_y, camera)};
    // Alignment is shared drawing state, and the text positions in both styles are left edges.
    Game_Call(self, other, FN_draw_set_halign, HALIGN_LEFT);
    // A message type that matches neither style draws nothing.
    if (Game_Var(self, VAR_message_type) == TEXTBOX_BAND) TextboxBand(self, other, view);
    if (Game_Var(self, VAR_message_type) == TEXTBOX_BALLOON) TextboxBalloon(self, other, view);
}
