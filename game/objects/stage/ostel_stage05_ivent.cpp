// The character ostel in stage 5's closing scene. On its controller's cue (sprite 540) it
// plays its long action once, with a sound at frames 10, 21 and 34 and its bag dropped at
// frame 13 (falling 6 pixels a step to the ground, then its landing sound), leaves the
// action's last frame drawn where it stood and takes its after-pose; on a second cue it flies
// up ever faster, up to 8 pixels a step. Far outside the view its step does nothing.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr double OSTEL_FAR_X = 320;
constexpr double OSTEL_FAR_Y = 180;
constexpr int OSTEL_ACTION = 540;
constexpr int OSTEL_AFTER = 536;
constexpr int OSTEL_FLYING = 538;
constexpr int OSTEL_FLIGHT_OVERLAY = 539;
constexpr int OSTEL_BAG = 542;
constexpr int OSTEL_LEFT_FRAME = 38;
constexpr double OSTEL_BAG_DROP_FRAME = 13;
constexpr double OSTEL_BAG_FALL = 6;
constexpr double OSTEL_BAG_GROUND = 18;
constexpr double OSTEL_BAG_BEHIND = 8;
constexpr double OSTEL_RISE_GAIN = 0.05;
constexpr double OSTEL_RISE_TOP = 8;
constexpr int OSTEL_WHITE = 16777215;
constexpr int OSTEL_BAG_LANDS = 49;

// The action's sounds, each once, by the frame that plays it.
struct OstelCue
{
    double frame;
    GameVariable once;
    int sound;
};
constexpr OstelCue OSTEL_CUES[] = {{10, VAR_sound2, 79}, {21, VAR_sound4, 156}, {34, VAR_sound3, 2}};

void OstelAction(CInstance* self, CInstance* other)
{
    const GameValue frame = Game_Builtin(self, BV_image_index);
    for (const OstelCue& cue : OSTEL_CUES)
        if (frame >= cue.frame && !Game_Var(self, cue.once).Bool())
        {
            Game_Var(self, cue.once) = 1;
            Game_Sound(self, other, cue.sound);
        }
    if (frame >= OSTEL_BAG_DROP_FRAME) Game_Var(self, VAR_bag) = 1;
    if (frame >= Game_Builtin(self, BV_image_number) - GameValue(1.5))
    {
        Game_SetBuiltin(self, BV_sprite_index, OSTEL_AFTER);
        Game_SetBuiltin(self, BV_image_index, 0);
        if (!Game_Var(self, VAR_anim_stop0).Bool()) Game_Var(self, VAR_anim_stop0) = 1;
    }
}
} // namespace

void psl_Object_ostel_stage05_ivent_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_bag) = 0;
    Game_Var(self, VAR_bag_pos_y) = 0;
    Game_Var(self, VAR_set_bag_y) = Game_Y(self);
    Game_Var(self, VAR_sound1) = 0;
    Game_Var(self, VAR_sound2) = 0;
    Game_Var(self, VAR_sound3) = 0;
    Game_Var(self, VAR_sound4) = 0;
    Game_Var(self, VAR_anim_stop0) = 0;
    Game_Var(self, VAR_back_on) = 0;
    Game_Var(self, VAR_gravity_C) = 0;
}

GAME_PRECREATE_INHERITED(ostel_stage05_ivent)

void psl_Object_ostel_stage05_ivent_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, OSTEL_FAR_X, OSTEL_FAR_Y).Bool()) return;
    if (!Game_StepGate(self, other)) return;
    Game_Var(self, VAR_count) += 1;
    // The departure leaves a falling bag where it is.
    if (Game_Var(self, VAR_back_on).Bool())
    {
        GameValue& rise = Game_Var(self, VAR_gravity_C);
        if (rise < OSTEL_RISE_TOP) rise += GameValue(OSTEL_RISE_GAIN);
        Game_SetBuiltin(self, BV_y, Game_Y(self) - rise);
        Game_SetBuiltin(self, BV_sprite_index, OSTEL_FLYING);
        return;
    }
    if (Game_Builtin(self, BV_sprite_index) == OSTEL_ACTION) OstelAction(self, other);
    if (Game_Var(self, VAR_bag).Bool())
    {
        GameValue& fallen = Game_Var(self, VAR_bag_pos_y);
        if (fallen < OSTEL_BAG_GROUND)
            fallen += GameValue(OSTEL_BAG_FALL);
        else if (!Game_Var(self, VAR_sound1).Bool())
        {
            Game_Var(self, VAR_sound1) = 1;
            Game_Sound(self, other, OSTEL_BAG_LANDS);
        }
    }
}

void psl_Object_ostel_stage05_ivent_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue xscale = Game_Builtin(self, BV_image_xscale);
    const GameValue ground = Game_Var(self, VAR_set_bag_y);
    if (Game_Var(self, VAR_bag).Bool())
    {
        const GameValue fallen = Game_Var(self, VAR_bag_pos_y);
        Game_Call(self, other, FN_draw_sprite_ext, OSTEL_BAG, fallen < OSTEL_BAG_GROUND ? 0 : 1,
                  Game_Call(self, other, FN_round, Game_X(self) - GameValue(OSTEL_BAG_BEHIND) * xscale),
                  ground - 2 + fallen, xscale, 1, 0, OSTEL_WHITE, 1);
    }
    if (Game_Var(self, VAR_anim_stop0).Bool())
        Game_Call(self, other, FN_draw_sprite_ext, OSTEL_ACTION, OSTEL_LEFT_FRAME,
                  Game_Call(self, other, FN_round, Game_X(self)), ground, xscale, 1, 0, OSTEL_WHITE, 1);
    if (Game_Builtin(self, BV_sprite_index) == OSTEL_FLYING)
        Game_Call(self, other, FN_draw_sprite, OSTEL_FLIGHT_OVERLAY,
                  Game_Call(self, other, FN_floor, Game_Var(self, VAR_count) * 0.1), Game_X(self), Game_Y(self));
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index), Game_Builtin(self, BV_image_index),
              Game_Call(self, other, FN_round, Game_X(self)), Game_Call(self, other, FN_round, Game_Y(self)), xscale,
              Game_Builtin(self, BV_image_yscale), Game_Builtin(self, BV_image_angle), OSTEL_WHITE,
              Game_Builtin(self, BV_image_alpha));
}
