// The burst caster: it never moves. With the player far it idles, nearer it stands alert,
// and close by it attacks: it turns vulnerable, releases a burst at its own place every 9
// steps for about a hundred steps with a small shake each, then recovers, turns invulnerable
// again and rests until 300 steps after the attack began. Outside an attack nothing hurts it
// and it hurts nothing.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"

namespace
{
// Its looks: idle, alert, attacking, recovering.
constexpr int CASTER_IDLE = 333;
constexpr int CASTER_ALERT = 336;
constexpr int CASTER_ATTACK = 334;
constexpr int CASTER_RECOVER = 335;

constexpr EnemyStats CASTER_STATS = {20, 2, 18, 2, "nekomata", 5.7, 6.2, ENEMY_OPEN};
constexpr GameStartValue CASTER_START_VALUES[] = {
    {VAR_frame_on, 0},        {VAR_static, 0},        {VAR_attack_on, 0},
    {VAR_attack_count, 0},    {VAR_attack_count2, 0}, {VAR_sprite_anim, CASTER_ALERT},
    {VAR_anim, CASTER_ALERT}, {VAR_animbool, 0},      {VAR_temp_anim, CASTER_ALERT},
    {VAR_anim_speed, 0},      {VAR_anim_point, 0},    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
};
// The looping looks: the sprite, the frame it loops back to, and its pace in sixtieths of a
// frame a step.
struct CasterLoop
{
    int sprite, loopBack, pace;
};
constexpr CasterLoop CASTER_LOOPS[] = {
    {CASTER_ALERT, 1, 15},
    {CASTER_ATTACK, 7, 30},
    {CASTER_IDLE, 1, 15},
};
// The recovery plays once and hands over to the idle look.
constexpr int CASTER_CHAIN_FROM = CASTER_RECOVER;
constexpr int CASTER_CHAIN_TO = CASTER_IDLE;

constexpr EnemyFrame CASTER_FRAME = {};

// The player's distance bands: alert within the first, attacked within the second.
constexpr int CASTER_ALERT_RANGE = 200;
constexpr int CASTER_ATTACK_RANGE = 128;
enum CasterBand
{
    CASTER_FAR = 0,
    CASTER_NEAR = 1,
    CASTER_CLOSE = 2,
};
// The attack's marks: vulnerable from the first count, the cry and the bursts from this one,
// the bursts until before this one, where it recovers, and its end.
constexpr int CASTER_OPEN_AT = 1;
constexpr int CASTER_CRY_AT = 15;
constexpr int CASTER_BURSTS_FROM = 15;
constexpr int CASTER_RECOVER_AT = 120;
constexpr int CASTER_END_AT = 300;
constexpr int CASTER_CRY = 129;
// The burst countdown: a burst once it reaches 1, then it restarts this low (9 steps apart).
constexpr int CASTER_BURST_RESTART = -8;
constexpr int CASTER_BURST_DEPTH = 5;
constexpr int CASTER_BURST_SHAKE = 2;

bool CasterReached(CInstance* self, CInstance* other, int mark)
{
    return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_attack_count), mark).Bool();
}

void CasterAttack(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_attack_count) += slow;
    if (CasterReached(self, other, CASTER_OPEN_AT))
    {
        Game_Var(self, VAR_sprite_anim) = CASTER_ATTACK;
        Game_Var(self, VAR_invincible) = ENEMY_OPEN;
    }
    if (CasterReached(self, other, CASTER_CRY_AT)) Game_Sound(self, other, CASTER_CRY);
    const GameValue count = Game_Var(self, VAR_attack_count);
    if (count >= CASTER_BURSTS_FROM && count < CASTER_RECOVER_AT)
    {
        Game_Var(self, VAR_attack_count2) += slow;
        if (Game_Var(self, VAR_attack_count2) >= 1)
        {
            Game_Make(self, other, Game_X(self), Game_Y(self),
                      Game_Builtin(self, BV_depth) - CASTER_BURST_DEPTH, OBJ_QVenemy_0_19);
            Game_Var(self, VAR_attack_count2) = CASTER_BURST_RESTART;
            Game_Script(psl_Script_window_shake, self, other, CASTER_BURST_SHAKE);
        }
    }
    if (CasterReached(self, other, CASTER_RECOVER_AT))
    {
        Game_Var(self, VAR_sprite_anim) = CASTER_RECOVER;
        Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    }
    if (Game_Var(self, VAR_attack_count) >= CASTER_END_AT)
    {
        Game_Var(self, VAR_attack_count) = 0;
        Game_Var(self, VAR_attack_on) = 0;
    }
}

// Between attacks: the look of the band (kept in the close band) and closed to everything.
void CasterRest(CInstance* self)
{
    const GameValue band = Game_Var(self, VAR_static);
    GameValue& look = Game_Var(self, VAR_sprite_anim);
    if (band == CASTER_FAR && look != CASTER_IDLE) look = CASTER_IDLE;
    if (band == CASTER_NEAR && look != CASTER_ALERT) look = CASTER_ALERT;
    Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
}
} // namespace

void psl_Object_QVenemy_0_18_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, CASTER_STATS, CASTER_START_VALUES);
    // The loop table starts as a literal of its first row's first two cells; the rows then
    // overwrite it whole.
    Game_Var(self, VAR_animloop) = Game_Array(self, other, CASTER_LOOPS[0].sprite, CASTER_LOOPS[0].loopBack);
    int32_t row = 0;
    for (const CasterLoop& loop : CASTER_LOOPS)
    {
        Game_SetElement(Game_Var(self, VAR_animloop), Game_Index(row, 0), loop.sprite);
        Game_SetElement(Game_Var(self, VAR_animloop), Game_Index(row, 1), loop.loopBack);
        Game_SetElement(Game_Var(self, VAR_animloop), Game_Index(row, 2), loop.pace);
        ++row;
    }
    Game_SetElement(Game_Var(self, VAR_animchan), Game_Index(0, 0), CASTER_CHAIN_FROM);
    Game_SetElement(Game_Var(self, VAR_animchan), Game_Index(0, 1), CASTER_CHAIN_TO);
}

GAME_PRECREATE_INHERITED(QVenemy_0_18)

void psl_Object_QVenemy_0_18_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, CASTER_FRAME)) return;

    const int32_t player = Game_Object(OBJ_player);
    const GameValue distance = Game_Call(self, other, FN_point_distance, Game_X(self), Game_Y(self),
                                         Game_BuiltinOf(player, BV_x), Game_BuiltinOf(player, BV_y));
    if (Game_Var(self, VAR_frame_on))
    {
        if (distance < CASTER_ATTACK_RANGE) Game_Var(self, VAR_static) = CASTER_CLOSE;
        if (distance < CASTER_ALERT_RANGE && distance >= CASTER_ATTACK_RANGE)
            Game_Var(self, VAR_static) = CASTER_NEAR;
        if (distance >= CASTER_ALERT_RANGE) Game_Var(self, VAR_static) = CASTER_FAR;
    }
    if (Game_Var(self, VAR_attack_on))
        CasterAttack(self, other);
    else
        CasterRest(self);
    // With the player close and no attack under way (one may just have ended), the next
    // begins; its first count comes on the next step.
    if (Game_Var(self, VAR_static) == CASTER_CLOSE && !Game_Var(self, VAR_attack_on))
        Game_Var(self, VAR_attack_on) = 1;
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}

void psl_Object_QVenemy_0_18_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, CASTER_FRAME);
}

// It leaves nothing behind of its own.
void psl_Object_QVenemy_0_18_Destroy_0(CInstance*, CInstance*)
{
    GameFrame frame;
}
