// The coloured key door: a side-on door that stands as a solid wall, glowing in its colour,
// until the player holds the key its number chooses (entry 90 + n of the saved progress holds
// the text of that entry's number). Unlocked, its leaf turns through a quarter turn on a
// vertical hinge over 20 steps while the player is within reach, turns back when she has
// gone, and lets her pass from half open. Far outside the view it neither steps nor draws;
// paused it holds; in a time stop only its solidity follows the leaf.
#include <cmath>

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/Travel.h"

namespace
{
// Out of the view by more than this the door neither steps nor draws.
constexpr int DOOR00_MARGIN = 128;
// The leaf: its width face-on and edge-on.
constexpr int DOOR00_FACE_WIDTH = 57;
constexpr int DOOR00_EDGE_WIDTH = 11;
// The reach around the shut leaf's box within which the player opens it.
constexpr int DOOR00_REACH_X = 96;
constexpr int DOOR00_REACH_Y = 32;
// The leaf turns a twentieth of the way a step; passable from half open.
constexpr double DOOR00_TURN = 0.05;
constexpr double DOOR00_PASSABLE = 0.5;
constexpr double DOOR00_CLOSING_SOUND_AT = 0.1;
constexpr double DOOR00_QUARTER_TURN = 90;
constexpr int DOOR00_SOUND_OPEN = 111;
constexpr int DOOR00_SOUND_CLOSE = 110;
constexpr int DOOR00_DEPTH_SHUT = 300;
constexpr int DOOR00_DEPTH_TURNED = 570;
// The glow: two rings half a cycle apart, each a cycle of 20 in quarter steps.
constexpr double DOOR00_GLOW_CYCLE = 20;
constexpr double DOOR00_GLOW_PACE = 0.25;
constexpr double DOOR00_GLOW_FADE = 0.05;
constexpr double DOOR00_GLOW_SPREAD = 0.25;
constexpr double DOOR00_GLOW_SECOND = 10;
// The key doors: numbers 0 to 4 take the entries from 90 on.
constexpr int DOOR00_KEYS = 5;
constexpr int DOOR00_FIRST_ENTRY = 90;
// The parts of the unlocked door's picture.
constexpr int DOOR00_SPRITE = 730;
constexpr int DOOR00_FRAME_FACE = 0;
constexpr int DOOR00_FRAME_EDGE = 1;
constexpr int DOOR00_FRAME_DOORWAY = 2;
constexpr int DOOR00_WHITE = 16777215;
constexpr int DOOR00_BLACK = 0;
constexpr double DOOR00_SHADE = 0.5;
constexpr int DOOR00_JAMB = 5;
constexpr int DOOR00_LINTEL = 19;
constexpr int DOOR00_HANDLE_X = 21;
constexpr int DOOR00_HANDLE_TOP = 16;
constexpr int DOOR00_HANDLE_BOTTOM = 25;
constexpr int DOOR00_HANDLE_GREY = 48;
constexpr int DOOR00_TOP_SHADE = 15;

struct GlowColour
{
    int r, g, b;
};
// Red, yellow, green, cyan and purple; any other number glows red.
constexpr GlowColour DOOR00_GLOWS[DOOR00_KEYS] = {
    {255, 0, 0}, {255, 255, 0}, {0, 128, 0}, {0, 255, 255}, {128, 0, 128}};

bool OutOfView(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_frameout, self, other, DOOR00_MARGIN, DOOR00_MARGIN).Bool();
}

void Rect(CInstance* self, CInstance* other, const GameValue& x1, const GameValue& y1, const GameValue& x2,
          const GameValue& y2)
{
    Game_Call(self, other, FN_draw_rectangle, x1, y1, x2, y2, false);
}

void Turn(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_door_count);
    if (Game_Var(self, VAR_door_open) == 1)
    {
        if (count == 0) Game_Sound(self, other, DOOR00_SOUND_OPEN);
        if (count < 1) count += DOOR00_TURN;
    }
    else if (Game_Var(self, VAR_door_open) == 0)
    {
        if (count == DOOR00_CLOSING_SOUND_AT) Game_Sound(self, other, DOOR00_SOUND_CLOSE);
        if (count > 0) count -= DOOR00_TURN;
    }
    if (count >= 1) count = 1;
    if (count <= 0) count = 0;
}

