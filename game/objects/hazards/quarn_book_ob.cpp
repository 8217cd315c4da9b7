// The book boss's flying books: each keeps a slot beside the boss (right or left, inner or
// outer), glides to it with a motion that speeds up gently and slows down at once, bobs in a
// figure-eight, flaps its pages in a loop, opens and closes when the boss asks, and glows with
// a growing coloured rim when the boss announces an attack. It carries no record: it never
// hurts, is never hit and creates nothing; it ends in the first step that finds no boss.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/ScreenSurface.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr int BOOK_FLAP_SPRITE = 383;
constexpr int BOOK_OPEN_SPRITE = 384;
// The three layers of the spawn effect, drawn in this order at the birthplace.
constexpr int BOOK_SPAWN_SPRITES[] = {337, 364, 368};
constexpr double BOOK_SPAWN_FRAMES = 7;
constexpr double BOOK_SPAWN_RATE = 0.5;
// The flap: 49 frames a half cycle, upright then mirrored.
constexpr double BOOK_FLAP_FRAMES = 49;
constexpr double BOOK_OPEN_LAST = 21;
constexpr double BOOK_FULL_SIZE = 10;
constexpr double BOOK_SIZE_UNIT = 0.1;
constexpr double BOOK_SWING_RISE = 0.1;
// The slots: inner pair 128 pixels to the side at the boss's height, outer pair 192 and 64 lower.
constexpr double BOOK_INNER_SIDE = 128;
constexpr double BOOK_OUTER_SIDE = 192;
constexpr double BOOK_OUTER_DROP = 64;
constexpr double BOOK_OPEN_DEPTH = 330;
constexpr double BOOK_IN_FRONT = 20;
// The glide: 2% of the way left per step, reached by at most these steps of speed.
constexpr double BOOK_GLIDE_SHARE = 0.02;
constexpr double BOOK_SPEED_UP_X = 0.1;
constexpr double BOOK_SPEED_UP_Y = 0.05;
constexpr double BOOK_BOB_X = 5;
constexpr double BOOK_BOB_Y = 10;
// The glow: 50 frames on a 128-pixel canvas, flashing on frames 1 and 6.
constexpr double BOOK_GLOW_FRAMES = 50;
constexpr int BOOK_CANVAS = 128;
constexpr int BOOK_CANVAS_CENTRE = 64;
constexpr int BOOK_RIM = 1;
constexpr double BOOK_GLOW_GROWTH = 0.01;
constexpr double BOOK_GLOW_FADE = 0.02;
constexpr int BOOK_WHITE = 16777215;
constexpr int BOOK_BLACK = 0;
constexpr int BOOK_BLEND_NORMAL = 0;
constexpr int BOOK_BLEND_ADD = 1;

GameValue BookCanvas(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_surface_create, BOOK_CANVAS, BOOK_CANVAS);
}
GameValue BookRed(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_make_colour_rgb, 255, 0, 0);
}

constexpr GameStartValue BOOK_START_VALUES[] = {
    {VAR_set_dir, 0},
    {VAR_scale, 0},
    {VAR_anim_count, 0},
    {VAR_sprite_dir, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_move_dis_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_move_dis_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_move_space_x, 0},
    {VAR_move_space_y, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_huwahuwa_round, 0},
    {VAR_huwahuwa_span, 0},
    {VAR_create_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_create_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_anim, 0},
    {VAR_x_set_left, 7168},
    {VAR_x_set_right, 8192},
    {VAR_y_set_bottom, 1056},
    {VAR_open, 0},
    {VAR_open_on, 0},
    {VAR_open_anim, 0},
    {VAR_open_end, 0},
    {VAR_outline_true, 0},
    {VAR_outline, 0},
    {VAR_outline_surf2, 0, GameStartKind::Computed, BookCanvas},
    {VAR_make_colors, 0, GameStartKind::Computed, BookRed},
};

