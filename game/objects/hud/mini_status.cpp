// The small icon popup: one blinking icon pair of the status sprite, full size for 50 steps
// where it was made, then squashed flat over 10 steps and gone. It runs in every step, also
// while the game is paused or time is stopped.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int POPUP_DEPTH = -500;
// The blink: the pair's first frame for 1 step of 4, its second for 3.
constexpr int BLINK_FIRST_STEPS = 2;
constexpr int BLINK_PERIOD = 4;
// Full size through step 50; each step after widens by a tenth and flattens by a tenth; gone
// past 10 of them.
constexpr int FULL_SIZE_STEPS = 50;
constexpr int SQUASH_STEPS = 10;
constexpr double SQUASH_RATE = 0.1;
constexpr int SPRITE_STATUS = 125;
constexpr int SPRITE_STATUS_CN = 126;
constexpr double WHITE = 16777215;
} // namespace

void psl_Object_mini_status_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    for (GameVariable var : {VAR_set_index, VAR_anim, VAR_anim_count, VAR_count, VAR_draw_end})
        Game_Var(self, var) = 0;
    Game_SetBuiltin(self, BV_depth, POPUP_DEPTH);
}

GAME_PRECREATE_INHERITED(mini_status)

void psl_Object_mini_status_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& blink = Game_Var(self, VAR_anim_count);
    blink += 1;
    Game_Var(self, VAR_anim) = blink < BLINK_FIRST_STEPS ? 0 : 1;
    if (blink >= BLINK_PERIOD) blink = 0;
    Game_Var(self, VAR_count) += 1;
    if (Game_Var(self, VAR_count) > FULL_SIZE_STEPS) Game_Var(self, VAR_draw_end) += 1;
    if (Game_Var(self, VAR_draw_end) > SQUASH_STEPS) Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_mini_status_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const int sprite = Game_Global(VAR_steam_china) ? SPRITE_STATUS_CN : SPRITE_STATUS;
    const GameValue& squash = Game_Var(self, VAR_draw_end);
    Game_Call(self, other, FN_draw_sprite_ext, sprite,
              Game_Var(self, VAR_set_index) + Game_Var(self, VAR_anim), Game_Builtin(self, BV_x),
              Game_Builtin(self, BV_y), GameValue(1) + squash * SQUASH_RATE,
              GameValue(1) - squash * SQUASH_RATE, 0, WHITE, 1);
}
