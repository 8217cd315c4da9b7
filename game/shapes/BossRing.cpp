// The talisman boss's formation: the fields, the grow-in, the place and the pulsing body.
#include "game/shapes/BossRing.h"

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr double BOSS_RING_NONE = -1;
// The count at full size: 10 times the scale rate of 0.1 gives scale 1.
constexpr double BOSS_RING_GROWN = 10;
constexpr double BOSS_RING_SCALE_RATE = 0.1;
constexpr double BOSS_RING_TOP_TURN = 0.5;
constexpr double BOSS_RING_TURN_GROWTH = 0.005;
constexpr int BOSS_RING_WHITE = 16777215;
// The silhouette's alpha: 0.25 +- 0.25 at twice the sprite's angle.
constexpr double BOSS_RING_PULSE = 0.25;
constexpr double BOSS_RING_PULSE_RATE = 2;

constexpr GameStartValue BOSS_RING_START_VALUES[] = {
    {VAR_number, 0}, {VAR_master_ob, BOSS_RING_NONE}, {VAR_wakeup_count, 0}, {VAR_rot, 0}, {VAR_rot_velo, 0},
};

void BossRingBody(CInstance* self, CInstance* other, const GameValue& alpha)
{
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index), 0, Game_X(self),
              Game_Y(self), Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), BOSS_RING_WHITE, alpha);
}
} // namespace

void BossRing_SetFields(CInstance* self, CInstance* other, double distance)
{
    Game_SetStartValues(self, other, BOSS_RING_START_VALUES);
    Game_Var(self, VAR_dis) = distance;
    Game_Var(self, VAR_end_on) = 0;
}

void BossRing_Place(CInstance* self, CInstance* other, double spacing)
{
    // The scale is set before the master is looked up, so a member without a master still takes
    // its size. A count of 5 gives scale 0.5.
    const GameValue scale = Game_Var(self, VAR_wakeup_count) * GameValue(BOSS_RING_SCALE_RATE);
    Game_SetBuiltin(self, BV_image_xscale, scale);
    Game_SetBuiltin(self, BV_image_yscale, scale);
    const GameValue master = Game_Var(self, VAR_master_ob);
    // With no master, or one that is gone, the member stays where it last stood.
    if (master == GameValue(BOSS_RING_NONE) || !Game_ExistsTarget(self, other, master)) return;
    const int32_t centre = Game_Target(master);
    // `number` is the member's slot: with `rot` 10 and `spacing` 45, number 3 stands at heading
    // 145.
    const GameValue heading = Game_Var(self, VAR_rot) + Game_Var(self, VAR_number) * GameValue(spacing);
    const GameValue dis = Game_Var(self, VAR_dis);
    // Sine drives x and cosine drives y, so heading 0 is straight below the master and heading 90
    // to its right.
    Game_SetBuiltin(self, BV_x, Game_BuiltinOf(centre, BV_x) + Game_Sin360(self, other, heading) * dis);
    Game_SetBuiltin(self, BV_y, Game_BuiltinOf(centre, BV_y) + Game_Cos360(self, other, heading) * dis);
}

bool BossRing_GrowIn(CInstance* self)
{
    GameValue& wakeup = Game_Var(self, VAR_wakeup_count);
    // The test precedes the addition, so the step that completes the growth still returns true. At
    // rate 1, a count of 9 becomes 10 with true, and the next call returns false.
    if (wakeup >= BOSS_RING_GROWN) return false;
    wakeup += Game_Global(VAR_slow_speed);
    return true;
}

void BossRing_SpeedUp(CInstance* self, const GameValue& slow)
{
    GameValue& velo = Game_Var(self, VAR_rot_velo);
    // From 0 at rate 1, the top turn takes about 100 calls.
    if (velo < BOSS_RING_TOP_TURN) velo += GameValue(BOSS_RING_TURN_GROWTH) * slow;
}

void BossRing_DrawBodyAndPulse(CInstance* self, CInstance* other)
{
    BossRingBody(self, other, 1);
    // Fog from 0 to 1 replaces the sprite's colours with plain white but keeps its shape and
    // alpha, which makes the silhouette.
    Game_Call(self, other, FN_gpu_set_fog, true, BOSS_RING_WHITE, 0, 1);
    // At angle 45 the sine is 1 and the alpha 0.5; at 135 it is -1 and the alpha 0. The pulse
    // therefore repeats every half turn of the sprite.
    BossRingBody(
        self, other,
        GameValue(BOSS_RING_PULSE) +
            Game_Sin360(self, other, Game_Builtin(self, BV_image_angle) * GameValue(BOSS_RING_PULSE_RATE)) *
                GameValue(BOSS_RING_PULSE));
    // Fog is draw state that outlasts this call; left on, it would whiten whatever is drawn next.
    Game_Call(self, other, FN_gpu_set_fog, false, BOSS_RING_WHITE, 0, 0);
    BossAttack_Graze(self, other);
}