// The flap, the opening and the closing (the creator drives them through `open` and `open_end`).
void BookPages(CInstance* self, const GameValue& slow)
{
    GameValue& openAnim = Game_Var(self, VAR_open_anim);
    if (openAnim > 0)
    {
        Game_SetBuiltin(self, BV_sprite_index, BOOK_OPEN_SPRITE);
        Game_SetBuiltin(self, BV_image_index, openAnim);
        Game_SetBuiltin(self, BV_image_yscale, 1);
    }
    else if (!Game_Var(self, VAR_open_on).Bool())
    {
        if (Game_Builtin(self, BV_sprite_index) != BOOK_FLAP_SPRITE)
            Game_SetBuiltin(self, BV_sprite_index, BOOK_FLAP_SPRITE);
        GameValue& frameCount = Game_Var(self, VAR_anim_count);
        frameCount += slow;
        GameValue& half = Game_Var(self, VAR_sprite_dir);
        if (frameCount >= BOOK_FLAP_FRAMES)
        {
            frameCount -= GameValue(BOOK_FLAP_FRAMES);
            half += GameValue(1);
        }
        if (half > 1)
        {
            half = GameValue(0);
            // A request waits for the end of the cycle.
            if (Game_Var(self, VAR_open).Bool() && !Game_Var(self, VAR_open_on).Bool())
            {
                Game_Var(self, VAR_open_on) = GameValue(1);
                Game_SetBuiltin(self, BV_sprite_index, BOOK_OPEN_SPRITE);
                Game_SetBuiltin(self, BV_image_yscale, 1);
                Game_Var(self, VAR_open_anim) = GameValue(0);
            }
        }
        Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_anim_count));
        const GameValue size = Game_Var(self, VAR_scale) * BOOK_SIZE_UNIT;
        Game_SetBuiltin(self, BV_image_yscale, Game_Var(self, VAR_sprite_dir) == 0 ? size : -size);
    }
    if (Game_Var(self, VAR_open_end).Bool()) Game_Var(self, VAR_open_on) = GameValue(0);
    GameValue& anim = Game_Var(self, VAR_open_anim);
    if (Game_Var(self, VAR_open_on).Bool())
    {
        if (anim < BOOK_OPEN_LAST) anim += slow;
        if (anim >= BOOK_OPEN_LAST) anim = GameValue(BOOK_OPEN_LAST);
    }
    else
    {
        if (anim > 0) anim -= slow;
        // Closed with both requests still set: both are cleared, and the flap restarts.
        if (Game_Var(self, VAR_open_end).Bool() && Game_Var(self, VAR_open).Bool() && anim <= 0)
        {
            Game_Var(self, VAR_anim_count) = GameValue(0);
            Game_Var(self, VAR_open) = GameValue(0);
            Game_Var(self, VAR_open_end) = GameValue(0);
        }
    }
}

// The slot beside the boss for the book's side; false when there is no boss (the book is
// destroyed and the step runs on).
void BookSlot(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_QVenemy_0_28))
    {
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    const int32_t boss = Game_Object(OBJ_QVenemy_0_28);
    Game_SetBuiltin(self, BV_depth,
                    Game_Var(self, VAR_open).Bool()
                        ? GameValue(BOOK_OPEN_DEPTH)
                        : Game_BuiltinOf(boss, BV_depth) - GameValue(BOOK_IN_FRONT));
    const GameValue side = Game_Var(self, VAR_set_dir);
    const GameValue bossY = Game_BuiltinOf(boss, BV_y);
    Game_Var(self, VAR_move_dis_y) = side <= 1 ? bossY : bossY + GameValue(BOOK_OUTER_DROP);
    const GameValue bossX = Game_BuiltinOf(boss, BV_x);
    if (side == 0)
        Game_Var(self, VAR_move_dis_x) = bossX + GameValue(BOOK_INNER_SIDE);
    else if (side == 1)
        Game_Var(self, VAR_move_dis_x) = bossX - GameValue(BOOK_INNER_SIDE);
    else if (side == 2)
        Game_Var(self, VAR_move_dis_x) = bossX + GameValue(BOOK_OUTER_SIDE);
    else if (side == 3)
        Game_Var(self, VAR_move_dis_x) = bossX - GameValue(BOOK_OUTER_SIDE);
}

// One axis of the glide toward the target.
void BookGlide(GameValue& velocity, const GameValue& position, const GameValue& target, double speedUp,
               const GameValue& slow)
{
    const GameValue wanted = (target - position) * BOOK_GLIDE_SHARE;
    if (GameValue(std::fabs(velocity.Real())) < GameValue(std::fabs(wanted.Real())))
    {
        if (wanted < 0) velocity -= GameValue(speedUp) * slow;
        if (wanted > 0) velocity += GameValue(speedUp) * slow;
    }
    else
        velocity = wanted;
}

// Draws the book's current sprite and frame at (x, y) with its scales, unturned and untinted.
void BookSilhouette(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), x, y, Game_Builtin(self, BV_image_xscale),
              Game_Builtin(self, BV_image_yscale), 0, BOOK_WHITE, 1);
}

// The rim on the canvas: the silhouette in the glow colour at the eight neighbours of the
// centre, blacked out inside by a black silhouette at the centre.
void BookDrawRim(CInstance* self, CInstance* other)
{
    if (!Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_outline_surf2)).Bool())
        Game_Var(self, VAR_outline_surf2) = BookCanvas(self, other);
    Game_Call(self, other, FN_surface_set_target, Game_Var(self, VAR_outline_surf2));
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_draw_set_colour, BOOK_BLACK);
    Game_Call(self, other, FN_draw_rectangle, 0, 0, BOOK_CANVAS, BOOK_CANVAS, false);
    Game_Call(self, other, FN_draw_set_colour, BOOK_WHITE);
    const int r = BOOK_RIM, c = BOOK_CANVAS_CENTRE;
    Game_Call(self, other, FN_gpu_set_fog, true, Game_Var(self, VAR_make_colors), 0, 1);
    for (int j = 0; j <= r; ++j)
    {
        BookSilhouette(self, other, c - r + j, c - r);
        BookSilhouette(self, other, c + r, c - r + j);
        BookSilhouette(self, other, c + r - j, c + r);
        BookSilhouette(self, other, c - r, c + r - j);
    }
    Game_Call(self, other, FN_gpu_set_fog, true, BOOK_BLACK, 0, 1);
    BookSilhouette(self, other, c, c);
    Game_Call(self, other, FN_surface_reset_target);
    Game_Call(self, other, FN_gpu_set_fog, false, BOOK_WHITE, 0, 0);
}
} // namespace

