// The player's overlay: the instance that shows the character. Each step it follows the
// player, plays the animation the player step asks for (from its loop and follow-on tables),
// blinks while the player is invincible, damps the sideways shake of a hit and ends the held
// state; its draw event draws the character (held, paralysed, blinking, shaken) and runs the
// outline flash that the charge starts.
#include "game/runtime/Game_Runtime.h"

namespace
{
// Animations that count their own frames: animation (sprite), frame to wrap to, speed in
// sixtieths of a frame per step.
struct VisionLoopRow
{
    int32_t animation, wrap, speed;
};
constexpr VisionLoopRow VISION_LOOPS[] = {
    {2, 3, 10},  {10, 5, 20}, {19, 21, 14}, {20, 5, 20}, {21, 5, 20}, {22, 5, 20}, {18, 2, 5},  {25, 3, 15},
    {8, 2, 15},  {9, 4, 15},  {40, 3, 20},  {43, 9, 22}, {44, 9, 22}, {59, 5, 20}, {61, 5, 20}, {62, 5, 20},
    {60, 5, 20}, {65, 5, 20}, {66, 5, 20},  {4, 5, 12},  {67, 2, 12}, {45, 9, 22}, {46, 9, 22},
};
// Animations that hand over to another once their last frame is reached.
struct VisionChainRow
{
    int32_t finished, next;
};
constexpr VisionChainRow VISION_CHAINS[] = {
    {23, 4}, {26, 5}, {27, 5}, {54, 55}, {58, 23}, {76, 75}, {77, 75},
};

constexpr int32_t VISION_SURFACE_SIZE = 128;
constexpr int32_t VISION_WHITE = 16777215;
constexpr int32_t VISION_HELD_SHADER = 1;
constexpr int32_t VISION_BLEND_ADD = 1;
constexpr int32_t VISION_BLEND_NORMAL = 0;
// Sprite 19 plays sound 49 when its frame 16 shows.
constexpr int32_t VISION_SOUND_SPRITE = 19;
constexpr int32_t VISION_SOUND = 49;
// The outline flash: the counter grows by 2 a frame and ends past 50; the solid flash shows
// at 2 and 6.
constexpr int32_t VISION_OUTLINE_END = 50;

// The character with the instance's sprite, frame and scales, angle 0, at (x, y).
void VisionDrawSprite(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                      const GameValue& colour, const GameValue& alpha)
{
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), x, y, Game_Builtin(self, BV_image_xscale),
              Game_Builtin(self, BV_image_yscale), 0, colour, alpha);
}

// Fog in the colour: whatever is drawn next shows solid in it.
void VisionFogOn(CInstance* self, CInstance* other, const GameValue& colour)
{
    Game_Call(self, other, FN_gpu_set_fog, true, colour, 0, 1);
}
void VisionFogOff(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_gpu_set_fog, false, VISION_WHITE, 0, 0);
}

// The outline: the character in the flash colour at the eight places one pixel around the
// centre of the overlay's surface, its black silhouette on top, then the surface added over
// the scene, growing and fading with the counter.
void VisionDrawOutline(CInstance* self, CInstance* other)
{
    if (!Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_outline_surf)))
        Game_Var(self, VAR_outline_surf) =
            Game_Call(self, other, FN_surface_create, VISION_SURFACE_SIZE, VISION_SURFACE_SIZE);
    Game_Call(self, other, FN_surface_set_target, Game_Var(self, VAR_outline_surf));
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_draw_set_colour, 0);
    Game_Call(self, other, FN_draw_rectangle, 0, 0, VISION_SURFACE_SIZE, VISION_SURFACE_SIZE, false);
    Game_Call(self, other, FN_draw_set_colour, VISION_WHITE);

    const GameValue w = 1;
    const GameValue centre = VISION_SURFACE_SIZE / 2;
    VisionFogOn(self, other, Game_Var(self, VAR_make_colors));
    for (GameValue j = 0; j < w + 1; j += 1)
        VisionDrawSprite(self, other, centre - w + j, centre - w, VISION_WHITE, 1);
    for (GameValue j = 0; j < w + 1; j += 1)
        VisionDrawSprite(self, other, centre + w, centre - w + j, VISION_WHITE, 1);
    for (GameValue j = 0; j < w + 1; j += 1)
        VisionDrawSprite(self, other, centre + w - j, centre + w, VISION_WHITE, 1);
    for (GameValue j = 0; j < w + 1; j += 1)
        VisionDrawSprite(self, other, centre - w, centre + w - j, VISION_WHITE, 1);
    VisionFogOn(self, other, 0);
    VisionDrawSprite(self, other, centre, centre, VISION_WHITE, 1);
    Game_Call(self, other, FN_surface_reset_target);
    VisionFogOff(self, other);

    const GameValue outline = Game_Var(self, VAR_outline);
    const GameValue scale = GameValue(1) + outline * 0.01;
    Game_Call(self, other, FN_gpu_set_blendmode, VISION_BLEND_ADD);
    Game_Call(self, other, FN_draw_surface_ext, Game_Var(self, VAR_outline_surf),
              Game_Builtin(self, BV_x) - scale * centre, Game_Builtin(self, BV_y) - scale * centre, scale,
              scale, 0, VISION_WHITE, GameValue(1) - outline * 0.02);
    Game_Call(self, other, FN_gpu_set_blendmode, VISION_BLEND_NORMAL);
}
} // namespace

