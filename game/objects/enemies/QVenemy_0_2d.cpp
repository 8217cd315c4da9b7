// The second stage's thunder caller: it never moves and faces the player while in the view;
// after a random wait counted only there, it calls three thunderbolts down in a column above
// itself, takes its attack look, and 44 steps later launches two crawling shots, one to each
// side along the floor, then waits again.
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/Stage2Frame.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr Stage2Stats CALLER_STATS = {170, 15, 10, 6, 7.2, 0};
constexpr Stage2Ground CALLER_GROUND = {.randomTop = 100};
constexpr Stage2Head CALLER_HEAD = {.gems = 4};
constexpr int CALLER_STAND = 628, CALLER_ATTACK = 629;
constexpr int CALLER_GRAZE = 32;
// The attack starts this long (and the drawn extra wait) into the wait.
constexpr int CALLER_WAIT = 60;
constexpr int CALLER_CALL_SOUNDS[] = {53, 186};
// Three bolts, 128 pixels apart from 128 above it, one layer behind it.
constexpr int CALLER_BOLTS = 3;
constexpr int CALLER_BOLT_SPACING = 128;
constexpr int CALLER_CALL_SHAKE = 2;
// The attack's marks: its look, the shots, its end; the next wait set back by 100 to 300.
constexpr int CALLER_LOOK_AT = 5;
constexpr int CALLER_SHOTS_AT = 45;
constexpr int CALLER_END_AT = 65;
constexpr int CALLER_SET_BACK_LEAST = 100, CALLER_SET_BACK_MOST = 300;
constexpr int CALLER_SHOT_SOUNDS[] = {9, 184};
// The shots start this far to each side and below it, on their own depth; the left one turns
// one way at corners (`set_dir` 1), the right one the other (0).
constexpr int CALLER_SHOT_SIDE = 25;
constexpr int CALLER_SHOT_BELOW = 32;
constexpr int CALLER_SHOT_DEPTH = 400;
constexpr int CALLER_SHOTS_SHAKE = 12;

void StartAttack(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_on) = 1;
    for (int sound : CALLER_CALL_SOUNDS)
        Game_Sound(self, other, sound);
    for (int bolt = 0; bolt < CALLER_BOLTS; ++bolt)
        Game_Make(self, other, Game_X(self), Game_Y(self) - CALLER_BOLT_SPACING - CALLER_BOLT_SPACING * bolt,
                  Game_Builtin(self, BV_depth) + 1, OBJ_komainu_thunder);
    Game_Script(psl_Script_window_shake, self, other, CALLER_CALL_SHAKE);
}

void Shots(CInstance* self, CInstance* other)
{
    for (int sound : CALLER_SHOT_SOUNDS)
        Game_Sound(self, other, sound);
    const GameValue y = Game_Y(self) + CALLER_SHOT_BELOW;
    const int32_t left =
        Game_Make(self, other, Game_X(self) - CALLER_SHOT_SIDE, y, CALLER_SHOT_DEPTH, OBJ_komainu_bullet_ob);
    Game_SetVarOn(left, VAR_set_dir, 1);
    const int32_t right =
        Game_Make(self, other, Game_X(self) + CALLER_SHOT_SIDE, y, CALLER_SHOT_DEPTH, OBJ_komainu_bullet_ob);
    Game_SetVarOn(right, VAR_set_dir, 0);
    Game_Script(psl_Script_window_shake, self, other, CALLER_SHOTS_SHAKE);
}

constexpr EnemyGroundAttack CALLER_ATTACK_MARKS = {
    CALLER_LOOK_AT, VAR_attack,           CALLER_SHOTS_AT,      Shots,
    CALLER_END_AT,  CALLER_SET_BACK_MOST, CALLER_SET_BACK_LEAST};

// Its attack, and after it a new extra wait for the next cycle.
void Attack(CInstance* self, CInstance* other)
{
    if (EnemyGround_StandingAttack(self, other, CALLER_ATTACK_MARKS))
        Game_Var(self, VAR_system_random) = Game_Call(
            self, other, FN_round, Game_Call(self, other, FN_random_range, 0, CALLER_GROUND.randomTop));
}
} // namespace

void psl_Object_QVenemy_0_2d_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_SetRecord(self, other, CALLER_STATS);
    Stage2_SetCollisionMap(self, other);
    Stage2_SetGround(self, other, CALLER_GROUND);
    Game_Var(self, VAR_gravity_P) = 0.25;
    Game_Var(self, VAR_stand) = CALLER_STAND;
    Game_Var(self, VAR_attack) = CALLER_ATTACK;
    Game_Var(self, VAR_attack_on) = 0;
    Game_Var(self, VAR_attack_count) = 0;
    Game_Var(self, VAR_left_dash) = 0;
    Game_Var(self, VAR_right_dash) = 0;
}

GAME_PRECREATE_INHERITED(QVenemy_0_2d)

void psl_Object_QVenemy_0_2d_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Stage2_StepHead(self, other, CALLER_HEAD)) return;
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count == 1) EnemyGround_FacePlayer(self);
    if (Game_Var(self, VAR_frame_on))
    {
        if (!Game_Var(self, VAR_attack_on)) Game_Var(self, VAR_system_count) += Game_Global(VAR_slow_speed);
        Game_Var(self, VAR_dir) = Game_X(self) > Player_X() ? 1 : -1;
    }
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_system_count),
                            Game_Var(self, VAR_system_random) + CALLER_WAIT) &&
        !Game_Var(self, VAR_attack_on))
        StartAttack(self, other);
    if (Game_Var(self, VAR_attack_on)) Attack(self, other);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
}

void psl_Object_QVenemy_0_2d_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_Draw(self, other, CALLER_GRAZE);
}
