// The gun boss's jet drone: it flies on its jet to a point above the floor near the player,
// turns its gun toward her, fires one hanging shot with a green ring, hovers, and after a
// while picks a new point and goes again. Closed to touch and knives until a third of the way
// into its first flight.
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/ShotGate.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyStats DRONE_STATS = {10, ENEMY_SHOT_ID, 20, 0, "suiko", 3, 7.2, ENEMY_CLOSED};

constexpr GameStartValue DRONE_START_VALUES[] = {
    {VAR_x_set_left, 672}, {VAR_x_set_right, 1888}, {VAR_y_set_bottom, 672}, {VAR_dis_px, 0},
    {VAR_dis_py, 0},       {VAR_move_dir, 0},       {VAR_move_dis, 0},       {VAR_move_count, 0},
    {VAR_shot_dir, 0},     {VAR_jet_anim, 0},       {VAR_jet_dir, 0},
};
constexpr ShotGate DRONE_GATE = {false, ShotDeath::Large, true};

constexpr int DRONE_HEADING = 90;
constexpr int DRONE_BACK = 180;
constexpr double DRONE_JET_RATE = 0.5;
constexpr int DRONE_JET_IMAGES = 3;
constexpr int DRONE_JET_TURN = 10;
constexpr int DRONE_JET_SPRITE = 482;
constexpr int DRONE_WHITE = 16777215;
// The phases by `move_count`: the first target at 1, open from 20, the flight from 2 to 60, the
// aim to 80, the shot at 90 and a new target at 150 (back to 20).
constexpr int DRONE_FIRST_TARGET = 1;
constexpr int DRONE_OPEN_AT = 20;
constexpr int DRONE_FLIGHT_FROM = 2;
constexpr int DRONE_AIM_FROM = 60;
constexpr int DRONE_AIM_TO = 80;
constexpr int DRONE_FIRE_AT = 90;
constexpr int DRONE_RETARGET_AT = 150;
// Targets: within 192 of the player, held 32 inside the band; the first 80 to 192 above the
// floor line, later ones 96 to 212; the flight ends at 96 or 212 above it.
constexpr int DRONE_SPREAD = 192;
constexpr int DRONE_BAND_MARGIN = 32;
constexpr int DRONE_FIRST_LOW = 80, DRONE_FIRST_HIGH = 192;
constexpr int DRONE_LOW = 96, DRONE_HIGH = 212;
// The flight's speed: 5 and a 500th of the direction to the target.
constexpr int DRONE_SPEED = 5;
constexpr int DRONE_SPEED_PER_DIRECTION = 500;
constexpr int DRONE_AIM_TURN = 5;
constexpr int DRONE_MUZZLE = 20;
constexpr int DRONE_RING_GREEN = 65280;
constexpr int DRONE_GO_SOUND = 38;
constexpr int DRONE_FIRE_SOUND = 15;

// A target x near the player.
void DroneTargetX(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_dis_px) = Player_X() + Game_Call(self, other, FN_random_range, -DRONE_SPREAD, DRONE_SPREAD);
}
// The target x held inside the band, each correction once (the corrected value is not tested
// again).
void DroneHoldInBand(CInstance* self, CInstance* other)
{
    GameValue& px = Game_Var(self, VAR_dis_px);
    if (px < Game_Var(self, VAR_x_set_left) + DRONE_BAND_MARGIN)
        px = Player_X() + Game_Call(self, other, FN_random_range, 0, DRONE_SPREAD);
    if (px > Game_Var(self, VAR_x_set_right) - DRONE_BAND_MARGIN)
        px = Player_X() - Game_Call(self, other, FN_random_range, 0, DRONE_SPREAD);
}
// A target y `low` to `high` above the floor line.
void DroneTargetY(CInstance* self, CInstance* other, int low, int high)
{
    Game_Var(self, VAR_dis_py) =
        Game_Var(self, VAR_y_set_bottom) + Game_Call(self, other, FN_random_range, -low, -high);
}
// The heading and the speed's direction toward the target.
void DroneHeadForTarget(CInstance* self, CInstance* other)
{
    const GameValue direction = Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                                          Game_Var(self, VAR_dis_px), Game_Var(self, VAR_dis_py));
    Game_Var(self, VAR_move_dir) = direction + DRONE_HEADING;
    Game_Var(self, VAR_move_dis) = direction;
}

bool DroneAt(CInstance* self, CInstance* other, int value)
{
    return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_move_count), value).Bool();
}