void psl_Object_player_vision_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_sprite_anim) = 23;
    Game_Var(self, VAR_anim) = 23;
    Game_Var(self, VAR_animbool) = 0;
    Game_Var(self, VAR_temp_anim) = 23;
    Game_Var(self, VAR_anim_speed) = 0;
    Game_Var(self, VAR_anim_point) = 0;
    Game_Var(self, VAR_anim_count) = 0;
    Game_Var(self, VAR_anim_frame_con) = 0;
    Game_Var(self, VAR_alpha) = 1;
    Game_Var(self, VAR_sound_true) = 0;

    // Both tables are [row, column] arrays, so array_height_2d gives their row counts.
    int32_t row = 0;
    for (const VisionLoopRow& loop : VISION_LOOPS)
    {
        Game_SetElement(Game_Var(self, VAR_animloop), Game_Index(row, 0), loop.animation);
        Game_SetElement(Game_Var(self, VAR_animloop), Game_Index(row, 1), loop.wrap);
        Game_SetElement(Game_Var(self, VAR_animloop), Game_Index(row, 2), loop.speed);
        ++row;
    }
    row = 0;
    for (const VisionChainRow& chain : VISION_CHAINS)
    {
        Game_SetElement(Game_Var(self, VAR_animchan), Game_Index(row, 0), chain.finished);
        Game_SetElement(Game_Var(self, VAR_animchan), Game_Index(row, 1), chain.next);
        ++row;
    }

    Game_Var(self, VAR_outline_true) = 0;
    Game_Var(self, VAR_outline) = 0;
    Game_Var(self, VAR_outline_surf) =
        Game_Call(self, other, FN_surface_create, VISION_SURFACE_SIZE, VISION_SURFACE_SIZE);
    Game_Var(self, VAR_make_colors) = 255;
    Game_Var(self, VAR_dmage_shockwave) = 0;
    Game_Var(self, VAR_shockwave_count) = 0;
    Game_Var(self, VAR_stop) = 0;
}

GAME_PRECREATE_INHERITED(player_vision)

