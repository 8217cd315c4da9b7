// Stage 05's scenery, drawn against the view: the cherry petals that sway, wobble and spin as
// they fall and wrap across the view's width; the band of mist that passes at 1.3 times the
// world's speed, wraps every 320 pixels, drifts left, and in a boss fight turns pink, grows
// denser and calls down lightning beside the stage's boss; and the lightning's halves, which
// keep their width for 10 steps and narrow to nothing over the next 10.
#include <cmath>

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/HudViewCorner.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/TimeStopTint.h"
#include "game/shapes/Travel.h"

namespace
{
// VIEW_W is also the distance a petal jumps when it wraps, so it must equal the width of the view;
// VIEW_H only serves to find the bottom edge at which a petal is destroyed.
constexpr int VIEW_W = 640, VIEW_H = 360;
constexpr double PETAL_FALL = 0.75, PETAL_WOBBLE = 0.125;
constexpr double PETAL_SWAY_RATE = 2.5, PETAL_WOBBLE_RATE = 0.5;

constexpr int MIST_START_DEPTH = -600, MIST_DEPTH = 570;
constexpr double MIST_PARALLAX = 0.3;
constexpr double MIST_WRAP = 320;
// One MistWrap call shifts the offset by at most 320 pixels, so 40 of them cover a start up to
// 12800 pixels out.
constexpr int MIST_SETTLE_STEP = 2, MIST_SETTLE_REPEATS = 40;
constexpr double MIST_DRIFT = 0.25;
constexpr double BOSS_LEVEL_STEP = 0.01;
constexpr double THUNDER_SPREAD = 48;
constexpr double THUNDER_TOP = -24, THUNDER_LOWER = 240;
constexpr int THUNDER_DEPTH = 510;
// A strike resets the timer to between -150 and 0 and the next one needs 1, so at slow_speed 1
// strikes are 1 to 151 steps apart while one boss is present.
constexpr double THUNDER_WAIT = -150;
constexpr int MIST_SPRITE = 726;
constexpr double MIST_ALPHA = 0.5, MIST_BOSS_ALPHA = 0.25;
constexpr int MIST_FIRST_COLUMN = 16, MIST_LAST_COLUMN = 17, MIST_ROW = 1;

constexpr double THUNDER_LIFE = 20, THUNDER_FULL = 10, THUNDER_NARROWING = 0.1;

GameValue Random(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}

// Steps 4 to 6 of the mist's end step: its parallax place, and one wrap each way.
void MistWrap(CInstance* self)
{
    const GameValue vx = Game_HudViewX();
    const GameValue anchor = Game_Var(self, VAR_pos_x);
    // With the anchor at 5120 and the view moved on by 100 to 5220, the place is 5120 - 100 * 0.3
    // = 5090, which is 130 pixels further left on the screen.
    Game_Var(self, VAR_temp_x) = anchor - (vx - anchor) * GameValue(MIST_PARALLAX);
    const GameValue place = Game_Var(self, VAR_temp_x);
    GameValue& space = Game_Var(self, VAR_space);
    // space is a reference, so the second test already sees the first one's change. Once settled,
    // the sum lies from vx - 320 up to but not including vx: at exactly vx - 320 the first test
    // lifts it to vx and the second brings it back.
    if (place + space <= vx - GameValue(MIST_WRAP)) space += GameValue(MIST_WRAP);
    if (place + space >= vx) space -= GameValue(MIST_WRAP);
}

// A strike beside the boss when the shared timer is due.
void Thunder(CInstance* self, CInstance* other, GameObject boss, const GameValue& slow)
{
    // Without the boss the timer stands still too. The mist's end step calls this once for each of
    // two bosses, so with both present the timer runs at double rate.
    if (!Game_Exists(self, other, boss)) return;
    GameValue& timer = Game_Var(self, VAR_thunder_count);
    timer += slow;
    if (timer < 1) return;
    // One x is drawn for the pair so that the two halves line up, up to 48 pixels to either side
    // of the boss.
    const GameValue tx =
        Game_BuiltinOf(Game_Object(boss), BV_x) + Random(self, other, -THUNDER_SPREAD, THUNDER_SPREAD);
    const GameValue top = Game_HudViewY() + GameValue(THUNDER_TOP);
    Game_Make(self, other, tx, top, THUNDER_DEPTH, OBJ_stage05_pink_thunder);
    Game_Make(self, other, tx, top + GameValue(THUNDER_LOWER), THUNDER_DEPTH, OBJ_stage05_pink_thunder);
    Game_Var(self, VAR_thunder_count) = Random(self, other, THUNDER_WAIT, 0);
}

// Drops the fraction so that make_colour_rgb gets whole numbers: at level 0.25 the grey 255 - 58 *
// 0.25 = 240.5 becomes 240.
int Cut(const GameValue& value)
{
    return static_cast<int>(std::trunc(value.Real()));
}
} // namespace

void psl_Object_stage05_sakura_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_angle_rot) = Random(self, other, -5, 5);
    Game_Var(self, VAR_x_rot) = Random(self, other, 0, 360);
    Game_Var(self, VAR_y_rot) = Random(self, other, 0, 360);
    Game_SetBuiltin(self, BV_image_index, Game_Call(self, other, FN_floor, Random(self, other, 0, 100)));
}

GAME_PRECREATE_INHERITED(stage05_sakura_ob)