void DroneFire(CInstance* self, CInstance* other)
{
    const GameValue aim = Game_Var(self, VAR_shot_dir);
    const GameValue mx = Game_X(self) + Game_Sin360(self, other, aim) * DRONE_MUZZLE;
    const GameValue my = Game_Y(self) + Game_Cos360(self, other, aim) * DRONE_MUZZLE;
    const int32_t shot = Game_Make(self, other, mx, my, Game_Builtin(self, BV_depth) - 1, OBJ_QVenemy_0_67);
    Game_SetVarOn(shot, VAR_set_dir, aim);
    Shot_Ring(self, other, mx, my, DRONE_RING_GREEN);
    Game_Sound(self, other, DRONE_FIRE_SOUND);
}
} // namespace

void psl_Object_QVenemy_0_66_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, DRONE_STATS, DRONE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_66)

void psl_Object_QVenemy_0_66_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, DRONE_GATE)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_SetBuiltin(self, BV_image_index, 0);
    GameValue& jet = Game_Var(self, VAR_jet_anim);
    jet += slow * DRONE_JET_RATE;
    if (jet > DRONE_JET_IMAGES) jet = 0;
    GameValue h = 0;

    Game_Var(self, VAR_move_count) += slow;
    if (DroneAt(self, other, DRONE_FIRST_TARGET))
    {
        // The first target draws its height before the band corrections, a new one after.
        DroneTargetX(self, other);
        DroneTargetY(self, other, DRONE_FIRST_LOW, DRONE_FIRST_HIGH);
        DroneHoldInBand(self, other);
        DroneHeadForTarget(self, other);
        Game_Var(self, VAR_shot_dir) = Game_Var(self, VAR_move_dir) - DRONE_BACK;
        Game_Sound(self, other, DRONE_GO_SOUND);
    }
    if (Game_Var(self, VAR_move_count) >= DRONE_OPEN_AT) Game_Var(self, VAR_invincible) = ENEMY_OPEN;

    if (Game_Var(self, VAR_move_count) >= DRONE_FLIGHT_FROM &&
        Game_Var(self, VAR_move_count) < DRONE_AIM_FROM)
    {
        const GameValue speed = Game_Var(self, VAR_move_dis) / DRONE_SPEED_PER_DIRECTION + DRONE_SPEED;
        const GameValue dir = Game_Var(self, VAR_move_dir);
        Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Sin360(self, other, dir) * speed * slow);
        Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Cos360(self, other, dir) * speed * slow);
        h = dir - DRONE_BACK;
        if (Game_Y(self) >= Game_Var(self, VAR_y_set_bottom) - DRONE_LOW)
            Game_Var(self, VAR_move_count) = DRONE_AIM_FROM;
        if (Game_Y(self) <= Game_Var(self, VAR_y_set_bottom) - DRONE_HIGH)
            Game_Var(self, VAR_move_count) = DRONE_AIM_FROM;
    }
    if (Game_Var(self, VAR_move_count) >= DRONE_AIM_FROM && Game_Var(self, VAR_move_count) < DRONE_AIM_TO)
    {
        const int32_t player = Game_Object(OBJ_player);
        const GameValue toPlayer = Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                                             Game_BuiltinOf(player, BV_x), Game_BuiltinOf(player, BV_y)) +
                                   DRONE_HEADING;
        Game_Var(self, VAR_shot_dir) = Game_Script(
            psl_Script_homing360, self, other, Game_Var(self, VAR_shot_dir), toPlayer, slow * DRONE_AIM_TURN);
        h = 0;
    }
    if (DroneAt(self, other, DRONE_FIRE_AT)) DroneFire(self, other);
    if (Game_Var(self, VAR_move_count) >= DRONE_RETARGET_AT)
    {
        Game_Var(self, VAR_move_count) = DRONE_OPEN_AT;
        DroneTargetX(self, other);
        DroneHoldInBand(self, other);
        DroneTargetY(self, other, DRONE_LOW, DRONE_HIGH);
        DroneHeadForTarget(self, other);
        Game_Sound(self, other, DRONE_GO_SOUND);
    }
    Game_Var(self, VAR_jet_dir) =
        Game_Script(psl_Script_homing360, self, other, Game_Var(self, VAR_jet_dir), h, slow * DRONE_JET_TURN);
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_shot_dir));
}

void psl_Object_QVenemy_0_66_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_sprite_ext, DRONE_JET_SPRITE, Game_Var(self, VAR_jet_anim) + 1,
              Game_X(self), Game_Y(self), 1, 1, Game_Var(self, VAR_jet_dir), DRONE_WHITE, 1);
    Game_Call(self, other, FN_draw_self);
    EnemyShot_Graze(self, other);
}
