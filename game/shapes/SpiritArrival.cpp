// The spirit's arrival scene, shared by its stage-4 and stage-5 objects.
#include "game/shapes/SpiritArrival.h"

#include <algorithm>
#include <cmath>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/ArenaBoss.h"
#include "game/shapes/StoryScene.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr int SPIRIT_POINTS = 13;
constexpr int SPIRIT_TRAIL_SIZE = 30;
constexpr int SPIRIT_TRAIL_LAST = 26;
constexpr double SPIRIT_FLOOR = 672;
constexpr double SPIRIT_FADE = 0.1;
constexpr double SPIRIT_SPREAD = 0.05;
constexpr double SPIRIT_EASE = 0.03;
constexpr double SPIRIT_WOBBLE = 20;
constexpr double SPIRIT_DRAW_MARGIN = 128;
constexpr int SPIRIT_WHITE = 16777215;
// The swarm hovers 52 pixels above the floor line and stands 32 above it once landed.
constexpr double SPIRIT_HOVER = 52;
constexpr double SPIRIT_STAND = 32;
// The scene's timeline, in running steps.
constexpr int SPIRIT_GATHER_AT = 165;
constexpr int SPIRIT_SINK_FROM = 200;
constexpr int SPIRIT_LAND_AT = 220;
constexpr int SPIRIT_TALK_AT = 300;
constexpr double SPIRIT_LAND_SHIFT = 8;
constexpr int SPIRIT_SOUND_ARRIVE = 136;
constexpr int SPIRIT_SOUND_LAND = 14;
constexpr int SPIRIT_SPRITE_LAND = 457;
constexpr int SPIRIT_SPRITE_STAND = 458;
constexpr int SPIRIT_POSE_STAND = 4;
// The flame every point draws, and each point's silhouette flame and offset.
constexpr int SPIRIT_FLAME = 416;
constexpr int SPIRIT_FIGURE[SPIRIT_POINTS] = {420, 420, 420, 420, 420, 420, 420, 420, 416, 416, 416, 416, 418};
constexpr GameVariable SPIRIT_OFFSET_X[SPIRIT_POINTS] = {VAR_x1, VAR_x2, VAR_x3, VAR_x4,  VAR_x5,
                                                         VAR_x6, VAR_x7, VAR_x8, VAR_x9,  VAR_x10,
                                                         VAR_x11, VAR_x12, VAR_x13};
constexpr GameVariable SPIRIT_OFFSET_Y[SPIRIT_POINTS] = {VAR_y1, VAR_y2, VAR_y3, VAR_y4,  VAR_y5,
                                                         VAR_y6, VAR_y7, VAR_y8, VAR_y9,  VAR_y10,
                                                         VAR_y11, VAR_y12, VAR_y13};
constexpr double SPIRIT_X[SPIRIT_POINTS] = {0, 0, 0, -9, 9, 0, 0, 0, -21, 21, -29, 29, 0};
constexpr double SPIRIT_Y[SPIRIT_POINTS] = {-24, -17, 8, 13, 13, 22, 29, 0, -7, -7, 2, 2, -10};

// The enemy profile the scene's template carries; none of the scene's events reads it.
GameValue SpiritMp(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, 3, 5.2);
}
GameValue SpiritName(CInstance*, CInstance*)
{
    return GameValue("hitodama");
}
constexpr GameStartValue SPIRIT_PROFILE[] = {
    {VAR_enemy_hp, 30},
    {VAR_enemy_id, 0},
    {VAR_enemy_atk, 25},
    {VAR_experience, 1},
    {VAR_enemy_name, 0, GameStartKind::Computed, SpiritName},
    {VAR_enemy_mp, 0, GameStartKind::Computed, SpiritMp},
    {VAR_invincible, 3},
    {VAR_damage_flash, 0},
    {VAR_flash_count, 0},
    {VAR_dmage_shockwave, 0},
    {VAR_shockwave_count, 0},
};
constexpr GameStartValue SPIRIT_START[] = {
    {VAR_anim2, 0},       {VAR_anim3, 0},     {VAR_anim_number, 0}, {VAR_dis_space_x, 0},
    {VAR_hontai_back, 0}, {VAR_move_on, 0},   {VAR_move_count, 0},  {VAR_move_start, 0},
    {VAR_drop, 0},        {VAR_landing, 0},   {VAR_free_move, 1},   {VAR_gray, 0.1},
    {VAR_count, 0},       {VAR_anim, 0},      {VAR_total_alpha, 0}, {VAR_span, 1},
    {VAR_array_span, 13}, {VAR_span_on, 1},   {VAR_hontai_on, 1},   {VAR_end_x, 0},
    {VAR_end_y, 0},       {VAR_y_set_bottom, SPIRIT_FLOOR},
};

