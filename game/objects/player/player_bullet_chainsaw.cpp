// The chainsaw knife: a spinning blade lobbed forward on a slow arc. It grinds every enemy in
// its circle at a fixed cadence, brakes on its first hit, falls 30 steps later and is gone
// once it has left the view beside or below; in stopped time it glides to a halt, may carry a
// platform and spreads from other chainsaw knives.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/HaltedThrower.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/WeaponHit.h"

namespace
{
// Speed modes: full speed, the braking factor after a hit and the coasting one in stopped time
// (on frame 0).
constexpr int CHAINSAW_SPEED = 10;
constexpr ThrowerSpeeds CHAINSAW_SPEEDS = {CHAINSAW_SPEED, 0.5, 0.8, true};
// Every flight term is scaled by this part of `move_speed`.
constexpr double CHAINSAW_SPEED_SCALE = 0.1;
// The spin per step at full speed, the forward pace, the arc's start and its growth.
constexpr int CHAINSAW_SPIN = 2;
constexpr int CHAINSAW_PACE = 2;
constexpr int CHAINSAW_ARC_START = -8;
constexpr int CHAINSAW_ARC_END = 8;
constexpr double CHAINSAW_ARC_GROWTH = 0.2;
// The colour that leaves the sprite as drawn.
constexpr int CHAINSAW_WHITE = 16777215;
// The grind: its circle, 3 pixels ahead of the origin, and the hit kind.
constexpr int GRIND_AHEAD = 3;
constexpr int GRIND_RADIUS = 24;
constexpr WeaponHitKind WEAPON_HIT_CHAINSAW = {6, 2, GameSoundHit::Counted, 1.2};
constexpr int GRIND_SHAKE = 1;
constexpr int GRIND_TREMBLE = 4;
constexpr int HOP_SPEED = -1;
// The fall starts once the braked knife has counted past this many steps.
constexpr int FALL_AFTER = 30;
constexpr int FALL_TOP_SPEED = 8;
constexpr double FALL_GROWTH = 0.15;
constexpr double FALL_TURN = 1.5;
// The platform: the extra action it needs, and its offset below the knife.
constexpr int PLATFORM_EXACTION = 3;
constexpr int PLATFORM_BELOW = 6;
// The spreading box.
constexpr ThrowerSpreadBox THROWER_SPREAD_CHAINSAW = {16, 5.5, true};
// The knife is gone this far beside or below the view.
constexpr int CHAINSAW_VIEW_MARGIN = 48;

// clang-format off
constexpr GameStartValue CHAINSAW_START_VALUES[] = {
    {VAR_dir, 0}, {VAR_move_speed, CHAINSAW_SPEED}, {VAR_move_stop, 0}, {VAR_stop_count, 0}, {VAR_fall, 0},
    {VAR_fall_gravity, 0}, {VAR_fall_rot, 0}, {VAR_gravity_C, CHAINSAW_ARC_START}, {VAR_hop, 0}, {VAR_rot, 0},
    {VAR_hit_friction, 0}, {VAR_collision_interval, 0}, {VAR_interval_count, 0}, {VAR_x_velo, 0},
    {VAR_y_velo, 0}, {VAR_col_on, 0}, {VAR_collision_on, 0}, {VAR_down_through, 1},
};
// clang-format on


// Block 2: once all but halted in stopped time, with the extra action, one platform below.
void ChainsawPlatform(CInstance* self, CInstance* other)
{
    if (!Game_ThrowerTimeStopped())
    {
        Game_Var(self, VAR_col_on) = 0;
        return;
    }
    if (Game_Global(VAR_exaction) >= PLATFORM_EXACTION) Game_ThrowerPlatformAt(self, other, 0, PLATFORM_BELOW);
}

// Block 5: the facing shows the spin angle as it was before this step's turn.
void ChainsawSpin(CInstance* self)
{
    const GameValue dir = Game_Var(self, VAR_dir);
    for (int side : {1, -1})
    {
        if (dir != side) continue;
        Game_SetBuiltin(self, BV_image_xscale, side);
        Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_rot));
    }
    if (Game_ThrowerTimeStopped()) return;
    const GameValue turn = Game_Var(self, VAR_move_speed) * CHAINSAW_SPEED_SCALE * CHAINSAW_SPIN;
    const GameValue scale = Game_Builtin(self, BV_image_xscale);
    if (scale == 1) Game_Var(self, VAR_rot) += turn;
    if (scale == -1) Game_Var(self, VAR_rot) -= turn;
}

