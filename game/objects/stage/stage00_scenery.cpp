// Stage 00's depth: three scenery layers that follow the view's left edge (the HUD's `xx`) at
// their own rates, and two fog bands that also drift left while time runs. A layer stands at
// its creation x when the view's left edge is there and moves k times the view's movement:
// the near layer 0.1, the distant view 0.7, the front layer -0.3 (against the view). The
// layers update in every step, paused or not, and show their time-stop frames while time is
// stopped; the near and front layers hold still while far outside the view. The fog bands
// keep between 320 pixels left of the view's edge and the edge itself by whole 320-pixel
// periods, and are drawn only in the pause map's row 13 at its ends.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/HudViewCorner.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr int TAKE_DEPTH = 700;
constexpr int TAKE_FRONT_DEPTH = -500;
constexpr int DISTANT_DEPTH = 800;
constexpr int MIST_DEPTH = -600;
constexpr int MIST_BACK_DEPTH = 720;

constexpr double TAKE_FOLLOW = 0.1;
constexpr double TAKE_FRONT_FOLLOW = -0.3;
constexpr double DISTANT_FOLLOW = 0.7;
constexpr double MIST_FOLLOW = -0.3;
constexpr double MIST_BACK_FOLLOW = 0.2;

// The near and front layers skip their update while this far outside the view.
constexpr int LAYER_HOLD_H = 320;
constexpr int LAYER_HOLD_V = 180;
// The front layer's time-stop frames follow its three plain ones.
constexpr int FRONT_STOPPED_FRAMES = 3;

constexpr int MIST_SPRITE = 726;
constexpr double MIST_PERIOD = 320;
constexpr double MIST_DRIFT = 0.25;
// On its second step a band settles by this many wraps, so it starts inside its window.
constexpr int MIST_SETTLE_STEP = 2;
constexpr int MIST_SETTLE_WRAPS = 40;
constexpr double MIST_ALPHA = 0.2;
constexpr double MIST_BACK_ALPHA = 0.4;
// The fog shows in the pause map's row 13, up to column 6 and, the front band, from column 13.
constexpr int MIST_ROW = 13;
constexpr int MIST_LEFT_LAST_COLUMN = 6;
constexpr int MIST_RIGHT_FIRST_COLUMN = 13;

GameValue Follow(CInstance* self, double factor)
{
    const GameValue& home = Game_Var(self, VAR_pos_x);
    return home + (Game_HudViewX() - home) * factor;
}

void CreateLayer(CInstance* self, int depth)
{
    Game_SetBuiltin(self, BV_depth, depth);
    Game_Var(self, VAR_pos_x) = Game_X(self);
}

bool FarOutside(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_frameout, self, other, LAYER_HOLD_H, LAYER_HOLD_V).Bool();
}

// A layer with two frames: 0 plainly, 1 while time is stopped.
void UpdateLayer(CInstance* self, double factor)
{
    Game_SetBuiltin(self, BV_x, Follow(self, factor));
    Game_SetBuiltin(self, BV_image_index, Game_TimeStopOn() ? 1 : 0);
}

void CreateMist(CInstance* self, int depth)
{
    CreateLayer(self, depth);
    Game_SetBuiltin(self, BV_image_speed, 0);
    for (GameVariable var : {VAR_temp_x, VAR_space, VAR_count})
        Game_Var(self, var) = 0;
}

// The band's position by the formula, brought by at most one period each way towards the
// window [view left - 320, view left].
void WrapMist(CInstance* self, double factor)
{
    GameValue& temp = Game_Var(self, VAR_temp_x);
    temp = Follow(self, factor);
    GameValue& space = Game_Var(self, VAR_space);
    const GameValue left = Game_HudViewX();
    if (temp + space <= left - MIST_PERIOD) space += MIST_PERIOD;
    if (temp + space >= left) space -= MIST_PERIOD;
}

void StepMist(CInstance* self, CInstance* other, double factor)
{
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count == MIST_SETTLE_STEP)
        for (int i = 0; i < MIST_SETTLE_WRAPS; ++i)
            WrapMist(self, factor);
    WrapMist(self, factor);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_temp_x) + Game_Var(self, VAR_space));
    if (!Game_Script(psl_Script_theworld, self, other)) Game_Var(self, VAR_space) -= MIST_DRIFT;
}

void DrawMist(CInstance* self, CInstance* other, double alpha)
{
    Game_Call(self, other, FN_draw_set_alpha, alpha);
    Game_Call(self, other, FN_draw_sprite, MIST_SPRITE, 0, Game_X(self), Game_Y(self));
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

GameValue MapColumn()
{
    return Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0);
}
GameValue MapRow()
{
    return Game_FirstVarOr(OBJ_scroll, VAR_map_point_y, 0);
}
} // namespace

GAME_PRECREATE_INHERITED(stage00_take)

void psl_Object_stage00_take_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    CreateLayer(self, TAKE_DEPTH);
}

void psl_Object_stage00_take_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (FarOutside(self, other)) return;
    UpdateLayer(self, TAKE_FOLLOW);
}

GAME_PRECREATE_INHERITED(stage00_take_front)

void psl_Object_stage00_take_front_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    CreateLayer(self, TAKE_FRONT_DEPTH);
    Game_Var(self, VAR_draw_image_number) = 0;
    Game_SetBuiltin(self, BV_image_speed, 0);
}

void psl_Object_stage00_take_front_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (FarOutside(self, other)) return;
    Game_SetBuiltin(self, BV_x, Follow(self, TAKE_FRONT_FOLLOW));
    const GameValue& shown = Game_Var(self, VAR_draw_image_number);
    Game_SetBuiltin(self, BV_image_index, Game_TimeStopOn() ? shown + FRONT_STOPPED_FRAMES : shown);
}

GAME_PRECREATE_INHERITED(stage00_enkei_orrelk)

void psl_Object_stage00_enkei_orrelk_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    CreateLayer(self, DISTANT_DEPTH);
}

void psl_Object_stage00_enkei_orrelk_Step_2(CInstance* self, CInstance*)
{
    GameFrame frame;
    UpdateLayer(self, DISTANT_FOLLOW);
}

GAME_PRECREATE_INHERITED(stage00_mist)

void psl_Object_stage00_mist_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    CreateMist(self, MIST_DEPTH);
}

void psl_Object_stage00_mist_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    StepMist(self, other, MIST_FOLLOW);
}

void psl_Object_stage00_mist_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (MapColumn() <= MIST_LEFT_LAST_COLUMN && MapRow() == MIST_ROW) DrawMist(self, other, MIST_ALPHA);
    if (MapColumn() >= MIST_RIGHT_FIRST_COLUMN && MapRow() == MIST_ROW) DrawMist(self, other, MIST_ALPHA);
}

GAME_PRECREATE_INHERITED(stage00_mist_back)

void psl_Object_stage00_mist_back_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    CreateMist(self, MIST_BACK_DEPTH);
}

void psl_Object_stage00_mist_back_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    StepMist(self, other, MIST_BACK_FOLLOW);
}

void psl_Object_stage00_mist_back_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (MapColumn() <= MIST_LEFT_LAST_COLUMN && MapRow() == MIST_ROW) DrawMist(self, other, MIST_BACK_ALPHA);
}