void psl_Object_stage05_sakura_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    // The sway is at most 1 pixel a step. x_rot gains 2.5 a step, so a full turn of 360 takes 144
    // steps at slow_speed 1; y_rot, at 0.5 a step, takes 720.
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Sin360(self, other, Game_Var(self, VAR_x_rot)) * slow);
    // The fall itself is not slowed; only the wobble is.
    Game_SetBuiltin(self, BV_y,
                    Game_Y(self) + GameValue(PETAL_FALL) +
                        Game_Sin360(self, other, Game_Var(self, VAR_y_rot)) * GameValue(PETAL_WOBBLE) * slow);
    Game_Var(self, VAR_x_rot) += GameValue(PETAL_SWAY_RATE) * slow;
    Game_Var(self, VAR_y_rot) += GameValue(PETAL_WOBBLE_RATE) * slow;
    if (Game_Y(self) >= Game_HudViewY() + GameValue(VIEW_H)) Game_Call(self, other, FN_instance_destroy);
    const GameValue vx = Game_HudViewX();
    if (Game_X(self) < vx) Game_SetBuiltin(self, BV_x, Game_X(self) + GameValue(VIEW_W));
    if (Game_X(self) > vx + GameValue(VIEW_W)) Game_SetBuiltin(self, BV_x, Game_X(self) - GameValue(VIEW_W));
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + Game_Var(self, VAR_angle_rot));
}

void psl_Object_stage05_sakura_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_TimeStopTinted(self, other, [&] { Game_Call(self, other, FN_draw_self); });
}

void psl_Object_stage05_mist_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, MIST_START_DEPTH);
    // The end step overwrites x each time it places the mist, so the x of its creation is kept
    // here as the anchor of the parallax.
    Game_Var(self, VAR_pos_x) = Game_X(self);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_Var(self, VAR_temp_x) = 0;
    Game_Var(self, VAR_space) = 0;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_boss_on) = 0;
    Game_Var(self, VAR_thunder_count) = 0;
    (void)other;
}

GAME_PRECREATE_INHERITED(stage05_mist)

void psl_Object_stage05_mist_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_Var(self, VAR_count) += GameValue(1);
    // In its second step the wrap offset is settled wherever the view starts.
    if (Game_Var(self, VAR_count) == MIST_SETTLE_STEP)
        for (int i = 0; i < MIST_SETTLE_REPEATS; ++i)
            MistWrap(self);
    // Wrapping and placing come before the theworld test, so the mist still follows a moving view
    // then, while its drift, depth, boss level and lightning wait.
    MistWrap(self);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_temp_x) + Game_Var(self, VAR_space));
    if (Game_Script(psl_Script_theworld, self, other)) return;
    Game_Var(self, VAR_space) -= GameValue(MIST_DRIFT);
    Game_SetBuiltin(self, BV_depth, MIST_DEPTH);
    GameValue& level = Game_Var(self, VAR_boss_on);
    // The arena scene in stage05_task.cpp sets boss_mode on OBJ_gauge when the fight starts; with
    // no gauge the default 0 lets the level fade.
    if (Game_FirstVarOr(OBJ_gauge, VAR_boss_mode, 0))
    {
        if (level < 1) level += GameValue(BOSS_LEVEL_STEP);
        const GameValue slow = Game_Global(VAR_slow_speed);
        Thunder(self, other, OBJ_QVenemy_0_0a, slow);
        Thunder(self, other, OBJ_QVenemy_0_1a, slow);
    }
    else if (level > 0)
        level -= GameValue(BOSS_LEVEL_STEP);
}

void psl_Object_stage05_mist_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue column = Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0);
    const GameValue row = Game_FirstVarOr(OBJ_scroll, VAR_map_point_y, 0);
    // Without OBJ_scroll both read 0, which is outside these cells, so nothing is drawn.
    if (!(column >= MIST_FIRST_COLUMN && column <= MIST_LAST_COLUMN && row == MIST_ROW)) return;
    const GameValue level = Game_Var(self, VAR_boss_on);
    GameValue colour;
    if (Game_TimeStopOn())
    {
        // The grey falls from 255 at level 0 to 197 at level 1; outside the time stop the colour
        // goes from white to 255, 125, 211.
        const int grey = Cut(GameValue(255) - GameValue(58) * level);
        colour = Game_Call(self, other, FN_make_colour_rgb, grey, grey, grey);
    }
    else
        colour = Game_Call(self, other, FN_make_colour_rgb, 255, Cut(GameValue(255) - GameValue(130) * level),
                           Cut(GameValue(255) - GameValue(44) * level));
    Game_Call(self, other, FN_draw_sprite_ext, MIST_SPRITE, 0, Game_X(self), Game_Y(self), 1, 1, 0, colour,
              GameValue(MIST_ALPHA) + GameValue(MIST_BOSS_ALPHA) * level);
}

void psl_Object_stage05_pink_thunder_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
}

GAME_PRECREATE_INHERITED(stage05_pink_thunder)

void psl_Object_stage05_pink_thunder_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    GameValue& age = Game_Var(self, VAR_count);
    // At age 15 the width is 1 - 5 * 0.1 = 0.5 and at 20 it is 0; the destroy comes in the next
    // step. slow_speed feeds the age, so a slowed world draws the strike out.
    if (age < THUNDER_LIFE)
    {
        age += Game_Global(VAR_slow_speed);
        if (Game_Var(self, VAR_count) > THUNDER_FULL)
            Game_SetBuiltin(self, BV_image_xscale,
                            GameValue(1) - (Game_Var(self, VAR_count) - GameValue(THUNDER_FULL)) *
                                               GameValue(THUNDER_NARROWING));
    }
    else
        Game_Call(self, other, FN_instance_destroy);
}
