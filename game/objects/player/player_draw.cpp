// The player's Draw, Draw End and Room End. The body itself is the overlay's to draw: the
// player draws what goes around it (the orbiting weapon's centre, the time-stop ring, the
// paralysis indicator, the slow-motion trail, the time-stop echoes and the knife count), the
// interaction prompt above the head, and clears the afterimage history when the room ends.
#include "game/objects/player/Player.h"

namespace
{
constexpr int DRAW_WHITE = 16777215;
constexpr int DRAW_RED = 255;
// Blend modes and factors.
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ZERO = 1;
constexpr int BLEND_INV_DEST_COLOUR = 10;
constexpr int ALIGN_CENTRE = 1;
// The orbiting weapon's centre: its hub and its wheel.
constexpr int SPRITE_WEAPON_HUB = 69;
constexpr int SPRITE_WEAPON_WHEEL = 72;
// The paralysis indicator (the second for the Chinese edition), one frame per 10 of debt.
constexpr int SPRITE_PARALYSIS = 160;
constexpr int SPRITE_PARALYSIS_CHINA = 161;
constexpr double PARALYSIS_FRAME_PER_DEBT = 0.1;
constexpr int SPRITE_PROMPT = 91;
constexpr double PROMPT_FRAME_STEP = 0.1;
// Above the head: the indicator and the knife count 80 up, the prompt 64 up; the count rises
// by 16 more while a graze counter shows.
constexpr int HEAD_HEIGHT = 80;
constexpr int PROMPT_HEIGHT = 64;
constexpr int KNIFE_COUNT_OFFSET = 5;
constexpr int GRAZE_LIFT = 16;
// The ring's radius per step of `pause_back_ring`.
constexpr int RING_RADIUS_STEP = 18;
// The trail fades by this much per image (image 15 at 0.0001).
constexpr double TRAIL_FADE = 0.06666;

// The ring's centre from the feet, facing right: on the ground, and in the air.
struct DrawOffset
{
    int x, y;
};
constexpr DrawOffset RING_GROUND = {12, -64};
constexpr DrawOffset RING_AIR = {-24, -47};

// The three echoes of a long time stop: entry round(span x factor), its fog colour and alpha.
struct DrawEcho
{
    int factor;
    int red, green, blue;
    double alpha;
};
constexpr DrawEcho ECHOES[] = {
    {3, 186, 148, 255, 0.25},
    {2, 209, 184, 255, 0.5},
    {1, 232, 220, 255, 0.75},
};

// Draws entry `entry` of the afterimage history, when the history holds it.
void DrawHistoryEntry(CInstance* self, CInstance* other, const GameValue& entry, const GameValue& blend,
                      const GameValue& alpha)
{
    const GameValue& sprites = Game_Var(self, VAR_afterarray_index);
    if (!(entry < Game_Call(self, other, FN_array_length_1d, sprites))) return;
    const int32_t k = entry.Int();
    Game_Call(self, other, FN_draw_sprite_ext, Game_Element(sprites, k),
              Game_Element(Game_Var(self, VAR_afterarray_image), k), Game_Element(Game_Var(self, VAR_afterarray_x), k),
              Game_Element(Game_Var(self, VAR_afterarray_y), k),
              Game_Element(Game_Var(self, VAR_afterarray_xscale), k), 1, 0, blend, alpha);
}

void DrawWeaponCentre(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_rotgia_weapon)) return;
    const int32_t weapon = Game_Object(OBJ_rotgia_weapon);
    const GameValue x = Game_BuiltinOf(weapon, BV_x);
    const GameValue y = Game_BuiltinOf(weapon, BV_y);
    const GameValue size = Game_VarOf(weapon, VAR_size);
    Game_Call(self, other, FN_draw_sprite_ext, SPRITE_WEAPON_HUB, 1, x, y, size, size, GameValue(90) - size * 90,
              DRAW_WHITE, 1);
    Game_Call(self, other, FN_draw_sprite_ext, SPRITE_WEAPON_WHEEL, 0, x, y, size, size,
              Game_VarOf(weapon, VAR_rot_dir), DRAW_WHITE, 1);
}

