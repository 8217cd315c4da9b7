// The water's sprays, drawn by the engine with their own sprites: the spray a waterfall flings
// at its foot and over the player (it falls under its own gravity and ends when its sprite has
// played once), the drops that run down a waterfall (they fade in and end at the fall's foot,
// below the view or in a pool) and the splashes thrown inward from a pool's two ends (a thin
// wall that keeps the player out while time is stopped and the splash is young). All three
// run at a fifth of their speed whenever the time scale is not 1.
#include "game/runtime/Game_Runtime.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/StepGate.h"

namespace
{
GameValue SprayRandom(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}

GameValue SprayFallSpeed(CInstance* self, CInstance* other)
{
    return SprayRandom(self, other, -1.5, 0.5);
}
GameValue SpraySideSpeed(CInstance* self, CInstance* other)
{
    return SprayRandom(self, other, -1, 1);
}
constexpr GameStartValue SPRAY_START_VALUES[] = {
    {VAR_gravity_C, 0, GameStartKind::Computed, SprayFallSpeed},
    {VAR_velocity_X, 0, GameStartKind::Computed, SpraySideSpeed},
};

GameValue DropFallSpeed(CInstance* self, CInstance* other)
{
    return SprayRandom(self, other, 0, 2) + 3;
}
GameValue DropSideSpeed(CInstance* self, CInstance* other)
{
    return SprayRandom(self, other, -0.5, 0.5);
}
// The base frame: 0, 2 or 4, each followed by its slowed look.
GameValue DropBaseFrame(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, SprayRandom(self, other, 0, 2)) * 2;
}
constexpr GameStartValue DROP_START_VALUES[] = {
    {VAR_gravity_C, 0, GameStartKind::Computed, DropFallSpeed},
    {VAR_velocity_X, 0, GameStartKind::Computed, DropSideSpeed},
    {VAR_anim, 0, GameStartKind::Computed, DropBaseFrame},
};

GameValue SplashRiseSpeed(CInstance* self, CInstance* other)
{
    return SprayRandom(self, other, -7, -1);
}
GameValue SplashAnimationSpeed(CInstance* self, CInstance* other)
{
    return SprayRandom(self, other, 0.5, 0.9);
}
constexpr GameStartValue SPLASH_START_VALUES[] = {
    {VAR_gravity_C, 0, GameStartKind::Computed, SplashRiseSpeed},
    {VAR_velocity_X, 0, GameStartKind::Computed, SpraySideSpeed},
    {VAR_velo_X, 0},
    {VAR_anim_speed, 0, GameStartKind::Computed, SplashAnimationSpeed},
};

// The step factor while the time scale is not 1, and the slowed animation speed.
constexpr double SPRAY_SLOW_FACTOR = 0.2;
constexpr double SPRAY_GRAVITY = 0.1;
// A drop falls no faster than this, fades in by a tenth a step and ends in a pool within 16 px.
constexpr double DROP_TOP_SPEED = 6;
constexpr double DROP_FADE_IN = 0.1;
constexpr int DROP_POOL_REACH = 16;
constexpr int FALL_UNIT = 32;
// The splash is a wall while its frame is at most 25: the player is kept 6 px from its x,
// moved half a pixel at a time, at most 10 times a step; it looks 32 px aside and 16 up and down.
constexpr double SPLASH_WALL_FRAMES = 25;
constexpr int SPLASH_WALL_HALF = 6;
constexpr int SPLASH_WALL_REACH = 32;
constexpr int SPLASH_WALL_HALF_HEIGHT = 16;
constexpr int SPLASH_PUSHES = 10;
constexpr double SPLASH_PUSH_STEP = 0.5;

GameValue SprayFactor()
{
    return Game_Global(VAR_slow_speed) == 1 ? GameValue(1) : GameValue(SPRAY_SLOW_FACTOR);
}
bool PlayerSlow()
{
    return Game_FirstVarOr(OBJ_player, VAR_slow, 0).Bool();
}
bool PlayerStopped()
{
    return Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
}
// One step of a spray's flight at the spray factor: its fall speed grows by the gravity, then
// it moves by `xSpeed` across and by the fall speed down.
void SprayFlies(CInstance* self, GameValue xSpeed)
{
    const GameValue f = SprayFactor();
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    fall += GameValue(SPRAY_GRAVITY) * f;
    Game_SetBuiltin(self, BV_x, Game_X(self) + xSpeed * f);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + fall * f);
}

