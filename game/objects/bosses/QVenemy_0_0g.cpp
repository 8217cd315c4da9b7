// The talisman boss's swinging chain: a head and five segments of one object. The head makes
// its segments in its first step, then comes down swinging like a damped pendulum, crosses back
// the other way, flies off sideways and up with growing speed, fires one volley of five
// stopped-time shots at the player from its segments on the way and is removed with them. The
// segments hang 60 pixels apart, each at the head's swing of a few steps before, so the body
// trails the swing like a whip. A chain with `set_dir` 1 is the mirrored one, on the left.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr BossAttackStats CHAIN_STATS = {1, 52, 5, 10, ENEMY_CONTACT_ONLY, false};

constexpr int CHAIN_SEGMENTS = 5;
// The swing history holds up to 11 past angles, filled with the first angle at the start.
constexpr int CHAIN_HISTORY_FILL = 10;
constexpr int CHAIN_HISTORY_LAST = 10;

GameValue ChainHistoryStart(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, CHAIN_HISTORY_FILL);
}
GameValue ChainSegmentsStart(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, CHAIN_SEGMENTS);
}

constexpr GameStartValue CHAIN_START_VALUES[] = {
    {VAR_master_ob, 1},
    {VAR_set_dir, 0},
    {VAR_number, 0},
    {VAR_set_rot, 90},
    {VAR_rot_velo, -2.5},
    {VAR_move_on, 0},
    {VAR_move_count, 0},
    {VAR_count, 0},
    {VAR_afterarray, 0, GameStartKind::Computed, ChainHistoryStart},
    {VAR_chil, 0, GameStartKind::Computed, ChainSegmentsStart},
    {VAR_y_velo, 0},
    {VAR_x_velo, 0},
    {VAR_bullet_on, 0},
};

constexpr double CHAIN_MIRRORED = 1;
// The head starts moving in its 10th step.
constexpr double CHAIN_WAIT = 10;
// The swing: a constant pull of 0.125 toward hanging straight, damped by 1.75 per cent a step.
constexpr double CHAIN_PULL = 0.125;
constexpr double CHAIN_DAMPING = 0.0175;
// The head's route by its move counter: down and to its side below 40, standing to 45, back
// across and slightly down below 110, then off and up; the volley at 130, the end at 200.
constexpr double CHAIN_DESCENT_END = 40;
constexpr double CHAIN_DESCENT_SIDE = 1, CHAIN_DESCENT_DOWN = 1.5;
constexpr double CHAIN_CROSS_START = 45, CHAIN_CROSS_END = 110;
constexpr double CHAIN_CROSS_SIDE = 2, CHAIN_CROSS_DOWN = 0.5;
constexpr double CHAIN_FLIGHT_SIDE = 0.1, CHAIN_FLIGHT_UP = 0.2;
constexpr double CHAIN_VOLLEY = 130;
constexpr double CHAIN_END = 200;
// Segments hang 60 pixels apart; the shots start 42 pixels out along the head's swing, 20
// depths behind the chain.
constexpr double CHAIN_LINK = 60;
constexpr double CHAIN_SHOT_OUT = 42;
constexpr double CHAIN_SHOT_BEHIND = 20;
// The sprite leans 29.6 degrees from the swing; the mirrored chain's segments show the frames
// 5 further on.
constexpr double CHAIN_LEAN = 29.6;
constexpr double CHAIN_MIRRORED_FRAMES = 5;

// 1 for the right-hand chain, whose body extends to the right of its head; -1 for the mirrored.
double ChainSide(CInstance* self)
{
    return Game_Var(self, VAR_set_dir) == CHAIN_MIRRORED ? -1 : 1;
}

void ChainSpawn(CInstance* self, CInstance* other)
{
    for (int i = 0; i < CHAIN_HISTORY_FILL; ++i)
    {
        Game_SetElement(Game_Var(self, VAR_afterarray), i, Game_Var(self, VAR_set_rot));
        if (i >= CHAIN_SEGMENTS) continue;
        const int32_t segment = Game_Make(self, other, Game_X(self), Game_Y(self),
                                          Game_Builtin(self, BV_depth) + GameValue(i), OBJ_QVenemy_0_0g);
        Game_SetElement(Game_Var(self, VAR_chil), i, segment);
        Game_SetVarOn(segment, VAR_master_ob, 0);
        Game_SetVarOn(segment, VAR_number, i + 1);
    }
}

void ChainSwing(CInstance* self, const GameValue& slow)
{
    GameValue& rot = Game_Var(self, VAR_set_rot);
    GameValue& velo = Game_Var(self, VAR_rot_velo);
    if (rot > 0) velo -= GameValue(CHAIN_PULL) * slow;
    if (rot < 0) velo += GameValue(CHAIN_PULL) * slow;
    rot += velo;
    velo = velo * (GameValue(1) - GameValue(CHAIN_DAMPING) * slow);
}

// The descent goes toward the chain's own side (left for the right-hand chain), the crossing and
// the flight away from it.
void ChainMoveHead(CInstance* self)
{
    const double side = ChainSide(self);
    const GameValue count = Game_Var(self, VAR_move_count);
    if (count < CHAIN_DESCENT_END)
    {
        Game_SetBuiltin(self, BV_x, Game_X(self) - GameValue(CHAIN_DESCENT_SIDE * side));
        Game_SetBuiltin(self, BV_y, Game_Y(self) + GameValue(CHAIN_DESCENT_DOWN));
    }
    if (count >= CHAIN_CROSS_START && count < CHAIN_CROSS_END)
    {
        Game_SetBuiltin(self, BV_x, Game_X(self) + GameValue(CHAIN_CROSS_SIDE * side));
        Game_SetBuiltin(self, BV_y, Game_Y(self) + GameValue(CHAIN_CROSS_DOWN));
    }
}

