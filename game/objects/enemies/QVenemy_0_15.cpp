// One segment of the spinning barrier the ring boss spreads around itself: sixty of them, six
// places on each of ten rings. Each follows the boss, grows out to its ring, the rings move
// apart and the whole barrier spins up in the sense `set_dir` chooses. When the barrier ends
// every ring widens to about the same radius and vanishes, the innermost fading out last. The
// weapons pass through it; touching it hurts.
#include "game/shapes/EnemyShot.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats RING_STATS = {20, ENEMY_SHOT_ID, 35, 2, nullptr, 1, 2, ENEMY_SHOT_INVINCIBLE};

// The centre starts on the boss when there is one.
GameValue RingBossX(CInstance* self, CInstance* other)
{
    return Game_Exists(self, other, OBJ_QVenemy_0_12) ? Game_BuiltinOf(Game_Object(OBJ_QVenemy_0_12), BV_x)
                                                      : GameValue(0);
}
GameValue RingBossY(CInstance* self, CInstance* other)
{
    return Game_Exists(self, other, OBJ_QVenemy_0_12) ? Game_BuiltinOf(Game_Object(OBJ_QVenemy_0_12), BV_y)
                                                      : GameValue(0);
}

constexpr GameStartValue RING_START_VALUES[] = {
    {VAR_set_dir, 0},
    {VAR_rot, 0},
    {VAR_set_x, 0},
    {VAR_set_y, 0},
    {VAR_set_x, 0, GameStartKind::Computed, RingBossX},
    {VAR_set_y, 0, GameStartKind::Computed, RingBossY},
    {VAR_set_pos, 0},
    {VAR_set_sep, 0},
    {VAR_set_alpha, 0},
    {VAR_ivent0, 0},
    {VAR_ivent1, 0},
    {VAR_ivent2, 0},
    {VAR_ivent3, 0},
    {VAR_destroy, 0},
    {VAR_destroy_sep, 0},
    {VAR_destroy_alpha, 0},
    {VAR_sound, 0},
};
constexpr EnemyShotFrame RING_FRAME = {};

// In front of the boss by this much, the outer rings two behind each inner one.
constexpr int RING_BEFORE_BOSS = 30;
constexpr int RING_DEPTH_PER_RING = 2;
// The boss's ring attack is over at this phase.
constexpr int RING_ATTACK_OVER = 5;
// The innermost ring's look, and the outer rings'.
constexpr int RING_INNER_SPRITE = 314;
constexpr int RING_OUTER_SPRITE = 315;
// The outer rings pulse between 0.1 and 0.9 over 60 steps at any speed, each ring 36 degrees
// of phase behind the one inside it; the fading innermost ring loses a tenth a counted step.
constexpr int RING_PULSE_RATE = 6;
constexpr int RING_PULSE_PHASE = 36;
constexpr double RING_PULSE_MIDDLE = 0.5;
constexpr double RING_PULSE_DEPTH = 0.4;
constexpr double RING_FADE_STEP = 0.1;
// The counters: the spread to the first ring, then from this age the rings' separation, and
// from that age the spin, each up to its full value.
constexpr int RING_SEPARATE_AT = 30;
constexpr int RING_SPIN_AT = 60;
constexpr int RING_GROWTH_FULL = 10;
constexpr int RING_SPIN_FULL = 5;
constexpr double RING_SPIN_GAIN = 0.1;
// The spin's time scale: 1 at normal speed, a quarter in slow motion.
constexpr double RING_SPIN_SCALE = 1.5;
constexpr double RING_SPIN_OFFSET = 0.5;
// The radius: the first ring, the gap between rings, the six places 60 degrees apart.
constexpr int RING_FIRST_RADIUS = 32;
constexpr int RING_GAP = 12;
constexpr int RING_PLACE_ANGLE = 60;
constexpr double RING_COUNTER_SCALE = 0.1;
// The ending widens each ring to 120 less 12 a ring, 5 a counted step, and fades the
// innermost ring over 10 counted steps.
constexpr int RING_END_WIDTH = 120;
constexpr int RING_END_RATE = 5;
constexpr int RING_FADE_STEPS = 10;
// The lead segment's sounds: the rings moving apart, and a whirr every 60 degrees of spin.
constexpr int RING_SEPARATE_SOUND = 40;
constexpr int RING_WHIRR_SOUND = 83;
constexpr int RING_WHIRR_EVERY = 60;

// It follows the boss and starts its ending with the boss's attack; without a boss it goes
// (the rest of the step still runs).
void RingFollowBoss(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_QVenemy_0_12))
    {
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    const int32_t boss = Game_Object(OBJ_QVenemy_0_12);
    Game_Var(self, VAR_set_x) = Game_BuiltinOf(boss, BV_x);
    Game_Var(self, VAR_set_y) = Game_BuiltinOf(boss, BV_y);
    Game_SetBuiltin(self, BV_depth,
                    (Game_BuiltinOf(boss, BV_depth) - RING_BEFORE_BOSS) +
                        Game_Var(self, VAR_set_sep) * RING_DEPTH_PER_RING);
    if (Game_VarOf(boss, VAR_attack_04a) == RING_ATTACK_OVER) Game_Var(self, VAR_destroy) = 1;
}

