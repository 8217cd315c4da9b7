// The floating spitter of stage 2: it hovers on the player's side where it already is, 160
// pixels across and 80 above her, drifting toward that point (which circles slowly) and bobbing
// in a small figure of eight. At intervals, when it has nearly stopped moving sideways and the
// space before its mouth is free, it halts and spits a stream of small self-aiming shots.
#include <cmath>

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
GameValue SpitterFirstWait(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -200, 100);
}
constexpr EnemyBaseStats SPITTER_STATS = {43, 20, 2.5, 6, 7, ENEMY_OPEN};
constexpr GameStartValue SPITTER_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_frame_on, 0},
    {VAR_attack, 0},
    {VAR_attack_count, 0, GameStartKind::Computed, SpitterFirstWait},
    {VAR_attack_count2, 0},
    {VAR_random_r, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_move_dis_x, 0},
    {VAR_move_dis_y, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
};

constexpr int SPITTER_HOVER_LOOK = 405;
constexpr int SPITTER_SPIT_LOOK = 406;
// The point it hovers at beside and above the player, and how far that point circles.
constexpr int SPITTER_BESIDE = 160;
constexpr int SPITTER_ABOVE = 80;
constexpr int SPITTER_CIRCLE_X = 16;
constexpr int SPITTER_CIRCLE_Y = 64;
constexpr double SPITTER_TURN = 2;
// The drift: a share of the distance, reached by these pushes a step.
constexpr double SPITTER_SHARE = 0.02;
constexpr double SPITTER_PUSH_X = 0.1;
constexpr double SPITTER_PUSH_Y = 0.02;
// The bob across and up and down.
constexpr int SPITTER_BOB_X = 5;
constexpr int SPITTER_BOB_Y = 10;
// The mouth before its origin, the reach of its free-space probes, the slowest sideways speed
// it spits at and when a spit may start.
constexpr int SPITTER_MOUTH_X = 26;
constexpr int SPITTER_MOUTH_Y = 3;
constexpr int SPITTER_PROBE = 16;
constexpr int SPITTER_STILL = 4;
constexpr int SPITTER_SPIT_AT = 150;
// The spitting: the first shot at 10, then every 5 steps, the end at 70.
constexpr int SPITTER_FIRST_SHOT = 10;
constexpr int SPITTER_SHOT_EVERY = 3;
constexpr int SPITTER_SHOT_REST = -2;
constexpr int SPITTER_SPIT_END = 70;
constexpr int SPITTER_SHOT_DEPTH = 10;

constexpr EnemyFrame SPITTER_FRAME = {EnemyDepthRule::Zero, 1};

GameValue MouthX(CInstance* self)
{
    return Game_X(self) - GameValue(SPITTER_MOUTH_X) * Game_Builtin(self, BV_image_xscale);
}
GameValue MouthY(CInstance* self)
{
    return Game_Y(self) + SPITTER_MOUTH_Y;
}

// The velocity pushed toward its share of the distance while slower than it, else that share
// at the game's speed.
void SpitterSteer(GameValue& velocity, const GameValue& wanted, double push, const GameValue& slow)
{
    if (game_detail::CompareReals(std::fabs(velocity.Real()), std::fabs(wanted.Real())) < 0)
    {
        if (wanted < 0) velocity -= GameValue(push) * slow;
        if (wanted > 0) velocity += GameValue(push) * slow;
    }
    else
        velocity = wanted * slow;
}

// Whether the points below, right of and above its mouth are all free.
bool MouthFree(CInstance* self, CInstance* other)
{
    for (int i = 0; i < 3; ++i)
    {
        const GameValue heading = 90 * i;
        const GameValue px = MouthX(self) + Game_Sin360(self, other, heading) * SPITTER_PROBE;
        const GameValue py = MouthY(self) + Game_Cos360(self, other, heading) * SPITTER_PROBE;
        if (Game_Script(psl_Script_TestCollision, self, other, px, py) > 0.5) return false;
    }
    return true;
}

