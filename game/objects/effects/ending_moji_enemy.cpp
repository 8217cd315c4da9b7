// The staff roll as targets, in the ending's shooting stretch: every character a letter with
// one hit point, shot by the player's robot's shots flying right; a broken letter bursts, is
// worth 100 points and a rising popup, and the last of its line 1000 more and a second popup.
// Ended, the letters fade out; once the controller's route ends they darken with its count.
#include "game/shapes/SoundRequests.h"

namespace
{
constexpr double LETTER_SCALE = 0.2;
constexpr double LETTER_FADE = 0.01;
constexpr int LETTER_BURST = 221;
constexpr double LETTER_POINTS = 100;
constexpr double LINE_POINTS = 1000;
constexpr double POPUP_LINE_ABOVE = 16;
constexpr int SHOT_GLOW = 488;
constexpr double SHOT_SPEED = 10;
constexpr double SHOT_REACH = 6;
constexpr int POPUP_LINE = 893;
constexpr int POPUP_LINE_CN = 894;
constexpr int WHITE = 16777215;

// Shifts a coordinate by a fresh random amount: an `at` of 100 gives a value from 98 to 110. Each
// call rolls anew, so the burst and the popups of one letter do not land on the same spot.
GameValue Around(CInstance* self, CInstance* other, const GameValue& at)
{
    return at + 4 + Game_Call(self, other, FN_random_range, -6, 6);
}

// The letters still standing that share this one's line, itself among them.
int LettersOfLine(CInstance* self, CInstance* other)
{
    // Walks every letter instance and counts those whose `friend` equals this one's, so that value
    // is what makes a line. Letters left at the 0 that Create gives them all count as one line.
    const int32_t letters = Game_Object(OBJ_ending_moji_enemy);
    const int count = static_cast<int>(Game_Call(self, other, FN_instance_number, letters).Real());
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        const int32_t letter = Game_Target(Game_Call(self, other, FN_instance_find, letters, i));
        if (Game_Call(self, other, FN_variable_instance_get, letter, "friend") == Game_Var(self, VAR_friend)) ++n;
    }
    return n;
}

// Adds to the score held by the ending's controller, counting from 0 when none can be read.
void AddScore(double points)
{
    const int32_t ending = Game_Object(OBJ_ending_system);
    Game_SetVarOn(ending, VAR_e_score, Game_FirstVarOr(ending, VAR_e_score, 0) + GameValue(points));
}

// Runs from the letter's own Step. The last letter of a line brings 100 + 1000 = 1100 points.
void LetterBreaks(CInstance* self, CInstance* other)
{
    const GameValue depth = Game_Builtin(self, BV_depth);
    const GameValue rx = Around(self, other, Game_X(self));
    const GameValue ry = Around(self, other, Game_Y(self));
    Game_SetBuiltinOn(Game_Make(self, other, rx, ry, depth - 1, OBJ_white_ring), BV_sprite_index, LETTER_BURST);
    Game_RequestSound(VAR_loop_audio_16);
    AddScore(LETTER_POINTS);
    const GameValue px = Around(self, other, Game_X(self));
    const GameValue py = Around(self, other, Game_Y(self));
    Game_Make(self, other, px, py, depth - 10, OBJ_ending_point);
    // The letter is destroyed only further down, so it still counts itself here: 1 means it is the
    // last one standing. Destroying it earlier would upset this test.
    if (LettersOfLine(self, other) <= 1)
    {
        const GameValue lx = Around(self, other, Game_X(self));
        const GameValue ly = Around(self, other, Game_Y(self)) - POPUP_LINE_ABOVE;
        // `cate` is set after the popup's Create has put it to 0; its Step then picks the line's
        // sprite and longer life.
        Game_SetVarOn(Game_Make(self, other, lx, ly, depth - 10, OBJ_ending_point), VAR_cate, 1);
        AddScore(LINE_POINTS);
    }
    Game_Call(self, other, FN_instance_destroy);
}
} // namespace

void psl_Object_ending_moji_enemy_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    // The scale shrinks the collision mask that the shots test; the text in Draw is drawn without
    // it.
    Game_SetBuiltin(self, BV_image_xscale, LETTER_SCALE);
    Game_SetBuiltin(self, BV_image_yscale, LETTER_SCALE);
    Game_Var(self, VAR_str) = "a";
    Game_Var(self, VAR_hp) = 1;
    Game_Var(self, VAR_alpha) = 1;
    Game_Var(self, VAR_end_on) = 0;
    Game_Var(self, VAR_friend) = 0;
}