void RingLook(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_set_pos));
    if (Game_Var(self, VAR_set_sep) == 0)
    {
        Game_SetBuiltin(self, BV_sprite_index, RING_INNER_SPRITE);
        Game_SetBuiltin(self, BV_image_alpha,
                        GameValue(1) - Game_Var(self, VAR_destroy_alpha) * RING_FADE_STEP);
        return;
    }
    GameValue& pulse = Game_Var(self, VAR_set_alpha);
    pulse -= RING_PULSE_RATE;
    Game_SetBuiltin(self, BV_sprite_index, RING_OUTER_SPRITE);
    const GameValue phase = pulse + Game_Var(self, VAR_set_sep) * RING_PULSE_PHASE;
    Game_SetBuiltin(self, BV_image_alpha,
                    RING_PULSE_MIDDLE + Game_Sin360(self, other, phase) * RING_PULSE_DEPTH);
}

void RingGrow(CInstance* self, const GameValue& slow)
{
    GameValue& age = Game_Var(self, VAR_ivent0);
    age += slow;
    if (age > 0 && Game_Var(self, VAR_ivent1) < RING_GROWTH_FULL) Game_Var(self, VAR_ivent1) += slow;
    if (age > RING_SEPARATE_AT && Game_Var(self, VAR_ivent2) < RING_GROWTH_FULL)
        Game_Var(self, VAR_ivent2) += slow;
    if (age > RING_SPIN_AT && Game_Var(self, VAR_ivent3) < RING_SPIN_FULL)
        Game_Var(self, VAR_ivent3) += slow * RING_SPIN_GAIN;
}

void RingSpin(CInstance* self, const GameValue& slow)
{
    const GameValue turn = Game_Var(self, VAR_ivent3) * (slow * RING_SPIN_SCALE - RING_SPIN_OFFSET);
    if (Game_Var(self, VAR_set_dir) == 0)
    {
        Game_Var(self, VAR_rot) += turn;
        Game_Var(self, VAR_sound) += turn;
    }
    if (Game_Var(self, VAR_set_dir) == 1)
    {
        Game_Var(self, VAR_rot) -= turn;
        Game_Var(self, VAR_sound) += turn;
    }
}

// The ending: out to the common radius, then the outer rings vanish and the innermost fades.
void RingEnd(CInstance* self, CInstance* other, const GameValue& slow)
{
    if (!Game_Var(self, VAR_destroy)) return;
    const GameValue sep = Game_Var(self, VAR_set_sep);
    if (Game_Var(self, VAR_destroy_sep) < RING_END_WIDTH - sep * RING_GAP)
    {
        Game_Var(self, VAR_destroy_sep) += slow * RING_END_RATE;
        return;
    }
    if (sep != 0)
    {
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    Game_Var(self, VAR_destroy_alpha) += slow;
    if (Game_Var(self, VAR_destroy_alpha) >= RING_FADE_STEPS) Game_Call(self, other, FN_instance_destroy);
}

void RingPlace(CInstance* self, CInstance* other)
{
    const GameValue spread = Game_Var(self, VAR_ivent1) * RING_COUNTER_SCALE;
    const GameValue apart = Game_Var(self, VAR_ivent2) * RING_COUNTER_SCALE;
    const GameValue radius = spread * RING_FIRST_RADIUS + apart * RING_GAP * Game_Var(self, VAR_set_sep) +
                             Game_Var(self, VAR_destroy_sep);
    const GameValue angle = Game_Var(self, VAR_set_pos) * RING_PLACE_ANGLE + Game_Var(self, VAR_rot);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_set_x) + Game_Sin360(self, other, angle) * radius);
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_set_y) + Game_Cos360(self, other, angle) * radius);
}

// Only the lead segment (place 0 of the innermost ring) sounds.
void RingSounds(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_set_pos) == 0 && Game_Var(self, VAR_set_sep) == 0)) return;
    if (Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_ivent0), RING_SEPARATE_AT))
        Game_Sound(self, other, RING_SEPARATE_SOUND);
    GameValue& spun = Game_Var(self, VAR_sound);
    if (spun >= RING_WHIRR_EVERY)
    {
        Game_Sound(self, other, RING_WHIRR_SOUND);
        spun -= RING_WHIRR_EVERY;
    }
}
} // namespace

void psl_Object_QVenemy_0_15_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, RING_STATS, RING_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_15)

void psl_Object_QVenemy_0_15_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, RING_FRAME)) return;
    // Removed far off; this step still runs to its end.
    Game_StepGateLeftView(self, other, ENEMY_SHOT_FAR_X, ENEMY_SHOT_FAR_Y);
    RingFollowBoss(self, other);
    RingLook(self, other);
    const GameValue slow = Game_Global(VAR_slow_speed);
    RingGrow(self, slow);
    RingSpin(self, slow);
    RingEnd(self, other, slow);
    RingPlace(self, other);
    RingSounds(self, other);
}

void psl_Object_QVenemy_0_15_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