GameValue SpiritTrail(const GameValue& start)
{
    GameValue trail;
    for (int i = 0; i < SPIRIT_TRAIL_SIZE; ++i) Game_SetElement(trail, i, start);
    return trail;
}

// One action a step: in, the fade, then the spread, then the chain's length; out, the same
// backwards.
void SpiritSpread(CInstance* self)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& alpha = Game_Var(self, VAR_total_alpha);
    GameValue& span = Game_Var(self, VAR_span);
    GameValue& chain = Game_Var(self, VAR_array_span);
    if (Game_Var(self, VAR_span_on).Bool())
    {
        if (alpha < 1)
            alpha += GameValue(SPIRIT_FADE) * slow;
        else if (span < 1)
            span += GameValue(SPIRIT_SPREAD) * slow;
        else if (chain < SPIRIT_POINTS)
            chain += 1;
    }
    else if (chain > 0)
        chain -= 1;
    else if (span > 0)
        span -= GameValue(SPIRIT_SPREAD) * slow;
    else if (alpha > 0)
        alpha -= GameValue(SPIRIT_FADE) * slow;
}
} // namespace

void SpiritArrival_Create(CInstance* self, CInstance* other)
{
    Game_SetStartValues(self, other, SPIRIT_PROFILE);
    Game_SetElement(Game_Var(self, VAR_damage_category), 5, 0);
    Game_SetBuiltin(self, BV_image_blend, SPIRIT_WHITE);
    Game_SetStartValues(self, other, SPIRIT_START);
    Game_Var(self, VAR_afterarray_x) = SpiritTrail(Game_X(self));
    Game_Var(self, VAR_afterarray_y) = SpiritTrail(Game_Y(self));
    Game_Var(self, VAR_temp_x) = Game_X(self);
    Game_Var(self, VAR_temp_y) = Game_Y(self);
    for (int k = 0; k < SPIRIT_POINTS; ++k)
    {
        Game_Var(self, SPIRIT_OFFSET_X[k]) = SPIRIT_X[k];
        Game_Var(self, SPIRIT_OFFSET_Y[k]) = SPIRIT_Y[k];
    }
}

bool SpiritArrival_StepHead(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_pause_code, self, other)) return false;
    Game_SetBuiltin(self, BV_depth, 0);
    if (Game_Script(psl_Script_theworld, self, other)) return false;
    Game_Var(self, VAR_anim) += 1;
    Boss_RecordTrail(self, other, SPIRIT_TRAIL_LAST);
    return true;
}