GAME_PRECREATE_INHERITED(ending_moji_enemy)

void psl_Object_ending_moji_enemy_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& alpha = Game_Var(self, VAR_alpha);
    // Breaking needs full alpha, and the test comes before the fade below: a letter shot down in
    // the step its fade starts still scores, while one already at 0.99 no longer can.
    if (alpha >= 1 && Game_Var(self, VAR_hp) <= 0) LetterBreaks(self, other);
    if (Game_Var(self, VAR_end_on).Bool())
    {
        if (alpha > 0)
            alpha -= GameValue(LETTER_FADE);
        else
            Game_Call(self, other, FN_instance_destroy);
    }
}

void psl_Object_ending_moji_enemy_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_set_colour, WHITE);
    const int32_t ending = Game_Object(OBJ_ending_system);
    // The existence test comes first, so the controller's variables are read only when there is
    // one.
    if (Game_Exists(self, other, OBJ_ending_system) && Game_VarOf(ending, VAR_enroute_end).Bool())
    {
        // The count darkens white evenly to black: 0 gives 255, 0.5 gives 127.5, 1 gives 0.
        const GameValue c = GameValue(255) - Game_VarOf(ending, VAR_enroute_count) * 255;
        Game_Call(self, other, FN_draw_set_colour, Game_Call(self, other, FN_make_colour_rgb, c, c, c));
    }
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    Game_Call(self, other, FN_draw_set_halign, 0);
    Game_Call(self, other, FN_draw_set_alpha, Game_Var(self, VAR_alpha));
    Game_Call(self, other, FN_draw_text, Game_X(self), Game_Y(self), Game_Var(self, VAR_str));
    // Draw alpha is shared by everything drawn afterwards, so a fading letter must put it back.
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

void psl_Object_ending_tesvi_bullet_Create_0(CInstance*, CInstance*) {}

GAME_PRECREATE_INHERITED(ending_tesvi_bullet)

void psl_Object_ending_tesvi_bullet_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_SetBuiltin(self, BV_x, Game_X(self) + SHOT_SPEED);
    const GameValue hit = Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self), SHOT_REACH,
                                    Game_Object(OBJ_ending_moji_enemy), 0, 0);
    // A miss comes back as a negative number, not as an instance.
    if (hit.Real() < 0) return;
    const int32_t letter = static_cast<int32_t>(hit.Real());
    // A letter that has begun to fade does not stop the shot, which flies on through it.
    if (!(Game_VarOf(letter, VAR_alpha) >= 1)) return;
    const int32_t ring = Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth) - 1, OBJ_white_ring);
    Game_SetVarOn(ring, VAR_color, Game_Call(self, other, FN_make_colour_rgb, 175, 95, 255));
    Game_Call(self, other, FN_instance_destroy);
    // Destroying the shot does not end this event, so the hit still lands. The letter sees its 0
    // hit points in its own Step and breaks there.
    Game_SetVarOn(letter, VAR_hp, Game_VarOf(letter, VAR_hp) - 1);
}

void psl_Object_ending_tesvi_bullet_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The glow is added to the picture beneath the shot; normal blending returns before the shot
    // itself is drawn.
    Game_Call(self, other, FN_gpu_set_blendmode, 1);
    Game_Call(self, other, FN_draw_sprite_ext, SHOT_GLOW, 1, Game_X(self), Game_Y(self), 1, 1,
              Game_Builtin(self, BV_image_angle), WHITE, 0.75);
    Game_Call(self, other, FN_gpu_set_blendmode, 0);
    Game_Call(self, other, FN_draw_self);
}

void psl_Object_ending_point_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_cate) = 0;
}

GAME_PRECREATE_INHERITED(ending_point)

// A popup rises 20 pixels in 10 steps and stands: 40 steps for a letter, 60 for a line.
void psl_Object_ending_point_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue age = (Game_Var(self, VAR_count) += 1);
    const bool line = !(Game_Var(self, VAR_cate) == 0);
    // Chosen here because `cate` is not yet known in Create.
    if (line) Game_SetBuiltin(self, BV_sprite_index, Game_Global(VAR_steam_china).Bool() ? POPUP_LINE_CN : POPUP_LINE);
    if (age <= 10) Game_SetBuiltin(self, BV_y, Game_Y(self) - 2);
    // The age includes the 10 rising steps: a letter's popup stands still for ages 11 to 40 and
    // goes at 41, a line's at 61.
    if (age > (line ? 60 : 40)) Game_Call(self, other, FN_instance_destroy);
}