void SpitterHover(CInstance* self, CInstance* other, const GameValue& slow)
{
    Game_SetBuiltin(self, BV_sprite_index, SPITTER_HOVER_LOOK);
    Game_Script(psl_Script_enemy_direction, self, other);
    const GameValue px = Player_X();
    const GameValue py = Player_Y();
    const GameValue turn = Game_Var(self, VAR_random_r);
    Game_Var(self, VAR_move_dis_y) = py - SPITTER_ABOVE + Game_Cos360(self, other, turn) * SPITTER_CIRCLE_Y;
    const GameValue beside = Game_Builtin(self, BV_image_xscale) == 1 ? SPITTER_BESIDE : -SPITTER_BESIDE;
    Game_Var(self, VAR_move_dis_x) = px + beside + Game_Sin360(self, other, turn) * SPITTER_CIRCLE_X;
    SpitterSteer(Game_Var(self, VAR_move_x),
                 (Game_Var(self, VAR_move_dis_x) - Game_Var(self, VAR_temp_x)) * SPITTER_SHARE,
                 SPITTER_PUSH_X, slow);
    SpitterSteer(Game_Var(self, VAR_move_y),
                 (Game_Var(self, VAR_move_dis_y) - Game_Var(self, VAR_temp_y)) * SPITTER_SHARE,
                 SPITTER_PUSH_Y, slow);
    Game_Var(self, VAR_attack_count) += slow;
    if (GameValue(std::fabs(Game_Var(self, VAR_move_x).Real())) < SPITTER_STILL && MouthFree(self, other) &&
        Game_Var(self, VAR_attack_count) >= SPITTER_SPIT_AT)
    {
        Game_Var(self, VAR_attack_count) = 0;
        Game_Var(self, VAR_attack) = 1;
    }
    Game_Var(self, VAR_huwahuwa_round) += slow;
}

void SpitterSpit(CInstance* self, CInstance* other, const GameValue& slow)
{
    Game_SetBuiltin(self, BV_sprite_index, SPITTER_SPIT_LOOK);
    Game_Var(self, VAR_move_x) = 0;
    Game_Var(self, VAR_move_y) = 0;
    Game_Var(self, VAR_attack_count) += slow;
    Game_Var(self, VAR_attack_count2) += slow;
    if (Game_Var(self, VAR_attack_count) >= SPITTER_FIRST_SHOT &&
        Game_Var(self, VAR_attack_count2) >= SPITTER_SHOT_EVERY)
    {
        Game_Var(self, VAR_attack_count2) = SPITTER_SHOT_REST;
        Game_Make(self, other, MouthX(self), MouthY(self), Game_Builtin(self, BV_depth) - SPITTER_SHOT_DEPTH,
                  OBJ_QVenemy_0_43);
        Game_RequestSound(VAR_loop_audio_1021);
    }
    if (Game_Var(self, VAR_attack_count) >= SPITTER_SPIT_END)
    {
        Game_Var(self, VAR_attack_count) = Game_Call(self, other, FN_random_range, -100, 0);
        Game_Var(self, VAR_attack) = 0;
    }
}
} // namespace

void psl_Object_QVenemy_0_42_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetBaseRecord(self, other, SPITTER_STATS, SPITTER_START_VALUES);
}

void psl_Object_QVenemy_0_42_Destroy_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

GAME_PRECREATE_INHERITED(QVenemy_0_42)

void psl_Object_QVenemy_0_42_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, SPITTER_FRAME)) return;
    if (Game_Var(self, VAR_frame_on) != 1) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_attack) == 0)
        SpitterHover(self, other, slow);
    else
        SpitterSpit(self, other, slow);
    Game_Var(self, VAR_random_r) += GameValue(SPITTER_TURN) * slow;
    Game_Var(self, VAR_temp_x) += Game_Var(self, VAR_move_x) * slow;
    Game_Var(self, VAR_temp_y) += Game_Var(self, VAR_move_y) * slow;
    const GameValue bob = Game_Var(self, VAR_huwahuwa_round);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_temp_x) + Game_Sin360(self, other, bob) * SPITTER_BOB_X);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) + Game_Cos360(self, other, bob * 2) * SPITTER_BOB_Y);
}

void psl_Object_QVenemy_0_42_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, SPITTER_FRAME);
}