void Glow(CInstance* self, CInstance* other, const GlowColour& colour, const GameValue& phase)
{
    const GameValue w = phase * DOOR00_GLOW_SPREAD;
    const GameValue xpos = Game_Var(self, VAR_xpos);
    Game_Call(self, other, FN_draw_set_alpha, GameValue(1) - phase * DOOR00_GLOW_FADE);
    Game_Call(self, other, FN_draw_set_colour,
              Game_Call(self, other, FN_make_colour_rgb, colour.r, colour.g, colour.b));
    Rect(self, other, xpos - w, Game_Builtin(self, BV_bbox_top) - w, xpos + Game_Var(self, VAR_x2size) + w,
         Game_Builtin(self, BV_bbox_bottom) + w);
    Game_Call(self, other, FN_draw_set_colour, DOOR00_WHITE);
}

// The unlocked door from its parts: the doorway, its shading, the handle, the leaf face-on
// and edge-on, and the shading of the leaf's top.
void DrawParts(CInstance* self, CInstance* other)
{
    const GameValue s = Game_Var(self, VAR_xscale);
    const GameValue c = Game_Cos360(self, other, Game_Var(self, VAR_door_count) * DOOR00_QUARTER_TURN);
    const GameValue xpos = Game_Var(self, VAR_xpos);
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue top = Game_Builtin(self, BV_bbox_top);
    const GameValue bottom = Game_Builtin(self, BV_bbox_bottom);
    const GameValue face = Game_Var(self, VAR_x1size) * s;
    const GameValue edge = Game_Var(self, VAR_x2size) * c;
    Game_Call(self, other, FN_draw_sprite, DOOR00_SPRITE, DOOR00_FRAME_DOORWAY, xpos, y);
    Game_Call(self, other, FN_draw_set_colour, DOOR00_BLACK);
    Game_Call(self, other, FN_draw_set_alpha, DOOR00_SHADE);
    Rect(self, other, xpos + GameValue(DOOR00_JAMB) * s, top, xpos + Game_Var(self, VAR_x2size), bottom);
    Rect(self, other, xpos, top, xpos + GameValue(DOOR00_JAMB) * s, top + DOOR00_LINTEL);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_draw_set_colour,
              Game_Call(self, other, FN_make_colour_rgb, DOOR00_HANDLE_GREY, DOOR00_HANDLE_GREY,
                        DOOR00_HANDLE_GREY));
    const GameValue handle = x + GameValue(DOOR00_HANDLE_X) * s;
    Rect(self, other, handle, y + DOOR00_HANDLE_TOP, handle + edge, y + DOOR00_HANDLE_BOTTOM);
    Game_Call(self, other, FN_draw_sprite_ext, DOOR00_SPRITE, DOOR00_FRAME_FACE, x, y, s, 1, 0, DOOR00_WHITE,
              1);
    Game_Call(self, other, FN_draw_sprite_ext, DOOR00_SPRITE, DOOR00_FRAME_EDGE, x + face, y, c, 1, 0,
              DOOR00_WHITE, 1);
    Game_Call(self, other, FN_draw_set_alpha, DOOR00_SHADE);
    Game_Call(self, other, FN_draw_set_colour, DOOR00_BLACK);
    const GameValue shadeBottom = top + GameValue(DOOR00_TOP_SHADE) * s;
    Rect(self, other, x, top, x + face, shadeBottom);
    Game_Call(self, other, FN_draw_triangle, x, shadeBottom, x + face, shadeBottom, xpos,
              top + DOOR00_TOP_SHADE, false);
    if (Game_Var(self, VAR_door_count) != 0) Rect(self, other, x + face, top, x + face + edge, shadeBottom);
    Game_Call(self, other, FN_draw_set_colour, DOOR00_WHITE);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
} // namespace

