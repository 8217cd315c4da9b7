// A rain drop: it falls straight down and stays within the view's width. In the world-map
// cells of row 13 up to column 5 and from column 13 on it is a foreground drop, drawn in front
// at full strength, that lands on solid ground or water with a splash and starts a ripple on
// the pool; anywhere else it is a background drop, drawn far behind at half strength, that
// never lands. Slow motion shows the animated drop, slower and stronger; a time stop holds it.
#include "game/runtime/Game_Runtime.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/WaterSurface.h"

namespace
{

constexpr GameStartValue RAIN_START_VALUES[] = {
    {VAR_anim, 0},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_des_anim, 0},
    {VAR_des, 0},
};

// The map row and columns where drops are in the foreground.
constexpr int RAIN_FRONT_ROW = 13;
constexpr int RAIN_FRONT_LAST_LEFT = 5;
constexpr int RAIN_FRONT_FIRST_RIGHT = 13;
constexpr int RAIN_BACK_DEPTH = 730;
constexpr int RAIN_FRONT_DEPTH = 110;
constexpr double RAIN_BACK_STRENGTH = 0.5;
// Splash sprites: normal speed (3 frames), slowed or stopped (12 frames), and the frame
// position at which each splash ends.
constexpr int RAIN_SPLASH_SPRITE = 863;
constexpr int RAIN_SLOW_SPLASH_SPRITE = 864;
constexpr double RAIN_SPLASH_END = 2.5;
constexpr double RAIN_SLOW_SPLASH_END = 11.5;
constexpr double RAIN_SPLASH_ALPHA = 0.5;
// A landed drop rises at most this many pixels a step until the point 15 px below it is free.
constexpr int RAIN_LIFTS = 10;
constexpr int RAIN_FOOT = 15;
constexpr int RAIN_TILE_FOOT = 16;
// Falling: 10 px a step at a quarter of the strength, or 1 px at three quarters when slowed.
constexpr int RAIN_FALL = 10;
constexpr int RAIN_SLOW_FALL = 1;
constexpr double RAIN_ALPHA = 0.25;
constexpr double RAIN_SLOW_ALPHA = 0.75;
// A landing on water stirs the entry at half the drop's distance from the pool's left edge.
constexpr int RAIN_RIPPLE_DIVISOR = 2;
constexpr int RAIN_RIPPLE_PUSH = 1;
// The slowed drop's frame counter: a quarter a step, over 10 frames.
constexpr double RAIN_ANIM_STEP = 0.25;
constexpr double RAIN_ANIM_FRAMES = 10;

bool RainFootIsFree(CInstance* self, CInstance* other, const GameValue& x, const GameValue& foot)
{
    if (Game_Script(psl_Script_TestCollision, self, other, x, foot)) return false;
    return !Game_Call(self, other, FN_collision_point, x, foot, Game_Object(OBJ_water_ob), false, false);
}

// A landed drop: the splash plays, or the drop first rises out of what it landed in.
void RainLanded(CInstance* self, CInstance* other, const GameValue& strength, bool stopped, bool slow)
{
    if (Game_Var(self, VAR_des))
    {
        if (stopped)
        {
            Game_SetBuiltin(self, BV_image_alpha, strength);
            Game_SetBuiltin(self, BV_image_speed, 0);
            Game_SetBuiltin(self, BV_sprite_index, RAIN_SLOW_SPLASH_SPRITE);
        }
        else if (slow)
        {
            Game_SetBuiltin(self, BV_image_alpha, strength);
            Game_SetBuiltin(self, BV_image_speed, 1);
            Game_SetBuiltin(self, BV_sprite_index, RAIN_SLOW_SPLASH_SPRITE);
            if (Game_Builtin(self, BV_image_index) >= RAIN_SLOW_SPLASH_END)
                Game_Call(self, other, FN_instance_destroy);
        }
        else
        {
            Game_SetBuiltin(self, BV_image_alpha, strength * RAIN_SPLASH_ALPHA);
            Game_SetBuiltin(self, BV_image_speed, 1);
            Game_SetBuiltin(self, BV_sprite_index, RAIN_SPLASH_SPRITE);
            if (Game_Builtin(self, BV_image_index) >= RAIN_SPLASH_END)
                Game_Call(self, other, FN_instance_destroy);
        }
        return;
    }
    for (int i = 0; i < RAIN_LIFTS; ++i)
    {
        const GameValue x = Game_X(self);
        if (RainFootIsFree(self, other, x, Game_Y(self) + RAIN_FOOT))
        {
            Game_Var(self, VAR_des) = 1;
            Game_SetBuiltin(self, BV_sprite_index, slow ? RAIN_SLOW_SPLASH_SPRITE : RAIN_SPLASH_SPRITE);
            Game_SetBuiltin(self, BV_image_index, 0);
            Game_SetBuiltin(self, BV_image_speed, 1);
            break;
        }
        Game_SetBuiltin(self, BV_y, Game_Y(self) - 1);
    }
}

