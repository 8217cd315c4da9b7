// Boss 0_0a's talisman: it flies straight at 10 a step along the heading it was given, or in
// drop mode flutters down swaying and flipping like a sheet of paper. Touching the player it
// sticks to her and keeps her stopped for 180 steps, then flutters off and can stick no more.
// One weapon hit destroys it; it cannot be grazed. Unlike the boss's other attack objects it
// runs on while the player is held.
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/ShotGate.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/Travel.h"
#include "game/runtime/Game_Direct.h"

namespace
{
constexpr EnemyStats TALISMAN_STATS = {1, ENEMY_SHOT_ID, 25, 0, "suiko", 3, 7.2, 1};
constexpr GameStartValue TALISMAN_START_VALUES[] = {
    {VAR_dir, 0},         {VAR_move_speed, 10}, {VAR_huuin, 0},       {VAR_huuin_x, 0},
    {VAR_huuin_y, 0},     {VAR_huuin_count, 0}, {VAR_drop, 0},        {VAR_drop_count, 0},
    {VAR_drop_rot, 0},    {VAR_drop_random, 0}, {VAR_drop_mode, 0},   {VAR_gravity_C, 1.5},
};
// The shots' gate without the input lock: no fixed depth, the small death, ended by a time stop.
constexpr ShotGate TALISMAN_GATE = {false, ShotDeath::Small, true, false};
constexpr int TALISMAN_FAR = 64;
constexpr int TALISMAN_DRAW_FAR = 128;
constexpr int TALISMAN_TOUCH = 8;
// The flutter: the fall speed grows by 0.1 a step up to 1.5, the sway 1.5 wide, 4 degrees a step.
constexpr double TALISMAN_FALL = 1.5;
constexpr double TALISMAN_FALL_GAIN = 0.1;
constexpr double TALISMAN_SWAY = 1.5;
constexpr int TALISMAN_SWAY_RATE = 4;
constexpr int TALISMAN_FLIP_RATE = 4;
// The hold lasts this long.
constexpr int TALISMAN_HOLD = 180;
constexpr int TALISMAN_STICK_SOUND = 170;

bool TalismanTouches(CInstance* self, CInstance* other)
{
    const GameValue found = Game_CollisionCircle(self, other, Game_X(self), Game_Y(self), TALISMAN_TOUCH,
                                                 Game_Object(OBJ_player), false, false);
    return found.Bool();
}

GameValue TalismanRandom(CInstance* self, CInstance* other, double a, double b)
{
    return Game_Call(self, other, FN_random_range, a, b);
}

// It takes its place on the player: near the top and centred on a free player, anywhere on her
// upper body, tilted more, on one another talisman already holds.
void TalismanStick(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_huuin) = 1;
    if (Game_VarOf(Game_Object(OBJ_player), VAR_stop))
    {
        Game_SetBuiltin(self, BV_image_angle, TalismanRandom(self, other, -15, 15));
        Game_Var(self, VAR_huuin_x) = TalismanRandom(self, other, -10, 10);
        Game_Var(self, VAR_huuin_y) = TalismanRandom(self, other, -48, -16);
    }
    else
    {
        Game_SetBuiltin(self, BV_image_angle, TalismanRandom(self, other, -5, 5));
        Game_Var(self, VAR_huuin_x) = TalismanRandom(self, other, -2, 2);
        Game_Var(self, VAR_huuin_y) = TalismanRandom(self, other, -48, -40);
    }
    Game_Sound(self, other, TALISMAN_STICK_SOUND);
}

void TalismanFlutter(CInstance* self, CInstance* other, const GameValue& slow)
{
    Game_Var(self, VAR_drop_count) += slow;
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + Game_Var(self, VAR_drop_rot));
    if (Game_Var(self, VAR_gravity_C) < TALISMAN_FALL) Game_Var(self, VAR_gravity_C) += TALISMAN_FALL_GAIN;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C) * slow);
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Sin360(self, other, Game_Var(self, VAR_drop_random)) *
                                                   TALISMAN_SWAY * slow);
    Game_Var(self, VAR_drop_random) += GameValue(TALISMAN_SWAY_RATE) * slow;
    Game_SetBuiltin(self, BV_image_xscale,
                    Game_Cos360(self, other, Game_Var(self, VAR_drop_count) * TALISMAN_FLIP_RATE));
    if (Game_Var(self, VAR_drop_mode) && TalismanTouches(self, other))
    {
        TalismanStick(self, other);
        Game_Var(self, VAR_drop) = 0;
        Game_Var(self, VAR_drop_mode) = 0;
        Game_SetBuiltin(self, BV_image_xscale, 1);
    }
}

void TalismanHold(CInstance* self, CInstance* other, const GameValue& slow)
{
    Game_Var(self, VAR_huuin_count) += slow;
    const int32_t player = Game_Object(OBJ_player);
    Game_SetVarOn(player, VAR_stop, 1);
    Game_SetVarOn(player, VAR_stop_count, 0);
    Game_SetBuiltin(self, BV_x, Game_BuiltinOf(player, BV_x) + Game_Var(self, VAR_huuin_x));
    Game_SetBuiltin(self, BV_y, Game_BuiltinOf(player, BV_y) + Game_Var(self, VAR_huuin_y));
    if (Game_Var(self, VAR_huuin_count) >= TALISMAN_HOLD)
    {
        Game_Var(self, VAR_drop) = 1;
        Game_Var(self, VAR_drop_rot) = TalismanRandom(self, other, -3, 3);
        Game_Var(self, VAR_drop_random) = TalismanRandom(self, other, 0, 360);
    }
}

void TalismanFly(CInstance* self, CInstance* other, const GameValue& slow)
{
    const GameValue dir = Game_Var(self, VAR_dir);
    const GameValue step = Game_Var(self, VAR_move_speed) * slow;
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Sin360(self, other, dir) * step);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Cos360(self, other, dir) * step);
    Game_SetBuiltin(self, BV_image_angle, dir);
    if (TalismanTouches(self, other)) TalismanStick(self, other);
}
} // namespace

void psl_Object_QVenemy_0_0d_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, TALISMAN_STATS, TALISMAN_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_0d)

void psl_Object_QVenemy_0_0d_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, TALISMAN_GATE)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_StepGateLeftView(self, other, TALISMAN_FAR, TALISMAN_FAR);
    Game_SetBuiltin(self, BV_depth, 0);
    if (Game_Var(self, VAR_drop_mode)) Game_Var(self, VAR_drop) = 1;
    if (Game_Var(self, VAR_drop))
        TalismanFlutter(self, other, slow);
    else if (Game_Var(self, VAR_huuin))
        TalismanHold(self, other, slow);
    else
        TalismanFly(self, other, slow);
}

void psl_Object_QVenemy_0_0d_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, TALISMAN_DRAW_FAR, TALISMAN_DRAW_FAR)) return;
    Enemy_DrawBodyAndFlash(self, other, EnemySpriteCall::Extended);
}
