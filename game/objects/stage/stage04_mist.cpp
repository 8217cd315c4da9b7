// The sky stage's four bands of mist (see MistBand): the front band `stage04_mist` (depth -600,
// parallax share -0.3, 64 pixels above the view's bottom, drifting left) and the three behind the
// play field at share 0.2: `stage04_mist_back` (depth 600, 128 above the bottom, drifting left),
// `stage04_mist_lastback` (651, 72 below the view's top, drifting right, a black band) and
// `stage04_mist_lastback2` (651, 240 below the top, drifting right, a mirrored band that the
// stage's controller wakes with the boss arena and that then fades in over 20 steps, green
// turning red with the throne's red, grey in the time stop). Each is drawn only in its own
// cells of the pause map.
#include <cmath>

#include "game/shapes/MistBand.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr int VIEW_HEIGHT = 360;
constexpr double LEFT = -0.25;
constexpr double RIGHT = 0.25;
constexpr MistBand FRONT = {-600, -0.3, 64, 0.2, LEFT, true};
constexpr MistBand BACK = {600, 0.2, 128, 0.4, LEFT, true};
constexpr MistBand LASTBACK = {651, 0.2, VIEW_HEIGHT - 72, 1, RIGHT, true};
constexpr MistBand LASTBACK2 = {651, 0.2, VIEW_HEIGHT - 240, 1, RIGHT, true};

constexpr int SPRITE_BAND = 726;
constexpr int SPRITE_FAR_BAND = 798;
constexpr double FADE_IN = 0.05;
constexpr int GREY = 128 | 128 << 8 | 128 << 16;
constexpr double RED = 255;
constexpr double GREEN = 140;

GameValue MapColumn() { return Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0); }
GameValue MapRow() { return Game_FirstVarOr(OBJ_scroll, VAR_map_point_y, 0); }

// The front band shows over the stage's first 26 columns and the top three rows, and down to the
// fourth row in columns 26 to 28; the bands behind over the first 22 columns and top two rows.
bool FrontShown()
{
    const GameValue column = MapColumn(), row = MapRow();
    return (column <= GameValue(25) && row <= GameValue(2)) ||
           (column >= GameValue(26) && column <= GameValue(28) && row <= GameValue(3));
}
bool BackShown() { return MapColumn() <= GameValue(21) && MapRow() <= GameValue(1); }

void DrawFaint(CInstance* self, CInstance* other, double alpha)
{
    Game_Call(self, other, FN_draw_set_alpha, alpha);
    Game_Call(self, other, FN_draw_sprite, SPRITE_BAND, 0, Game_X(self), Game_Y(self));
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
} // namespace

// ---- stage04_mist ------------------------------------------------------------------------------

void psl_Object_stage04_mist_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    MistBand_Create(self, FRONT);
}

GAME_PRECREATE_INHERITED(stage04_mist)

void psl_Object_stage04_mist_Step_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_stage04_mist_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    MistBand_EndStep(self, other, FRONT);
}

void psl_Object_stage04_mist_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (FrontShown()) DrawFaint(self, other, FRONT.alpha);
}

// ---- stage04_mist_back -------------------------------------------------------------------------

void psl_Object_stage04_mist_back_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    MistBand_Create(self, BACK);
}

GAME_PRECREATE_INHERITED(stage04_mist_back)

void psl_Object_stage04_mist_back_Step_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_stage04_mist_back_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    MistBand_EndStep(self, other, BACK);
}

void psl_Object_stage04_mist_back_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (BackShown()) DrawFaint(self, other, BACK.alpha);
}

// ---- stage04_mist_lastback ---------------------------------------------------------------------

void psl_Object_stage04_mist_lastback_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    MistBand_Create(self, LASTBACK);
}

GAME_PRECREATE_INHERITED(stage04_mist_lastback)

void psl_Object_stage04_mist_lastback_Step_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_stage04_mist_lastback_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    MistBand_EndStep(self, other, LASTBACK);
}

void psl_Object_stage04_mist_lastback_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BackShown()) return;
    Game_Call(self, other, FN_draw_sprite_ext, SPRITE_FAR_BAND, 0, Game_X(self), Game_Y(self), 2, 1.5, 0, 0, 1);
}

// ---- stage04_mist_lastback2 --------------------------------------------------------------------

void psl_Object_stage04_mist_lastback2_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    MistBand_Create(self, LASTBACK2);
    Game_Var(self, VAR_move_on) = 0;
    Game_Var(self, VAR_alpha) = 0;
}

GAME_PRECREATE_INHERITED(stage04_mist_lastback2)

void psl_Object_stage04_mist_lastback2_Step_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_stage04_mist_lastback2_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!MistBand_EndStep(self, other, LASTBACK2)) return;
    GameValue& alpha = Game_Var(self, VAR_alpha);
    if (Game_Var(self, VAR_move_on) == GameValue(1) && alpha < GameValue(1)) alpha += FADE_IN;
}

void psl_Object_stage04_mist_lastback2_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BackShown()) return;
    GameValue colour = GREY;
    if (!Game_TimeStopOn())
    {
        const double red = Game_FirstVarOr(OBJ_stone_gyokuza_ob, VAR_red_count, 0).Real();
        colour = Game_Call(self, other, FN_make_colour_rgb, std::trunc(RED * red), std::trunc(GREEN - GREEN * red), 0);
    }
    Game_Call(self, other, FN_draw_sprite_ext, SPRITE_FAR_BAND, 0, Game_X(self), Game_Y(self), 2, -2, 0, colour,
              Game_Var(self, VAR_alpha));
}
