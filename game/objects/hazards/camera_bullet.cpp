// The flash of the stage-2 cameras: it fades out over 10 steps of its slow-motion age and, if
// the player's body line crosses its mask meanwhile, locks on: from the next step the whole
// view flashes white, its sound plays and the player is held frozen for 180 steps of the
// slow-motion count, after which the flash ends and she is freed two steps later. It has no
// gate: it counts and holds through the pause menu and the time stop. It does no damage.
#include "game/runtime/Game_StartValues.h"

namespace
{
constexpr int FLASH_LIFE = 10;
constexpr double FLASH_FADE = 0.1;
constexpr int FLASH_HOLD = 180;
constexpr int FLASH_SOUND = 180;
constexpr int FLASH_WHITE = 16777215;
// The body line: from the top of her head, lower when she crouches or slides, to just above her
// feet.
constexpr int BODY_TOP = 32;
constexpr int BODY_TOP_CROUCHING = 12;
constexpr int BODY_TOP_SLIDING = 20;
constexpr int BODY_BOTTOM = 3;
// The view flash: one pixel past the view on every side.
constexpr int VIEW_WIDTH = 640;
constexpr int VIEW_HEIGHT = 360;
constexpr int VIEW_FLASH_MARGIN = 1;
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ADD = 1;

constexpr GameStartValue FLASH_START_VALUES[] = {
    {VAR_lock_on, 0},
    {VAR_lock_on_count, 0},
    {VAR_count, 0},
};

// A built-in of the player; 0 when there is none, as the game's reads of another object give.
GameValue PlayerBuiltin(CInstance* self, CInstance* other, GameBuiltinVariable var)
{
    if (!Game_Exists(self, other, OBJ_player)) return 0;
    return Game_BuiltinOf(Game_Object(OBJ_player), var);
}

void Hold(CInstance* self, CInstance* other)
{
    GameValue& held = Game_Var(self, VAR_lock_on_count);
    held += Game_Global(VAR_slow_speed);
    if (Game_Script(psl_Script_slow_round, self, other, held, 1)) Game_Sound(self, other, FLASH_SOUND);
    if (Game_Var(self, VAR_lock_on_count) < FLASH_HOLD)
    {
        const int32_t player = Game_Object(OBJ_player);
        Game_SetVarOn(player, VAR_stop, 1);
        Game_SetVarOn(player, VAR_stop_count, 0);
    }
    else
    {
        Game_Call(self, other, FN_instance_destroy);
    }
}

// Whether the player's body line crosses the flash's own mask, pixel by pixel.
bool Caught(CInstance* self, CInstance* other)
{
    int top = BODY_TOP;
    if (Game_FirstVarOr(OBJ_player, VAR_crouchdown, 0)) top = BODY_TOP - BODY_TOP_CROUCHING;
    if (Game_FirstVarOr(OBJ_player, VAR_sliding, 0)) top = BODY_TOP - BODY_TOP_SLIDING;
    const GameValue px = PlayerBuiltin(self, other, BV_x), py = PlayerBuiltin(self, other, BV_y);
    return Game_Call(self, other, FN_collision_line, px, py - top, px, py - BODY_BOTTOM,
                     Game_Builtin(self, BV_id), true, false)
        .Bool();
}
} // namespace

void psl_Object_camera_bullet_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, FLASH_START_VALUES);
}

GAME_PRECREATE_INHERITED(camera_bullet)

void psl_Object_camera_bullet_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& age = Game_Var(self, VAR_count);
    if (age < FLASH_LIFE) age += Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_lock_on))
    {
        Hold(self, other);
        return;
    }
    // A lock-on found in the last step is lost with the flash, which leaves at the step's end.
    if (Game_Var(self, VAR_count) >= FLASH_LIFE) Game_Call(self, other, FN_instance_destroy);
    if (Caught(self, other)) Game_Var(self, VAR_lock_on) = 1;
}

void psl_Object_camera_bullet_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADD);
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index), 0, Game_X(self),
              Game_Y(self), Game_Builtin(self, BV_image_xscale), 1, 0, FLASH_WHITE,
              GameValue(1) - Game_Var(self, VAR_count) * FLASH_FADE);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
}

// The view flash, over everything drawn in the frame, in whatever colour drawing was left in.
void psl_Object_camera_bullet_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_Var(self, VAR_lock_on)) return;
    const GameValue held = Game_Var(self, VAR_lock_on_count);
    if (!(held < FLASH_LIFE)) return;
    Game_Call(self, other, FN_draw_set_alpha, GameValue(1) - held * FLASH_FADE);
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0), top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    Game_Call(self, other, FN_draw_rectangle, left - VIEW_FLASH_MARGIN, top - VIEW_FLASH_MARGIN,
              left + VIEW_WIDTH + VIEW_FLASH_MARGIN, top + VIEW_HEIGHT + VIEW_FLASH_MARGIN, false);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