// The time-stop ring: a red disc that inverts the red channel of what lies behind it.
void DrawTimeStopRing(CInstance* self, CInstance* other)
{
    const DrawOffset offset = Game_Var(self, VAR_ground_D) == 0 ? RING_GROUND : RING_AIR;
    Game_Call(self, other, FN_gpu_set_blendmode_ext, BLEND_INV_DEST_COLOUR, BLEND_ZERO);
    Game_Call(self, other, FN_draw_set_colour, DRAW_RED);
    Game_Call(self, other, FN_draw_circle, Game_Builtin(self, BV_x) + Game_Var(self, VAR_player_dir) * offset.x,
              Game_Builtin(self, BV_y) + offset.y, Game_Var(self, VAR_pause_back_ring) * RING_RADIUS_STEP, false);
    Game_Call(self, other, FN_draw_set_colour, DRAW_WHITE);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

void DrawParalysisIndicator(CInstance* self, CInstance* other)
{
    const GameValue debt = Game_Var(self, VAR_time_paralize_eguri);
    if (!(debt > 0)) return;
    const int sprite = Game_Global(VAR_steam_china) ? SPRITE_PARALYSIS_CHINA : SPRITE_PARALYSIS;
    Game_Call(self, other, FN_draw_sprite, sprite, Game_Call(self, other, FN_floor, debt * PARALYSIS_FRAME_PER_DEBT),
              Game_Builtin(self, BV_x), Game_Builtin(self, BV_y) - HEAD_HEIGHT);
}

// The slow-motion trail: the oldest image first and faintest; entry 0, the body now, is not
// drawn.
void DrawSlowTrail(CInstance* self, CInstance* other)
{
    for (GameValue t = Game_Var(self, VAR_slow_red); t > 0; t -= 1)
        DrawHistoryEntry(self, other, t, DRAW_WHITE, GameValue(1) - t * TRAIL_FADE);
}

// The echoes of a long time stop, each in its flat fog colour; the fog is always switched off
// afterwards.
void DrawEchoes(CInstance* self, CInstance* other)
{
    const GameValue span = Game_Var(self, VAR_after_span);
    if (span > 0)
    {
        const GameValue white = Game_Call(self, other, FN_make_colour_rgb, 255, 255, 255);
        for (const DrawEcho& echo : ECHOES)
        {
            const GameValue entry = Game_Call(self, other, FN_round, span * echo.factor);
            if (!(Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_index)) > entry)) continue;
            Game_Call(self, other, FN_gpu_set_fog, true,
                      Game_Call(self, other, FN_make_colour_rgb, echo.red, echo.green, echo.blue), 0, 1);
            DrawHistoryEntry(self, other, entry, white, echo.alpha);
        }
    }
    Game_Call(self, other, FN_gpu_set_fog, false, DRAW_WHITE, 0, 0);
}

void DrawKnifeCount(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font2b));
    Game_Call(self, other, FN_draw_set_halign, ALIGN_CENTRE);
    const int lift = Game_Exists(self, other, OBJ_graze) ? GRAZE_LIFT : 0;
    Game_Call(self, other, FN_draw_text, Game_Builtin(self, BV_x) + KNIFE_COUNT_OFFSET,
              Game_Builtin(self, BV_y) - HEAD_HEIGHT - lift,
              Game_Call(self, other, FN_string, Game_Var(self, VAR_knife_total)));
}
} // namespace

void psl_Object_player_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    DrawWeaponCentre(self, other);
    if (Game_Var(self, VAR_pause)) DrawTimeStopRing(self, other);
    DrawParalysisIndicator(self, other);
    if (Game_Var(self, VAR_slow_red) > 0) DrawSlowTrail(self, other);
    DrawEchoes(self, other);
    if (Game_Var(self, VAR_pause)) DrawKnifeCount(self, other);
}

// Draw End: the interaction prompt, on draws that follow a step in which some object asked for
// it, unless the pause menu is open or a text box shows. Without an input object there is no
// pause menu.
void psl_Object_player_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_up_vision_on) && !Game_FirstVarOr(OBJ_input_task, VAR_pause, 0) &&
        !Game_Exists(self, other, OBJ_textbox))
    {
        Game_Var(self, VAR_frame) += PROMPT_FRAME_STEP;
        Game_Call(self, other, FN_draw_sprite, SPRITE_PROMPT, Game_Call(self, other, FN_floor, Game_Var(self, VAR_frame)),
                  Game_Builtin(self, BV_x), Game_Builtin(self, BV_y) - PROMPT_HEIGHT);
    }
    Game_Var(self, VAR_up_vision_on) = 0;
}

// Room End: the afterimage history is released (the next recording makes it again) and the
// game runs at normal speed.
void psl_Object_player_Other_5(CInstance* self, CInstance*)
{
    GameFrame frame;
    for (GameVariable history : {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x, VAR_afterarray_y,
                                 VAR_afterarray_xscale})
        Game_Var(self, history) = 0;
    Game_Global(VAR_slow_speed) = 1;
}
