// One drifting mist layer of stage 00's opening: a back picture (at most half opaque) and a
// front picture pinned to the view's top-left, sliding left with a wrap every 640 pixels.
// When its timer runs out it fades the back picture, then the front one, and removes itself.
// It has no pause or time-stop gate.
#include "game/runtime/Game_StartValues.h"

namespace
{
constexpr int MIST_BACK_SPRITE = 739;
constexpr int MIST_FRONT_SPRITE = 738;
constexpr int MIST_WRAP = 640;
constexpr int MIST_WRAP_AT = -320;
constexpr int BACK_FADE_FROM = 5; // steps into the fade-out
constexpr int FRONT_FADE_FROM = 75;
constexpr double BACK_ALPHA_PER_POINT = 0.005;
constexpr double FRONT_ALPHA_PER_POINT = 0.01;
constexpr int WHITE = 16777215;

constexpr GameStartValue MIST_START_VALUES[] = {
    {VAR_x_pos, 0},       {VAR_back_alpha, 100}, {VAR_front_alpha, 100}, {VAR_des_count, 0}, {VAR_destroy, 0},
    {VAR_set_speed, 0.5}, {VAR_de, 0},           {VAR_timer, 1000000},
};
} // namespace

void psl_Object_stage00_ivent_mist_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, MIST_START_VALUES);
}

GAME_PRECREATE_INHERITED(stage00_ivent_mist)

void psl_Object_stage00_ivent_mist_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& offset = Game_Var(self, VAR_x_pos);
    offset -= Game_Var(self, VAR_set_speed);
    if (offset <= MIST_WRAP_AT) offset += MIST_WRAP;
    GameValue& timer = Game_Var(self, VAR_timer);
    if (timer > 0) timer -= 1;
    if (timer <= 0) Game_Var(self, VAR_destroy) = 1;
    if (!Game_Var(self, VAR_destroy)) return;
    GameValue& fading = Game_Var(self, VAR_des_count);
    fading += 1;
    GameValue& back = Game_Var(self, VAR_back_alpha);
    if (fading >= BACK_FADE_FROM && back > 0) back -= 1;
    GameValue& front = Game_Var(self, VAR_front_alpha);
    if (fading >= FRONT_FADE_FROM && front > 0) front -= 1;
    if (front <= 0) Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_stage00_ivent_mist_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    const GameValue left = Game_Call(self, other, FN_camera_get_view_x, camera) + Game_Var(self, VAR_x_pos);
    const GameValue top = Game_Call(self, other, FN_camera_get_view_y, camera);
    const GameValue back = Game_Var(self, VAR_back_alpha);
    if (back > 0)
        Game_Call(self, other, FN_draw_sprite_ext, MIST_BACK_SPRITE, 0, left, top, 1, 1, 0, WHITE,
                  back * BACK_ALPHA_PER_POINT);
    const GameValue front = Game_Var(self, VAR_front_alpha);
    if (front > 0)
        Game_Call(self, other, FN_draw_sprite_ext, MIST_FRONT_SPRITE, 0, left, top, 1, 1, 0, WHITE,
                  front * FRONT_ALPHA_PER_POINT);
}