void psl_Object_player_vision_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const int32_t player = Game_Object(OBJ_player);

    // Held: the animation freezes until the player's hold counter reaches 2, which ends the
    // hold on both objects.
    if (Game_Var(self, VAR_stop))
    {
        Game_SetBuiltin(self, BV_image_speed, 0);
        if (Game_VarOf(player, VAR_stop_count) >= 2)
        {
            Game_SetVarOn(player, VAR_stop, 0);
            Game_SetVarOn(player, VAR_stop_count, 0);
            Game_Var(self, VAR_stop) = 0;
            Game_SetBuiltin(self, BV_image_speed, 1);
        }
        return;
    }

    // The pause menu stops the overlay, but for the start-up of slow motion (its first 20
    // steps), when it keeps following and animating.
    if (Game_Script(psl_Script_pause_code, self, other) &&
        !(Game_VarOf(player, VAR_slow) && Game_VarOf(player, VAR_slow_interval) < 20))
        return;

    Game_SetBuiltin(self, BV_x, Game_BuiltinOf(player, BV_x));
    Game_SetBuiltin(self, BV_y, Game_BuiltinOf(player, BV_y) - 31);
    Game_SetBuiltin(self, BV_image_xscale, Game_VarOf(player, VAR_player_dir));
    Game_Script(psl_Script_cnc_animation, self, other, 1);

    // Blink while invincible (the sine takes radians), unless the player is down.
    if (Game_VarOf(player, VAR_invincible))
        Game_Var(self, VAR_alpha) =
            GameValue(0.5) +
            Game_Call(self, other, FN_sin, Game_VarOf(player, VAR_invincible_count) * 90) * 0.5;
    if (!Game_VarOf(player, VAR_invincible) || Game_VarOf(player, VAR_down_ignore))
        Game_Var(self, VAR_alpha) = 1;

    // Sprite 19's sound, once each time its frame 16 shows.
    if (Game_Builtin(self, BV_sprite_index) == VISION_SOUND_SPRITE)
    {
        const GameValue shown = Game_Call(self, other, FN_round, Game_Builtin(self, BV_image_index));
        if (shown == 16 && Game_Var(self, VAR_sound_true) == 0)
        {
            Game_Sound(self, other, VISION_SOUND);
            Game_Var(self, VAR_sound_true) = 1;
        }
        if (shown == 17) Game_Var(self, VAR_sound_true) = 0;
    }

    // The shake reverses and shrinks by 0.8 every second step until it is below 0.1.
    Game_Var(self, VAR_shockwave_count) += 1;
    if (Game_Var(self, VAR_shockwave_count) >= 1 && Game_Var(self, VAR_dmage_shockwave) != 0)
    {
        Game_Var(self, VAR_dmage_shockwave) = -(Game_Var(self, VAR_dmage_shockwave) * 0.8);
        Game_Var(self, VAR_shockwave_count) = -1;
    }
    if (Game_Var(self, VAR_dmage_shockwave) > -0.1 && Game_Var(self, VAR_dmage_shockwave) < 0.1)
        Game_Var(self, VAR_dmage_shockwave) = 0;
}

void psl_Object_player_vision_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const int32_t player = Game_Object(OBJ_player);

    // The character: with the held shader, tinted red while time is paralysed, with the blink
    // alpha and the shake.
    if (Game_Var(self, VAR_stop)) Game_Call(self, other, FN_shader_set, VISION_HELD_SHADER);
    GameValue tint = VISION_WHITE;
    if (Game_VarOf(player, VAR_time_paralyze))
        tint = Game_Call(self, other, FN_make_colour_rgb, 255, 128, 128);
    VisionDrawSprite(self, other, Game_Builtin(self, BV_x) + Game_Var(self, VAR_dmage_shockwave),
                     Game_Builtin(self, BV_y), tint,
                     Game_Var(self, VAR_alpha) * Game_Builtin(self, BV_image_alpha));
    if (Game_Var(self, VAR_stop)) Game_Call(self, other, FN_shader_reset);

    if (Game_Var(self, VAR_outline_true)) Game_Var(self, VAR_outline) += 2;
    if (Game_Var(self, VAR_outline) > VISION_OUTLINE_END)
    {
        Game_Var(self, VAR_outline) = 0;
        Game_Var(self, VAR_outline_true) = 0;
    }

    // The solid flash: the character in the flash colour.
    if (Game_Var(self, VAR_outline) == 2 || Game_Var(self, VAR_outline) == 6)
    {
        VisionFogOn(self, other, Game_Var(self, VAR_make_colors));
        VisionDrawSprite(self, other, Game_Builtin(self, BV_x), Game_Builtin(self, BV_y), VISION_WHITE, 1);
        VisionFogOff(self, other);
    }

    if (Game_Var(self, VAR_outline) > 0) VisionDrawOutline(self, other);
}

// Room End: the outline surface goes with the room (the draw makes it again when needed).
void psl_Object_player_vision_Other_5(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_outline_surf)))
        Game_Call(self, other, FN_surface_free, Game_Var(self, VAR_outline_surf));
}
