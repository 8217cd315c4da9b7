// The stun knife: it flies straight through walls (a sideways one rising, then sinking as it
// tilts), stops at its first enemy and becomes a shock that strikes every enemy in its circle
// every 6 running steps until its end animation is over; its first strike calls down a
// vertical thunder. In stopped time it coasts to a halt, spreads from other stun knives and,
// with the extra action, is a foothold. Sparks crackle about it; it is gone 48 pixels
// outside the view.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/HaltedThrower.h"
#include "game/shapes/KnifeLook.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"
#include "game/shapes/WeaponHit.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// Flight: the speed, the braking factor after a strike and the coasting one in stopped time.
constexpr int STUN_SPEED = 10;
constexpr ThrowerSpeeds STUN_SPEEDS = {STUN_SPEED, 0.5, 0.8, false};
// The tilt a running step adds, and the direction that never tilts.
constexpr double STUN_TILT = 0.25;
constexpr int STUN_DIR_UP = 90;
// A sideways flight's rise: where it starts, how far its sinking grows and how fast.
constexpr int STUN_RISE_START = -1;
constexpr int STUN_SINK_TOP = 3;
constexpr double STUN_SINK_GROWTH = 0.075;
// The foothold: the extra action it needs, and how far above or below the knife's top the
// player's feet switch it on or off.
constexpr int STUN_FOOTHOLD_EXACTION = 3;
constexpr int STUN_FOOTHOLD_ON_ABOVE = 3;
constexpr int STUN_FOOTHOLD_OFF_BELOW = 5;
// The spreading box.
constexpr ThrowerSpreadBox THROWER_SPREAD_STUN = {16, 1.5, false};
// The end animation's clock runs in sixtieths of a frame; its sprite.
constexpr int STUN_CLOCK_PER_FRAME = 60;
constexpr int STUN_SPRITE_SHOCK = 228;
// The zap: its circle 3 pixels ahead, the hit kind, the shake and the tremble.
constexpr int ZAP_AHEAD = 3;
constexpr int ZAP_RADIUS = 24;
constexpr WeaponHitKind WEAPON_HIT_STUN = {6, 3, GameSoundHit::Counted, 1.5};
constexpr int ZAP_SHAKE = 1;
constexpr int ZAP_TREMBLE = 4;
// The thunder's depth, and the lowest and highest places it starts at below the view's top.
constexpr int THUNDER_DEPTH = -10;
constexpr int THUNDER_FAR_ABOVE = 180;
constexpr int THUNDER_NEAR_TOP = 300;
constexpr int THUNDER_BELOW_TOP = 60;
// A spark every seventh running step, somewhere within 32 pixels.
constexpr int SPARK_EVERY = 6;
constexpr int SPARK_SCATTER = 32;
constexpr int SPARK_DEPTH = 10;
// The knife is gone this far outside the view.
constexpr int STUN_VIEW_MARGIN = 48;
// The colour that leaves the sprite as drawn.
constexpr int STUN_WHITE = 16777215;

constexpr GameStartKind COMPUTED = GameStartKind::Computed;
// clang-format off
constexpr GameStartValue STUN_START_VALUES[] = {
    {VAR_dir, 0}, {VAR_velocity_X, 0}, {VAR_collision_Tiles, 0, COMPUTED, Game_KnifeCollisionMap},
    {VAR_des_anim, 0}, {VAR_anim_count, 0}, {VAR_onetime_anim_speed, 50}, {VAR_move_speed, STUN_SPEED},
    {VAR_move_gain, 30}, {VAR_move_effect, 0}, {VAR_image_dir, 0}, {VAR_second_jump_mode, 0},
    {VAR_second_jump_count, 0}, {VAR_rot_speed, 1}, {VAR_x_velo, 0}, {VAR_y_velo, 0}, {VAR_move_stop, 0},
    {VAR_stop_count, 0}, {VAR_collision_interval, 0}, {VAR_interval_count, 0}, {VAR_fall, 0},
    {VAR_fall_gravity, 0}, {VAR_fall_rot, 0}, {VAR_hit_friction, 0}, {VAR_rot, 0},
    {VAR_gravity_C, STUN_RISE_START}, {VAR_hop, 0}, {VAR_collision_on, 0}, {VAR_effect_loop, 0},
    {VAR_first_attack, 0}, {VAR_down_through, 1},
};
// clang-format on