void psl_Object_quarn_book_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, BOOK_START_VALUES);
}

GAME_PRECREATE_INHERITED(quarn_book_ob)

void psl_Object_quarn_book_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_Script(psl_Script_slow_motion, self, other);
    if (Game_Script(psl_Script_theworld, self, other)) return;

    // The grow-in takes 10 steps also in slow motion.
    GameValue& size = Game_Var(self, VAR_scale);
    if (size < BOOK_FULL_SIZE) size += GameValue(1);
    GameValue& swing = Game_Var(self, VAR_huwahuwa_span);
    if (swing < 1) swing += GameValue(BOOK_SWING_RISE);

    const GameValue slow = Game_Global(VAR_slow_speed);
    BookPages(self, slow);
    BookSlot(self, other);

    // The target is kept inside the arena sideways only.
    GameValue tx = Game_Var(self, VAR_move_dis_x) + Game_Var(self, VAR_move_space_x);
    if (tx < Game_Var(self, VAR_x_set_left)) tx = Game_Var(self, VAR_x_set_left);
    if (tx > Game_Var(self, VAR_x_set_right)) tx = Game_Var(self, VAR_x_set_right);
    const GameValue ty = Game_Var(self, VAR_move_dis_y) + Game_Var(self, VAR_move_space_y);
    BookGlide(Game_Var(self, VAR_move_x), Game_Var(self, VAR_temp_x), tx, BOOK_SPEED_UP_X, slow);
    BookGlide(Game_Var(self, VAR_move_y), Game_Var(self, VAR_temp_y), ty, BOOK_SPEED_UP_Y, slow);

    GameValue& phase = Game_Var(self, VAR_huwahuwa_round);
    phase += slow;
    Game_Var(self, VAR_temp_x) += Game_Var(self, VAR_move_x) * slow;
    Game_Var(self, VAR_temp_y) += Game_Var(self, VAR_move_y) * slow;
    const GameValue bob = Game_Var(self, VAR_huwahuwa_span);
    const GameValue turn = Game_Var(self, VAR_huwahuwa_round);
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) + Game_Sin360(self, other, turn) * BOOK_BOB_X * bob);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) + Game_Cos360(self, other, turn * 2) * BOOK_BOB_Y * bob);
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_scale) * BOOK_SIZE_UNIT);
    Game_Var(self, VAR_anim) += slow * BOOK_SPAWN_RATE;
}

void psl_Object_quarn_book_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    const GameValue spawn = Game_Var(self, VAR_anim);
    if (spawn < BOOK_SPAWN_FRAMES)
        for (int sprite : BOOK_SPAWN_SPRITES)
            Game_Call(self, other, FN_draw_sprite, sprite, std::trunc(spawn.Real()),
                      Game_Var(self, VAR_create_x), Game_Var(self, VAR_create_y));
    // The pause menu holds the glow; the time stop does not.
    if (Game_Script(psl_Script_pause_code, self, other)) return;

    GameValue& glow = Game_Var(self, VAR_outline);
    if (Game_Var(self, VAR_outline_true).Bool()) glow += GameValue(1);
    if (glow > BOOK_GLOW_FRAMES)
    {
        glow = GameValue(0);
        Game_Var(self, VAR_outline_true) = GameValue(0);
    }
    const GameValue clock = Game_Var(self, VAR_outline);
    if (clock == 1 || clock == 6)
    {
        Game_Call(self, other, FN_gpu_set_fog, true, Game_Var(self, VAR_make_colors), 0, 1);
        BookSilhouette(self, other, Game_X(self), Game_Y(self));
        Game_Call(self, other, FN_gpu_set_fog, false, BOOK_WHITE, 0, 0);
    }
    if (!(clock > 0)) return;
    BookDrawRim(self, other);
    // Added over the scene, the black adds nothing: the rim grows from 1.01 to 1.5 and fades.
    Game_Call(self, other, FN_gpu_set_blendmode, BOOK_BLEND_ADD);
    const GameValue k = GameValue(1) + clock * BOOK_GLOW_GROWTH;
    Game_Call(self, other, FN_draw_surface_ext, Game_Var(self, VAR_outline_surf2),
              Game_X(self) - k * BOOK_CANVAS_CENTRE, Game_Y(self) - k * BOOK_CANVAS_CENTRE, k, k, 0,
              BOOK_WHITE, GameValue(1) - clock * BOOK_GLOW_FADE);
    Game_Call(self, other, FN_gpu_set_blendmode, BOOK_BLEND_NORMAL);
}

// The glow canvas goes with the book, whether it ends itself or its room ends.
void psl_Object_quarn_book_ob_CleanUp_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_FreeOwnSurface(self, other, VAR_outline_surf2);
}