void psl_Object_door00_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_set_door_number) = 0;
    Game_Var(self, VAR_door_count) = 0;
    Game_Var(self, VAR_xpos) = Game_X(self);
    Game_Var(self, VAR_x1size) = DOOR00_FACE_WIDTH;
    Game_Var(self, VAR_x2size) = DOOR00_EDGE_WIDTH;
    Game_Var(self, VAR_door_open) = 0;
    Game_Var(self, VAR_collision_on) = 1;
    Game_Var(self, VAR_draw_count1) = 0;
    Game_Var(self, VAR_draw_count2) = DOOR00_GLOW_SECOND;
    Game_Var(self, VAR_open_on) = 0;
    Game_Var(self, VAR_xscale) = 1;
}

GAME_PRECREATE_INHERITED(door00)

void psl_Object_door00_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (OutOfView(self, other)) return;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    // Solidity follows the leaf even while time stands still.
    const GameValue count = Game_Var(self, VAR_door_count);
    if (count >= DOOR00_PASSABLE)
    {
        if (Game_Var(self, VAR_open_on) == 1) Game_Var(self, VAR_collision_on) = 0;
    }
    else
        Game_Var(self, VAR_collision_on) = 1;
    if (Game_Script(psl_Script_theworld, self, other)) return;

    const GameValue number = Game_Var(self, VAR_set_door_number);
    for (int n = 0; n < DOOR00_KEYS; ++n)
    {
        const int entry = DOOR00_FIRST_ENTRY + n;
        if (number == n &&
            Game_Element(Game_Global(VAR_save_temp), entry) == GameValue(std::to_string(entry).c_str()))
            Game_Var(self, VAR_open_on) = 1;
    }

    const GameValue xpos = Game_Var(self, VAR_xpos);
    if (Game_Var(self, VAR_open_on) == 1)
    {
        const bool near = Game_Target(Game_Call(self, other, FN_collision_rectangle, xpos - DOOR00_REACH_X,
                                                Game_Builtin(self, BV_bbox_top) - DOOR00_REACH_Y,
                                                xpos + Game_Var(self, VAR_x2size) + DOOR00_REACH_X,
                                                Game_Builtin(self, BV_bbox_bottom) + DOOR00_REACH_Y,
                                                Game_Object(OBJ_player), true, true)) != TARGET_NOONE;
        Game_Var(self, VAR_door_open) = near ? 1 : 0;
    }
    Turn(self, other);

    const GameValue turned = Game_Var(self, VAR_door_count);
    Game_SetBuiltin(self, BV_image_index, 1);
    if (Game_Var(self, VAR_open_on) == 1)
    {
        const GameValue angle = turned * DOOR00_QUARTER_TURN;
        Game_Var(self, VAR_xscale) = Game_Sin360(self, other, angle);
        Game_SetBuiltin(self, BV_x,
                        xpos + (GameValue(1) - Game_Cos360(self, other, angle)) * Game_Var(self, VAR_x2size));
    }
    else
    {
        Game_SetBuiltin(self, BV_image_xscale, 1);
        Game_SetBuiltin(self, BV_x, xpos);
    }
    Game_SetBuiltin(self, BV_depth, turned != 0 ? DOOR00_DEPTH_TURNED : DOOR00_DEPTH_SHUT);

    for (GameVariable phase : {VAR_draw_count1, VAR_draw_count2})
    {
        GameValue& p = Game_Var(self, phase);
        p += DOOR00_GLOW_PACE;
        if (p >= DOOR00_GLOW_CYCLE) p = 0;
    }
}

void psl_Object_door00_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (OutOfView(self, other)) return;
    const GameValue number = Game_Var(self, VAR_set_door_number);
    GlowColour colour = DOOR00_GLOWS[0];
    for (int n = 0; n < DOOR00_KEYS; ++n)
        if (number == n) colour = DOOR00_GLOWS[n];
    if (Game_Var(self, VAR_door_count) == 0)
    {
        Glow(self, other, colour, Game_Var(self, VAR_draw_count1));
        Glow(self, other, colour, Game_Var(self, VAR_draw_count2));
        Game_Call(self, other, FN_draw_set_alpha, 1);
    }
    if (Game_Var(self, VAR_open_on) == 1)
        DrawParts(self, other);
    else if (Game_Var(self, VAR_open_on) == 0)
        Game_Call(self, other, FN_draw_self);
}