// A foreground drop lands on a solid tile, or on water, where it sets a ripple going.
void RainLandingTest(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    if (Game_Call(self, other, FN_tilemap_get_at_pixel, Game_Var(self, VAR_collision_Tiles), x,
                  y + RAIN_TILE_FOOT) != 0 &&
        Game_Script(psl_Script_TestCollision, self, other, x, y + RAIN_FOOT))
        Game_Var(self, VAR_des_anim) = 1;
    const int32_t pool = Game_Target(Game_Call(self, other, FN_collision_point, x, y + RAIN_FOOT,
                                               Game_Object(OBJ_water_ob), false, false));
    if (pool == TARGET_NOONE) return;
    Game_Var(self, VAR_des_anim) = 1;
    // The divisor is 2, not the pool's point spacing: over the pool's right half the entry
    // lies past its last point and stirs nothing.
    const GameValue column =
        Game_WaterPointClamped(pool, (x - Game_BuiltinOf(pool, BV_x)) / RAIN_RIPPLE_DIVISOR);
    Game_WaterStir(pool, column, RAIN_RIPPLE_PUSH);
}

void RainFalling(CInstance* self, CInstance* other, const GameValue& strength, bool stopped, bool slow,
                 bool background)
{
    const GameValue& anim = Game_Var(self, VAR_anim);
    if (stopped)
    {
        Game_SetBuiltin(self, BV_image_index, anim + 1);
        Game_SetBuiltin(self, BV_image_alpha, strength * RAIN_SLOW_ALPHA);
    }
    else if (slow)
    {
        Game_SetBuiltin(self, BV_y, Game_Y(self) + RAIN_SLOW_FALL);
        Game_SetBuiltin(self, BV_image_index, anim + 1);
        Game_SetBuiltin(self, BV_image_alpha, strength * RAIN_SLOW_ALPHA);
    }
    else
    {
        Game_SetBuiltin(self, BV_y, Game_Y(self) + RAIN_FALL);
        Game_SetBuiltin(self, BV_image_index, 0);
        Game_SetBuiltin(self, BV_image_alpha, strength * RAIN_ALPHA);
    }
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    if (Game_X(self) < left) Game_SetBuiltin(self, BV_x, Game_X(self) + GAME_VIEW_WIDTH);
    if (Game_X(self) > left + GAME_VIEW_WIDTH) Game_SetBuiltin(self, BV_x, Game_X(self) - GAME_VIEW_WIDTH);
    if (Game_Y(self) > Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + GAME_VIEW_HEIGHT)
        Game_Call(self, other, FN_instance_destroy);
    if (!background) RainLandingTest(self, other);
}
} // namespace

GAME_PRECREATE_INHERITED(rain_ob)

void psl_Object_rain_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, RAIN_START_VALUES);
    Game_SetBuiltin(self, BV_image_speed, 0);
}

void psl_Object_rain_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    const GameValue column = Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0);
    const GameValue row = Game_FirstVarOr(OBJ_scroll, VAR_map_point_y, 0);
    bool background = true;
    if (column <= RAIN_FRONT_LAST_LEFT && row == RAIN_FRONT_ROW) background = false;
    if (column >= RAIN_FRONT_FIRST_RIGHT && row == RAIN_FRONT_ROW) background = false;
    Game_SetBuiltin(self, BV_depth, background ? RAIN_BACK_DEPTH : RAIN_FRONT_DEPTH);
    const GameValue strength = background ? RAIN_BACK_STRENGTH : 1.0;
    const bool stopped = Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
    const bool slow = Game_FirstVarOr(OBJ_player, VAR_slow, 0).Bool();
    if (Game_Var(self, VAR_des_anim))
        RainLanded(self, other, strength, stopped, slow);
    else
        RainFalling(self, other, strength, stopped, slow, background);
    if (!Game_Script(psl_Script_theworld, self, other))
    {
        GameValue& anim = Game_Var(self, VAR_anim);
        anim += RAIN_ANIM_STEP;
        if (anim > RAIN_ANIM_FRAMES) anim -= RAIN_ANIM_FRAMES;
    }
}