// While time is stopped a young splash keeps the player's origin out of x - 6 .. x + 6,
// moving her toward the side she is on; exactly at x she goes right.
void SplashWall(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const int32_t player = Game_Object(OBJ_player);
    auto playerX = [&] { return Game_BuiltinOf(player, BV_x); };
    if (Game_Call(self, other, FN_collision_rectangle, x - SPLASH_WALL_REACH, y - SPLASH_WALL_HALF_HEIGHT, x,
                  y + SPLASH_WALL_HALF_HEIGHT, player, false, false) &&
        x - SPLASH_WALL_HALF < playerX() && playerX() < x)
    {
        for (int i = 0; i < SPLASH_PUSHES; ++i)
        {
            Game_SetBuiltinOn(player, BV_x, playerX() - SPLASH_PUSH_STEP);
            if (playerX() <= x - SPLASH_WALL_HALF) break;
        }
    }
    if (Game_Call(self, other, FN_collision_rectangle, x, y - SPLASH_WALL_HALF_HEIGHT, x + SPLASH_WALL_REACH,
                  y + SPLASH_WALL_HALF_HEIGHT, player, false, false) &&
        x <= playerX() && playerX() < x + SPLASH_WALL_HALF)
    {
        for (int i = 0; i < SPLASH_PUSHES; ++i)
        {
            Game_SetBuiltinOn(player, BV_x, playerX() + SPLASH_PUSH_STEP);
            if (playerX() >= x + SPLASH_WALL_HALF) break;
        }
    }
}
} // namespace

GAME_PRECREATE_INHERITED(mizushibuki_ob)

void psl_Object_mizushibuki_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, SPRAY_START_VALUES);
}

void psl_Object_mizushibuki_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    Game_SetBuiltin(self, BV_image_speed, PlayerSlow() ? SPRAY_SLOW_FACTOR : 1.0);
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 0.5)
        Game_Call(self, other, FN_instance_destroy);
    SprayFlies(self, Game_Var(self, VAR_velocity_X));
}

GAME_PRECREATE_INHERITED(taki_mizushibuki)

void psl_Object_taki_mizushibuki_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, DROP_START_VALUES);
    Game_SetBuiltin(self, BV_image_alpha, 0);
}

void psl_Object_taki_mizushibuki_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_SetBuiltin(self, BV_image_speed, 0);
    const GameValue& base = Game_Var(self, VAR_anim);
    Game_SetBuiltin(self, BV_image_index, PlayerSlow() || PlayerStopped() ? base + 1 : base);
    // The fade-in goes on while time is stopped.
    const GameValue alpha = Game_Builtin(self, BV_image_alpha);
    if (alpha < 1) Game_SetBuiltin(self, BV_image_alpha, alpha + DROP_FADE_IN);
    if (Game_Script(psl_Script_theworld, self, other)) return;
    const GameValue f = SprayFactor();
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Var(self, VAR_velocity_X) * f);
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    if (fall < DROP_TOP_SPEED) fall += GameValue(SPRAY_GRAVITY) * f;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + fall * f);
    const GameValue y = Game_Y(self);
    if (Game_Exists(self, other, OBJ_wall_water_ob))
    {
        const int32_t waterfall = Game_Object(OBJ_wall_water_ob);
        if (y >= Game_BuiltinOf(waterfall, BV_y) + Game_VarOf(waterfall, VAR_yscale) * FALL_UNIT)
            Game_Call(self, other, FN_instance_destroy);
    }
    if (y > Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + GAME_VIEW_HEIGHT)
        Game_Call(self, other, FN_instance_destroy);
    if (Game_Exists(self, other, OBJ_water_ob) &&
        Game_Call(self, other, FN_collision_circle, Game_X(self), y, DROP_POOL_REACH,
                  Game_Object(OBJ_water_ob), false, false))
        Game_Call(self, other, FN_instance_destroy);
}

GAME_PRECREATE_INHERITED(mizushibuki_collision)

void psl_Object_mizushibuki_collision_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, SPLASH_START_VALUES);
}

void psl_Object_mizushibuki_collision_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (PlayerStopped() && Game_Builtin(self, BV_image_index) <= SPLASH_WALL_FRAMES) SplashWall(self, other);
    if (Game_Script(psl_Script_theworld, self, other)) return;
    const GameValue& speed = Game_Var(self, VAR_anim_speed);
    Game_SetBuiltin(self, BV_image_speed, PlayerSlow() ? speed * SPRAY_SLOW_FACTOR : speed);
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 1)
        Game_Call(self, other, FN_instance_destroy);
    SprayFlies(self, Game_Var(self, VAR_velo_X) + Game_Var(self, VAR_velocity_X));
}
