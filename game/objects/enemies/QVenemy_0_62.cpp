// The gun boss's floor mine: it waits, plays its arming animation, arms with a click and then
// watches a column 20 pixels wide and 256 tall above itself, its two lamps and its light
// pulsing. Once the player has entered the column the fuse burns (ten times slower in her slow
// mode, a yellow glow growing with it) and when it is full the mine gives way to its blast.
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/ShotGate.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats MINE_STATS = {1, ENEMY_SHOT_ID, 20, 0, "suiko", 3, 7.2, 0};

constexpr GameStartValue MINE_START_VALUES[] = {
    {VAR_jirai_set, 0},  {VAR_alpha_rot, 0}, {VAR_count, 0},
    {VAR_ranp_count, 0}, {VAR_fire, 0},      {VAR_fire_count, 0},
};
constexpr ShotGate MINE_GATE = {true, ShotDeath::Large, true};

// Waiting: the first image held while `count` is at most this; armed at this image.
constexpr int MINE_WAIT_STEPS = 20;
constexpr int MINE_ARMED_IMAGE = 13;
constexpr int MINE_ARMED_LOOK = 484;
constexpr int MINE_ARM_SOUND = 66;
constexpr int MINE_LIGHT_RATE = 9;
constexpr int MINE_LAMP_STEPS = 40;
// The column it watches: 10 to either side, 256 up from its origin.
constexpr int MINE_WATCH_HALF = 10;
constexpr int MINE_WATCH_HEIGHT = 256;
// The fuse: full at 10, burning 10 a step, or 1 in the player's slow mode.
constexpr int MINE_FUSE_FULL = 10;
constexpr int MINE_FUSE_FAST = 10;
constexpr int MINE_FUSE_SLOW = 1;
constexpr int MINE_BLAST_BEHIND_PLAYER = 10;
constexpr int MINE_BLAST_SOUND = 141;
constexpr int MINE_BLAST_SHAKE = 7;
// The draw: red lamps, 19 left and 15 right of the origin and 18 up, growing a quarter of the
// lamp counter as they fade; the light's pulse; the fuse's yellow glow.
constexpr int MINE_RED = 255;
constexpr int MINE_YELLOW = 65535;
constexpr int MINE_WHITE = 16777215;
constexpr double MINE_LAMP_FADE = 0.025;
constexpr int MINE_LAMP_GROWTH = 4;
constexpr int MINE_LAMP_LEFT = 19;
constexpr int MINE_LAMP_RIGHT = 15;
constexpr int MINE_LAMP_UP = 18;
constexpr double MINE_GLOW_PER_FUSE = 0.1;

void MineArmed(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_alpha_rot) += slow * MINE_LIGHT_RATE;
    GameValue& lamp = Game_Var(self, VAR_ranp_count);
    lamp += slow;
    if (lamp >= MINE_LAMP_STEPS) lamp = 0;

    const GameValue x = Game_X(self), y = Game_Y(self);
    if (Game_Call(self, other, FN_collision_rectangle, x - MINE_WATCH_HALF, y - MINE_WATCH_HEIGHT,
                  x + MINE_WATCH_HALF, y, Game_Object(OBJ_player), false, false)
            .Bool())
        Game_Var(self, VAR_fire) = 1;
    if (!Game_Var(self, VAR_fire)) return;

    const bool playerSlow = Game_FirstVarOr(OBJ_player, VAR_slow, 0).Bool();
    Game_Var(self, VAR_fire_count) += playerSlow ? MINE_FUSE_SLOW : MINE_FUSE_FAST;
    if (Game_Var(self, VAR_fire_count) >= MINE_FUSE_FULL)
    {
        Game_Make(self, other, x, y,
                  Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + MINE_BLAST_BEHIND_PLAYER,
                  OBJ_QVenemy_0_69);
        Game_Sound(self, other, MINE_BLAST_SOUND);
        Game_Call(self, other, FN_instance_destroy);
        Game_Script(psl_Script_window_shake, self, other, MINE_BLAST_SHAKE);
    }
}
} // namespace

void psl_Object_QVenemy_0_62_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, MINE_STATS, MINE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_62)

void psl_Object_QVenemy_0_62_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, MINE_GATE)) return;
    GameValue& count = Game_Var(self, VAR_count);
    count += Game_Global(VAR_slow_speed);
    if (count <= MINE_WAIT_STEPS) Game_SetBuiltin(self, BV_image_index, 0);
    if (Game_Builtin(self, BV_image_index) >= MINE_ARMED_IMAGE)
    {
        Game_SetBuiltin(self, BV_sprite_index, MINE_ARMED_LOOK);
        Game_SetBuiltin(self, BV_image_speed, 0);
        if (!Game_Var(self, VAR_jirai_set))
        {
            Game_Sound(self, other, MINE_ARM_SOUND);
            Game_Var(self, VAR_jirai_set) = 1;
        }
    }
    if (Game_Var(self, VAR_jirai_set)) MineArmed(self, other);
}

void psl_Object_QVenemy_0_62_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue sprite = Game_Builtin(self, BV_sprite_index);
    if (Game_Var(self, VAR_jirai_set))
    {
        const GameValue lamp = Game_Var(self, VAR_ranp_count);
        Game_Call(self, other, FN_draw_set_colour, MINE_RED);
        Game_Call(self, other, FN_draw_set_alpha, (GameValue(MINE_LAMP_STEPS) - lamp) * MINE_LAMP_FADE);
        const GameValue radius = lamp / MINE_LAMP_GROWTH;
        Game_Call(self, other, FN_draw_circle, x - MINE_LAMP_LEFT, y - MINE_LAMP_UP, radius, false);
        Game_Call(self, other, FN_draw_circle, x + MINE_LAMP_RIGHT, y - MINE_LAMP_UP, radius, false);
        Game_Call(self, other, FN_draw_set_alpha, 1);
        Game_Call(self, other, FN_draw_set_colour, MINE_WHITE);
        Game_Call(self, other, FN_draw_sprite, sprite, 0, x, y);
        const GameValue light =
            GameValue(0.5) - Game_Cos360(self, other, Game_Var(self, VAR_alpha_rot)) * 0.5;
        Game_Call(self, other, FN_draw_sprite_ext, sprite, 1, x, y, 1, 1, 0, MINE_WHITE, light);
    }
    else
        Game_Call(self, other, FN_draw_sprite, sprite, Game_Builtin(self, BV_image_index), x, y);
    if (Game_Var(self, VAR_fire))
    {
        Game_Call(self, other, FN_gpu_set_fog, true, MINE_YELLOW, 0, 1);
        Game_Call(self, other, FN_draw_sprite_ext, sprite, 1, x, y, 1, 1, 0, MINE_WHITE,
                  Game_Var(self, VAR_fire_count) * MINE_GLOW_PER_FUSE);
        Game_Call(self, other, FN_gpu_set_fog, false, MINE_WHITE, 0, 0);
    }
    EnemyShot_Graze(self, other);
}