// The facing of the directions the knife knows: its scale and the angle added to the tilt.
struct StunFacing
{
    int dir;
    int xscale;
    int angle;
};
constexpr StunFacing STUN_FACINGS[] = {
    {0, 1, 0}, {90, 1, 90}, {180, -1, 0}, {215, -1, 45}, {325, 1, -45},
};


// Block 2: in stopped time, with the extra action, the knife is a foothold for feet above its
// top, and stops being one for feet well below it; while time runs it is none.
void StunFoothold(CInstance* self)
{
    GameValue& foothold = Game_Var(self, VAR_collision_on);
    if (!Game_ThrowerTimeStopped())
    {
        foothold = 0;
        return;
    }
    if (Game_Global(VAR_exaction) < STUN_FOOTHOLD_EXACTION) return;
    const GameValue feet = Player_Y();
    const GameValue top = Game_Builtin(self, BV_bbox_top);
    if (feet < top - STUN_FOOTHOLD_ON_ABOVE) foothold = 1;
    if (feet >= top + STUN_FOOTHOLD_OFF_BELOW) foothold = 0;
}

// Block 5: the facing by exact direction, the tilt of a running step, and the move.
void StunFly(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_des_anim) != 0) return;
    const GameValue dir = Game_Var(self, VAR_dir);
    const GameValue rot = Game_Var(self, VAR_rot);
    for (const StunFacing& facing : STUN_FACINGS)
    {
        if (dir != facing.dir) continue;
        Game_SetBuiltin(self, BV_image_xscale, facing.xscale);
        Game_SetBuiltin(self, BV_image_angle, rot + facing.angle);
        break;
    }
    if (!Game_ThrowerTimeStopped() && dir != STUN_DIR_UP)
    {
        const GameValue scale = Game_Builtin(self, BV_image_xscale);
        if (scale == 1) Game_Var(self, VAR_rot) += STUN_TILT;
        if (scale == -1) Game_Var(self, VAR_rot) -= STUN_TILT;
    }
    Game_TravelAlong(self, other, dir, Game_Var(self, VAR_move_speed) * Game_Global(VAR_slow_speed));
}

// Block 7: the end animation plays on; the knife is gone once it is complete.
void StunEndAnimation(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_des_anim) != 1) return;
    GameValue& clock = Game_Var(self, VAR_anim_count);
    clock += Game_Var(self, VAR_onetime_anim_speed);
    Game_SetBuiltin(self, BV_image_index, clock / STUN_CLOCK_PER_FRAME);
    if (clock >= Game_Builtin(self, BV_image_number) * STUN_CLOCK_PER_FRAME)
        Game_Call(self, other, FN_instance_destroy);
}

// Block 8: a sideways flight rises at first, then sinks ever faster up to 3 pixels a step.
void StunSink(CInstance* self)
{
    if (Game_Var(self, VAR_des_anim) != 0 || Game_ThrowerTimeStopped()) return;
    const GameValue dir = Game_Var(self, VAR_dir);
    if (dir != 0 && dir != 180) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& sink = Game_Var(self, VAR_gravity_C);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + sink * slow);
    if (sink < STUN_SINK_TOP) sink += GameValue(STUN_SINK_GROWTH) * slow;
}

// The knife's first strike calls down a thunder at its place, moved into the view.
void CallThunder(CInstance* self, CInstance* other)
{
    const int32_t thunder = Game_Make(self, other, Game_X(self), Game_Y(self), THUNDER_DEPTH, OBJ_vertical_thunder_ob);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    if (Game_BuiltinOf(thunder, BV_y) + THUNDER_FAR_ABOVE < top)
        Game_SetBuiltinOn(thunder, BV_y, top + THUNDER_FAR_ABOVE);
    if (Game_BuiltinOf(thunder, BV_y) + THUNDER_NEAR_TOP < top + GAME_VIEW_HEIGHT)
        Game_SetBuiltinOn(thunder, BV_y, top + THUNDER_BELOW_TOP);
}