void SpiritArrival_StepBody(CInstance* self, CInstance* other, const SpiritArrivalScene& scene)
{
    SpiritSpread(self);
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    const GameValue floor = Game_Var(self, VAR_y_set_bottom);
    GameValue& tx = Game_Var(self, VAR_temp_x);
    GameValue& ty = Game_Var(self, VAR_temp_y);
    if (count == 1)
    {
        double offset = scene.targetOffset;
        if (scene.byFacing && !(Game_Builtin(self, BV_image_xscale) == -1)) offset = -offset;
        Game_Var(self, VAR_end_x) = Player_X() + GameValue(offset);
        Game_Var(self, VAR_end_y) = floor - SPIRIT_HOVER;
        Game_Sound(self, other, SPIRIT_SOUND_ARRIVE);
    }
    if (count == SPIRIT_GATHER_AT) Game_Var(self, VAR_span_on) = 0;
    if (count >= SPIRIT_SINK_FROM && count < SPIRIT_LAND_AT)
    {
        ty += 1;
        Game_Var(self, VAR_end_y) = ty;
        Game_SetBuiltin(self, BV_image_index, GameValue(10) - (GameValue(SPIRIT_LAND_AT) - count) * 0.5);
    }
    if (count == SPIRIT_LAND_AT)
    {
        Game_SetBuiltin(self, BV_sprite_index, SPIRIT_SPRITE_LAND);
        Game_SetBuiltin(self, BV_image_index, 0);
        tx -= GameValue(SPIRIT_LAND_SHIFT) * Game_Builtin(self, BV_image_xscale);
        Game_Sound(self, other, SPIRIT_SOUND_LAND);
    }
    if (count >= SPIRIT_LAND_AT)
    {
        ty = floor - SPIRIT_STAND;
        Game_Var(self, VAR_end_y) = ty;
        Game_Var(self, VAR_end_x) = tx;
    }
    if (Game_Builtin(self, BV_sprite_index) == SPIRIT_SPRITE_LAND &&
        Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - GameValue(0.5))
        Game_SetBuiltin(self, BV_sprite_index, SPIRIT_SPRITE_STAND);
    if (count == SPIRIT_TALK_AT)
    {
        StoryScene_Message(self, other, scene.dialogue);
        const int32_t player = Game_Object(OBJ_player);
        Game_SetVarOn(player, VAR_fighting_pose, 0);
        Game_SetVarOn(player, VAR_fighting_true, 0);
        Game_SetVarOn(Game_Object(OBJ_player_vision), VAR_sprite_anim, SPIRIT_POSE_STAND);
        for (GameObject defeat : scene.released) Game_SetVarOn(Game_Object(defeat), VAR_not_fighting, 1);
    }
    tx += (Game_Var(self, VAR_end_x) - tx) * GameValue(SPIRIT_EASE);
    ty += (Game_Var(self, VAR_end_y) - ty) * GameValue(SPIRIT_EASE);
    Game_SetBuiltin(self, BV_x, tx);
    Game_SetBuiltin(self, BV_y, ty);
}

void SpiritArrival_Draw(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_frameout, self, other, SPIRIT_DRAW_MARGIN, SPIRIT_DRAW_MARGIN).Bool()) return;
    const GameValue anim = Game_Var(self, VAR_anim);
    const GameValue span = Game_Var(self, VAR_span);
    const GameValue alpha = Game_Var(self, VAR_total_alpha);
    const double chain = Game_Var(self, VAR_array_span).Real();
    const GameValue& xs = Game_Var(self, VAR_afterarray_x);
    const GameValue& ys = Game_Var(self, VAR_afterarray_y);
    for (int i = 0; i < SPIRIT_POINTS; ++i)
    {
        const int t = static_cast<int>(std::trunc(std::min(static_cast<double>(i), chain)));
        const GameValue w = Game_Sin360(self, other, anim * 3 + 60 * i);
        const GameValue px = Game_Element(xs, t) + Game_Var(self, SPIRIT_OFFSET_X[i]) +
                             Game_Sin360(self, other, anim * 5 + 30 * i) * w * SPIRIT_WOBBLE * span;
        const GameValue py = Game_Element(ys, t) + Game_Var(self, SPIRIT_OFFSET_Y[i]) +
                             Game_Cos360(self, other, anim * 10 + 30 * i) * w * SPIRIT_WOBBLE * span;
        const double sub = std::trunc((anim * 0.5 + 3 * i).Real());
        Game_Call(self, other, FN_draw_sprite_ext, SPIRIT_FLAME, sub, px, py, 1, 1, 0, SPIRIT_WHITE, alpha);
        Game_Call(self, other, FN_draw_sprite_ext, SPIRIT_FIGURE[i], sub, px, py, 1, 1, 0, SPIRIT_WHITE,
                  (GameValue(1) - span) * alpha);
    }
    if (Game_Var(self, VAR_hontai_on).Bool())
        Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
                  std::trunc(Game_Builtin(self, BV_image_index).Real()), Game_X(self), Game_Y(self),
                  Game_Builtin(self, BV_image_xscale), 1, 0, SPIRIT_WHITE, GameValue(1) - alpha);
}
