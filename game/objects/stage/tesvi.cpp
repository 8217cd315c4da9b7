// The workshop character in stage 00's first area, in the scene in which she flies off. The
// room places her; she waits until the stage controller sets her `move`, then takes off, shakes
// the screen, drifts left, turns back once she is left of x 2128 and climbs away to the right,
// faster and faster; the controller removes her once she is out of the view at the top. She
// keeps moving during the player's time stop. A pool within 256 pixels below her has its
// surface pushed under her and throws up spray, whether or not her scene has started.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/WaterSurface.h"
#include "game/shapes/WorkshopCharacter.h"

namespace
{
// Every sprite of hers is animated by the engine: no counted loops; the one-shot poses hand
// over as the tables say.
constexpr WorkshopChain FLIGHT_CHAINS[] = {
    {WORKSHOP_POSE_TAKE_OFF, WORKSHOP_POSE_FLYING},
    {WORKSHOP_POSE_TURN, WORKSHOP_POSE_FLYING},
    {WORKSHOP_POSE_LANDING, WORKSHOP_POSE_LANDED},
    {WORKSHOP_POSE_WORK, WORKSHOP_POSE_WORK_END},
};
constexpr WorkshopTables FLIGHT_TABLES = {{}, FLIGHT_CHAINS};
// She neither brakes nor lands here.
constexpr WorkshopFlight FLIGHT_MOTION = {};

// The scene clock's cues.
constexpr int FLIGHT_TAKE_OFF_AT = 20;
constexpr int FLIGHT_SHAKE_AT = 37;
constexpr int FLIGHT_DRIFT_AT = 140;
constexpr int FLIGHT_TURN_AT = 200;
// Left of this x she turns back to the right and climbs, for good.
constexpr double FLIGHT_TURN_BACK_X = 2128;
constexpr int SOUND_RISE = 41;
constexpr int SOUND_ENGINE = 47;
constexpr int SOUND_RUMBLE = 9;
constexpr int SOUND_DRIFT = 54;
constexpr int QUIET_PRIORITY = 0;

// The water below her: a pool this far below her position is stirred.
constexpr double WATER_REACH = 256;
// The push on the surface point under her: this much plus the sine of her phase, which grows
// by 6 degrees a step (a period of 60 steps).
constexpr double WATER_PUSH = 4;
constexpr double WATER_PHASE_STEP = 6;
// One spray every fourth step over water, within 16 pixels either side of her and up to 16
// below the pool's line.
constexpr int SPRAY_EVERY = 4;
constexpr double SPRAY_SIDE = 16;
constexpr double SPRAY_BELOW = 16;
constexpr double SPRAY_DEPTH = 0;
// The ground smoke comes every sixth step while she shakes, never over water.
constexpr int SMOKE_EVERY = 6;

void Play(CInstance* self, CInstance* other, int sound, int priority)
{
    Game_Call(self, other, FN_audio_play_sound, sound, priority, false);
}

// The pool on the line from her position straight down to 256 pixels below (precise, herself
// not counted): noone when there is none.
int32_t PoolBelow(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    return Game_Target(Game_Call(self, other, FN_collision_line, x, y, x, y + WATER_REACH,
                                 Game_Object(OBJ_water_ob), true, true));
}

void Cues(CInstance* self, CInstance* other)
{
    const GameValue clock = Game_Var(self, VAR_move_count);
    if (clock == GameValue(FLIGHT_TAKE_OFF_AT))
    {
        Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_TAKE_OFF;
        Play(self, other, SOUND_RISE, GAME_SOUND_PRIORITY);
        Play(self, other, SOUND_ENGINE, QUIET_PRIORITY);
    }
    if (clock == GameValue(FLIGHT_SHAKE_AT))
    {
        Play(self, other, SOUND_RUMBLE, QUIET_PRIORITY);
        Game_Var(self, VAR_tesvi_shake) = 1;
    }
    if (clock == GameValue(FLIGHT_DRIFT_AT))
    {
        Game_Var(self, VAR_move_left) = 1;
        Play(self, other, SOUND_DRIFT, GAME_SOUND_PRIORITY);
    }
    // Tested on every step, whether or not the clock runs.
    if (Game_X(self) < GameValue(FLIGHT_TURN_BACK_X))
    {
        Game_Var(self, VAR_move_left) = 0;
        Game_Var(self, VAR_move_right) = 1;
        Game_Var(self, VAR_move_up) = 1;
    }
    if (clock == GameValue(FLIGHT_TURN_AT))
    {
        Game_SetBuiltin(self, BV_image_xscale, -1);
        Game_Var(self, VAR_sprite_anim) = WORKSHOP_POSE_TURN;
        Play(self, other, SOUND_RISE, GAME_SOUND_PRIORITY);
    }
}

// A pool below her is pushed at the surface point under her, and sprays every fourth step.
void StirWater(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_water_ob)) return;
    const int32_t pool = PoolBelow(self, other);
    if (pool == TARGET_NOONE) return;
    GameValue& spray = Game_Var(self, VAR_mizusibuki);
    spray += 1;
    if (spray > GameValue(SPRAY_EVERY - 1))
    {
        const GameValue side = Game_Call(self, other, FN_random_range, -SPRAY_SIDE, SPRAY_SIDE);
        const GameValue below = Game_Call(self, other, FN_random_range, 0, SPRAY_BELOW);
        Game_Make(self, other, Game_X(self) + side, Game_BuiltinOf(pool, BV_y) + below, SPRAY_DEPTH,
                  OBJ_mizusibuki_maker);
        Game_Var(self, VAR_mizusibuki) = 0;
    }
    const GameValue point = Game_WaterPointUnder(self, other, pool, Game_X(self), WaterPointRule::Truncate);
    Game_WaterStir(pool, point,
                   GameValue(WATER_PUSH) +
                       Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_water_sin)));
}

// While she shakes, smoke on the ground below her every sixth step; over water the counter
// runs on, so the first step clear of the water makes smoke at once.
void GroundSmoke(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_tesvi_shake).Bool()) return;
    Game_Var(self, VAR_air_smoke) += 1;
    if (PoolBelow(self, other) != TARGET_NOONE) return;
    if (!(Game_Var(self, VAR_air_smoke) > GameValue(SMOKE_EVERY - 1))) return;
    Workshop_GroundSmoke(self, other);
    Game_Var(self, VAR_air_smoke) = 0;
}
} // namespace

GAME_PRECREATE_INHERITED(tesvi)

void psl_Object_tesvi_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_Start(self, other, FLIGHT_TABLES);
    Game_Var(self, VAR_water_sin) = 0;
    Game_Var(self, VAR_mizusibuki) = 0;
}

void psl_Object_tesvi_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Workshop_Gate(self, other, false)) return;
    if (Game_Var(self, VAR_move).Bool()) Game_Var(self, VAR_move_count) += 1;
    Cues(self, other);
    Workshop_Fly(self, other, FLIGHT_MOTION);
    StirWater(self, other);
    Game_Var(self, VAR_water_sin) += WATER_PHASE_STEP;
    GroundSmoke(self, other);
    Workshop_Animate(self, other);
}

void psl_Object_tesvi_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Workshop_Draw(self, other);
}