// Block 6: the arc, every term scaled by the speed and the slow motion.
void ChainsawArc(CInstance* self)
{
    const GameValue dir = Game_Var(self, VAR_dir);
    if (dir != 1 && dir != -1) return;
    const GameValue v = Game_Var(self, VAR_move_speed) * CHAINSAW_SPEED_SCALE;
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& rise = Game_Var(self, VAR_gravity_C);
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + rise * v * slow);
    Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_x) + GameValue(CHAINSAW_PACE) * dir * v * slow);
    if (rise < CHAINSAW_ARC_END) rise += GameValue(CHAINSAW_ARC_GROWTH) * v * slow;
}

// Block 8: every enemy in the grind circle is ground in this one step.
void ChainsawGrind(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_collision_interval) != 0) return;
    Weapon_StrikeCircleAhead(self, other, GRIND_AHEAD, GRIND_RADIUS,
                             [&](const GameValue& enemy)
                             {
                                 // The pull moves only the knife, so it may follow the enemy's marks.
                                 Weapon_HitEnemy(self, other, enemy, WEAPON_HIT_CHAINSAW);
                                 Weapon_PullToward(self, other, Game_Target(enemy));
                                 Game_Var(self, VAR_move_stop) = 1;
                                 Game_Var(self, VAR_collision_interval) = 1;
                                 Game_Script(psl_Script_window_shake, self, other, GRIND_SHAKE);
                                 Game_RequestSound(VAR_loop_audio_1001);
                                 Game_Var(self, VAR_hit_friction) = GRIND_TREMBLE;
                                 if (Game_Var(self, VAR_hop) == 0)
                                 {
                                     Game_Var(self, VAR_gravity_C) = HOP_SPEED;
                                     Game_Var(self, VAR_hop) = 1;
                                 }
                             });
}

// Block 10: a braked knife falls once it has counted past 30 steps, turning as it drops.
void ChainsawFall(CInstance* self)
{
    if (Game_Var(self, VAR_move_stop) == 1)
    {
        GameValue& count = Game_Var(self, VAR_stop_count);
        count += 1;
        if (count > FALL_AFTER && Game_Var(self, VAR_fall) == 0)
        {
            Game_Var(self, VAR_fall) = 1;
            Game_Var(self, VAR_fall_rot) = Game_Builtin(self, BV_image_angle);
        }
    }
    if (Game_Var(self, VAR_fall) != 1) return;
    GameValue& speed = Game_Var(self, VAR_fall_gravity);
    if (speed < FALL_TOP_SPEED) speed += FALL_GROWTH;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + speed);
    GameValue& turn = Game_Var(self, VAR_fall_rot);
    const GameValue scale = Game_Builtin(self, BV_image_xscale);
    if (scale == 1) turn += FALL_TURN;
    if (scale == -1) turn -= FALL_TURN;
    Game_SetBuiltin(self, BV_image_angle, turn);
}

// Block 12: gone 48 pixels beside or below the view; high above it the knife stays in play.
void ChainsawLeaveView(CInstance* self, CInstance* other)
{
    if (Game_ThrowerOutsideView(self, CHAINSAW_VIEW_MARGIN, false)) Game_Call(self, other, FN_instance_destroy);
}
} // namespace

void psl_Object_player_bullet_chainsaw_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, CHAINSAW_START_VALUES);
}

GAME_PRECREATE_INHERITED(player_bullet_chainsaw)

void psl_Object_player_bullet_chainsaw_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    ChainsawPlatform(self, other);
    if (Game_Exists(self, other, OBJ_player) && Game_ThrowerTimeStopped())
        Game_ThrowerSpread(self, other, OBJ_player_bullet_chainsaw, THROWER_SPREAD_CHAINSAW);
    Game_ThrowerSpeed(self, CHAINSAW_SPEEDS);
    ChainsawSpin(self);
    ChainsawArc(self);
    if (Game_Script(psl_Script_theworld, self, other)) return;
    ChainsawGrind(self, other);
    Weapon_CoolDown(self);
    ChainsawFall(self);
    Weapon_TrembleFade(self);
    ChainsawLeaveView(self, other);
}

// The sprite, trembling after a hit: its phase moves 45 degrees across and 90 down a step.
void psl_Object_player_bullet_chainsaw_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue tremble = Game_Var(self, VAR_hit_friction);
    const GameValue dx = Game_Script(psl_Script_sin360, self, other, tremble * 10 * 45) * tremble;
    const GameValue dy = Game_Script(psl_Script_cos360, self, other, tremble * 10 * 90) * tremble;
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_X(self) + dx, Game_Y(self) + dy,
              Game_Builtin(self, BV_image_xscale), 1, Game_Builtin(self, BV_image_angle), CHAINSAW_WHITE, 1);
}
