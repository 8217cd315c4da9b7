// The boss-rush stage's still figures of the workshop character and her robot, where the room
// places them: both face left at fixed depths, the robot (behind her) shows frame 9 of its
// sprite, hovers on a small closed path about where it was placed and flickers its jet glow
// (frames 2 and 3 of sprite 853) under itself. Neither moves while the game is paused or time
// is stopped; both draw through the time-stop shader while the player's time stop is on.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/TimeStopTint.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr int FACING_LEFT = -1;
constexpr int FIGURE_DEPTH = 560, ROBOT_DEPTH = 570;
constexpr int ROBOT_FRAME = 9;
constexpr int GLOW_SPRITE = 853, GLOW_FIRST_FRAME = 2;
constexpr double GLOW_RATE = 0.5, GLOW_FRAMES = 2;
constexpr int WHITE = 16777215;
// The hover: x swings by sin(2h) cos(1.5h), y by 3 cos(3h) sin(h), h the phase in degrees.
constexpr double HOVER_X = 1, HOVER_Y = 3;
} // namespace

GAME_PRECREATE_INHERITED(tesvi_stage06_ivent)

void psl_Object_tesvi_stage06_ivent_Create_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_tesvi_stage06_ivent_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    Game_SetBuiltin(self, BV_image_xscale, FACING_LEFT);
    Game_SetBuiltin(self, BV_depth, FIGURE_DEPTH);
}

void psl_Object_tesvi_stage06_ivent_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_TimeStopTinted(self, other, [&] { Game_Call(self, other, FN_draw_self); });
}

GAME_PRECREATE_INHERITED(tesvi_stage06_ivent_robo)

void psl_Object_tesvi_stage06_ivent_robo_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_huwahuwa_round) = 0;
    Game_Var(self, VAR_temp_x) = Game_X(self);
    Game_Var(self, VAR_temp_y) = Game_Y(self);
    Game_Var(self, VAR_anim) = 0;
}

void psl_Object_tesvi_stage06_ivent_robo_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    Game_SetBuiltin(self, BV_image_xscale, FACING_LEFT);
    Game_SetBuiltin(self, BV_image_index, ROBOT_FRAME);
    Game_SetBuiltin(self, BV_depth, ROBOT_DEPTH);
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& phase = Game_Var(self, VAR_huwahuwa_round);
    phase += slow;
    const GameValue h = phase;
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) + Game_Sin360(self, other, GameValue(2) * h) * GameValue(HOVER_X) *
                                                     Game_Cos360(self, other, GameValue(1.5) * h) * slow);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) + Game_Cos360(self, other, GameValue(3) * h) * GameValue(HOVER_Y) *
                                                     Game_Sin360(self, other, h) * slow);
    GameValue& anim = Game_Var(self, VAR_anim);
    anim += GLOW_RATE;
    if (anim >= GLOW_FRAMES) anim = 0;
}

void psl_Object_tesvi_stage06_ivent_robo_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_TimeStopTinted(self, other, [&] {
        Game_Call(self, other, FN_draw_sprite_ext, GLOW_SPRITE,
                  GameValue(GLOW_FIRST_FRAME) + Game_Call(self, other, FN_floor, Game_Var(self, VAR_anim)),
                  Game_X(self), Game_Y(self), FACING_LEFT, 1, 0, WHITE, 1);
        Game_Call(self, other, FN_draw_self);
    });
}
