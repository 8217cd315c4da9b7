// The second stage's raccoon-dog: it keeps 64 pixels from the player on the floor and, with her
// near at the end of an idle period, winds up and launches a firework shot straight at her
// side, each shot in the next colour of a cycle of six, then cools down for a random while.
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/Stage2Frame.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr Stage2Stats RACCOON_STATS = {120, 25, 9, 5.5, 6.2, 0};
constexpr Stage2Head RACCOON_HEAD = {};
constexpr double RACCOON_GRAVITY = 0.37;
constexpr int RACCOON_STAND = 641, RACCOON_RUN = 647, RACCOON_ATTACK = 642, RACCOON_AFTER = 643;
constexpr int RACCOON_WHITE = 16777215;
constexpr int RACCOON_GRAZE = 32;
// The shots' colours, in the cycle's order.
constexpr int RACCOON_COLOURS[] = {
    114 + 114 * 256 + 251 * 65536, 166 + 246 * 256 + 255 * 65536, 241 + 82 * 256 + 82 * 65536,
    255 + 237 * 256 + 166 * 65536, 220 + 166 * 256 + 255 * 65536, 133 + 253 * 256 + 144 * 65536,
};
constexpr int RACCOON_COLOUR_COUNT = static_cast<int>(std::size(RACCOON_COLOURS));
// The first colour is drawn below this.
constexpr double RACCOON_FIRST_COLOUR_TOP = 5.9;
// The walk is chosen this far into the idle period, and the period ends this far.
constexpr int RACCOON_WALK_AT = 30;
constexpr int RACCOON_PERIOD_END = 100;
// It attacks with the player within these across and up or down.
constexpr int RACCOON_REACH_X = 256;
constexpr int RACCOON_REACH_Y = 96;
// The attack: faces her at its first count, winds up until the second, fires at the third, ends
// at the last and then cools down for up to this long.
constexpr int RACCOON_FACE_AT = 1;
constexpr int RACCOON_WIND_UP_UNTIL = 38;
constexpr int RACCOON_FIRE_AT = 36;
constexpr int RACCOON_END_AT = 80;
constexpr int RACCOON_COOL_DOWN_MOST = 200;
constexpr int RACCOON_FIRE_SOUND = 9;
constexpr int RACCOON_FIRE_SHAKE = 5;
// The shot starts this far ahead, one layer in front, heading this far round from down.
constexpr int RACCOON_SHOT_AHEAD = 16;
constexpr int RACCOON_SHOT_HEADING = -90;

void Fire(CInstance* self, CInstance* other)
{
    Game_Sound(self, other, RACCOON_FIRE_SOUND);
    const GameValue facing = Game_Builtin(self, BV_image_xscale);
    const int32_t shot = Game_Make(self, other, Game_X(self) - facing * RACCOON_SHOT_AHEAD, Game_Y(self),
                                   Game_Builtin(self, BV_depth) - 1, OBJ_QVenemy_0_2i);
    Game_SetVarOn(shot, VAR_set_dir, facing * RACCOON_SHOT_HEADING);
    Game_SetBuiltinOn(shot, BV_image_blend, Game_Var(self, VAR_color));
    Game_Script(psl_Script_window_shake, self, other, RACCOON_FIRE_SHAKE);
    GameValue& number = Game_Var(self, VAR_number);
    number += 1;
    if (number >= RACCOON_COLOUR_COUNT) number = 0;
}

// At the idle period's end: a cool-down restarts the period; else the player in reach starts an
// attack, and without one a new period is drawn.
void EndOfPeriod(CInstance* self, CInstance* other)
{
    GameValue& clock = Game_Var(self, VAR_system_count);
    if (!(clock >= Game_Var(self, VAR_system_random) + RACCOON_PERIOD_END)) return;
    if (Game_Var(self, VAR_attack_interval) > 0)
    {
        clock = 0;
        return;
    }
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue px = Player_X(), py = Player_Y();
    if (x + RACCOON_REACH_X > px && x - RACCOON_REACH_X < px && y - RACCOON_REACH_Y < py &&
        y + RACCOON_REACH_Y > py && !Game_Var(self, VAR_attack_on))
    {
        Game_Var(self, VAR_attack_on) = 1;
        Game_Var(self, VAR_attack_count) = 0;
    }
    if (!Game_Var(self, VAR_attack_on))
    {
        Game_Var(self, VAR_system_count) = 0;
        Game_Var(self, VAR_system_random) = EnemyGround_CycleDelay(self, other);
    }
}

void Attack(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_attack_count);
    count += Game_Global(VAR_slow_speed);
    if (EnemyGround_Reached(self, other, count, RACCOON_FACE_AT)) EnemyGround_FacePlayer(self);
    Game_SetBuiltin(self, BV_sprite_index,
                    Game_Var(self, count <= RACCOON_WIND_UP_UNTIL ? VAR_attack : VAR_after));
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), RACCOON_FIRE_AT))
        Fire(self, other);
    if (Game_Var(self, VAR_attack_count) >= RACCOON_END_AT)
    {
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
        Game_Var(self, VAR_attack_count) = 0;
        Game_Var(self, VAR_attack_on) = 0;
        Game_Var(self, VAR_attack_interval) = Game_Call(
            self, other, FN_round, Game_Call(self, other, FN_random_range, 0, RACCOON_COOL_DOWN_MOST));
    }
}
} // namespace

void psl_Object_QVenemy_0_2h_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_SetRecord(self, other, RACCOON_STATS);
    Stage2_SetCollisionMap(self, other);
    Stage2_SetGround(self, other, {});
    Game_Var(self, VAR_gravity_P) = RACCOON_GRAVITY;
    Game_Var(self, VAR_stand) = RACCOON_STAND;
    Game_Var(self, VAR_run) = RACCOON_RUN;
    Game_Var(self, VAR_attack) = RACCOON_ATTACK;
    Game_Var(self, VAR_after) = RACCOON_AFTER;
    Game_Var(self, VAR_attack_on) = 0;
    Game_Var(self, VAR_attack_count) = 0;
    Game_Var(self, VAR_color) = RACCOON_WHITE;
    Game_Var(self, VAR_number) = Game_Call(
        self, other, FN_floor, Game_Call(self, other, FN_random_range, 0, RACCOON_FIRST_COLOUR_TOP));
    Game_Var(self, VAR_attack_interval) = 0;
}

GAME_PRECREATE_INHERITED(QVenemy_0_2h)

void psl_Object_QVenemy_0_2h_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Stage2_StepHead(self, other, RACCOON_HEAD)) return;
    const GameValue number = Game_Var(self, VAR_number);
    for (int k = 0; k < RACCOON_COLOUR_COUNT; ++k)
        if (number == k) Game_Var(self, VAR_color) = RACCOON_COLOURS[k];
    EnemyGround_Pace(self, other, RACCOON_WALK_AT);
    GameValue& coolDown = Game_Var(self, VAR_attack_interval);
    if (coolDown > 0) coolDown -= Game_Global(VAR_slow_speed);
    EndOfPeriod(self, other);
    if (Game_Var(self, VAR_attack_on)) Attack(self, other);
    EnemyGround_WalkBothWays(self, other);
    EnemyGround_Fall(self);
    if (EnemyGround_FeetInFloor(self, other)) EnemyGround_LiftOutOfFloor(self, other);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
}

void psl_Object_QVenemy_0_2h_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_Draw(self, other, RACCOON_GRAZE);
}