void ChainFlyOff(CInstance* self)
{
    GameValue& sideways = Game_Var(self, VAR_x_velo);
    GameValue& up = Game_Var(self, VAR_y_velo);
    sideways += CHAIN_FLIGHT_SIDE;
    up += CHAIN_FLIGHT_UP;
    if (ChainSide(self) < 0)
        Game_SetBuiltin(self, BV_x, Game_X(self) - sideways);
    else
        Game_SetBuiltin(self, BV_x, Game_X(self) + sideways);
    Game_SetBuiltin(self, BV_y, Game_Y(self) - up);
}

// A stopped-time shot out from the segment along the head's swing, aimed at the player.
void ChainFire(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    const GameValue rot = Game_Var(self, VAR_set_rot);
    const GameValue sx = x + Game_Sin360(self, other, rot) * GameValue(CHAIN_SHOT_OUT);
    const GameValue sy = y + Game_Cos360(self, other, rot) * GameValue(CHAIN_SHOT_OUT);
    const int32_t shot = Game_Make(
        self, other, sx, sy, Game_Builtin(self, BV_depth) + GameValue(CHAIN_SHOT_BEHIND), OBJ_QVenemy_0_1h);
    const int32_t player = Game_Object(OBJ_player);
    Game_SetVarOn(shot, VAR_set_dir,
                  BossAttack_HeadingBetween(self, other, sx, sy, Game_BuiltinOf(player, BV_x),
                                            Game_BuiltinOf(player, BV_y)));
}

// Each segment at its link from the one before, at the head's swing of 1, 3, 5, 7 and 9 steps
// before; a missing segment is passed over.
void ChainPlaceBody(CInstance* self, CInstance* other)
{
    const double side = ChainSide(self);
    const bool volley = Game_Var(self, VAR_bullet_on).Bool();
    GameValue x = Game_X(self), y = Game_Y(self);
    for (int i = 0; i < CHAIN_SEGMENTS; ++i)
    {
        const GameValue a = Game_Element(Game_Var(self, VAR_afterarray), 2 * i);
        x = x + GameValue(side) * (Game_Sin360(self, other, a) * GameValue(CHAIN_LINK));
        y = y + Game_Cos360(self, other, a) * GameValue(CHAIN_LINK);
        const GameValue segment = Game_Element(Game_Var(self, VAR_chil), i);
        if (!Game_ExistsTarget(self, other, segment)) continue;
        const int32_t id = Game_Target(segment);
        Game_SetBuiltinOn(id, BV_x, x);
        Game_SetBuiltinOn(id, BV_y, y);
        Game_SetVarOn(id, VAR_set_rot, a);
        Game_SetVarOn(id, VAR_set_dir, Game_Var(self, VAR_set_dir));
        if (volley) ChainFire(self, other, x, y);
    }
}

void ChainRemove(CInstance* self, CInstance* other)
{
    for (int i = 0; i < CHAIN_SEGMENTS; ++i)
    {
        const GameValue segment = Game_Element(Game_Var(self, VAR_chil), i);
        if (Game_ExistsTarget(self, other, segment)) Game_Call(self, other, FN_instance_destroy, segment);
    }
    Game_Call(self, other, FN_instance_destroy);
}

void ChainStepHead(CInstance* self, CInstance* other, const GameValue& slow)
{
    if (Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_count), 1).Bool())
        ChainSpawn(self, other);
    if (Game_Var(self, VAR_count) >= CHAIN_WAIT) Game_Var(self, VAR_move_on) = 1;
    if (Game_Var(self, VAR_move_on) == 1)
    {
        ChainSwing(self, slow);
        Game_Var(self, VAR_move_count) += slow;
        ChainMoveHead(self);
        if (Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_move_count), CHAIN_VOLLEY)
                .Bool())
            Game_Var(self, VAR_bullet_on) = 1;
        if (Game_Var(self, VAR_move_count) >= CHAIN_CROSS_END) ChainFlyOff(self);
        ChainPlaceBody(self, other);
        if (Game_Var(self, VAR_bullet_on) == 1) Game_Var(self, VAR_bullet_on) = 0;
        if (Game_Var(self, VAR_move_count) >= CHAIN_END) ChainRemove(self, other);
    }
    Boss_RecordHistory(self, other, VAR_afterarray, Game_Var(self, VAR_set_rot), CHAIN_HISTORY_LAST);
}

void ChainLook(CInstance* self)
{
    const GameValue rot = Game_Var(self, VAR_set_rot);
    const GameValue number = Game_Var(self, VAR_number);
    if (Game_Var(self, VAR_set_dir) == CHAIN_MIRRORED)
    {
        Game_SetBuiltin(self, BV_image_xscale, -1);
        Game_SetBuiltin(self, BV_image_angle, GameValue(CHAIN_LEAN) - rot);
    }
    else
        Game_SetBuiltin(self, BV_image_angle, rot - GameValue(CHAIN_LEAN));
    if (Game_Var(self, VAR_set_dir) == 0)
        Game_SetBuiltin(self, BV_image_index, number);
    else
        Game_SetBuiltin(self, BV_image_index,
                        number == 0 ? GameValue(0) : number + GameValue(CHAIN_MIRRORED_FRAMES));
}
} // namespace

void psl_Object_QVenemy_0_0g_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, CHAIN_STATS);
    Game_SetStartValues(self, other, CHAIN_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_0g)

void psl_Object_QVenemy_0_0g_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {.offScreen = false})) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_count) += slow;
    if (Game_Var(self, VAR_master_ob).Bool()) ChainStepHead(self, other, slow);
    ChainLook(self);
}

void psl_Object_QVenemy_0_0g_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