// Block 9: every enemy in the shock circle is struck in this one step.
void StunZap(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_collision_interval) != 0 || Game_ThrowerTimeStopped()) return;
    Weapon_StrikeCircleAhead(self, other, ZAP_AHEAD, ZAP_RADIUS,
                             [&](const GameValue& enemy)
                             {
                                 Game_Var(self, VAR_des_anim) = 1;
                                 Game_SetBuiltin(self, BV_sprite_index, STUN_SPRITE_SHOCK);
                                 Weapon_HitEnemy(self, other, enemy, WEAPON_HIT_STUN);
                                 Game_Var(self, VAR_move_stop) = 1;
                                 Game_Var(self, VAR_collision_interval) = 1;
                                 Game_Script(psl_Script_window_shake, self, other, ZAP_SHAKE);
                                 Game_RequestSound(VAR_loop_audio_18a);
                                 if (Game_Var(self, VAR_first_attack) == 0)
                                 {
                                     Game_Var(self, VAR_first_attack) = 1;
                                     CallThunder(self, other);
                                 }
                                 Game_Var(self, VAR_hit_friction) = ZAP_TREMBLE;
                             });
}

// Block 12: the place is drawn every running step; a spark comes every seventh.
void StunSparks(CInstance* self, CInstance* other)
{
    const GameValue rx = Game_Call(self, other, FN_random_range, -SPARK_SCATTER, SPARK_SCATTER);
    const GameValue ry = Game_Call(self, other, FN_random_range, -SPARK_SCATTER, SPARK_SCATTER);
    GameValue& loop = Game_Var(self, VAR_effect_loop);
    loop += 1;
    if (loop > SPARK_EVERY)
    {
        Game_Make(self, other, Game_X(self) + rx, Game_Y(self) + ry, SPARK_DEPTH, OBJ_thunder_effect);
        Game_Var(self, VAR_effect_loop) = 0;
    }
}

// Block 13: gone 48 pixels outside the view (a missing HUD puts the view at the origin).
void StunLeaveView(CInstance* self, CInstance* other)
{
    if (Game_ThrowerOutsideView(self, STUN_VIEW_MARGIN, true)) Game_Call(self, other, FN_instance_destroy);
}
} // namespace

void psl_Object_player_bullet_stanknife_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, STUN_START_VALUES);
}

GAME_PRECREATE_INHERITED(player_bullet_stanknife)

// A block that destroys the knife does not end the step: the later blocks still run.
void psl_Object_player_bullet_stanknife_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    StunFoothold(self);
    if (Game_Exists(self, other, OBJ_player) && Game_ThrowerTimeStopped())
        Game_ThrowerSpread(self, other, OBJ_player_bullet_stanknife, THROWER_SPREAD_STUN);
    Game_ThrowerSpeed(self, STUN_SPEEDS);
    StunFly(self, other);
    if (Game_Script(psl_Script_theworld, self, other)) return;
    StunEndAnimation(self, other);
    StunSink(self);
    StunZap(self, other);
    Weapon_CoolDown(self);
    Weapon_TrembleFade(self);
    StunSparks(self, other);
    StunLeaveView(self, other);
}

// The current frame, trembling after a strike.
void psl_Object_player_bullet_stanknife_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue tremble = Game_Var(self, VAR_hit_friction);
    const GameValue dx = Game_Script(psl_Script_sin360, self, other, tremble * 450) * tremble;
    const GameValue dy = Game_Script(psl_Script_cos360, self, other, tremble * 900) * tremble;
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_X(self) + dx, Game_Y(self) + dy,
              Game_Builtin(self, BV_image_xscale), 1, Game_Builtin(self, BV_image_angle), STUN_WHITE, 1);
}
